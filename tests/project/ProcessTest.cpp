// Projects written by one process and read by a fresh one.

#include "ProjectTestSupport.h"
#include "SampleProject.h"

#include <project/LibraryLists.h>

#include <support/DiskFaults.h>
#include <support/JsonCompare.h>
#include <support/QtPrinters.h>
#include <support/TempAppData.h>
#include <support/TestData.h>
#include <support/Wait.h>

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace fenrik::test;

TEST(ProjectInAnotherProcess, OpensWithTheSameSettings)
{
    TempAppData appData;
    FakeSceneStore scene;
    FreshProjectManager manager;
    manager.setSceneStore(&scene);
    // The save must come before toJson() below: saving can write values into the project itself,
    // and the expectation has to include them.
    loadSampleProject(manager.projectData(), 5, 18);
    const QString path = appData.root() + "/Bracket.fks";
    QString error;
    ASSERT_TRUE(manager.saveProjectFile(path, error)) << error.toStdString();
    const QJsonObject saved = manager.projectData().toJson();

    bool ok = false;
    // The tool runs in a process of its own, so nothing this process holds in memory can stand in
    // for a value missing from the file.
    const QString output =
        runCommand(fenrik::test::builtFile(PROJECT_TOOL), {"open", path, QString(sampleMaterialCategoryId())}, &ok);
    ASSERT_TRUE(ok) << output.toStdString();
    const QJsonObject opened = QJsonDocument::fromJson(output.toUtf8()).object();
    EXPECT_TRUE(jsonEqual(saved, opened, {"nSaveDate"}));
}

TEST(ProjectInAnotherProcess, KilledSessionIsRecoveredFromItsAutoSave)
{
    TempAppData appData;
    QProcess child;
    child.start(fenrik::test::builtFile(PROJECT_TOOL), {"autosave-and-wait", "3", "6"});
    ASSERT_TRUE(child.waitForStarted(guardMs(10000)));
    QByteArray out;
    // Output may arrive in pieces, so it is gathered until the whole word is there. A timeout or a
    // closed pipe also ends the loop, and the next check then shows the child's error output.
    while (!out.contains("autosaved") && child.waitForReadyRead(guardMs(20000)))
        out += child.readAllStandardOutput();
    ASSERT_TRUE(out.contains("autosaved")) << child.readAllStandardError().toStdString();
    child.kill(); // SIGKILL: no clean-up runs
    child.waitForFinished(guardMs(10000));
    // CrashExit confirms that the kill ended the child, not a normal exit.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

    // The next start finds the auto-save and restores the same project.
    LibraryListsGuard listsGuard;
    useSampleMaterialLibrary();
    ProjectData expected;
    // The same two numbers the child was given, or the comparison below fails.
    loadSampleProject(expected, 3, 6);

    FakeSceneStore scene;
    FreshProjectManager manager;
    manager.setSceneStore(&scene);
    ASSERT_TRUE(manager.hasAutoSaveProject());
    QString error;
    ASSERT_TRUE(manager.openAutoSaveProject(error)) << error.toStdString();
    EXPECT_TRUE(jsonEqual(expected.toJson(), manager.projectData().toJson(), {"nSaveDate"}));
    EXPECT_EQ(scene.loadedBytes, FakeSceneStore::defaultScene());
    // Opening the auto-save uses it up: it was offered a few lines above and must not be offered
    // again.
    EXPECT_FALSE(manager.hasAutoSaveProject());
}
