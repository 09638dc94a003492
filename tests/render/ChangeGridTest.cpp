#include "SceneFixture.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/GridMesh.h>
#include <render/primitives/Material.h>
#include <render/primitives/MeshFactory.h>
#include <render/scene/internal/PredefinedModels.h>
#include <render/scene/commands/ChangeGridCommand.h>

namespace {

// An axis model of three arrows without geometry.
Mesh *fakeAxisModel(const std::string &)
{
    // The name passed in is ignored: every request gets a new parent mesh with three empty
    // children.
    auto *model = new Mesh("axis");
    for (int i = 0; i < 3; ++i)
        model->add(new Mesh("arrow" + std::to_string(i)));
    return model;
}

} // namespace

TEST_F(SceneTest, NewFlatWorkAreaMovesTheNodesToItsSides)
{
    PredefinedModels models(scene.get(), fakeAxisModel);
    AxisNodeMesh *first = node();
    first->setPivot(glm::vec3(-150, -100, 0));
    const std::string other = scene->addAxisNode(glm::vec3(20, 0.0005f, 15), glm::vec3(0, 1, 0),
                                                 glm::vec3(0, 0, 1), std::string());
    ChangeGridCommand(scene.get(), glm::vec3(300, 200, 30), true, &models).redo();
    EXPECT_EQ(scene->layers.count("axis_circle"), 0u);
    EXPECT_EQ(first->getPivot(), glm::vec3(-150, -100, 0));
    // Each coordinate goes to the side its sign points to: x = 20 becomes 300 / 2 = 150. The y of
    // 0.0005 counts as the middle and becomes exactly 0, and z = 15 is already on its side.
    EXPECT_EQ(scene->findAxisNodeMesh(other)->getPivot(), glm::vec3(150, 0, 15));
    EXPECT_EQ(models.halfSize, glm::vec3(150, 100, 15));
}

TEST_F(SceneTest, RotaryStockGetsTwoGreyEndCirclesReplacedOnEveryChange)
{
    PredefinedModels models(scene.get(), fakeAxisModel);
    ChangeGridCommand(scene.get(), glm::vec3(400, 60, 80), false, &models).redo();
    // The second redo is the point of the test: if the old circles were not removed first, the
    // layer would hold four.
    ChangeGridCommand(scene.get(), glm::vec3(400, 60, 80), false, &models).redo();
    ASSERT_EQ(scene->layers.at("axis_circle").size(), 2u);
    for (const MeshRef &circle : scene->layers.at("axis_circle")) {
        const Box3 b = circle->worldBoundingBox();
        EXPECT_NEAR(std::abs(b.center().x), 200.0f, 1e-3f);
        // The diameter is the diagonal of the 60 x 80 cross-section, sqrt(3600 + 6400) = 100, so
        // the circle encloses the stock's corners. The circles stand at x = +-400 / 2 and have no
        // thickness along x.
        EXPECT_NEAR(b.size().y, 100.0f, 0.5f);
        EXPECT_NEAR(b.size().x, 0.0f, 1e-3f);
        EXPECT_NEAR(circle->material->color.r, 0.529f, 1e-6f);
    }
}

TEST_F(SceneTest, NewWorkAreaResizesTheGridAndLaysTheRulerOverWidthAndDepth)
{
    PredefinedModels models(scene.get(), fakeAxisModel);
    scene->addUnsaved(makeGridMesh({-200, -200, -5}, {200, 200, 5}, glm::vec3(0.529f)));
    Mesh *ruler = makeRulerMesh(glm::vec4(0, 400, 0, 400), 0.0f);
    ruler->name = "ruler";
    scene->addUnsaved(ruler);

    ChangeGridCommand change(scene.get(), glm::vec3(300, 200, 30), true, &models);
    // The old size is known before redo runs and equals the box of the grid added above. Undo
    // needs it to go back.
    EXPECT_EQ(change.oldSize, glm::vec3(400, 400, 10));
    change.redo();
    const Box3 grid = scene->findMesh("grid")->worldBoundingBox();
    EXPECT_EQ(grid.min, glm::vec3(-150, -100, -15));
    EXPECT_EQ(grid.max, glm::vec3(150, 100, 15));
    // The ruler covers the width and the depth, not the height.
    EXPECT_EQ(ruler->geometry->boundingBox.min, glm::vec3(0, 0, 0));
    EXPECT_EQ(ruler->geometry->boundingBox.max, glm::vec3(300, 0, 200));
    // The world box is checked as well as the geometry's own, since a stale one would still show
    // the old 400 x 400 extent.
    EXPECT_EQ(ruler->worldBoundingBox().max, glm::vec3(300, 0, 200));

    change.undo();
    EXPECT_EQ(scene->findMesh("grid")->worldBoundingBox().size(), glm::vec3(400, 400, 10));
    EXPECT_EQ(ruler->geometry->boundingBox.max, glm::vec3(400, 0, 400));
}
