/*
 * Listens to the scene's transformApplied and gridChanged hooks and checks what they carry when
 * commands are undone, redone or run directly. The fixture stores the messages in order, so a test
 * can compare both their number and their content. Two helpers are also checked without the
 * fixture: the one that builds a transform message and the one that removes repeated meshes from a
 * list.
 */
#include "SceneFixture.h"

#include <render/primitives/CubeGeometry.h>
#include <render/primitives/MeshPhongMaterial.h>
#include <render/scene/internal/FeatureSelection.h>
#include <render/scene/commands/ChangeGridCommand.h>
#include <render/scene/commands/TransCommand.h>
#include <render/scene/commands/TransformMessage.h>

#include <glm/gtc/matrix_transform.hpp>

#include <string>
#include <vector>

namespace {

glm::mat4 translationX(float x)
{
    return glm::translate(glm::mat4(1.0f), glm::vec3(x, 0.0f, 0.0f));
}

// What the scene's announcements carried, in order.
class SceneAnnouncements : public SceneTest
{
protected:
    // The base SetUp has to be called by hand, since an override replaces it. It runs first so
    // that the hooks go onto the scene it leaves ready.
    void SetUp() override
    {
        SceneTest::SetUp();
        scene->transformApplied = [this](const MessageTransform &m) { messages.push_back(m); };
        scene->gridChanged = [this](const glm::vec3 &size) { sizes.push_back(size); };
    }

    Mesh *box(const glm::vec3 &a, const glm::vec3 &b)
    {
        auto *m = new Mesh(new CubeGeometry(a, b), new MeshPhongMaterial, MeshKind::Ordinary);
        node()->add(m);
        // Adding the box to the node is followed by a refresh so that its world matrix is current
        // when a test reads it.
        refreshWorldMatrices(m);
        return m;
    }

    std::vector<MessageTransform> messages;
    std::vector<glm::vec3> sizes;
};

TEST_F(SceneAnnouncements, TransformUndoAndRedoSendTheMatrixTheyApply)
{
    // The messages' world box is expected to be this mesh's, from -1 to 1, and not that of the
    // moved boxes, which start at 0.
    auto *highlight = new Mesh(new CubeGeometry(glm::vec3(-1), glm::vec3(1)),
                               new MeshPhongMaterial, MeshKind::BoxOutline);
    highlight->name = "highlightbox";
    scene->addUnsaved(highlight);
    Mesh *a = box(glm::vec3(0), glm::vec3(1));
    Mesh *b = box(glm::vec3(0), glm::vec3(1));
    a->setMatrix(translationX(7.0f), true);
    refreshWorldMatrices(a);
    // The lists run parallel to the meshes: first the matrices for undo, 2 and 4, then those for
    // redo, 7 and 9. Mesh a already stands at 7, as a transform does when its creator pushes it.
    stack.push(std::make_unique<TransCommand>(scene.get(), std::vector<Mesh *>{a, b},
                                              std::vector<glm::mat4>{translationX(2.0f), translationX(4.0f)},
                                              std::vector<glm::mat4>{translationX(7.0f), translationX(9.0f)}));
    EXPECT_TRUE(messages.empty()) << "a pushed transform was applied by its creator";

    stack.undo();
    stack.redo();
    ASSERT_EQ(messages.size(), 2u);
    // The first mesh's matrix of the side applied, never the second mesh's.
    EXPECT_EQ(messages[0].matrices.at(TransformMessageKey::Transform), translationX(2.0f));
    EXPECT_EQ(messages[1].matrices.at(TransformMessageKey::Transform), translationX(7.0f));
    for (const MessageTransform &m : messages) {
        EXPECT_EQ(m.name, "world_transform");
        EXPECT_EQ(m.matrices.at(TransformMessageKey::Delta), glm::mat4(1.0f));
        const Box3 world = m.boxes.at(TransformMessageKey::World);
        EXPECT_EQ(world.min, glm::vec3(-1));
        EXPECT_EQ(world.max, glm::vec3(1));
    }
}

TEST_F(SceneAnnouncements, NumericMoveIsAnnouncedOnceWithTheNewMatrix)
{
    Mesh *m = box(glm::vec3(0), glm::vec3(2));
    scene->selectMeshes({m}, true);
    scene->moveSelection(5.0f, 0.0f, 0.0f);
    // The move and the command it leaves on the stack must not both announce, or there would be
    // two messages here.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].matrices.at(TransformMessageKey::Transform), m->worldMatrix);
    EXPECT_FLOAT_EQ(m->worldMatrix[3].x, 5.0f);
    stack.undo();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].matrices.at(TransformMessageKey::Transform), glm::mat4(1.0f));
}

TEST_F(SceneAnnouncements, WorkAreaSizeChangeSendsTheSizeItApplies)
{
    // The command is driven directly and never enters the stack, so redo has to be called by hand
    // before undo.
    ChangeGridCommand change(scene.get(), glm::vec3(300, 200, 30), true);
    change.redo();
    change.undo();
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], glm::vec3(300, 200, 30));
    // No grid mesh when the command was built: the old size is nothing.
    EXPECT_EQ(sizes[1], glm::vec3(0.0f));
}

TEST(TransformMessageBuilder, FillsTheThreeEntriesAndNothingElse)
{
    Box3 world;
    world.expandByPoint(glm::vec3(1, 2, 3));
    const MessageTransform m = makeTransformMessage("n", translationX(1.0f), translationX(2.0f), world);
    EXPECT_EQ(m.name, "n");
    EXPECT_EQ(m.matrices.size(), 2u);
    // The literal keys pin the texts behind the TransformMessageKey constants, which receivers
    // look up.
    EXPECT_EQ(m.matrices.at("transform"), translationX(1.0f));
    EXPECT_EQ(m.matrices.at("delta"), translationX(2.0f));
    EXPECT_EQ(m.boxes.at("world").min, glm::vec3(1, 2, 3));
    EXPECT_TRUE(m.vectors.empty());
    EXPECT_TRUE(m.meshLists.empty());
}

TEST(UniqueMeshes, KeepsFirstOccurrencesInOrder)
{
    Mesh a("a"), b("b"), c("c");
    // The result follows first appearance, b, a, c, and not the order of names or addresses.
    std::vector<Mesh *> list{&b, &a, &b, &c, &a, &b};
    uniqueMeshes(list);
    EXPECT_EQ(list, (std::vector<Mesh *>{&b, &a, &c}));
}

TEST(UniqueMeshes, DropsNullEntries)
{
    Mesh a("a"), b("b");
    // Null is dropped even at its first appearance, and a list of nothing but nulls ends up empty.
    std::vector<Mesh *> list{nullptr, &a, nullptr, &b, &a};
    uniqueMeshes(list);
    EXPECT_EQ(list, (std::vector<Mesh *>{&a, &b}));
    std::vector<Mesh *> none{nullptr, nullptr};
    uniqueMeshes(none);
    EXPECT_TRUE(none.empty());
}

} // namespace
