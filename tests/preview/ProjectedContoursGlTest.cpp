// The projected contours of a real part in the 3D view under Xvfb, for the reviewer's eye:
// occt-misc's screw with the outline of its faces turned up at their lowest point and at its
// top, both under a coordinate node turned 45 degrees.

#include <import/step/StepImport.h>
#include <import/step/StepReader.h>
#include <preview/ToolpathBuilder.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>
#include <render/view/ImportedMeshes.h>

#include <support/Gui.h>

#include <QColor>
#include <QFileInfo>
#include <QImage>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <imgui.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr const char *kScrew = "/usr/share/opencascade/data/step/screw.step";

// Pixels of the contours' magenta (or their red vertex colour), which the grey screw and the
// view's background never show.
int contourPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90)
                ++count;
        }
    return count;
}

TEST(ProjectedContoursView, ScrewOutlinesShowUnderATurnedNode)
{
    if (!QFileInfo::exists(QString::fromLatin1(kScrew)))
        GTEST_SKIP() << kScrew << " is not installed (package occt-misc)";
    StepMeshData faces, edges;
    ASSERT_TRUE(readStepFile(kScrew, faces, edges));

    Scene scene;
    scene.currentAxisNodeUuid =
        scene.addAxisNode(glm::vec3(0.0f), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), std::string());
    AxisNodeMesh *node = scene.currentAxisNode();
    ASSERT_NE(node, nullptr);
    node->setMatrix(glm::rotate(glm::mat4(1.0f), glm::quarter_pi<float>(), glm::vec3(0, 0, 1)),
                    true);
    ImportedNode solid = stepSolidNode("screw", faces, edges);
    Mesh *screw = buildImportedMesh(solid, std::string(), nullptr);
    node->add(screw);
    refreshWorldMatrices(node); // the screw's face and edge meshes too

    preview::ToolpathBuilder builder(&scene);
    std::vector<Mesh *> objects{screw};
    const glm::vec3 red(1.0f, 0.0f, 0.0f);
    const std::vector<Mesh *> bottom = builder.buildProjectedContourMesh(objects, red, false, 0);
    const std::vector<Mesh *> top = builder.buildProjectedContourMesh(objects, red, true, 1);
    ASSERT_FALSE(bottom.empty());
    ASSERT_EQ(top.size(), 1u);
    // Under the node, the outlines stand where the screw is: the outline of the faces turned
    // up at their lowest point, and at their top round its head.
    screw->updateBoundingBox();
    const Box3 part = screw->worldBox;
    for (Mesh *m : {bottom.front(), top.front()}) {
        EXPECT_EQ(m->parent, node);
        m->updateBoundingBox();
        EXPECT_NEAR(m->worldBox.min.x, part.min.x, 0.05f);
        EXPECT_NEAR(m->worldBox.max.y, part.max.y, 0.05f);
    }
    // The faces turned up reach below the head: the bottom outline lies under the top one.
    EXPECT_GE(bottom.front()->worldBox.min.z, part.min.z - 1e-3f);
    EXPECT_LT(bottom.front()->worldBox.max.z, top.front()->worldBox.min.z);
    EXPECT_NEAR(top.front()->worldBox.max.z, part.max.z, 1e-3f);

    auto widget = std::make_unique<MainWidget>(nullptr, 1.0f, &scene);
    widget->applicationReady = [] { ImGui::GetIO().IniFilename = nullptr; };
    widget->resize(640, 480);
    widget->show();
    widget->grabFramebuffer();
    if (!widget->app())
        GTEST_SKIP() << "no GL context (run under xvfb-run)";
    widget->fitAll();
    const QImage image = widget->grabFramebuffer();
    fenrik::test::savePng(image, QStringLiteral("projected_contours_screw.png"));
    EXPECT_GT(contourPixels(image), 200) << "the two outlines are drawn";
    widget.reset();
}

} // namespace
