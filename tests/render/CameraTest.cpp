/*
 * Checks the camera's projections, click detection, zoom, orbit, pan, reset, resize and selection
 * planes by comparing extents, eye positions and matrices with numbers worked out by hand. The
 * tests drive it in two ways: through onButton and onMouseMove, as input events would, or by
 * setting curX, curY, lastX and lastY and then calling orbit, zoom or pan directly. Each test
 * builds its own camera, so no drag or zoom carries over into another.
 */
#include <render/core/Camera.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_access.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The 800 x 600 window is part of the expected numbers in the tests below (extents, aspect ratio,
// units per pixel), so a change of size here means working those out again.
Camera viewCamera(bool perspective)
{
    return Camera(800, 600, perspective, glm::vec3(-1000, 1000, -1000), glm::vec3(0),
                  glm::vec3(0, 1, 0));
}

bool finite(const glm::mat4 &m)
{
    // glm indexes the column first, then the row. isfinite turns down both NaN and infinity, so
    // one bad element is enough to fail the matrix.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r]))
                return false;
    return true;
}

void press(Camera &camera, int button, int x, int y)
{
    // The button goes down before the move, so the move already belongs to the drag. A test that
    // cares where the drag starts has to move the mouse there first, as the pan test does.
    camera.onButton(button, 1, false, false, false);
    camera.onMouseMove(x, y);
}

} // namespace

TEST(Camera, FreshCameraIsOrthographicWithQuarterExtents)
{
    const Camera camera = viewCamera(false);
    EXPECT_FALSE(camera.perspective);
    // A quarter of the window's size lies on each side of the centre: 800 / 4 = 200 and 600 / 4 =
    // 150. The window thus spans 400 x 300 units, half a unit per pixel.
    EXPECT_FLOAT_EQ(camera.left, -200.0f);
    EXPECT_FLOAT_EQ(camera.right, 200.0f);
    EXPECT_FLOAT_EQ(camera.top, 150.0f);
    EXPECT_FLOAT_EQ(camera.bottom, -150.0f);
    const glm::mat4 p = camera.projectionMatrix();
    // Eye-space depth +-2000 maps to the clip range edges.
    EXPECT_NEAR((p * glm::vec4(0, 0, -2000, 1)).z, 1.0f, 1e-5f);
    EXPECT_NEAR((p * glm::vec4(0, 0, 2000, 1)).z, -1.0f, 1e-5f);
}

TEST(Camera, PerspectiveMatrixUsesAQuarterPiFieldOfView)
{
    const Camera camera = viewCamera(true);
    const glm::mat4 p = camera.projectionMatrix();
    // 0.7853982 is pi / 4, the vertical angle. This gives 1 / tan(pi / 8), about 2.414, and the
    // horizontal scale is that over the 4:3 aspect, about 1.811.
    EXPECT_NEAR(p[1][1], 1.0f / std::tan(0.7853982f / 2.0f), 1e-5f);
    EXPECT_NEAR(p[0][0], p[1][1] / (800.0f / 600.0f), 1e-5f);
    // Column 2, row 3: the -1 puts the negated eye-space z into clip w, which the perspective
    // divide needs.
    EXPECT_FLOAT_EQ(p[2][3], -1.0f);
}

TEST(Camera, ClickNeedsLessThanThreePixelsBetweenPressAndRelease)
{
    for (const auto &[distance, clicked] : {std::pair{2, true}, std::pair{3, false}}) {
        Camera camera = viewCamera(false);
        // Moving before the press fixes the point the distance is counted from. A release at x =
        // 302 is still a click, one at 303 is not.
        camera.onMouseMove(300, 300);
        camera.onButton(0, 1, false, false, false);
        camera.onMouseMove(300 + distance, 300);
        camera.onButton(0, 0, false, false, false);
        EXPECT_EQ(camera.clicked, clicked) << distance << " pixels";
    }
}

TEST(Camera, ZoomToolZoomsOneStepPerPress)
{
    Camera camera = viewCamera(false);
    const float width = camera.right - camera.left;
    press(camera, 6, 400, 300);
    EXPECT_NEAR(camera.right - camera.left, width * 0.66f, 1e-3f);
    camera.onButton(-1, -1, false, false, false);
    // The button is still held here, so this is a second move of the same drag. The width must
    // stay at 400 * 0.66 = 264 and not shrink by another step.
    camera.onMouseMove(410, 300);
    EXPECT_NEAR(camera.right - camera.left, width * 0.66f, 1e-3f);
}

TEST(Camera, OrthographicZoomInThenOutScalesByPoint99)
{
    Camera camera = viewCamera(false);
    camera.curX = 123;
    camera.curY = 77;
    const float width = camera.right - camera.left;
    camera.zoom(true);
    camera.zoom(false);
    // The two steps are not exact inverses: a width of 400 comes back as 396.
    EXPECT_NEAR(camera.right - camera.left, width * 0.99f, 1e-3f);
}

TEST(Camera, PerspectiveZoomStopsAtTheMinimumDistanceButOutAlwaysMoves)
{
    Camera camera(800, 600, true, glm::vec3(0, 0, 50), glm::vec3(0), glm::vec3(0, 1, 0));
    const glm::vec3 eye = camera.eye;
    camera.zoom(true);
    // At a distance of 50 a step in is refused as a whole, so the eye is compared exactly and not
    // within a tolerance.
    EXPECT_EQ(camera.eye, eye);
    camera.zoom(false);
    EXPECT_GT(glm::length(camera.eye - camera.target), 50.0f);
}

TEST(Camera, HorizontalTurntableDragYawsAboutWorldZOnly)
{
    Camera camera(800, 600, false, glm::vec3(0, -100, 50), glm::vec3(0), glm::vec3(0, 0, 1));
    camera.curX = 420;
    camera.lastX = 400;
    // Equal y values leave only the 20 pixels of horizontal drag, so any change of the eye's
    // height would come from the yaw itself.
    camera.curY = camera.lastY = 300;
    camera.orbit();
    EXPECT_NEAR(camera.eye.z, 50.0f, 1e-3f);
    EXPECT_NEAR(glm::length(glm::vec2(camera.eye)), 100.0f, 1e-3f);
    EXPECT_GT(std::fabs(camera.eye.x), 1.0f);
}

TEST(Camera, MirroredAxisReversesTheHorizontalOrbit)
{
    float turned[2] = {};
    for (int mirrored = 0; mirrored < 2; ++mirrored) {
        Camera camera(800, 600, false, glm::vec3(0, -100, 50), glm::vec3(0),
                      glm::vec3(0, 0, 1));
        // The camera asks this callback for the direction. The same 20-pixel drag runs once with
        // false and once with true, and must end at opposite x.
        camera.axisMirrored = [mirrored] { return mirrored == 1; };
        camera.curX = 420;
        camera.lastX = 400;
        camera.curY = camera.lastY = 300;
        camera.orbit();
        turned[mirrored] = camera.eye.x;
    }
    EXPECT_NEAR(turned[0], -turned[1], 1e-3f);
}

TEST(Camera, ResetViewClampsTheDistanceBetween100And500)
{
    // One start lies below the range and one above it: 20 is pushed out to 100, 800 is pulled in
    // to 500.
    for (const auto &[from, expected] : {std::pair{20.0f, 100.0f}, std::pair{800.0f, 500.0f}}) {
        Camera camera(800, 600, false, glm::vec3(0, 0, from), glm::vec3(0), glm::vec3(0, 1, 0));
        camera.resetView();
        EXPECT_NEAR(glm::length(camera.eye - camera.target), expected, 1e-3f);
    }
}

TEST(Camera, ResizeToZeroKeepsEveryMatrixFinite)
{
    for (bool perspective : {false, true}) {
        Camera camera = viewCamera(perspective);
        camera.resize(0, 0, true);
        // With no width or height, anything that divides by the window's size would give infinity
        // or NaN. Zoom, pan and the ray are run in that state, and the later resize shows that
        // nothing bad stayed behind in the camera.
        camera.curX = camera.curY = 0;
        camera.zoom(true);
        camera.pan();
        EXPECT_TRUE(finite(camera.projectionMatrix())) << perspective;
        EXPECT_TRUE(finite(camera.viewMatrix())) << perspective;
        const CameraRay ray = camera.rayThroughPoint(0, 0);
        EXPECT_TRUE(std::isfinite(ray.direction.x) && std::isfinite(ray.origin.x));
        camera.resize(640, 480, true);
        EXPECT_TRUE(finite(camera.projectionMatrix()));
        EXPECT_EQ(camera.cubeViewport, glm::vec4(640 - 1 - 128, 50, 128, 128));
    }
}

TEST(Camera, PanMovesTheOrthographicWindowByTheDrag)
{
    Camera camera = viewCamera(false);
    camera.onMouseMove(100, 100);
    press(camera, 1, 100, 100);
    camera.onButton(-1, -1, false, false, false);
    // The drag runs from x = 100 to 180. At 400 / 800 = 0.5 units per pixel both edges shift by
    // -40, so the width stays 400.
    camera.onMouseMove(180, 100);
    // 80 pixels of an 800-pixel window spanning 400 units.
    EXPECT_NEAR(camera.left, -240.0f, 1e-3f);
    EXPECT_NEAR(camera.right, 160.0f, 1e-3f);
}

TEST(Camera, SelectionPlanesContainTheRectangleCentre)
{
    const Camera camera = viewCamera(false);
    const auto planes = camera.selectionFrustumPlanes({300, 200}, {500, 400}, true);
    // The rectangle's centre, (400, 300), is also the window's centre, where the camera sees its
    // target. A positive distance to each plane means that the normals point into the selection.
    const glm::vec3 inside = camera.target;
    for (const FrustumPlane &plane : planes)
        EXPECT_GT(glm::dot(inside - plane.point, plane.normal), 0.0f);
    EXPECT_EQ(camera.frustumEdges().size(), 24u);
}
