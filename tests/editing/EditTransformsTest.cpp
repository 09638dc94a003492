// The move, rotate and scale dialogs through their host on the controller's scene: each edit
// applies exactly the transform typed as one undoable step, an edit moves the edited axis
// only, and Return without a change pushes nothing.

#include "ControllerFixture.h"

#include <editing/EditDialogHost.h>
#include <editing/MoveDlg.h>
#include <editing/RotateDlg.h>
#include <editing/internal/ScaleDlg.h>

#include <project/ProjectManager.h>
#include <render/scene/commands/CommandStack.h>
#include <widgets/MenuListWidget.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace controllertest {

// Opens the move, rotate and scale dialogs through EditDialogHost and checks what their edits do
// to the meshes in the controller's scene. A typical test selects meshes, opens a tool by its id
// (4 move, 5 rotate, 6 scale), enters a value with type, and compares the world matrix with a
// transform built by hand from the state read before the edit. The length of the undo list shows
// whether the edit became one step, or none when it was refused or changed nothing.
class EditTransforms : public ControllerCommandsTest
{
protected:
    void SetUp() override
    {
        ControllerCommandsTest::SetUp();
        controller->viewApplication = nullptr;
        page = std::make_unique<QWidget>();
        page->resize(1200, 800);
        host = new EditDialogHost(*ProjectManager::instance(), page.get(), nullptr);
        page->show();
    }
    void TearDown() override
    {
        // The page goes before the base fixture is torn down, the reverse of the order in SetUp.
        page.reset();
        ControllerCommandsTest::TearDown();
    }

    void select(const std::vector<Mesh *> &meshes) { scene->selectMeshes(meshes, true); }
    // Adding meshes through the fixture leaves this list alone, so tests can expect plain totals
    // such as 0 or 1.
    std::size_t commands() const { return controller->commandStack()->undoList.size(); }
    // Sets the value and then emits the signal that Return or leaving the field would give. Tests
    // that emit editingFinished without setValue act out Return on an unchanged field.
    static void type(UnitDoubleSpinBox *field, double value)
    {
        field->setValue(value);
        emit field->editingFinished();
    }
    // Compares entry by entry, column first as glm stores them, so a translation sits in column 3.
    // The tolerance is absolute: 1e-9 is finer than the spacing of floats above about 0.02, so for
    // such entries it asks for equal values, and 0.0 asks for that everywhere.
    static void expectMatrix(const glm::mat4 &actual, const glm::mat4 &expected, double tolerance)
    {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                EXPECT_NEAR(actual[c][r], expected[c][r], tolerance) << "column " << c << " row " << r;
    }
    // The selection's true extents, without the rounding to two decimals that the fields show.
    glm::vec3 size() const
    {
        const Box3 box = controller->selectionBoxInOrigin();
        return box.max - box.min;
    }

    std::unique_ptr<QWidget> page;
    EditDialogHost *host = nullptr;
};

TEST_F(EditTransforms, MovingOneFieldMovesThatAxisOnlyByExactlyTheDifference)
{
    // More than two decimals, and beyond the fields' +/-500.
    Mesh *box = addBox(glm::vec3(700.1234f, 3.45678f, 1.2f), glm::vec3(4, 4, 2));
    select({box});
    host->sltMenubuttonClickedById(4, QPoint());
    MoveDlg *dlg = host->moveDialog();
    ASSERT_TRUE(dlg->isVisible());
    // The field stops at its upper limit although the box lies near 700, so the shown number
    // cannot serve as the start of a move.
    EXPECT_EQ(dlg->field(0)->valueText(), QStringLiteral("500.00"));
    // The exact position, read before the edit. With at.x near 700, typing 10 must move the box by
    // about -690; a difference taken from the shown 500 would give -490.
    const glm::vec3 at = controller->selectionPositionInOrigin();
    const glm::mat4 before = box->worldMatrix;

    type(dlg->field(0), 10.0);
    EXPECT_EQ(commands(), 1u);
    expectMatrix(box->worldMatrix,
                 glm::translate(glm::mat4(1.0f), glm::vec3(10.0f - at.x, 0.0f, 0.0f)) * before,
                 1e-9);

    // Return or Tab without a change: no step, nothing moves.
    const glm::mat4 moved = box->worldMatrix;
    // The shown y is rounded to two decimals. Sending it back as if typed would shift the box by
    // about 0.003, which the exact comparison below would catch.
    emit dlg->field(1)->editingFinished();
    emit dlg->field(2)->editingFinished();
    EXPECT_EQ(commands(), 1u);
    EXPECT_EQ(box->worldMatrix, moved);

    type(dlg->field(1), -7.25);
    EXPECT_EQ(commands(), 2u);
    expectMatrix(box->worldMatrix,
                 glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -7.25f - at.y, 0.0f)) * moved,
                 1e-9);
    // Undo takes back the y move alone and must restore the earlier matrix bit for bit, not
    // approximately.
    controller->edits().undo();
    EXPECT_EQ(box->worldMatrix, moved);
}

TEST_F(EditTransforms, FlatSelectionsMoveInThePlane)
{
    Mesh *outline = addOutline({{0, 0}, {10, 0}, {10, 10}});
    select({outline});
    host->sltMenubuttonClickedById(4, QPoint());
    // isVisibleTo asks whether the field would show within its dialog, so the answer does not
    // depend on the dialog itself being on screen.
    EXPECT_FALSE(host->moveDialog()->field(2)->isVisibleTo(host->moveDialog()));
    const glm::mat4 before = outline->worldMatrix;
    // Calls the host directly with a height of 40, which the hidden field could not send; z must
    // stay put all the same.
    host->sltMoveObj(20, 30, 40);
    const glm::vec3 p = glm::vec3(before[3]);
    EXPECT_FLOAT_EQ(outline->worldMatrix[3].z, p.z);
}

TEST_F(EditTransforms, TypedRotationTurnsAboutTheSelectionCentreInOneStep)
{
    Mesh *box = addBox(glm::vec3(5, 6, 7), glm::vec3(4, 6, 8));
    select({box});
    host->sltMenubuttonClickedById(5, QPoint());
    RotateDlg *dlg = host->rotateDialog();
    // The pivot is read before the turn, from the box around the selection in world space.
    const glm::vec3 c = scene->selectionBoundingBox().center();
    const glm::mat4 before = box->worldMatrix;
    QSignalSpy deltas(dlg, &RotateDlg::sigRotateDelta);
    type(dlg->relativeField(1), 45.0);
    ASSERT_EQ(deltas.count(), 1);
    EXPECT_EQ(deltas.at(0).at(1).toFloat(), 45.0f);
    // The relative field falls back to zero once its angle is applied, so a second Return does not
    // turn the box again.
    EXPECT_EQ(dlg->relativeField(1)->valueText(), QStringLiteral("0.00"));
    EXPECT_EQ(commands(), 1u);
    // Read from right to left: bring the centre to the origin, turn 45 degrees about y, and move
    // back. It multiplies the old matrix from the left because the turn is about a world axis, not
    // the box's own.
    const glm::mat4 turn = glm::translate(glm::mat4(1.0f), c) *
                           glm::rotate(glm::mat4(1.0f), glm::radians(45.0f), glm::vec3(0, 1, 0)) *
                           glm::translate(glm::mat4(1.0f), -c);
    expectMatrix(box->worldMatrix, turn * before, 1e-5);
    EXPECT_EQ(dlg->globalLabel(1)->text(), QStringLiteral("45.00°"));

    // A field left at 0 sends nothing.
    emit dlg->relativeField(2)->editingFinished();
    EXPECT_EQ(deltas.count(), 1);
    EXPECT_EQ(commands(), 1u);

    dlg->turnButton(2, true)->click();
    EXPECT_EQ(commands(), 2u);
    // Reset counts as a further step of its own; it does not take the two turns off the undo list.
    dlg->findChild<QPushButton *>(QStringLiteral("btn_Reset"))->click();
    EXPECT_EQ(commands(), 3u);
    // The 3x3 part drops the position, so only the orientation has to return to identity.
    const glm::mat3 axes(box->worldMatrix);
    expectMatrix(glm::mat4(axes), glm::mat4(1.0f), 1e-5);
}

TEST_F(EditTransforms, PartsOfOneModelShowTheOrientationOfTheLastPart)
{
    auto *model = new Mesh(std::string("model"), nullptr, MeshKind::FaceSelectable);
    model->pickChildren = true;
    ASSERT_TRUE(scene->attachToAxisNode(model));
    const auto turnedPart = [&](float x, float degrees) {
        Mesh *part = addBox(glm::vec3(x, 0, 0), glm::vec3(2, 2, 2));
        part->kind = MeshKind::FaceSelectable;
        model->add(part);
        // Multiplying on the right turns the part about its own origin, so its place along x is
        // kept.
        part->localMatrix = glm::rotate(part->localMatrix, glm::radians(degrees), glm::vec3(0, 0, 1));
        return part;
    };
    Mesh *first = turnedPart(0.0f, 30.0f);
    Mesh *second = turnedPart(10.0f, 60.0f);
    Mesh *other = addBox(glm::vec3(40, 0, 0), glm::vec3(2, 2, 2));
    other->localMatrix = glm::rotate(other->localMatrix, glm::radians(45.0f), glm::vec3(0, 0, 1));

    // Opening the tool widens the pick to the whole model: its parts, the last one answering.
    select({first});
    host->sltMenubuttonClickedById(5, QPoint());
    RotateDlg *dlg = host->rotateDialog();
    // Only the first part was picked; opening the tool made it two. The label then shows 60, the
    // angle of the part added last.
    ASSERT_EQ(controller->selectedMeshes().size(), 2u);
    EXPECT_EQ(dlg->globalLabel(2)->text(), QStringLiteral("60.00°"));

    struct Case
    {
        const char *what;
        std::vector<Mesh *> selection;
        QString shownZ;
    } cases[] = {
        {"last part answers", {second, first}, QStringLiteral("30.00°")},
        {"the model's root stands for its first part", {model}, QStringLiteral("30.00°")},
        {"a lone mesh", {other}, QStringLiteral("45.00°")},
        {"two models have no one orientation", {first, other}, QStringLiteral("0.00°")},
    };
    for (const Case &c : cases) {
        select(c.selection);
        // Refreshing does not widen the pick as opening the tool does, so the order given in the
        // case stands: {second, first} ends with the part at 30 degrees and shows 30.00°.
        host->refreshFromSelection();
        EXPECT_EQ(dlg->globalLabel(2)->text(), c.shownZ) << c.what;
    }
}

TEST_F(EditTransforms, GlobalAnglesShowTwoDecimalsWithoutMinusZero)
{
    RotateDlg *dlg = host->rotateDialog();
    // Each value probes one rounding edge: -0.004 would print as -0.00, 12.345 rounds up in the
    // second decimal, and 179.999 becomes 180.00 without wrapping to the negative side.
    dlg->setGlobalAngles(-0.004f, 12.345f, 179.999f);
    EXPECT_EQ(dlg->globalLabel(0)->text(), QStringLiteral("0.00°"));
    EXPECT_EQ(dlg->globalLabel(1)->text(), QStringLiteral("12.35°"));
    EXPECT_EQ(dlg->globalLabel(2)->text(), QStringLiteral("180.00°"));
}

TEST_F(EditTransforms, LockedScaleKeepsTheRatioInOneStep)
{
    Mesh *box = addBox(glm::vec3(0, 0, 0), glm::vec3(10, 20, 30));
    select({box});
    host->sltMenubuttonClickedById(6, QPoint());
    ScaleDlg *dlg = host->scaleDialog();
    ASSERT_TRUE(dlg->lockBox()->isChecked());
    EXPECT_EQ(dlg->field(1)->valueText(), QStringLiteral("20.00"));
    QSignalSpy sizes(dlg, &ScaleDlg::sigScaleObj);
    const glm::vec3 c = scene->selectionBoundingBox().center();
    const glm::mat4 before = box->worldMatrix;
    type(dlg->field(0), 20.0);
    ASSERT_EQ(sizes.count(), 1);
    // Argument 2 is the z size. Typing 20 over 10 gives a factor of 2, so 20 becomes 40 and 30
    // becomes 60, all in a single signal.
    EXPECT_EQ(sizes.at(0).at(2).toFloat(), 60.0f);
    EXPECT_EQ(dlg->field(2)->valueText(), QStringLiteral("60.00"));
    EXPECT_EQ(commands(), 1u);
    const glm::mat4 grow = glm::translate(glm::mat4(1.0f), c) *
                           glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)) *
                           glm::translate(glm::mat4(1.0f), -c);
    expectMatrix(box->worldMatrix, grow * before, 1e-9);
    const glm::vec3 now = size();
    EXPECT_NEAR(now.x, 20.0f, 1e-4f);
    EXPECT_NEAR(now.y, 40.0f, 1e-4f);
    EXPECT_NEAR(now.z, 60.0f, 1e-4f);

    // The lock changed this field from 20 to 40 itself. Return on it must not count that as a new
    // edit.
    emit dlg->field(1)->editingFinished();
    EXPECT_EQ(sizes.count(), 1);
    EXPECT_EQ(commands(), 1u);
}

// Each edit used to send all three shown sizes back, rounded to two decimals: an extent of
// 0.004 (shown 0.00) collapsed to the smallest factor when another axis was edited.
TEST_F(EditTransforms, UnlockedScaleLeavesUneditedAxesExactlyAsTheyAre)
{
    Mesh *box = addBox(glm::vec3(1, 2, 3), glm::vec3(10.126f, 20, 0.004f));
    select({box});
    host->sltMenubuttonClickedById(6, QPoint());
    ScaleDlg *dlg = host->scaleDialog();
    dlg->lockBox()->setChecked(false);
    // The exact extents. The x field shows 10.13 for 10.126, so sending the shown size back would
    // stretch x by about 0.04 percent.
    const glm::vec3 was = size();
    type(dlg->field(1), 25.0);
    EXPECT_EQ(commands(), 1u);
    const glm::vec3 now = size();
    EXPECT_FLOAT_EQ(now.x, was.x);
    EXPECT_NEAR(now.y, 25.0f, 1e-4f);
    EXPECT_FLOAT_EQ(now.z, was.z);
}

TEST_F(EditTransforms, ASizeOfZeroOrLessIsRefused)
{
    Mesh *box = addBox(glm::vec3(0, 0, 0), glm::vec3(10, 20, 30));
    select({box});
    host->sltMenubuttonClickedById(6, QPoint());
    ScaleDlg *dlg = host->scaleDialog();
    QSignalSpy sizes(dlg, &ScaleDlg::sigScaleObj);
    type(dlg->field(0), 0.0);
    type(dlg->field(2), -4.0);
    EXPECT_EQ(sizes.count(), 0);
    EXPECT_EQ(commands(), 0u);
    // The refused text is replaced by the current size, so the field never goes on showing a size
    // the box does not have.
    EXPECT_EQ(dlg->field(0)->valueText(), QStringLiteral("10.00"));
}

// Sizes reaching the host from elsewhere than the dialog's fields are held to the same rule.
TEST_F(EditTransforms, TheHostRefusesASizeOfZeroOrLessAndShowsTheSizesBack)
{
    Mesh *box = addBox(glm::vec3(0, 0, 0), glm::vec3(10, 20, 30));
    select({box});
    host->sltMenubuttonClickedById(6, QPoint());
    ScaleDlg *dlg = host->scaleDialog();
    const glm::mat4 before = box->worldMatrix;
    // Each axis is bad at least once. In {5, 20, 0} the x size is a valid change, yet it must not
    // be applied either: one bad size refuses the whole request.
    const glm::vec3 cases[] = {{0, 20, 30}, {10, -20, 30}, {5, 20, 0}, {-1, -1, -1}};
    for (const glm::vec3 &wanted : cases) {
        // Puts wrong numbers in the fields first, so that 20.00 afterwards proves the host wrote
        // the real sizes back.
        dlg->setSizes(1, 2, 3);
        host->sltScaleObj(wanted.x, wanted.y, wanted.z);
        EXPECT_EQ(commands(), 0u) << wanted.x << " " << wanted.y << " " << wanted.z;
        expectMatrix(box->worldMatrix, before, 0.0);
        EXPECT_EQ(dlg->field(1)->valueText(), QStringLiteral("20.00"));
    }
    // A flat selection sends no height: its zero is no refusal.
    Mesh *outline = addOutline({{0, 0}, {10, 0}, {10, 10}});
    select({outline});
    host->sltScaleObj(20, 10, 0);
    EXPECT_EQ(commands(), 1u);
}

TEST_F(EditTransforms, OpeningADialogClosesTheOthersAndUnchecksTheirButtons)
{
    Mesh *box = addBox(glm::vec3(0, 0, 0), glm::vec3(1, 1, 1));
    select({box});
    // Menu buttons are counted from 0 while the tool ids here start one higher: button 3 opens the
    // tool with id 4. Clicking the real button leaves it checked, which gives the later uncheck
    // something to undo.
    host->menu()->menuButton(3)->click(); // move
    EXPECT_TRUE(host->moveDialog()->isVisible());
    host->sltMenubuttonClickedById(4, QPoint());
    host->sltMenubuttonClickedById(6, QPoint());
    EXPECT_TRUE(host->moveDialog()->isHidden());
    EXPECT_FALSE(host->menu()->menuButton(3)->isChecked());
    host->closeEditDialogs();
    EXPECT_TRUE(host->scaleDialog()->isHidden());
}

} // namespace controllertest
