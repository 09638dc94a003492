// Single outlines classed as circles, rectangles or other outlines, box sizes in a frame, and
// shapes placed at a clicked point.
#include "ControllerFixture.h"

#include <render/primitives/Geometry.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/commands/CommandStack.h>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace controllertest {
namespace {

// Feeds outlines with known measures to the matching functions, then places shapes at given points
// and reads the result from the scene. The class numbers checked are 0 for a circle, 1 for a
// rectangle and 2 for other outlines. The placing tests go through the command stack, so they also
// count undo steps and check that undo takes the shape out.
class ControllerShapes : public ControllerTest
{
protected:
    static std::vector<glm::vec2> polygon(int corners, float radius)
    {
        std::vector<glm::vec2> out;
        for (int i = 0; i < corners; ++i) {
            // Corners start at angle 0 and the first is not repeated at the end: six corners stand
            // at 0, 60, up to 300 degrees. The centre (30, -7) lies off the origin, so it has to
            // be worked out from the points.
            const float a = 2.0f * glm::pi<float>() * static_cast<float>(i) / corners;
            out.emplace_back(radius * std::cos(a) + 30.0f, radius * std::sin(a) - 7.0f);
        }
        return out;
    }
};

TEST_F(ControllerShapes, AHexagonIsACircleUntilACornerRepeats)
{
    std::vector<glm::vec2> hexagon = polygon(6, 10.0f);
    const ChoiceCandidates::OutlineMatch circle =
        controller->choice().matchCircleOutline(addPoints(hexagon));
    EXPECT_TRUE(circle.matches);
    // The match reports the radius, 10, and not the diameter.
    EXPECT_NEAR(circle.a, 10.0, 1e-4);
    EXPECT_EQ(controller->choice().classifyOutline(addPoints(hexagon)), 0);
    // Now seven points, the last on top of the first. All still lie on the circle, yet the match
    // must fail.
    hexagon.push_back(hexagon.front());
    EXPECT_FALSE(controller->choice().matchCircleOutline(addPoints(hexagon)).matches);
}

TEST_F(ControllerShapes, RectanglesWithPointsAlongTheirSides)
{
    // Corners with the middle of each side between them, so the match has to see through points
    // that turn no corner.
    const std::vector<glm::vec2> rectangle = {{0, 0},   {5, 0},  {10, 0}, {10, 10},
                                              {10, 20}, {5, 20}, {0, 20}, {0, 10}};
    const ChoiceCandidates::OutlineMatch match =
        controller->choice().matchRectangleOutline(addPoints(rectangle));
    ASSERT_TRUE(match.matches);
    // Which of a and b holds the longer side is left open, hence min and max.
    EXPECT_NEAR(std::min(match.a, match.b), 10.0, 1e-6);
    EXPECT_NEAR(std::max(match.a, match.b), 20.0, 1e-6);
    EXPECT_EQ(controller->choice().classifyOutline(addPoints(rectangle)), 1);
    // Opposite sides 0.01 apart: no rectangle.
    EXPECT_FALSE(controller->choice()
                     .matchRectangleOutline(addPoints({{0, 0}, {10, 0}, {10.01f, 20}, {0, 20}}))
                     .matches);
    // A triangle is some other outline.
    EXPECT_EQ(controller->choice().classifyOutline(addPoints({{0, 0}, {30, 0}, {0, 5}})), 2);
    EXPECT_FALSE(controller->choice().matchCircleOutline(nullptr).matches);
}

TEST_F(ControllerShapes, BoxSizeInAFrameThatMirrorsIsNone)
{
    Mesh *outline = addOutline({{0, 0}, {10, 0}, {10, 4}, {0, 4}});
    const std::optional<glm::dvec2> size =
        controller->choice().boundsRectangleSize(glm::mat4(1.0f), outline);
    ASSERT_TRUE(size.has_value());
    EXPECT_NEAR(size->x, 10.0, 1e-5);
    EXPECT_NEAR(size->y, 4.0, 1e-5);
    // The mirrored outline would span x from -10 to 0 and still measure 10 by 4; the answer is
    // empty because of the mirroring, not because of the size.
    const glm::mat4 mirror = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1));
    EXPECT_FALSE(controller->choice().boundsRectangleSize(mirror, outline).has_value());
}

} // namespace
} // namespace controllertest

namespace controllertest {
namespace {

// Finds placed shapes by mesh name. named() starts from the work frame and so needs one; the test
// without a work frame counts project entries instead.
class ControllerPlacing : public ControllerCommandsTest
{
protected:
    // The meshes of that name anywhere under the work frame.
    std::vector<Mesh *> named(const std::string &name) const
    {
        std::vector<Mesh *> out;
        scene->currentAxisNode()->traverse([&](Mesh *m) {
            if (m->name == name)
                out.push_back(m);
        });
        return out;
    }
};

TEST_F(ControllerPlacing, ABoxLandsAtTheClickedPointOfATurnedFrame)
{
    AxisNodeMesh *node = scene->currentAxisNode();
    // With the frame turned by 90 degrees, world point (10, 20) is (20, -10) inside it. A point
    // used without this conversion would put the box at world (-20, 10).
    node->localMatrix = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1));
    // The local matrix was set directly, so the world matrices must be brought up to date before
    // the point is converted.
    refreshWorldMatrices(node);
    controller->placing().placeModelAt(0, glm::vec3(10, 20, 0), {4, 6, 2, 0, 0, 0, 0, 0}, false);
    const std::vector<Mesh *> boxes = named("cubeMesh");
    ASSERT_EQ(boxes.size(), 1u);
    refreshWorldMatrices(boxes.front());
    boxes.front()->updateBoundingBox();
    const glm::vec3 centre = boxes.front()->worldBoundingBox().center();
    EXPECT_NEAR(centre.x, 10.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 20.0f, 1e-4f);
    // Placing a box is a single undo step.
    EXPECT_EQ(controller->commandStack()->undoList.size(), 1u);
    // A cone of equal diameters is a cylinder.
    controller->placing().placeModelAt(2, glm::vec3(0), {0, 0, 0, 0, 0, 8, 8, 5}, false);
    EXPECT_EQ(named("cylinderMesh").size(), 1u);
    controller->edits().undo();
    EXPECT_TRUE(named("cylinderMesh").empty());
}

TEST_F(ControllerPlacing, ACircleWithoutDiameterHasRadiusTen)
{
    // All sizes are zero, so the radius falls back to 10 and the circle measures 20 across.
    controller->placing().placeGraphicAt(0, glm::vec3(0), {0, 0, 0, 0, 0, 0, 0, 0}, false);
    Mesh *circle = nullptr;
    scene->currentAxisNode()->traverse([&](Mesh *m) {
        if (m->kind == MeshKind::Shape && m->geometry)
            circle = m;
    });
    ASSERT_TRUE(circle);
    circle->updateBoundingBox();
    EXPECT_NEAR(circle->worldBoundingBox().size().x, 20.0f, 1e-3f);
    // Graphic number 7 places nothing: the undo list still holds just the circle's command.
    controller->placing().placeGraphicAt(7, glm::vec3(0), {}, false);
    EXPECT_EQ(controller->commandStack()->undoList.size(), 1u);
}

} // namespace
} // namespace controllertest

namespace controllertest {
namespace {

TEST_F(ControllerPlacing, WithoutAWorkFrameABoxStillUndoes)
{
    controller->resetScene();
    // The reset can replace the scene, so the fixture's pointer has to be fetched again before
    // use.
    scene = controller->scene();
    ASSERT_EQ(scene->currentAxisNode(), nullptr);
    controller->placing().placeModelAt(0, glm::vec3(1, 2, 3), {4, 6, 2, 0, 0, 0, 0, 0}, false);
    controller->placing().placeModelAt(0, glm::vec3(1, 2, 3), {4, 6, 2, 0, 0, 0, 0, 0}, false);
    controller->edits().undo();
    controller->edits().undo();
    // Two placed, two undone, one redone: one entry is left.
    controller->edits().redo();
    EXPECT_EQ(manager->projectData().lst3DModels.size(), 1u);
}

} // namespace
} // namespace controllertest
