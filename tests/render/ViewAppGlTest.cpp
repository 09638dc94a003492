/*
 * Drives the view's application on the fixture's GL target and checks it by the pixels it draws,
 * the names of the passes it ran and the state it leaves. The ViewApp fixture makes an Application
 * for a test; the test changes the scene, camera or mouse, calls frame(), and then reads image()
 * or framePasses. Several tests compare a frame that reuses kept results with one drawn afresh. A
 * click on the scene is only noted when it comes and takes effect in the next frame, so a frame
 * has to run before the selection is read. The command stack, the signal hub and the gizmo's drag
 * state are process-wide and are not tied to one test's scene.
 */
#include "GlFixture.h"

#include <render/view/Application.h>
#include <render/view/MouseTrackRect.h>
#include <render/view/ImageOutline.h>
#include <render/view/ImageTrace.h>
#include <render/view/internal/PostPass.h>
#include <render/core/ShaderProgram.h>
#include <render/core/internal/TextRenderer.h>
#include <render/scene/Sigs.h>
#include <render/view/ViewCube.h>
#include <render/core/Camera.h>
#include <render/core/PostPassAO.h>
#include <render/core/internal/FrameBuffer.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/primitives/MeshFactory.h>
#include <render/primitives/MeshInstanceLineMaterial.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/internal/LineRunCache.h>
#include <render/scene/internal/FeatureCache.h>
#include <render/scene/internal/FeatureSelection.h>
#include <render/scene/ModelFaceRecords.h>
#include <geometry/features/FaceChoice.h>

#include "HolePlateStep.h"
#include <render/scene/ImageAttributes.h>
#include <render/scene/PictureExchange.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/commands/ChangeGridCommand.h>
#include <render/scene/commands/CommandStack.h>
#include <render/scene/commands/ImageTransfromCommand.h>
#include <render/scene/commands/TransCommand.h>
#include <render/scene/commands/TransformMessage.h>
#include <render/scene/gizmo/GizmoController.h>
#include <render/scene/gizmo/TransformGizmo.h>

#include <support/CaseName.h>
#include <toolrec/HoleFeatureAnalysis.h>
#include <support/TestData.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QOpenGLExtraFunctions>
#include <QPainter>
#include <QPolygon>

#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// glGetError() reports an error recorded by an earlier call until it is read, so one check at the
// end of a test also covers the GL calls before it.
constexpr GLenum kNoError = 0;

// A division by a zero width or height shows as infinity or NaN in some element. isfinite()
// rejects both, and one such element is enough to fail the matrix.
bool finiteMatrix(const glm::mat4 &m)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r]))
                return false;
    return true;
}

// How many pixels two pictures of one size differ in.
int differingPixels(const QImage &a, const QImage &b)
{
    int n = 0;
    // The loops run over the size of a, so b has to be at least as large: QImage::pixel() outside
    // the picture gives an undefined value. Whole colour values are compared, so one step in one
    // channel already counts.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

// The view's application on the fixture's context, drawing into its target.
class ViewApp : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // A skip in the base SetUp() only returns from that function. Without this check the
        // application would be built all the same; with it app stays null, which TearDown() allows
        // for.
        if (IsSkipped())
            return;
        // The gizmo's drag state is process-wide: no test inherits a drag.
        TransformGizmo::ResetContext();
        app = std::make_unique<Application>(kWidth, kHeight, 0);
        // importBlock() and the tests hang their meshes under scene->currentAxisNode(), so a node
        // has to exist before the first import.
        app->scene->addAxisNode(glm::vec3(0.0f), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), "");
    }
    void TearDown() override
    {
        // app is null in a skipped test and in one that has reset it itself. Otherwise the
        // application goes before the base fixture is torn down, so that its GL objects are
        // deleted while the fixture still stands.
        if (app) {
            target->bind();
            app.reset();
        }
        GlTest::TearDown();
    }

    // The target is bound first so that the frame lands in the picture that image() and pixel()
    // read. glFinish() waits for the drawing to end before anything is compared, and the default
    // dt of 0 lets no time pass between two frames.
    void frame(float dt = 0.0f)
    {
        target->bind();
        app->renderFrame(dt);
        gl().glFinish();
    }

    // The passes of the last frame without the mouse point, which runs only
    // when the asynchronous pick has answered.
    std::vector<std::string> passes() const
    {
        std::vector<std::string> list;
        for (const std::string &p : app->framePasses)
            if (p != "mouse-point")
                list.push_back(p);
        return list;
    }

    // Frames until the asynchronous hover pick has answered for the cursor.
    bool settleHover()
    {
        // The pick is read back asynchronously, so the number of frames it takes is not fixed. The
        // bound of twenty makes a pick that never answers a failed assertion in the caller instead
        // of an endless loop.
        for (int i = 0; i < 20; ++i) {
            frame();
            if (app->hoverValid)
                return true;
        }
        return false;
    }

    // Gives null when the import does not name exactly one model or the node has no children, so
    // callers assert on the result. The new model is the node's last child; it belongs to the
    // scene, not to the caller.
    Mesh *importBlock()
    {
        const QString path = fenrik::test::testDataPath(QStringLiteral("render/step_block.stl"));
        const std::vector<std::string> names =
            app->importModels(QFile::encodeName(path).toStdString(), 0, false);
        if (names.size() != 1)
            return nullptr;
        AxisNodeMesh *node = app->scene->currentAxisNode();
        return node && !node->children.empty() ? node->children.back() : nullptr;
    }

    // Looks the view at the model from above so it fills the middle.
    void frameModel(Mesh *model)
    {
        // Refreshed first because the world box read on the next line has to be that of the model
        // as it is now, not as it was before an import or a move.
        model->updateBoundingBox();
        const Box3 box = model->worldBoundingBox();
        Camera &cam = *app->camera;
        cam.target = box.center();
        cam.eye = box.center() + glm::vec3(0.0f, -0.001f, 500.0f);
        cam.up = glm::vec3(0, 1, 0);
        // Half the view's extent is 0.7 of the box's diagonal: a box of 30 x 40 x 0 has the
        // diagonal 50 and gives -35 .. 35. As the diagonal is the longest line in the box, tests
        // can move the eye to another side afterwards and keep these extents.
        const float half = glm::length(box.size()) * 0.7f;
        cam.left = -half;
        cam.right = half;
        cam.bottom = -half;
        cam.top = half;
    }

    // Projects a world point to the pixel a mouse event would name. NDC y points up and mouse y
    // points down, hence the 1 - ...: NDC (0, 0) gives the middle of the view and (-1, 1) gives
    // pixel (0, 0).
    glm::vec2 toPixel(const glm::vec3 &world) const
    {
        const glm::vec4 clip =
            app->camera->projectionMatrix() * app->camera->viewMatrix() * glm::vec4(world, 1.0f);
        const glm::vec3 ndc = glm::vec3(clip) / clip.w;
        return {(ndc.x * 0.5f + 0.5f) * kWidth, (1.0f - (ndc.y * 0.5f + 0.5f)) * kHeight};
    }

    // Moves the cursor to the place with no button, then presses and releases button 0 there. Off
    // the cube and the gizmo this only sets pendingClick; the next frame() carries the click out.
    void click(int x, int y)
    {
        app->onMouse(x, y, -1, -1);
        app->onMouse(x, y, 0, 1);
        app->onMouse(x, y, 0, 0);
    }

    // Null in a skipped test and after a test has reset it, for which TearDown() checks.
    std::unique_ptr<Application> app;
};

TEST_F(ViewApp, BuildsTheViewMeshesInTheUnsavedLayerOnlyTheGridVisible)
{
    const auto &unsaved = app->scene->layers.at(SceneLayer::NoSave);
    std::vector<std::string> names;
    // The layer is walked in its own order, so the expected list also fixes the order in which the
    // four were added; other meshes in the layer are passed over. The axis helper is known by its
    // address, and the cast pointer is only compared, not followed.
    for (const auto &m : unsaved)
        if (m->name == "grid" || m->name == "mousepoint" || m->name == "highlightbox" ||
            m.get() == reinterpret_cast<Mesh *>(app->axisHelper))
            names.push_back(m.get() == reinterpret_cast<Mesh *>(app->axisHelper) ? "axis"
                                                                                 : m->name);
    EXPECT_EQ(names, (std::vector<std::string>{"grid", "mousepoint", "highlightbox", "axis"}));
    EXPECT_TRUE(app->scene->findMesh("grid")->isVisible());
    EXPECT_FALSE(app->scene->findMesh("mousepoint")->isVisible());
    EXPECT_FALSE(app->scene->findMesh("highlightbox")->isVisible());
    EXPECT_FALSE(app->scene->findMesh("grid")->pickable);
    EXPECT_EQ(Application::instance(), app.get());
    // Destroying the application has to clear the process-wide instance pointer too, or later
    // callers would reach a dead object. TearDown() then finds app null and does nothing more with
    // it.
    app.reset();
    EXPECT_EQ(Application::instance(), nullptr);
}

// Walks one view through the states that choose a different list of passes: no render targets,
// targets without a model, with a model, without occlusion, and suspended. Each step builds on the
// state the one before left, so their order matters.
TEST_F(ViewApp, RunsThePassesInOrder)
{
    frame();
    // No render targets before the first resize: straight into the view.
    EXPECT_EQ(passes(), (std::vector<std::string>{"hover-pick", "main", "simulation",
                                                          "gcode", "outline", "heightmap", "gizmo", "view-cube"}));
    app->resize(kWidth, kHeight);
    frame();
    // The grid alone gives the occlusion nothing: the colour is copied.
    EXPECT_EQ(passes(),
              (std::vector<std::string>{"hover-pick", "gbuffer", "main", "simulation", "gcode",
                                        "outline", "heightmap", "copy", "gizmo", "view-cube"}));
    ASSERT_NE(importBlock(), nullptr);
    frame();
    EXPECT_EQ(passes(),
              (std::vector<std::string>{"hover-pick", "gbuffer", "main", "simulation", "gcode",
                                        "outline", "heightmap", "composite", "gizmo", "view-cube"}));
    // Without occlusion the frame needs neither the G-buffer nor the final copy or composite, so
    // the list is again that of the direct drawing before the first resize, apart from the kept
    // pick.
    app->ssaoEnabled = false;
    frame();
    // Nothing the pick draws changed: its last answer stands.
    EXPECT_EQ(passes(), (std::vector<std::string>{"hover-pick-kept", "main", "simulation", "gcode",
                                                  "outline", "heightmap", "gizmo", "view-cube"}));
    app->renderingSuspended = true;
    frame();
    // An empty list shows that a suspended frame also drops the names left by the frame before it,
    // and does not merely add none.
    EXPECT_TRUE(app->framePasses.empty());
}

// A frame of lines only is copied to the view as the occlusion's composite would draw it over
// the frame's own colour and empty G-buffer.
TEST_F(ViewApp, AFrameOfLinesOnlyIsTheCompositesPicture)
{
    // The cube is drawn after the copy, so it would be in the application's frame but not in the
    // picture composed by hand below.
    app->viewCube.reset();
    app->resize(kWidth, kHeight);
    ASSERT_TRUE(app->scene->add(
        makeBoxLineMesh(glm::vec3(-40.0f), glm::vec3(40.0f), glm::vec3(0.1f, 0.2f, 0.9f))));
    frame();
    ASSERT_EQ(std::count(app->framePasses.begin(), app->framePasses.end(), "copy"), 1);
    const QImage copied = image();
    int drawn = 0;
    // Pixel (0, 0) stands for the background. Without this count two empty pictures would be equal
    // and the comparison at the end would prove nothing.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            drawn += copied.pixel(x, y) != copied.pixel(0, 0) ? 1 : 0;
    EXPECT_GT(drawn, 200) << "the box is not in the view";
    target->bind();
    // Cleared so that nothing of the copied frame can remain and pass for composed pixels.
    clear();
    PostPassAO &pass = *app->aoPass;
    // The composite is run by hand on the textures the frame has just filled: the first attachment
    // of the colour target, and the first and second of the G-buffer as depth and normal. No other
    // frame may come between, or they would hold a different picture.
    pass.inputTextures["rt_map"] = {app->colorTarget->attachments.at(0).first, GL_TEXTURE_2D};
    pass.inputTextures["gDepth"] = {app->gbufferTarget->attachments.at(0).first, GL_TEXTURE_2D};
    pass.inputTextures["gNormal"] = {app->gbufferTarget->attachments.at(1).first, GL_TEXTURE_2D};
    pass.draw(app->camera.get(), kWidth, kHeight);
    gl().glFinish();
    const QImage composed = image();
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            differing += copied.pixel(x, y) != composed.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(gl().glGetError(), kNoError);
}

// A frame drawing the same line lists from the same view as the last copies their picture
// instead of drawing them again; whatever of them changes, the frame is what drawing gives. A
// filled triangle behind the lines, drawn after them, is hidden where their depth says so.
TEST_F(ViewApp, LineListsUnchangedSinceTheLastFrameAreItsPicture)
{
    app->viewCube.reset();
    app->resize(kWidth, kHeight);
    // Nothing but the lines before them, as on a board's pages.
    if (Mesh *grid = app->scene->findMesh("grid"))
        grid->setVisible(false);
    AxisNodeMesh *node = app->scene->currentAxisNode();
    ASSERT_NE(node, nullptr);
    node->setCurrent(true);
    Mesh *rect = makeRectMesh({0, 50}, 60, 40);
    Mesh *circle = makeCircleMesh({-10, 50}, 8);
    // Five below the lines and seen from above. If a reused picture of the lines came without
    // their depth, this triangle, drawn later, would paint over them and the comparison would show
    // it.
    Mesh *behind = makeMarkerMesh(glm::vec3(0.0f, 50.0f, -5.0f), 40.0f);
    for (Mesh *m : {rect, circle, behind})
        node->add(m);
    frameModel(rect);
    // What drawing everything gives, with nothing kept from an earlier frame.
    const auto drawn = [&] {
        // Throwing the whole cache away forces the next frame to draw the lines, and the count of
        // reuses starts again from 0 with the new cache.
        app->scene->lineRuns.reset();
        frame();
        return image();
    };
    // Without a cache nothing can have been reused, so the count is 0 and the null pointer is not
    // followed.
    const auto reused = [&] { return app->scene->lineRuns ? app->scene->lineRuns->reused : 0; };
    const QImage first = drawn();
    frame();
    EXPECT_EQ(reused(), 1) << "the same lines were drawn again";
    EXPECT_EQ(differingPixels(image(), first), 0);
    // The rounds below write the colour and the width straight into this material and announce
    // nothing, so the cache has to notice the changed values by itself.
    auto *stroke = dynamic_cast<MeshInstanceLineMaterial *>(circle->material);
    ASSERT_NE(stroke, nullptr);
    // The changes add up from round to round. Hiding the circle comes after those that alter it,
    // since they could not be seen on a hidden circle; the view and the clear colour still show on
    // what is left.
    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"colour", [&] { stroke->color = glm::vec3(1.0f, 0.0f, 0.0f); }},
        {"width", [&] { stroke->lineWidth = 4.0f; }},
        {"moved", [&] { circle->setPosition(glm::vec3(3.0f, 0.0f, 0.0f)); }},
        {"points",
         [&] {
             std::vector<glm::vec3> points = circle->geometry->position.values;
             points[0] += glm::vec3(0.0f, 4.0f, 0.0f);
             circle->geometry->position.setData(std::move(points));
         }},
        {"hidden", [&] { circle->setVisible(false); }},
        {"view", [&] { app->camera->eye += glm::vec3(4.0f, 0.0f, 0.0f); }},
        {"clear colour", [&] { app->clearColor = glm::vec3(0.3f, 0.1f, 0.1f); }},
    };
    for (const auto &[what, change] : changes) {
        SCOPED_TRACE(what);
        frame();
        const QImage before = image();
        // With reuse working this is 2 in a round: one from the last frame of the round before, or
        // the check ahead of the loop, and one from the frame just drawn. The frame after the
        // change must leave it at 2.
        const int kept = reused();
        change();
        frame();
        const QImage changed = image();
        EXPECT_EQ(reused(), kept);
        EXPECT_GT(differingPixels(changed, before), 0) << "the change is not in the view";
        // drawn() replaces the cache, so the count against the old one is checked before this. The
        // next frame then makes the first reuse of the new cache, hence the 1 expected below.
        EXPECT_EQ(differingPixels(changed, drawn()), 0);
        frame();
        EXPECT_EQ(reused(), 1) << "unchanged again, the lines were drawn again";
        EXPECT_EQ(differingPixels(image(), changed), 0);
    }
    EXPECT_EQ(gl().glGetError(), kNoError);
}

// A frame whose models, view and target are as in the last frame keeps the G-buffer and the
// occlusion it drew instead of drawing every model into it again; whatever of them changes, the
// frame is what drawing everything gives. Two blocks make a step, whose inner corner the
// occlusion darkens.
TEST_F(ViewApp, ModelsUnchangedSinceTheLastFrameKeepTheirGbufferAndOcclusion)
{
    app->viewCube.reset();
    app->resize(kWidth, kHeight);
    Mesh *base = importBlock();
    Mesh *step = importBlock();
    ASSERT_NE(base, nullptr);
    ASSERT_NE(step, nullptr);
    base->updateBoundingBox();
    const glm::vec3 size = base->worldBoundingBox().size();
    // Lifted by the block's height and shifted by half its length: for a block of 40 x 40 x 10 the
    // position is (20, 0, 10). The upper block then stands on one half of the lower and leaves an
    // inner corner along its edge.
    step->setPosition(glm::vec3(size.x * 0.5f, 0.0f, size.z));
    frameModel(base);
    // From the side and above, so that the inner corner is in sight. The extents frameModel()
    // chose depend on the box alone and still hold.
    app->camera->eye = app->camera->target + glm::vec3(-250.0f, -300.0f, 250.0f);
    app->camera->up = glm::vec3(0, 0, 1);
    const auto kept = [&] {
        return std::count(app->framePasses.begin(), app->framePasses.end(), "gbuffer-kept") == 1;
    };
    // What drawing everything gives, with nothing kept from an earlier frame.
    const auto drawn = [&] {
        // The G-buffer and the occlusion are kept apart from each other, so both have to be
        // dropped. With only the first gone, the old occlusion could still be reused and the
        // reference would not be a fresh one.
        app->keptGbuffer = 0;
        app->aoPass->aoTarget.reset();
        frame();
        EXPECT_FALSE(kept());
        return image();
    };
    const QImage first = drawn();
    save("view_app_step_occlusion.png");
    // Frames before this one may already have counted, so only the increase by one is checked, not
    // the value itself.
    const int reused = app->aoPass->reusedOcclusion;
    frame();
    EXPECT_TRUE(kept()) << "the same models were drawn into the G-buffer again";
    EXPECT_EQ(app->aoPass->reusedOcclusion, reused + 1) << "the same occlusion was computed again";
    EXPECT_EQ(differingPixels(image(), first), 0);
    // The occlusion is in the picture: without it the step's corner is lighter.
    app->aoPass->aoStrength = 0.0f;
    frame();
    EXPECT_GT(differingPixels(image(), first), 50) << "no occlusion to keep";
    // Occlusion has to be back on before the rounds. They compare only pictures taken from here
    // on, so they do not depend on this being the very strength first was drawn with.
    app->aoPass->aoStrength = 0.65f;
    Geometry &g = *step->geometry;
    // The rounds build on each other: "shown" undoes "hidden", so the step is visible again for
    // the rounds after it. Points and normals are changed apart, because the G-buffer depends on
    // both and a check of one would miss the other.
    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"moved", [&] { step->setPosition(glm::vec3(size.x * 0.25f, 0.0f, size.z)); }},
        {"hidden", [&] { step->setVisible(false); }},
        {"shown", [&] { step->setVisible(true); }},
        {"points",
         [&] {
             std::vector<glm::vec3> points = g.position.values;
             for (glm::vec3 &p : points)
                 p.z *= 1.5f;
             g.position.setData(std::move(points));
             g.upload();
         }},
        {"normals",
         [&] {
             std::vector<glm::vec3> normals = g.normal.values;
             // Tilts the normal towards +x and makes it unit length again: (0, 0, 1) becomes about
             // (0.51, 0, 0.86). The added vector is shorter than a unit normal, so the sum cannot
             // be zero and normalize() stays defined.
             for (glm::vec3 &n : normals)
                 n = glm::normalize(n + glm::vec3(0.6f, 0.0f, 0.0f));
             g.normal.setData(std::move(normals));
             g.upload();
         }},
        {"view", [&] { app->camera->eye += glm::vec3(20.0f, 0.0f, 0.0f); }},
        {"occlusion radius", [&] { app->aoPass->radiusPixels = 8.0f; }},
        {"selected", [&] { app->scene->selectMeshes({step}, true); }},
    };
    for (const auto &[what, change] : changes) {
        SCOPED_TRACE(what);
        frame();
        const QImage before = image();
        change();
        frame();
        const QImage changed = image();
        EXPECT_GT(differingPixels(changed, before), 0) << "the change is not in the view";
        EXPECT_EQ(differingPixels(changed, drawn()), 0);
        // The frame drawn() has just made leaves new results to keep, so this one has to take them
        // over and still give the same picture.
        frame();
        EXPECT_TRUE(kept()) << "unchanged again, the models were drawn again";
        EXPECT_EQ(differingPixels(image(), changed), 0);
    }
    EXPECT_EQ(gl().glGetError(), kNoError);
}

TEST_F(ViewApp, ShowsAnImportedModelLitOverTheBackground)
{
    app->resize(kWidth, kHeight);
    Mesh *model = importBlock();
    ASSERT_NE(model, nullptr);
    frameModel(model);
    // From the side, so the faces take different light.
    app->camera->eye = app->camera->target + glm::vec3(120.0f, -160.0f, 400.0f);
    app->camera->up = glm::vec3(0, 0, 1);
    // Two frames that differ only in the model's visibility give a mask of its pixels, without any
    // need to know the background's colour or gradient.
    model->setVisible(false);
    frame();
    const QImage without = image();
    model->setVisible(true);
    frame();
    save("view_app_lit_model.png");
    const QImage with = image();
    int changed = 0;
    std::vector<int> shades;
    // A pixel belongs to the model when its colour moved by more than 12, which leaves out slight
    // differences. Its lightness is collected for the check on shading.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (colorDistance(with.pixelColor(x, y), without.pixelColor(x, y)) > 12) {
                ++changed;
                shades.push_back(with.pixelColor(x, y).lightness());
            }
    EXPECT_GT(changed, kWidth * kHeight / 20);
    // Lit: the model's pixels are not one flat colour.
    ASSERT_FALSE(shades.empty());
    // On an empty list both iterators would be end() and could not be followed, which is why the
    // list is asserted to hold something first.
    const auto [lo, hi] = std::minmax_element(shades.begin(), shades.end());
    EXPECT_GT(*hi - *lo, 20);
    EXPECT_EQ(gl().glGetError(), kNoError);
}

TEST_F(ViewApp, HoverThenClickSelectsTheModelUnderTheCursor)
{
    // The cube's corner covers the middle of so small a view.
    app->viewCube.reset();
    app->resize(kWidth, kHeight);
    Mesh *model = importBlock();
    ASSERT_NE(model, nullptr);
    frameModel(model);
    // The cursor position comes from projecting the box's centre, so the test does not depend on
    // where the import puts the model.
    const glm::vec2 p = toPixel(model->worldBoundingBox().center());
    app->onMouse(static_cast<int>(p.x), static_cast<int>(p.y), -1, -1);
    ASSERT_TRUE(settleHover());
    ASSERT_FALSE(app->hoveredMeshes.empty());
    EXPECT_TRUE(app->mouseWorldPointValid);

    click(static_cast<int>(p.x), static_cast<int>(p.y));
    EXPECT_TRUE(app->pendingClick);
    frame();
    // The click is resolved right after the hover pick, which takes place 0, and ahead of the
    // drawing, so the new selection already shows in the same frame.
    EXPECT_EQ(app->framePasses.at(1), "pending-click");
    ASSERT_EQ(app->scene->selection.size(), 1u);
    EXPECT_TRUE(app->gizmoController->visible);

    // A click on empty background clears the selection and says so.
    std::vector<std::string> heard;
    Sigs::instance()->selectMeshes.connect(
        [&](const Sigs::MeshList &m) { heard.push_back("select " + std::to_string(m.size())); });
    Sigs::instance()->selectionCleared.connect(
        [&](const Sigs::MeshList &) { heard.push_back("cleared"); });
    // frameModel() leaves a margin around the model, so a pixel in the corner of the view is
    // background.
    click(2, 2);
    frame();
    EXPECT_TRUE(app->scene->selection.empty());
    // The view's own selectMeshes handler, connected first, says "cleared"
    // before later listeners hear the (empty) selection.
    EXPECT_EQ(heard, (std::vector<std::string>{"cleared", "select 0"}));
}

// A hover pick that would draw what the answer it holds was drawn from (the same cursor, view
// and models) keeps that answer instead of drawing every model again; whatever of them changes,
// the hover and the picture are what a new pick gives.
TEST_F(ViewApp, AHoverPickOfTheSameCursorViewAndModelsKeepsItsAnswer)
{
    app->viewCube.reset();
    app->resize(kWidth, kHeight);
    Mesh *model = importBlock();
    ASSERT_NE(model, nullptr);
    frameModel(model);
    const glm::vec2 p = toPixel(model->worldBoundingBox().center());
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    const auto kept = [&] {
        // The hover pick is the first pass of a frame, so the first name tells whether it was
        // drawn or its answer kept. A suspended or not yet drawn frame has no names, hence the
        // check for empty.
        return !app->framePasses.empty() && app->framePasses.front() == "hover-pick-kept";
    };
    // Frames until the pick has answered for what the view now shows.
    const auto settle = [&] {
        // A kept pick is the sign to wait for: it means that the answer held belongs to the
        // cursor, view and models of this frame. Ten frames bound the wait, and the caller asserts
        // on the result.
        for (int i = 0; i < 10; ++i) {
            frame();
            if (kept())
                return true;
        }
        return false;
    };
    // What a pick drawn anew gives: the cursor goes away and back, and the view settles.
    const auto picked = [&] {
        // The pick at the other pixel replaces the answer held for (x, y), so coming back needs a
        // new one. Neither of the two frames may therefore report a kept pick.
        app->onMouse(x + 9, y + 9, -1, -1);
        frame();
        EXPECT_FALSE(kept());
        app->onMouse(x, y, -1, -1);
        frame();
        EXPECT_FALSE(kept());
        EXPECT_TRUE(settle());
        return std::make_pair(app->hoveredMeshes, image());
    };
    app->onMouse(x, y, -1, -1);
    ASSERT_TRUE(settle());
    ASSERT_FALSE(app->hoveredMeshes.empty());
    const std::vector<Mesh *> hovered = app->hoveredMeshes;
    const QImage first = image();
    frame();
    EXPECT_TRUE(kept()) << "the same pick was drawn again";
    EXPECT_TRUE(app->hoverValid);
    EXPECT_TRUE(app->isHoverSettled());
    EXPECT_TRUE(app->mouseWorldPointValid);
    EXPECT_EQ(app->hoveredMeshes, hovered);
    EXPECT_EQ(differingPixels(image(), first), 0);
    // Held out of the scene as the undo stack holds a deleted model.
    MeshRef removed;
    // The rounds come in pairs that take the model from under the cursor and bring it back, since
    // each round must change the hover. The last moves eye and target together, which slides the
    // view sideways without turning it.
    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"moved from under the cursor", [&] { model->setPosition(glm::vec3(500.0f, 0.0f, 0.0f)); }},
        {"moved back", [&] { model->setPosition(glm::vec3(0.0f)); }},
        {"hidden", [&] { model->setVisible(false); }},
        {"shown", [&] { model->setVisible(true); }},
        {"deleted", [&] { removed = app->scene->removeMesh(model); }},
        {"put back", [&] { EXPECT_EQ(app->scene->attachToAxisNode(model), model); }},
        {"view",
         [&] {
             app->camera->eye += glm::vec3(300.0f, 0.0f, 0.0f);
             app->camera->target += glm::vec3(300.0f, 0.0f, 0.0f);
         }},
    };
    for (const auto &[what, change] : changes) {
        SCOPED_TRACE(what);
        // Copied before the change, because the application's own list is rewritten as soon as a
        // new pick answers.
        const std::vector<Mesh *> before = app->hoveredMeshes;
        change();
        frame();
        // The answer held is of other models or another view: only a new pick tells.
        EXPECT_FALSE(kept()) << "the answer for before the change was kept";
        ASSERT_TRUE(settle());
        const std::vector<Mesh *> now = app->hoveredMeshes;
        // The settled hover and its picture are stored before picked() runs, as that moves the
        // cursor and draws picks of its own.
        const QImage shown = image();
        EXPECT_NE(now, before) << "the change is not in the hover";
        const auto [fresh, freshImage] = picked();
        EXPECT_EQ(now, fresh);
        EXPECT_EQ(differingPixels(shown, freshImage), 0);
    }
    EXPECT_EQ(gl().glGetError(), kNoError);
}

TEST_F(ViewApp, RubberBandSelectsWhatItEncloses)
{
    app->resize(kWidth, kHeight);
    Mesh *model = importBlock();
    ASSERT_NE(model, nullptr);
    frameModel(model);
    frame();
    // A press on the background, a move with no new button and a release in the opposite corner
    // make the band. A press and release at one place would be a click instead.
    app->onMouse(3, 3, 0, 1);
    app->onMouse(kWidth - 4, kHeight - 4, -1, -1);
    ASSERT_TRUE(app->rubberBand->active);
    frame();
    EXPECT_NE(std::find(app->framePasses.begin(), app->framePasses.end(), "rubber-band"),
              app->framePasses.end());
    save("view_app_rubber_band.png");
    app->onMouse(kWidth - 4, kHeight - 4, 0, 0);
    // The release only fixes the region; what it encloses is picked in a frame, so the selection
    // is read after one.
    frame();
    ASSERT_EQ(app->scene->selection.size(), 1u);
}

TEST_F(ViewApp, GizmoDragMovesTheSelectionAndRecordsOneStep)
{
    // The cube's corner covers the middle of so small a view.
    app->viewCube.reset();
    app->resize(kWidth, kHeight);
    Mesh *model = importBlock();
    ASSERT_NE(model, nullptr);
    frameModel(model);
    app->scene->selectMeshes({model}, true);
    // Selecting through the scene passes by the click handling, so the gizmo is given its target
    // and made visible by hand.
    app->gizmoController->setTargets({model});
    app->gizmoController->visible = true;
    frame();
    // Find a handle of the gizmo near its pivot.
    const glm::vec2 c = toPixel(app->gizmoController->pivot);
    int hx = -1, hy = -1;
    // Tries 32 points on rings of radius 4, 7, 10 and so on up to 88 around the pivot. 0.19635 is
    // 2 * pi / 32, so a = 8 is a quarter turn, straight below the pivot on the screen. The test on
    // hx ends both loops at the first hit.
    for (int r = 4; r < 90 && hx < 0; r += 3)
        for (int a = 0; a < 32 && hx < 0; ++a) {
            const int x = static_cast<int>(c.x + r * std::cos(a * 0.19635f));
            const int y = static_cast<int>(c.y + r * std::sin(a * 0.19635f));
            app->onMouse(x, y, -1, -1);
            // isHovered() is given only the camera and goes by the cursor, so the mouse move has
            // to come right before it.
            if (app->gizmoController->isHovered(app->camera.get())) {
                hx = x;
                hy = y;
            }
        }
    ASSERT_GE(hx, 0) << "no gizmo handle found";
    const glm::mat4 before = model->worldMatrix;
    CommandStack *stack = CommandStack::instance();
    // The stack is shared by the whole process. Emptied here, its size at the end counts this drag
    // alone.
    stack->clear();
    int modified = 0;
    // A signal adds 1 with the flag false and 100 with it true, so one number tells later both how
    // many came and that none had the flag set.
    Sigs::instance()->selectionModified.connect(
        [&](const Sigs::MeshList &, bool flag) { modified += flag ? 100 : 1; });
    app->onMouse(hx, hy, 0, 1);
    EXPECT_TRUE(app->gizmoDragging);
    frame();
    // Five moves of (8, 5) pixels end at (40, 25), which is where the button is released below, so
    // the release adds no movement of its own.
    for (int i = 1; i <= 5; ++i) {
        app->onMouse(hx + 8 * i, hy + 5 * i, -1, -1);
        frame();
    }
    save("view_app_gizmo_drag.png");
    // The gizmo tells of every frame that moved the model, the release once more.
    const int duringDrag = modified;
    EXPECT_GT(duringDrag, 0);
    app->onMouse(hx + 40, hy + 25, 0, 0);
    EXPECT_FALSE(app->gizmoDragging);
    EXPECT_NE(model->worldMatrix, before);
    // The drag moved the model over several frames but must be undone in one go, so a single
    // command stands for the whole way from press to release.
    EXPECT_EQ(stack->undoList.size(), 1u);
    EXPECT_EQ(modified, duringDrag + 1) << "each with the flag false";
    EXPECT_EQ(app->scene->selection.size(), 1u);
}

TEST_F(ViewApp, ResizingToNothingAndBackLeavesFiniteMatricesAndNoGlError)
{
    app->resize(kWidth, kHeight);
    ASSERT_NE(importBlock(), nullptr);
    frame();
    // A frame is drawn at zero size as well, because that is where a width or height of 0 would
    // reach the matrices and the render targets.
    app->resize(0, 0);
    frame();
    EXPECT_TRUE(finiteMatrix(app->camera->projectionMatrix()));
    EXPECT_TRUE(finiteMatrix(app->camera->viewMatrix()));
    app->resize(kWidth, kHeight);
    frame();
    EXPECT_TRUE(finiteMatrix(app->camera->projectionMatrix()));
    EXPECT_EQ(gl().glGetError(), kNoError);
    // The target has to follow the view back up from zero and not stay at the size of the frame
    // before.
    EXPECT_EQ(app->gbufferTarget->width, kWidth);
}

TEST_F(ViewApp, CaptureDrawsTheNamedMeshesAndIsOneShot)
{
    Mesh *model = importBlock();
    ASSERT_NE(model, nullptr);
    // With nothing to draw the result is a null image, not a picture of the bare background, so a
    // caller can tell the two apart. An empty list and a list without a match are treated alike.
    EXPECT_TRUE(app->renderCapture({}, 64, 64, 1, true).isNull());
    EXPECT_TRUE(app->renderCapture({"no such mesh"}, 64, 64, 1, true).isNull());
    int calls = 0;
    QImage shot;
    // The request is answered from within a later frame. The copy of the QImage shares or keeps
    // the pixels, so shot stays usable after the callback has returned, and the second frame below
    // shows that the request is not served again.
    app->requestCapture({model->id}, 64, 64, 2, [&](const QImage &image) {
        ++calls;
        shot = image;
    });
    frame();
    frame();
    EXPECT_EQ(calls, 1);
    ASSERT_FALSE(shot.isNull());
    const QColor background = QColor::fromRgbF(app->clearColor.r, app->clearColor.g,
                                               app->clearColor.b);
    EXPECT_GT(colorDistance(shot.pixelColor(32, 32), background), 30);
    EXPECT_EQ(gl().glGetError(), kNoError);
}

// Names of live GL framebuffers, textures and renderbuffers below a bound a
// little above the next free name of each kind, so a leaked one shows.
struct GlNames
{
    // GL numbers each kind of object separately, so texture 3 and framebuffer 3 are different
    // objects and the names are kept in three sets.
    std::set<GLuint> framebuffers, textures, renderbuffers;
    bool operator==(const GlNames &o) const
    {
        return framebuffers == o.framebuffers && textures == o.textures &&
               renderbuffers == o.renderbuffers;
    }
};

// Generates a name of each kind to see how far the names reach, deletes them at once and asks GL
// about the names around them. If 20 is the next free texture name, 1 to 83 are tested. This
// relies on names being given out from the low end, as a leaked object far above the bound would
// go unseen.
GlNames liveGlNames(QOpenGLExtraFunctions &f)
{
    GLuint fbo = 0, texture = 0, renderbuffer = 0;
    f.glGenFramebuffers(1, &fbo);
    f.glGenTextures(1, &texture);
    f.glGenRenderbuffers(1, &renderbuffer);
    f.glDeleteFramebuffers(1, &fbo);
    f.glDeleteTextures(1, &texture);
    f.glDeleteRenderbuffers(1, &renderbuffer);
    GlNames names;
    // Starts at 1 because 0 never names an object. A name that was only generated and not yet
    // bound does not count as a framebuffer, and the same holds for the other two kinds.
    for (GLuint n = 1; n < fbo + 64; ++n)
        if (f.glIsFramebuffer(n))
            names.framebuffers.insert(n);
    for (GLuint n = 1; n < texture + 64; ++n)
        if (f.glIsTexture(n))
            names.textures.insert(n);
    for (GLuint n = 1; n < renderbuffer + 64; ++n)
        if (f.glIsRenderbuffer(n))
            names.renderbuffers.insert(n);
    return names;
}

TEST_F(ViewApp, CaptureDrawsTheModelAtTheAskedSizeAndFreesItsTargetOnEveryPath)
{
    Mesh *model = importBlock();
    ASSERT_NE(model, nullptr);
    app->resize(kWidth, kHeight);
    frame();
    // The first capture may build what every later draw reuses (programs, buffers).
    app->renderCapture({model->id}, 32, 32, 2, false);
    // Fixes the binding that the captures below are compared with: whatever framebuffer a capture
    // draws into, this one has to be bound again afterwards.
    target->bind();
    const GlNames before = liveGlNames(gl());
    GLint boundBefore = 0;
    gl().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &boundBefore);
    const QColor background =
        QColor::fromRgbF(app->clearColor.r, app->clearColor.g, app->clearColor.b);

    struct Case
    {
        std::vector<std::string> names;
        int width, height, mode;
        bool tight, drawn;
    };
    // The first rows cover modes 0 to 2, with and without the tight flag, and show that one known
    // name beside an unknown one is enough. The rest must give nothing: only an unknown name, no
    // name, a zero width and a negative height.
    const Case cases[] = {
        {{model->id}, 96, 64, 1, false, true},
        {{model->id}, 64, 96, 2, true, true},
        {{model->id}, 80, 80, 0, false, true},
        {{model->id, "no such mesh"}, 48, 40, 2, false, true},
        {{"no such mesh"}, 64, 64, 2, false, false},
        {{}, 64, 64, 2, false, false},
        {{model->id}, 0, 64, 2, false, false},
        {{model->id}, 64, -1, 2, false, false},
    };
    int index = 0;
    for (const Case &c : cases) {
        // The index is raised here, so further down it is already one ahead: a failure in the
        // first case is traced as 0, while its picture is saved with the number 1.
        SCOPED_TRACE(index++);
        // Repeated captures must not pile up GL objects.
        for (int round = 0; round < 3; ++round) {
            const QImage shot = app->renderCapture(c.names, c.width, c.height, c.mode, c.tight);
            EXPECT_EQ(gl().glGetError(), kNoError);
            GLint bound = 0;
            gl().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
            // Checked for the failing cases as well, since a path that returns early has to leave
            // the caller's framebuffer bound just like the others.
            EXPECT_EQ(bound, boundBefore);
            if (!c.drawn) {
                EXPECT_TRUE(shot.isNull());
                // The remaining rounds still run for such a case, so objects leaked on a failing
                // path would pile up and show in the comparison at the end.
                continue;
            }
            ASSERT_EQ(shot.size(), QSize(c.width, c.height));
            // Model pixels differ from the background; lit ones are shaded grey, neither
            // black nor burnt out (a matcap sampled from a dead texture name gives those).
            int modelPixels = 0, litPixels = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor p = shot.pixelColor(x, y);
                    // Alpha is 0 where no model was drawn, so the model's pixels are told by it
                    // and not by a colour that a shaded face might share with the background.
                    if (p.alpha() == 0)
                        continue;
                    ++modelPixels;
                    litPixels += p.value() > 60 && p.value() < 250;
                }
            // More than nine tenths have to be lit: with 1000 model pixels at least 901. The rest
            // leaves room for edges and dark corners.
            EXPECT_GT(litPixels, modelPixels * 9 / 10);
            // The block fills the middle, not the whole picture.
            EXPECT_EQ(shot.pixelColor(c.width / 2, c.height / 2).alpha(), 255);
            // The background keeps its colour although it is fully transparent, so a viewer that
            // ignores alpha still shows the expected shade.
            EXPECT_EQ(shot.pixelColor(0, 0),
                      QColor(background.red(), background.green(), background.blue(), 0));
            // Bounds the block's size in the picture from both sides. For 96 x 64 it must cover
            // more than 768 of the 6144 pixels, but not all of them.
            EXPECT_GT(modelPixels, shot.width() * shot.height() / 8);
            EXPECT_LT(modelPixels, shot.width() * shot.height());
            if (round == 0)
                shot.save(QCoreApplication::applicationDirPath() +
                          QStringLiteral("/view_app_capture_%1.png").arg(index));
        }
    }
    target->bind();
    // Compares sets of names and not counts, so an object that was deleted while another was left
    // behind is noticed too.
    EXPECT_EQ(liveGlNames(gl()), before);
    EXPECT_EQ(gl().glGetError(), kNoError);
}

// A view opened on a scene that already has its coordinate node (as after a recovery at start,
// before the work area was first shown) used to hang a yellow square of its own under the node,
// flickering against the models at the table's height and saved with the project. Such a view
// draws the restored scene as the view that saw it built, and saves nothing of its own.
TEST_F(ViewApp, AViewOpenedOnARestoredSceneDrawsItAsTheSavedOne)
{
    app->resize(kWidth, kHeight);
    Mesh *block = importBlock();
    ASSERT_NE(block, nullptr);
    frameModel(block);
    const std::string blockName = block->name;
    // Copied by value, because the camera goes with the first application before its view is
    // needed for the second.
    const Camera seen = *app->camera;
    frame();
    frame();
    const QImage saved = image();
    save("restored_scene_saved.png");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path =
        QFile::encodeName(dir.filePath(QStringLiteral("scene.bin"))).toStdString();
    ASSERT_TRUE(app->saveScene(path));
    // The first application goes before the second is made, so the two never exist together and
    // Application::instance() has one to name.
    target->bind();
    app.reset();

    auto restored = std::make_unique<Scene>();
    ASSERT_TRUE(restored->loadSceneFile(path));
    // As the work area does after a load: the first node is the current one.
    ASSERT_FALSE(restored->axisNodes().empty());
    restored->currentAxisNodeUuid = restored->axisNodes().front()->id;
    app = std::make_unique<Application>(kWidth, kHeight, 0, restored.get());
    app->resize(kWidth, kHeight);
    Camera &cam = *app->camera;
    // The fields that make up the view are copied one by one, so the new camera keeps whatever
    // else its own application has set in it.
    cam.eye = seen.eye;
    cam.target = seen.target;
    cam.up = seen.up;
    cam.left = seen.left;
    cam.right = seen.right;
    cam.top = seen.top;
    cam.bottom = seen.bottom;
    // The same two frames as before the save, so both pictures are taken at the same stage of a
    // view's life.
    frame();
    frame();
    const QImage shown = image();
    save("restored_scene_shown.png");
    int differing = 0, yellow = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const QColor a = saved.pixelColor(x, y), b = shown.pixelColor(x, y);
            // A colour distance up to 24 passes as equal, and below fewer than one pixel in 200
            // may exceed it. Yellow is counted apart and must be absent, since a small square
            // could hide within that share.
            differing += colorDistance(a, b) > 24;
            yellow += b.red() > 180 && b.green() > 180 && b.blue() < 100;
        }
    EXPECT_EQ(yellow, 0);
    EXPECT_LT(differing, kWidth * kHeight / 200) << "see restored_scene_shown.png";

    // Saved again, the scene holds the same models as before.
    const std::string again =
        QFile::encodeName(dir.filePath(QStringLiteral("again.bin"))).toStdString();
    ASSERT_TRUE(app->saveScene(again));
    Scene reread;
    ASSERT_TRUE(reread.loadSceneFile(again));
    ASSERT_FALSE(reread.axisNodes().empty());
    std::vector<std::string> names;
    // Whatever the view had hung under the node would have been written with it and would turn up
    // here beside the block.
    for (Mesh *m : reread.axisNodes().front()->children)
        names.push_back(m->name);
    EXPECT_EQ(names, std::vector<std::string>({blockName}));
    // The application only has a pointer to the restored scene, which this function owns. It is
    // destroyed here because TearDown() would do so after the scene had already gone out of scope.
    target->bind();
    app.reset();
}

TEST_F(ViewApp, ImportWithLiftRaisesByHalfTheGridHeight)
{
    const QString path = fenrik::test::testDataPath(QStringLiteral("render/step_block.stl"));
    // The last argument asks for the lift. importBlock() passes false there, so the import is
    // called directly.
    app->importModels(QFile::encodeName(path).toStdString(), 0, true);
    Mesh *model = app->scene->currentAxisNode()->children.back();
    // Plain models keep their kind 1 and are not lifted.
    if (model->kind & 1)
        EXPECT_FLOAT_EQ(model->localMatrix[3].z, 0.0f);
    else
        EXPECT_FLOAT_EQ(model->localMatrix[3].z, 5.0f);
}

TEST_F(ViewApp, AnImportedPictureFillsTheEditStateAndItsTextureReadsBackGrey)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Small and without symmetry: one corner differs in colour, so a picture turned or mirrored on
    // its way to the texture would be noticed.
    QImage colour(4, 2, QImage::Format_ARGB32);
    colour.fill(QColor(200, 100, 50));
    colour.setPixelColor(0, 0, QColor(0, 0, 255));
    const QString path = dir.filePath(QStringLiteral("colour.png"));
    ASSERT_TRUE(colour.save(path));
    app->resize(kWidth, kHeight);
    ASSERT_EQ(app->importModels(QFile::encodeName(path).toStdString(), 0, false).size(), 1u);
    ASSERT_NE(app->imageEditState, nullptr);
    EXPECT_EQ(app->imageEditState->sourceImage.pixelColor(1, 1), QColor(200, 100, 50));
    Mesh *picture = app->scene->currentAxisNode()->children.back();
    frameModel(picture);
    frame();
    auto *material = dynamic_cast<MeshBasicMaterial *>(picture->material);
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->texture(), nullptr) << "the draw makes the texture read back here";
    // The texture exists only after the picture has been drawn, so this cannot come before
    // frame().
    const QImage shown = meshTextureToImage(picture);
    ASSERT_EQ(shown.size(), QSize(4, 2));
    // Grey 124 of the colour, 29 of the blue corner, which stays top left.
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(124, 124, 124));
    // Both values fit the luma weights 0.299, 0.587 and 0.114: the colour (200, 100, 50) gives
    // 59.8 + 58.7 + 5.7, about 124, and pure blue gives 0.114 * 255, about 29.
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(29, 29, 29));
    save("view_app_picture.png");
}

// Traced outlines drawn over the imported picture: the preview in red just above it, the
// dashed Bézier outline in green, the final outlines in the contour colour in its plane, shown
// with the picture hidden. A generated drawing, and an installed photo
// when there is one.
TEST_F(ViewApp, TracedOutlinesShowOverTheImportedPicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage drawing(240, 160, QImage::Format_RGB888);
    drawing.fill(Qt::white);
    {
        QPainter p(&drawing);
        p.setPen(Qt::NoPen);
        // A dark rectangle, a ring made of a grey disc with a white one on top, and a triangle:
        // separate shapes, one of them with a hole, so that outer and inner outlines both occur.
        p.fillRect(20, 20, 70, 50, QColor(30, 30, 30));
        p.setBrush(QColor(80, 80, 80));
        p.drawEllipse(QPoint(160, 90), 55, 55);
        p.setBrush(Qt::white);
        p.drawEllipse(QPoint(160, 90), 25, 25);
        p.setBrush(QColor(20, 20, 20));
        p.drawPolygon(QPolygon({QPoint(20, 140), QPoint(60, 90), QPoint(100, 140)}));
    }
    struct Shot
    {
        QString path;
        const char *preview;
        const char *final;
        const char *outline;
    };
    std::vector<Shot> shots;
    const QString drawingPath = dir.filePath(QStringLiteral("drawing.png"));
    ASSERT_TRUE(drawing.save(drawingPath));
    shots.push_back({drawingPath, "view_app_trace_preview.png", "view_app_trace_final.png",
                     "view_app_trace_outline.png"});
    const QString photo = QStringLiteral("/usr/share/opencascade/data/images/nut.bmp");
    if (QFile::exists(photo))
        shots.push_back({photo, "view_app_trace_photo_preview.png",
                         "view_app_trace_photo_final.png", "view_app_trace_photo_outline.png"});
    app->resize(kWidth, kHeight);
    // Current as the work area keeps it: the scene draws the current node's outlines after the
    // other nodes' models, over the pictures.
    ASSERT_TRUE(app->scene->setCurrentAxisNode(app->scene->currentAxisNodeUuid));
    app->scene->contourGroupColor = glm::vec3(0.0f, 0.3f, 1.0f);
    // Reads the target once for the whole count, so it sees what the last frame() left and has to
    // be called again after another.
    const auto count = [this](const std::function<bool(const QColor &)> &test) {
        const QImage shown = image();
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                n += test(shown.pixelColor(x, y));
        return n;
    };
    // The three tests exclude each other: red needs a red value above 180 where the other two need
    // it below 90, and green needs blue below 90 where blue needs it above 180. No pixel is
    // counted twice.
    const auto isRed = [](const QColor &c) {
        return c.red() > 180 && c.green() < 90 && c.blue() < 90;
    };
    const auto isGreen = [](const QColor &c) {
        return c.green() > 150 && c.red() < 90 && c.blue() < 90;
    };
    // Green may go up to 149 here because the contour colour set above is not pure blue: its green
    // part of 0.3 is about 77 of 255.
    const auto isBlue = [](const QColor &c) {
        return c.blue() > 180 && c.red() < 90 && c.green() < 150;
    };
    for (const Shot &shot : shots) {
        SCOPED_TRACE(shot.path.toStdString());
        ASSERT_EQ(app->importModels(QFile::encodeName(shot.path).toStdString(), 0, false).size(),
                  1u);
        Mesh *picture = app->scene->currentAxisNode()->children.back();
        frameModel(picture);
        // Off to the left, clear of the view cube in the upper right.
        Camera &cam = *app->camera;
        // Moving the camera's window to the right moves the picture to the left. A window of -50
        // .. 50 is shifted by 16 to -34 .. 66, and its width, so the scale, stays the same.
        const float shift = (cam.right - cam.left) * 0.16f;
        cam.left += shift;
        cam.right += shift;
        frame();
        // The picture, the axes or the cube may have such colours already, so the later checks
        // look at the increase over these counts.
        const int redBefore = count(isRed), blueBefore = count(isBlue),
                  greenBefore = count(isGreen);
        ImageEditState &state = *app->imageEditState;
        const QStringList preview = traceImageMeshPreview(state, app->scene, picture, 0, 100,
                                                          QColor(255, 0, 0), true, 1.0, 0.0);
        ASSERT_EQ(preview.size(), 1);
        frame();
        save(shot.preview);
        EXPECT_GT(count(isRed), redBefore + 200) << "see " << shot.preview;
        // Has to go before the final outlines are checked, as that check expects exactly as many
        // red pixels as there were before the preview.
        state.removeTraceMeshes(app->scene, preview);
        // The Bézier-fitted outline, dashed, on the picture.
        buildImageOutlineMesh(&state, app->scene, picture, 0, 100, QColor(0, 200, 0));
        frame();
        save(shot.outline);
        EXPECT_GT(count(isGreen), greenBefore + 100) << "see " << shot.outline;
        removeImageOutline(picture);
        const QStringList outlines =
            traceImageMeshes(state, app->scene, picture, 0, 100, QColor(), 1.0, 0.0);
        // The drawing has four outlines: the rectangle, the triangle and the two edges of the
        // ring. The bound is looser because the photo goes through the same check.
        EXPECT_GE(outlines.size(), 3);
        // The final outlines lie in the picture's plane; the work area hides a traced picture.
        picture->visible = false;
        frame();
        save(shot.final);
        EXPECT_EQ(count(isRed), redBefore) << "the preview is gone; see " << shot.final;
        EXPECT_GT(count(isBlue), blueBefore + 200) << "see " << shot.final;
        // Outlines and picture leave the scene so that the next round counts its colours against a
        // view without them.
        state.removeTraceMeshes(app->scene, outlines);
        app->scene->removeMesh(picture);
    }
}

TEST_F(ViewApp, ClosestPathPointOfNothingIsEmpty)
{
    // With no mesh to search, the names are empty and the vectors zero, so a caller has to look at
    // the name or uuid before it uses the point.
    const PathPointInfo info = app->closestPathPointInfo(nullptr, glm::vec3(1.0f), nullptr);
    EXPECT_TRUE(info.name.empty());
    EXPECT_TRUE(info.uuid.empty());
    EXPECT_EQ(info.closest, glm::vec3(0.0f));
    EXPECT_EQ(info.direction, glm::vec3(0.0f));
}

TEST_F(ViewApp, WheelZoomsAndNotifies)
{
    std::vector<std::string> said;
    app->messageCallback = [&](const std::string &t) { said.push_back(t); };
    const float width = app->camera->right - app->camera->left;
    // 120 is what Qt reports for one notch of a usual mouse wheel. Turned this way it zooms in: an
    // orthographic camera sees a narrower piece of the world, and the message is sent once.
    app->onWheel(120);
    EXPECT_LT(app->camera->right - app->camera->left, width);
    EXPECT_EQ(said, std::vector<std::string>{"zoom"});
}

// The rubber band's pick region.
struct RegionCase
{
    std::string name;
    glm::vec2 from, to; // pixels, y from the bottom, in a 1000 x 800 view
    // What pickRegion() has to return: true for a band so thin that it counts as a click.
    bool click;
    // The expected region in pixels; z is not compared.
    glm::vec3 origin, size;
};

class RubberBandRegion : public GlTest, public ::testing::WithParamInterface<RegionCase>
{
};

TEST_P(RubberBandRegion, TellsClicksFromBoxes)
{
    const RegionCase &c = GetParam();
    MouseTrackRect band;
    // Maps the case's pixels to -1 .. 1 as the band expects them: x = 400 of 1000 becomes -0.2 and
    // y = 400 of 800 becomes 0. The size has to be the one given to pickRegion() below, or the
    // pixels would not come back.
    auto ndc = [](const glm::vec2 &p) {
        return glm::vec3(p.x / 1000.0f * 2.0f - 1.0f, p.y / 800.0f * 2.0f - 1.0f, 0.0f);
    };
    band.begin(ndc(c.from));
    band.finish(ndc(c.to));
    glm::vec3 origin, size;
    EXPECT_EQ(band.pickRegion(1000, 800, origin, size), c.click);
    EXPECT_NEAR(origin.x, c.origin.x, 1e-3);
    EXPECT_NEAR(origin.y, c.origin.y, 1e-3);
    EXPECT_NEAR(size.x, c.size.x, 1e-3);
    EXPECT_NEAR(size.y, c.size.y, 1e-3);
    EXPECT_FALSE(band.active);
    // finish() puts the lower end into start, whichever way the band was drawn. Nothing is said of
    // x, which need not be in order.
    EXPECT_LE(band.start.y, band.end.y);
}

// A side shorter than 7 pixels is widened to 7, and such a region is centred on the start: 500 -
// 3.5 = 496.5 for the single point. The flat band keeps its width of 200 and gets the height 7, so
// it begins at 400 - 100 = 300 and 400 - 3.5 = 396.5. A real box is returned as drawn, from its
// lower left corner.
INSTANTIATE_TEST_SUITE_P(
    Cases, RubberBandRegion,
    ::testing::Values(
        RegionCase{"same point", {500, 400}, {500, 400}, true, {496.5f, 396.5f, 0}, {7, 7, 0}},
        RegionCase{"long and flat", {400, 400}, {600, 405}, true, {300, 396.5f, 0}, {200, 7, 0}},
        RegionCase{"box", {100, 100}, {300, 200}, false, {100, 100, 0}, {200, 100, 0}},
        RegionCase{"box dragged down", {300, 200}, {100, 100}, false, {100, 100, 0},
                   {200, 100, 0}}),
    [](const ::testing::TestParamInfo<RegionCase> &param) {
        // GoogleTest takes only letters, digits and underscores in these names, while the case
        // names contain spaces.
        return fenrik::test::caseName(param.param.name);
    });

TEST_F(GlTest, RubberBandFinishPutsTheLowerCornerFirst)
{
    MouseTrackRect band;
    band.begin(glm::vec3(0.0f, 0.5f, 0.0f));
    band.finish(glm::vec3(0.2f, -0.5f, 0.0f));
    EXPECT_TRUE(band.draggedDown);
    // The two ends are exchanged whole and not coordinate by coordinate, so start now has the
    // larger x. Code that needs the left edge has to sort x itself.
    EXPECT_EQ(band.start, glm::vec3(0.2f, -0.5f, 0.0f));
    EXPECT_EQ(band.end, glm::vec3(0.0f, 0.5f, 0.0f));
    // -1 .. 1 is mapped to 0 .. 100 and 0 .. 80 with y still pointing up, and z is dropped: the 5
    // given here comes back as 0.
    EXPECT_EQ(band.toScreen(glm::vec3(-1, -1, 5), 100, 80), glm::vec3(0.0f));
    EXPECT_EQ(band.toScreen(glm::vec3(1, 1, 5), 100, 80), glm::vec3(100, 80, 0));
}

} // namespace

namespace {

// The widget pixel of a point of the view cube.
glm::ivec2 cubePixel(const Camera &camera, const glm::vec3 &p)
{
    // Projects with the cube's own matrices and not the scene's, as the cube is drawn in a small
    // viewport of its own.
    const glm::vec4 clip = CustomCubeGizmo::cubeProjectionMatrix(camera) *
                           CustomCubeGizmo::cubeViewMatrix(camera) * glm::vec4(p, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    const glm::vec4 &c = camera.cubeViewport;
    const float x = c.x + (ndc.x * 0.5f + 0.5f) * c.z;
    const float yUp = c.y + (ndc.y * 0.5f + 0.5f) * c.w;
    // The viewport is measured from the bottom of the view and mouse events from the top: in a
    // view 400 high, yUp = 0 is row 399. Rounding to the nearest pixel keeps the point on small
    // parts such as corners.
    return {static_cast<int>(std::lround(x)),
            static_cast<int>(std::lround(camera.height - 1.0f - yUp))};
}

TEST_F(ViewApp, ViewCubeCornerClickTurnsTheCameraAndPicksNothing)
{
    app->resize(kWidth, kHeight);
    Camera &cam = *app->camera;
    EXPECT_EQ(cam.cubeViewport.x, kWidth - 129.0f);
    // The corner facing the default camera.
    const int corner = 22;
    const glm::ivec2 p = cubePixel(cam, CustomCubeGizmo::partCentre(corner));
    // hitTest() is given only the camera and goes by the last mouse position, so the move has to
    // come first.
    app->onMouse(p.x, p.y, -1, -1);
    EXPECT_EQ(app->viewCube->hitTest(&cam), corner);
    frame();
    save("view_cube_hover.png");
    // The hovered corner is drawn in the highlight colour.
    const QColor hovered = pixel(p.x, p.y);
    EXPECT_GT(hovered.red(), hovered.blue() + 60);

    app->onMouse(p.x, p.y, 0, 1);
    // A release one pixel off in both directions still counts as a click on the cube; the next
    // test shows that three pixels do not.
    app->onMouse(p.x + 1, p.y + 1, 0, 0);
    EXPECT_FALSE(app->pendingClick);
    frame();
    // The camera has to stand on the line from the target through the clicked corner, so the two
    // unit vectors are compared and the distance is left out.
    const glm::vec3 dir = glm::normalize(cam.eye - cam.target);
    EXPECT_NEAR(glm::distance(dir, glm::normalize(CustomCubeGizmo::partCentre(corner))), 0.0f,
                1e-4);
    EXPECT_EQ(cam.up, glm::vec3(0, 0, 1));
    EXPECT_TRUE(app->scene->selection.empty());
    EXPECT_EQ(gl().glGetError(), kNoError);
}

TEST_F(ViewApp, ViewCubeTopFaceLooksDownAndADragIsNoClick)
{
    app->resize(kWidth, kHeight);
    Camera &cam = *app->camera;
    // Turn to a corner first so the top face is in sight.
    CustomCubeGizmo::setViewDirection(cam, glm::normalize(glm::vec3(1, -1, 1)));
    // Worked out after the turn, because the pixel of a cube part changes with the camera.
    const glm::ivec2 top = cubePixel(cam, CustomCubeGizmo::partCentre(1));
    app->onMouse(top.x, top.y, -1, -1);
    ASSERT_EQ(app->viewCube->hitTest(&cam), 1);

    // Three pixels apart: consumed, but no click.
    const glm::vec3 eyeBefore = cam.eye;
    app->onMouse(top.x, top.y, 0, 1);
    app->onMouse(top.x + 3, top.y, 0, 0);
    app->onMouse(top.x, top.y, -1, -1);
    frame();
    // The cube takes the press for itself even when it does not end as a click, so nothing in the
    // scene behind it is picked.
    EXPECT_FALSE(app->pendingClick);
    EXPECT_EQ(cam.eye, eyeBefore);

    app->onMouse(top.x, top.y, 0, 1);
    app->onMouse(top.x, top.y, 0, 0);
    frame();
    EXPECT_NEAR(glm::distance(glm::normalize(cam.eye - cam.target), glm::vec3(0, 0, 1)), 0.0f,
                1e-5);
    // When looking straight down, z is parallel to the line of sight and cannot say which way is
    // up, so y takes its place.
    EXPECT_EQ(cam.up, glm::vec3(0, 1, 0));
    // Orthographic: the full home distance.
    EXPECT_NEAR(glm::length(cam.eye - cam.target), glm::length(cam.homeEye - cam.homeTarget),
                1e-2);
}

TEST(ViewCubeCamera, PerspectiveClicksComeCloser)
{
    Camera cam(800, 600, true, glm::vec3(0, -100, 100), glm::vec3(0), glm::vec3(0, 0, 1));
    cam.homeEye = glm::vec3(0, -100, 0);
    cam.homeTarget = glm::vec3(0);
    CustomCubeGizmo::setViewDirection(cam, glm::vec3(1, 0, 0));
    // The target is the origin, so the eye's length is its distance. A perspective camera ends 16
    // away where the home distance is 100, while the orthographic one above keeps the full
    // distance.
    EXPECT_NEAR(glm::length(cam.eye), 16.0f, 1e-4);
    EXPECT_EQ(cam.up, glm::vec3(0, 0, 1));
}

} // namespace

namespace {

int orangePixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Asks for strong red with green clearly above blue. (255, 165, 0) counts; a bright
            // grey does not, its channels being equal, nor does pure red, whose green is not above
            // its blue.
            if (c.red() > 200 && c.red() - c.blue() > 50 && c.green() > c.blue() + 20)
                ++n;
        }
    return n;
}

TEST_F(ViewApp, SelectedModelsGetAHaloOutsideTheirSilhouette)
{
    app->viewCube.reset();
    app->resize(kWidth, kHeight);
    Mesh *model = importBlock();
    ASSERT_NE(model, nullptr);
    frameModel(model);
    frame();
    // With the cube gone and nothing selected no pixel may pass for orange, so those counted after
    // the selection come from the selection.
    EXPECT_EQ(orangePixels(image()), 0);
    app->scene->selectMeshes({model}, true);
    frame();
    save("view_app_outline.png");
    EXPECT_GT(orangePixels(image()), 100);
    // The middle of the model stays the model's colour.
    const QColor middle = pixel(kWidth / 2, kHeight / 2);
    // The model is close to grey, so a red far above blue in the middle would mean that the halo
    // had been filled in instead of following the outline.
    EXPECT_LT(middle.red() - middle.blue(), 20);
    EXPECT_EQ(gl().glGetError(), kNoError);
}

} // namespace

namespace {

TEST_F(ViewApp, AntiAliasingPassIsBuiltFromTheInstalledShadersAndSmoothsAnEdge)
{
    ASSERT_TRUE(app->fxaaProgram->isValid());
    // A hard diagonal edge, black below white, as the pass's input.
    QImage edge(kWidth, kHeight, QImage::Format_RGBA8888);
    // White where x is more than 1.5 * y: in row 100 from pixel 151 on. The input holds only 0 and
    // 255, so a grey in the result can only come from the pass.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            edge.setPixelColor(x, y, x * 2 > y * 3 ? Qt::white : Qt::black);
    GLuint texture = 0;
    gl().glGenTextures(1, &texture);
    gl().glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter wants mipmaps. With only level 0 loaded the texture would be
    // incomplete and would be sampled as black.
    gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Format_RGBA8888 holds its bytes in the order that GL_RGBA with GL_UNSIGNED_BYTE reads, and
    // rows of four-byte pixels need no padding, so the picture can be passed as it is.
    gl().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      edge.constBits());
    app->resize(kWidth, kHeight);
    app->postPass->inputTextures["tDiffuse"] = {texture, GL_TEXTURE_2D};
    target->bind();
    gl().glViewport(0, 0, kWidth, kHeight);
    gl().glDisable(GL_DEPTH_TEST);
    app->postPass->draw(app->camera.get());
    save("view_app_fxaa.png");
    int between = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int v = pixel(x, y).red();
            // Counts the levels 21 to 234; values nearer to black or white pass as untouched.
            between += v > 20 && v < 235;
        }
    EXPECT_GT(between, 50);
    EXPECT_EQ(gl().glGetError(), kNoError);
    gl().glDeleteTextures(1, &texture);
}

} // namespace

namespace {

TEST_F(ViewApp, TextComesFromTheInstalledFontAndDraws)
{
    TextRenderer &text = TextRenderer::instance();
    ASSERT_TRUE(text.fontLoaded());
    // Asserted before at('A') below, which would throw if the glyph were absent.
    ASSERT_EQ(text.glyphs.count('A'), 1u);
    EXPECT_GT(text.glyphs.at('A').size.y, 20);
    target->bind();
    clear(QColor(0, 0, 0));
    text.setViewport(kWidth, kHeight);
    text.renderText("Fenrik", 10.0f, 100.0f, 1.0f, glm::vec3(1.0f));
    save("view_app_text.png");
    int lit = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            lit += pixel(x, y).red() > 128;
    EXPECT_GT(lit, 300);
    // A byte without a glyph draws nothing and does not move the pen.
    glm::vec3 pen(0.0f);
    // -56 is the byte 200, outside ASCII. pen is passed by reference and moves on as text is
    // drawn, so its staying at zero shows that the byte was skipped.
    text.renderText3D(app->camera.get(), std::string(1, static_cast<char>(-56)), pen,
                      glm::vec3(1, 0, 0), glm::vec3(0, 0, 1), glm::vec3(1.0f));
    EXPECT_EQ(pen, glm::vec3(0.0f));
    EXPECT_EQ(gl().glGetError(), kNoError);
}

} // namespace

namespace {

TEST_F(ViewApp, MoveModeClicksStartAndFinishAMove)
{
    app->viewCube.reset();
    app->resize(kWidth, kHeight);
    Mesh *model = importBlock();
    ASSERT_NE(model, nullptr);
    frameModel(model);
    app->scene->selectMeshes({model}, true);
    std::vector<std::string> heard;
    Sigs::instance()->moveStarted.connect([&](Mesh *m) { heard.push_back("start " + m->name); });
    Sigs::instance()->moveFinished.connect([&](Mesh *m) { heard.push_back("end " + m->name); });
    const glm::vec2 p = toPixel(model->worldBoundingBox().center());
    // In mode 1 a click starts the move of the mesh it hits. That mesh becomes pickExcludedMesh,
    // so the next pick sees what lies beneath it.
    app->selectionMode = 1;
    click(static_cast<int>(p.x), static_cast<int>(p.y));
    frame();
    EXPECT_EQ(app->scene->pickExcludedMesh, model);
    // In mode 2 the click ends the move wherever it lands. The mode goes back to 0 and the
    // excluded mesh is let go, or it could not be picked again.
    app->selectionMode = 2;
    click(static_cast<int>(p.x), static_cast<int>(p.y));
    frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"start " + model->name, "end " + model->name}));
    EXPECT_EQ(app->selectionMode, 0);
    EXPECT_EQ(app->scene->pickExcludedMesh, nullptr);
    // The selection itself is left alone.
    EXPECT_EQ(app->scene->selection, std::vector<Mesh *>{model});
}

} // namespace

namespace {

TEST_F(ViewApp, LoadingASceneDropsTheGizmoTargetsAndHoverOfTheOldMeshes)
{
    app->viewCube.reset();
    app->resize(kWidth, kHeight);
    Mesh *model = importBlock();
    ASSERT_NE(model, nullptr);
    frameModel(model);
    QTemporaryDir dir;
    const std::string file = QFile::encodeName(dir.filePath("scene.bin")).toStdString();
    ASSERT_TRUE(app->saveScene(file));
    const glm::vec2 p = toPixel(model->worldBoundingBox().center());
    app->onMouse(static_cast<int>(p.x), static_cast<int>(p.y), -1, -1);
    ASSERT_TRUE(settleHover());
    click(static_cast<int>(p.x), static_cast<int>(p.y));
    frame();
    ASSERT_EQ(app->gizmoController->targets.size(), 1u);

    // Loading replaces the meshes, and the gizmo and the hover hold plain pointers to the old
    // ones. Both lists have to be empty before the next frame, which would follow them.
    ASSERT_TRUE(app->loadScene(file));
    EXPECT_TRUE(app->gizmoController->targets.empty());
    EXPECT_TRUE(app->hoveredMeshes.empty());
    frame();
    EXPECT_EQ(gl().glGetError(), kNoError);
}

} // namespace

namespace {

TEST(SignalHub, EmitsToConnectionsInOrderAndWritesBackThroughReferences)
{
    Sigs *hub = Sigs::instance();
    // Nobody listens: nothing happens.
    hub->gridChanged(glm::vec3(1.0f));
    std::vector<int> order;
    // Both handlers get the same id by reference: the first sets 41 and the second makes it 42. In
    // the reverse order the result would be 41, so the value alone already shows the order.
    hub->meshPasted.connect([&](Mesh *, std::int32_t &id) {
        order.push_back(1);
        id = 41;
    });
    hub->meshPasted.connect([&](Mesh *, std::int32_t &id) {
        order.push_back(2);
        ++id;
    });
    std::int32_t id = 0;
    hub->meshPasted(nullptr, id);
    EXPECT_EQ(id, 42);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // The same write-back with an enumeration: the caller offers a value and reads the listener's
    // answer from its own variable.
    hub->originChanged.connect([](OriginPoint &p) { p = OriginPoint::TopCenter; });
    OriginPoint origin = OriginPoint::TopFrontLeft;
    hub->originChanged(origin);
    EXPECT_EQ(origin, OriginPoint::TopCenter);
    // This test has no fixture to clean up after it, and its handlers refer to local variables, so
    // the hub must not keep them beyond this point.
    Sigs::release();
}

// What the view's hub heard from the scene's commands.
TEST_F(ViewApp, SceneCommandsReachTheHub)
{
    std::vector<glm::mat4> transforms;
    std::vector<double> brightness;
    std::vector<glm::vec3> sizes;
    Sigs *hub = Sigs::instance();
    hub->transformApplied.connect([&](const MessageTransform &m) {
        transforms.push_back(m.matrices.at(TransformMessageKey::Transform));
    });
    hub->imageTransformed.connect([&](const Image_Attr &a) { brightness.push_back(a.brightness); });
    hub->gridChanged.connect([&](const glm::vec3 &s) { sizes.push_back(s); });

    // The node takes the mesh over from here, so the test does not delete it.
    auto *m = new Mesh("m");
    app->scene->currentAxisNode()->add(m);
    const glm::mat4 moved = glm::translate(glm::mat4(1.0f), glm::vec3(4, 0, 0));
    m->setMatrix(moved, true);
    CommandStack *stack = CommandStack::instance();
    stack->clear();
    // The model has been moved already, and the command only records the way from the identity to
    // the new matrix.
    stack->push(std::make_unique<TransCommand>(app->scene, std::vector<Mesh *>{m},
                                               std::vector<glm::mat4>{glm::mat4(1.0f)},
                                               std::vector<glm::mat4>{moved}));
    stack->undo();
    stack->redo();
    // Two entries and no more: the undo reports the identity and the redo the moved matrix, while
    // the push itself is silent.
    EXPECT_EQ(transforms, (std::vector<glm::mat4>{glm::mat4(1.0f), moved}));

    auto *picture = new Mesh("picture", nullptr, MeshKind::Transparent);
    picture->sourceImage = QImage(2, 2, QImage::Format_RGBA8888);
    // An image made from a size alone has undefined pixels, so it is filled before the command
    // works on it.
    picture->sourceImage.fill(Qt::gray);
    app->scene->currentAxisNode()->add(picture);
    stack->push(
        std::make_unique<ImageTransfromCommand>(picture, Image_Attr{25.0, 0.0, 1.0}, app->scene));
    stack->undo();
    // Unlike the move, this command is heard before the undo: first the new brightness of 25, then
    // the old value of 0.
    EXPECT_EQ(brightness, (std::vector<double>{25.0, 0.0}));

    // Run directly and not through the stack, since only the signal matters here.
    ChangeGridCommand(app->scene, glm::vec3(300, 200, 30), true).redo();
    EXPECT_EQ(sizes, std::vector<glm::vec3>{glm::vec3(300, 200, 30)});
    // The commands refer to this scene and its meshes, while the stack lives as long as the
    // process, so they go before the scene does.
    stack->clear();
}

// Clicks whose candidates come from the hover pick of the same pixel, so
// the test chooses what lies under the cursor.
class ViewClick : public ViewApp
{
protected:
    void SetUp() override
    {
        ViewApp::SetUp();
        if (IsSkipped())
            return;
        node = app->scene->currentAxisNode();
        Sigs::instance()->meshPicked.connect([this](const std::string &n) { picked.push_back(n); });
        Sigs::instance()->selectMeshes.connect([this](const Sigs::MeshList &) { ++selections; });
    }

    void clickOn(const std::vector<Mesh *> &under)
    {
        // A real click fills mousePosition and pendingClickNdc. The pending click is then taken
        // back, so no later frame resolves it a second time, and resolvePick() is called directly.
        click(100, 80);
        app->pendingClick = false;
        app->hoverValid = true;
        // The answer is used only when it belongs to the clicked pixel, so it is marked as being
        // for that one. The given meshes then are the candidates, in their order, and no pick is
        // drawn.
        app->hoverPixel = app->mousePosition;
        app->hoveredMeshes = under;
        app->resolvePick(app->pendingClickNdc);
    }

    // Matrices and box are brought up to date here because clickOn() resolves without drawing a
    // frame, and the search for path points needs the mesh's place. Without a parent the mesh goes
    // under the current axis node.
    Mesh *add(Mesh *m, const std::string &name, int kind, Mesh *parent = nullptr)
    {
        m->name = name;
        m->kind = kind;
        (parent ? parent : node)->add(m);
        refreshWorldMatrices(m);
        m->updateBoundingBox();
        return m;
    }

    // A face model with its selected faces and the face under the cursor.
    Mesh *faceModel(const std::string &name, std::vector<int> faces, int hovered)
    {
        Mesh *m = add(new Mesh(name), name, MeshKind::FaceSelectable);
        m->selectedFaces = std::move(faces);
        // The picked face is the last one selected, or -1 for none, so the model looks as if its
        // faces had been clicked one after the other.
        m->pickedFace = m->selectedFaces.empty() ? -1 : m->selectedFaces.back();
        m->hoveredFace = hovered;
        return m;
    }

    AxisNodeMesh *node = nullptr;
    std::vector<std::string> picked;
    // Counts signals and not meshes, so a test can tell that a click sent none even when the
    // selection looks unchanged.
    int selections = 0;
};

TEST_F(ViewClick, PathAmongSeveralPicksIsSkippedOrTakenOutInPlacementModeTwo)
{
    Mesh *model = add(new Mesh("model"), "model", MeshKind::Ordinary);
    Mesh *path = add(makeRectMesh(glm::vec2(0.0f), 20.0f, 10.0f), "path", MeshKind::Marker);

    // The path comes first among the candidates, so the model can only be selected if the path is
    // passed over.
    clickOn({path, model});
    EXPECT_EQ(app->scene->selection, std::vector<Mesh *>{model}) << "the path is skipped";
    EXPECT_TRUE(picked.empty());

    app->placementMode = 2;
    const int before = selections;
    clickOn({path, model});
    EXPECT_EQ(picked, std::vector<std::string>{"path"});
    EXPECT_EQ(path->parent, nullptr);
    EXPECT_EQ(app->scene->findMeshRecursive(path->id), nullptr);
    EXPECT_EQ(selections, before) << "the resolution ends with the path";
    EXPECT_EQ(app->scene->selection, std::vector<Mesh *>{model});
    // Draws once more after the removal, to show that nothing in the view still depends on the
    // path that was taken out.
    frame();
    EXPECT_EQ(gl().glGetError(), kNoError);
}

TEST_F(ViewClick, PlacementModeTwoHandsThePathPointUnderTheClickToItsListeners)
{
    Mesh *shape = add(makeRectMesh(glm::vec2(0.0f), 20.0f, 10.0f), "shape", MeshKind::Shape);
    app->scene->selectMeshes({shape}, true);
    app->placementMode = 2;
    app->placementParams1[1] = 3.0f;
    struct Heard
    {
        glm::vec3 point;
        PathPointInfo info;
    };
    std::vector<Heard> heard;
    // The last two arguments are references to placementParams1[1] and [2]. The first goes from 3
    // to 4 and the second becomes 9, and the view has to keep both.
    app->pathPointCallbacks.push_back(
        [&](const glm::vec3 &p, const PathPointInfo &info, float &a, float &b) {
            heard.push_back({p, info});
            a += 1.0f;
            b = 9.0f;
        });

    // The shape is 20 x 10 around the origin, so its right edge is at x = 10. The point (10.5, 2)
    // is moved onto it at (10, 2), where the edge runs along y, up or down depending on the order
    // of its points.
    app->mouseWorldPoint = glm::vec4(10.5f, 2.0f, 0.0f, 1.0f);
    app->mouseWorldPointValid = true;
    clickOn({shape});
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NEAR(glm::distance(heard[0].point, glm::vec3(10.0f, 2.0f, 0.0f)), 0.0f, 1e-4f);
    EXPECT_EQ(heard[0].info.name, "shape");
    EXPECT_EQ(heard[0].info.uuid, shape->id);
    EXPECT_NEAR(std::fabs(heard[0].info.direction.y), 1.0f, 1e-5f);
    // The view's own mouse point is moved onto the path as well, so what it uses afterwards agrees
    // with what the listeners were told.
    EXPECT_NEAR(glm::distance(glm::vec3(app->mouseWorldPoint), heard[0].point), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(app->placementParams1[1], 4.0f);
    EXPECT_FLOAT_EQ(app->placementParams1[2], 9.0f);
    EXPECT_TRUE(picked.empty());

    // A path of the shape at the point is taken out instead.
    Mesh *lead = add(makeRectMesh(glm::vec2(10.0f, 2.0f), 2.0f, 2.0f), "lead", MeshKind::Marker,
                     shape);
    // The mouse point is at (10, 2) since the click before, which is the middle of the 2 x 2
    // square of lead. The click names the shape alone, so the path is found among its children.
    clickOn({shape});
    EXPECT_EQ(picked, std::vector<std::string>{"lead"});
    EXPECT_TRUE(shape->children.empty());
    EXPECT_EQ(lead->parent, nullptr);
    EXPECT_EQ(heard.size(), 1u);

    // Without a mouse point there is nothing to hand on; an unselected
    // mesh is no target.
    app->mouseWorldPointValid = false;
    clickOn({shape});
    app->mouseWorldPointValid = true;
    Mesh *other = add(makeRectMesh(glm::vec2(0.0f), 4.0f, 4.0f), "other", MeshKind::Shape);
    clickOn({other});
    // Neither of the two clicks reached the listener, and the one on the unselected mesh did not
    // select it either.
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(app->scene->selection, std::vector<Mesh *>{shape});
}

TEST_F(ViewClick, ShiftClickOnSelectedFacesRemovesThemAndTheLastTheModel)
{
    Mesh *m = faceModel("part", {3, 5}, 5);
    app->scene->selectMeshes({m}, true);
    app->shiftOnly = true;
    clickOn({m});
    // Face 5 is taken out and the picked face falls back to the last one left, so it does not name
    // a face that is no longer selected.
    EXPECT_EQ(m->selectedFaces, std::vector<int>{3});
    EXPECT_EQ(m->pickedFace, 3);
    EXPECT_EQ(app->scene->selection, std::vector<Mesh *>{m});

    // Face 3 is the only one left. Taking it out would leave a selected model without faces, so
    // the model leaves the selection too.
    m->hoveredFace = 3;
    clickOn({m});
    EXPECT_TRUE(app->scene->selection.empty());

    // A plain click picks the one face under the cursor.
    app->shiftOnly = false;
    m->hoveredFace = 7;
    clickOn({m});
    EXPECT_EQ(app->scene->selection, std::vector<Mesh *>{m});
    // Without Shift the list is replaced and not added to.
    EXPECT_EQ(m->selectedFaces, std::vector<int>{7});
}

TEST_F(ViewClick, WhileChoosingObjectsAClickGoesToTheChoiceAndSelectsNothing)
{
    Mesh *kept = add(makeRectMesh(glm::vec2(0.0f), 20.0f, 10.0f), "kept", MeshKind::Shape);
    Mesh *other = add(makeRectMesh(glm::vec2(40.0f), 4.0f, 4.0f), "other", MeshKind::Shape);
    app->scene->selectMeshes({kept}, true);
    std::vector<std::vector<Mesh *>> chosen;
    app->objectsChosen = [&](const std::vector<Mesh *> &meshes) { chosen.push_back(meshes); };
    app->chooseObjectMode = true;
    const int before = selections;
    clickOn({other});
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], std::vector<Mesh *>{other});
    EXPECT_EQ(app->scene->selection, std::vector<Mesh *>{kept});
    EXPECT_EQ(selections, before);
    // A click on nothing tells the choice nothing and keeps the gizmo.
    app->gizmoController->visible = true;
    clickOn({});
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_TRUE(app->gizmoController->visible);
    EXPECT_EQ(app->scene->selection, std::vector<Mesh *>{kept});

    app->chooseObjectMode = false;
    clickOn({other});
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_EQ(app->scene->selection, std::vector<Mesh *>{other});
    // The callback refers to a local list, while the application lives on until TearDown(), so it
    // is taken off before the function returns.
    app->objectsChosen = nullptr;
}

// Recognition that knows two features of "part": faces 3-5 and 7-8, the
// first shared with a second model that is appended as affected too.
class FakeFeatures : public FeatureCache, public FeatureSelection
{
public:
    // Says that features are known, so that a click is handed to the three methods below instead
    // of being treated as one of a single face.
    bool hasEntries() const override { return true; }
    // Replaces the faces of m by the whole feature. Without a feature at the picked face it
    // returns false and leaves both m and the list untouched.
    bool selectPickedFeature(Mesh *m, std::vector<Mesh *> &affected) override
    {
        const std::vector<int> *f = featureOf(m);
        if (!f)
            return false;
        m->selectedFaces = *f;
        affected.push_back(m);
        // featureOf() returns the address of a member, so comparing pointers tells which feature
        // it is, whatever faces the two hold.
        if (f == &first && partner)
            affected.push_back(partner);
        return true;
    }
    // Appends only the faces that are not there yet, so those selected earlier keep their place
    // and no face comes twice.
    bool addPickedFeature(Mesh *m, std::vector<Mesh *> &affected) override
    {
        const std::vector<int> *f = featureOf(m);
        if (!f)
            return false;
        for (int face : *f)
            if (std::find(m->selectedFaces.begin(), m->selectedFaces.end(), face) ==
                m->selectedFaces.end())
                m->selectedFaces.push_back(face);
        // The partner is reported ahead of m, the other way round from selectPickedFeature(), so
        // the test can see that the view keeps meshes in the order they were first selected.
        if (f == &first && partner)
            affected.push_back(partner);
        affected.push_back(m);
        return true;
    }
    // Takes out the faces of this feature and leaves the rest in order. Only m is reported, even
    // for the shared feature.
    bool removePickedFeature(Mesh *m, std::vector<Mesh *> &affected) override
    {
        const std::vector<int> *f = featureOf(m);
        if (!f)
            return false;
        auto &faces = m->selectedFaces;
        for (int face : *f)
            faces.erase(std::remove(faces.begin(), faces.end(), face), faces.end());
        affected.push_back(m);
        return true;
    }

    std::vector<int> first{3, 4, 5};
    std::vector<int> second{7, 8};
    // Not owned; null means that no second model shares the first feature.
    Mesh *partner = nullptr;

private:
    // Goes by pickedFace and not by hoveredFace, so the view has to carry the clicked face over
    // before it asks. A face in neither list, such as 6, and a mesh of another name have no
    // feature.
    const std::vector<int> *featureOf(const Mesh *m) const
    {
        if (m->name != "part")
            return nullptr;
        for (const std::vector<int> *f : {&first, &second})
            if (std::find(f->begin(), f->end(), m->pickedFace) != f->end())
                return f;
        return nullptr;
    }
};

TEST_F(ViewClick, KnownFeaturesAreSelectedAddedAndRemovedWhole)
{
    FakeFeatures features;
    app->featureCache = &features;
    app->featureSelection = &features;
    Mesh *other = add(new Mesh("other"), "other", MeshKind::Ordinary);
    Mesh *partner = faceModel("partner", {}, -1);
    features.partner = partner;
    Mesh *m = faceModel("part", {}, 4);

    clickOn({m});
    EXPECT_EQ(m->selectedFaces, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(app->scene->selection, (std::vector<Mesh *>{m, partner}));

    // Start over from another model, then add both features with Shift:
    // the affected meshes come once each, in order of first appearance.
    app->shiftOnly = false;
    clickOn({other});
    ASSERT_EQ(app->scene->selection, std::vector<Mesh *>{other});
    app->shiftOnly = true;
    // Emptied by hand so that the Shift clicks start without any face, whatever the click on the
    // other model left in this one.
    m->pickedFace = -1;
    m->selectedFaces.clear();
    m->hoveredFace = 7;
    clickOn({m});
    EXPECT_EQ(m->selectedFaces, (std::vector<int>{7, 8}));
    m->hoveredFace = 3;
    clickOn({m});
    EXPECT_EQ(m->selectedFaces, (std::vector<int>{7, 8, 3, 4, 5}));
    // The click on face 7 adds m after other. The one on face 3 reports partner and then m; m is
    // already there and keeps its place, so partner comes last.
    EXPECT_EQ(app->scene->selection, (std::vector<Mesh *>{other, m, partner}));

    // A selected face takes its whole feature out; the model stays.
    m->hoveredFace = 8;
    clickOn({m});
    // Removing 7 and 8 from {7, 8, 3, 4, 5} leaves the first feature. As faces remain, the model
    // stays selected, unlike one that loses its last face.
    EXPECT_EQ(m->selectedFaces, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(app->scene->selection, (std::vector<Mesh *>{other, m, partner}));
}

// A click on the wall of a hole of an imported STEP plate, while an object chooser waits for
// holes, selects every face of that hole and nothing of the others.
TEST_F(ViewApp, PickingAHoleWallSelectsTheWholeHole)
{
    app->viewCube.reset();
    app->resize(kWidth, kHeight);
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("plate.step")).toStdString();
    ASSERT_TRUE(writeHolePlateStep(path));
    // Lets any path count as a project file, since the plate lies in a temporary directory.
    app->scene->faceFeatureSources.isProjectFile = [](const std::string &) { return true; };
    app->scene->faceFeatureSources.readStepFaces = readModelStepFaces;
    ASSERT_EQ(app->importModels(path, 0, false).size(), 1u);
    Mesh *root = app->scene->currentAxisNode()->children.back();
    Mesh *faces = nullptr;
    for (Mesh *child : root->children)
        if (child->kind == MeshKind::FaceSelectable)
            faces = child;
    ASSERT_NE(faces, nullptr);
    // No frame has been drawn since the import, so the world matrices used below are brought up to
    // date by hand, the parent's first.
    root->updateMatrixWorld();
    faces->updateMatrixWorld();
    // The holes as the pocket's hole analysis measures them.
    ASSERT_TRUE(ensureFaceRecords(faces, app->scene) && updateMeshUcsFaces(faces, app->scene));
    const std::vector<MeasuredHole> holes = HoleFeatureAnalysis::holesOfRecords(
        QString::fromStdString(faces->id), faces->ucsFaceRecords);
    // The hole is looked up by its diameter, with a tolerance because it is measured from the
    // imported faces and not copied from the plate's constants.
    const auto through = std::find_if(holes.begin(), holes.end(), [](const MeasuredHole &h) {
        return std::fabs(h.diameter - HolePlate::kThroughDiameter) < 1e-3;
    });
    ASSERT_NE(through, holes.end());
    const std::vector<std::int32_t> throughFaces(through->wallFaces.begin(),
                                                 through->wallFaces.end());
    // The opening's centre: the walls' axis at their top.
    glm::vec3 opening(0.0f, 0.0f, -INFINITY);
    // Starting from minus infinity, the first matching face sets the height and higher ones raise
    // it. If no face matches, it stays infinite and the assertion below stops the test.
    for (const FaceRecord &r : faces->ucsFaceRecords)
        if (r.isHoleFace && r.holeGroup == through->holeGroup)
            opening = glm::vec3(r.axisPoint.x, r.axisPoint.y,
                                std::max(opening.z, static_cast<float>(r.zMax)));
    ASSERT_TRUE(std::isfinite(opening.z));

    // From the front and above, so the far wall of the hole shows through its opening.
    const glm::vec3 wall = glm::vec3(
        faces->worldMatrix *
        glm::vec4(opening + glm::vec3(0.0f, 0.9f * float(through->diameter) / 2, -2.0f), 1.0f));
    Camera &cam = *app->camera;
    cam.target = wall;
    // The line of sight falls at 45 degrees through a point 0.9 radii behind the axis and 2 below
    // the opening. With a radius of 5 it passes the opening 2.5 behind the axis and meets the wall
    // 0.5 beyond the point.
    cam.eye = wall + glm::vec3(0.0f, -300.0f, 300.0f);
    cam.up = glm::vec3(0, 0, 1);
    cam.left = cam.bottom = -12.0f;
    cam.right = cam.top = 12.0f;

    frame();
    // A chooser of holes picks faces, not whole models, and starts a hole choice.
    app->scene->pickWholeMeshes = false;
    app->scene->featureCache.resetWith(true, false, false, false);
    const glm::vec2 p = toPixel(wall);
    click(static_cast<int>(p.x), static_cast<int>(p.y));
    frame();
    frame();
    save("/tmp/shots/features/hole_pick.png");
    // Read before the cache is reset, so that it still tells of the click; the checks follow once
    // the choice has been ended.
    const bool changed = app->scene->featureCache.isSelectionChanged();
    app->scene->featureCache.reset();

    // Whole lists are compared, so the order of the faces counts too, and a face of the plate's
    // top beside the walls would fail the test.
    EXPECT_EQ(std::vector<std::int32_t>(faces->selectedFaces.begin(), faces->selectedFaces.end()),
              throughFaces);
    EXPECT_EQ(app->scene->selection, std::vector<Mesh *>{faces});
    EXPECT_TRUE(changed);
    // The other holes stay as they were.
    for (const MeasuredHole &h : holes) {
        if (h.holeGroup == through->holeGroup)
            continue;
        for (std::int32_t f : h.wallFaces) {
            EXPECT_EQ(std::count(faces->selectedFaces.begin(), faces->selectedFaces.end(), f), 0);
        }
    }
}

} // namespace
