/*
 * Runs the depth composite pass on a real GL context from the fixture and reads the results back
 * from GL. The tests follow the order a frame needs: programs and vertex arrays first, then a
 * depth texture of the viewport's size, then a draw that turns the texture into grey shading and
 * depth values. Each test makes its own pass, but the GL state belongs to the context, so bindings
 * and the depth function are put back after use.
 */
#include "GlFixture.h"

#include <render/view/internal/DepthCompositePass.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

#include <gtest/gtest.h>

#include <vector>

namespace {

using DepthComposite = GlTest;

QOpenGLFunctions_3_3_Core *core(QOpenGLContext *context)
{
    // The context owns the returned functions object, so callers don't delete it. Initializing it
    // needs the context to be current.
    auto *f = context->versionFunctions<QOpenGLFunctions_3_3_Core>();
    f->initializeOpenGLFunctions();
    return f;
}

TEST_F(DepthComposite, BothVertexArraysDrawFromTheSameFourBuffers)
{
    DepthCompositePass pass;
    ASSERT_TRUE(pass.buildPrograms());
    EXPECT_NE(pass.depthShadingProgram, 0u);
    EXPECT_NE(pass.compositeProgram, 0u);
    EXPECT_NE(pass.sharpenProgram, 0u);
    ASSERT_EQ(pass.attributes.size(), 4u);
    auto *f = core(context.get());
    std::vector<GLint> seen[2];
    const unsigned int arrays[2] = {pass.depthShadingArray, pass.compositeArray};
    const unsigned int programs[2] = {pass.depthShadingProgram, pass.compositeProgram};
    for (int i = 0; i < 2; ++i) {
        // A vertex array stores its element buffer and the buffer behind each attribute, so
        // binding it is enough to query all of them.
        f->glBindVertexArray(arrays[i]);
        GLint elements = 0;
        f->glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elements);
        seen[i].push_back(elements);
        for (const char *name : {"position", "uv", "normal"}) {
            // The two programs may place the same attribute at different locations, so each is
            // asked by name.
            const GLint location = f->glGetAttribLocation(programs[i], name);
            GLint buffer = 0;
            if (location >= 0)
                f->glGetVertexAttribiv(GLuint(location), GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING,
                                       &buffer);
            // An attribute the program doesn't have is recorded as 0 and not skipped. This keeps
            // the order fixed for the checks below: elements, position, uv, normal.
            seen[i].push_back(buffer);
        }
    }
    f->glBindVertexArray(0);
    // The depth shading reads no normal, so its compiler drops the attribute.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(seen[i][0], GLint(pass.attributes[3].buffer));
        EXPECT_EQ(seen[i][1], GLint(pass.attributes[0].buffer));
        EXPECT_EQ(seen[i][2], GLint(pass.attributes[1].buffer));
    }
    EXPECT_EQ(seen[1][3], GLint(pass.attributes[2].buffer));
}

TEST_F(DepthComposite, DepthTextureFollowsTheViewportWithinTheLimit)
{
    DepthCompositePass pass;
    EXPECT_TRUE(pass.createDepthTexture(64, 32));
    auto *f = core(context.get());
    f->glBindTexture(GL_TEXTURE_2D, pass.depthTexture);
    GLint w = 0, h = 0, format = 0;
    f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
    EXPECT_EQ(format, GL_R32F);
    // The name is kept because the failing call below resets the member to 0, and glIsTexture then
    // has to show that the old texture was really deleted.
    const unsigned int old = pass.depthTexture;
    EXPECT_FALSE(pass.createDepthTexture(0, 10));
    EXPECT_EQ(pass.depthTexture, 0u);
    EXPECT_FALSE(f->glIsTexture(old));
    // 1 << 20 is 1,048,576 texels, meant to be wider than the texture limit. A refused size leaves
    // the stored width at 0, not at the size asked for.
    EXPECT_FALSE(pass.createDepthTexture(1 << 20, 10));
    EXPECT_EQ(pass.width, 0);
}

TEST_F(DepthComposite, DepthShadingDrawsOnlyWhereTheImageHasDepth)
{
    DepthCompositePass pass;
    ASSERT_TRUE(pass.buildPrograms());
    ASSERT_TRUE(pass.createDepthTexture(kWidth, kHeight));
    // The left half empty (0), the right half a plane at depth 0.25.
    std::vector<float> depth(std::size_t(kWidth) * kHeight, 0.0f);
    for (int y = 0; y < kHeight; ++y)
        for (int x = kWidth / 2; x < kWidth; ++x)
            depth[std::size_t(x + y * kWidth)] = 0.25f;
    auto *f = core(context.get());
    f->glBindTexture(GL_TEXTURE_2D, pass.depthTexture);
    f->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RED, GL_FLOAT, depth.data());
    // Nearest sampling keeps the border between the halves sharp; linear filtering would mix 0 and
    // 0.25 into depths that no surface has. It also needs no mipmaps, which this texture isn't
    // given.
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    clear(QColor(10, 20, 200));
    // With GL_ALWAYS the depth already in the buffer can't reject a fragment, so a pixel left
    // untouched was skipped by the shader.
    f->glDepthFunc(GL_ALWAYS);
    f->glUseProgram(pass.depthShadingProgram);
    f->glActiveTexture(GL_TEXTURE0);
    f->glBindTexture(GL_TEXTURE_2D, pass.depthTexture);
    f->glUniform1i(f->glGetUniformLocation(pass.depthShadingProgram, "tex"), 0);
    f->glBindVertexArray(pass.depthShadingArray);
    // The null pointer is an offset of 0 into the element buffer held by the bound vertex array;
    // six indices make two triangles.
    f->glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    f->glBindVertexArray(0);
    f->glDepthFunc(GL_LESS);
    save("depth_shading.png");
    EXPECT_EQ(pixel(kWidth / 4, kHeight / 2), QColor(10, 20, 200));
    const QColor shaded = pixel(3 * kWidth / 4, kHeight / 2);
    // Equal channels show grey shading, which can't be the blue background of (10, 20, 200)
    // showing through.
    EXPECT_EQ(shaded.red(), shaded.green());
    EXPECT_EQ(shaded.green(), shaded.blue());
    EXPECT_GT(shaded.red(), 40);
    float written = -1.0f;
    f->glReadPixels(3 * kWidth / 4, kHeight / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &written);
    // The pass writes the image's depth and not that of the quad it draws, so later geometry can
    // be tested against the shaded surface.
    EXPECT_NEAR(written, 0.25f, 1e-3f);
    float untouched = -1.0f;
    f->glReadPixels(kWidth / 4, kHeight / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &untouched);
    // The empty half keeps the cleared depth of 1: skipped pixels write neither colour nor depth.
    EXPECT_EQ(untouched, 1.0f);
}

} // namespace
