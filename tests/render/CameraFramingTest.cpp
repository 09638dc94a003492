// Framing the models: a framed box lands inside the view with a margin, and a frame never
// looks from below.

#include <render/core/Camera.h>
#include <render/scene/CameraFit.h>

#include <support/CaseName.h>

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

glm::vec3 toNdc(const Camera &camera, const glm::vec3 &p)
{
    const glm::vec4 clip = camera.projectionMatrix() * camera.viewMatrix() * glm::vec4(p, 1.0f);
    return glm::vec3(clip) / clip.w;
}

struct FrameCase
{
    const char *name;
    Box3 box;
};

// Every corner of a framed box lands inside the view and inside the depth range, and the box
// fills a fair share of it, whatever its size and place, the projection, the window's shape and
// where the camera looked before (here: far away, zoomed in on nothing).
TEST(CameraFraming, FramedBoxLandsInsideTheViewWithAMargin)
{
    const FrameCase boxes[] = {
        {"small block at the origin", Box3::fromPoints({-10, -10, 0}, {10, 10, 5})},
        {"flat drawing far off the origin", Box3::fromPoints({500, 300, 0}, {620, 380, 0})},
        {"large part", Box3::fromPoints({-300, -200, -50}, {300, 200, 80})},
        {"tiny part", Box3::fromPoints({0, 0, 0}, {0.5f, 0.5f, 0.5f})},
        {"tall thin part", Box3::fromPoints({40, 40, 0}, {42, 42, 300})},
    };
    const glm::vec3 directions[] = {
        kHomeViewDirection, {0, 0, 1}, {1, 0, 0}, glm::normalize(glm::vec3(-1, 2, 0.5f))};
    const glm::ivec2 windows[] = {{800, 600}, {300, 900}};
    for (const FrameCase &c : boxes)
        for (const glm::vec3 &direction : directions)
            for (const glm::ivec2 &window : windows)
                for (bool perspective : {false, true}) {
                    SCOPED_TRACE(std::string(c.name) + (perspective ? " perspective" : " ortho") +
                                 " " + std::to_string(window.x) + "x" + std::to_string(window.y) +
                                 " from " + std::to_string(direction.x) + "," +
                                 std::to_string(direction.y) + "," + std::to_string(direction.z));
                    Camera camera(window.x, window.y, perspective, glm::vec3(3000, 0, -900),
                                  glm::vec3(2000, 0, 0), glm::vec3(0, 0, 1));
                    camera.left = camera.bottom = -5.0f;
                    camera.right = camera.top = 5.0f;
                    frameBox(camera, c.box, direction);
                    float reach = 0.0f;
                    for (const glm::vec3 &corner : c.box.corners()) {
                        const glm::vec3 ndc = toNdc(camera, corner);
                        EXPECT_LE(std::fabs(ndc.x), 1.0f);
                        EXPECT_LE(std::fabs(ndc.y), 1.0f);
                        EXPECT_LT(std::fabs(ndc.z), 1.0f);
                        reach = std::max({reach, std::fabs(ndc.x), std::fabs(ndc.y)});
                    }
                    EXPECT_GT(reach, 0.4f);
                    EXPECT_NEAR(glm::dot(glm::normalize(camera.eye - camera.target), direction),
                                1.0f, 1e-4f);
                    // The view cube's faces turn about the framed box.
                    EXPECT_EQ(camera.homeTarget, c.box.center());
                }
}

// A resize keeps the zoom relative to the home extents; a frame made before the home extents
// had caught up with the window's size (a view framing its models as it is made) was scaled by
// their change on the next resize. A frame also stays in view as the window grows or shrinks
// a little.
TEST(CameraFraming, AFramedBoxStaysInViewWhenTheWindowIsResized)
{
    const Box3 box = Box3::fromPoints({600, 440, 0}, {700, 520, 30});
    const glm::ivec2 sizes[] = {{800, 600}, {1100, 700}, {700, 600}, {800, 600}};
    Camera camera(640, 480, false, glm::vec3(0, 0, 100), glm::vec3(0), glm::vec3(0, 1, 0));
    frameBox(camera, box, kHomeViewDirection);
    for (const glm::ivec2 &size : sizes) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        camera.resize(size.x, size.y, true);
        float reach = 0.0f;
        for (const glm::vec3 &corner : box.corners()) {
            const glm::vec3 ndc = toNdc(camera, corner);
            reach = std::max({reach, std::fabs(ndc.x), std::fabs(ndc.y)});
        }
        EXPECT_LE(reach, 1.0f);
        EXPECT_GT(reach, 0.3f);
    }
}

TEST(CameraFraming, AnEmptyBoxLeavesTheCameraAlone)
{
    Camera camera(800, 600, false, glm::vec3(0, 0, 100), glm::vec3(0), glm::vec3(0, 1, 0));
    frameBox(camera, Box3(), kHomeViewDirection);
    EXPECT_EQ(camera.eye, glm::vec3(0, 0, 100));
    EXPECT_EQ(camera.up, glm::vec3(0, 1, 0));
}

// A camera below the table frames from the home direction; one above keeps its direction. Seen
// so, the table's X axis turns counter-clockwise into its Y axis on the screen: a drawing on it
// reads as drawn, not mirrored.
TEST(CameraFraming, AFrameNeverLooksFromBelow)
{
    struct Case
    {
        const char *name;
        glm::vec3 eye, up;
        bool keepsDirection;
    };
    const Case cases[] = {
        {"from below", {-1000, 1000, -1000}, {0, 1, 0}, false},
        {"straight from below", {0, 0, -300}, {0, 1, 0}, false},
        {"level", {0, -500, 0}, {0, 0, 1}, false},
        {"from above", {200, -300, 400}, {0, 0, 1}, true},
        {"top view", {0, 0, 300}, {0, 1, 0}, true},
    };
    const Box3 drawing = Box3::fromPoints({0, 0, 0}, {120, 40, 0});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Camera camera(800, 600, false, c.eye, glm::vec3(0), c.up);
        const glm::vec3 before = glm::normalize(c.eye);
        frameBox(camera, drawing, frameDirectionFromAbove(camera));
        const glm::vec3 d = glm::normalize(camera.eye - camera.target);
        EXPECT_GT(d.z, 0.5f);
        if (c.keepsDirection) {
            EXPECT_NEAR(glm::dot(d, before), 1.0f, 1e-4f);
        }
        const glm::vec3 o = toNdc(camera, glm::vec3(0.0f));
        const glm::vec3 x = toNdc(camera, glm::vec3(10, 0, 0)) - o;
        const glm::vec3 y = toNdc(camera, glm::vec3(0, 10, 0)) - o;
        EXPECT_GT(x.x * y.y - x.y * y.x, 0.0f) << "the drawing shows mirrored";
    }
}

} // namespace
