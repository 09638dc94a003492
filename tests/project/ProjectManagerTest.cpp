/*
 * Checks the state that ProjectManager keeps around its project data: open, untitled and modified
 * flags, file path, auto-save control, and the lookups that return raw pointers into the design
 * items. Most tests build their own FreshProjectManager, so state does not carry over between
 * them. Several change the data directly through projectData() and then ask the manager again, so
 * its answers have to follow the live data. The last test covers the current path, which must
 * become null once its record is destroyed.
 */
#include "ProjectTestSupport.h"
#include "SampleProject.h"

#include <project/DesignItem.h>
#include <project/Paths.h>

#include <support/JsonCompare.h>
#include <support/QtPrinters.h>
#include <support/TempAppData.h>

#include <QJsonArray>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using fenrik::test::FreshProjectManager;

TEST(ProjectManager, StartsClosedUntitledAndCleanWithRunningTimer)
{
    fenrik::test::TempAppData appData;
    FreshProjectManager manager;
    EXPECT_FALSE(manager.isProjectOpen());
    EXPECT_TRUE(manager.isUntitled());
    EXPECT_FALSE(manager.isProjectModified());
    EXPECT_EQ(manager.currentPath(), nullptr);
    EXPECT_TRUE(manager.projectFilePath().isEmpty());
    EXPECT_TRUE(fenrik::test::jsonEqual(ProjectData().toJson(), manager.projectData().toJson()));
    EXPECT_TRUE(manager.autoSaveTimer()->isActive());
    // QTimer intervals are in milliseconds, so auto-save fires every 90 seconds and repeats, as it
    // is not single-shot.
    EXPECT_EQ(manager.autoSaveTimer()->interval(), 90000);
    EXPECT_FALSE(manager.autoSaveTimer()->isSingleShot());
}

TEST(ProjectManager, InstanceIsOneObject)
{
    EXPECT_EQ(ProjectManager::instance(), ProjectManager::instance());
}

TEST(ProjectManager, SuspendCountNeverGoesNegative)
{
    FreshProjectManager manager;
    // A resume without a matching suspend must not be remembered. If the count dropped to -1, the
    // two suspends would reach only 1 and the next resume would already lift the suspension,
    // failing the check after it.
    manager.resumeAutoSave();
    EXPECT_FALSE(manager.isAutoSaveSuspended());
    manager.suspendAutoSave();
    manager.suspendAutoSave();
    manager.resumeAutoSave();
    EXPECT_TRUE(manager.isAutoSaveSuspended());
    manager.resumeAutoSave();
    EXPECT_FALSE(manager.isAutoSaveSuspended());
}

TEST(ProjectManager, ModifiedFlagDrivesPendingFlag)
{
    FreshProjectManager manager;
    manager.setProjectModified(true);
    EXPECT_TRUE(manager.isProjectModified());
    EXPECT_TRUE(manager.isAutoSavePending());
    manager.setProjectModified(false);
    EXPECT_FALSE(manager.isProjectModified());
    EXPECT_FALSE(manager.isAutoSavePending());
}

TEST(ProjectManager, CurrentDesignItemFollowsMachiningAngle)
{
    FreshProjectManager manager;
    ProjectData &data = manager.projectData();
    fenrik::test::loadSampleProject(data, 2, 1); // items 0 and 1
    // The angle value is used as the key into designItems: 1 finds the second item, while 5 has no
    // entry and gives null, not a neighbouring item.
    data.emCurMachiningAngle = 1;
    ASSERT_NE(manager.currentDesignItem(), nullptr);
    EXPECT_EQ(manager.currentDesignItem(), data.designItems.at(1).get());
    data.emCurMachiningAngle = 5;
    EXPECT_EQ(manager.currentDesignItem(), nullptr);
}

TEST(ProjectManager, FindPathByIdPrefersSmallerItemKey)
{
    FreshProjectManager manager;
    // Both items get a path with the same id, and key 7 is listed first in the JSON, so finding
    // the one under 3 shows that key order decides, not the order of writing.
    const QJsonObject op{{"id", "{shared}"}, {"type", 0}};
    const QJsonObject item{{"path", QJsonArray{op}}};
    manager.projectData().fromJson(QJsonObject{{"lstCoordinate", QJsonObject{{"7", item}, {"3", item}}}});

    Paths *found = manager.findPathById("{shared}");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, manager.projectData().designItems.at(3)->getPathList().first());
    EXPECT_EQ(manager.findPathById("{missing}"), nullptr);
    // Emptying the items directly and searching again shows that no earlier result is reused.
    manager.projectData().designItems.clear();
    EXPECT_EQ(manager.findPathById("{shared}"), nullptr);
}

TEST(ProjectManager, ClearProjectResetsDataButKeepsFlags)
{
    fenrik::test::TempAppData appData;
    FreshProjectManager manager;
    manager.newProject();
    // Each flag is moved away from what a fresh manager reports, so a clearProject that reset them
    // would be noticed.
    manager.setUntitled(false);
    manager.setProjectFilePath("/tmp/a.fks");
    fenrik::test::loadSampleProject(manager.projectData());
    manager.clearProject();
    EXPECT_TRUE(manager.projectData().designItems.empty());
    // The scheme type returns to -1, which means no kind is chosen.
    EXPECT_EQ(manager.projectData().emSchemeType, -1);
    EXPECT_TRUE(manager.isProjectOpen());
    EXPECT_FALSE(manager.isUntitled());
    EXPECT_EQ(manager.projectFilePath(), "/tmp/a.fks");
}

TEST(ProjectManager, NewProjectRefillsTemplatesFromInstalledDefaults)
{
    fenrik::test::TempAppData appData;
    appData.writeFile("configure/Pocket2DPath.json", "{\"type\": 0}");
    // This template has no counterpart in the configure folder. It must vanish, so newProject
    // replaces the folder's content and does not merely copy over it.
    appData.writeFile("PrjPathConfig/Stale.json", "{}");
    FreshProjectManager manager;
    EXPECT_TRUE(manager.newProject());
    EXPECT_TRUE(manager.isProjectOpen());
    EXPECT_TRUE(manager.isUntitled());
    EXPECT_FALSE(manager.isProjectModified());
    const QDir templates(appData.appDataDir() + "/PrjPathConfig");
    EXPECT_EQ(templates.entryList(QDir::Files), QStringList{"Pocket2DPath.json"});
}

// The current record was left pointing at a record freed with its project: a choice started
// in the next project read the freed record and crashed.
TEST(ProjectManager, AFreedRecordIsNoLongerTheCurrentOne)
{
    fenrik::test::TempAppData appData;
    FreshProjectManager manager;
    // Loads the sample again on each call, because the previous round destroyed its records, and
    // makes the first path of the first item current.
    const auto currentOfLoadedProject = [&manager] {
        fenrik::test::loadSampleProject(manager.projectData());
        Paths *record = manager.projectData().designItems.begin()->second->getPathList().first();
        manager.setCurrentPath(record);
        return record;
    };
    // Three ways to destroy the records: clearing through the manager, replacing the whole data,
    // and emptying the map directly. The last goes through no manager method that could reset the
    // pointer, so the reset has to follow from the record's own destruction.
    const std::function<void()> frees[] = {
        [&manager] { manager.clearProject(); },
        [&manager] { manager.setProjectData(ProjectData()); },
        [&manager] { manager.projectData().designItems.clear(); },
    };
    for (const auto &free : frees) {
        ASSERT_NE(currentOfLoadedProject(), nullptr);
        free();
        EXPECT_EQ(manager.currentPath(), nullptr);
    }

    // Freeing another record, such as a copy of it, leaves the current one.
    Paths *current = currentOfLoadedProject();
    // The copy is destroyed at once. Matching by anything the copy shares with the original,
    // instead of by object identity, could wrongly clear the current path here.
    current->duplicate().reset();
    EXPECT_EQ(manager.currentPath(), current);
}
