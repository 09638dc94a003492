#include "GlFixture.h"

#include <render/dexel/DexelDisplay.h>
#include <stocksim/CompressVolume.h>
#include <stocksim/MillingPreviewDelta.h>

#include <glm/gtc/matrix_transform.hpp>

namespace {

// Hands out one depth frame per request: a flat stock face at eye depth `depth` over the
// middle half of the picture, nothing around it.
class PlaneFrames : public DexelFrameSource
{
public:
    float depth = 50.0f;
    int requests = 0;
    std::int32_t position = -1;

    bool hasPendingRendererWork() override { return false; }
    void setDisplayPosition(std::int32_t p) override { position = p; }
    bool requestPreviewFrame(std::int32_t width, std::int32_t height, const glm::mat4 &view,
                             const glm::mat4 &projection, const glm::mat4 &, bool interacting,
                             DepthFrame &frame) override
    {
        ++requests;
        frame.width = width;
        frame.height = height;
        frame.interacting = interacting;
        frame.view = view;
        frame.projection = projection;
        frame.pixels.assign(std::size_t(width) * std::size_t(height), 0.0f);
        for (int y = height / 4; y < 3 * height / 4; ++y)
            for (int x = width / 4; x < 3 * width / 4; ++x)
                frame.pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = depth;
        return true;
    }
};

class DexelDisplayGl : public GlTest
{
};

TEST_F(DexelDisplayGl, DepthFrameIsShadedWhereTheStockIsAndTheSceneShowsAround)
{
    DexelDisplay display([] { return DexelDisplay::Clock::time_point{}; });
    display.initDexelDisplay(kWidth, kHeight);
    ASSERT_TRUE(display.glReady);
    display.setVolumeExtent({-20, -20, -1}, {20, 20, 0}, 0.1f);
    DexelCamera camera;
    camera.eye = {0, 0, 50};
    camera.projection = glm::perspective(0.7853982f, 1.0f, 0.1f, 1000.0f);
    camera.sceneMin = {-20, -20, -1};
    camera.sceneMax = {20, 20, 0};
    PlaneFrames frames;

    clear(QColor(10, 20, 200));
    display.drawDexelFrame(camera, &frames, 7);
    EXPECT_EQ(frames.requests, 1);
    EXPECT_EQ(frames.position, 7);
    save("dexel-display.png");
    const QColor middle = pixel(kWidth / 2, kHeight / 2);
    EXPECT_GT(colorDistance(middle, QColor(10, 20, 200)), 60) << "the stock is drawn";
    EXPECT_GT(middle.red(), 40);
    EXPECT_LT(colorDistance(pixel(5, 5), QColor(10, 20, 200)), 4) << "the background shows";

    // The same camera again: the frame on hand still fits, nothing is asked.
    clear(QColor(10, 20, 200));
    display.drawDexelFrame(camera, &frames, 7);
    EXPECT_EQ(frames.requests, 1);
    EXPECT_GT(colorDistance(pixel(kWidth / 2, kHeight / 2), QColor(10, 20, 200)), 60);

    // A frame without stock draws nothing.
    frames.depth = 0.0f;
    display.setVolumeExtent({-20, -20, -1}, {20, 20, 0}, 0.1f);
    clear(QColor(10, 20, 200));
    display.drawDexelFrame(camera, &frames, 8);
    EXPECT_EQ(frames.requests, 2);
    EXPECT_LT(colorDistance(pixel(kWidth / 2, kHeight / 2), QColor(10, 20, 200)), 4);
    display.releaseGl();
}

// A 4 x 4 column grid over (-20, -20) .. (20, 20); channel 0 ranges of every column.
stocksim::CompressVolume collidingVolume(stocksim::CollisionRange range)
{
    stocksim::CompressVolume v;
    v.countX = 4;
    v.countY = 4;
    v.cellSize = 10.0f;
    v.minX = -20;
    v.minY = -20;
    v.maxX = 20;
    v.maxY = 20;
    v.columns.resize(16);
    v.collisionRanges[0].assign(16, range);
    return v;
}

TEST_F(DexelDisplayGl, HolderCollisionsColourTheStockWhereTheyTouchIt)
{
    DexelDisplay display([] { return DexelDisplay::Clock::time_point{}; });
    display.initDexelDisplay(kWidth, kHeight);
    ASSERT_TRUE(display.glReady);
    display.setVolumeExtent({-20, -20, -1}, {20, 20, 0}, 10.0f);
    DexelCamera camera;
    camera.eye = {0, 0, 50};
    camera.projection = glm::perspective(0.7853982f, 1.0f, 0.1f, 1000.0f);
    PlaneFrames frames;

    // No collision in any column: nothing to upload, nothing coloured.
    EXPECT_FALSE(display.uploadCollisionRangesFromVolume(collidingVolume({}), 0));
    // The shank passed from 0.5 to 3 mm over the face at z = 0: within the 1 mm tolerance.
    ASSERT_TRUE(display.uploadCollisionRangesFromVolume(collidingVolume({0.5f, 3.0f}), 0));
    display.collisionFlags[0] = true;
    clear(QColor(10, 20, 200));
    display.drawDexelFrame(camera, &frames, 1);
    EXPECT_LT(colorDistance(pixel(kWidth / 2, kHeight / 2), QColor(242, 20, 10)), 6);

    // A delta clears one column's collision; the rest stays red.
    stocksim::MillingPreviewDelta delta;
    delta.countX = 4;
    delta.countY = 4;
    delta.runs = {{1, 1, 2, 0, 0}};
    delta.columns.resize(1);
    delta.collisionPresent[0] = true;
    delta.collisionRanges[0].resize(1);
    ASSERT_TRUE(display.uploadCollisionRangesFromDelta(delta, 0));
    display.setVolumeExtent({-20, -20, -1}, {20, 20, 0}, 10.0f);
    clear(QColor(10, 20, 200));
    display.drawDexelFrame(camera, &frames, 2);
    save("dexel-collision.png");
    // Column (1, 1) covers x, y in -10 .. 0: left of and below the middle.
    const QColor cleared = pixel(kWidth / 2 - 10, kHeight / 2 + 10);
    EXPECT_GT(colorDistance(cleared, QColor(242, 20, 10)), 60);
    EXPECT_LT(colorDistance(pixel(kWidth / 2 + 10, kHeight / 2 - 10), QColor(242, 20, 10)), 6);

    // Ranges that do not match the delta's columns are refused.
    delta.collisionRanges[0].clear();
    EXPECT_THROW(display.uploadCollisionRangesFromDelta(delta, 0), std::runtime_error);
    EXPECT_FALSE(display.uploadCollisionRangesFromDelta(delta, 1));
    display.releaseGl();
}

} // namespace
