/*
 * Rotates, scales and moves a selection of meshes through the scene and checks both the resulting
 * matrices and the commands left for undo. Each case starts with a parent cube and a child cube
 * under the current node, selects some of them, calls the scene and compares matrices or the undo
 * list. World matrices must be refreshed after positions are set by hand, because boxes, pivots
 * and expected values are read from them.
 */
#include "SceneFixture.h"

#include <render/primitives/CubeGeometry.h>
#include <render/primitives/MeshPhongMaterial.h>
#include <render/scene/commands/TransCommand.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace {

Mesh *unitCube(const glm::vec3 &at)
{
    auto *m = new Mesh(new CubeGeometry(glm::vec3(-1.0f), glm::vec3(1.0f)), new MeshPhongMaterial,
                       MeshKind::Ordinary);
    m->setPosition(at);
    return m;
}

// One NaN or infinite element is enough to fail, which is how a matrix without a usable inverse
// shows up.
bool finite(const glm::mat4 &m)
{
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            if (!std::isfinite(m[c][r]))
                return false;
        }
    }
    return true;
}

} // namespace

class SceneTransforms : public SceneTest
{
protected:
    // The base fixture comes first because node() is used here. The parent stands at x = 10 and
    // the child 4 above it, so both start at world x = 10.
    void SetUp() override
    {
        SceneTest::SetUp();
        parent = unitCube(glm::vec3(10, 0, 0));
        child = unitCube(glm::vec3(0, 4, 0));
        parent->add(child);
        node()->add(parent);
        refreshWorldMatrices(parent);
    }

    Mesh *parent = nullptr;
    Mesh *child = nullptr;
};

// A child selected with its parent used to turn twice: once with the parent
// and once by itself.
TEST_F(SceneTransforms, ChildSelectedWithItsParentTurnsOnce)
{
    scene->selectMeshes({parent, child}, true);
    // The pivot and the child's matrix are read before the turn changes them. With the pivot at
    // (10, 2, 0), a child centre at (10, 4, 0) goes to (8, 2, 0) after one quarter turn, but to
    // (10, 0, 0) after two.
    const glm::vec3 pivot = scene->selectionBoundingBox().center();
    const glm::mat4 childBefore = child->worldMatrix;
    scene->rotateSelectionAboutAxis(90.0f, 2);
    const glm::mat4 expected = glm::translate(glm::mat4(1.0f), pivot) *
                               glm::rotate(glm::mat4(1.0f), 3.1415925f / 2.0f, glm::vec3(0, 0, 1)) *
                               glm::translate(glm::mat4(1.0f), -pivot) * childBefore;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(child->worldMatrix[c][r], expected[c][r], 1e-4f) << c << "," << r;
    }
    ASSERT_EQ(stack.undoList.size(), 1u);
    auto *command = dynamic_cast<TransCommand *>(stack.undoList.front().get());
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->meshes.size(), 1u);
}

TEST_F(SceneTransforms, UndoRestoresEveryMatrixExactly)
{
    // The child is listed twice and ahead of its parent, so duplicates and order are covered too.
    scene->selectMeshes({child, parent, child}, true);
    const glm::mat4 parentLocal = parent->localMatrix, childLocal = child->localMatrix;
    const glm::mat4 parentWorld = parent->worldMatrix, childWorld = child->worldMatrix;
    scene->rotateSelectionAboutAxis(33.0f, 0);
    scene->scaleSelection(0.7f, -0.2f, 2.5f);
    scene->moveSelection(1.25f, -3.5f, 0.1f);
    scene->rotateSelection(-71.0f);
    ASSERT_EQ(stack.undoList.size(), 4u);
    for (int i = 0; i < 4; ++i)
        stack.undo();
    // Compared without tolerance: undoing by inverse operations would leave rounding errors and
    // fail here.
    EXPECT_EQ(parent->localMatrix, parentLocal);
    EXPECT_EQ(child->localMatrix, childLocal);
    EXPECT_EQ(parent->worldMatrix, parentWorld);
    EXPECT_EQ(child->worldMatrix, childWorld);
}

TEST_F(SceneTransforms, ScaleNeverReachesZero)
{
    scene->selectMeshes({parent}, true);
    scene->scaleSelection(-1.0f, -1.0f, -5.0f);
    const Box3 box = parent->worldBoundingBox();
    EXPECT_GT(box.size().x, 0.0f);
    // The expected floor of 0.001 leaves the cube of side 2 a width of 0.002. A scale of zero
    // would have no finite inverse.
    EXPECT_NEAR(parent->worldMatrix[0][0], 0.001f, 1e-6f);
    EXPECT_TRUE(finite(parent->worldMatrix));
    EXPECT_TRUE(finite(glm::inverse(parent->worldMatrix)));
}

TEST_F(SceneTransforms, MoveFollowsTheSignsOfTheCurrentNodeAxes)
{
    scene->selectMeshes({parent, child}, true);
    node()->axis0 = glm::vec3(0, 1, 0); // x component 0 flips the sign too
    scene->moveSelection(5.0f, 0.0f, 0.0f);
    // The flipped sign gives 10 - 5 = 5. A child moved with its parent and again by itself would
    // end at 0.
    EXPECT_FLOAT_EQ(parent->worldMatrix[3].x, 5.0f);
    EXPECT_FLOAT_EQ(child->worldMatrix[3].x, 5.0f);
    auto *command = dynamic_cast<TransCommand *>(stack.undoList.front().get());
    EXPECT_EQ(command->meshes.size(), 1u) << "a move holds the top-most mesh only";
}

TEST_F(SceneTransforms, MoveWithoutACurrentNodeUsesTheWorldAxes)
{
    scene->selectMeshes({parent}, true);
    scene->currentAxisNodeUuid = "gone";
    scene->moveSelection(2.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(parent->worldMatrix[3].x, 12.0f);
}

TEST_F(SceneTransforms, RotationAboutZKeepsTheCentreAndTurnsXIntoY)
{
    scene->selectMeshes({child}, true);
    // Putting the child on the parent's centre makes both boxes coincide, so the child cannot
    // shift the pivot.
    child->setPosition(glm::vec3(0));
    parent->setPosition(glm::vec3(10, 0, 0));
    refreshWorldMatrices(parent);
    scene->clearSelectionHighlight();
    scene->selectMeshes({parent}, true);
    const glm::vec3 centre = scene->selectionBoundingBox().center();
    scene->rotateSelectionAboutAxis(90.0f, 2);
    const glm::vec3 after = parent->worldBoundingBox().center();
    EXPECT_NEAR(after.x, centre.x, 1e-4f);
    EXPECT_NEAR(after.y, centre.y, 1e-4f);
    // Column 0 is the image of the local x axis. A turn the wrong way would give y = -1.
    const glm::vec3 xAxis(parent->worldMatrix[0]);
    EXPECT_NEAR(xAxis.y, 1.0f, 1e-5f);
}

TEST_F(SceneTransforms, EveryCallRecordsOneStepAndEmptySelectionNone)
{
    scene->moveSelection(1, 1, 1);
    EXPECT_TRUE(stack.undoList.empty());
    scene->selectMeshes({parent}, true);
    // A move by nothing and an axis number outside 0 to 2 are still expected to add one command
    // each.
    scene->moveSelection(0, 0, 0);
    scene->rotateSelectionAboutAxis(10.0f, 7);
    EXPECT_EQ(stack.undoList.size(), 2u);
}

TEST_F(SceneTransforms, RemovedMeshesLeaveTheSelection)
{
    scene->selectMeshes({parent, child}, true);
    // Only the parent is removed, yet the child must leave the selection with it.
    MeshRef held = scene->removeMesh(parent);
    EXPECT_TRUE(scene->selection.empty());
}
