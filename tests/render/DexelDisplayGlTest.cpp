#include "GlFixture.h"

#include <render/dexel/DexelDisplay.h>
#include <stocksim/PcbSurfaceSnapshot.h>
#include <stocksim/CompressVolume.h>
#include <stocksim/MillingPreviewDelta.h>

#include <glm/gtc/matrix_transform.hpp>

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

#include <memory>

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

// A board 40 x 40 mm with its copper face at z = 0, seen from 50 mm above its middle, in a
// picture of the fixture's 256 x 256.
struct Board
{
    DexelDisplay display{[] { return DexelDisplay::Clock::time_point{}; }};
    DexelCamera camera;
    PlaneFrames frames;

    Board()
    {
        display.initDexelDisplay(256, 256);
        display.surfaceKind = 1;
        display.pcbRecordFits = true;
        display.setVolumeExtent({0, 0, -1.6f}, {40, 40, 0}, 0.1f);
        camera.eye = {20, 20, 50};
        camera.target = {20, 20, 0};
        camera.projection = glm::perspective(0.7853982f, 1.0f, 0.1f, 1000.0f);
        camera.sceneMin = {0, 0, -1.6f};
        camera.sceneMax = {40, 40, 0};
    }
};

// 40 x 40 cells of 1 mm: cut (inside) left of x = 20, copper right of it.
std::shared_ptr<stocksim::PcbSurfaceSnapshot> halfCutBoard()
{
    auto tile = std::make_shared<stocksim::PcbSurfaceSnapshot::Tile>();
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c)
            (*tile)[std::size_t(r * 64 + c)] = c < 20 ? -4.0f : 4.0f;
    auto s = std::make_shared<stocksim::PcbSurfaceSnapshot>();
    s->columns = 40;
    s->rows = 40;
    s->tilesX = 1;
    s->cellSize = 1.0f;
    s->tiles = {tile};
    return s;
}

bool copperLike(const QColor &c)
{
    return c.red() > c.green() && c.green() > c.blue() && c.red() > 120;
}

bool cutLike(const QColor &c)
{
    return c.green() > c.red() && c.green() > c.blue();
}

TEST_F(DexelDisplayGl, PcbBoardsShowCopperWhereWholeAndTheSubstrateWhereCut)
{
    Board b;
    ASSERT_TRUE(b.display.glReady);
    // No cut map: the face at the board's top is copper, a face below it is cut.
    clear(QColor(10, 20, 200));
    b.display.drawDexelFrame(b.camera, &b.frames, 1);
    EXPECT_TRUE(copperLike(pixel(kWidth / 2, kHeight / 2))) << pixel(kWidth / 2, kHeight / 2).name().toStdString();
    b.frames.depth = 50.5f;
    b.display.setVolumeExtent({0, 0, -1.6f}, {40, 40, 0}, 0.1f);
    clear(QColor(10, 20, 200));
    b.display.drawDexelFrame(b.camera, &b.frames, 2);
    EXPECT_TRUE(cutLike(pixel(kWidth / 2, kHeight / 2))) << pixel(kWidth / 2, kHeight / 2).name().toStdString();

    // With the cut map the flat face is coloured by it: cut left of x = 20, copper right.
    b.frames.depth = 50.0f;
    const auto board = halfCutBoard();
    struct MapFrames : PlaneFrames
    {
        std::shared_ptr<const stocksim::PcbSurfaceSnapshot> map;
        bool requestPreviewFrame(std::int32_t w, std::int32_t h, const glm::mat4 &v,
                                 const glm::mat4 &p, const glm::mat4 &i, bool interacting,
                                 DepthFrame &frame) override
        {
            PlaneFrames::requestPreviewFrame(w, h, v, p, i, interacting, frame);
            frame.pcbSurface = map;
            return true;
        }
    } mapped;
    mapped.map = board;
    b.display.setVolumeExtent({0, 0, -1.6f}, {40, 40, 0}, 0.1f);
    clear(QColor(10, 20, 200));
    b.display.drawDexelFrame(b.camera, &mapped, 3);
    save("dexel-pcb.png");
    EXPECT_EQ(b.display.shownPcbSurface, board);
    // About 5 mm either side of the middle (the view spans about 41 mm).
    const QColor left = pixel(kWidth / 2 - 30, kHeight / 2);
    const QColor right = pixel(kWidth / 2 + 30, kHeight / 2);
    EXPECT_TRUE(cutLike(left)) << left.name().toStdString();
    EXPECT_TRUE(copperLike(right)) << right.name().toStdString();

    // Standard shading when the project is no PCB: neither copper nor substrate.
    b.display.surfaceKind = 0;
    b.display.setVolumeExtent({0, 0, -1.6f}, {40, 40, 0}, 0.1f);
    clear(QColor(10, 20, 200));
    b.display.drawDexelFrame(b.camera, &mapped, 4);
    EXPECT_FALSE(copperLike(pixel(kWidth / 2 + 30, kHeight / 2)));
    b.display.releaseGl();
}

TEST_F(DexelDisplayGl, PcbSnapshotsUploadTheTilesThatChanged)
{
    DexelDisplay display([] { return DexelDisplay::Clock::time_point{}; });
    display.initDexelDisplay(kWidth, kHeight);
    ASSERT_TRUE(display.glReady);
    // 100 x 70 cells: 2 x 2 tiles, the right and top ones clipped.
    auto band = std::make_shared<stocksim::PcbSurfaceSnapshot::Tile>();
    band->fill(0.4f);
    auto first = std::make_shared<stocksim::PcbSurfaceSnapshot>();
    first->columns = 100;
    first->rows = 70;
    first->tilesX = 2;
    first->cellSize = 0.1f;
    first->tiles = {band, band, band, band};
    display.uploadPcbSnapshot(first);
    ASSERT_NE(display.pcbSurfaceTexture.texture, 0u);
    EXPECT_EQ(display.pcbSurfaceTexture.width, 100);
    EXPECT_EQ(display.pcbSurfaceTexture.height, 70);

    auto cut = std::make_shared<stocksim::PcbSurfaceSnapshot::Tile>(*band);
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c)
            (*cut)[std::size_t(r * 64 + c)] = float(-(r * 64 + c));
    auto second = std::make_shared<stocksim::PcbSurfaceSnapshot>(*first);
    second->tiles[3] = cut;
    display.uploadPcbSnapshot(second);
    EXPECT_EQ(display.shownPcbSurface, second);

    auto *core = QOpenGLContext::currentContext()->versionFunctions<QOpenGLFunctions_3_3_Core>();
    ASSERT_TRUE(core);
    core->initializeOpenGLFunctions();
    std::vector<float> texels(100 * 70, 7.0f);
    core->glActiveTexture(GL_TEXTURE0);
    core->glBindTexture(GL_TEXTURE_2D, display.pcbSurfaceTexture.texture);
    core->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    core->glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_FLOAT, texels.data());
    core->glBindTexture(GL_TEXTURE_2D, 0);
    const auto at = [&](int c, int r) { return texels[std::size_t(r * 100 + c)]; };
    EXPECT_FLOAT_EQ(at(10, 10), 0.4f);
    EXPECT_FLOAT_EQ(at(70, 10), 0.4f);
    EXPECT_FLOAT_EQ(at(10, 65), 0.4f);
    // Tile 3 from (64, 64): its cell (c, r) holds -(r * 64 + c), clipped to 36 x 6.
    EXPECT_FLOAT_EQ(at(64, 64), 0.0f);
    EXPECT_FLOAT_EQ(at(99, 69), -float(5 * 64 + 35));
    EXPECT_FLOAT_EQ(at(70, 66), -float(2 * 64 + 6));

    // A null snapshot lets the shown one go and keeps the texture; a new run forgets it.
    display.uploadPcbSnapshot(nullptr);
    EXPECT_FALSE(display.shownPcbSurface);
    EXPECT_NE(display.pcbSurfaceTexture.texture, 0u);
    display.uploadPcbSnapshot(second);
    display.resetDisplayForRun();
    EXPECT_FALSE(display.shownPcbSurface);
    display.releaseGl();
}

} // namespace
