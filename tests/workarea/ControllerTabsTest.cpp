// Automatic tabs of contour operations placed in the scene: on the outer contours only, with a
// marker below each contour per tab, and a record per tab in the operation's list.
#include "ControllerFixture.h"

#include <project/operation/Contour2DPath.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/TangentialCutPath.h>
#include <project/operation/SupportTabInfo.h>
#include <render/scene/AxisNodeMesh.h>
#include <workarea/AutoTabPositions.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace controllertest {
namespace {

// The corners run counter-clockwise from the lower left and the first is not repeated at the end,
// so the left side, from the last corner back to the first, exists only as the closing edge.
std::vector<glm::vec2> tabSquare(float x, float y, float side)
{
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

class ControllerTabs : public ControllerTest
{
protected:
    // Fixes the arguments the tests don't vary, tab length 5 and width 1.5 among them, and leaves
    // count, layout, distance and shape open. The tabs land in the fixture's list, so a test that
    // places again empties that list first to count only the new ones.
    OperationTabs::TabPlacement place(const std::vector<Mesh *> &contours, float count,
                                      int layout = workarea::kTabsByNumber, float distance = 0.0f,
                                      int shape = 1)
    {
        return controller->tabs().placeAutoTabs(1, contours, shape, layout, distance, count, 5.0f,
                                                1.5f, tabs);
    }
    // Filled by place(). Each entry's idmesh leads to its marker in the scene, which is how the
    // tests find the markers again.
    std::vector<SupportTabInfo> tabs;
};

TEST_F(ControllerTabs, OuterContourGetsTheTabsAndItsHoleNone)
{
    // The hole spans 30 to 70 within the outer 0 to 100 and is passed first below, so the outer
    // contour has to be found by containment and not by its place in the list.
    Mesh *outer = addOutline(tabSquare(0, 0, 100));
    Mesh *hole = addOutline(tabSquare(30, 30, 40));
    ASSERT_EQ(place({hole, outer}, 4), OperationTabs::kTabsPlaced);
    ASSERT_EQ(tabs.size(), 4u);
    // Counts tabs per side: 0 bottom, 1 right, 2 top, 3 left. Four tabs on a perimeter of 400 lie
    // 100 apart, which gives every side exactly one.
    int sides[4] = {0, 0, 0, 0};
    for (const SupportTabInfo &tab : tabs) {
        EXPECT_EQ(tab.mesh_uuid, outer->id);
        EXPECT_EQ(tab.shape, 1);
        EXPECT_FLOAT_EQ(tab.length, 5.0f);
        EXPECT_FLOAT_EQ(tab.width, 1.5f);
        const glm::vec2 p(tab.positionx, tab.positiony);
        // The left side is what remains when the other three don't match, so a point off the
        // outline would be counted there too. The segment check further down catches such a point.
        sides[std::abs(p.y) < 1e-3f         ? 0
              : std::abs(p.x - 100) < 1e-3f ? 1
              : std::abs(p.y - 100) < 1e-3f ? 2
                                            : 3]++;
        // The tab's segment is the side it sits on, and runs along it.
        const glm::vec2 a(tab.lineseg_startx, tab.lineseg_starty);
        const glm::vec2 b(tab.lineseg_endx, tab.lineseg_endy);
        EXPECT_NEAR(glm::length(glm::vec2(tab.normalx, tab.normaly)), 1.0f, 1e-5f);
        // The cross product is the point's distance from the segment's line times the segment's
        // length. On a 100 mm side the bound of 0.01 therefore allows a distance of 0.0001 mm.
        EXPECT_NEAR(std::abs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)), 0.0f, 1e-2f);
        Mesh *marker = scene->findMeshRecursive(tab.idmesh);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->parent, outer);
        EXPECT_EQ(marker->kind, MeshKind::Marker);
    }
    EXPECT_EQ(sides[0] + sides[1] + sides[2] + sides[3], 4);
    for (int side : sides)
        EXPECT_EQ(side, 1);
    EXPECT_TRUE(hole->children.empty());

    // The markers of a contour or tangential cut record go, and only those; the records
    // keep their tab lists.
    TangentialCutPath knife;
    // The knife's record lists one tab of the four, so the marker of tabs[3] must outlive this
    // removal.
    knife.setSupportTabList({tabs[2]});
    controller->tabs().removeTabMeshes(knife);
    EXPECT_EQ(scene->findMeshRecursive(tabs[2].idmesh), nullptr);
    EXPECT_NE(scene->findMeshRecursive(tabs[3].idmesh), nullptr);
    Contour2DPath record;
    // The marker of tabs[2] is already gone here. Removal has to pass over it and still reach the
    // one of tabs[3].
    record.setSupportTabList({tabs[2], tabs[3]});
    controller->tabs().removeTabMeshes(record);
    EXPECT_EQ(scene->findMeshRecursive(tabs[3].idmesh), nullptr);
    EXPECT_EQ(record.getSupportTabList().size(), 2u);
    EXPECT_EQ(knife.getSupportTabList().size(), 1u);

    // Shown and hidden; markers gone from the scene are skipped.
    controller->setTabMarkersVisible(tabs, false);
    EXPECT_FALSE(scene->findMeshRecursive(tabs[0].idmesh)->isVisible());
    // With the first marker removed, showing the list has to get past its missing mesh to reach
    // tabs[1].
    controller->removeMeshesByUuid({tabs[0].idmesh});
    controller->setTabMarkersVisible(tabs, true);
    EXPECT_TRUE(scene->findMeshRecursive(tabs[1].idmesh)->isVisible());
}

TEST_F(ControllerTabs, EachRegionInTurnAndCrossingContoursNone)
{
    Mesh *left = addOutline(tabSquare(0, 0, 100));
    Mesh *right = addOutline(tabSquare(150, 0, 100));
    // The count holds per outer contour: two asked on two separate squares give four, listed
    // contour by contour in the order passed.
    ASSERT_EQ(place({left, right}, 2), OperationTabs::kTabsPlaced);
    ASSERT_EQ(tabs.size(), 4u);
    EXPECT_EQ(tabs[0].mesh_uuid, left->id);
    EXPECT_EQ(tabs[1].mesh_uuid, left->id);
    EXPECT_EQ(tabs[2].mesh_uuid, right->id);

    tabs.clear();
    // The second rectangle is 50 to 80 wide and 180 to 300 high, so its long sides cut through the
    // first one's top and bottom. Neither contains the other, which leaves no outer contour to
    // choose, and the refusal must come before any marker is made.
    Mesh *a = addOutline({{0, 200}, {100, 200}, {100, 250}, {0, 250}});
    Mesh *b = addOutline({{50, 180}, {80, 180}, {80, 300}, {50, 300}});
    EXPECT_EQ(place({a, b}, 4), OperationTabs::kContoursCross);
    EXPECT_TRUE(tabs.empty());
    EXPECT_TRUE(a->children.empty() && b->children.empty());
    EXPECT_EQ(place({left}, 4, workarea::kTabsByNumber, 0.0f, 2), OperationTabs::kTabShapeInvalid);
    EXPECT_EQ(place({left}, 0), OperationTabs::kNoTabsAsked);
    EXPECT_TRUE(tabs.empty());
    // A spacing needs no count.
    EXPECT_EQ(place({left}, 0, workarea::kTabsByDistance, 30.0f), OperationTabs::kTabsPlaced);
    // Three whole spacings of 30 mm fit on each 100 mm side, and four sides make 12. The 400 mm
    // perimeter taken in one run would hold 13.
    EXPECT_EQ(tabs.size(), 12u);
}

TEST_F(ControllerTabs, FramesOfTheContourAndOfTheCoordinateNode)
{
    Mesh *contour = addOutline(tabSquare(0, 0, 50));
    contour->setMatrix(glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)), false);
    contour->updateMatrixWorld();
    AxisNodeMesh *node = scene->currentAxisNode();
    node->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(10, 20, 0)), false);
    // The contour's world matrix was computed before its node moved, so the whole tree under the
    // node is updated again before tabs are placed.
    node->traverse([](Mesh *m) { m->updateMatrixWorld(); });
    ASSERT_EQ(place({contour}, 4), OperationTabs::kTabsPlaced);
    ASSERT_EQ(tabs.size(), 4u);
    for (const SupportTabInfo &tab : tabs) {
        // The position in the contour's own (unscaled) frame: on the 50 mm square.
        const glm::vec2 p(tab.positionx, tab.positiony);
        // This only tells that the point lies on the line of some side. The range check on the
        // intersection point, together with its being twice this position, keeps the point within
        // the side's ends.
        EXPECT_TRUE(std::abs(p.x) < 1e-3f || std::abs(p.x - 50) < 1e-3f || std::abs(p.y) < 1e-3f ||
                    std::abs(p.y - 50) < 1e-3f)
            << p.x << " " << p.y;
        // The segment in the node's frame: the 100 mm square the contour shows, whatever
        // the node's place in the world.
        for (const float v : {tab.lineseg_startx, tab.lineseg_endx, tab.lineseg_starty,
                              tab.lineseg_endy, tab.intersect_pointx, tab.intersect_pointy})
            EXPECT_TRUE(v > -1e-3f && v < 100.001f) << v;
        // A tab at x = 25 in the contour's frame meets the outline at 50 in the node's frame: the
        // contour's scale of 2 counts, the node's shift of (10, 20) does not.
        EXPECT_NEAR(tab.intersect_pointx, 2.0f * p.x, 1e-2f);
        EXPECT_NEAR(tab.intersect_pointy, 2.0f * p.y, 1e-2f);
        // The marker is as big in the scene as on an unscaled contour.
        Mesh *marker = scene->findMeshRecursive(tab.idmesh);
        ASSERT_NE(marker, nullptr);
        // The length of the world matrix's first column is the scale along x. To reach 1 under a
        // contour scaled by 2, the marker needs a scale of one half of its own.
        EXPECT_NEAR(glm::length(glm::vec3(marker->worldMatrix[0])), 1.0f, 1e-5f);
    }
}

TEST_F(ControllerTabs, RecordTabsFromItsSettingsOnce)
{
    // A 2D contour and a 3D milling run's contour place them alike.
    const auto check = [&](auto &record) {
        Mesh *contour = addOutline(tabSquare(0, 0, 100));
        record.setSelectedMeshes({contour->id});
        PathTabs settings;
        settings.setSupportTabs(1);
        settings.setTabsShape(0);
        settings.setTabsLayout(workarea::kTabsByNumber);
        settings.setTabsWidth(5.0);
        settings.setTabsHeight(2.0);
        settings.tabsAutoNums = 4;
        record.setTabs(settings);
        controller->tabs().placeRecordTabs(&record);
        const std::vector<SupportTabInfo> placed = record.getSupportTabList();
        ASSERT_EQ(placed.size(), 4u);
        // Markers placed from a record's settings start hidden.
        EXPECT_FALSE(scene->findMeshRecursive(placed[0].idmesh)->isVisible());
        // Already placed: nothing changes.
        controller->tabs().placeRecordTabs(&record);
        EXPECT_EQ(record.getSupportTabList().size(), 4u);
        // The contour's children are counted as well as the list, since a second set of markers
        // could be added while the list stays at four.
        EXPECT_EQ(contour->children.size(), 4u);
        // A bare nullptr has no record type to choose the function by, so the cast supplies it. A
        // null record must simply be passed over.
        controller->tabs().placeRecordTabs(static_cast<decltype(&record)>(nullptr));
        // Tabs off: none.
        auto off = record.getTabs();
        off.setSupportTabs(0);
        record.setTabs(off);
        // The list is emptied along with the switch: a filled list already stops placement, as
        // shown above, and would hide whether the switch does.
        record.setSupportTabList({});
        controller->tabs().placeRecordTabs(&record);
        EXPECT_TRUE(record.getSupportTabList().empty());
    };
    {
        SCOPED_TRACE("2D contour");
        Contour2DPath record;
        check(record);
    }
    {
        SCOPED_TRACE("3D contour");
        Contour3DPath record;
        check(record);
    }
}

TEST_F(ControllerTabs, KeepSelectedOfKind)
{
    Mesh *line = addOutline(tabSquare(0, 0, 10));
    Mesh *other = scene->attachToAxisNode(new Mesh(std::string("solid")));
    // The selection is written directly, with the mesh of another kind in front, so that the first
    // entry is the one to be dropped.
    scene->selection = {other, line};
    controller->keepSelectedOfKind(MeshKind::Shape);
    EXPECT_EQ(scene->selection, std::vector<Mesh *>{line});
}

} // namespace
} // namespace controllertest
