// The outer shell of a STEP part drawn in the 3D view beside the part
// itself, for the reviewer's eye: the screw's dome and slot walls on top,
// the skirt hanging from the head's rim down to the tip's level.

#include <render/view/Application.h>
#include <render/view/MainWidget.h>
#include <render/view/ImportedMeshes.h>
#include <render/primitives/MatcapMaterial.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshDataGeometry.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <import/step/StepImport.h>
#include <import/step/StepReader.h>

#include <geometry/mesh/MeshSlicer.h>
#include <geometry/mesh/OuterShell.h>

#include <support/Gui.h>

#include <QColor>
#include <QFileInfo>
#include <QImage>

#include <glm/gtc/matrix_transform.hpp>

#include <imgui.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr const char *kScrew = "/usr/share/opencascade/data/step/screw.step";

// Pixels unlike the top-left corner's colour in the left and right halves.
std::pair<int, int> drawnPixels(const QImage &image)
{
    const QRgb background = image.pixel(0, 0);
    int left = 0, right = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                ++(x < image.width() / 2 ? left : right);
    return {left, right};
}

} // namespace

TEST(StepShellView, DrawsTheScrewsShellBesideTheScrew)
{
    if (!QFileInfo::exists(QString::fromLatin1(kScrew)))
        GTEST_SKIP() << kScrew << " is not installed";
    MeshData faces, edges;
    ASSERT_TRUE(readStepFile(kScrew, faces, edges));
    // The shell is built from plain records before the view takes them, through the entry
    // the previews use; the solid takes the STEP road.
    MeshSlicer slicer;
    const std::vector<SliceMesh> list{{&faces, glm::mat4(1.0f), StepSolidKind}};
    std::unique_ptr<MeshData> built = OuterShell::processOriMeshs(&slicer, &list);
    ASSERT_NE(built, nullptr);
    MeshData shell = std::move(*built);
    ASSERT_FALSE(shell.positions.empty());
    float width = 0.0f, left = 1e30f, right = -1e30f;
    for (const glm::vec3 &p : faces.positions) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
    }
    width = right - left;

    Scene scene;
    scene.currentAxisNodeUuid =
        scene.addAxisNode(glm::vec3(0.0f), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), std::string());
    ASSERT_NE(scene.currentAxisNode(), nullptr);
    ImportedNode solid = stepSolidNode("screw", faces, edges);
    scene.currentAxisNode()->add(buildImportedMesh(solid, std::string(), nullptr));
    auto *shellMesh = new Mesh(makeMeshDataGeometry(std::move(shell)), new MatcapMaterial, 1);
    shellMesh->name = "screw shell";
    shellMesh->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(1.5f * width, 0.0f, 0.0f)),
                         false);
    scene.currentAxisNode()->add(shellMesh);

    auto widget = std::make_unique<MainWidget>(nullptr, 1.0f, &scene);
    widget->applicationReady = [] { ImGui::GetIO().IniFilename = nullptr; };
    widget->resize(640, 480);
    widget->show();
    widget->grabFramebuffer();
    if (!widget->app())
        GTEST_SKIP() << "no GL context (run under xvfb-run)";
    const QImage image = widget->grabFramebuffer();
    fenrik::test::savePng(image, QStringLiteral("step_shell_screw.png"));
    const auto [onLeft, onRight] = drawnPixels(image);
    EXPECT_GT(onLeft, 1000) << "the screw";
    EXPECT_GT(onRight, 1000) << "its shell";
    widget.reset();
}
