// Runs the real FenrikStudio program: start, hand-over to a running copy,
// restart on request and crash reports. Every test gets its own home, XDG
// folders and runtime folder, so the copies never meet another test's.

#include "startup/ProgramEnvironment.h"
#include "startup/XServerConnection.h"

#include <support/FileModes.h>
#include <support/MissingResources.h>
#include <support/Wait.h>
#include <support/TestData.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <iterator>
#include <memory>

#include <csignal>
#include <sys/stat.h>

namespace {

// Resolved once the application object knows where this program lies.
QString studioProgram()
{
    return fenrik::test::builtFile(FENRIK_STUDIO_PROGRAM);
}
constexpr int kStartLimitMs = 60000;

using fenrik::test::missingProgramFiles;
using fenrik::test::missingResources;
using fenrik::test::waitUntil;

bool processAlive(qint64 pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) == 0;
}

// The running processes whose environment holds `entry` ("NAME=value"); processes of other
// users, whose environment cannot be read, are left out.
QList<qint64> processesWithEnvironment(const QByteArray &entry)
{
    QList<qint64> pids;
    const QStringList names =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool isPid = false;
        const qint64 pid = name.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(name));
        if (environment.open(QIODevice::ReadOnly)
            && environment.readAll().split('\0').contains(entry))
            pids << pid;
    }
    return pids;
}

// An X server for the programs: the one in DISPLAY (scripts/test runs these
// tests under xvfb-run), else a private Xvfb, else the offscreen platform.
class XServer
{
public:
    static XServer &instance()
    {
        static XServer server;
        return server;
    }
    void apply(QProcessEnvironment &env) const
    {
        if (!m_display.isEmpty()) {
            env.insert(QStringLiteral("DISPLAY"), m_display);
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        } else {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        }
    }

private:
    XServer()
    {
        m_display = qEnvironmentVariable("DISPLAY");
        if (!m_display.isEmpty()) {
            // The server may still be resetting after an earlier program left it.
            const QByteArray name = m_display.toLocal8Bit();
            waitUntil([&name]() { return keepXServerConnected(name.constData()); }, 10000);
            return;
        }
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        m_server = std::make_unique<QProcess>();
        m_server->start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                               QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                               QStringLiteral("-noreset"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("1280x1024x24")});
        if (m_server->waitForReadyRead(fenrik::test::guardMs(10000))) {
            const QByteArray number = m_server->readLine().trimmed();
            if (!number.isEmpty())
                m_display = QStringLiteral(":") + QString::fromLatin1(number);
        }
    }
    ~XServer()
    {
        if (m_server) {
            m_server->terminate();
            m_server->waitForFinished(fenrik::test::guardMs(3000));
        }
    }

    QString m_display;
    std::unique_ptr<QProcess> m_server;
};

class ProgramStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(studioProgram())) << studioProgram().toStdString();
        ASSERT_TRUE(m_root.isValid());
        m_env = fenrik::test::programEnvironment(m_root.path(), reportPath());
        XServer::instance().apply(m_env);
    }

    void TearDown() override
    {
        for (auto &process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(fenrik::test::guardMs(10000)))
                    process->kill();
                process->waitForFinished(fenrik::test::guardMs(3000));
            }
        }
        // Copies started by the program itself (restart) are not our children.
        for (qint64 pid : shownPids()) {
            if (processAlive(pid))
                ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
    }

    QString appData() const { return m_root.path() + QStringLiteral("/data/FenrikStudio"); }
    QString reportPath() const { return m_root.path() + QStringLiteral("/report.txt"); }

    QProcess *start(const QStringList &arguments, const QString &program = studioProgram())
    {
        m_processes.push_back(std::make_unique<QProcess>());
        QProcess *process = m_processes.back().get();
        process->setProcessEnvironment(m_env);
        process->setWorkingDirectory(m_root.path());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(program, arguments);
        process->waitForStarted(fenrik::test::guardMs(10000));
        return process;
    }

    QStringList report() const
    {
        QFile file(reportPath());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QList<qint64> shownPids() const
    {
        QList<qint64> pids;
        static const QRegularExpression shown(QStringLiteral("^shown pid=(\\d+) "));
        for (const QString &line : report()) {
            const auto match = shown.match(line);
            if (match.hasMatch())
                pids << match.captured(1).toLongLong();
        }
        return pids;
    }

    // Starts the first copy and waits for its main window.
    QProcess *startFirst(const QString &program = studioProgram())
    {
        QProcess *first = start({}, program);
        EXPECT_TRUE(waitUntil([this]() { return !shownPids().isEmpty(); }, kStartLimitMs))
            << "the main window never appeared";
        return first;
    }

    QString logText() const
    {
        QString text;
        QDirIterator it(appData() + QStringLiteral("/logs"), {QStringLiteral("*.txt")},
                        QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }

    QTemporaryDir m_root;
    QProcessEnvironment m_env;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

TEST_F(ProgramStartTest, ShowsSplashThenMainWindowWithStartPageAndLogsToAFileNamedByStartTime)
{
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QProcess *first = startFirst();
    const QStringList lines = report();
    ASSERT_GE(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("splash pid="))) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("shown pid="))) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral(" window=MainWindow ")));
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral(" home=visible"))) << lines.at(1).toStdString();

    const QStringList logs =
        QDir(appData() + QStringLiteral("/logs")).entryList({QStringLiteral("log_*.txt")});
    ASSERT_EQ(logs.size(), 1);
    const QDateTime started = QDateTime::fromString(logs.first().mid(4, 19),
                                                    QStringLiteral("yyyy-MM-dd-hh-mm-ss"));
    ASSERT_TRUE(started.isValid()) << logs.first().toStdString();
    EXPECT_GE(started, before);
    EXPECT_LE(started, QDateTime::currentDateTime());

    ASSERT_TRUE(
        waitUntil([this]() { return logText().contains(QStringLiteral("创建主窗口")); }, 10000));
    static const QRegularExpression form(QStringLiteral(
        "^(Debug   |Info    |Warning |Critical|Fatal   ) \\| \\d{4}-\\d\\d-\\d\\d "
        "\\d\\d:\\d\\d:\\d\\d \\S+ \\| .*:-?\\d+, .* \\| .*$"));
    const QStringList logLines = logText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int timed = 0;
    for (const QString &line : logLines) {
        // Messages may span lines; every line that starts a message has the form.
        if (line.startsWith(QStringLiteral("Debug")) ||
            line.startsWith(QStringLiteral("Warning"))) {
            EXPECT_TRUE(form.match(line).hasMatch()) << line.toStdString();
        }
        if (line.contains(QStringLiteral("创建主窗口")) && line.contains(QStringLiteral("耗时:")))
            ++timed;
    }
    EXPECT_EQ(timed, 1);

    first->terminate();
    ASSERT_TRUE(first->waitForFinished(fenrik::test::guardMs(20000)));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
}

TEST_F(ProgramStartTest, LaterStartsHandTheirArgumentToTheRunningCopyAndEndWithoutAWindow)
{
    const QString project = m_root.path() + QStringLiteral("/home/job one.fks");
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QProcess *first = startFirst();
    ASSERT_EQ(shownPids().size(), 1);

    struct Case
    {
        QString argument;
        QString seenByFirst; // a log line part that proves the first copy received it
        QString secret;      // must appear in no log line
    };
    // The empty project cannot be opened: its box holds any later hand-over until it is
    // answered, so it comes last.
    const Case cases[] = {
        {QString(), QStringLiteral("message from other instance."), QString()},
        {QStringLiteral("fenrik-studio://callback?code=C0deValue77&state=not-the-pending-one"),
         QStringLiteral("fenrik-studio://callback (code withheld)"), QStringLiteral("C0deValue77")},
        {QStringLiteral("fenrik-studio://bridge/start?protocolVersion=2&requestId=req-42"
                        "&token=T0kenValue99&origin=https%3A%2F%2Fmodels.example.com"),
         QStringLiteral("local model start: version = 2 requestId = \"req-42\""),
         QStringLiteral("T0kenValue99")},
        {project, QStringLiteral("handle message:  \"") + project, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        QProcess *later = start(c.argument.isEmpty() ? QStringList() : QStringList{c.argument});
        ASSERT_TRUE(later->waitForFinished(fenrik::test::guardMs(30000)));
        EXPECT_EQ(later->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(later->exitCode(), 0);
        EXPECT_TRUE(waitUntil([&]() { return logText().contains(c.seenByFirst); }, 10000))
            << logText().toStdString();
        if (!c.secret.isEmpty()) {
            EXPECT_FALSE(logText().contains(c.secret));
        }
    }
    // No later copy showed a splash or a window.
    for (const QString &line : report())
        EXPECT_TRUE(line.contains(QStringLiteral("pid=%1 ").arg(first->processId()))
                    || line == QStringLiteral("splash pid=%1").arg(first->processId()))
            << line.toStdString();
}

TEST_F(ProgramStartTest, RestartRequestStartsTheProgramOnceMoreAndIsRemoved)
{
    const QString config = appData() + QStringLiteral("/config.ini");
    {
        QDir().mkpath(appData());
        QSettings settings(config, QSettings::IniFormat);
        settings.setValue(QStringLiteral("App/restart"), true);
    }
    QProcess *first = startFirst();
    first->terminate();
    ASSERT_TRUE(first->waitForFinished(fenrik::test::guardMs(20000)));
    EXPECT_EQ(first->exitCode(), 0);

    // The new copy must become a first instance and show its own window.
    ASSERT_TRUE(waitUntil([this]() { return shownPids().size() >= 2; }, kStartLimitMs))
        << report().join(QLatin1Char('\n')).toStdString();
    const qint64 second = shownPids().at(1);
    EXPECT_NE(second, first->processId());
    QSettings settings(config, QSettings::IniFormat);
    EXPECT_FALSE(settings.contains(QStringLiteral("App/restart")));

    ::kill(static_cast<pid_t>(second), SIGTERM);
    EXPECT_TRUE(waitUntil([second]() { return !processAlive(second); }, 20000));
    // Acted on once: a third copy would have been started before the second ended, and would
    // still run with this test's environment.
    EXPECT_TRUE(processesWithEnvironment("FENRIK_STARTUP_REPORT=" + QFile::encodeName(reportPath()))
                    .isEmpty());
    EXPECT_EQ(shownPids().size(), 2);
}

TEST_F(ProgramStartTest, StartedThroughALinkUsesTheSameFoldersAndKeepsLogsPrivate)
{
    const QString link = m_root.path() + QStringLiteral("/fenrik-studio");
    ASSERT_TRUE(QFile::link(studioProgram(), link));
    QProcess *first = startFirst(link);
    ASSERT_TRUE(waitUntil(
        [this]() { return logText().contains(QStringLiteral("创建主窗口")); }, 10000));
    // Not a folder named after the link.
    EXPECT_FALSE(QFileInfo::exists(m_root.path() + QStringLiteral("/data/fenrik-studio")));
    EXPECT_FALSE(QFileInfo::exists(m_root.path() + QStringLiteral("/config/fenrik-studio")));

    const QString logs = appData() + QStringLiteral("/logs");
    const QStringList files = QDir(logs).entryList({QStringLiteral("log_*.txt")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QFileInfo(logs).permissions(), QFile::ReadOwner | QFile::WriteOwner
                                                 | QFile::ExeOwner | QFile::ReadUser
                                                 | QFile::WriteUser | QFile::ExeUser);
    EXPECT_EQ(QFileInfo(logs + QLatin1Char('/') + files.first()).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    first->terminate();
    ASSERT_TRUE(first->waitForFinished(fenrik::test::guardMs(20000)));
    EXPECT_EQ(first->exitCode(), 0);
}

// Folders of the libraries the program uses, which keep their own modes.
const char *const kLibraryFolders[] = {
    "mesa_shader_cache", // Mesa's compiled shaders
};

// What below `folder` others may read or change, reached through folders that let them pass:
// one folder closed to them (no search bit for group or others) shuts off all below it.
QStringList exposedBelow(const QString &folder)
{
    QStringList exposed;
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (std::find(std::begin(kLibraryFolders), std::end(kLibraryFolders), name) !=
            std::end(kLibraryFolders))
            continue;
        const QString entry = folder + QLatin1Char('/') + name;
        struct stat info;
        if (::lstat(QFile::encodeName(entry).constData(), &info) != 0 || S_ISLNK(info.st_mode))
            continue;
        const mode_t mode = info.st_mode & 07777;
        if (S_ISDIR(info.st_mode)) {
            if ((mode & (S_IWGRP | S_IWOTH)) != 0)
                exposed << entry + QStringLiteral(" ") + QString::number(mode, 8);
            if ((mode & (S_IXGRP | S_IXOTH)) != 0)
                exposed += exposedBelow(entry);
        } else if ((mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0) {
            exposed << entry + QStringLiteral(" ") + QString::number(mode, 8);
        }
    }
    return exposed;
}

TEST_F(ProgramStartTest, OnAFreshHomeWithAnOpenUmaskWhatItWritesIsTheUsersAlone)
{
    // No session runtime folder: the lock and socket go below the cache folder.
    m_env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    QProcess *first = nullptr;
    {
        const fenrik::test::OpenUmask umask;
        first = startFirst();
    }
    ASSERT_TRUE(
        waitUntil([this]() { return logText().contains(QStringLiteral("创建主窗口")); }, 10000));
    first->terminate();
    ASSERT_TRUE(first->waitForFinished(fenrik::test::guardMs(20000)));
    EXPECT_EQ(first->exitCode(), 0);

    using fenrik::test::modeOf;
    EXPECT_TRUE(QFileInfo::exists(appData() + QStringLiteral("/fenrik_library.db")));
    EXPECT_EQ(modeOf(appData()), mode_t(0700));
    EXPECT_EQ(modeOf(m_root.path() + QStringLiteral("/cache/FenrikStudio")), mode_t(0700));
    EXPECT_EQ(modeOf(m_root.path() + QStringLiteral("/config/FenrikStudio")), mode_t(0700));
    // The test's own folders stand for a home others may pass through.
    QStringList exposed;
    for (const char *sub : {"home", "data", "config", "cache"})
        exposed += exposedBelow(m_root.path() + QLatin1Char('/') + QLatin1String(sub));
    EXPECT_TRUE(exposed.isEmpty()) << exposed.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ProgramStartTest, SharedRuntimeFolderKeepsItsModeAndStillHoldsOneInstance)
{
    // As /tmp is: everyone may write, the sticky bit keeps others' entries apart.
    const QByteArray run = QFile::encodeName(m_root.path() + QStringLiteral("/run"));
    ASSERT_EQ(::chmod(run.constData(), 01777), 0);
    QProcess *first = startFirst();

    struct stat info {};
    ASSERT_EQ(::lstat(run.constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(01777));
    // The later start still finds the running copy.
    QProcess *later = start({});
    ASSERT_TRUE(later->waitForFinished(fenrik::test::guardMs(30000)));
    EXPECT_EQ(later->exitCode(), 0);
    EXPECT_TRUE(waitUntil(
        [this]() { return logText().contains(QStringLiteral("message from other instance.")); },
        10000));
    EXPECT_EQ(shownPids().size(), 1);

    first->terminate();
    ASSERT_TRUE(first->waitForFinished(fenrik::test::guardMs(20000)));
}

// Every edit dialog and the page frames are built with the window, so a start's log names
// each picture they lack.
TEST_F(ProgramStartTest, AStartLogsNoMissingResource)
{
    QProcess *first = startFirst();
    ASSERT_TRUE(
        waitUntil([this]() { return logText().contains(QStringLiteral("创建主窗口")); }, 10000));
    // Its end writes the rest of the log.
    first->terminate();
    ASSERT_TRUE(first->waitForFinished(fenrik::test::guardMs(20000)));
    EXPECT_EQ(first->exitCode(), 0);
    const QString log = logText();
    ASSERT_FALSE(log.isEmpty());
    const QStringList missing = missingResources(log);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
    // Nor a file it looks for beside itself.
    const QStringList files = missingProgramFiles(log);
    EXPECT_TRUE(files.isEmpty()) << files.join(QLatin1Char('\n')).toStdString();
}

TEST(ProgramLog, MissingResourcesAreReadFromQtsWarnings)
{
    const QString log = QStringLiteral(
        "Warning  | x | :0,  | Cannot open file ':/images/a.svg', because: No such file\n"
        "Warning  | x | :0,  | Could not create pixmap from :images/b.jpg\n"
        "Warning  | x | :0,  | Cannot open file ':/images/a.svg', because: No such file\n"
        "Warning  | x | :0,  | Cannot open interface_config.json\n");
    EXPECT_EQ(missingResources(log).join(QLatin1Char(' ')).toStdString(),
              "/images/a.svg images/b.jpg");
    EXPECT_EQ(missingProgramFiles(log + QStringLiteral("Warning  | x | :0,  | Failed to open "
                                                       "config.json\n"))
                  .join(QLatin1Char(' '))
                  .toStdString(),
              "interface_config.json config.json");
}

TEST_F(ProgramStartTest, CrashWritesAReportIntoTheDumpFolder)
{
    QProcess *first = startFirst();
    ::kill(static_cast<pid_t>(first->processId()), SIGSEGV);
    ASSERT_TRUE(first->waitForFinished(fenrik::test::guardMs(20000)));
    EXPECT_EQ(first->exitStatus(), QProcess::CrashExit);
    const QStringList dumps =
        QDir(appData() + QStringLiteral("/dmp")).entryList({QStringLiteral("*.dmp")}, QDir::Files);
    EXPECT_EQ(dumps.size(), 1);
}

// The machine pages are built from descriptions beside the program: the parameter page's
// tabs come first in their fixed order, the diagnosis page's description is an object.
TEST(ProgramFiles, TheMachinePagesDescriptionsLieBesideTheProgram)
{
    const QString folder = QFileInfo(studioProgram()).absolutePath() + QStringLiteral("/config/");
    QFile parameters(folder + QStringLiteral("config.json"));
    ASSERT_TRUE(parameters.open(QIODevice::ReadOnly)) << parameters.fileName().toStdString();
    const QJsonDocument settings = QJsonDocument::fromJson(parameters.readAll());
    ASSERT_TRUE(settings.isArray());
    QStringList sections, keys;
    for (const QJsonValue &entry : settings.array()) {
        const QString section = entry.toObject().value(QStringLiteral("section")).toString();
        if (!sections.contains(section))
            sections << section;
        keys << entry.toObject().value(QStringLiteral("key")).toString();
    }
    EXPECT_EQ(sections, QStringList({QStringLiteral("Basic"), QStringLiteral("Advanced"),
                                     QStringLiteral("Restore")}));
    for (const char *key : {"wifi.machine_name", "restore", "default"})
        EXPECT_TRUE(keys.contains(QLatin1String(key))) << key;
    QFile diagnosis(folder + QStringLiteral("interface_config.json"));
    ASSERT_TRUE(diagnosis.open(QIODevice::ReadOnly)) << diagnosis.fileName().toStdString();
    const QJsonDocument controls = QJsonDocument::fromJson(diagnosis.readAll());
    EXPECT_TRUE(controls.object().value(QStringLiteral("interface_config")).isObject());
}

// About and the update check read the running version from setting.ini
// beside the program; without it both saw an empty version.
TEST(ProgramFiles, SettingIniBesideTheProgramNamesTheBuiltVersion)
{
    const QString ini = QFileInfo(studioProgram()).absolutePath() + QStringLiteral("/setting.ini");
    ASSERT_TRUE(QFileInfo::exists(ini)) << ini.toStdString();
    QSettings setting(ini, QSettings::IniFormat);
    EXPECT_EQ(setting.value(QStringLiteral("Version/version")).toString(),
              QStringLiteral(FENRIK_PROJECT_VERSION));
    EXPECT_FALSE(setting.value(QStringLiteral("Remark/remark")).toString().isEmpty());
}

} // namespace
