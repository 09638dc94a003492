/*
 * Exercises the project manager's auto-save from writing to recovery, against a temporary
 * application data directory and a scene store whose failures can be switched on. An edit has to
 * be marked before sltAutoSaveProject() runs, or nothing is written; a save then produces three
 * files under temp/autosave, which count as recoverable only when all of them are there. Recovery
 * is played by a second manager, which finds the first one's files through the shared directory.
 */
#include "ProjectTestSupport.h"
#include "SampleProject.h"

#include <project/DesignItem.h>
#include <project/LibraryLists.h>

#include <support/DiskFaults.h>
#include <support/JsonCompare.h>
#include <support/LogCapture.h>
#include <support/QtPrinters.h>
#include <support/TempAppData.h>
#include <support/Wait.h>

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

using namespace fenrik::test;

class AutoSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useSampleMaterialLibrary();
        manager.setSceneStore(&scene);
        loadSampleProject(manager.projectData());
    }

    QString file(const QString &name) const { return appData.appDataDir() + "/temp/autosave/" + name; }
    // The settings file alone stands for a finished save here; tests that need the other two files
    // check them by name.
    bool written() const { return QFile::exists(file("temp_fenrik.prj")); }

    // Members are destroyed in reverse order, so the directory and the scene store, whose address
    // the manager is given in SetUp(), both outlive the manager.
    TempAppData appData;
    FakeSceneStore scene;
    FreshProjectManager manager;
    LibraryListsGuard listsGuard;
};

TEST_F(AutoSave, WritesOnlyPendingChanges)
{
    manager.sltAutoSaveProject();
    EXPECT_FALSE(written()) << "nothing modified yet";

    manager.setProjectModified(true);
    manager.sltAutoSaveProject();
    ASSERT_TRUE(written());
    EXPECT_TRUE(QFile::exists(file("temp_fenrik")));
    EXPECT_EQ(readAll(file("temp_fenrik.bin")), FakeSceneStore::defaultScene());
    // An auto-save is not a real save: it clears the pending flag, but the project still counts as
    // modified.
    EXPECT_TRUE(manager.isProjectModified());
    EXPECT_FALSE(manager.isAutoSavePending());
    EXPECT_TRUE(manager.autoSaveTimer()->isActive());

    // Without a new edit the next tick writes nothing.
    QFile::remove(file("temp_fenrik.prj"));
    // The project is still modified at this point, so it must be the pending flag, not the
    // modified flag, that decides whether a tick writes.
    manager.sltAutoSaveProject();
    EXPECT_FALSE(written());
}

TEST_F(AutoSave, SuspendedWhileSettingUp)
{
    manager.setProjectModified(true);
    manager.suspendAutoSave();
    manager.sltAutoSaveProject();
    EXPECT_FALSE(written());
    // The suspended tick loses nothing: the change stays pending, so the first tick after resuming
    // writes it without a new edit.
    EXPECT_TRUE(manager.isAutoSavePending());
    manager.resumeAutoSave();
    manager.sltAutoSaveProject();
    EXPECT_TRUE(written());
}

TEST_F(AutoSave, TimerDrivesTheSave)
{
    manager.setProjectModified(true);
    // The accessor hands out a const timer, so the cast is what lets the test shorten the interval
    // to 20 ms. The slot is then reached through the event loop instead of by a direct call.
    const_cast<QTimer *>(manager.autoSaveTimer())->start(20);
    EXPECT_TRUE(fenrik::test::waitUntil([&] { return written(); }, 5000));
}

TEST_F(AutoSave, IncompleteNewSetKeepsThePreviousOne)
{
    manager.setProjectModified(true);
    manager.sltAutoSaveProject();
    const QByteArray firstSettings = readAll(file("temp_fenrik.prj"));

    // The new name makes the second settings differ from the first, so the byte comparisons below
    // show whether the file was replaced.
    manager.projectData().strSchemeName = "second";
    manager.setProjectModified(true);
    // Only the scene part fails here. The new settings must not land beside the old scene, as that
    // would mix two states of the project in one set.
    scene.writeScene = false;
    manager.sltAutoSaveProject();
    EXPECT_EQ(readAll(file("temp_fenrik.prj")), firstSettings);
    EXPECT_TRUE(manager.hasAutoSaveProject());
    EXPECT_TRUE(manager.isAutoSavePending()) << "the next tick must try again";

    scene.writeScene = true;
    manager.sltAutoSaveProject();
    EXPECT_NE(readAll(file("temp_fenrik.prj")), firstSettings);
    // Both neighbouring directories must be gone once the new set is in place.
    EXPECT_FALSE(QDir(appData.appDataDir() + "/temp/autosave.new").exists());
    EXPECT_FALSE(QDir(appData.appDataDir() + "/temp/autosave.old").exists());
}

// A scene store that fails is believed even when it left a file: the previous set
// stays, the next tick tries again and the log says why.
TEST_F(AutoSave, SceneFailureIsLoggedWithItsReason)
{
    manager.setProjectModified(true);
    manager.sltAutoSaveProject();
    const QByteArray firstSettings = readAll(file("temp_fenrik.prj"));

    manager.projectData().strSchemeName = "second";
    manager.setProjectModified(true);
    scene.saveError = "No space left on device";
    LogCapture log;
    manager.sltAutoSaveProject();

    EXPECT_TRUE(log.contains("No space left on device")) << log.text().toStdString();
    EXPECT_EQ(readAll(file("temp_fenrik.prj")), firstSettings);
    EXPECT_TRUE(manager.isAutoSavePending());
    EXPECT_FALSE(QDir(appData.appDataDir() + "/temp/autosave.new").exists());
}

TEST_F(AutoSave, RecoveryNeedsTheWholeSet)
{
    manager.setProjectModified(true);
    manager.sltAutoSaveProject();
    ASSERT_TRUE(manager.hasAutoSaveProject());
    // Each file is taken away alone and put back before the next turn, so a refusal is down to
    // that one file and not to one removed earlier.
    for (const char *missing : {"temp_fenrik", "temp_fenrik.bin", "temp_fenrik.prj"}) {
        SCOPED_TRACE(missing);
        const QByteArray kept = readAll(file(missing));
        QFile::remove(file(missing));
        EXPECT_FALSE(manager.hasAutoSaveProject());
        // The file object lives for one turn only; its destructor closes it, which puts the
        // content on disk before the next turn checks the set.
        QFile f(file(missing));
        f.open(QIODevice::WriteOnly);
        f.write(kept);
    }
}

TEST_F(AutoSave, RestoresTheSavedProjectAndRemovesTheFiles)
{
    manager.setProjectModified(true);
    manager.sltAutoSaveProject();
    // Taken from the live project, not from the files, so the comparison below covers both the
    // writing and the reading side.
    const QJsonObject saved = manager.projectData().toJson();

    FakeSceneStore otherScene;
    FreshProjectManager next;
    next.setSceneStore(&otherScene);
    QString error;
    ASSERT_TRUE(next.openAutoSaveProject(error)) << error.toStdString();
    EXPECT_TRUE(jsonEqual(saved, next.projectData().toJson(), {"nSaveDate"}));
    EXPECT_EQ(otherScene.loadedBytes, FakeSceneStore::defaultScene());
    // The recovered project is open but untitled, so the auto-save location is not taken for the
    // project's own file.
    EXPECT_TRUE(next.isUntitled());
    EXPECT_TRUE(next.isProjectOpen());
    EXPECT_FALSE(QDir(appData.appDataDir() + "/temp/autosave").exists());
    EXPECT_FALSE(next.hasAutoSaveProject());
}

TEST_F(AutoSave, DamagedSettingsAreRefusedAndKept)
{
    manager.setProjectModified(true);
    manager.sltAutoSaveProject();
    FreshProjectManager next;
    QString error;

    // Three states follow in turn: settings missing, settings that are not valid JSON, and no
    // directory at all. The first is reported as corruption and the last as no auto-save found; a
    // refusal leaves the remaining files where they are.
    QFile::remove(file("temp_fenrik.prj"));
    EXPECT_FALSE(next.openAutoSaveProject(error));
    EXPECT_EQ(error, "Failed to read auto-saved project, the file may be corrupted");
    EXPECT_TRUE(QFile::exists(file("temp_fenrik")));

    appData.writeFile("temp/autosave/temp_fenrik.prj", "{ broken");
    EXPECT_FALSE(next.openAutoSaveProject(error));
    EXPECT_TRUE(QFile::exists(file("temp_fenrik.prj")));

    QDir(appData.appDataDir() + "/temp/autosave").removeRecursively();
    EXPECT_FALSE(next.openAutoSaveProject(error));
    EXPECT_EQ(error, "No auto-saved project file found");
}

TEST_F(AutoSave, UnreadableSceneIsRefusedAndKept)
{
    manager.setProjectModified(true);
    manager.sltAutoSaveProject();
    FakeSceneStore refusing;
    refusing.acceptScene = false;
    FreshProjectManager next;
    next.setSceneStore(&refusing);
    // The settings are readable in this test and only the scene is refused, so this snapshot shows
    // whether settings slipped into the project before the scene failed.
    const QJsonObject before = next.projectData().toJson();

    QString error;
    EXPECT_FALSE(next.openAutoSaveProject(error));

    EXPECT_EQ(error, "Failed to read auto-saved project, the file may be corrupted");
    EXPECT_TRUE(jsonEqual(before, next.projectData().toJson(), {"nSaveDate"}));
    EXPECT_FALSE(next.isProjectOpen());
    EXPECT_TRUE(next.hasAutoSaveProject());
}

TEST_F(AutoSave, UnreadableSceneNamesItsReason)
{
    manager.setProjectModified(true);
    manager.sltAutoSaveProject();
    FakeSceneStore refusing;
    refusing.acceptScene = false;
    refusing.loadError = "unknown scene version";
    FreshProjectManager next;
    next.setSceneStore(&refusing);

    QString error;
    EXPECT_FALSE(next.openAutoSaveProject(error));

    // A reason given by the store follows the general message on a second line; without one, as in
    // the previous test, the message stays a single line.
    EXPECT_EQ(error, "Failed to read auto-saved project, the file may be corrupted\n"
                     "The scene could not be read: unknown scene version");
    EXPECT_TRUE(next.hasAutoSaveProject());
}

TEST_F(AutoSave, DecliningRemovesTheAutoSave)
{
    manager.setProjectModified(true);
    manager.sltAutoSaveProject();
    ASSERT_TRUE(manager.hasAutoSaveProject());
    manager.removeAutoSaveProject();
    EXPECT_FALSE(manager.hasAutoSaveProject());
}

// The window reads the auto-save on a worker: a recovery stopped there keeps the auto-save
// for the next start and changes nothing; read to the end, nothing changes until it is applied.
TEST_F(AutoSave, StoppedRecoveryKeepsTheAutoSaveAndChangesNothing)
{
    manager.setProjectModified(true);
    manager.sltAutoSaveProject();
    const QJsonObject saved = manager.projectData().toJson();
    FakeSceneStore otherScene;
    FreshProjectManager next;
    next.setSceneStore(&otherScene);
    const QJsonObject before = next.projectData().toJson();

    // At the start, and once the settings are read.
    for (const double at : {0.0, 0.05}) {
        SCOPED_TRACE(at);
        // Either stop must surface as JobCancelled before the store has loaded anything, and the
        // set must still be there for the second turn and for the full read below.
        StopReadAt stop(at);
        EXPECT_THROW(ProjectManager::readAutoSaveProject(&otherScene, stop), JobCancelled);
        EXPECT_TRUE(otherScene.loaded.isEmpty());
        EXPECT_TRUE(jsonEqual(before, next.projectData().toJson(), {"nSaveDate"}));
        EXPECT_FALSE(next.isProjectOpen());
        EXPECT_TRUE(next.hasAutoSaveProject());
    }

    // The limit of 2.0 is not reached, so this read completes. Even then the store has loaded
    // nothing: applyAutoSaveProject() is the step that loads the scene, opens the project and
    // removes the files.
    StopReadAt never(2.0);
    ProjectOpening opening = ProjectManager::readAutoSaveProject(&otherScene, never);
    ASSERT_TRUE(opening.ok) << opening.error.toStdString();
    EXPECT_TRUE(otherScene.loaded.isEmpty());
    EXPECT_FALSE(next.isProjectOpen());
    EXPECT_TRUE(next.hasAutoSaveProject());
    QString error;
    ASSERT_TRUE(next.applyAutoSaveProject(opening, error)) << error.toStdString();
    EXPECT_TRUE(jsonEqual(saved, next.projectData().toJson(), {"nSaveDate"}));
    EXPECT_EQ(otherScene.loadedBytes, FakeSceneStore::defaultScene());
    EXPECT_TRUE(next.isProjectOpen());
    EXPECT_FALSE(next.hasAutoSaveProject());
}
