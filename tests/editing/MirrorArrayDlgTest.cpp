// The mirror and array dialogs on the controller's scene: one undoable step per OK, the
// warning without a selection, and the array's refusals of grids without end.

#include "ControllerFixture.h"

#include <editing/internal/ArrayDlg.h>
#include <editing/internal/EditModals.h>
#include <editing/internal/MirrorDlg.h>

#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/commands/CommandStack.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

namespace controllertest {

// Works the mirror and array dialogs through their OK buttons, or calls arrayModels directly, and
// judges the outcome by world matrices, box centres, the number of sibling meshes and the length
// of the undo list. The dialogs are never shown; their buttons and fields are driven as objects.
// Messages arrive by two routes: the dialogs' own through the EditModals hook, collected in
// warnings, and the controller's refusals through its warn callback, which the fill test captures
// itself.
class MirrorArrayDlg : public ControllerCommandsTest
{
protected:
    void SetUp() override
    {
        ControllerCommandsTest::SetUp();
        controller->viewApplication = nullptr;
        EditModals::warning() = [this](QWidget *, const QString &title, const QString &text) {
            warnings << title + QLatin1Char('|') + text;
        };
    }
    void TearDown() override
    {
        // The hook lives outside the fixture and holds its this pointer. Left in place, a warning
        // in a later test would write into a destroyed object.
        EditModals::warning() = nullptr;
        ControllerCommandsTest::TearDown();
    }
    void select(const std::vector<Mesh *> &meshes) { scene->selectMeshes(meshes, true); }
    std::size_t commands() const { return controller->commandStack()->undoList.size(); }
    static void expectNear(const glm::mat4 &a, const glm::mat4 &b, float tolerance)
    {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                EXPECT_NEAR(a[c][r], b[c][r], tolerance);
    }

    QStringList warnings;
};

TEST_F(MirrorArrayDlg, NothingSelectedWarnsAndChangesNothing)
{
    MirrorDlg mirror;
    ArrayDlg array;
    mirror.findChild<QPushButton *>(QStringLiteral("btnMirrorOK"))->click();
    array.findChild<QPushButton *>(QStringLiteral("btnArrayOK"))->click();
    EXPECT_EQ(warnings, QStringList({"error|no graphics selected", "error|no graphics selected"}));
    EXPECT_EQ(commands(), 0u);
}

TEST_F(MirrorArrayDlg, MirroringTwiceAboutTheObjectCentreRestoresTheMatrices)
{
    Mesh *box = addBox(glm::vec3(12, -3, 4), glm::vec3(5, 7, 9));
    Mesh *a = addOutline({{30, 0}, {40, 0}, {40, 8}});
    Mesh *b = addOutline({{50, 5}, {55, 0}, {60, 9}});
    MirrorDlg dlg;
    EXPECT_TRUE(dlg.horizontalButton()->isChecked());
    EXPECT_TRUE(dlg.objectCentreButton()->isChecked());
    auto *ok = dlg.findChild<QPushButton *>(QStringLiteral("btnMirrorOK"));
    for (const std::vector<Mesh *> &selection : {std::vector<Mesh *>{box}, {a, b}}) {
        select(selection);
        std::vector<glm::mat4> before;
        for (Mesh *m : selection)
            before.push_back(m->worldMatrix);
        // Steps are counted from here because the list keeps growing over both selections. Two
        // directions with two clicks each add four.
        const std::size_t steps = commands();
        for (QRadioButton *direction : {dlg.horizontalButton(), dlg.verticalButton()}) {
            direction->setChecked(true);
            ok->click();
            // A mirror flips the sign of the determinant. Without this check a button that did
            // nothing would pass, since the matrices would match at the end anyway.
            EXPECT_LT(glm::determinant(glm::mat3(selection.front()->worldMatrix)), 0.0f);
            ok->click();
            for (std::size_t k = 0; k < selection.size(); ++k)
                expectNear(selection[k]->worldMatrix, before[k], 1e-5f);
        }
        EXPECT_EQ(commands(), steps + 4);
    }
}

// Solids made in the program went about the scene origin while other objects went about the
// stock, so a mixed selection came apart.
TEST_F(MirrorArrayDlg, StockCentreMirrorKeepsAMixedSelectionTogether)
{
    addStock(glm::vec3(-20, -30, -5), glm::vec3(180, 70, 0));
    AxisNodeMesh *node = scene->currentAxisNode();
    // Moves the node off the origin, so that its own coordinates and world coordinates differ and
    // mixing them up would show. The world matrices are refreshed before meshes are added under
    // it.
    node->setPosition(glm::vec3(5, 6, 0));
    refreshWorldMatrices(node);
    Mesh *solid = addBox(glm::vec3(20, 10, 0), glm::vec3(4, 4, 4));
    Mesh *outline = addOutline({{60, 0}, {70, 0}, {70, 10}});
    // Guards the set-up: the selection is only a mixed one if this bit is set on the solid.
    ASSERT_EQ(solid->kind & 1, 1);
    select({solid, outline});
    const float solidBefore = solid->worldBoundingBox().center().x;
    const float gapBefore = outline->worldBoundingBox().center().x - solidBefore;
    MirrorDlg dlg;
    dlg.stockCentreButton()->setChecked(true);
    dlg.findChild<QPushButton *>(QStringLiteral("btnMirrorOK"))->click();
    // The boxes are brought up to date before they are read, as the mirror has just moved the
    // meshes.
    solid->updateBoundingBox();
    outline->updateBoundingBox();
    const float gapAfter = outline->worldBoundingBox().center().x - solid->worldBoundingBox().center().x;
    // About x = 80 a point x goes to 160 - x. Centres at 30 and 70, for example, go to 130 and 90,
    // so a gap of 40 becomes -40. Two different mirror lines would break this.
    EXPECT_NEAR(gapAfter, -gapBefore, 1e-3f);
    // About the stock centre, x = 80.
    EXPECT_NEAR(solid->worldBoundingBox().center().x, 160.0f - solidBefore, 1e-3f);
}

TEST_F(MirrorArrayDlg, CustomArrayOfTwoMeshesIsTenClonesInOneStep)
{
    Mesh *a = addBox(glm::vec3(0, 0, 0), glm::vec3(10, 10, 5));
    Mesh *b = addBox(glm::vec3(20, 0, 0), glm::vec3(10, 10, 5));
    select({a, b});
    ArrayDlg dlg;
    dlg.countField(0)->setValue(3); // columns
    dlg.countField(1)->setValue(2); // rows
    dlg.gapField(0)->setValue(1.5);
    dlg.findChild<QPushButton *>(QStringLiteral("btnArrayOK"))->click();
    EXPECT_EQ(commands(), 1u);
    const std::size_t total = a->parent->children.size();
    controller->edits().undo();
    // Three columns by two rows make six places, one of them held by the originals. The other five
    // take two meshes each, hence ten clones, and one undo removes them all.
    EXPECT_EQ(a->parent->children.size(), total - 10);
}

TEST_F(MirrorArrayDlg, FillModeWithoutPitchIsRefusedWithoutAHang)
{
    addStock(glm::vec3(0, 0, -5), glm::vec3(100, 100, 0));
    Mesh *line = addOutline({{10, 10}, {10, 20}}); // no width in x
    select({line});
    QStringList told;
    controller->warn = [&](const QString &, const QString &text) { told << text; };
    ArrayDlg dlg;
    // With no gap and no width the step between columns is zero, so no number of columns would
    // ever fill the stock.
    dlg.fillButton()->click();
    // isHidden reports an explicit hide, so it works although the dialog itself was never shown.
    EXPECT_TRUE(dlg.countField(0)->isHidden());
    dlg.findChild<QPushButton *>(QStringLiteral("btnArrayOK"))->click();
    EXPECT_EQ(commands(), 0u);
    EXPECT_EQ(told.size(), 1);
    dlg.customButton()->click();
    EXPECT_FALSE(dlg.countField(0)->isHidden());
}

// A selection beside the stock gave a left count below 1, and the copies next to it were
// skipped.
TEST_F(MirrorArrayDlg, FillModeBesideTheStockStartsNextToTheSelection)
{
    addStock(glm::vec3(0, 0, -5), glm::vec3(100, 10, 0));
    Mesh *box = addBox(glm::vec3(-30, 0, -1), glm::vec3(10, 10, 1)); // left of the stock
    select({box});
    controller->edits().arrayModels(0, 0, 0, 0, true);
    std::vector<float> xs;
    for (const Mesh *child : box->parent->children)
        if (child != box && child->kind == box->kind)
            xs.push_back(child->getPosition().x);
    // The children need not come in order of x, so they are sorted to find the leftmost copy.
    std::sort(xs.begin(), xs.end());
    ASSERT_FALSE(xs.empty());
    // The box is 10 wide and the gap is 0, so the first copy belongs at -30 + 10 = -20, still
    // outside the stock that begins at 0.
    EXPECT_FLOAT_EQ(xs.front(), -20.0f); // the column right next to the selection
}

} // namespace controllertest
