/*
 * Checks how a DexelDisplay plans frame sizes from camera movement, offsets shading depth, takes
 * pictures and depth frames, and derives its extent, all without creating a GL context. The tests
 * build a DexelCamera with cameraAt, derive its view matrix with viewOf and pass both on, so
 * camera and matrix have to describe the same pose unless a test separates them on purpose. Time
 * comes from a clock function given to the display, which lets the tests step through the rest
 * period without waiting.
 */
#include <render/dexel/DexelDisplay.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using Clock = DexelDisplay::Clock;

// Gives a 400 x 300 view at pixel ratio 2, hence the 800 pixel picture width expected below. The
// scene box is a cube of side 20 around the target, with a diagonal of about 34.64.
DexelCamera cameraAt(const glm::vec3 &eye)
{
    DexelCamera c;
    c.eye = eye;
    c.target = glm::vec3(0);
    c.up = glm::vec3(0, 1, 0);
    c.projection = glm::perspective(0.7853982f, 1.0f, 0.1f, 1000.0f);
    c.viewWidth = 400;
    c.viewHeight = 300;
    c.pixelRatio = 2;
    c.sceneMin = glm::vec3(-10);
    c.sceneMax = glm::vec3(10);
    return c;
}

glm::mat4 viewOf(const DexelCamera &c)
{
    return glm::lookAt(c.eye, c.target, c.up);
}

TEST(DexelDisplay, MovingCameraAsksHalfSizeFramesUntilItRestsFor120Ms)
{
    Clock::time_point now{};
    // The lambda holds now by reference, so each later += moves the display's clock; now must
    // outlive the display.
    DexelDisplay display([&now] { return now; });
    DexelCamera camera = cameraAt({0, 0, 50});
    DexelFramePlan plan = display.planDexelFrame(camera, viewOf(camera));
    EXPECT_FALSE(plan.interacting) << "the first frame has nothing to compare with";
    EXPECT_EQ(plan.pictureWidth, 800);
    EXPECT_EQ(plan.requestWidth, 640);
    EXPECT_EQ(plan.requestHeight, 480);

    camera.eye = {0, 5, 50};
    now += std::chrono::milliseconds(10);
    plan = display.planDexelFrame(camera, viewOf(camera));
    EXPECT_TRUE(plan.interacting);
    EXPECT_EQ(plan.requestWidth, 400);
    EXPECT_EQ(plan.requestHeight, 300);

    // Planning with an unmoved camera must not restart the rest period. The move was at 10 ms, so
    // this call at 129 ms is still interacting, and the one at 130 ms, exactly 120 ms after the
    // move, already counts as rest.
    now += std::chrono::milliseconds(119);
    EXPECT_TRUE(display.planDexelFrame(camera, viewOf(camera)).interacting);
    now += std::chrono::milliseconds(1);
    plan = display.planDexelFrame(camera, viewOf(camera));
    EXPECT_FALSE(plan.interacting);
    EXPECT_EQ(plan.requestWidth, 640);

    // A drag counts while the camera stands still.
    camera.gesture = true;
    EXPECT_TRUE(display.planDexelFrame(camera, viewOf(camera)).interacting);
}

TEST(DexelDisplay, RequestedPictureSizeOverridesTheViewAndFrozenKeepsTheShownKind)
{
    DexelDisplay display([] { return Clock::time_point{}; });
    // At rest the request is 0.8 of the picture: 100 gives 80, while a height of 1 would give 0.8
    // and has to stay at one pixel.
    display.frameWidth = 100;
    display.frameHeight = 1;
    DexelCamera camera = cameraAt({0, 0, 50});
    camera.gesture = true;
    // The gesture alone would make the plan interacting; frozen has to win over it.
    display.frozen = true;
    const DexelFramePlan plan = display.planDexelFrame(camera, viewOf(camera));
    EXPECT_FALSE(plan.interacting);
    EXPECT_EQ(plan.pictureWidth, 100);
    EXPECT_EQ(plan.requestWidth, 80);
    EXPECT_EQ(plan.requestHeight, 1);
}

TEST(DexelDisplay, ShadingDepthDoesNotChangeWhenZooming)
{
    // eye depth + offset at a fixed point must stay put as the eye slides along its ray.
    const glm::vec3 p(3, -2, 4);
    float shading[2];
    int i = 0;
    // The point lies about 2.94 along the viewing ray, so its eye depth is about 37.06 from 40 and
    // 87.06 from 90. The offset has to fall by the same 50 for the sums to agree.
    for (const float distance : {40.0f, 90.0f}) {
        DexelCamera camera = cameraAt(glm::normalize(glm::vec3(1, 2, 3)) * distance);
        const glm::mat4 view = viewOf(camera);
        const float eyeDepth = -(view * glm::vec4(p, 1)).z;
        shading[i++] = eyeDepth + shadingDepthOffset(camera, view);
    }
    EXPECT_NEAR(shading[0], shading[1], 1e-3f);
    // Orthographic projection measures from further out.
    DexelCamera ortho = cameraAt({0, 0, 50});
    ortho.perspective = false;
    DexelCamera persp = cameraAt({0, 0, 50});
    const float diagonal = glm::length(persp.sceneMax - persp.sceneMin);
    // Both cameras share pose and box, so the eye distance cancels out. What remains is the least
    // depth, one diagonal for orthographic against 0.16 of it for perspective: 0.84 * 34.64, about
    // 29.10.
    EXPECT_NEAR(shadingDepthOffset(ortho, viewOf(ortho)) - shadingDepthOffset(persp, viewOf(persp)),
                (1.0f - 0.16f) * diagonal, 1e-3f);
    // With target and eye in one place there is no viewing direction. The matrix comes from an
    // intact camera, since lookAt would normalize a zero vector here.
    persp.target = persp.eye;
    EXPECT_EQ(shadingDepthOffset(persp, viewOf(cameraAt({0, 0, 50}))), 0.0f);
}

// Seen from any side, no point of the scene box shades nearer than k B: the box's nearest
// corner, found here by its eye depth, shades at exactly k B. Measured from the maximum corner,
// the views from the front or the left clamped the stock's near part to the least depth, and
// the eye-dome lighting drew a dark band across its top.
TEST(DexelDisplay, TheNearestCornerOfTheSceneShadesAtTheLeastDepthFromEverySide)
{
    const glm::vec3 sides[] = {{1, 2, 3},   {-1, 2, 3},  {1, -2, 3},  {-1, -2, 3},
                               {0.3f, -1, 0.8f}, {2, 0.5f, -1}, {-2, -0.5f, -1}, {0, 0, 1}};
    for (const glm::vec3 &side : sides) {
        DexelCamera camera = cameraAt(glm::normalize(side) * 60.0f);
        // The up vector must not be parallel to the viewing direction, or lookAt has no sideways
        // axis. Z serves for the slanted sides, and the view straight down z takes y instead.
        camera.up = std::abs(side.x) + std::abs(side.y) > 0 ? glm::vec3(0, 0, 1)
                                                            : glm::vec3(0, 1, 0);
        camera.sceneMin = glm::vec3(-20, -15, -2);
        camera.sceneMax = glm::vec3(25, 10, 3);
        const glm::mat4 view = viewOf(camera);
        const float offset = shadingDepthOffset(camera, view);
        float least = std::numeric_limits<float>::max();
        // The three bits of c pick maximum or minimum for x, y and z, so 0 to 7 visits the eight
        // corners; 5, for example, is maximum x, minimum y, maximum z.
        for (int c = 0; c < 8; ++c) {
            const glm::vec3 corner((c & 1) ? camera.sceneMax.x : camera.sceneMin.x,
                                   (c & 2) ? camera.sceneMax.y : camera.sceneMin.y,
                                   (c & 4) ? camera.sceneMax.z : camera.sceneMin.z);
            least = std::min(least, -(view * glm::vec4(corner, 1)).z + offset);
        }
        // The box measures 45 x 25 x 5, so its diagonal is about 51.72 and the least depth about
        // 8.28.
        const float diagonal = glm::length(camera.sceneMax - camera.sceneMin);
        EXPECT_NEAR(least, 0.16f * diagonal, 1e-3f)
            << "seen from " << side.x << " " << side.y << " " << side.z;
    }
}

TEST(DexelDisplay, DisplayPictureNeedsFourBytesAPixel)
{
    DexelDisplay display;
    display.SetDisplayTexture(2, 2, std::vector<std::uint8_t>(16, 7));
    EXPECT_TRUE(display.useDisplayTexture);
    try {
        // The refused bytes are 9 and the kept ones 7, so the comparison after the catch shows
        // that a refused picture leaves the old one whole.
        display.SetDisplayTexture(2, 2, std::vector<std::uint8_t>(15, 9));
        FAIL() << "15 bytes for 2 x 2 pixels";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), dexel_display_text::kBadDisplayTexture);
    }
    EXPECT_EQ(display.displayTexture, std::vector<std::uint8_t>(16, 7));
    // An empty picture changes nothing.
    display.SetDisplayTexture(0, 2, std::vector<std::uint8_t>(16, 1));
    EXPECT_EQ(display.displayTextureWidth, 2);
}

TEST(DexelDisplay, DepthFrameOfTheWrongPixelCountIsRefused)
{
    DexelDisplay display;
    // Eleven pixels match none of the sizes: 3 x 4 is 12, 0 x 11 is 0 and 11 x -1 is negative.
    const std::vector<float> pixels(11, 1.0f);
    for (const auto &[w, h] : {std::pair{3, 4}, std::pair{0, 11}, std::pair{11, -1}})
        EXPECT_THROW(display.uploadDepthFrame(display.fullFrame, w, h, pixels.data(), pixels.size()),
                     std::runtime_error);
    // Size and count agree here, which leaves the null pointer as the reason to refuse.
    EXPECT_THROW(display.uploadDepthFrame(display.fullFrame, 1, 1, nullptr, 1), std::runtime_error);
}

TEST(DexelDisplay, VolumeExtentSetsTheColourScaleAndPictureRectangle)
{
    DexelDisplay display;
    display.stockCenterOffset = {-25, -10, 0};
    display.fullFrameValid = true;
    // The rectangle starts at the stock's centre offset because the volume's own minimum is zero.
    // A new extent also invalidates the full frame set as valid above.
    display.setVolumeExtent({0, 0, 0}, {50, 20, 0.05f}, 0.1f);
    EXPECT_NEAR(display.maxDepth, 2.0f * glm::length(glm::vec3(50, 20, 0.05f)), 1e-3f);
    EXPECT_EQ(display.textureWorldMin, glm::vec2(-25, -10));
    EXPECT_EQ(display.textureWorldSize, glm::vec2(50, 20));
    EXPECT_TRUE(display.previewShown);
    EXPECT_FALSE(display.fullFrameValid);
    // A sliver of a stock keeps at least a cell.
    display.setVolumeExtent({0, 0, 0}, {0, 0, 0}, 0.1f);
    EXPECT_FLOAT_EQ(display.maxDepth, 1.0f);
    EXPECT_EQ(display.textureWorldSize, glm::vec2(0.1f, 0.1f));
}

TEST(DexelDisplay, ProjectPictureDecodesToOpaqueRgbaTopRowFirst)
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.setPixelColor(0, 0, QColor(255, 0, 0, 10));
    image.setPixelColor(1, 0, QColor(0, 255, 0));
    image.setPixelColor(0, 1, QColor(0, 0, 255));
    image.setPixelColor(1, 1, QColor(1, 2, 3));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    std::vector<std::uint8_t> rgba;
    std::int32_t w = 0, h = 0;
    ASSERT_TRUE(loadProjectDisplayPicture(png, rgba, w, h));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    ASSERT_EQ(rgba.size(), 16u);
    // The red pixel's own alpha is not kept: the picture is opaque.
    EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin(), rgba.begin() + 4),
              (std::vector<std::uint8_t>{255, 0, 0, 255}) );
    // Bytes 8 to 11 are the third pixel, the first of the second row. Blue was set at (0, 1), so
    // finding it here proves the top row comes first.
    EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin() + 8, rgba.begin() + 12),
              (std::vector<std::uint8_t>{0, 0, 255, 255}));
    // A failed load has to reset the outputs, which still hold the 2 x 2 picture from the
    // successful call.
    EXPECT_FALSE(loadProjectDisplayPicture(QByteArray("not a picture"), rgba, w, h));
    EXPECT_TRUE(rgba.empty());
    EXPECT_EQ(w, 0);
    EXPECT_FALSE(loadProjectDisplayPicture(QByteArray(), rgba, w, h));
}

} // namespace
