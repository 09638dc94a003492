/*
 * Runs the scene's editing commands through the undo stack and checks meshes, groups, clipboard
 * and model records after each step. A test pushes a command, reads its result from the front of
 * undoList, then undoes and redoes it. The project object behind the scene is a
 * RecordingProjectModels, whose records must stay unique and point at meshes that are in the
 * scene. Raw mesh pointers stay usable after an undo because the command on the stack still holds
 * a reference. Derived fixtures add a contour group for flat shapes and an imported face model
 * with three children.
 */
#include "SceneFixture.h"

#include <render/primitives/CubeGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Material.h>
#include <render/primitives/MeshPhongMaterial.h>
#include <render/scene/ImageAttributes.h>
#include <render/scene/MeshColor.h>
#include <render/scene/commands/CopyCommand.h>
#include <render/scene/commands/CreatGraphicCommand.h>
#include <render/scene/commands/CreatModelCommand.h>
#include <render/scene/commands/CutCommand.h>
#include <render/scene/commands/DeleteCommand.h>
#include <render/scene/commands/ImageTransfromCommand.h>
#include <render/scene/commands/MirrorCommand.h>
#include <render/scene/commands/PasteCommand.h>
#include <render/scene/commands/internal/SelectCommand.h>
#include <render/scene/commands/TransCommand.h>

#include <glm/gtc/matrix_transform.hpp>

#include <set>

namespace {

// A command that only counts what happens to it.
struct CountingCommand : Command
{
    explicit CountingCommand(std::shared_ptr<int> destroyedCount)
        : destroyed(std::move(destroyedCount))
    {
    }
    // Counts through the shared pointer, since the command itself is gone when the test looks.
    ~CountingCommand() override { ++*destroyed; }
    void redo() override { ++redone; }
    void undo() override { ++undone; }
    // Shared: the stack may destroy the command after the test body ends.
    std::shared_ptr<int> destroyed;
    int redone = 0;
    int undone = 0;
};

} // namespace

class SceneCommands : public SceneTest
{
protected:
    Mesh *createBox(const glm::vec3 &at)
    {
        stack.push(
            std::make_unique<CreatModelCommand>(scene.get(), 0, 10.0f, 10.0f, 10.0f, at, false));
        // The newest command is at the front of undoList. The returned mesh is held by that
        // command, so the pointer outlives an undo for as long as the command is on the stack.
        auto *command = dynamic_cast<CreatModelCommand *>(stack.undoList.front().get());
        return command->mesh.get();
    }

    // Every record id once, every listed uuid a mesh of the scene.
    void expectRecordsSound()
    {
        std::set<std::int32_t> ids;
        for (const auto &r : project->records) {
            // insert reports false in second when the id was already seen.
            EXPECT_TRUE(ids.insert(r.id).second) << "record id " << r.id << " twice";
            for (const std::string &uuid : r.uuids)
                EXPECT_NE(scene->findMeshRecursive(uuid), nullptr)
                    << "record " << r.id << " lists " << uuid << " which is not in the scene";
        }
    }
};

TEST_F(SceneCommands, StackKeepsItsLimitAndMarksTheProjectOnEveryPush)
{
    auto destroyed = std::make_shared<int>(0);
    for (int i = 0; i < 12; ++i)
        stack.push(std::make_unique<CountingCommand>(destroyed));
    // Twelve pushes leave nine commands, so the three oldest have been destroyed.
    EXPECT_EQ(stack.undoList.size(), 9u);
    EXPECT_EQ(*destroyed, 3);
    EXPECT_EQ(project->modifiedCount, 12);

    for (int i = 0; i < 3; ++i)
        stack.undo();
    EXPECT_EQ(stack.redoList.size(), 3u);
    EXPECT_EQ(project->modifiedCount, 12) << "undo marked the project";
    stack.redo();
    EXPECT_EQ(project->modifiedCount, 12) << "redo marked the project";
    stack.push(std::make_unique<CountingCommand>(destroyed));
    EXPECT_TRUE(stack.redoList.empty());
    // The three dropped earlier plus the two still waiting for redo, which a new push throws away.
    EXPECT_EQ(*destroyed, 5);

    // A null command is ignored and does not mark the project: the count stays at 12 + 1.
    stack.push(nullptr);
    EXPECT_EQ(project->modifiedCount, 13);
    stack.clear();
    // Undo and redo on empty lists must do nothing.
    stack.undo();
    stack.redo();
    EXPECT_TRUE(stack.undoList.empty());
}

TEST_F(SceneCommands, RedoListDropsItsOldestAtTheLimit)
{
    auto destroyed = std::make_shared<int>(0);
    for (int i = 0; i < 9; ++i)
        stack.push(std::make_unique<CountingCommand>(destroyed));
    EXPECT_EQ(*destroyed, 0);
    stack.redoLimit = 5;
    for (int i = 0; i < 5; ++i)
        stack.undo();
    // A list that reaches its limit drops its oldest entry, so a limit of 5 leaves four. The fifth
    // undo destroys one command, and four of the nine remain for undo.
    EXPECT_EQ(stack.redoList.size(), 4u);
    EXPECT_EQ(*destroyed, 1);
    EXPECT_EQ(stack.undoList.size(), 4u);
}

TEST_F(SceneCommands, PushedTransCommandIsRecordedWithoutRunning)
{
    auto *m = new CountedMesh("m");
    node()->add(m);
    const glm::mat4 before = m->worldMatrix;
    m->setPosition(glm::vec3(3, 0, 0));
    const glm::mat4 after = m->worldMatrix;
    m->setPosition(glm::vec3(7, 0, 0)); // a push that ran redo would move it back to 3
    stack.push(std::make_unique<TransCommand>(scene.get(), std::vector<Mesh *>{m},
                                              std::vector<glm::mat4>{before},
                                              std::vector<glm::mat4>{after}));
    EXPECT_FLOAT_EQ(m->worldMatrix[3].x, 7.0f);
    stack.undo();
    EXPECT_EQ(m->worldMatrix, before);
    // Redo applies the stored matrix, 3, and not the position the mesh had when the command was
    // pushed, 7.
    stack.redo();
    EXPECT_FLOAT_EQ(m->worldMatrix[3].x, 3.0f);
}

TEST_F(SceneCommands, EditingSequenceKeepsRecordsUniqueAndResolvable)
{
    Mesh *box = createBox(glm::vec3(0));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(project->records.size(), 1u);
    Mesh *group = box->parent;
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->kind, 256);
    EXPECT_EQ(group->parent, node());
    expectRecordsSound();

    stack.push(std::make_unique<CopyCommand>(scene.get(), std::vector<Mesh *>{box}));
    ASSERT_EQ(scene->clipboard.size(), 1u);
    // Takes plain pointers out of the clipboard, whose references keep the meshes alive, and
    // returns the paste now at the front of the stack.
    auto pasteClipboard = [&] {
        std::vector<Mesh *> sources;
        for (const MeshRef &m : scene->clipboard)
            sources.push_back(m.get());
        stack.push(std::make_unique<PasteCommand>(scene.get(), sources, glm::vec3(0), false));
        return dynamic_cast<PasteCommand *>(stack.undoList.front().get());
    };
    PasteCommand *paste = pasteClipboard();
    ASSERT_EQ(paste->copies.size(), 1u);
    Mesh *copy = paste->copies.front().get();
    // The source is centred on 0, and the paste moves its copy by 5 so that the two do not
    // coincide.
    EXPECT_FLOAT_EQ(copy->worldBoundingBox().center().x, 5.0f);
    EXPECT_EQ(project->records.size(), 2u);
    EXPECT_EQ(scene->selection, std::vector<Mesh *>{copy});
    expectRecordsSound();

    stack.undo();
    // The copy may still be read here, because the undone paste waits in the redo list and holds
    // it.
    EXPECT_EQ(scene->findMeshRecursive(copy->id), nullptr);
    EXPECT_EQ(project->records.size(), 1u) << "undo of the paste left its record";
    expectRecordsSound();
    stack.redo();
    EXPECT_NE(scene->findMeshRecursive(copy->id), nullptr);
    EXPECT_EQ(project->records.size(), 2u);
    expectRecordsSound();
    // Repeated cycles bring out a record or uuid that is added each time but not taken out again.
    for (int cycle = 0; cycle < 3; ++cycle) {
        stack.undo();
        stack.redo();
    }
    EXPECT_EQ(project->records.size(), 2u);
    expectRecordsSound();

    auto cut = std::make_unique<CutCommand>(scene.get(), std::vector<Mesh *>{box});
    // The command has to be filled in before the push, because the push runs it and takes the box
    // out of the scene.
    project->describe({box}, cut->modelNames, cut->modelUuids, cut->modelColors);
    ASSERT_EQ(cut->modelNames.size(), 1u);
    stack.push(std::move(cut));
    EXPECT_EQ(scene->findMeshRecursive(box->id), nullptr);
    EXPECT_TRUE(scene->clipboardFromCut);
    expectRecordsSound();

    // One cut may be pasted more than once. Both pointers stay valid, since the stack holds six
    // commands by now and drops none.
    PasteCommand *first = pasteClipboard();
    PasteCommand *second = pasteClipboard();
    ASSERT_EQ(first->copies.size(), 1u);
    ASSERT_EQ(second->copies.size(), 1u);
    EXPECT_EQ(first->copies.front()->parent, group) << "a cut solid goes back under its group";
    EXPECT_EQ(second->copies.front()->parent, group);
    expectRecordsSound();

    Mesh *doomed = second->copies.front().get();
    auto del = std::make_unique<DeleteCommand>(scene.get(), std::vector<Mesh *>{doomed});
    // describe fills three outputs, and the uuids are not needed for this delete.
    std::map<std::int32_t, std::string> ignored;
    project->describe({doomed}, del->modelNames, ignored, del->modelColors);
    stack.push(std::move(del));
    EXPECT_EQ(scene->findMeshRecursive(doomed->id), nullptr);
    expectRecordsSound();
    stack.undo();
    EXPECT_EQ(doomed->parent, group);
    EXPECT_TRUE(doomed->visible);
    expectRecordsSound();
    // TearDown drops the stack and the scene and finds no mesh left.
}

TEST_F(SceneCommands, CreateWhoseRecordIsMissingAtUndoStillComesBack)
{
    Mesh *box = createBox(glm::vec3(0));
    Mesh *group = box->parent;
    // With the list emptied, undo finds no record to take out. Redo must then bring back the solid
    // without one, under the same group.
    project->records.clear();
    stack.undo();
    EXPECT_EQ(scene->findMeshRecursive(box->id), nullptr);
    stack.redo();
    EXPECT_NE(scene->findMeshRecursive(box->id), nullptr) << "redo lost the solid";
    EXPECT_EQ(box->parent, group);
    EXPECT_EQ(group->parent, node());
}

TEST_F(SceneCommands, UndoOfACreateTakesTheRecordOutAndRedoPutsItBack)
{
    createBox(glm::vec3(0));
    Mesh *second = createBox(glm::vec3(20, 0, 0));
    ASSERT_EQ(project->records.size(), 2u);
    const auto id = project->records[1].id;
    stack.undo();
    EXPECT_EQ(project->records.size(), 1u);
    EXPECT_EQ(scene->findMeshRecursive(second->id), nullptr);
    stack.redo();
    ASSERT_EQ(project->records.size(), 2u);
    // The same id shows that the old record was put back. Registering anew would have given a
    // higher one, because ids are not reused.
    EXPECT_EQ(project->records[1].id, id);
    expectRecordsSound();
}

TEST_F(SceneCommands, DeleteUndoRedoUndoLeavesTheMeshOnceInItsGroup)
{
    auto *m = new CountedMesh("m");
    node()->add(m);
    // The mesh also belongs to a scene group, which the delete has to empty and the undo has to
    // fill again.
    const int index = scene->addGroup({m}, -1);
    stack.push(std::make_unique<DeleteCommand>(scene.get(), std::vector<Mesh *>{m}));
    EXPECT_TRUE(scene->groups[static_cast<std::size_t>(index)].empty());
    stack.undo();
    stack.redo();
    // If redo did not take the mesh out of the group, this second undo would list it twice.
    stack.undo();
    EXPECT_EQ(std::count(scene->groups[static_cast<std::size_t>(index)].begin(),
                         scene->groups[static_cast<std::size_t>(index)].end(), m),
              1);
    EXPECT_EQ(m->parent, node());
}

TEST_F(SceneCommands, DeletingTheLastChildOfAModelRootAnnouncesTheRoot)
{
    auto *root = new CountedMesh("root", MeshKind::FaceSelectable);
    auto *a = new CountedMesh("a", MeshKind::FaceSelectable);
    auto *b = new CountedMesh("b", MeshKind::FaceSelectable);
    root->add(a);
    root->add(b);
    node()->add(root);
    stack.push(std::make_unique<DeleteCommand>(scene.get(), std::vector<Mesh *>{a}));
    auto *first = dynamic_cast<DeleteCommand *>(stack.undoList.front().get());
    // While b is left, only the deleted child is announced. Deleting b empties the root, so the
    // root's uuid follows that of b.
    EXPECT_EQ(first->uuids, std::vector<std::string>{a->id});
    stack.push(std::make_unique<DeleteCommand>(scene.get(), std::vector<Mesh *>{b}));
    auto *second = dynamic_cast<DeleteCommand *>(stack.undoList.front().get());
    EXPECT_EQ(second->uuids, (std::vector<std::string>{b->id, root->id}));
}

TEST_F(SceneCommands, MeshesOutOfTheSceneAreFreedWhenTheLastHolderGoes)
{
    auto *m = new CountedMesh("m");
    node()->add(m);
    stack.push(std::make_unique<CopyCommand>(scene.get(), std::vector<Mesh *>{m}));
    stack.push(std::make_unique<DeleteCommand>(scene.get(), std::vector<Mesh *>{m}));
    // Clearing the stack releases the references of both commands. The mesh is no longer in the
    // scene, so the clipboard is its last holder.
    stack.clear();
    EXPECT_EQ(CountedMesh::alive, 1) << "the clipboard still holds it";
    scene->clipboard.clear();
    EXPECT_EQ(CountedMesh::alive, 0);
}

TEST_F(SceneCommands, CopyAfterCutClearsTheCutFlagAndUndoEmptiesTheClipboard)
{
    auto *a = new CountedMesh("a");
    auto *b = new CountedMesh("b");
    node()->add(a);
    node()->add(b);
    stack.push(std::make_unique<CutCommand>(scene.get(), std::vector<Mesh *>{a}));
    EXPECT_TRUE(scene->clipboardFromCut);
    stack.push(std::make_unique<CopyCommand>(scene.get(), std::vector<Mesh *>{b}));
    EXPECT_FALSE(scene->clipboardFromCut);
    stack.undo();
    // Undoing the copy leaves the clipboard empty; it does not bring back the mesh that the cut
    // had put there.
    EXPECT_TRUE(scene->clipboard.empty());
    stack.undo();
    EXPECT_EQ(a->parent, node());
    EXPECT_TRUE(a->visible);
}

TEST(SceneCommandNames, NamesFollowTheirPatterns)
{
    Scene scene;
    // These references keep the two meshes alive while temporary commands are made from them and
    // dropped.
    MeshRef part(new Mesh("part"));
    MeshRef other(new Mesh("other"));
    EXPECT_EQ(CopyCommand(&scene, {}).name, "copy meshes[empty...]");
    // A cut uses the same wording as a copy, so the name alone does not tell them apart.
    EXPECT_EQ(CutCommand(&scene, {part.get()}).name, "copy meshes[part...]");
    EXPECT_EQ(SelectCommand(&scene, {part.get()}, true).name, "select mesh[part]");
    // With several meshes only the first is named, followed by dots.
    EXPECT_EQ(SelectCommand(&scene, {part.get(), other.get()}, true).name,
              "select meshes[part...]");
    EXPECT_EQ(PasteCommand(&scene, {}, glm::vec3(1.5f, 0, -2), false).name,
              "paste meshes at [1.5,0,-2]");
}

TEST(SceneCommandAnnounce, MissingColoursAreWhite)
{
    Scene scene;
    RecordingProjectModels project(scene);
    // Three names come with two colours and one uuid. The third record must get white, and the
    // uuid must not spread to the others, which it would if the three were announced in one call
    // with it.
    announceModels(&project, {{1, "a"}, {2, "b"}, {3, "c"}}, {glm::vec3(0.5f), glm::vec3(0.2f)},
                   {{1, "u1"}});
    ASSERT_EQ(project.records.size(), 3u);
    EXPECT_EQ(project.records[2].colour, glm::vec3(1.0f));
    EXPECT_EQ(project.records[0].uuids, std::vector<std::string>{"u1"});
    EXPECT_TRUE(project.records[1].uuids.empty());
}

class SceneShapes : public SceneCommands
{
protected:
    // The contour group must be in the scene before a shape is pushed, because the scene knows it
    // only by its uuid. Its blue of 0.6 is what the tests look for on a new shape.
    void SetUp() override
    {
        SceneCommands::SetUp();
        auto *contour = new CountedMesh("contours", 256);
        node()->add(contour);
        scene->contourGroupUuid = contour->id;
        scene->contourGroupColor = glm::vec3(0.2f, 0.4f, 0.6f);
        group = contour;
    }

    // The shape number picks the builder. r0 is the first of four corner values and the other
    // three stay 0, so at most one corner is rounded.
    CreatGraphicCommand *pushShape(int shape, float r0 = 0.0f)
    {
        stack.push(std::make_unique<CreatGraphicCommand>(scene.get(), shape, 20.0f, 10.0f,
                                                         glm::vec3(5, 5, 0), false, r0, 0.0f, 0.0f,
                                                         0.0f, 8.0f, 4.0f));
        return dynamic_cast<CreatGraphicCommand *>(stack.undoList.front().get());
    }

    Mesh *group = nullptr;
};

TEST_F(SceneShapes, UndoRedoOfACircleBringsTheSameMeshBackUnchanged)
{
    CreatGraphicCommand *command = pushShape(0);
    Mesh *circle = command->mesh.get();
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->parent, group);
    EXPECT_NEAR(circle->material->color.b, 0.6f, 1e-6f);
    stack.undo();
    EXPECT_EQ(scene->findMeshRecursive(circle->id), nullptr);
    // The group colour changes between undo and redo, so a redo that coloured the mesh again would
    // turn its blue from 0.6 to 0.
    scene->contourGroupColor = glm::vec3(1, 0, 0);
    stack.redo();
    EXPECT_EQ(command->mesh.get(), circle);
    EXPECT_EQ(circle->parent, group);
    EXPECT_NEAR(circle->material->color.b, 0.6f, 1e-6f) << "redo coloured it again";
}

TEST_F(SceneShapes, OneRoundedCornerSwitchesToTheRoundedBuilder)
{
    Mesh *plain = pushShape(1)->mesh.get();
    Mesh *rounded = pushShape(1, 2.0f)->mesh.get();
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(rounded, nullptr);
    // The rounded outline needs extra vertices for its corner, which tells the two builders apart.
    EXPECT_GT(rounded->geometry->position.values.size(), plain->geometry->position.values.size());
    EXPECT_NE(pushShape(2)->mesh.get(), nullptr);
}

TEST_F(SceneShapes, UnknownShapeCreatesNothing)
{
    // The command still goes onto the stack with an empty mesh, so undo and redo have to cope with
    // having nothing to act on.
    CreatGraphicCommand *command = pushShape(7);
    EXPECT_FALSE(command->mesh);
    stack.undo();
    stack.redo();
    EXPECT_FALSE(command->mesh);
    EXPECT_TRUE(group->children.empty());
}

TEST(SceneMeshColor, HalfBlendMixesWithTheDimColour)
{
    Mesh mesh(new CubeGeometry(glm::vec3(0), glm::vec3(1)), new MeshPhongMaterial,
              MeshKind::Ordinary);
    mesh.colorBlend = 0.5;
    applyColor(&mesh, glm::vec3(1.0f), true);
    // An even mix of 1.0 with a dim 0.35 gives 0.675, and it goes into both the shown and the base
    // colour.
    EXPECT_NEAR(mesh.material->color.r, 0.675f, 1e-6f);
    EXPECT_NEAR(mesh.material->baseColor.g, 0.675f, 1e-6f);
}

TEST_F(SceneCommands, MirroredCopyGetsItsOwnRecordThatUndoTakesOutAndRedoPutsBack)
{
    Mesh *box = createBox(glm::vec3(10, 0, 0));
    refreshWorldMatrices(box);
    const glm::mat4 before = box->worldMatrix;
    // The scale stands on the left, so the mirroring is about the world's x = 0 plane and not
    // about the box's own centre: 10 becomes -10.
    const glm::mat4 mirrored = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1)) * before;
    // The last argument asks for mirrored copies; with false the meshes themselves are mirrored.
    stack.push(std::make_unique<MirrorCommand>(scene.get(), std::vector<Mesh *>{box},
                                               std::vector<glm::mat4>{before},
                                               std::vector<glm::mat4>{mirrored}, true));
    auto *command = dynamic_cast<MirrorCommand *>(stack.undoList.front().get());
    ASSERT_EQ(command->copies.size(), 1u);
    Mesh *copy = command->copies.front().get();
    EXPECT_EQ(copy->name, "cubeMesh_clone");
    // The mirroring has gone into the vertices, so the copy's own matrix stays identity although
    // its box now lies on the other side.
    EXPECT_EQ(copy->localMatrix, glm::mat4(1.0f)) << "the mirroring is baked";
    EXPECT_NEAR(copy->worldBoundingBox().center().x, -10.0f, 1e-4f);
    ASSERT_EQ(project->records.size(), 2u);
    expectRecordsSound();
    stack.undo();
    EXPECT_EQ(project->records.size(), 1u);
    EXPECT_EQ(scene->findMeshRecursive(copy->id), nullptr);
    stack.redo();
    EXPECT_EQ(project->records.size(), 2u);
    EXPECT_NE(scene->findMeshRecursive(copy->id), nullptr);
    expectRecordsSound();
}

TEST_F(SceneCommands, MirrorInPlaceUndoRestoresTheWorldMatrix)
{
    auto *m = new CountedMesh("m");
    node()->add(m);
    m->setPosition(glm::vec3(3, 4, 5));
    refreshWorldMatrices(m);
    const glm::mat4 before = m->worldMatrix;
    const glm::mat4 mirrored = glm::scale(glm::mat4(1.0f), glm::vec3(1, -1, 1)) * before;
    stack.push(std::make_unique<MirrorCommand>(scene.get(), std::vector<Mesh *>{m},
                                               std::vector<glm::mat4>{before},
                                               std::vector<glm::mat4>{mirrored}, false));
    EXPECT_FLOAT_EQ(m->worldMatrix[3].y, -4.0f);
    stack.undo();
    // Undo writes back the stored matrix, so an exact comparison holds where mirroring a second
    // time could bring rounding.
    EXPECT_EQ(m->worldMatrix, before);
}

TEST_F(SceneCommands, ArrayCopyJoinsItsSourceRecordUnlessItsGroupIsListed)
{
    Mesh *box = createBox(glm::vec3(0));
    Mesh *group = box->parent;
    auto *inGroup = new CountedMesh("copy-in-group");
    auto *loose = new CountedMesh("loose-copy");
    // The three lists run in parallel: copy, parent and source. A null parent places the copy
    // under the current node.
    stack.push(std::make_unique<ArrayCommand>(scene.get(), std::vector<Mesh *>{inGroup, loose},
                                              std::vector<Mesh *>{group, nullptr},
                                              std::vector<Mesh *>{box, box}));
    EXPECT_EQ(inGroup->parent, group);
    EXPECT_EQ(loose->parent, node());
    const auto &uuids = project->records.front().uuids;
    // The record already lists the group, which covers the copy inside it. The loose copy has no
    // listed ancestor and needs its own entry.
    EXPECT_EQ(std::count(uuids.begin(), uuids.end(), inGroup->id), 0);
    EXPECT_EQ(std::count(uuids.begin(), uuids.end(), loose->id), 1);
    expectRecordsSound();
    stack.undo();
    // The list is fetched again from the project and not read through the earlier reference, since
    // undo may have changed the records.
    EXPECT_EQ(std::count(project->records.front().uuids.begin(),
                         project->records.front().uuids.end(), loose->id),
              0);
    EXPECT_EQ(scene->findMeshRecursive(loose->id), nullptr);
}

TEST_F(SceneCommands, ImageAdjustmentUndoRestoresTheFirstAttributesAfterManyCycles)
{
    auto *plane = new CountedMesh("picture", MeshKind::Transparent);
    plane->sourceImage = QImage(4, 4, QImage::Format_RGBA8888);
    plane->sourceImage.fill(Qt::gray);
    node()->add(plane);
    // Set before the hook below is installed, so these first attributes are not among the values
    // in seen.
    applyImageAttributes(plane, Image_Attr{10.0, 5.0, 1.2});
    std::vector<Image_Attr> seen;
    scene->imageTransformed = [&seen](const Image_Attr &a) { seen.push_back(a); };
    // Unlike a transform, an image adjustment is carried out by the push itself, so these two
    // pushes give the first two entries, 20 and 30.
    for (double b : {20.0, 30.0}) {
        stack.push(
            std::make_unique<ImageTransfromCommand>(plane, Image_Attr{b, 0.0, 1.0}, scene.get()));
    }
    EXPECT_EQ(imageAttributesOf(plane).brightness, 30.0);
    // Each cycle applies 20, 10, 20, 30. A command that took its old values again on redo could
    // drift away from the first attributes.
    for (int cycle = 0; cycle < 3; ++cycle) {
        stack.undo();
        stack.undo();
        stack.redo();
        stack.redo();
    }
    stack.undo();
    stack.undo();
    const Image_Attr back = imageAttributesOf(plane);
    EXPECT_EQ(back.brightness, 10.0);
    EXPECT_EQ(back.contrast, 5.0);
    EXPECT_EQ(back.gamma, 1.2);
    // Every redo and undo told what it applied: 2 pushes, 3 × 4 cycles, 2 undos.
    ASSERT_EQ(seen.size(), 16u);
    EXPECT_EQ(seen.front().brightness, 20.0);
    EXPECT_EQ(seen[2].brightness, 20.0) << "the second undo goes back to the first push";
    EXPECT_EQ(seen.back().brightness, 10.0);
    EXPECT_EQ(seen.back().contrast, 5.0);
    EXPECT_EQ(seen.back().gamma, 1.2);
    EXPECT_EQ(stack.undoList.size(), 0u);
}

// A face model as the STEP import leaves it: a root of kind 1024 named after
// its file, with picking on its children, under the current node.
class FaceModelCommands : public SceneCommands
{
protected:
    void SetUp() override
    {
        SceneCommands::SetUp();
        root = new CountedMesh("C:/parts/bracket.step", MeshKind::FaceSelectable);
        // Together with the kind, this flag makes the mesh a face model root, which is registered
        // as its own group. The children have the kind but not the flag.
        root->pickChildren = true;
        faces = faceMesh("Faces", glm::vec3(10, 0, 0));
        lid = faceMesh("Lid", glm::vec3(20, 0, 0));
        other = faceMesh("Other", glm::vec3(30, 0, 0));
        root->add(faces);
        root->add(lid);
        root->add(other);
        node()->add(root);
        refreshWorldMatrices(root);
        project->registerModelCopy(root);
        // Forgets the registration made here, so that a test counts only the calls of its own
        // commands.
        project->calls.clear();
        ASSERT_EQ(project->records.size(), 1u);
    }

    Mesh *faceMesh(const std::string &meshName, const glm::vec3 &at)
    {
        auto *m = new CountedMesh(meshName, MeshKind::FaceSelectable);
        // The position is in the vertices and the local matrix stays untouched. A face at x 10
        // reaches to 12 and has its centre at 11.
        m->setGeometry(new CubeGeometry(at, at + glm::vec3(2.0f)));
        m->material = new MeshPhongMaterial();
        return m;
    }

    PasteCommand *pasteCopiesOf(const std::vector<Mesh *> &meshes)
    {
        // Copy and paste are two commands, so a single undo afterwards takes back only the paste.
        stack.push(std::make_unique<CopyCommand>(scene.get(), meshes));
        std::vector<Mesh *> sources;
        for (const MeshRef &m : scene->clipboard)
            sources.push_back(m.get());
        stack.push(std::make_unique<PasteCommand>(scene.get(), sources, glm::vec3(0), false));
        return dynamic_cast<PasteCommand *>(stack.undoList.front().get());
    }

    MirrorCommand *mirrorCopiesOf(const std::vector<Mesh *> &meshes)
    {
        std::vector<glm::mat4> before, after;
        for (Mesh *m : meshes) {
            before.push_back(m->worldMatrix);
            // Mirrors about the world's x = 0 plane, with one matrix for each mesh in the order of
            // the list.
            after.push_back(glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1)) * m->worldMatrix);
        }
        stack.push(std::make_unique<MirrorCommand>(scene.get(), meshes, before, after, true));
        return dynamic_cast<MirrorCommand *>(stack.undoList.front().get());
    }

    // New records are appended, so the last is the newest. The list must not be empty.
    const RecordingProjectModels::Record &newestRecord() const { return project->records.back(); }

    // Expects the command that made the root to be the newest on the stack, and ends with a redo,
    // so the caller finds the scene as it was before.
    void expectUndoRedoKeepsRecordsSound(Mesh *madeRoot)
    {
        const std::size_t records = project->records.size();
        stack.undo();
        EXPECT_EQ(scene->findMeshRecursive(madeRoot->id), nullptr) << "undo left the new root";
        EXPECT_EQ(project->records.size(), records - 1) << "undo left the new root's record";
        expectRecordsSound();
        for (int cycle = 0; cycle < 2; ++cycle) {
            stack.redo();
            // The same root must come back under the node, together with exactly one record,
            // however often the step is repeated.
            EXPECT_EQ(madeRoot->parent, node());
            EXPECT_EQ(project->records.size(), records);
            expectRecordsSound();
            stack.undo();
            expectRecordsSound();
        }
        stack.redo();
    }

    Mesh *root = nullptr;
    Mesh *faces = nullptr;
    Mesh *lid = nullptr;
    Mesh *other = nullptr;
};

TEST_F(FaceModelCommands, PastedChildrenOfOneRootShareOneNewRootWithoutTheOthers)
{
    // Two of the three children are pasted, so a root cloned with its whole content would show up
    // as a third child.
    PasteCommand *paste = pasteCopiesOf({faces, lid});
    ASSERT_EQ(paste->copies.size(), 2u);
    Mesh *madeRoot = paste->copies[0]->parent;
    ASSERT_NE(madeRoot, nullptr);
    EXPECT_NE(madeRoot, root);
    EXPECT_EQ(paste->copies[1]->parent, madeRoot);
    EXPECT_TRUE(isFaceModelRoot(madeRoot));
    EXPECT_EQ(madeRoot->name, root->name) << "the root copy keeps the file name";
    EXPECT_EQ(madeRoot->parent, node()) << "the work area attaches the root itself";
    EXPECT_EQ(madeRoot->children.size(), 2u) << "none of the source root's other children";
    EXPECT_EQ(root->children.size(), 3u);
    ASSERT_EQ(paste->groups.size(), 1u);
    EXPECT_EQ(paste->groups.front().get(), madeRoot);
    ASSERT_EQ(project->records.size(), 2u);
    // The record lists only the new root; the two faces are covered as its children.
    EXPECT_EQ(newestRecord().uuids, std::vector<std::string>{madeRoot->id});
    // Two copies under one root count as one model, so the project is told once.
    EXPECT_EQ(std::count(project->calls.begin(), project->calls.end(), "registerModelCopy"), 1);
    // The source face is centred on 11, and the paste moves it by 5.
    EXPECT_NEAR(paste->copies[0]->worldBoundingBox().center().x, 16.0f, 1e-4f);
    expectRecordsSound();
    expectUndoRedoKeepsRecordsSound(madeRoot);
    // TearDown counts every mesh, the cloned children that were dropped too.
}

TEST_F(FaceModelCommands, PastingTheSameChildrenTwiceMakesTwoRoots)
{
    PasteCommand *first = pasteCopiesOf({faces});
    PasteCommand *second = pasteCopiesOf({faces});
    ASSERT_EQ(first->groups.size(), 1u);
    ASSERT_EQ(second->groups.size(), 1u);
    // A later paste must not join the root made by an earlier one, so each gets a root with its
    // own id and record.
    EXPECT_NE(first->groups.front().get(), second->groups.front().get());
    EXPECT_NE(first->groups.front()->id, second->groups.front()->id);
    EXPECT_EQ(project->records.size(), 3u);
    expectRecordsSound();
}

TEST_F(FaceModelCommands, PastedRootIsItsOwnGroupUnderTheNode)
{
    PasteCommand *paste = pasteCopiesOf({root});
    ASSERT_EQ(paste->copies.size(), 1u);
    Mesh *copy = paste->copies.front().get();
    EXPECT_EQ(copy->parent, node()) << "no group mesh around a face model root";
    EXPECT_EQ(copy->name, root->name);
    EXPECT_EQ(copy->children.size(), 3u);
    // No group was made for this paste, because the copied root takes that part itself; its id
    // therefore stands in modelGroupUuids.
    EXPECT_TRUE(paste->groups.empty());
    ASSERT_EQ(project->records.size(), 2u);
    EXPECT_EQ(newestRecord().uuids, std::vector<std::string>{copy->id});
    EXPECT_EQ(paste->modelGroupUuids.begin()->second, copy->id);
    expectRecordsSound();
    expectUndoRedoKeepsRecordsSound(copy);
}

TEST_F(FaceModelCommands, MirroredChildrenOfOneRootShareOneNewRoot)
{
    MirrorCommand *mirror = mirrorCopiesOf({faces, lid});
    ASSERT_EQ(mirror->copies.size(), 2u);
    Mesh *madeRoot = mirror->copies[0]->parent;
    ASSERT_NE(madeRoot, nullptr);
    EXPECT_NE(madeRoot, root);
    EXPECT_EQ(mirror->copies[1]->parent, madeRoot);
    EXPECT_EQ(madeRoot->children.size(), 2u);
    EXPECT_EQ(madeRoot->parent, node());
    ASSERT_EQ(project->records.size(), 2u);
    // The clone name goes to the record, since registerModelClone changes the name for a face
    // model root.
    EXPECT_EQ(newestRecord().name, makeCloneName(root->name));
    EXPECT_EQ(newestRecord().uuids, std::vector<std::string>{madeRoot->id});
    EXPECT_NEAR(mirror->copies[0]->worldBoundingBox().center().x, -11.0f, 1e-4f);
    expectRecordsSound();
    expectUndoRedoKeepsRecordsSound(madeRoot);
    // After the undo and redo cycles the copies must still hang under the same root, two of them
    // and not more.
    EXPECT_EQ(mirror->copies[1]->parent, madeRoot);
    EXPECT_EQ(madeRoot->children.size(), 2u);
}

TEST_F(FaceModelCommands, MirroredRootKeepsItsNameAndIsItsOwnGroup)
{
    MirrorCommand *mirror = mirrorCopiesOf({root});
    ASSERT_EQ(mirror->copies.size(), 1u);
    Mesh *copy = mirror->copies.front().get();
    // The mesh keeps the file name while its record carries the clone name, so the two names
    // differ on purpose.
    EXPECT_EQ(copy->name, root->name);
    EXPECT_EQ(copy->parent, node());
    EXPECT_EQ(copy->children.size(), 3u);
    ASSERT_EQ(project->records.size(), 2u);
    EXPECT_EQ(newestRecord().name, makeCloneName(root->name));
    EXPECT_EQ(newestRecord().uuids, std::vector<std::string>{copy->id});
    expectRecordsSound();
    expectUndoRedoKeepsRecordsSound(copy);
}
