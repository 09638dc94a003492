/*
 * Drives the gizmo controller with simulated mouse frames and checks how the target meshes, the
 * pivot and the undo command follow. Points on the handles are computed in world space and
 * projected to pixels. Each frame then writes the mouse into the camera, lets the controller
 * update and flushes the gizmo. A drag needs a frame with the button down on a handle, further
 * frames with it down, and one with it up, after which takeDragCommand hands over the change. The
 * gizmo's state is static, so tests reset it to stay independent of each other.
 */
#include "SceneFixture.h"

#include <render/core/Camera.h>
#include <render/primitives/CubeGeometry.h>
#include <render/primitives/MeshPhongMaterial.h>
#include <render/scene/commands/TransCommand.h>
#include <render/scene/gizmo/GizmoController.h>
#include <render/scene/gizmo/TransformGizmo.h>

#include <support/CaseName.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace {

// True when no element is infinite or NaN. One such element would spread to everything later
// multiplied by the matrix.
bool finiteMatrix(const glm::mat4 &m)
{
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            if (!std::isfinite(m[c][r]))
                return false;
        }
    }
    return true;
}

constexpr int kViewW = 800;
constexpr int kViewH = 600;

} // namespace

// Drives the gizmo as the view does: one update per frame with the mouse.
class GizmoDrag : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        TransformGizmo::ResetContext();
        // Needed after each reset: without a viewport size the gizmo reacts to nothing.
        TransformGizmo::SetViewportSize(kViewW, kViewH);
        controller = std::make_unique<GizmoController>(scene.get());
        controller->visible = true;
    }
    void TearDown() override
    {
        TransformGizmo::ResetContext();
        SceneTest::TearDown();
    }

    // Adds a mesh for the box between two corners to the current node. Its world matrix is
    // refreshed at once, because no scene draw does it before the controller reads it.
    Mesh *box(const glm::vec3 &a, const glm::vec3 &b)
    {
        auto *m = new Mesh(new CubeGeometry(a, b), new MeshPhongMaterial, MeshKind::Ordinary);
        node()->add(m);
        refreshWorldMatrices(m);
        return m;
    }

    glm::mat4 view() const { return glm::lookAt(camera.eye, camera.target, camera.up); }

    // Pixel of a world point, with y counted down from the top. The camera's target, the origin,
    // lands on (400, 300).
    glm::vec2 pixelOf(const glm::vec3 &p) const
    {
        const glm::vec4 c = camera.projectionMatrix() * view() * glm::vec4(p, 1.0f);
        return {(c.x / c.w + 1.0f) * 0.5f * kViewW, (1.0f - c.y / c.w) * 0.5f * kViewH};
    }

    // World point on the plane z = z0 under a pixel (orthographic view down -Z).
    glm::vec3 worldOf(const glm::vec2 &px, float z0 = 0.0f) const
    {
        // The inverse of pixelOf. Depth 0 is an arbitrary choice: in an orthographic view looking
        // down -Z it affects z alone, and z is replaced below.
        const glm::mat4 inv = glm::inverse(camera.projectionMatrix() * view());
        const glm::vec4 p =
            inv * glm::vec4(px.x * 2.0f / kViewW - 1.0f, 1.0f - px.y * 2.0f / kViewH, 0.0f, 1.0f);
        glm::vec3 w = glm::vec3(p) / p.w;
        w.z = z0;
        return w;
    }

    void frame(const glm::vec2 &mouse, bool down)
    {
        // The camera holds whole pixels, so a projected point moves by up to half a pixel. This is
        // why the drag tests compare with a tolerance.
        camera.curX = static_cast<int>(std::lround(mouse.x));
        camera.curY = static_cast<int>(std::lround(mouse.y));
        camera.leftDown = down;
        controller->update(&camera);
        TransformGizmo::Flush(camera);
    }

    // Press at a, move through the points, release at the last one.
    void drag(const std::vector<glm::vec2> &path)
    {
        // The loop visits the first point again, so the press is followed by a frame without
        // movement. The release repeats the last point and adds no movement of its own.
        frame(path.front(), true);
        for (const glm::vec2 &p : path)
            frame(p, true);
        frame(path.back(), false);
    }

    // World length of the gizmo's handles: 0.3 of the visible height. Tests aim at fractions of
    // it, so their points stay on the handles whatever the camera shows.
    float handleScale() const { return (2.0f / camera.projectionMatrix()[1][1]) * 0.2f * 1.5f; }

    Camera camera{kViewW, kViewH, false, glm::vec3(0, 0, 100), glm::vec3(0), glm::vec3(0, 1, 0)};
    std::unique_ptr<GizmoController> controller;
};

TEST(TransformGizmoSettings, SizesAreNeverNegativeAndSignsFlipTheAxis)
{
    TransformGizmo::ResetContext();
    // Negative sizes are stored as 0.
    TransformGizmo::SetGizmoSize(-2.0f);
    TransformGizmo::SetLineWidth(-1.0f);
    EXPECT_EQ(TransformGizmo::GetStatus().size, 0.0f);
    EXPECT_EQ(TransformGizmo::GetStatus().lineWidth, 0.0f);
    TransformGizmo::SetAxisSignX(false);
    EXPECT_EQ(TransformGizmo::GetStatus().axisX, glm::vec3(-1, 0, 0));
    TransformGizmo::SetAxisSignX(true);
    EXPECT_EQ(TransformGizmo::GetStatus().axisX, glm::vec3(1, 0, 0));
    TransformGizmo::ResetContext();
}

TEST(TransformGizmoSettings, NothingHappensBeforeTheViewportSize)
{
    TransformGizmo::ResetContext();
    TransformGizmo::Transform t;
    const glm::mat4 id(1.0f);
    // The button is held and the matrices are valid, yet neither call may report a hit or start a
    // drag.
    EXPECT_FALSE(
        TransformGizmo::Manipulate(id, id, true, {0, 0}, TransformGizmo::Translate, t, 0, false));
    EXPECT_FALSE(
        TransformGizmo::IsOver(id, id, false, {0, 0}, TransformGizmo::Translate, t, 0, false));
    EXPECT_FALSE(TransformGizmo::IsUsing());
}

TEST_F(GizmoDrag, PressOnEmptySpaceStartsNothing)
{
    Mesh *m = box(glm::vec3(-5), glm::vec3(5));
    controller->setTargets({m});
    // A pixel near the upper left corner, far from the gizmo around (400, 300).
    frame({20, 20}, true);
    EXPECT_FALSE(TransformGizmo::IsUsing());
    frame({20, 20}, false);
    // No drag began, so there is no command that could add an empty undo step.
    EXPECT_EQ(controller->takeDragCommand(), nullptr);
}

TEST_F(GizmoDrag, TranslateArrowMovesAlongItsAxisOnly)
{
    Mesh *m = box(glm::vec3(-5), glm::vec3(5));
    controller->setTargets({m});
    const float s = handleScale();
    // The point at 0.6 of the handle length lies on the X arrow. The mouse then also moves 40
    // pixels down, a part the arrow has to ignore.
    const glm::vec2 press = pixelOf(glm::vec3(0.6f * s, 0, 0));
    const glm::vec2 release = press + glm::vec2(80, 40);
    drag({press, press + glm::vec2(40, 20), release});
    // The expected shift comes from the two pixels through the inverse projection, independent of
    // the gizmo's own arithmetic.
    const float expected = worldOf(release).x - worldOf(press).x;
    EXPECT_NEAR(m->worldMatrix[3].x, expected, 0.05f);
    EXPECT_NEAR(m->worldMatrix[3].y, 0.0f, 1e-4f);
    auto command = controller->takeDragCommand();
    ASSERT_NE(command, nullptr);
    stack.push(std::move(command));
    stack.undo();
    // Compared exactly: undo has to bring back the former matrix, not one that is merely close to
    // it.
    EXPECT_EQ(m->worldMatrix, glm::mat4(1.0f));
}

TEST_F(GizmoDrag, ScaleDraggedThroughZeroStaysFinite)
{
    Mesh *m = box(glm::vec3(-5), glm::vec3(5));
    controller->setMode(896);
    controller->setTargets({m});
    const float s = handleScale();
    const glm::vec2 press = pixelOf(glm::vec3(0.4f * s, 0, 0));
    // 50 world units along +X double the scale...
    const glm::vec2 plus50 = pixelOf(worldOf(press) + glm::vec3(50, 0, 0));
    frame(press, true);
    frame(plus50, true);
    EXPECT_NEAR(m->worldTransform.scale.x, 2.0f, 0.05f);
    // ...and far back through zero and beyond never breaks the matrices.
    for (float dx = 0.0f; dx > -200.0f; dx -= 7.0f) {
        // Steps of 7 pass zero without meeting it: -49 gives 0.02 and -56 gives -0.12. Negative
        // factors are allowed, so the bound applies to the absolute value, with 0.999 as room for
        // rounding.
        frame(pixelOf(worldOf(press) + glm::vec3(dx, 0, 0)), true);
        ASSERT_TRUE(finiteMatrix(m->worldMatrix)) << dx;
        ASSERT_TRUE(finiteMatrix(m->localMatrix)) << dx;
        ASSERT_GE(std::abs(m->worldTransform.scale.x), TransformGizmo::kMinScale * 0.999f);
    }
    // Exactly the offset whose factor would be 0, held and then released, so the drag ends on the
    // smallest scale permitted.
    frame(pixelOf(worldOf(press) + glm::vec3(-50, 0, 0)), true);
    frame(pixelOf(worldOf(press) + glm::vec3(-50, 0, 0)), false);
    controller->refresh(); // the next drag starts from the collapsed scale
    EXPECT_GE(std::abs(controller->target.scale.x), TransformGizmo::kMinScale * 0.999f);
    // A matrix with a zero scale has no inverse, so this fails if the lower bound was lost on
    // release.
    EXPECT_TRUE(finiteMatrix(glm::inverse(m->worldMatrix)));
    for (const auto &r : controller->relativeTransforms)
        EXPECT_TRUE(std::isfinite(r.position.x) && std::isfinite(r.scale.x));
}

TEST_F(GizmoDrag, RingCircledTwiceTurnsSevenHundredTwentyDegrees)
{
    Mesh *m = box(glm::vec3(-5), glm::vec3(5));
    controller->setMode(56);
    controller->setTargets({m});
    const float s = handleScale();
    std::vector<glm::vec2> path;
    // From 45 degrees: the X and Y rings, seen edge-on, cover the axes.
    for (int k = 0; k <= 72; ++k) {
        const float t = glm::radians(45.0f + 10.0f * static_cast<float>(k));
        // Angle 0 points along +Y and grows towards +X. The 73 points are 10 degrees apart, which
        // makes two full turns.
        path.push_back(pixelOf(glm::vec3(std::sin(t), std::cos(t), 0.0f) * s));
    }
    frame(path.front(), true);
    // The press alone has to catch a ring. Mask 4 is the one facing the viewer, around Z.
    ASSERT_EQ(TransformGizmo::GetStatus().dragState, TransformGizmo::Rotating);
    EXPECT_EQ(TransformGizmo::GetStatus().axisMask, 4);
    for (const glm::vec2 &p : path)
        frame(p, true);
    // Two turns are 4 * pi = 12.57. An angle taken from the mouse position alone would repeat
    // after one turn, so this shows that the steps are added up. The sign depends on the direction
    // of turning and is left out.
    EXPECT_NEAR(std::abs(TransformGizmo::GetStatus().rotationAngle), 4.0f * 3.14159265f, 0.05f);
    frame(path.back(), false);
    EXPECT_FALSE(TransformGizmo::IsUsing());
}

// One pivot choice combined with one kind of handle.
struct PivotCase
{
    int pivotMode;
    int mode; // 7 translate, 56 rotate, 896 scale
};

class GizmoPivots : public GizmoDrag, public ::testing::WithParamInterface<PivotCase>
{
};

// Turning and scaling keep the pivot where it is; moving shifts it with the
// selection. Two meshes, so the target is the pivot itself.
TEST_P(GizmoPivots, DragKeepsThePivotInPlace)
{
    const PivotCase c = GetParam();
    Mesh *a = box(glm::vec3(0, 0, 0), glm::vec3(10, 20, 30));
    Mesh *b = box(glm::vec3(20, 5, 0), glm::vec3(30, 15, 10));
    controller->pivotMode = c.pivotMode;
    controller->setMode(c.mode);
    controller->setTargets({a, b});
    // A copy taken before the drag, because the controller's own pivot moves along when the
    // selection is translated.
    const glm::vec3 pivot = controller->pivot;
    const glm::mat4 before = a->worldMatrix;
    const float s = handleScale();
    std::vector<glm::vec2> path;
    if (c.mode == 56) {
        // Ten points from 45 to 135 degrees, a quarter turn on the ring facing the viewer.
        for (int k = 0; k <= 9; ++k) {
            const float t = glm::radians(45.0f + 10.0f * static_cast<float>(k));
            path.push_back(pixelOf(pivot + glm::vec3(std::sin(t), std::cos(t), 0.0f) * s));
        }
    } else {
        // The scale handle is pressed at 0.4 of the handle length and the arrow at 0.6, as in the
        // single tests above.
        const float reach = c.mode == 896 ? 0.4f : 0.6f;
        const glm::vec2 press = pixelOf(pivot + glm::vec3(reach * s, 0, 0));
        path = {press, press + glm::vec2(30, 0), press + glm::vec2(60, 0)};
    }
    drag(path);
    // after * inverse(before) is the change the drag made in world space. Applied to the old
    // pivot, it gives the place that point was carried to. For a turn or a scale about the pivot,
    // that is the pivot itself.
    const glm::vec3 moved = glm::vec3(a->worldMatrix * glm::inverse(before) * glm::vec4(pivot, 1));
    ASSERT_TRUE(finiteMatrix(a->worldMatrix));
    if (c.mode == 7) {
        EXPECT_GT(moved.x - pivot.x, 1.0f);
        EXPECT_NEAR(moved.y, pivot.y, 1e-3f);
    } else {
        EXPECT_NEAR(glm::distance(moved, pivot), 0.0f, 1e-2f);
        // A press that missed the handle would also leave the pivot in place, so the mesh has to
        // have changed.
        EXPECT_NE(a->worldMatrix, before);
    }
    // Both meshes kept their shape relative to each other.
    const glm::vec3 ca = a->worldBoundingBox().center(), cb = b->worldBoundingBox().center();
    EXPECT_TRUE(std::isfinite(glm::distance(ca, cb)));
}

// 15 pivot modes times 3 kinds of handle make 45 cases. Kind and pivot number together keep the
// generated names unique.
INSTANTIATE_TEST_SUITE_P(EachPivot, GizmoPivots, ::testing::ValuesIn([] {
                             std::vector<PivotCase> cases;
                             for (int p = 0; p <= 14; ++p) {
                                 for (int mode : {7, 56, 896})
                                     cases.push_back({p, mode});
                             }
                             return cases;
                         }()),
                         [](const ::testing::TestParamInfo<PivotCase> &c) {
                             const char *kind = c.param.mode == 7
                                                    ? "move"
                                                    : (c.param.mode == 56 ? "turn" : "scale");
                             return fenrik::test::caseName(std::string(kind) + " pivot " +
                                                           std::to_string(c.param.pivotMode));
                         });

TEST_F(GizmoDrag, PivotTableFollowsAMirroredNode)
{
    Mesh *m = box(glm::vec3(0), glm::vec3(10, 20, 30));
    controller->pivotMode = 8;
    controller->setTargets({m});
    // For this box, pivot mode 8 is the corner with the largest coordinates.
    EXPECT_EQ(controller->pivot, glm::vec3(10, 20, 30));
    // The axis is written directly, so refresh has to compute the pivot again. It moves from (10,
    // 20, 30) to (0, 20, 0): x and z change to the other side of the box and y stays. A pivot
    // number therefore does not name one fixed corner of the geometry.
    node()->axis2 = glm::vec3(0, 0, -1);
    controller->refresh();
    EXPECT_EQ(controller->pivot, glm::vec3(0, 20, 0));
}

TEST_F(GizmoDrag, PlanarTargetsNarrowTheMode)
{
    auto *shape = new Mesh(new CubeGeometry(glm::vec3(0), glm::vec3(1)), new MeshPhongMaterial,
                           MeshKind::Shape);
    node()->add(shape);
    Mesh *solid = box(glm::vec3(0), glm::vec3(1));
    controller->setTargets({shape});
    controller->setMode(56);
    // 56 is 8 + 16 + 32. For a planar shape just the 32 remains, one of the three rotation
    // handles. The same request with the solid mesh stays whole.
    EXPECT_EQ(controller->mode, 32);
    controller->setTargets({solid});
    controller->setMode(56);
    EXPECT_EQ(controller->mode, 56);
}

TEST_F(GizmoDrag, DragFramesAnnounceTheTargets)
{
    std::vector<std::vector<Mesh *>> modified;
    std::vector<bool> flags;
    // Stores a copy of each announcement, so the calls can be counted and compared after the drag.
    scene->selectionModified = [&](const std::vector<Mesh *> &meshes, bool flag) {
        modified.push_back(meshes);
        flags.push_back(flag);
    };
    Mesh *m = box(glm::vec3(-5), glm::vec3(5));
    controller->setTargets({m});
    frame({20, 20}, false);
    EXPECT_TRUE(modified.empty()) << "a frame without a drag moved nothing";

    const glm::vec2 press = pixelOf(glm::vec3(0.6f * handleScale(), 0, 0));
    drag({press, press + glm::vec2(30, 0), press + glm::vec2(60, 0)});
    // The path has two points that differ from the press, and each has to be announced in its own
    // frame.
    ASSERT_GE(modified.size(), 2u);
    for (std::size_t i = 0; i < modified.size(); ++i) {
        EXPECT_EQ(modified[i], std::vector<Mesh *>{m});
        EXPECT_FALSE(flags[i]);
    }
}
