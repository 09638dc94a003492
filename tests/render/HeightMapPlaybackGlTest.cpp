/*
 * Checks that streaming small rectangles of a changing height grid to the GPU leaves the texture
 * equal to the grid held in memory. The fake grid keeps both copies, but stamps and direct writes
 * change only the one in memory, so the texture follows only when HeightMapPlayback uploads the
 * rectangles queued for it. The tests either step a whole playback or call the queue and the
 * staging buffers directly, then read the public counters. Those that use a texture need the
 * fixture's GL context to be current.
 */
#include "GlFixture.h"

#include <render/view/HeightMapPlayback.h>

#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions_3_3_Core>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A small height grid: 0.1 mm texels; a stamp lowers a 3 x 3 square to z.
class FakeGrid : public HeightGrid
{
public:
    FakeGrid(QOpenGLExtraFunctions &f, int w, int h) : gl(f), width(w), heightRows(h)
    {
        values.assign(static_cast<std::size_t>(w) * h, 10.0f);
        gl.glGenTextures(1, &name);
        gl.glBindTexture(GL_TEXTURE_2D, name);
        // Uploads the very values the vector holds, so both copies start equal and a later
        // difference means a change that was not uploaded.
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, w, h, 0, GL_RED, GL_FLOAT, values.data());
    }
    ~FakeGrid() override { gl.glDeleteTextures(1, &name); }

    unsigned int texture() const override { return name; }
    int columns() const override { return width; }
    int rows() const override { return heightRows; }
    float height(int c, int r) const override
    {
        return values[static_cast<std::size_t>(c + r * width)];
    }
    // Clips the square to the grid and returns inclusive corners: a stamp at x = 0 gives x0 = 0
    // and x1 = 1. At x = -2 the clipped range is empty (x1 = -1), so it returns false and changes
    // no cell.
    bool stamp(int x, int y, float z, int, int &x0, int &y0, int &x1, int &y1) override
    {
        x0 = std::max(0, x - 1);
        y0 = std::max(0, y - 1);
        x1 = std::min(width - 1, x + 1);
        y1 = std::min(heightRows - 1, y + 1);
        if (x0 > x1 || y0 > y1)
            return false;
        for (int r = y0; r <= y1; ++r)
            for (int c = x0; c <= x1; ++c) {
                float &v = values[static_cast<std::size_t>(c + r * width)];
                // Taking the minimum keeps a later, higher pass from filling a cut in again.
                v = std::min(v, z);
            }
        return true;
    }
    // Changes texels without telling anyone, for the queue tests.
    void set(int c, int r, float v) { values[static_cast<std::size_t>(c + r * width)] = v; }

    // Reads the texture back in the row order of the vector, so the two compare directly. It goes
    // through the 3.3 core functions because OpenGL ES has no glGetTexImage.
    std::vector<float> textureContents(QOpenGLContext *context) const
    {
        std::vector<float> out(values.size());
        auto *core = context->versionFunctions<QOpenGLFunctions_3_3_Core>();
        core->initializeOpenGLFunctions();
        core->glBindTexture(GL_TEXTURE_2D, name);
        core->glPixelStorei(GL_PACK_ALIGNMENT, 4);
        core->glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_FLOAT, out.data());
        return out;
    }

    QOpenGLExtraFunctions &gl;
    int width, heightRows;
    std::vector<float> values;
    GLuint name = 0;
};

using HeightMapStream = GlTest;

TEST_F(HeightMapStream, PlaybackEndsAndTheStreamedTextureEqualsAFullUpload)
{
    FakeGrid grid(gl(), 96, 80);
    HeightMapPlayback preview(&grid);
    std::vector<HeightMapPlayback::PathPoint> path;
    for (int i = 0; i < 400; ++i) {
        const double t = i * 0.05;
        HeightMapPlayback::PathPoint p;
        // The radius nearly doubles over the run, so x swings below 0 and beyond the 9.6 mm that
        // 96 texels span.
        p.x = 4.8 + 3.5 * std::cos(t) * (1.0 + t / 20.0);
        p.y = 4.0 + 3.0 * std::sin(t) * (1.0 + t / 20.0);
        p.z = 10.0 - 0.01 * i;
        p.tool = i < 200 ? 1 : 2;
        path.push_back(p);
        // Every fifth point repeats almost exactly: it is dropped.
        if (i % 5 == 0) {
            p.x += 0.00005;
            path.push_back(p);
        }
    }
    preview.start(path);
    int steps = 0;
    // The step limit turns a playback that never ends into a failed check instead of a hang.
    while (preview.playing && steps < 10000) {
        preview.playbackStep(0.016f);
        ++steps;
    }
    EXPECT_FALSE(preview.playing) << "playback never ended";
    EXPECT_TRUE(preview.playbackFinished);
    EXPECT_LT(preview.stamped.size(), path.size());
    EXPECT_EQ(preview.progressPercent, 100);
    EXPECT_EQ(preview.currentTool, 2);
    const std::uint64_t flushes = preview.flushCount;
    preview.playbackStep(0.016f);
    EXPECT_EQ(preview.flushCount, flushes);

    const std::vector<float> streamed = grid.textureContents(context.get());
    EXPECT_EQ(streamed, grid.values);
}

// One step gets through 12 points: 4 flushes of 3 points each. The path is far longer, so the step
// stops at its limit and not at the end of the path.
TEST_F(HeightMapStream, NormalStepFlushesEveryThirdPointUpToFourFlushes)
{
    FakeGrid grid(gl(), 64, 64);
    HeightMapPlayback preview(&grid);
    std::vector<HeightMapPlayback::PathPoint> path(1500);
    for (std::size_t i = 0; i < path.size(); ++i)
        path[i].x = 0.01 * static_cast<double>(i % 600), path[i].y = 3.0, path[i].z = 1.0;
    preview.start(path);
    preview.takePoints(100);
    preview.playbackStep(0.016f);
    EXPECT_EQ(preview.nextIndex, 12u);
    EXPECT_EQ(preview.flushesThisFrame, 4);
}

TEST_F(HeightMapStream, TilesOfARegionJoinAgain)
{
    // The two tiles a 513 x 512 region is cut into.
    HeightMapPlayback preview(nullptr);
    // The second tile starts at x = 512, where the first ends, and has the same rows, so they join
    // to a width of 512 + 1.
    preview.queueRectangle(0, 0, 512, 512);
    preview.queueRectangle(512, 0, 1, 512);
    EXPECT_EQ(preview.pendingCount, 1u);
    EXPECT_EQ(preview.pending[0].width, 513);
    EXPECT_EQ(preview.pending[0].height, 512);

    HeightMapPlayback other(nullptr);
    other.queueRectangle(0, 0, 10, 10);
    other.queueRectangle(10, 0, 10, 10);
    other.queueRectangle(500, 500, 10, 10);
    EXPECT_EQ(other.pendingCount, 2u);
    EXPECT_EQ(other.pending[0].width, 20);
}

// The last texel, (80, 91), is set to 16. Were its rectangle dropped when the 16 places are taken,
// the texture would still hold 10 there.
TEST_F(HeightMapStream, AFullQueueKeepsEveryChange)
{
    FakeGrid grid(gl(), 128, 128);
    HeightMapPlayback preview(&grid);
    // Seventeen scattered single texels: no two merge, so the last finds the
    // queue full.
    for (int i = 0; i < 17; ++i) {
        const int c = (i * 37) % 128, r = (i * 53 + 11) % 128;
        grid.set(c, r, static_cast<float>(i));
        preview.queueRectangle(c, r, 1, 1);
    }
    EXPECT_EQ(preview.pendingCount, 16u);
    preview.uploadPendingRectangles();
    EXPECT_EQ(grid.textureContents(context.get()), grid.values);
}

TEST_F(HeightMapStream, StagingBuffersGrowByHalfAndAreReused)
{
    HeightMapPlayback preview(nullptr);
    HeightMapPlayback::StagingBuffer &b = preview.acquireStagingBuffer(1000);
    EXPECT_GE(b.data.capacity(), 1500u);
    EXPECT_TRUE(b.inUse);
    // Only a buffer no longer in use may be handed out again; 1200 then fits the capacity of at
    // least 1500 left by the first request.
    b.inUse = false;
    HeightMapPlayback::StagingBuffer &again = preview.acquireStagingBuffer(1200);
    EXPECT_EQ(&again, &b);
    EXPECT_EQ(again.data.size(), 1200u);
}

} // namespace
