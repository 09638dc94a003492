// The dexel simulator's picture laid over the view with its own depths.
#include "GlFixture.h"

#include <render/dexel/DexelFrameOverlay.h>

#include <QOpenGLExtraFunctions>

#include <vector>

namespace {

// 4 x 2, bottom row first: the bottom row hit at `depth` in `rgb`, the top row nothing.
std::vector<float> halfHit(float r, float g, float b, float depth)
{
    std::vector<float> px;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col)
            if (row == 0)
                px.insert(px.end(), {r, g, b, depth});
            else
                px.insert(px.end(), {0, 0, 0, DexelFrameOverlay::kNoHit});
    return px;
}

using DexelFrameOverlayGl = GlTest;

TEST_F(DexelFrameOverlayGl, HitPixelsCoverTheSceneAtTheirDepth)
{
    DexelFrameOverlay overlay;
    EXPECT_FALSE(overlay.hasFrame());
    overlay.draw(); // nothing to draw, nothing drawn
    EXPECT_LT(colorDistance(pixel(kWidth / 2, kHeight - 10), QColor(0, 0, 0)), 8);

    overlay.setFrame(4, 2, halfHit(1, 0, 0, 0.3f));
    ASSERT_TRUE(overlay.hasFrame());
    clear(QColor(0, 0, 255));
    overlay.draw();
    // The bottom half is the stock, the top half (no hit) keeps the view.
    EXPECT_LT(colorDistance(pixel(kWidth / 2, kHeight - 10), QColor(255, 0, 0)), 8);
    EXPECT_LT(colorDistance(pixel(kWidth / 2, 10), QColor(0, 0, 255)), 8);

    // Something nearer than the stock hides it.
    clear(QColor(0, 0, 255));
    gl().glClearDepthf(0.2f);
    gl().glClear(GL_DEPTH_BUFFER_BIT);
    gl().glClearDepthf(1.0f);
    overlay.draw();
    EXPECT_LT(colorDistance(pixel(kWidth / 2, kHeight - 10), QColor(0, 0, 255)), 8);

    // A new frame replaces the picture; a short one clears it.
    overlay.setFrame(4, 2, halfHit(0, 1, 0, 0.3f));
    clear(QColor(0, 0, 255));
    overlay.draw();
    EXPECT_LT(colorDistance(pixel(kWidth / 2, kHeight - 10), QColor(0, 255, 0)), 8);
    overlay.setFrame(4, 2, std::vector<float>(4, 0.0f));
    EXPECT_FALSE(overlay.hasFrame());
    clear(QColor(0, 0, 255));
    overlay.draw();
    EXPECT_LT(colorDistance(pixel(kWidth / 2, kHeight - 10), QColor(0, 0, 255)), 8);
}

} // namespace
