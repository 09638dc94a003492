// Models related to the stock without a 3D view: autoscale, turning the longest side to x,
// the placement of an imported model and the stock queries.
#include "ControllerFixture.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectData.h>
#include <render/scene/commands/CommandStack.h>

namespace controllertest {
namespace {

// Sets a stock in the project data, selects a box of known size and lets the stock functions
// scale, turn or measure it. Results are read from the selection's bounding box, so a box must be
// selected before its size is checked. Stock shape 0 is a round bar with a diameter, shape 1 a
// block with width and height.
class ControllerStock : public ControllerCommandsTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, as the manager is used right after it. The item is stored
        // under the current machining angle.
        ControllerCommandsTest::SetUp();
        ProjectData &project = manager->projectData();
        project.designItems[project.emCurMachiningAngle] = std::make_unique<DesignItem>();
    }
    StockInfo &stock() { return manager->projectData().stStockInfo; }
    // Boxes of earlier rounds stay in the scene, so the measured size is right only while the
    // selection holds the new box alone.
    Mesh *selectBox(const glm::vec3 &size, const glm::vec3 &at = glm::vec3(0.0f))
    {
        Mesh *box = scene->createCubeMesh(at, size.x, size.y, size.z);
        EXPECT_TRUE(scene->attachToAxisNode(box));
        refreshWorldMatrices(box);
        scene->selectMeshes({box}, true);
        return box;
    }
    glm::vec3 selectionSize() const
    {
        const Box3 box = controller->selectionBoxInOrigin();
        return box.max - box.min;
    }
};

void expectSizeNear(const glm::vec3 &a, const glm::vec3 &b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(ControllerStock, AutoscaleFillsNinetyPercentOfTheTightestDirection)
{
    struct Case
    {
        int shape;
        glm::vec3 stockSize; // length, width, height; a round bar: length, diameter
        glm::vec3 model;
        glm::vec3 scaled;
    };
    // Across a round bar the room is the square inside its circle: 40 / sqrt(2) is about 28.28, 90
    // percent of that 25.46, and a model 10 wide grows by 2.546. Lengthwise it could grow by 9, so
    // the cross-section decides.
    const float bar = 0.9f * 40.0f / std::sqrt(2.0f) / 10.0f; // about 2.546
    // In the first case the ratios are 100/40 = 2.5, 50/10 = 5 and 20/5 = 4. The smallest times
    // 0.9 is 2.25, which gives 90, 22.5 and 11.25. The second model is too long and shrinks by
    // 0.225.
    const Case cases[] = {
        {1, {100, 50, 20}, {40, 10, 5}, {90, 22.5f, 11.25f}},
        {1, {100, 50, 20}, {400, 10, 5}, {90, 2.25f, 1.125f}},
        {0, {100, 40, 0}, {10, 10, 10}, glm::vec3(10 * bar)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model.x);
        stock().StockShape = c.shape;
        stock().length = c.stockSize.x;
        if (c.shape == 0) {
            stock().diameter = c.stockSize.y;
        } else {
            stock().width = c.stockSize.y;
            stock().height = c.stockSize.z;
        }
        selectBox(c.model);
        controller->stock().autoscaleToStock();
        expectSizeNear(selectionSize(), c.scaled, 1e-3f);
    }
}

TEST_F(ControllerStock, AutoscaleLeavesFlatAndFittingModelsAlone)
{
    stock().StockShape = 1;
    stock().length = 100;
    stock().width = 50;
    stock().height = 20;
    // A model without height has no ratio in z, so no scaling may be pushed.
    selectBox({40, 10, 0});
    controller->stock().autoscaleToStock();
    // 0.9 * 20 / 18 = 1: already in size.
    selectBox({90, 40, 18});
    controller->stock().autoscaleToStock();
    EXPECT_TRUE(controller->commandStack()->undoList.empty());
}

TEST_F(ControllerStock, LongestSideIsTurnedOntoX)
{
    struct Case
    {
        glm::vec3 model;
        glm::vec3 turned;
    };
    // A turn about z swaps 10 and 30 in the first case, and one about y swaps them in the second.
    // In the third, x already equals the longest side.
    const Case cases[] = {
        {{10, 30, 20}, {30, 10, 20}}, {{10, 20, 30}, {30, 20, 10}}, {{30, 30, 10}, {30, 30, 10}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model.y);
        selectBox(c.model);
        controller->stock().alignLongestSideToX();
        expectSizeNear(selectionSize(), c.turned, 1e-3f);
    }
}

TEST_F(ControllerStock, StepModelsAreNeverScaledOnImport)
{
    ModelAutoProcess &automatic = manager->projectData().stModelAutoProcess;
    automatic.bAutoScale = true;
    // With turning and aligning off, only scaling can change the size.
    automatic.bAutoRotate = false;
    automatic.bAutoAlign = false;
    stock().StockShape = 1;
    Mesh *box = selectBox({10, 10, 10});
    Graphics entry;
    entry.setListMeshesUuids({box->id});
    // The last argument decides: true keeps the size at 10 although autoscale is on, false lets
    // the same box be scaled further down.
    controller->stock().placeImportedModel(&entry, true, true);
    scene->selectMeshes({box}, true);
    expectSizeNear(selectionSize(), {10, 10, 10}, 1e-4f);
    EXPECT_TRUE(scene->selection.size() == 1u);
    controller->stock().placeImportedModel(&entry, true, false);
    scene->selectMeshes({box}, true);
    // Only the stock's shape is set here, not its measures, so the test asks for clear growth and
    // no exact size.
    EXPECT_GT(selectionSize().x, 10.5f);
    EXPECT_TRUE(controller->selectedMeshes().size() == 1u);
}

TEST_F(ControllerStock, DepthBelowTheStockTop)
{
    stock().StockShape = 1;
    stock().length = 100;
    stock().width = 100;
    stock().height = 20; // top at z = 10
    // Neither an unknown uuid nor an empty list yields a depth, rather than yielding zero.
    EXPECT_FALSE(controller->stock().depthBelowStockTop({"no-such-mesh"}).has_value());
    EXPECT_FALSE(controller->stock().depthBelowStockTop({}).has_value());
    Mesh *box = selectBox({4, 4, 4}, glm::vec3(0, 0, 3)); // z from 1 to 5
    const std::optional<double> depth = controller->stock().depthBelowStockTop({box->id});
    ASSERT_TRUE(depth.has_value());
    // Measured from the stock's top to the model's lowest point: 10 - 1 = 9.
    EXPECT_NEAR(*depth, 9.0, 1e-5);
}

TEST_F(ControllerStock, CommonBottomDepthIsOneDepthMixedOrNone)
{
    using Depth = StockFit::BottomDepth;
    EXPECT_EQ(controller->stock().commonBottomDepth({"missing"}).state, Depth::None);
    Mesh *a = selectBox({2, 2, 2}, glm::vec3(0, 0, -4)); // bottom at -5
    Mesh *b = selectBox({2, 2, 2}, glm::vec3(5, 0, -4));
    // Its bottom is at -4.999; a difference of 0.001 is enough to make the depths mixed.
    Mesh *c = selectBox({2, 2, 2}, glm::vec3(9, 0, -3.999f));
    Mesh *d = selectBox({2, 2, 2}, glm::vec3(0, 0, 3)); // bottom at 2
    for (Mesh *m : {a, b, c, d})
        m->updateBoundingBox();
    // The unknown uuid between the two boxes is skipped and does not spoil their common depth.
    const Depth same = controller->stock().commonBottomDepth({a->id, "missing", b->id});
    EXPECT_EQ(same.state, Depth::Common);
    EXPECT_NEAR(same.depth, 5.0, 1e-5);
    EXPECT_EQ(controller->stock().commonBottomDepth({a->id, c->id}).state, Depth::Mixed);
    const Depth above = controller->stock().commonBottomDepth({d->id});
    EXPECT_EQ(above.state, Depth::Common);
    // The depth is the bottom's z with its sign turned: -5 gives 5, and a bottom at 2 gives -2,
    // still a valid common depth.
    EXPECT_NEAR(above.depth, -2.0, 1e-5);
}

} // namespace
} // namespace controllertest
