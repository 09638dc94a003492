// The page's services to the operations list: the toolpaths of chosen tools shown and hidden,
// an operation's toolpaths taken out while it stays, operations deleted on any face, and the
// parameter dialog titled and kept after an applied calculation.
#include "ControllerFixture.h"

#include <workarea/CutterPathDesignArea.h>

#include <operations/BasePathWgt.h>
#include <operations/KnifePathControl.h>
#include <project/DesignItem.h>
#include <project/PathType.h>

#include <QStackedWidget>

namespace controllertest {
namespace {

class PageList : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        area = std::make_unique<CutterPathDesignArea>(1.0);
        area->showWarning = [](const QString &, const QString &) {};
    }
    void TearDown() override
    {
        area.reset();
        ControllerTest::TearDown();
    }

    // A 2D pocket with two tools, generated and owned by the face's design item.
    Pocket2DPath *pocketOnFace(int face)
    {
        ProjectData &pd = manager->projectData();
        // operator[] leaves a null entry for a key not yet there, so the item is made before use;
        // one already there is kept with its operations.
        if (!pd.designItems[face])
            pd.designItems[face] = std::make_unique<DesignItem>();
        Mesh *outline = addOutline({{0, 0}, {30, 0}, {30, 20}, {0, 20}});
        std::vector<std::unique_ptr<Tool>> tools;
        tools.push_back(flatTool(3.0, 1, QStringLiteral("3 Flat")));
        tools.push_back(flatTool(1.0, 2, QStringLiteral("1 Flat")));
        std::unique_ptr<Pocket2DPath> record = pocketOf({outline}, std::move(tools), 2.0);
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_EQ(calculateOnJob(*record), 0);
        Pocket2DPath *owned = record.release();
        // The new record is appended to a copy of the list and the list set again, so earlier
        // operations stay.
        QList<Paths *> list = pd.designItems[face]->getPathList();
        list << owned;
        pd.designItems[face]->setPathList(list);
        return owned;
    }

    // True when at least one preview of the tool is visible. Ids with no mesh in the scene are
    // passed over, so a tool whose previews are all gone counts as hidden. The tool must be a key
    // of the map, as at() throws otherwise.
    bool shown(const Paths &record, int tool) const
    {
        bool any = false;
        const std::map<int, std::vector<std::string>> map = record.getGcodeMeshUuidMap();
        for (const std::string &id : map.at(tool))
            if (Mesh *mesh = scene->findMeshRecursive(id))
                any = any || mesh->visible;
        return any;
    }

    std::unique_ptr<CutterPathDesignArea> area;
};

TEST_F(PageList, ToolpathsOfChosenToolsAreShownAndHidden)
{
    Pocket2DPath *record = pocketOnFace(manager->projectData().emCurMachiningAngle);
    // The keys are 0 and 1, one for each tool, and the slot below takes the same indices.
    ASSERT_EQ(record->getGcodeMeshUuidMap().size(), 2u);
    ASSERT_GT(previewsInScene(*record), 1u);
    area->sltShowOrHideToolPath(record->getId(), {1}, false);
    EXPECT_TRUE(shown(*record, 0));
    EXPECT_FALSE(shown(*record, 1));
    // An index the record has no passes for, and an unknown id, change nothing.
    area->sltShowOrHideToolPath(record->getId(), {7}, false);
    area->sltShowOrHideToolPath("nobody", {0}, false);
    EXPECT_TRUE(shown(*record, 0));
    area->sltShowOrHideToolPath(record->getId(), {0, 1}, true);
    EXPECT_TRUE(shown(*record, 1));
}

TEST_F(PageList, ToolpathsTakenOutLeaveTheOperation)
{
    Pocket2DPath *record = pocketOnFace(manager->projectData().emCurMachiningAngle);
    const auto map = record->getGcodeMeshUuidMap();
    area->sltDeletePathMash(record->getId());
    EXPECT_EQ(previewsInScene(*record), 0u);
    // Only the scene loses the previews; the record still lists their ids.
    EXPECT_EQ(record->getGcodeMeshUuidMap(), map);
    EXPECT_EQ(manager->currentDesignItem()->getPathList().size(), 1);
}

TEST_F(PageList, AnOperationOfAnotherFaceIsDeletedWithItsToolpaths)
{
    ProjectData &pd = manager->projectData();
    const int other = pd.emCurMachiningAngle == 0 ? 1 : 0;
    Pocket2DPath *record = pocketOnFace(other);
    // The map and the id are copied before the deletion, so that nothing is read from the record
    // after it; expectGone then works from the copied map.
    const auto map = record->getGcodeMeshUuidMap();
    const std::string id = record->getId();
    // The call names no face, so the page has to look for the operation beyond the current one.
    area->sltDeleteToolPath(id);
    EXPECT_TRUE(pd.designItems[other]->getPathList().isEmpty());
    expectGone(map);
}

TEST_F(PageList, TheDialogIsTitledAndStaysAfterAnAppliedCalculation)
{
    EXPECT_EQ(CutterPathDesignArea::pathDialogTitle(PathType::kDrill2D), QStringLiteral("2D Drilling"));
    EXPECT_EQ(CutterPathDesignArea::pathDialogTitle(PathType::kTangentialCut),
              QStringLiteral("Tangential Cut"));
    EXPECT_TRUE(CutterPathDesignArea::pathDialogTitle(99).isEmpty());

    Pocket2DPath *record = pocketOnFace(manager->projectData().emCurMachiningAngle);
    // Set to false first, as the modified flag is further down, so that the true values checked
    // after sltBackToPathList come from that call.
    record->setShowState(false);
    area->sltShowPathInfoWgt(record);
    ASSERT_NE(area->pathDialog(), nullptr);
    EXPECT_EQ(area->pathDialog()->windowTitle(), QStringLiteral("2D Pocket"));
    auto *panel = area->findChild<QStackedWidget *>(QStringLiteral("stackedSidePanel"));
    QWidget *dialogPage = panel->currentWidget();
    manager->setProjectModified(false);
    area->sltBackToPathList(record);
    EXPECT_TRUE(record->getShowState());
    EXPECT_TRUE(manager->isProjectModified());
    EXPECT_EQ(panel->currentWidget(), dialogPage);
    // With a null record the panel returns to the operations list, whereas a record keeps the
    // dialog's page in front.
    area->sltBackToPathList(nullptr);
    EXPECT_EQ(panel->currentWidget(), area->pathControl());
}

} // namespace
} // namespace controllertest
