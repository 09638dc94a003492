/*
 * Checks that the shell OuterShell builds around a model hides the model when both are seen from
 * above. Each case loads an STL file, scales it, makes the shell, puts both meshes in one
 * Application scene and renders them one at a time into the fixture's target. Pictures become
 * masks by comparison with a frame in which both meshes are hidden, so the camera must stay put
 * from that frame until the second mask is taken. A last picture sets model and shell side by side
 * for a person to look at.
 */
#include "GlFixture.h"

#include <geometry/mesh/MeshSlicer.h>
#include <geometry/mesh/OuterShell.h>
#include <import/mesh/StlFile.h>
#include <render/core/Camera.h>
#include <render/primitives/MatcapMaterial.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshDataGeometry.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/view/Application.h>
#include <render/view/ViewCube.h>

#include <support/TestData.h>

#include <QFile>
#include <QImage>
#include <QOpenGLExtraFunctions>

#include <glm/common.hpp>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>
#include <render/core/internal/FrameBuffer.h>

namespace {

// A model to shell: a file, drawn about 30 mm across.
struct ShellCase
{
    const char *name;
    QString path;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const ShellCase &c, std::ostream *out)
{
    *out << c.name;
}

// The result becomes part of the test's name, so case names must be unique and hold just letters,
// digits and underscores.
std::string caseName(const ::testing::TestParamInfo<ShellCase> &info)
{
    return info.param.name;
}

class OuterShellView : public GlTest, public ::testing::WithParamInterface<ShellCase>
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so it has to be
        // checked here before anything that needs GL is built.
        if (IsSkipped())
            return;
        app = std::make_unique<Application>(kWidth, kHeight, 0);
        app->scene->addAxisNode(glm::vec3(0.0f), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), "");
        // At this size the view cube would hide a third of the picture.
        app->viewCube.reset();
    }
    void TearDown() override
    {
        // app is still null when SetUp returned early. Otherwise it is destroyed before the base
        // fixture takes down what it was drawing with.
        if (app) {
            target->bind();
            app.reset();
        }
        GlTest::TearDown();
    }

    // Takes the data by value and moves it into the geometry, so a caller that passes an lvalue
    // keeps its own copy. The bounding box is refreshed here because the test reads the world box
    // right after this call.
    Mesh *show(MeshData data)
    {
        auto *mesh = new Mesh(makeMeshDataGeometry(std::move(data)), new MatcapMaterial, 1);
        app->scene->currentAxisNode()->add(mesh);
        mesh->updateBoundingBox();
        return mesh;
    }

    // An orthographic view at the box from the direction given, the box filling the middle.
    void look(const Box3 &box, const glm::vec3 &from)
    {
        Camera &cam = *app->camera;
        cam.target = box.center();
        cam.eye = box.center() + from;
        cam.up = glm::vec3(0, 0, 1);
        // Looking straight down, an up vector along Z would be parallel to the line of sight and
        // leave the view's sideways axis undefined, so Y serves as up instead.
        if (std::fabs(from.x) < 1e-3f && std::fabs(from.y) < 1e-3f)
            cam.up = glm::vec3(0, 1, 0);
        // Half the diagonal is the farthest a corner lies from the centre, so 0.6 of it fits the
        // box from every direction with some margin. A diagonal of 50 gives a half extent of 30.
        const float half = glm::length(box.size()) * 0.6f;
        cam.left = -half;
        cam.right = half;
        cam.bottom = -half;
        cam.top = half;
    }

    QImage frame()
    {
        target->bind();
        app->renderFrame(0.0f);
        // Waits for the drawing to complete before the pixels are read back.
        gl().glFinish();
        return image();
    }

    std::unique_ptr<Application> app;
};

// Pixels that differ from the empty view.
std::vector<bool> coverage(const QImage &shown, const QImage &empty)
{
    // Row by row, pixel (x, y) at y * width + x, the same index the test uses. Both pictures must
    // have the same size.
    std::vector<bool> mask(std::size_t(shown.width()) * std::size_t(shown.height()));
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            mask[std::size_t(y) * std::size_t(shown.width()) + std::size_t(x)] =
                colorDistance(shown.pixelColor(x, y), empty.pixelColor(x, y)) > 12;
    return mask;
}

// The shell, drawn from above, covers every pixel the model covers (give or take a pixel of
// edge), and a view from the side shows its walls; pictures per case beside the program.
TEST_P(OuterShellView, DrawsTheShellCoveringTheModelFromAbove)
{
    const ShellCase &c = GetParam();
    if (!QFile::exists(c.path))
        GTEST_SKIP() << c.path.toStdString() << " not installed";
    MeshData model;
    ASSERT_EQ(loadStl(c.path, model), StlReadFailure::None);
    // Starting from the inverted infinite box lets the first point set both corners.
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    for (const glm::vec3 &p : model.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // The larger of the X and Y extents becomes 30 and Z follows by the same factor: a 60 x 40 x
    // 20 part is scaled by 0.5 to 30 x 20 x 10. Subtracting lo puts the lowest corner at the
    // origin.
    const float scale = 30.0f / std::max(hi.x - lo.x, hi.y - lo.y);
    for (glm::vec3 &p : model.positions)
        p = (p - lo) * scale;

    // The list refers to model by address, so model has to stay alive and unmoved while the shell
    // is made.
    const std::vector<SliceMesh> list = {SliceMesh{&model}};
    MeshSlicer slicer;
    std::unique_ptr<MeshData> shell = OuterShell::processOriMeshs(&slicer, &list);
    ASSERT_NE(shell, nullptr);
    ASSERT_FALSE(shell->positions.empty());

    app->resize(kWidth, kHeight);
    Mesh *modelMesh = show(model);
    Mesh *shellMesh = show(*shell);
    const Box3 box = shellMesh->worldBoundingBox();

    // One camera, framed on the shell's box, serves all three frames, which lets the masks be
    // compared pixel by pixel.
    look(box, glm::vec3(0.0f, 0.0f, 500.0f));
    modelMesh->setVisible(false);
    shellMesh->setVisible(false);
    const QImage empty = frame();
    modelMesh->setVisible(true);
    const std::vector<bool> modelMask = coverage(frame(), empty);
    modelMesh->setVisible(false);
    shellMesh->setVisible(true);
    const std::vector<bool> shellMask = coverage(frame(), empty);
    save((std::string("outer_shell_") + c.name + "_top.png").c_str());

    int modelPixels = 0, uncovered = 0;
    // The outermost pixels are left out so that the 3 x 3 neighbourhood below never reaches
    // outside the mask.
    for (int y = 1; y + 1 < kHeight; ++y) {
        for (int x = 1; x + 1 < kWidth; ++x) {
            if (!modelMask[std::size_t(y * kWidth + x)])
                continue;
            ++modelPixels;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = shellMask[std::size_t((y + dy) * kWidth + x + dx)];
            // Adds one when none of the nine shell pixels around this model pixel is set.
            uncovered += !near;
        }
    }
    // The model must fill more than a fortieth of the picture; with nothing drawn, the check for
    // uncovered pixels would pass without testing anything.
    EXPECT_GT(modelPixels, kWidth * kHeight / 40);
    EXPECT_EQ(uncovered, 0);

    // From the side and above, the model at the left and its shell at the right.
    shellMesh->setPosition(glm::vec3(box.size().x * 1.15f, 0.0f, 0.0f));
    // The world matrix and box are brought up to the new position before the union below reads
    // them. For a shell 30 wide the shift is 34.5, which leaves a gap of 4.5.
    shellMesh->updateMatrixWorld();
    shellMesh->updateBoundingBox();
    modelMesh->setVisible(true);
    Box3 both = box;
    both.unionWith(shellMesh->worldBoundingBox());
    look(both, glm::vec3(120.0f, -300.0f, 220.0f));
    frame();
    save((std::string("outer_shell_") + c.name + "_beside_model.png").c_str());
    EXPECT_EQ(gl().glGetError(), 0u);
}

// The block is checked in; the sample parts come with OpenCASCADE's data when installed.
INSTANTIATE_TEST_SUITE_P(
    Models, OuterShellView,
    ::testing::Values(
        ShellCase{"step_block",
                  fenrik::test::testDataPath(QStringLiteral("render/step_block.stl"))},
        ShellCase{"propeller", QStringLiteral("/usr/share/opencascade/data/stl/propeller.stl")},
        ShellCase{"bearing", QStringLiteral("/usr/share/opencascade/data/stl/bearing.stl")}),
    caseName);

} // namespace
