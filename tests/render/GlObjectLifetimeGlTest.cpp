/*
 * Checks when GL objects are created, replaced and deleted, by asking the driver whether a name
 * still exists. Objects are made at the first bind or draw, and they belong to the context that
 * was current then. Releasing them under that context deletes them at once, otherwise they wait in
 * a queue for flushGlDeletions. The last tests switch between two contexts, so the order of
 * makeCurrent, reset and flush matters in them.
 */
#include "GlFixture.h"

#include <render/core/Camera.h>
#include <render/core/internal/FrameBuffer.h>
#include <render/core/internal/GlContext.h>
#include <render/primitives/CubeGeometry.h>
#include <render/primitives/Line3DGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/primitives/MeshInstanceLineMaterial.h>
#include <render/primitives/internal/LineRunCache.h>

#include <QOffscreenSurface>
#include <QOpenGLExtraFunctions>

#include <memory>

using GlObjectLifetime = GlTest;

// Targets made per capture used to stay alive for the whole run.
TEST_F(GlObjectLifetime, FrameBufferDeletesItsObjects)
{
    auto buffer = std::make_unique<FrameBuffer>(64, 32, true, std::vector<int>{GL_R32F, GL_RG16F});
    const unsigned int fbo = buffer->framebuffer;
    const unsigned int texture = buffer->attachments[1].first;
    const unsigned int depth = buffer->depthStencil;
    EXPECT_TRUE(gl().glIsFramebuffer(fbo));
    // The same size is no change and keeps the textures. The new size below replaces them but
    // keeps the framebuffer's name, so names held elsewhere stay valid.
    buffer->resize(64, 32);
    EXPECT_EQ(buffer->attachments[1].first, texture);
    buffer->resize(80, 40);
    EXPECT_EQ(buffer->framebuffer, fbo);
    EXPECT_FALSE(gl().glIsTexture(texture));
    // The context is current here, so the objects go at once, without a flush.
    buffer.reset();
    EXPECT_FALSE(gl().glIsFramebuffer(fbo));
    EXPECT_FALSE(gl().glIsRenderbuffer(depth));
}

TEST_F(GlObjectLifetime, UnknownFormatThrowsAndLeavesTheTargetUsable)
{
    FrameBuffer buffer(8, 8, false, {GL_UNSIGNED_BYTE});
    // The exception must leave the former formats usable, which the resize afterwards relies on.
    EXPECT_THROW(buffer.create(8, 8, false, {0x1234}), std::invalid_argument);
    buffer.resize(16, 16);
    EXPECT_EQ(buffer.width, 16);
}

TEST_F(GlObjectLifetime, BindRestoresThePreviousFramebuffer)
{
    FrameBuffer inner(8, 8, true, {GL_UNSIGNED_BYTE});
    inner.bind();
    inner.unbind();
    GLint bound = 0;
    gl().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // unbind returns to the fixture's target, which was bound before, and not to framebuffer 0.
    EXPECT_EQ(static_cast<unsigned int>(bound), target->framebuffer);
}

// Copies used to share the vertex array and index buffer names of their
// source, so uploading a copy deleted the source's objects.
TEST_F(GlObjectLifetime, CloneOwnsItsObjectsAndLeavesTheSourceDrawable)
{
    Camera camera(kWidth, kHeight, false, glm::vec3(0, 0, 100), glm::vec3(0), glm::vec3(0, 1, 0));
    Mesh mesh(new CubeGeometry({-20, -20, -20}, {20, 20, 20}),
              new MeshBasicMaterial(glm::vec3(1, 0, 0)), MeshKind::Ordinary);
    // The first draw uploads the geometry, so the source has names that a copy could wrongly take
    // over.
    mesh.draw(&camera, false, 0);
    Geometry *source = mesh.geometry;
    ASSERT_NE(source->vao, 0u);
    const unsigned int positionBuffer = source->position.buffer;
    {
        std::unique_ptr<Geometry> copy(source->clone());
        EXPECT_NE(copy->vao, source->vao);
        EXPECT_NE(copy->indexBuffer, source->indexBuffer);
        EXPECT_NE(copy->position.buffer, positionBuffer);
        // The copy constructor takes the data but no GL names. The upload then gives this copy
        // objects of its own.
        std::unique_ptr<Geometry> plainCopy(new CubeGeometry(*static_cast<CubeGeometry *>(source)));
        EXPECT_EQ(plainCopy->vao, 0u);
        plainCopy->upload();
    }
    // Both copies are destroyed by now. The source's buffer has to outlive them, and the second
    // draw shows that it can still be used.
    EXPECT_TRUE(gl().glIsBuffer(positionBuffer));
    clear();
    mesh.draw(&camera, false, 0);
    // The cube covers the centre of the view, and its basic material is expected to show the plain
    // colour there.
    EXPECT_EQ(pixel(kWidth / 2, kHeight / 2), QColor(255, 0, 0));
}

TEST_F(GlObjectLifetime, GeometryDiesWithItsBuffers)
{
    auto geometry = std::make_unique<CubeGeometry>(glm::vec3(0), glm::vec3(1));
    // Binding creates the vertex array and uploads the buffers. Without it the names would be 0
    // and there would be nothing to check.
    ASSERT_TRUE(geometry->bindVertexArray());
    const unsigned int vao = geometry->vao;
    const unsigned int buffer = geometry->position.buffer;
    geometry.reset();
    EXPECT_FALSE(gl().glIsVertexArray(vao));
    EXPECT_FALSE(gl().glIsBuffer(buffer));
}

TEST_F(GlObjectLifetime, ObjectsReleasedWithoutTheirContextGoAtTheNextFlush)
{
    auto geometry = std::make_unique<CubeGeometry>(glm::vec3(0), glm::vec3(1));
    ASSERT_TRUE(geometry->bindVertexArray());
    const unsigned int buffer = geometry->position.buffer;
    // Without a current context the destructor cannot call GL, so the names are put in the queue.
    context->doneCurrent();
    geometry.reset();
    ASSERT_TRUE(context->makeCurrent(surface.get()));
    // The buffer still exists once the context is back. It is the flush that deletes it.
    EXPECT_TRUE(gl().glIsBuffer(buffer));
    flushGlDeletions();
    EXPECT_FALSE(gl().glIsBuffer(buffer));
}

TEST_F(GlObjectLifetime, MeshBuiltWithoutAContextDrawsLater)
{
    context->doneCurrent();
    auto mesh = std::make_unique<Mesh>(new CubeGeometry({-20, -20, -20}, {20, 20, 20}),
                                       new MeshBasicMaterial(glm::vec3(0, 1, 0)),
                                       MeshKind::Ordinary);
    // The mesh was built without a context, so no vertex array exists yet. The draw below has to
    // create it.
    EXPECT_EQ(mesh->geometry->vao, 0u);
    ASSERT_TRUE(context->makeCurrent(surface.get()));
    Camera camera(kWidth, kHeight, false, glm::vec3(0, 0, 100), glm::vec3(0), glm::vec3(0, 1, 0));
    clear();
    mesh->draw(&camera, false, 0);
    EXPECT_EQ(pixel(kWidth / 2, kHeight / 2), QColor(0, 255, 0));
}

// A view whose context is made anew (a window moved to another screen, a second window) drew
// with the first context's buffer names, which name nothing there: the driver read freed memory.
TEST_F(GlObjectLifetime, AGeometryDrawnInAnotherContextUploadsItsBuffersThere)
{
    auto geometry = std::make_unique<CubeGeometry>(glm::vec3(0), glm::vec3(1));
    ASSERT_TRUE(geometry->bindVertexArray());
    const std::uint64_t first = geometry->position.bufferContext;

    // Created without a share context, so buffer names of the first context mean nothing here.
    QOpenGLContext other;
    other.setFormat(context->format());
    ASSERT_TRUE(other.create());
    QOffscreenSurface otherSurface;
    otherSurface.setFormat(other.format());
    otherSurface.create();
    ASSERT_TRUE(other.makeCurrent(&otherSurface));
    // The geometry already has a vertex array, but from the first context. The bind has to notice
    // the change and upload again.
    ASSERT_TRUE(geometry->bindVertexArray());
    QOpenGLExtraFunctions *f = other.extraFunctions();
    EXPECT_TRUE(f->glIsBuffer(geometry->position.buffer));
    EXPECT_TRUE(f->glIsBuffer(geometry->indexBuffer));
    // Names are small numbers that two contexts may both give out, so comparing them would prove
    // little. The stored context number tells the uploads apart.
    EXPECT_NE(geometry->position.bufferContext, first);
    EXPECT_EQ(geometry->position.bufferContext, geometry->ownerContext);
    // Released while the other context is current. What still belongs to the first one can go when
    // that context is current again, at the flush below.
    geometry.reset();
    other.doneCurrent();
    ASSERT_TRUE(context->makeCurrent(surface.get()));
    flushGlDeletions();
}

// The picture a frame's lines leave is kept for the next frame in a target of the context that
// drew them. After a view's context was made anew, the old target's name named another of the
// new context's targets, and the lines were copied into that one.
TEST_F(GlObjectLifetime, LinesKeptInAnotherContextAreKeptThere)
{
    Camera camera(kWidth, kHeight, false, glm::vec3(0, 0, 100), glm::vec3(0), glm::vec3(0, 1, 0));
    auto run = std::make_unique<LineRunCache>();
    // Registers the cache in a global pointer, which has to be cleared before the cache is
    // destroyed.
    setLineRun(run.get());
    auto *stroke = new MeshInstanceLineMaterial(glm::vec3(1, 1, 1));
    stroke->lineWidth = 5.0f;
    auto line = std::make_unique<Mesh>(new Line3DGeometry({{-40, 0, 0}, {40, 0, 0}}), stroke,
                                       MeshKind::Ordinary);
    // Draws one complete frame with the line and returns its pixels. The mesh is drawn between
    // start and end, so the cache can either record the line or supply the kept picture. The rows
    // stay in GL order, bottom first, which does not matter when two such pictures are compared.
    const auto frame = [&](QOpenGLExtraFunctions &f, const FrameBuffer &into) {
        f.glBindFramebuffer(GL_FRAMEBUFFER, into.framebuffer);
        f.glViewport(0, 0, kWidth, kHeight);
        f.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        f.glClearDepthf(1.0f);
        f.glDepthMask(GL_TRUE);
        f.glEnable(GL_DEPTH_TEST);
        f.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        run->watch();
        run->start(true, &camera);
        line->draw(&camera, false, 0);
        run->end();
        QImage picture(kWidth, kHeight, QImage::Format_RGBA8888);
        f.glPixelStorei(GL_PACK_ALIGNMENT, 4);
        f.glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, picture.bits());
        return picture;
    };
    auto first =
        std::make_unique<FrameBuffer>(kWidth, kHeight, true, std::vector<int>{GL_UNSIGNED_BYTE});
    // The first frame draws the line and keeps it, and the second takes the kept picture, so
    // reused is 1.
    frame(gl(), *first);
    frame(gl(), *first);
    ASSERT_EQ(run->reused, 1);

    QOpenGLContext other;
    other.setFormat(context->format());
    ASSERT_TRUE(other.create());
    QOffscreenSurface otherSurface;
    otherSurface.setFormat(other.format());
    otherSurface.create();
    ASSERT_TRUE(other.makeCurrent(&otherSurface));
    QOpenGLExtraFunctions &f = *other.extraFunctions();
    auto second =
        std::make_unique<FrameBuffer>(kWidth, kHeight, true, std::vector<int>{GL_UNSIGNED_BYTE});
    // The new context's other targets, whose names the old context's may repeat.
    std::vector<std::unique_ptr<FrameBuffer>> others;
    // Filled with blue, so that white line pixels or a cleared background copied into one of them
    // would show.
    for (int i = 0; i < 4; ++i) {
        others.push_back(std::make_unique<FrameBuffer>(kWidth, kHeight, true,
                                                       std::vector<int>{GL_UNSIGNED_BYTE}));
        f.glBindFramebuffer(GL_FRAMEBUFFER, others.back()->framebuffer);
        f.glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        f.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // The picture kept in the first context must not be used here, so this frame draws the line
    // anew.
    const QImage drawn = frame(f, *second);
    ASSERT_NE(drawn.pixelColor(kWidth / 2, kHeight / 2), QColor(0, 0, 0));
    const QImage kept = frame(f, *second);
    // Of the two frames in this context the second alone reuses the picture, which takes the count
    // from 1 to 2.
    EXPECT_EQ(run->reused, 2);
    EXPECT_TRUE(kept == drawn) << "the kept lines are not the drawn ones";
    for (const auto &target : others) {
        f.glBindFramebuffer(GL_READ_FRAMEBUFFER, target->framebuffer);
        unsigned char pixel[4] = {};
        // The line crosses the centre of the view, so a picture copied into the wrong target would
        // change this pixel.
        f.glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_TRUE(pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 255)
            << "target " << target->framebuffer << " was drawn into";
    }
    // What was made in the second context is released while it is current. The global pointer is
    // cleared before the cache goes.
    others.clear();
    setLineRun(nullptr);
    run.reset();
    line.reset();
    second.reset();
    other.doneCurrent();
    ASSERT_TRUE(context->makeCurrent(surface.get()));
    // This target belongs to the first context and waits until that one is current again.
    first.reset();
    flushGlDeletions();
}
