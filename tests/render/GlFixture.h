#pragma once

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

class FrameBuffer;
class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLExtraFunctions;

// A GL context made current on an offscreen surface with an RGBA colour
// target of kWidth x kHeight bound, or a skipped test when no GL is available
// (these tests run under Xvfb with Mesa).
class GlTest : public ::testing::Test
{
protected:
    // Out of line: the members' types are only declared here.
    GlTest();
    ~GlTest() override;

    static constexpr int kWidth = 256;
    static constexpr int kHeight = 256;

    void SetUp() override;
    void TearDown() override;

    // Clears the colour target to the colour and the depth to 1, depth test on.
    void clear(const QColor &background = QColor(0, 0, 0));
    // The colour target, top row first.
    QImage image() const;
    // A pixel with y counted from the top.
    QColor pixel(int x, int y) const;
    QOpenGLExtraFunctions &gl() const;
    // Saves the current target as a PNG for the reviewer.
    void save(const char *name) const;

    std::unique_ptr<QOpenGLContext> context;
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<FrameBuffer> target;
};

// A GL test whose texture cache starts empty: cached textures belong to the
// context of an earlier test.
class FreshTexturesGlTest : public GlTest
{
protected:
    void SetUp() override;
};

// Channel distance between two colours.
int colorDistance(const QColor &a, const QColor &b);
