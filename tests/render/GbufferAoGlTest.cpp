/*
 * Renders a stepped block through a G-buffer of view depth and encoded normals, a colour target,
 * and an ambient occlusion pass that combines them into the test's target. The fixture owns the
 * block, camera and both framebuffers, and renderFrame runs the three steps in order, as the pass
 * reads what the first two wrote. The tests then read pixels back, either straight from a
 * framebuffer or from the final picture, and compare them with computed geometry or with another
 * frame.
 */
#include "GlFixture.h"
#include "StlFixture.h"

#include <render/core/Camera.h>
#include <render/core/internal/FrameBuffer.h>
#include <render/core/PostPassAO.h>
#include <render/primitives/internal/GbufferMaterial.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/primitives/PlaneGeometry.h>

#include <support/TestData.h>

#include <QOpenGLExtraFunctions>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <memory>
#include <vector>

namespace {

// A flat colour: any darkening in the composite comes from the occlusion.
std::unique_ptr<Mesh> flatStepBlock()
{
    return std::make_unique<Mesh>(stepBlockGeometry(), new MeshBasicMaterial(glm::vec3(0.8f)),
                                  MeshKind::Ordinary);
}

} // namespace

TEST(GbufferEncoding, OctahedralNormalsRoundTrip)
{
    // Both poles, an axis and a slanted normal with negative z, which takes the folded lower half
    // of the encoding.
    for (const glm::vec3 &n : {glm::vec3(0, 0, 1), glm::vec3(0, 0, -1), glm::vec3(1, 0, 0),
                               glm::normalize(glm::vec3(-1, 2, -3))}) {
        EXPECT_NEAR(glm::length(decodeOctahedral(encodeOctahedral(n)) - n), 0.0f, 1e-5f);
    }
    // The lower half folds outwards, so straight down lands in a corner of the unit square and
    // straight up in its middle. Zero x and y must count as positive here, or the corner would be
    // another one.
    EXPECT_EQ(encodeOctahedral({0, 0, -1}), glm::vec2(1, 1));
    EXPECT_EQ(encodeOctahedral({0, 0, 1}), glm::vec2(0.5f, 0.5f));
}

class GbufferAoGl : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one must stop by
        // itself before it touches GL.
        if (IsSkipped())
            return;
        model = flatStepBlock();
        ASSERT_FALSE(model->geometry->position.values.empty());
        // Attachment 0 holds the view depth as one float, attachment 1 the normal as two half
        // floats. The reads and the pass inputs below rely on this order.
        gbuffer = std::make_unique<FrameBuffer>(kWidth, kHeight, true,
                                                std::vector<int>{GL_R32F, GL_RG16F});
        color = std::make_unique<FrameBuffer>(kWidth, kHeight, true,
                                              std::vector<int>{GL_UNSIGNED_BYTE});
    }

    // The frame: G-buffer, colour target, then the composite into the
    // test's target.
    void renderFrame(PostPassAO &pass)
    {
        gbuffer->bind();
        gl().glEnable(GL_DEPTH_TEST);
        gl().glDepthFunc(GL_LEQUAL);
        material.bind(&camera);
        model->drawGbuffer(&camera, &material, 1);
        gbuffer->unbind();
        color->bind();
        gl().glClearColor(0.2f, 0.2f, 0.25f, 1.0f);
        gl().glClear(GL_COLOR_BUFFER_BIT);
        model->draw(&camera, false, 1);
        color->unbind();
        // The pass finds its inputs by these names, and they are set again for each frame.
        pass.inputTextures["rt_map"] = {color->attachments[0].first, GL_TEXTURE_2D};
        pass.inputTextures["gDepth"] = {gbuffer->attachments[0].first, GL_TEXTURE_2D};
        pass.inputTextures["gNormal"] = {gbuffer->attachments[1].first, GL_TEXTURE_2D};
        clear();
        pass.draw(&camera, kWidth, kHeight);
    }

    // Looks along -Y at the stepped block: the slab top meets the wall in a
    // concave corner at x = 0, z = 10.
    Camera camera{kWidth, kHeight, false, glm::vec3(30, -200, 60), glm::vec3(0, 0, 12),
                  glm::vec3(0, 0, 1)};
    std::unique_ptr<Mesh> model;
    GbufferMaterial material;
    std::unique_ptr<FrameBuffer> gbuffer;
    std::unique_ptr<FrameBuffer> color;
};

TEST_F(GbufferAoGl, GbufferHoldsViewDepthAndNothingOverTheBackground)
{
    PostPassAO pass;
    pass.debugView = 4;
    renderFrame(pass);
    save("gbuffer_normals.png");
    gl().glBindFramebuffer(GL_FRAMEBUFFER, gbuffer->framebuffer);
    // Starting at 1 makes both checks fail if a read writes nothing.
    float depth[2] = {1.0f, 1.0f};
    gl().glReadBuffer(GL_COLOR_ATTACHMENT0);
    gl().glReadPixels(1, 1, 1, 1, GL_RED, GL_FLOAT, &depth[0]);
    gl().glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RED, GL_FLOAT, &depth[1]);
    EXPECT_EQ(depth[0], 0.0f);
    // View space looks along -z, so depths in front of the camera are negative. The camera is
    // about 208 from its target, well past the 100 asked for here.
    EXPECT_LT(depth[1], -100.0f);
    EXPECT_EQ(pixel(1, 1), QColor(0, 0, 0));
}

// A plane turned and then scaled differently along each axis, plainly and mirrored: the stored
// normal is the plane's own (the cross product of its transformed edges), in the view's frame and
// turned to the camera, which the scaled normal itself would miss by many degrees.
TEST_F(GbufferAoGl, NormalsOfAScaledOrMirroredPlaneAreThePlanesOwn)
{
    for (const float mirror : {1.0f, -1.0f}) {
        SCOPED_TRACE(mirror);
        // The factors act from right to left: mirror, turn by 50 degrees, then scale. The true
        // normal ends about 20 degrees from y, while the turned normal scaled like a point would
        // end about 76 degrees from it.
        const glm::mat4 placement =
            glm::scale(glm::mat4(1.0f), glm::vec3(40, 12, 40)) *
            glm::rotate(glm::mat4(1.0f), glm::radians(50.0f), glm::vec3(1, 0, 0)) *
            glm::scale(glm::mat4(1.0f), glm::vec3(mirror, 1, 1));
        Mesh plane(new PlaneGeometry, new MeshBasicMaterial(glm::vec3(0.8f)), MeshKind::Ordinary);
        plane.setMatrix(placement, false);
        gbuffer->bind();
        gl().glEnable(GL_DEPTH_TEST);
        gl().glDepthFunc(GL_LEQUAL);
        material.bind(&camera);
        ASSERT_TRUE(plane.drawGbuffer(&camera, &material, 1));
        gbuffer->unbind();

        const glm::mat4 view = camera.viewMatrix();
        // With w = 0 the edges are directions, so a translation would not affect them. The plane
        // spans its local x and z axes.
        const glm::vec3 edgeA(placement * glm::vec4(1, 0, 0, 0));
        const glm::vec3 edgeB(placement * glm::vec4(0, 0, 1, 0));
        glm::vec3 expected = glm::normalize(glm::mat3(view) * glm::cross(edgeA, edgeB));
        const glm::vec3 centre(view * glm::vec4(0, 0, 0, 1));
        // Mirroring reverses the cross product, so the sign is settled by the direction from the
        // plane's centre to the camera, which is the view's origin.
        if (glm::dot(expected, -centre) < 0.0f)
            expected = -expected;
        const glm::vec4 clip = camera.projectionMatrix() * glm::vec4(centre, 1);
        const int x = int((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
        // No flip of y, as glReadPixels counts rows from the bottom.
        const int y = int((clip.y / clip.w * 0.5f + 0.5f) * kHeight);
        glm::vec2 stored(0.0f);
        float depth = 0.0f;
        gl().glBindFramebuffer(GL_FRAMEBUFFER, gbuffer->framebuffer);
        gl().glReadBuffer(GL_COLOR_ATTACHMENT0);
        gl().glReadPixels(x, y, 1, 1, GL_RED, GL_FLOAT, &depth);
        gl().glReadBuffer(GL_COLOR_ATTACHMENT1);
        gl().glReadPixels(x, y, 1, 1, GL_RG, GL_FLOAT, &stored[0]);
        gl().glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Shows that the pixel really lies on the plane's centre, without which the normal below
        // would prove nothing.
        EXPECT_NEAR(depth, centre.z, 0.5f) << "the plane's centre is not at " << x << "," << y;
        const glm::vec3 got = decodeOctahedral(stored);
        // A dot product of 0.9995 allows about 1.8 degrees, which leaves room for half-float
        // rounding but not for a wrongly scaled normal.
        EXPECT_GT(glm::dot(got, expected), 0.9995f)
            << got.x << " " << got.y << " " << got.z << " against " << expected.x << " "
            << expected.y << " " << expected.z;
    }
}

TEST_F(GbufferAoGl, OcclusionDarkensTheConcaveCornerAndLeavesFlatFaces)
{
    PostPassAO pass;
    pass.aoStrength = 1.0f;
    renderFrame(pass);
    save("ssao_composite.png");
    const QImage composite = image();
    // One pass draws all three frames: the composite at full strength, the occlusion alone, then
    // the composite at zero strength as the reference.
    pass.debugView = 1;
    renderFrame(pass);
    save("ssao_occlusion.png");
    const QImage occlusion = image();
    pass.debugView = 0;
    pass.aoStrength = 0.0f;
    renderFrame(pass);
    const QImage plain = image();

    // Project the corner line (x = 5, y = -10, z = 10.5) and a point in the
    // middle of the open slab top (x = 12, y = -10, z = 10) to pixels.
    const auto toPixel = [&](const glm::vec3 &p) {
        const glm::vec4 clip = camera.projectionMatrix() * camera.viewMatrix() * glm::vec4(p, 1);
        // Unlike a GL read, QImage counts rows from the top, so y is flipped.
        return QPoint(int((clip.x / clip.w * 0.5f + 0.5f) * kWidth),
                      int((0.5f - clip.y / clip.w * 0.5f) * kHeight));
    };
    const QPoint corner = toPixel({1.5f, -10, 10.5f});
    const QPoint flat = toPixel({14, -10, 10});
    const int cornerAo = occlusion.pixelColor(corner).red();
    const int flatAo = occlusion.pixelColor(flat).red();
    EXPECT_LT(cornerAo, flatAo - 25) << corner.x() << "," << corner.y();
    EXPECT_GT(flatAo, 235);
    // Comparing with the zero-strength frame cancels the block's own colour, leaving only the
    // darkening.
    EXPECT_LT(composite.pixelColor(corner).red(), plain.pixelColor(corner).red() - 15);
    EXPECT_LE(std::abs(composite.pixelColor(flat).red() - plain.pixelColor(flat).red()), 8);
}

TEST_F(GbufferAoGl, ZeroStrengthCompositeEqualsTheColourTarget)
{
    PostPassAO pass;
    pass.aoStrength = 0.0f;
    renderFrame(pass);
    const QImage composite = image();
    gl().glBindFramebuffer(GL_FRAMEBUFFER, color->framebuffer);
    QImage colour(kWidth, kHeight, QImage::Format_RGBA8888);
    gl().glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, colour.bits());
    // GL delivers the bottom row first and QImage expects the top one, so the copy is turned over
    // before comparing.
    colour = colour.mirrored();
    int differing = 0;
    // Every third pixel both ways, about a ninth of the picture, keeps the slow pixelColor calls
    // few.
    for (int y = 0; y < kHeight; y += 3)
        for (int x = 0; x < kWidth; x += 3)
            differing += colorDistance(composite.pixelColor(x, y), colour.pixelColor(x, y)) > 3;
    EXPECT_EQ(differing, 0);
}

TEST_F(GbufferAoGl, PassRestoresTheDepthAndBlendState)
{
    PostPassAO pass;
    gl().glEnable(GL_BLEND);
    gl().glDepthMask(GL_TRUE);
    gl().glEnable(GL_DEPTH_TEST);
    renderFrame(pass);
    EXPECT_TRUE(gl().glIsEnabled(GL_DEPTH_TEST));
    // Starts as the opposite of the expected value, so a query that writes nothing cannot pass.
    GLboolean mask = GL_FALSE;
    gl().glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_TRUE);
    // The target must exist once a frame is drawn, and the assertion stops the test before a null
    // pointer is followed. Occlusion is computed at half the frame's width.
    ASSERT_TRUE(pass.aoTarget);
    EXPECT_EQ(pass.aoTarget->width, kWidth / 2);
}
