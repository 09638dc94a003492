// The work area's small lookups: contours to tab in a scheme's 3D contour steps, the mesh a
// rotary carving works on, and the gizmo's anchor without a view.
#include "ControllerFixture.h"

#include <render/primitives/Geometry.h>

namespace controllertest {
namespace {

class ControllerLookups : public ControllerTest
{
};

TEST_F(ControllerLookups, MeshesOnceEachInNameOrderWithoutOrdering)
{
    Mesh *a = addOutline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    Mesh *b = addOutline({{20, 0}, {30, 0}, {30, 10}, {20, 10}});
    Mesh *gone = addOutline({{40, 0}, {50, 0}, {50, 10}});
    const std::string goneId = gone->id;
    controller->removeMeshesByUuid({goneId});
    // Without ordering, the meshes come in the order their ids are given: b leads, its repeat is
    // dropped and the removed mesh is skipped.
    EXPECT_EQ(controller->meshesInMachiningOrder({b->id, goneId, a->id, b->id}, false),
              (std::vector<Mesh *>{b, a}));
    EXPECT_TRUE(controller->meshesInMachiningOrder({goneId}, true).empty());
    EXPECT_TRUE(controller->meshesInMachiningOrder({}, false).empty());
}

TEST_F(ControllerLookups, OrderedGivesTheOuterOutlineOfEachRegion)
{
    Mesh *hole = addOutline({{30, 30}, {70, 30}, {70, 70}, {30, 70}});
    Mesh *outer = addOutline({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    Mesh *apart = addOutline({{200, 0}, {300, 0}, {300, 100}, {200, 100}});
    // The hole lies inside outer (30 to 70 within 0 to 100), so it belongs to that region and is
    // not returned, though it is named first. apart is a region of its own.
    EXPECT_EQ(controller->meshesInMachiningOrder({hole->id, outer->id, apart->id}, true),
              (std::vector<Mesh *>{outer, apart}));
    // Crossing outlines form no region.
    Mesh *across = addOutline({{250, 50}, {350, 50}, {350, 150}, {250, 150}});
    // across starts at (250, 50), inside apart, and ends at (350, 150), outside it, so the two
    // borders cut each other.
    EXPECT_TRUE(controller->meshesInMachiningOrder({apart->id, across->id}, true).empty());
}

TEST_F(ControllerLookups, WithoutAViewTheViewStateIsLeftAlone)
{
    // With no view the anchor reads as 0 and a value set is dropped; the tab and choose calls
    // below must simply return.
    controller->viewApplication = nullptr;
    EXPECT_EQ(controller->gizmoAnchorCode(), 0);
    controller->setGizmoAnchor(7);
    EXPECT_EQ(controller->gizmoAnchorCode(), 0);
    controller->tabs().exitTabAddMode();
    controller->setChooseObjectMode(true);
    // These flags live on the scene, so they are set without a view too: the first goes to
    // pickWholeMeshes, the second to secondPickFlag.
    controller->setSceneViewFlags(false, true);
    EXPECT_FALSE(scene->pickWholeMeshes);
    EXPECT_TRUE(scene->secondPickFlag);
    controller->setSceneViewFlags(true, false);
    EXPECT_TRUE(scene->pickWholeMeshes);
    EXPECT_FALSE(scene->secondPickFlag);
}

} // namespace
} // namespace controllertest
