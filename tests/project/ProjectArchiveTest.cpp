/*
 * Saves, opens and deliberately damages project archives through ProjectManager, then checks the
 * project in memory, the message shown and what is left on disk. A save runs from ProjectData and
 * a fake scene store into a zip file, and an open runs the same way back. Round trips compare the
 * projects' JSON without nSaveDate, often through a second manager with its own scene store, so
 * that values still held by the first cannot hide a loss. Refusals check the error text and, where
 * a project was open or an archive existed before, that it is unchanged. The tests share one
 * fixture, whose library lists are process-wide and must be filled before a project is loaded.
 */
#include "ProjectTestSupport.h"
#include "SampleProject.h"

#include <platform/AppDataPaths.h>
#include <platform/BackgroundDisposal.h>
#include <platform/Job.h>
#include <project/DesignItem.h>
#include <project/LibraryLists.h>
#include <project/Paths.h>
#include <project/ProjectData.h>
#include <project/Tool.h>
#include <archive/ZipUtil.h>

#include <support/DiskFaults.h>
#include <support/JsonCompare.h>
#include <support/QtPrinters.h>
#include <support/TempAppData.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

using namespace fenrik::test;

// Gives a test its own application data folder, scene store and manager, with helpers that write a
// real project or a zip with chosen members. Tests switch the scene store's fields between calls
// to make a save or an open fail.
class ProjectArchive : public ::testing::Test
{
protected:
    // The members exist before SetUp runs, so listsGuard is already in place when the library
    // lists are replaced here. The scene store has to be set before the first save or open, since
    // both go through it.
    void SetUp() override
    {
        useSampleMaterialLibrary();
        manager.setSceneStore(&scene);
        // Keeps the text and drops the first argument. Tests compare the whole list, so a warning
        // shown twice fails as well as a missing one.
        QObject::connect(&manager, &ProjectManager::sigShowWarning,
                         [this](const QString &, const QString &text) { warnings << text; });
    }

    // Only builds the path and creates nothing. Tests that write a file here by hand first save a
    // project, which creates the folder.
    QString projectPath(const QString &name) const { return appData.root() + "/projects/" + name; }

    // Saves the sample project and returns its archive path.
    QString saveSample(const QString &name = "Plate B.fks")
    {
        loadSampleProject(manager.projectData());
        // Marked as modified on purpose: a later check that the flag is off then proves that the
        // save cleared it.
        manager.setProjectModified(true);
        const QString path = projectPath(name);
        QString error;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one. The path comes back even when the save failed.
        EXPECT_TRUE(manager.saveProjectFile(path, error)) << error.toStdString();
        return path;
    }

    // Builds an archive from the given members (name -> content; a name ending
    // in "/" is a folder).
    QString makeArchive(const QString &name, const QMap<QString, QByteArray> &members)
    {
        // The folder is deleted on return, which is fine because the archive has been written
        // elsewhere by then.
        QTemporaryDir source;
        for (auto it = members.cbegin(); it != members.cend(); ++it) {
            const QString target = source.path() + "/" + it.key();
            if (it.key().endsWith('/')) {
                QDir().mkpath(target);
                continue;
            }
            // A member name may contain folders, which must exist before the file can be opened.
            // The file is closed at the end of the pass, so its bytes are on disk before the
            // folder is compressed.
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile file(target);
            file.open(QIODevice::WriteOnly);
            file.write(it.value());
        }
        const QString path = projectPath(name);
        EXPECT_TRUE(ZipUtil::compressDirectory(source.path(), path).success);
        return path;
    }

    // The order of these members matters. The manager is built after the application data folder
    // and the scene store and destroyed before them, so the paths and the scene pointer it uses
    // stay valid for its whole life.
    TempAppData appData;
    FakeSceneStore scene;
    FreshProjectManager manager;
    LibraryListsGuard listsGuard;
    QStringList warnings;
};

TEST_F(ProjectArchive, SavedProjectOpensWithTheSameSettings)
{
    const QString path = saveSample();
    const QJsonObject saved = manager.projectData().toJson();
    // The name follows the archive's file name without its ending: "Plate B.fks" gives "Plate B".
    EXPECT_EQ(saved.value("strProjectName").toString(), "Plate B");
    EXPECT_FALSE(manager.isProjectModified());
    EXPECT_FALSE(manager.isUntitled());
    EXPECT_EQ(manager.projectFilePath(), path);

    // A second manager starts with no project, so what it holds after the open can only have come
    // from the archive.
    FakeSceneStore otherScene;
    FreshProjectManager other;
    other.setSceneStore(&otherScene);
    QString error;
    ASSERT_TRUE(other.openProjectFile(path, error)) << error.toStdString();
    EXPECT_TRUE(jsonEqual(saved, other.projectData().toJson(), {"nSaveDate"}));
    EXPECT_EQ(otherScene.loadedBytes, FakeSceneStore::defaultScene());
    EXPECT_TRUE(other.isProjectOpen());
    EXPECT_FALSE(other.isUntitled());
    EXPECT_EQ(other.projectFilePath(), path);
}

namespace {

// Every stored value moved off its default, by a seed so that records differ from each other:
// a field that a save or an open drops, mixes up or rounds shows. The keys that pick a record's
// class stay.
QJsonValue varied(const QJsonValue &value, int seed, const QString &key = QString())
{
    // Paths::createForType picks the class by "type", so a changed value would build another kind
    // of record. Array elements are passed on without a key, so this exemption reaches object
    // members only.
    if (key == QLatin1String("type") || key == QLatin1String("rotationV4D"))
        return value;
    switch (value.type()) {
    case QJsonValue::Bool:
        // A bool has only one other value, so the seed plays no part.
        return !value.toBool();
    // A whole number stays whole and moves by 1 to 5: 4 with seed 7 becomes 4 + 1 + 2 = 7. A
    // fraction moves by eighths and a tiny part that needs many digits: 0.5 with seed 3 becomes
    // 0.5 + 0.5 + 0.000000003. The step is never zero for the seeds used here, which are not
    // negative.
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Eighths are exact in binary, so a written number reads back as it was only if the
        // writer and the reader get every digit right.
        return d == std::trunc(d) ? d + 1 + seed % 5 : d + 0.125 * (1 + seed % 7) + 1e-9 * seed;
    }
    case QJsonValue::String:
        return value.toString() + QStringLiteral("-%1").arg(seed);
    // The seed grows with the position, so equal elements come apart and a swapped order shows:
    // [1, 1] with seed 3 becomes [5, 6].
    case QJsonValue::Array: {
        QJsonArray out;
        int i = 0;
        for (const QJsonValue &element : value.toArray())
            out.append(varied(element, seed + i++));
        return out;
    }
    // The members of one object share its seed, and their keys are passed down so that the exempt
    // ones are recognised at any depth.
    case QJsonValue::Object: {
        QJsonObject out;
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            out.insert(it.key(), varied(it.value(), seed, it.key()));
        return out;
    }
    // Null has no other value to move to and is passed through.
    default:
        return value;
    }
}

// `over`'s members on top of `base`'s.
QJsonObject overlaid(QJsonObject base, const QJsonObject &over)
{
    // insert() replaces a key that exists, so `over` wins. A nested object or array is replaced
    // whole and not merged. `base` is a copy, so the caller's object stays as it was.
    for (auto it = over.constBegin(); it != over.constEnd(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// The sample project with operations of every kind, each holding every key its class writes
// (tools every key of theirs), all moved off their defaults.
QJsonObject variedLargeProject(int designItems)
{
    // Operations in one design item. The record count at the end of
    // LargeProjectOpensRecordForRecord relies on the same number.
    constexpr int kEveryKind = 18;
    QJsonObject project = sampleProjectJson(designItems, kEveryKind);
    QJsonObject coordinates = project.value("lstCoordinate").toObject();
    const QJsonObject toolDefaults = Tool().toJson();
    // Runs on across all design items and is not reset for a new one, so operations of the same
    // kind in two items get different values.
    int seed = 0;
    for (auto item = coordinates.begin(); item != coordinates.end(); ++item) {
        // Qt's JSON values are copied when read, so a change has to be put back level by level:
        // the operations into the item, the item into the coordinates, the coordinates into the
        // project. Leaving one step out would silently hand back the unchanged sample.
        QJsonObject itemObject = item.value().toObject();
        QJsonArray operations;
        for (const QJsonValue &op : itemObject.value("path").toArray()) {
            // The class's own defaults come first and the sample's values on top, so keys the
            // sample leaves out are present too and get varied.
            QJsonObject full =
                overlaid(Paths::createForType(op["type"].toInt())->toJson(), op.toObject());
            // Tools are filled up in the same way before the whole operation is varied, since
            // varied() can only move keys that are there.
            QJsonArray tools;
            for (const QJsonValue &tool : full.value("tools").toArray())
                tools.append(overlaid(toolDefaults, tool.toObject()));
            full.insert("tools", tools);
            // The first operation gets seed 1. Seeds 1 and 6 both move a whole number by 2, but
            // their strings ("-1", "-6") and fractions still tell the two records apart.
            operations.append(varied(full, ++seed));
        }
        itemObject.insert("path", operations);
        item.value() = itemObject;
    }
    project.insert("lstCoordinate", coordinates);
    return project;
}

} // namespace

// A large project, each record's stored values its own: the opened records equal the saved
// ones key by key, and equal what Qt's own reading of the saved bytes gives.
TEST_F(ProjectArchive, LargeProjectOpensRecordForRecord)
{
    constexpr int kItems = 20;
    manager.projectData().fromJson(variedLargeProject(kItems));
    // A reference, not a copy: the comparisons below see the project as it stands after the save.
    ProjectData &saved = manager.projectData();
    ASSERT_EQ(saved.designItems.size(), std::size_t(kItems));
    const QString path = projectPath("Large.fks");
    QString error;
    ASSERT_TRUE(manager.saveProjectFile(path, error)) << error.toStdString();

    FakeSceneStore otherScene;
    FreshProjectManager other;
    other.setSceneStore(&otherScene);
    ASSERT_TRUE(other.openProjectFile(path, error)) << error.toStdString();
    ProjectData &opened = other.projectData();

    // A third reading that goes around the project's own open and takes the settings straight from
    // the archive. If it matches while the opened project does not, the loss is in the open and
    // not in the save.
    QByteArray settings;
    ASSERT_TRUE(ZipUtil::readEntry(path, "fenrik.prj", settings).success);
    ProjectData byQt;
    byQt.fromJson(QJsonDocument::fromJson(settings).object().value("project").toObject());

    // Equal sizes, together with finding the saved keys one by one below, mean that no extra item
    // has appeared.
    ASSERT_EQ(opened.designItems.size(), saved.designItems.size());
    ASSERT_EQ(byQt.designItems.size(), saved.designItems.size());
    int records = 0;
    for (const auto &[key, item] : saved.designItems) {
        SCOPED_TRACE(key);
        ASSERT_EQ(opened.designItems.count(key), 1u);
        const QList<Paths *> expected = item->getPathList();
        const QList<Paths *> actual = opened.designItems.at(key)->getPathList();
        const QList<Paths *> qtRead = byQt.designItems.at(key)->getPathList();
        // The loop below indexes all three lists with the same number, so their lengths must agree
        // before it starts.
        ASSERT_EQ(actual.size(), expected.size());
        ASSERT_EQ(qtRead.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            const QJsonObject record = expected[i]->toJson();
            // The fixture reached the record: its values are not its class's defaults.
            const QJsonObject defaults = Paths::createForType(expected[i]->getType())->toJson();
            // Counts the keys whose value differs from a new record of the same type. Were the
            // values still defaults, a dropped field would read back as its default and the
            // comparison would pass without noticing.
            int moved = 0;
            for (auto it = record.constBegin(); it != record.constEnd(); ++it)
                moved += defaults.value(it.key()) != it.value() ? 1 : 0;
            // More than half and not all, because the keys that pick the class stay. A record with
            // 20 keys needs at least 11 moved ones.
            EXPECT_GT(moved, record.size() / 2) << expected[i]->getType();
            EXPECT_TRUE(jsonEqual(record, actual[i]->toJson()));
            EXPECT_TRUE(jsonEqual(record, qtRead[i]->toJson()));
            ++records;
        }
        // Compares the item as a whole, which also covers what it stores outside its operations.
        EXPECT_TRUE(jsonEqual(item->toJson(), opened.designItems.at(key)->toJson()));
    }
    // 20 items with 18 operations make 360 records. Without this count, items whose operation
    // lists came out empty on all sides would pass with nothing compared.
    EXPECT_EQ(records, kItems * 18);
    EXPECT_TRUE(jsonEqual(saved.toJson(), opened.toJson(), {"nSaveDate"}));
}

// The previous project's records are freed off this thread once the next one is read: none of
// them stays the current record, and the new project reaches none of them.
TEST_F(ProjectArchive, OpeningAnotherProjectLeavesNothingOfThePreviousOne)
{
    constexpr int kItems = 6;
    manager.projectData().fromJson(variedLargeProject(kItems));
    const QString path = projectPath("Next.fks");
    QString error;
    ASSERT_TRUE(manager.saveProjectFile(path, error)) << error.toStdString();
    // Holds addresses only. After the open they are compared but never followed, because the
    // records behind them are gone.
    QSet<const Paths *> previous;
    for (const auto &entry : manager.projectData().designItems)
        for (const Paths *record : entry.second->getPathList())
            previous.insert(record);
    // An empty set would let the checks below pass without testing anything.
    ASSERT_FALSE(previous.isEmpty());
    // Puts the manager's current record inside the project about to be replaced, so the open has a
    // pointer it must reset.
    manager.setCurrentPath(manager.projectData().designItems.begin()->second->getPathList().last());

    ASSERT_TRUE(manager.openProjectFile(path, error)) << error.toStdString();
    // Waits until the old records are really freed, so that what follows runs with them gone and
    // not merely on their way out.
    BackgroundDisposal::waitUntilIdle();
    EXPECT_EQ(manager.currentPath(), nullptr);
    const ProjectData &opened = manager.projectData();
    ASSERT_EQ(opened.designItems.size(), std::size_t(kItems));
    for (const auto &entry : opened.designItems) {
        for (const Paths *record : entry.second->getPathList()) {
            // The old records live until the new project has been read, so a new record cannot
            // have been given an old one's address. A match would mean a record carried over.
            EXPECT_FALSE(previous.contains(record));
            // Rest machining links point from one record to others, so they could still lead to
            // the old project even when the records themselves are new.
            for (const Paths *linked : record->getRestMachiningPaths())
                EXPECT_FALSE(previous.contains(linked));
        }
    }
}

TEST_F(ProjectArchive, AClosedProjectsRecordsAreFreedOffTheCallersThreadAfterItsEvent)
{
    // The window closes the open project and then applies the opened one in the same event.
    manager.projectData().fromJson(variedLargeProject(3));
    manager.setCurrentPath(manager.projectData().designItems.begin()->second->getPathList().last());
    // The counter belongs to the process and other tests move it too, so only the difference from
    // here counts.
    const unsigned long long before = BackgroundDisposal::handedOverCount();

    // Clearing empties the project at once but only schedules the hand-over, so the counter must
    // not have moved yet when it is checked below.
    ASSERT_TRUE(manager.clearProject());
    EXPECT_EQ(manager.currentPath(), nullptr);
    EXPECT_TRUE(manager.projectData().designItems.empty());
    EXPECT_EQ(BackgroundDisposal::handedOverCount(), before);

    // Delivers the calls queued for the manager without running an event loop, which stands for
    // the end of the window's event.
    QCoreApplication::sendPostedEvents(&manager, QEvent::MetaCall);
    // The whole project is handed over in one go: three design items raise the counter by one, not
    // by three.
    EXPECT_EQ(BackgroundDisposal::handedOverCount(), before + 1);
    BackgroundDisposal::waitUntilIdle();

    // An empty project hands nothing over.
    ASSERT_TRUE(manager.clearProject());
    // Delivers whatever the second clear may have queued; otherwise an unchanged counter would
    // prove nothing.
    QCoreApplication::sendPostedEvents(&manager, QEvent::MetaCall);
    EXPECT_EQ(BackgroundDisposal::handedOverCount(), before + 1);
}

// The settings of a project as large as the benchmark's, deflated beside the thumbnail and
// written on several threads: unzip reads from the archive the bytes Qt writes for the project.
TEST_F(ProjectArchive, LargeProjectSettingsAreQtsBytesAsUnzipReadsThem)
{
    loadSampleProject(manager.projectData(), 200, 5);
    const QString path = projectPath("Large.fks");
    QString error;
    ASSERT_TRUE(manager.saveProjectFile(path, error)) << error.toStdString();
    QJsonObject document;
    // Rebuilds the shape of the settings member: one outer object whose only key is "project".
    document.insert("project", manager.projectData().toJson());
    QByteArray expected = QJsonDocument(document).toJson(QJsonDocument::Indented);
#ifdef Q_OS_WIN
    // On Windows the expected text gets CRLF line ends, since the comparison below is byte by
    // byte.
    expected.replace("\n", "\r\n");
#endif
    bool ok = false;
    // -t makes unzip unpack the members in memory and check their CRCs without writing files.
    runCommand("unzip", {"-tq", path}, &ok);
    EXPECT_TRUE(ok);
    const QString settings = runCommand("unzip", {"-p", path, "fenrik.prj"}, &ok);
    ASSERT_TRUE(ok);
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not two very large
    // texts.
    EXPECT_TRUE(settings.toUtf8() == expected) << settings.size() << " " << expected.size();
}

TEST_F(ProjectArchive, ArchiveHoldsTheProjectMembers)
{
    const QString path = saveSample();
    bool ok = false;
    const QString listing = runCommand("unzip", {"-Z1", path}, &ok);
    ASSERT_TRUE(ok) << listing.toStdString();
    QStringList members = listing.split('\n', Qt::SkipEmptyParts);
    // Sorted because the order of members inside the archive is not what is being checked.
    members.sort();
    EXPECT_EQ(members, (QStringList{"configure/", "fenrik", "fenrik.bin", "fenrik.prj", "prjImg.png"}));
    runCommand("unzip", {"-tq", path}, &ok);
    EXPECT_TRUE(ok);
    // Another reader: every member's CRC checks, the thumbnail is stored as the PNG it
    // is (method 0) and the rest deflated (8); each member gives its owner read and
    // write permission ("rw"), the folder being marked as one ("d").
    const QString methods = runCommand(
        "python3",
        {"-c", "import stat, sys, zipfile\n"
               "z = zipfile.ZipFile(sys.argv[1])\n"
               "assert z.testzip() is None\n"
               "def mode(i):\n"
               "    m = i.external_attr >> 16\n"
               "    return ('d' if stat.S_ISDIR(m) else '') + ('rw' if m & 0o600 == 0o600 else '-')\n"
               "print(' '.join('%s=%d%s' % (i.filename, i.compress_type, mode(i))"
               " for i in sorted(z.infolist(), key=lambda i: i.filename)))",
         path},
        &ok);
    ASSERT_TRUE(ok) << methods.toStdString();
    EXPECT_EQ(methods.trimmed(),
              "configure/=8drw fenrik=8rw fenrik.bin=8rw fenrik.prj=8rw prjImg.png=0rw");

    QByteArray prj;
    ASSERT_TRUE(ZipUtil::extractFile(path, "fenrik.prj", prj));
    const QJsonObject document = QJsonDocument::fromJson(prj).object();
    EXPECT_EQ(document.keys(), QStringList{"project"});
    // The marker holds no bytes; its presence is what counts.
    // BrokenArchivesLeaveTheOpenProjectUntouched shows that an archive without it is refused.
    QByteArray marker;
    ASSERT_TRUE(ZipUtil::extractFile(path, "fenrik", marker));
    EXPECT_TRUE(marker.isEmpty());

    QImage thumbnail;
    QString error;
    ASSERT_TRUE(manager.readProjectThumbnail(path, thumbnail, error)) << error.toStdString();
    EXPECT_EQ(thumbnail.size(), QSize(800, 600));
}

TEST_F(ProjectArchive, SaveUpdatesSettingsRecentListAndDefaults)
{
    // Neither "nested" nor "deeper" exists yet, so the save also has to create the folders on the
    // way.
    const QString path = saveSample("nested/deeper/Part.fks");
    // Opened after the save, on the file itself, so the check covers what the save wrote to the
    // ini file.
    QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
    EXPECT_EQ(settings.value("Project/previousSave").toString(), QFileInfo(path).absolutePath());
    QVector<QString> recent;
    manager.loadRecentFiles(recent);
    EXPECT_EQ(recent, QVector<QString>{path});
    EXPECT_TRUE(QFile::exists(appData.appDataDir() + "/config/ProjectDefault/default_2d_cnc.json"));
    EXPECT_FALSE(QDir(appData.appDataDir() + "/temp/prj").exists());
}

TEST_F(ProjectArchive, CopiedArchiveTakesItsNewName)
{
    const QString path = saveSample();
    const QString copy = projectPath("Copy.fks");
    ASSERT_TRUE(QFile::copy(path, copy));
    QString error;
    ASSERT_TRUE(manager.openProjectFile(copy, error));
    // The archive's bytes are those saved as "Plate B", so the new name can only come from the
    // path it was opened by.
    EXPECT_EQ(manager.projectData().strProjectName, "Copy");
}

TEST_F(ProjectArchive, SmallOrMissingSceneRefusesTheSave)
{
    // -1: the scene store writes nothing.
    for (int size : {-1, 0, 29, 32}) {
        SCOPED_TRACE(size);
        warnings.clear();
        // Only -1 turns writing off. Size 0 writes an empty file, which is a different way to fail
        // and must give the same message.
        scene.writeScene = size >= 0;
        scene.sceneBytes = QByteArray(std::max(size, 0), 's');
        QString error;
        EXPECT_FALSE(manager.saveProjectFile(projectPath("small.fks"), error));
        EXPECT_EQ(error, "Save Bin File Error!");
        EXPECT_EQ(warnings, QStringList{"Save Bin File Error!"});
        EXPECT_FALSE(QFile::exists(projectPath("small.fks")));
        EXPECT_FALSE(QDir(appData.appDataDir() + "/temp/prj").exists());
        // A failed save must leave the auto-save running, or the work that could not be saved
        // would lose its other protection too.
        EXPECT_TRUE(manager.autoSaveTimer()->isActive());
    }
    scene.sceneBytes = QByteArray(33, 's');
    QString error;
    EXPECT_TRUE(manager.saveProjectFile(projectPath("small.fks"), error));
}

// A scene store that fails says why: the user sees the reason below the archive's
// own text, and the archive saved before stays as it was. The store's word counts
// even when it left a whole file behind.
TEST_F(ProjectArchive, SceneFailureReachesTheUserWithItsReason)
{
    const QString path = saveSample();
    const QByteArray before = readAll(path);
    const QString shown =
        "Save Bin File Error!\nThe scene could not be written: No space left on device";
    // First the store reports failure and leaves no file, then it reports failure beside a
    // complete one. The second case fails if the save looks only at the file's size.
    for (bool leavesAFile : {false, true}) {
        SCOPED_TRACE(leavesAFile);
        warnings.clear();
        // saveSample() cleared the flag. It is set again so that the check below can show that a
        // failed save does not clear it.
        manager.setProjectModified(true);
        scene.writeScene = leavesAFile;
        scene.saveError = "No space left on device";
        QString error;
        EXPECT_FALSE(manager.saveProjectFile(path, error));
        EXPECT_EQ(error, shown);
        EXPECT_EQ(warnings, QStringList{shown});
        // A byte comparison, so an archive rewritten with equal content but another date would
        // show as well.
        EXPECT_EQ(readAll(path), before);
        EXPECT_TRUE(manager.isProjectModified());
        EXPECT_FALSE(QDir(appData.appDataDir() + "/temp/prj").exists());
        EXPECT_TRUE(manager.autoSaveTimer()->isActive());
    }
}

// Project settings that cannot be staged name the file system's reason.
// The settings go into the archive from memory: a write the file system cuts short fails
// the archive, names why and keeps the previous file.
TEST_F(ProjectArchive, ArchiveCutShortNamesTheReasonAndKeepsThePreviousFile)
{
    const QString path = saveSample();
    const QByteArray before = readAll(path);
    QString error;
    // Starts as true, so the check after the block passes only if the save ran and reported
    // failure.
    bool saved = true;
    {
        // Room for the scene (64 bytes), not for the sample's settings.
        const FileSizeLimit limit(1024);
        if (!limit.valid())
            GTEST_SKIP() << "cannot lower the file size limit";
        saved = manager.saveProjectFile(path, error);
    }
    EXPECT_FALSE(saved);
    const QString base = "Failed to create the project file.";
    // The general text stands on the first line and the reason on the next. The size check then
    // asks for at least one character after the line break.
    EXPECT_TRUE(error.startsWith(base + "\n")) << error.toStdString();
    EXPECT_GT(error.size(), base.size() + 1) << "the reason is missing";
    EXPECT_EQ(warnings, QStringList{error});
    EXPECT_EQ(readAll(path), before);
    // Hidden files are listed too, so a half-written temporary archive left beside the real one
    // would be found.
    EXPECT_EQ(QDir(projectPath("")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Plate B.fks"});
    EXPECT_FALSE(QDir(appData.appDataDir() + "/temp/prj").exists());
}

TEST_F(ProjectArchive, EmptyPathsAreRefused)
{
    QString error;
    // The save has a message of its own, while opening and reading a thumbnail share one.
    EXPECT_FALSE(manager.saveProjectFile(QString(), error));
    EXPECT_EQ(error, "Project save path is empty");
    EXPECT_FALSE(manager.openProjectFile(QString(), error));
    EXPECT_EQ(error, "Project file path is empty");
    QImage image;
    EXPECT_FALSE(manager.readProjectThumbnail(QString(), image, error));
    EXPECT_EQ(error, "Project file path is empty");
}

// A broken archive is refused with a clear message and the open project stays.
TEST_F(ProjectArchive, BrokenArchivesLeaveTheOpenProjectUntouched)
{
    const QString good = saveSample();
    const QByteArray goodBytes = readAll(good);
    const QByteArray sceneBytes = FakeSceneStore::defaultScene();
    const QByteArray prj("{\"project\": {}}");

    // One damaged archive with the exact text it must produce. The text tells at which stage it
    // was refused: recognising the file, unpacking it, checking the marker or reading the
    // settings.
    struct Case {
        QString name;
        QString path;
        QString error;
    };
    QFile notZip(projectPath("not-a-zip.fks"));
    notZip.open(QIODevice::WriteOnly);
    notZip.write("this is not a zip archive");
    notZip.close();
    QFile empty(projectPath("empty.fks"));
    empty.open(QIODevice::WriteOnly);
    empty.close();
    // A zip keeps its directory of members at the end. Half of a good archive therefore still
    // starts like a zip but cannot be unpacked, which gives another message than a file that never
    // was one.
    QFile truncated(projectPath("truncated.fks"));
    truncated.open(QIODevice::WriteOnly);
    truncated.write(goodBytes.left(goodBytes.size() / 2));
    truncated.close();

    const QString extractError = "Failed to extract project file, the file may be corrupted";
    const QString incomplete = "Project file content is incomplete or corrupted";
    const QString unreadable = "Failed to read project configuration, the project file may be corrupted";
    // "json array" is valid JSON but not an object, so it is refused like unparsable text.
    // "missing file" names a path at which nothing was created and gets the same text as a damaged
    // archive.
    const Case cases[] = {
        {"not a zip", notZip.fileName(),
         "The file \"not-a-zip.fks\" is not a FenrikStudio project. Open a project saved by "
         "FenrikStudio (.fks); to bring a model, drawing or picture in, start a project and use "
         "Import in the work area."},
        {"empty", projectPath("empty.fks"),
         "The file \"empty.fks\" is empty: it holds no FenrikStudio project. It may have been "
         "cut short while it was copied or saved. Open another copy of the project, or the "
         "auto-saved project if one is offered at start."},
        {"truncated", truncated.fileName(), extractError},
        {"no marker", makeArchive("no-marker.fks", {{"fenrik.prj", prj}, {"fenrik.bin", sceneBytes}}), incomplete},
        {"no project json", makeArchive("no-prj.fks", {{"fenrik", {}}, {"fenrik.bin", sceneBytes}}), unreadable},
        {"invalid json", makeArchive("bad-json.fks", {{"fenrik", {}}, {"fenrik.prj", "{\"project\": "}}), unreadable},
        {"json array", makeArchive("array.fks", {{"fenrik", {}}, {"fenrik.prj", "[1, 2]"}}), unreadable},
        {"missing file", projectPath("nothing-here.fks"), extractError},
    };

    // Taken after the good save and compared after each refusal, so a case that changed the open
    // project is caught in its own pass.
    const QJsonObject before = manager.projectData().toJson();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QString error;
        EXPECT_FALSE(manager.openProjectFile(c.path, error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(jsonEqual(before, manager.projectData().toJson(), {"nSaveDate"}));
        EXPECT_EQ(manager.projectFilePath(), good);
        EXPECT_FALSE(QDir(appData.appDataDir() + "/temp/prj").exists());
    }
}

// A scene the work area cannot read refuses the open: opening it with an
// empty scene would let the next save replace the models with nothing.
TEST_F(ProjectArchive, UnreadableSceneRefusesTheOpen)
{
    const QString good = saveSample();
    // The second save makes Other.fks the open project, so opening the first archive would be a
    // visible change of path.
    const QString other = saveSample("Other.fks");
    // An unsaved change that neither archive contains. If the refused open had already loaded
    // settings, the height of 77 would be gone.
    manager.projectData().stStockInfo.height = 77.0;
    const QJsonObject before = manager.projectData().toJson();

    scene.acceptScene = false;
    QString error;
    EXPECT_FALSE(manager.openProjectFile(good, error));

    EXPECT_EQ(error, "Project file content is incomplete or corrupted");
    EXPECT_TRUE(jsonEqual(before, manager.projectData().toJson(), {"nSaveDate"}));
    EXPECT_EQ(manager.projectFilePath(), other);
    EXPECT_FALSE(QDir(appData.appDataDir() + "/temp/prj").exists());

    // An archive without a scene member opens with the scene as it is.
    const QString noScene = makeArchive(
        "no-scene.fks", {{"fenrik", {}}, {"fenrik.prj", "{\"project\": {}}"}});
    // acceptScene is still false here, so this open succeeds only because a missing scene never
    // reaches the store.
    EXPECT_TRUE(manager.openProjectFile(noScene, error)) << error.toStdString();
}

TEST_F(ProjectArchive, UnreadableSceneNamesItsReasonOnOpen)
{
    const QString path = saveSample();
    scene.acceptScene = false;
    scene.loadError = "mesh record 3 ends early";
    QString error;
    EXPECT_FALSE(manager.openProjectFile(path, error));
    // The store's reason goes on a second line below the general text. Without a reason, as in the
    // test above, the general text stands alone.
    EXPECT_EQ(error, "Project file content is incomplete or corrupted\n"
                     "The scene could not be read: mesh record 3 ends early");
    EXPECT_FALSE(QDir(appData.appDataDir() + "/temp/prj").exists());
}

TEST_F(ProjectArchive, EntriesEscapingTheStagingFolderAreRefused)
{
    // Build the archive by hand so that it names a file outside its folder.
    const QString path = saveSample();
    // Starts from a copy of an archive that opens, so the added member is the only reason to
    // refuse it.
    const QString evil = projectPath("evil.fks");
    ASSERT_TRUE(QFile::copy(path, evil));
    const QString outside = appData.root() + "/escaped.txt";
    QFile payload(appData.root() + "/payload.txt");
    payload.open(QIODevice::WriteOnly);
    payload.write("gotcha");
    payload.close();
    // From a folder such as temp/prj, three steps up lead out of the application data folder and
    // into the one that holds it.
    ASSERT_TRUE(ZipUtil::addFileToZip(evil, payload.fileName(), "../../../escaped.txt"));

    QString error;
    EXPECT_FALSE(manager.openProjectFile(evil, error));
    EXPECT_FALSE(QFile::exists(outside));
}

TEST_F(ProjectArchive, OperationTemplatesTravelWithTheProject)
{
    appData.writeFile("PrjPathConfig/Pocket2DPath.json", "{\"a\": 1}");
    appData.writeFile("PrjPathConfig/notes.txt", "text");
    appData.writeFile("PrjPathConfig/UPPER.JSON", "{}");
    const QString path = saveSample();

    // Another project's templates are replaced on open; only lower-case json comes back.
    QDir templates(appData.appDataDir() + "/PrjPathConfig");
    // Clears the folder so that a template found after the open must have come from the archive
    // and is not simply still lying there.
    for (const QString &f : templates.entryList(QDir::Files))
        templates.remove(f);
    // Not part of the archive. Its absence afterwards shows that the open replaces the set of
    // templates and does not add to it.
    appData.writeFile("PrjPathConfig/Other.json", "{}");
    QString error;
    ASSERT_TRUE(manager.openProjectFile(path, error));
    EXPECT_EQ(templates.entryList(QDir::Files), QStringList{"Pocket2DPath.json"});
    EXPECT_EQ(readAll(templates.filePath("Pocket2DPath.json")), QByteArray("{\"a\": 1}"));
    EXPECT_FALSE(QDir(appData.appDataDir() + "/temp/prj/configure").exists());
}

TEST_F(ProjectArchive, UnknownStockMaterialIsClearedOnOpen)
{
    const QString path = saveSample();
    QString error;
    ASSERT_TRUE(manager.openProjectFile(path, error));
    // The counterpart to the second half: with the category in the library the id survives, so it
    // is the list that decides and not the archive.
    EXPECT_EQ(manager.projectData().stStockInfo.material.id, sampleMaterialCategoryId());

    // The lists are shared by the whole process. The same archive is then opened again, with only
    // the library changed.
    LibraryLists::instance().materialCategories.clear();
    ASSERT_TRUE(manager.openProjectFile(path, error));
    EXPECT_TRUE(manager.projectData().stStockInfo.material.id.isEmpty());
    EXPECT_TRUE(manager.projectData().stStockInfo.material.name.isEmpty());
}

TEST_F(ProjectArchive, MissingThumbnailIsReported)
{
    // The save still succeeds without a thumbnail, as saveSample() checks; the gap shows only when
    // the picture is asked for.
    scene.withThumbnail = false;
    const QString path = saveSample();
    QImage image;
    QString error;
    EXPECT_FALSE(manager.readProjectThumbnail(path, image, error));
    EXPECT_EQ(error, "Failed to extract project thumbnail, the project file may be corrupted");
}

// Each case lowers one cap below what the sample project holds; the open must
// fail with its own text and leave the open project and no staging behind.
TEST_F(ProjectArchive, MembersPastTheirCapsAreRefusedOnOpen)
{
    const QString good = saveSample();
    const qint64 sceneSize = FakeSceneStore::defaultScene().size();
    const QString partTooLarge =
        "The project file holds a part too large to open. The file may be damaged.";
    // `lower` changes a copy of the default limits, so a case can reduce one cap by member name,
    // by member size or for all members together.
    struct Case
    {
        const char *name;
        std::function<void(ZipLimits &)> lower;
        QString error;
    };
    // The scene's cap is one byte below its size: a scene of 64 bytes meets a cap of 63. The cap
    // on the total has its own message, because there no single part need be too large.
    const Case cases[] = {
        {"project json", [](ZipLimits &l) { l.namedEntryBytes.insert("fenrik.prj", 64); },
         partTooLarge},
        {"thumbnail", [](ZipLimits &l) { l.namedEntryBytes.insert("prjImg.png", 64); },
         partTooLarge},
        {"scene", [&](ZipLimits &l) { l.entryBytes = sceneSize - 1; }, partTooLarge},
        {"all members", [](ZipLimits &l) { l.totalBytes = 1024; },
         "The project file unpacks to more data than a project can hold. The file may be "
         "damaged."},
    };
    const QJsonObject before = manager.projectData().toJson();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the defaults in each pass, so a cap lowered by one case does not carry over
        // into the next.
        ZipLimits limits = ProjectManager::defaultArchiveLimits();
        c.lower(limits);
        FakeSceneStore otherScene;
        // A new manager for each case: its empty path and its scene store without a load show that
        // the refusal came before anything was applied.
        FreshProjectManager other;
        other.setSceneStore(&otherScene);
        other.setArchiveLimits(limits);
        QString error;
        EXPECT_FALSE(other.openProjectFile(good, error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(other.projectFilePath().isEmpty());
        EXPECT_TRUE(otherScene.loaded.isEmpty());
        EXPECT_FALSE(QDir(appData.appDataDir() + "/temp/prj").exists());
    }
    // The defaults take the sample as it is.
    QString error;
    // Without this, the refusals above could also mean that the sample is too large for the
    // default limits.
    EXPECT_TRUE(manager.openProjectFile(good, error)) << error.toStdString();
    EXPECT_TRUE(jsonEqual(before, manager.projectData().toJson(), {"nSaveDate"}));
}

TEST_F(ProjectArchive, FullDiskDuringOpenIsNamed)
{
    // Only a probe to see whether the device exists here; the open below asks for its own.
    if (!openFullDevice())
        GTEST_SKIP() << "needs /dev/full";
    const QString good = saveSample();
    FakeSceneStore otherScene;
    FreshProjectManager other;
    other.setSceneStore(&otherScene);
    // /dev/full can be opened, but writes to it fail for lack of space. The open therefore gets as
    // far as unpacking its first member to disk and fails there.
    other.setMemberOpener([](const QString &) { return openFullDevice(); });
    QString error;
    EXPECT_FALSE(other.openProjectFile(good, error));
    EXPECT_EQ(error, "The disk is full. Free some space and open the project again.");
    EXPECT_FALSE(other.isProjectOpen());
    EXPECT_FALSE(QDir(appData.appDataDir() + "/temp/prj").exists());
}

// The settings and the thumbnail are read straight from the archive; only what the scene
// and the templates need as files is written out.
TEST_F(ProjectArchive, OpenWritesOutOnlyTheSceneAndTemplates)
{
    // The template must be in place before the save, since that is when it goes into the archive.
    QDir().mkpath(AppDataPaths::path("PrjPathConfig"));
    QFile templ(AppDataPaths::path("PrjPathConfig") + "/Pocket2DPath.json");
    ASSERT_TRUE(templ.open(QIODevice::WriteOnly));
    templ.write("{}");
    templ.close();
    const QString path = saveSample();
    FakeSceneStore otherScene;
    FreshProjectManager other;
    other.setSceneStore(&otherScene);
    QStringList written;
    // Notes the file name and then opens the real target, so the open runs to its end as usual and
    // the list shows what it wrote out. Settings or a thumbnail written to disk would appear as
    // extra names.
    other.setMemberOpener([&written](const QString &target) -> std::unique_ptr<QFileDevice> {
        written << QFileInfo(target).fileName();
        auto file = std::make_unique<QFile>(target);
        file->open(QIODevice::WriteOnly | QIODevice::Truncate);
        return file;
    });
    QString error;
    ASSERT_TRUE(other.openProjectFile(path, error)) << error.toStdString();
    written.sort();
    EXPECT_EQ(written, (QStringList{"Pocket2DPath.json", "fenrik.bin"}));
    EXPECT_EQ(otherScene.loadedBytes, FakeSceneStore::defaultScene());
    EXPECT_TRUE(QFileInfo::exists(AppDataPaths::path("PrjPathConfig") + "/Pocket2DPath.json"));
}

TEST_F(ProjectArchive, OpenErrorTextsByCode)
{
    const QString extract = "Failed to extract project file, the file may be corrupted";
    // Three codes have a text of their own, because the user can act on them or learn more from
    // it. The others, -1 included, fall back to the general extraction message.
    const std::pair<int, QString> cases[] = {
        {ZipEntryTooLarge,
         "The project file holds a part too large to open. The file may be damaged."},
        {ZipArchiveTooLarge, "The project file unpacks to more data than a project can hold. "
                             "The file may be damaged."},
        {ZipExtractDiskFull, "The disk is full. Free some space and open the project again."},
        {ZipDamagedArchive, extract},
        {ZipUnknownError, extract},
        {ZipCannotCreateFolder, extract},
        {-1, extract},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ProjectManager::openErrorText(c.first), c.second) << c.first;
    }
}

// A thumbnail is bounded in bytes and in pixels before it is decoded.
TEST_F(ProjectArchive, OversizedThumbnailsAreRefused)
{
    const QString tooLarge = "The project thumbnail is too large.";
    // Packs only the marker and the picture. Reading a thumbnail does not need the settings or the
    // scene, so such an archive is enough.
    auto withThumbnail = [&](const QString &name, const QImage &image) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, "PNG"));
        return makeArchive(name, {{"fenrik", {}}, {"prjImg.png", png}});
    };
    // One pixel over the limit on one side and a single pixel on the other. The encoded file stays
    // small, so it is the dimensions and not the bytes that get it refused. The tall picture
    // checks the other side.
    QImage wide(ProjectManager::kMaxThumbnailSide + 1, 1, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QImage tall(1, ProjectManager::kMaxThumbnailSide + 1, QImage::Format_RGB32);
    tall.fill(Qt::red);
    // Exactly at the limit, which must still be accepted.
    QImage largest(ProjectManager::kMaxThumbnailSide, 2, QImage::Format_RGB32);
    largest.fill(Qt::red);

    for (const QString &path : {withThumbnail("wide.fks", wide), withThumbnail("tall.fks", tall)}) {
        QImage image;
        QString error;
        EXPECT_FALSE(manager.readProjectThumbnail(path, image, error)) << path.toStdString();
        EXPECT_EQ(error, tooLarge);
        // The picture must stay null, so a caller that ignores the result does not show an
        // oversized one.
        EXPECT_TRUE(image.isNull());
    }
    QImage image;
    QString error;
    EXPECT_TRUE(manager.readProjectThumbnail(withThumbnail("largest.fks", largest), image, error))
        << error.toStdString();
    EXPECT_EQ(image.size(), largest.size());

    const QString sample = saveSample();
    ZipLimits limits = ProjectManager::defaultArchiveLimits();
    // Now the bound in bytes: a picture of ordinary dimensions against a cap of 64 bytes. The
    // message is the same as for too many pixels.
    limits.namedEntryBytes.insert("prjImg.png", 64);
    manager.setArchiveLimits(limits);
    EXPECT_FALSE(manager.readProjectThumbnail(sample, image, error));
    EXPECT_EQ(error, tooLarge);
}

TEST_F(ProjectArchive, ThumbnailIsDecodedToTheSizeAsked)
{
    const QString path = saveSample();
    const ZipLimits limits = ProjectManager::defaultArchiveLimits();
    QImage image;
    QString error;
    // The width decides: 254 / 800 is smaller than 191 / 600. The height then comes to 600 * 254 /
    // 800 = 190.5, and the check below allows for rounding either way.
    ASSERT_TRUE(ProjectManager::readThumbnail(path, limits, image, error, QSize(254, 191)))
        << error.toStdString();
    // 800 x 600 kept in proportion within 254 x 191.
    EXPECT_EQ(image.width(), 254);
    EXPECT_NEAR(image.height(), 190, 1);
    // The middle pixel still has the sample's colour, so the smaller picture holds real content
    // and not just the right size.
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::darkCyan));
    // A smaller image is never blown up.
    ASSERT_TRUE(ProjectManager::readThumbnail(path, limits, image, error, QSize(1000, 1000)));
    // Fitting 800 x 600 into 1000 x 1000 would otherwise give 1000 x 750.
    EXPECT_EQ(image.size(), QSize(800, 600));
}

TEST_F(ProjectArchive, FullDiskKeepsThePreviousArchive)
{
    SmallTmpfs disk("16m");
    if (!disk.valid())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    // The first archive lies on the small disk itself, so the failing save has a previous file at
    // its own target to preserve.
    const QString path = disk.path() + "/Plate.fks";
    loadSampleProject(manager.projectData());
    QString error;
    ASSERT_TRUE(manager.saveProjectFile(path, error)) << error.toStdString();
    const QByteArray before = readAll(path);

    // Grow the project beyond what the disk can hold.
    scene.sceneBytes = QByteArray(8 << 20, 'x');
    manager.projectData().strSchemeName = "changed";
    warnings.clear();
    EXPECT_FALSE(manager.saveProjectFile(path, error));
    EXPECT_TRUE(error.startsWith("Not enough disk space to save the project.\n")) << error.toStdString();
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_EQ(readAll(path), before);
    // The listing includes hidden files, so a partly written archive still taking up space on the
    // disk would show.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Plate.fks"});
}

TEST_F(ProjectArchive, SaveErrorTextsByCode)
{
    // Codes 1, 6 and 7 share one text. Code 0 and the values outside the listed ones, here 9 and
    // -1, get the most general one.
    const std::pair<int, QString> cases[] = {
        {2, "Unable to create the destination folder."},
        {3, "Unable to save to the selected location. You do not have write permission."},
        {4, "The file is being used by another program. Please close it and try again."},
        {5, "Not enough disk space to save the project."},
        {8, "Save was interrupted."},
        {1, "Failed to create the project file."},
        {6, "Failed to create the project file."},
        {7, "Failed to create the project file."},
        {0, "Failed to save the project."},
        {9, "Failed to save the project."},
        {-1, "Failed to save the project."},
    };
    for (const auto &c : cases) {
        // The result carries no message here, so the text must come back without a trailing line
        // break. The case after the loop adds a message, which goes on a second line.
        ZipResult result;
        result.errorCode = c.first;
        EXPECT_EQ(ProjectManager::saveErrorText(result), c.second) << c.first;
    }
    ZipResult withMessage;
    withMessage.errorCode = 5;
    withMessage.message = "Available: 1 bytes";
    EXPECT_EQ(ProjectManager::saveErrorText(withMessage),
              "Not enough disk space to save the project.\nAvailable: 1 bytes");
}

TEST_F(ProjectArchive, CopyDirectorySkipsExistingTargets)
{
    const QString source = appData.root() + "/src";
    const QString target = appData.root() + "/dst";
    // The source does not exist yet, and a missing source is reported as failure.
    EXPECT_FALSE(ProjectManager::copyDirectory(source, target));
    QDir().mkpath(source + "/sub");
    // Opening for writing is enough to create an empty file; the temporary object closes it at
    // once.
    QFile(source + "/a.json").open(QIODevice::WriteOnly);
    QFile b(source + "/b.json");
    b.open(QIODevice::WriteOnly);
    b.write("new");
    b.close();
    QFile(source + "/sub/c.json").open(QIODevice::WriteOnly);
    QDir().mkpath(target);
    // The same name with other content, so the check below can tell a skipped file from one that
    // was overwritten.
    QFile old(target + "/b.json");
    old.open(QIODevice::WriteOnly);
    old.write("old");
    old.close();

    // Returns true although b.json was skipped and sub/c.json was not copied: neither counts as a
    // failure.
    EXPECT_TRUE(ProjectManager::copyDirectory(source, target));
    EXPECT_TRUE(QFile::exists(target + "/a.json"));
    EXPECT_EQ(readAll(target + "/b.json"), QByteArray("old"));
    EXPECT_FALSE(QFile::exists(target + "/sub/c.json")); // its folder does not exist there
}

// The archive is read apart from the open project (on a worker, in the window): a stopped
// read leaves the project and the scene as they were and no unpacked members behind.
TEST_F(ProjectArchive, StoppedReadLeavesTheOpenProjectAsItWas)
{
    const QString good = saveSample();
    const QString other = saveSample("Other.fks");
    // An unsaved change that is in neither archive, so settings leaking from the stopped read into
    // the open project would show.
    manager.projectData().stStockInfo.height = 77.0;
    const QJsonObject before = manager.projectData().toJson();

    StopReadAt stop(0.1);
    // readProjectArchive is static and gets the limits and the scene store passed in, so it has no
    // manager to change. The stop comes out as an exception and not as an opening with an error.
    EXPECT_THROW(ProjectManager::readProjectArchive(good, manager.archiveLimits(),
                                                    ZipOutputOpener(), &scene, stop),
                 JobCancelled);
    EXPECT_TRUE(jsonEqual(before, manager.projectData().toJson(), {"nSaveDate"}));
    EXPECT_EQ(manager.projectFilePath(), other);
    EXPECT_TRUE(scene.loadedBytes.isEmpty());
    // This reading unpacks into temp/prj-open. The folder must be gone even though the exception
    // cut the read short.
    EXPECT_FALSE(QDir(appData.appDataDir() + "/temp/prj-open").exists());

    // Read to the end, nothing changes until the opening is applied.
    StopReadAt never(2.0);
    ProjectOpening opening = ProjectManager::readProjectArchive(
        good, manager.archiveLimits(), ZipOutputOpener(), &scene, never);
    ASSERT_TRUE(opening.ok) << opening.error.toStdString();
    // The finished read is held in `opening` alone: the manager still names the other project and
    // the scene store has loaded nothing.
    EXPECT_EQ(manager.projectFilePath(), other);
    EXPECT_TRUE(scene.loadedBytes.isEmpty());
    QString error;
    // This second step is the one that changes the open project and loads the scene. It needs the
    // unpacked scene file, so temp/prj-open may go only after it.
    ASSERT_TRUE(manager.applyProjectOpening(opening, error)) << error.toStdString();
    EXPECT_EQ(manager.projectFilePath(), good);
    EXPECT_EQ(scene.loadedBytes, FakeSceneStore::defaultScene());
    EXPECT_FALSE(QDir(appData.appDataDir() + "/temp/prj-open").exists());
}
