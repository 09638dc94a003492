/*
 * Gives each GL test its own context with a bound colour and depth target, and reads the drawn
 * pixels back as images. SetUp makes the context current, loads the GL functions and then creates
 * the target, and TearDown takes these apart in reverse.
 */
#include "GlFixture.h"

#include <render/core/internal/FrameBuffer.h>
#include <render/core/internal/GlContext.h>
#include <render/core/Texture.h>

#include <support/Gui.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include <cstdlib>
#include <vector>

GlTest::GlTest() = default;
GlTest::~GlTest() = default;

void GlTest::SetUp()
{
    // The helper returns the reason why no context could be made, or an empty string on success.
    const QString unavailable =
        fenrik::test::makeOffscreenGlCurrent(renderSurfaceFormat(), context, surface);
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.toStdString();
    ASSERT_TRUE(loadGlFunctions());
    target = std::make_unique<FrameBuffer>(kWidth, kHeight, true,
                                           std::vector<int>{GL_UNSIGNED_BYTE});
    target->bind();
    gl().glViewport(0, 0, kWidth, kHeight);
    clear();
}

void GlTest::TearDown()
{
    if (!context)
        return;
    // A test may have left no context or another one current. Deleting the target and flushing the
    // queued deletions need this one.
    if (context->isValid() && surface && surface->isValid())
        context->makeCurrent(surface.get());
    target.reset();
    flushGlDeletions();
    context->doneCurrent();
}

void FreshTexturesGlTest::SetUp()
{
    GlTest::SetUp();
    // The skip returned from the base SetUp alone, so it is checked again here.
    if (IsSkipped())
        return;
    TextureManager::destroyInstance();
}

QOpenGLExtraFunctions &GlTest::gl() const
{
    return *context->extraFunctions();
}

void GlTest::clear(const QColor &background)
{
    auto &f = gl();
    // Bound again because a test may have left another framebuffer bound.
    f.glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    f.glViewport(0, 0, kWidth, kHeight);
    f.glClearColor(background.redF(), background.greenF(), background.blueF(), 1.0f);
    f.glClearDepthf(1.0f);
    // glClear obeys the depth mask. With writes off, the old depth would stay.
    f.glDepthMask(GL_TRUE);
    f.glEnable(GL_DEPTH_TEST);
    f.glDepthFunc(GL_LEQUAL);
    f.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

QImage GlTest::image() const
{
    auto &f = gl();
    f.glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    QImage picture(kWidth, kHeight, QImage::Format_RGBA8888);
    f.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    f.glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, picture.bits());
    // glReadPixels delivers the bottom row first.
    return picture.mirrored();
}

QColor GlTest::pixel(int x, int y) const
{
    // Reads the whole target back for each call, so use image() once when many pixels are needed.
    return image().pixelColor(x, y);
}

void GlTest::save(const char *name) const
{
    fenrik::test::savePng(image(), QString::fromLatin1(name));
}

// Sum of the red, green and blue differences, from 0 to 765. Alpha is not counted.
int colorDistance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}
