// The files a new user's program looks for. The built program runs under strace on an empty
// home (fresh XDG folders, nothing copied in), opens a saved project with imported models and
// then takes a G-code program from a later start, in English and in Simplified Chinese. Every
// file it looks for in its own folders (beside the program, its folders in the user's data,
// config and cache folders, the working folder) must be there, or be one it does without for
// the reason listed. The files it found are written beside this test program
// (fresh_account_files_<language>.txt), or to FENRIK_SCREENSHOT_DIR.

#include "WindowTestSupport.h"
#include "startup/FileTrace.h"
#include "startup/ProgramEnvironment.h"

#include <project/SceneStore.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>

#include <support/TestData.h>
#include <support/Wait.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <ostream>
#include <string>

namespace fenrik::test {
namespace {

constexpr int kProgramLimitMs = 60000;

// Files of the program's own folders that it looks for and may well not find, each with why.
// Names are "program:" plus the path below the program's folder, or "user:" plus the path
// from the program's data, config or cache folder on ("user:/data/FenrikStudio/config.ini"). A file
// with a stand-in may be missing only where the stand-in was found in the same run: the user's own
// defaults, say, only beside the shipped ones.
struct OptionalFile
{
    const char *pattern;
    const char *reason;
    const char *standIn = nullptr;
};
const OptionalFile kOptionalFiles[] = {
    {R"(^program:/qt\.conf$)", "Qt's own optional configuration; the defaults serve"},
    {R"(^program:/\w+/\.$)", "Qt's plugin search, which looks beside the program first"},
    {R"(^program:/translations/qt_\w+\.qm$)",
     "Qt's own texts beside the program; the system Qt's copy is used instead"},
    {R"(^program:/data/lang/lang_\w+\.json$)",
     "language tables for texts from machine page data; no text reads one yet"},
    // Not shipped yet: the contents are the machine maker's data, which we do not have; the
    // machine parameter and diagnosis pages show no rows until they ship.
    {R"(^program:/config/(config|interface_config)\.json$)",
     "the machine's parameter and diagnosis descriptions, not shipped yet"},
    {R"(^program:/data/configure/Rotation4DPath\.json$)",
     "the four-axis job starts from the rotary relief defaults",
     "program:/data/configure/RotationReliefPath.json"},
    {R"(^user:/data/FenrikStudio/(?:PrjPathConfig|configure)/(\w+\.json)$)",
     "the project's and the user's own operation defaults; the shipped ones stand in",
     "program:/data/configure/\\1"},
    {R"(^user:/data/FenrikStudio/(PrjPathConfig|configure)$)",
     "the folders of the project's and the user's own operation defaults"},
    {R"(^user:/data/FenrikStudio/config\.ini$)", "the settings, written at the first change"},
    {R"(^user:/data/FenrikStudio/config/ProjectDefault/default_\w+\.json$)",
     "a kind's project defaults, written once a set-up of that kind is left; the built-in "
     "machine and stock stand in"},
    {R"(^user:/data/FenrikStudio/fenrik_library\.db-(wal|journal)$)", "SQLite's side files"},
    {R"(^user:/data/FenrikStudio/temp/autosave[.\w]*(/.*)?$)",
     "an auto-save, left by an abnormal end"},
    {R"(^user:/data/FenrikStudio/temp/prj-open/prjImg\.png$)",
     "an opened project's picture; a project saved while no model is shown has none"},
    {R"(^user:/cache/FenrikStudio$)",
     "the cache, where Run keeps its checked copies of programs, made at the first Run; the "
     "control page looks there for copies a killed start left"},
    {R"(^user:/config/FenrikStudio/cnc_controller\.ini$)",
     "the machine connection's settings, written once chosen"},
    {R"(^user:/config/FenrikStudio/safety_limits\.json$)",
     "the user's machine safety limits; the built-in limits stand in"},
    // Libraries' own lookups by bare name, which land in the working folder.
    {R"(^working folder:(SHAPE|XSTEP)\.\w+$)",
     "OpenCASCADE's message files, named by CSF_SHMessage/CSF_XSMessage; its built-in texts "
     "stand in"},
    {R"(^working folder:include$)", "the OpenCL kernel compiler's (pocl) include search"},
};

// Why the missing file may be missing, or empty when it may not.
QString optionalReason(const QString &name, const QSet<QString> &found)
{
    for (const OptionalFile &file : kOptionalFiles) {
        const QRegularExpression pattern(QLatin1String(file.pattern));
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        if (!file.standIn)
            return QLatin1String(file.reason);
        QString standIn = QLatin1String(file.standIn);
        standIn.replace(QStringLiteral("\\1"), match.captured(1));
        return found.contains(standIn) ? QLatin1String(file.reason) : QString();
    }
    return QString();
}

QString programPath()
{
    return builtFile(FENRIK_STUDIO_PROGRAM);
}

QString outputDir()
{
    const QString dir = qEnvironmentVariable("FENRIK_SCREENSHOT_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
}

// What one traced run looked up in the program's folders.
struct ProgramFiles
{
    QStringList missing;  // not found and not optional
    QStringList found;    // sorted, without repeats
    QStringList optional; // not found, optional: "name (reason)"
};

// The name of a lookup in the program's folders ("program:/...", "user:/...", "working
// folder:...", "source tree:/..."), or empty for a lookup that is not the program's.
QString programName(const FileLookup &lookup, const QString &programDir, const QString &root,
                    bool sourceTreeIsOff)
{
    static const QRegularExpression library(QStringLiteral(R"(^lib[^/]*\.so(\.\d+)*$)"));
    // The program's own folders in the fresh home; the X, font and GL libraries keep their
    // dot files beside them.
    // (A test program's own temporary home lies deeper, so the folders are found anywhere.)
    static const QRegularExpression own(QStringLiteral("/(data|config|cache)/FenrikStudio(/|$)"));
    if (lookup.relativeToWorkingFolder) {
        // The dynamic loader's search by library name (the build folder's run path ends in
        // an empty entry) is not the program's.
        if (library.match(QFileInfo(lookup.path).fileName()).hasMatch())
            return QString();
        return QStringLiteral("working folder:") + lookup.path;
    }
    if (lookup.path.startsWith(programDir + QLatin1Char('/')))
        return QStringLiteral("program:") + lookup.path.mid(programDir.size());
    if (lookup.path.startsWith(root + QLatin1Char('/'))) {
        const QRegularExpressionMatch match = own.match(lookup.path.mid(root.size()));
        return match.hasMatch()
                   ? QStringLiteral("user:") + lookup.path.mid(root.size() + match.capturedStart())
                   : QString();
    }
    // The checkout, outside its build folders, is no place the program may read from.
    const QString sourceDir = qEnvironmentVariable("FENRIK_SOURCE_DIR");
    const QString buildRoot = QDir::cleanPath(programDir + QStringLiteral("/../.."));
    if (sourceTreeIsOff && !sourceDir.isEmpty() &&
        lookup.path.startsWith(sourceDir + QLatin1Char('/')) &&
        !lookup.path.startsWith(buildRoot + QLatin1Char('/')))
        return QStringLiteral("source tree:") + lookup.path.mid(sourceDir.size());
    return QString();
}

// The lookups of a run of FenrikStudio (testProgram false) or of a test program walking the
// window in its own process.
ProgramFiles programFiles(const QList<FileLookup> &lookups, const QString &programDir,
                          const QString &root, bool testProgram)
{
    QSet<QString> found;
    QSet<QString> notFound;
    for (const FileLookup &lookup : lookups) {
        // A test program reads its test data from the checkout.
        const QString name = programName(lookup, programDir, root, !testProgram);
        if (!name.isEmpty())
            (lookup.found ? found : notFound).insert(name);
    }
    // A name found at one time and missing at another was made by the program.
    notFound.subtract(found);
    ProgramFiles files;
    for (const QString &name : qAsConst(notFound)) {
        const QString reason = optionalReason(name, found);
        if (reason.isEmpty())
            files.missing << name;
        else
            files.optional << name + QStringLiteral(" (") + reason + QLatin1Char(')');
    }
    files.found = found.values();
    files.missing.sort();
    files.found.sort();
    files.optional.sort();
    return files;
}

void writeFileList(const ProgramFiles &files, const QString &name)
{
    QFile list(outputDir() + QStringLiteral("/fresh_account_files_") + name +
               QStringLiteral(".txt"));
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    list.write("found:\n  " + files.found.join(QStringLiteral("\n  ")).toUtf8() +
               "\nnot found, optional:\n  " + files.optional.join(QStringLiteral("\n  ")).toUtf8() +
               "\nnot found:\n  " + files.missing.join(QStringLiteral("\n  ")).toUtf8() + '\n');
}

// A fresh home below `root` for a traced test program: its temporary folders inside it too,
// its results kept apart from this program's. Its pictures go where its own entries would put
// them, as the walk is the only run of its cases.
QProcessEnvironment freshTestEnvironment(const QString &root)
{
    QProcessEnvironment env = programEnvironment(root, root + QStringLiteral("/report.txt"));
    QDir().mkpath(root + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/tmp"));
    for (const char *name : {"GTEST_OUTPUT", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX"})
        env.remove(QLatin1String(name));
    // The shaders and OpenCL kernels the walk compiles come from the build's caches, as in the
    // test program's own runs: compiled again in every walk they took seconds of processor
    // time, and their caches lie outside the folders whose lookups are checked.
    for (const char *name : {"MESA_SHADER_CACHE_DIR", "POCL_CACHE_DIR"})
        if (qEnvironmentVariableIsSet(name))
            env.insert(QLatin1String(name), qEnvironmentVariable(name));
    return env;
}

class FreshAccountFiles : public ShownWindowTest
{
protected:
    void SetUp() override
    {
        ShownWindowTest::SetUp();
        if (IsSkipped())
            return;
        // The real scene store: the archive holds the view's scene.
        ProjectManager::instance()->setSceneStore(DesignAreaController::instance());
    }

    void TearDown() override
    {
        if (window && ProjectManager::instance()->isProjectOpen()) {
            ProjectManager::instance()->setProjectModified(false);
            window->confirmCloseProject();
        }
        ShownWindowTest::TearDown();
    }

    // A project of the 3D mode with a part imported through the page's Import, saved among the
    // user's own files.
    QString savedProject()
    {
        CutterPathDesignArea *area = startProject(Mode3DModel);
        if (!area)
            return QString();
        {
            ModalDriver driver({testDataPath(QStringLiteral("render/step_block.stl"))});
            auto *import = area->findChild<QAction *>(QStringLiteral("actionImport"));
            if (!import) {
                ADD_FAILURE() << "no Import action";
                return QString();
            }
            import->trigger();
            EXPECT_TRUE(waitUntil([area] { return !area->isImporting(); }, kProgramLimitMs));
        }
        ModalDriver driver({files.filePath(QStringLiteral("fresh"))});
        window->on_actionSaveAs_triggered();
        return files.filePath(QStringLiteral("fresh.fks"));
    }
};

TEST_F(FreshAccountFiles, TheBuiltProgramFindsEveryFileItLooksForInItsFolders)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    ASSERT_FALSE(strace.isEmpty()) << "strace is missing; scripts/install-deps installs it";
    const QString project = savedProject();
    ASSERT_TRUE(QFileInfo::exists(project));
    const QString gcode = files.filePath(QStringLiteral("part.nc"));
    {
        QFile file(gcode);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("G21\nG90\nG0 X0 Y0 Z5\nG1 Z-1 F300\nG1 X10 Y10 F600\nG0 Z5\nM30\n");
    }
    // Off the screen the program draws on.
    for (QWidget *shown : QApplication::topLevelWidgets())
        shown->hide();
    const QString programDir = QFileInfo(programPath()).canonicalPath();

    struct Language
    {
        const char *locale;
        const char *name;
    };
    for (const Language &language :
         {Language{"en_US.UTF-8", "en"}, Language{"zh_CN.UTF-8", "zh_CN"}}) {
        SCOPED_TRACE(language.name);
        QTemporaryDir temporary;
        ASSERT_TRUE(temporary.isValid());
        const QString root = QFileInfo(temporary.path()).canonicalFilePath();
        const QString report = root + QStringLiteral("/report.txt");
        const QString log = root + QStringLiteral("/trace.txt");
        QProcessEnvironment env = programEnvironment(root, report);
        env.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("LC_ALL"), QLatin1String(language.locale));
        env.insert(QStringLiteral("LANG"), QLatin1String(language.locale));
        // Its working folder is an empty one: nothing may be looked for there.
        QDir().mkpath(root + QStringLiteral("/started-here"));

        QProcess traced;
        traced.setProcessEnvironment(env);
        traced.setWorkingDirectory(root + QStringLiteral("/started-here"));
        traced.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        traced.setStandardOutputFile(QProcess::nullDevice());
        traced.start(strace, fileTraceArguments(log, programPath(), {project}));
        ASSERT_TRUE(traced.waitForStarted(guardMs(10000)));
        const auto stop = qScopeGuard([&traced] {
            if (traced.state() != QProcess::NotRunning) {
                traced.kill();
                traced.waitForFinished(guardMs(10000));
            }
        });

        static const QRegularExpression opened(QStringLiteral("^project pid=(\\d+) open=(\\w+) "));
        QRegularExpressionMatch match;
        const auto projectOpened = [&] {
            QFile file(report);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                return false;
            for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
                match = opened.match(line);
                if (match.hasMatch())
                    return true;
            }
            return false;
        };
        ASSERT_TRUE(waitUntil(projectOpened, kProgramLimitMs)) << "the project was never opened";
        EXPECT_EQ(match.captured(2), QStringLiteral("yes"));
        const qint64 pid = match.captured(1).toLongLong();

        // A later start hands the G-code program over; the running copy's control page reads it.
        QProcess later;
        later.setProcessEnvironment(env);
        later.setWorkingDirectory(root + QStringLiteral("/started-here"));
        later.setStandardOutputFile(QProcess::nullDevice());
        later.start(programPath(), {gcode});
        ASSERT_TRUE(later.waitForFinished(guardMs(kProgramLimitMs)));
        // Only the lines strace wrote since the last look: the log runs to many megabytes.
        FileLookupLog growing(log);
        const auto programRead = [&] {
            for (const FileLookup &lookup : growing.readNew()) {
                if (lookup.found && lookup.path == gcode)
                    return true;
            }
            return false;
        };
        EXPECT_TRUE(waitUntil(programRead, kProgramLimitMs)) << "the G-code program was never read";

        // The program ends as it does when the desktop ends it; strace ends with it.
        ::kill(static_cast<pid_t>(pid), SIGTERM);
        ASSERT_TRUE(traced.waitForFinished(guardMs(kProgramLimitMs)));

        const ProgramFiles seen = programFiles(fileLookups(log), programDir, root, false);
        EXPECT_TRUE(seen.missing.isEmpty())
            << "looked for and not found:\n  "
            << seen.missing.join(QStringLiteral("\n  ")).toStdString();
        EXPECT_TRUE(seen.found.contains(QStringLiteral("program:/setting.ini")))
            << seen.found.join(QLatin1Char('\n')).toStdString();
        writeFileList(seen, QStringLiteral("program_") + QLatin1String(language.name));
    }
}

// The user's road in the window and a new project of every kind from the chooser, each run by
// its own test program under strace on a fresh home: the test programs run from FenrikStudio's
// folder, so every file they look for there (the version file, the preview worker, the data)
// is one the program finds, and the operations start from the shipped defaults. The walks are
// the only runs of their cases (tests/CMakeLists.txt names them).
struct Walk
{
    const char *name;
    const char *program; // relative to this test program
    const char *filter;
};

void PrintTo(const Walk &walk, std::ostream *os)
{
    *os << walk.name;
}

class FreshAccountWalks : public ::testing::TestWithParam<Walk>
{
};

TEST_P(FreshAccountWalks, EveryDataFileTheWalkReadsLiesBesideItsProgram)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "no X display";
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    ASSERT_FALSE(strace.isEmpty()) << "strace is missing; scripts/install-deps installs it";
    const QString program = builtFile(GetParam().program);
    ASSERT_TRUE(QFileInfo::exists(program)) << program.toStdString();
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QString root = QFileInfo(temporary.path()).canonicalFilePath();
    const QString log = root + QStringLiteral("/trace.txt");
    QProcessEnvironment env = freshTestEnvironment(root);
    env.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    QProcess walk;
    walk.setProcessEnvironment(env);
    walk.setWorkingDirectory(root + QStringLiteral("/tmp"));
    walk.setProcessChannelMode(QProcess::MergedChannels);
    walk.start(strace, fileTraceArguments(
                           log, program,
                           {QStringLiteral("--gtest_filter=") + QLatin1String(GetParam().filter)}));
    ASSERT_TRUE(walk.waitForStarted(guardMs(10000)));
    const bool ended = walk.waitForFinished(guardMs(10 * kProgramLimitMs));
    if (!ended) {
        walk.kill();
        walk.waitForFinished(guardMs(10000));
    }
    const QByteArray output = walk.readAll();
    ASSERT_TRUE(ended) << "the walk did not end";
    EXPECT_EQ(walk.exitCode(), 0) << output.right(6000).toStdString();
    EXPECT_FALSE(output.contains("[  SKIPPED ]")) << "the walk was skipped";
    // Their own programs leave these cases to the walk: each one ran here, and passed.
    for (const QString &name : QString::fromLatin1(GetParam().filter).split(QLatin1Char(':')))
        EXPECT_TRUE(output.contains(("[       OK ] " + name + " (").toUtf8()))
            << "the walk did not pass " << name.toStdString();

    EXPECT_EQ(QFileInfo(program).canonicalPath(), QFileInfo(programPath()).canonicalPath())
        << "the walk runs from FenrikStudio's folder";
    const ProgramFiles seen =
        programFiles(fileLookups(log), QFileInfo(program).canonicalPath(), root, true);
    EXPECT_TRUE(seen.missing.isEmpty()) << "looked for and not found:\n  "
                                        << seen.missing.join(QStringLiteral("\n  ")).toStdString();
    writeFileList(seen, QLatin1String(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(
    Walks, FreshAccountWalks,
    ::testing::Values(Walk{"road", FENRIK_ROAD_TESTS, FENRIK_ROAD_WALK},
                      Walk{"new_projects", FENRIK_SCHEMEUI_VIEW_TESTS, FENRIK_NEW_PROJECTS_WALK}),
    [](const ::testing::TestParamInfo<Walk> &walk) { return std::string(walk.param.name); });

} // namespace
} // namespace fenrik::test
