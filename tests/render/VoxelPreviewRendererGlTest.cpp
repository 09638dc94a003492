#include "GlFixture.h"

#include <render/core/Camera.h>
#include <render/core/ShaderProgram.h>
#include <render/primitives/Mesh.h>
#include <render/view/VoxelPreviewRenderer.h>

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions_3_3_Core>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using VoxelPreview = GlTest;

std::vector<float> textureContents(QOpenGLContext *context, unsigned int name, std::size_t count)
{
    std::vector<float> out(count, -1.0f);
    auto *core = context->versionFunctions<QOpenGLFunctions_3_3_Core>();
    core->initializeOpenGLFunctions();
    core->glBindTexture(GL_TEXTURE_2D, name);
    core->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    core->glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_FLOAT, out.data());
    return out;
}

TEST_F(VoxelPreview, ThreeAxisSetupBuildsGridTexturesAndTrees)
{
    VoxelPreviewRenderer preview;
    ASSERT_TRUE(preview.setup(1000, 600, 200, false));
    ASSERT_TRUE(preview.heightMap);
    const auto &map = *preview.heightMap;
    EXPECT_EQ(map.columns, 1000);
    EXPECT_EQ(map.rows, 600);
    EXPECT_EQ(map.at(0, 300), -200.0f);
    EXPECT_EQ(map.at(500, 300), 0.0f);
    EXPECT_EQ(textureContents(context.get(), map.heightTexture, map.cells.size()), map.cells);
    EXPECT_EQ(textureContents(context.get(), map.baselineTexture, map.cells.size()), map.cells);
    EXPECT_NE(map.colorTexture, 0u);
    EXPECT_EQ(preview.lodRanges, (std::vector<int>{1, 3, 7, 15, 31, 63, 127}));
    ASSERT_EQ(preview.rootLists[0].size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        ASSERT_EQ(preview.rootLists[0][i].size(), 10u);
        for (std::size_t j = 0; j < 10; ++j) {
            const voxelpreview::Node &root = *preview.rootLists[0][i][j];
            EXPECT_EQ(root.origin, glm::vec3(64.0f * i, 64.0f * j, 0.0f));
            EXPECT_EQ(root.levels, 7);
        }
    }
    EXPECT_TRUE(preview.rootLists[1].empty());
}

TEST_F(VoxelPreview, FourAxisSetupUnrollsTheCylinder)
{
    VoxelPreviewRenderer preview;
    ASSERT_TRUE(preview.setup(300, 100, 50, true));
    EXPECT_EQ(preview.angularRows, 444);
    EXPECT_EQ(preview.heightMap->rows, 444);
    EXPECT_EQ(preview.lodRanges, (std::vector<int>{1, 3, 7}));
    const glm::vec3 normals[4] = {{0, 0, 1}, {0, 1, 0}, {0, 0, -1}, {0, -1, 0}};
    for (int side = 0; side < 4; ++side) {
        ASSERT_EQ(preview.rootLists[side].size(), 11u);
        ASSERT_EQ(preview.rootLists[side][0].size(), 4u);
        EXPECT_EQ(preview.rootLists[side][0][0]->scale, 28.0f);
        EXPECT_EQ(preview.rootLists[side][0][0]->normal, normals[side]);
    }
    EXPECT_EQ(preview.rootLists[0][0][0]->origin, glm::vec3(0, -56, -56));
    EXPECT_EQ(preview.rootLists[3][2][1]->origin, glm::vec3(56, 56, -28));

    int c = 0, r = 100;
    float h = 0.0f;
    preview.toRotary(c, r, h);
    EXPECT_EQ(r, 444 / 4);
    EXPECT_FLOAT_EQ(h, 10.0f);
    r = -100;
    h = 0.0f;
    preview.toRotary(c, r, h);
    EXPECT_EQ(r, int(444 * 0.75f));
}

TEST_F(VoxelPreview, RepeatedSetupReleasesTheOldGrid)
{
    VoxelPreviewRenderer preview;
    ASSERT_TRUE(preview.setup(200, 100, 20, false));
    const unsigned int oldHeight = preview.heightMap->heightTexture;
    const unsigned int oldColor = preview.heightMap->colorTexture;
    ASSERT_TRUE(preview.setup(300, 100, 20, false));
    // Names may be handed out again: the old ones must not be live unless reused.
    const auto &map = *preview.heightMap;
    for (unsigned int old : {oldHeight, oldColor})
        if (old != map.heightTexture && old != map.baselineTexture && old != map.colorTexture &&
            old != map.imageTexture)
            EXPECT_FALSE(gl().glIsTexture(old)) << old;
    EXPECT_EQ(preview.rootLists[0].size(), 5u);
    // Many set-ups leave as many live textures as one.
    int live = 0;
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(preview.setup(300, 100, 20, false));
    for (unsigned int name = 1; name < 400; ++name)
        live += gl().glIsTexture(name) ? 1 : 0;
    EXPECT_LE(live, 4 + 8);
}

TEST_F(VoxelPreview, OversizeAndLargeGridsStayWithinBudget)
{
    VoxelPreviewRenderer preview;
    EXPECT_FALSE(preview.setup(20000, 100, 10, false));
    EXPECT_FALSE(preview.heightMap);
    EXPECT_FALSE(preview.setup(100, 4000, 10, true));
    EXPECT_FALSE(preview.heightMap);
    // A 300 x 200 mm bed: the full trees would take 8 M nodes.
    ASSERT_TRUE(preview.setup(3000, 2000, 10, false));
    std::int64_t nodes = 0;
    for (const auto &list : preview.rootLists[0])
        nodes += std::int64_t(list.size()) * voxelpreview::Node::nodeCount(preview.lodLevels);
    EXPECT_LE(nodes, VoxelPreviewRenderer::kMaxPreviewNodes);
    EXPECT_LT(preview.lodLevels, 7);
    EXPECT_EQ(preview.rootLists[0][1][0]->origin.x, 64.0f);
    EXPECT_EQ(int(preview.lodRanges.size()), preview.lodLevels);
}

TEST_F(VoxelPreview, PlaybackStreamsTheStampedGridIntoTheTexture)
{
    VoxelPreviewRenderer preview;
    ASSERT_TRUE(preview.setup(200, 150, 50, false));
    voxelpreview::PreviewTool ball;
    ball.type = 0;
    ball.diameter = 30;
    preview.tools = {ball};
    std::vector<HeightMapPlayback::PathPoint> path;
    for (int i = 0; i <= 60; ++i) {
        HeightMapPlayback::PathPoint p;
        p.x = 3.0 + 0.2 * i;
        p.y = 7.0 + 3.0 * std::sin(i * 0.1);
        p.z = -1.5;
        path.push_back(p);
    }
    // A playback ended far away must not drag a groove into the next one.
    preview.stampState.hasLast = true;
    preview.stampState.column = 190;
    preview.stampState.row = 140;
    preview.play(path);
    for (int steps = 0; preview.playing && steps < 1000; ++steps)
        preview.playbackStep(0.016f);
    ASSERT_FALSE(preview.playing);
    const auto &map = *preview.heightMap;
    EXPECT_EQ(textureContents(context.get(), map.heightTexture, map.cells.size()), map.cells);
    EXPECT_FLOAT_EQ(*std::min_element(map.cells.begin(), map.cells.end()), -50.0f);
    EXPECT_FLOAT_EQ(map.at(30, 70), -15.0f);
    EXPECT_EQ(map.at(170, 120), 0.0f);
    // The baseline keeps the block as it was built.
    const std::vector<float> baseline =
        textureContents(context.get(), map.baselineTexture, map.cells.size());
    EXPECT_EQ(baseline[0], -50.0f);
    EXPECT_EQ(baseline[30 + 70 * 200], 0.0f);
}

} // namespace

namespace {

// Depth of the colour target's pixel (y from the top), read from the bound target.
float depthAt(QOpenGLExtraFunctions &f, int height, int x, int yFromTop)
{
    float d = -1.0f;
    f.glReadPixels(x, height - 1 - yFromTop, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
    return d;
}

using VoxelPreviewDraw = GlTest;

TEST_F(VoxelPreviewDraw, StampedGrooveIsDrawnLowerAndMarked)
{
    VoxelPreviewRenderer preview;
    // 20 x 16 mm of stock 5 mm deep, its corner placed so the block is centred.
    ASSERT_TRUE(preview.setup(200, 160, 50, false));
    ASSERT_TRUE(preview.program && preview.program->isValid());
    preview.setOffset(glm::vec3(-10.0f, -8.0f, 2.5f));
    Camera camera(kWidth, kHeight, true, glm::vec3(0.0f, -0.01f, 40.0f), glm::vec3(0.0f),
                  glm::vec3(0.0f, 1.0f, 0.0f));

    clear();
    preview.draw(&camera);
    const QImage before = image();
    save("voxel_preview_block.png");
    const float topDepth = depthAt(gl(), kHeight, kWidth / 2, kHeight / 2);
    ASSERT_LT(topDepth, 1.0f) << "the block was not drawn";

    // A groove 3 mm wide and 2 mm deep along X through the middle.
    voxelpreview::PreviewTool flat;
    flat.type = 1;
    flat.diameter = 30;
    preview.tools = {flat};
    std::vector<HeightMapPlayback::PathPoint> path;
    for (double x = 2.0; x <= 18.0; x += 0.5) {
        HeightMapPlayback::PathPoint p;
        p.x = x;
        p.y = 8.0;
        p.z = -2.0;
        path.push_back(p);
    }
    preview.play(path);
    for (int steps = 0; preview.playing && steps < 1000; ++steps)
        preview.playbackStep(0.016f);
    clear();
    preview.draw(&camera);
    save("voxel_preview_groove.png");
    const QImage after = image();

    // In the groove (centre of the picture) the surface lies lower: farther from the eye.
    const float grooveDepth = depthAt(gl(), kHeight, kWidth / 2, kHeight / 2);
    EXPECT_GT(grooveDepth, topDepth + 1e-5f);
    // Away from the groove (a quarter up the picture, 4 mm beside it) nothing changed.
    const int ay = kHeight / 2 - 40;
    EXPECT_LT(colorDistance(before.pixelColor(kWidth / 2, ay), after.pixelColor(kWidth / 2, ay)), 6);
    EXPECT_NEAR(depthAt(gl(), kHeight, kWidth / 2, ay), topDepth, 1e-4f);
    // The groove's floor no longer shows as untouched top.
    EXPECT_GT(colorDistance(before.pixelColor(kWidth / 2, kHeight / 2),
                            after.pixelColor(kWidth / 2, kHeight / 2)),
              20);
}

TEST_F(VoxelPreviewDraw, ToolMarkerShowsAndHidesByPlaybackAndItsSwitch)
{
    VoxelPreviewRenderer preview;
    ASSERT_TRUE(preview.setup(64, 64, 16, false));
    // Only the marker is handled: the surface and back plane are skipped.
    preview.previewVisible = false;
    preview.markerPending = false;
    preview.setOffset(glm::vec3(-10.0f, -8.0f, 2.5f));
    Mesh marker("marker");
    preview.toolMarker = &marker;
    preview.path.resize(3);
    preview.path[1].x = 4.0;
    preview.path[1].y = 6.0;
    preview.path[1].z = -2.0;
    preview.stampState.column = 123;
    preview.stampState.row = 57;
    preview.stampState.height = -1.5f;
    Camera camera(kWidth, kHeight, true, glm::vec3(0.0f, -0.01f, 40.0f), glm::vec3(0.0f),
                  glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::vec3 untouched(7.0f, 7.0f, 7.0f);

    struct Case
    {
        const char *what;
        std::uint64_t index;
        bool show, fromPath, flipZ, visibleBefore, visibleAfter;
        glm::vec3 pivot;
    };
    // Stamp place: (123 / 10 - 10 + 1, 57 / 10 - 8 + 1, -1.5 + 2.5 + 25), whole millimetres
    // of the stamp's column and row. Path place: (4 - 10 + 1, 6 + 8 - 8 + 1, -2 - 2.5 + 2.5 + 25).
    const Case cases[] = {
        {"playing, switched off", 1, false, false, false, true, false, untouched},
        {"playing, at the last stamp", 1, true, false, false, false, true, {3.0f, -2.0f, 26.0f}},
        {"playing, at the path point", 1, true, true, false, false, true, {-5.0f, 7.0f, 23.0f}},
        {"playing, Z flipped", 1, true, false, true, false, true, {3.0f, -2.0f, -26.0f}},
        {"before the first point, shown", 0, true, false, false, false, false, untouched},
        {"before the first point, shown and visible", 0, true, false, false, true, true, untouched},
        {"before the first point, switched off", 0, false, false, false, true, false, untouched},
        {"past the last point, shown", 3, true, false, false, true, true, untouched},
        {"past the last point, switched off", 3, false, false, false, true, false, untouched},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        preview.nextIndex = c.index;
        preview.showMarker = c.show;
        preview.markerFromPath = c.fromPath;
        preview.flipZ = c.flipZ;
        marker.setVisible(c.visibleBefore);
        marker.setPivot(untouched);
        preview.draw(&camera);
        EXPECT_EQ(marker.isVisible(), c.visibleAfter);
        const glm::vec3 pivot = marker.getPivot();
        EXPECT_NEAR(pivot.x, c.pivot.x, 1e-5f);
        EXPECT_NEAR(pivot.y, c.pivot.y, 1e-5f);
        EXPECT_NEAR(pivot.z, c.pivot.z, 1e-5f);
    }
    preview.toolMarker = nullptr;
}

} // namespace
