/*
 * Drives PredefinedModels through its constructor, init and setOrigin, and reads back names,
 * pivots, matrices and layers. Each test builds its own instance over the fixture's scene, passing
 * a function that turns a path into a mesh or null. The constructor loads the axis model; init
 * then takes the box size and places the markers, and may be called again with another size.
 */
#include <render/view/ModelLoader.h>

#include <render/primitives/Mesh.h>
#include <render/scene/internal/PredefinedModels.h>
#include <render/scene/Scene.h>

#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace {

PredefinedModels::TreeLoader treeLoader(ModelLoader &loader)
{
    // The function keeps a reference to the loader, so the loader must outlive the models built
    // with it. Only the front mesh is handed on, and an empty list becomes null.
    return [&loader](const std::string &path) -> Mesh * {
        const auto meshes =
            loader.loadModelTree(QString::fromStdString(path).toStdWString(), false);
        return meshes.empty() ? nullptr : meshes.front();
    };
}

Mesh *named(const PredefinedModels &models, const std::string &name)
{
    for (Mesh *m : models.cornerMarkers()) {
        if (m->name == name)
            return m;
    }
    return nullptr;
}

} // namespace

class PredefinedModelsTest : public ::testing::Test
{
protected:
    Scene scene;
    ModelLoader loader;
};

TEST_F(PredefinedModelsTest, AxisModelHasThreeArrowsAndJoinsTheUnsavedLayerOnce)
{
    PredefinedModels models(&scene, treeLoader(loader));
    ASSERT_NE(models.axisModel, nullptr) << "data/predefines/axis.obj beside the program";
    EXPECT_EQ(models.axisModel->name, "axis_axis");
    EXPECT_EQ(models.axisModel->children.size(), 3u);
    EXPECT_EQ(scene.layerOf(models.axisModel), "nosave");
    // The constructor has already put the axis model in the layer, so a size of 1 shows that init
    // does not add it again.
    models.init(glm::vec3(10));
    EXPECT_EQ(scene.layers.at("nosave").size(), 1u);
    EXPECT_EQ(models.cornerAxes.size(), 10u);
}

TEST_F(PredefinedModelsTest, MarkersFollowTheWorkBox)
{
    PredefinedModels models(&scene, treeLoader(loader));
    models.init(glm::vec3(100, 50, 10));
    Mesh *corner = named(models, "axis-1--1-1");
    Mesh *top = named(models, "axis-0-1-0");
    ASSERT_NE(corner, nullptr);
    ASSERT_NE(top, nullptr);
    // The name carries the signs 1, -1, 1, which turn the box (100, 50, 10) into the pivot (100,
    // -50, 10).
    EXPECT_EQ(corner->getPivot(), glm::vec3(100, -50, 10));
    EXPECT_EQ(top->getPivot(), glm::vec3(0, 0, 10));
    EXPECT_FALSE(corner->isVisible());
    models.init(glm::vec3(50, 50, 5));
    EXPECT_EQ(named(models, "axis-1--1-1"), corner) << "markers are made once";
    EXPECT_EQ(corner->getPivot(), glm::vec3(50, -50, 5));
    EXPECT_EQ(top->getPivot(), glm::vec3(0, 0, 5));
}

TEST_F(PredefinedModelsTest, AxisModelSnapsToTheBoxSide)
{
    PredefinedModels models(&scene, treeLoader(loader));
    ASSERT_NE(models.axisModel, nullptr);
    models.init(glm::vec3(100, 50, 10));
    EXPECT_EQ(models.axisModel->getPivot(), glm::vec3(0.0f));
    // Nonzero coordinates keep their sign and go out to the box size: -3 becomes -100 and 7
    // becomes 10. The 0.0005 counts as zero and stays in the middle.
    models.axisModel->setPivot(glm::vec3(-3, 0.0005f, 7));
    models.init(glm::vec3(100, 50, 10));
    EXPECT_EQ(models.axisModel->getPivot(), glm::vec3(-100, 0, 10));
}

TEST_F(PredefinedModelsTest, OriginBelowTheTableMirrorsTheXArrow)
{
    PredefinedModels models(&scene, treeLoader(loader));
    ASSERT_NE(models.axisModel, nullptr);
    models.setOrigin(glm::vec3(1, 2, -0.5f));
    EXPECT_EQ(models.axisModel->children[0]->localMatrix[0][0], -1.0f);
    EXPECT_EQ(models.marker, models.axisModel);
    // Height 0 is no longer below the table, so the first arrow must return to exact identity.
    models.setOrigin(glm::vec3(1, 2, 0));
    EXPECT_EQ(models.axisModel->children[0]->localMatrix, glm::mat4(1.0f));
    EXPECT_EQ(models.axisModel->children[1]->localMatrix[2][2], -1.0f);
    models.orientAxesByAngle(glm::vec3(0), glm::vec3(0.3f, 0.5f, 0.1f), 0.0f);
    EXPECT_EQ(models.axisModel->children[2]->localMatrix, glm::mat4(1.0f));
}

TEST_F(PredefinedModelsTest, MissingAxisFileLeavesNoMarkers)
{
    // With no axis model, setOrigin must still be callable and leave the marker null.
    PredefinedModels models(&scene, [](const std::string &) { return nullptr; });
    EXPECT_EQ(models.axisModel, nullptr);
    EXPECT_TRUE(models.cornerAxes.empty());
    models.setOrigin(glm::vec3(1));
    EXPECT_EQ(models.marker, nullptr);
}
