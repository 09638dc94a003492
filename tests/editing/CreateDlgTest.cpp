// The create dialog: the primitive each tab arms, with the sizes shown, the rounded-corner
// limits, the floor on sizes, and a created cube as one undoable step.

#include "ControllerFixture.h"

#include <editing/internal/CreateDlg.h>

#include <render/scene/AxisNodeMesh.h>
#include <render/scene/commands/CommandStack.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QPushButton>

namespace controllertest {

class CreateDlgTest : public ControllerCommandsTest
{
protected:
    static void type(UnitDoubleSpinBox *field, double value)
    {
        field->setValue(value);
        emit field->editingFinished();
    }
};

TEST_F(CreateDlgTest, FirstOpeningArmsACubeOfTheShownSizes)
{
    CreateDlg dlg{*manager};
    dlg.show();
    EXPECT_TRUE(dlg.button("btn_3DModel")->isChecked());
    EXPECT_TRUE(dlg.button("btn_3DCube")->isChecked());
    // The page's height, more where the style needs it for the fields to show.
    EXPECT_GE(dlg.height(), 412);
    EXPECT_EQ(dlg.createType(), 0);
    const std::array<float, 8> p = dlg.solidParameters();
    // The view's click hands the armed values to the controller.
    const std::size_t before = controller->commandStack()->undoList.size();
    controller->placing().placeModelAt(0, glm::vec3(0.0f), p, false);
    EXPECT_EQ(controller->commandStack()->undoList.size(), before + 1);
    Mesh *cube = scene->currentAxisNode()->children.back();
    cube->updateBoundingBox();
    const Box3 box = cube->worldBoundingBox();
    EXPECT_NEAR(box.max.x - box.min.x, 20.0f, 1e-4f);
    EXPECT_NEAR(box.max.y - box.min.y, 10.0f, 1e-4f);
    EXPECT_NEAR(box.max.z - box.min.z, 5.0f, 1e-4f);
    controller->edits().undo();
    EXPECT_EQ(scene->findMeshRecursive(cube->id), nullptr);
}

TEST_F(CreateDlgTest, TabsArmTheirShownPrimitive)
{
    CreateDlg dlg{*manager};
    dlg.show();
    dlg.button("btn_2DShape")->click();
    EXPECT_TRUE(dlg.button("btn_2D_Circle")->isChecked());
    EXPECT_GE(dlg.height(), 290);
    EXPECT_EQ(dlg.createType(), 3);
    EXPECT_EQ(dlg.shapeParameters()[0], 20.0f);
    dlg.button("btn_3DModel")->click();
    dlg.button("btn_3DCylinder")->click();
    EXPECT_GE(dlg.height(), 347);
    dlg.button("btn_2DShape")->click();
    dlg.button("btn_3DModel")->click();
    EXPECT_EQ(dlg.createType(), 1);
    EXPECT_TRUE(dlg.button("btn_3DCylinder")->isChecked());
}

TEST_F(CreateDlgTest, CommonRadiusSetsEveryCornerWithinItsLimits)
{
    CreateDlg dlg{*manager};
    dlg.show();
    dlg.button("btn_2DShape")->click();
    dlg.button("btn_2D_Rectangle")->click();
    EXPECT_GE(dlg.height(), 532);
    type(dlg.field("UnitDouble_renameRadius"), 3.0);
    for (const char *corner : {"UnitDouble_renameTopLeft", "UnitDouble_renameTopRight",
                               "UnitDouble_renameLeftbot", "UnitDouble_renameRightbot"})
        EXPECT_EQ(dlg.field(corner)->valueText(), QStringLiteral("3.00")) << corner;
    const std::array<float, 8> g = dlg.shapeParameters();
    EXPECT_EQ(g[2], 3.0f);
    EXPECT_EQ(g[5], 3.0f);
    // Length 20, width 10: a corner may take what its vertical neighbour leaves of 10.
    type(dlg.field("UnitDouble_renameTopLeft"), 9.0);
    EXPECT_EQ(dlg.field("UnitDouble_renameTopLeft")->valueText(), QStringLiteral("7.00"));
    type(dlg.field("UnitDouble_renameRadius"), 8.0);
    EXPECT_EQ(dlg.field("UnitDouble_renameRadius")->valueText(), QStringLiteral("5.000"));
}

// Zero and negative sizes used to pass through to the creation, giving primitives of no size.
TEST_F(CreateDlgTest, SizesHaveAPositiveFloor)
{
    CreateDlg dlg{*manager};
    dlg.show();
    type(dlg.field("UnitDouble_DiameterX"), 0.0);
    type(dlg.field("UnitDouble_DiameterY"), -5.0);
    EXPECT_GT(dlg.solidParameters()[0], 0.0f);
    EXPECT_GT(dlg.solidParameters()[1], 0.0f);
}

} // namespace controllertest
