// Tabs placed by hand on a picked contour: the marker under the contour at the clicked point,
// the tab in the list, and every tab of the list sharing the newest tab's shape and size.
#include "ControllerFixture.h"

#include <project/operation/SupportTabInfo.h>
#include <render/primitives/Geometry.h>
#include <render/view/Application.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace controllertest {
namespace {

class ControllerTabPicks : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        contour = addOutline({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
        contour->name = "Contour 7";
    }
    PathPointInfo segmentOn(Mesh *path, const glm::vec3 &at) const
    {
        PathPointInfo info;
        info.name = path->name;
        info.uuid = path->id;
        info.segmentStart = {0, 0, 0};
        info.segmentEnd = {40, 0, 0};
        info.closest = at;
        info.direction = {1, 0, 0};
        return info;
    }
    // The marker's drawn half size: its square runs from -size to size about its origin.
    static float markerSize(Mesh *marker)
    {
        float size = 0.0f;
        for (const glm::vec3 &p : marker->geometry->position.values)
            size = std::max(size, std::abs(p.x));
        return size;
    }
    Mesh *contour = nullptr;
    std::vector<SupportTabInfo> tabs;
};

TEST_F(ControllerTabPicks, ANewTabRestylesTheOperationsTabs)
{
    for (float x : {10.0f, 20.0f})
        controller->tabs().placeTab(0, {x, 0, 0}, segmentOn(contour, {x, 0, 0}), 4.0f, 1.0f, tabs);
    ASSERT_EQ(tabs.size(), 2u);
    controller->tabs().placeTab(1, {30, 0, 0}, segmentOn(contour, {30, 0, 0}), 6.0f, 2.0f, tabs);
    ASSERT_EQ(tabs.size(), 3u);
    for (const SupportTabInfo &tab : tabs) {
        EXPECT_EQ(tab.shape, 1);
        EXPECT_FLOAT_EQ(tab.length, 6.0f);
        EXPECT_FLOAT_EQ(tab.width, 2.0f);
        EXPECT_EQ(tab.mesh_uuid, contour->id);
        EXPECT_EQ(tab.type, 0);
        Mesh *marker = scene->findMeshRecursive(tab.idmesh);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->parent, contour);
        EXPECT_EQ(marker->kind, MeshKind::Marker);
        EXPECT_FLOAT_EQ(markerSize(marker), 3.0f);
    }
    EXPECT_FLOAT_EQ(tabs[2].positionx, 30.0f);
    EXPECT_FLOAT_EQ(tabs[2].lineseg_endx, 40.0f);
    EXPECT_FLOAT_EQ(tabs[2].normalx, 1.0f);
}

TEST_F(ControllerTabPicks, ThePickedPathIsFoundByItsUuidOnly)
{
    // Another outline of the same name, earlier in the scene: a lookup by name would find it.
    Mesh *namesake = addOutline({{100, 0}, {140, 0}, {140, 40}, {100, 40}});
    namesake->name = contour->name;
    std::vector<std::string> order{namesake->id};
    for (const Mesh *child : contour->parent->children)
        if (child != namesake)
            order.push_back(child->id);
    ASSERT_TRUE(reorderChildrenByUuid(*contour->parent, order));
    controller->tabs().placeTab(0, {10, 0, 0}, segmentOn(contour, {10, 0, 0}), 4.0f, 1.0f, tabs);
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(tabs[0].mesh_uuid, contour->id);
    EXPECT_EQ(scene->findMeshRecursive(tabs[0].idmesh)->parent, contour);
    EXPECT_TRUE(namesake->children.empty());

    // The name alone finds nothing, nor does an unknown or empty uuid.
    PathPointInfo byName = segmentOn(contour, {20, 0, 0});
    byName.uuid.clear();
    controller->tabs().placeTab(0, {20, 0, 0}, byName, 4.0f, 1.0f, tabs);
    PathPointInfo unknown = segmentOn(contour, {30, 0, 0});
    unknown.uuid = "no such path";
    controller->tabs().placeTab(0, {30, 0, 0}, unknown, 4.0f, 1.0f, tabs);
    EXPECT_EQ(tabs.size(), 1u);
    EXPECT_EQ(contour->children.size(), 1u);
}

TEST_F(ControllerTabPicks, AScaledPathKeepsTheMarkersSizeOnScreen)
{
    Mesh *plain = addOutline({{100, 0}, {140, 0}, {140, 40}, {100, 40}});
    contour->setMatrix(glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)), false);
    refreshWorldMatrices(contour);
    controller->tabs().placeTab(0, {20, 0, 0}, segmentOn(contour, {20, 0, 0}), 4.0f, 1.0f, tabs);
    controller->tabs().placeTab(0, {120, 0, 0}, segmentOn(plain, {120, 0, 0}), 4.0f, 1.0f, tabs);
    ASSERT_EQ(tabs.size(), 2u);
    // The clicked point is taken into the scaled path's own frame.
    EXPECT_FLOAT_EQ(tabs[0].positionx, 10.0f);
    Mesh *scaledMarker = scene->findMeshRecursive(tabs[0].idmesh);
    Mesh *plainMarker = scene->findMeshRecursive(tabs[1].idmesh);
    ASSERT_TRUE(scaledMarker && plainMarker);
    const glm::vec3 a = scaledMarker->worldBoundingBox().size();
    const glm::vec3 b = plainMarker->worldBoundingBox().size();
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(scaledMarker->worldBoundingBox().center().x, 20.0f, 1e-4f);
}

TEST_F(ControllerTabPicks, UpdatingTheShapeRestylesEveryTab)
{
    for (float x : {10.0f, 20.0f})
        controller->tabs().placeTab(0, {x, 0, 0}, segmentOn(contour, {x, 0, 0}), 4.0f, 1.0f, tabs);
    controller->tabs().updateTabShape(2, 8.0f, 3.0f, tabs);
    for (const SupportTabInfo &tab : tabs) {
        EXPECT_EQ(tab.shape, 1);
        EXPECT_FLOAT_EQ(tab.length, 8.0f);
        EXPECT_FLOAT_EQ(tab.width, 3.0f);
        EXPECT_FLOAT_EQ(markerSize(scene->findMeshRecursive(tab.idmesh)), 4.0f);
        EXPECT_EQ(tab.mesh_uuid, contour->id);
    }
    // A size the user cannot mean changes nothing.
    controller->tabs().updateTabShape(0, -1.0f, 3.0f, tabs);
    EXPECT_EQ(tabs[0].shape, 1);
    EXPECT_FLOAT_EQ(tabs[0].length, 8.0f);
}

} // namespace
} // namespace controllertest
