// The project's model entries in step with the scene's commands: made, named and numbered by
// created models, and given back whole by undo.
#include "ControllerFixture.h"

#include <project/Graphics.h>
#include <project/ProjectData.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/commands/CommandStack.h>
#include <render/scene/commands/CreatModelCommand.h>
#include <render/scene/commands/MirrorCommand.h>

#include <QColor>

#include <glm/gtc/matrix_transform.hpp>

namespace controllertest {
namespace {

// Runs the scene's commands and compares the project's entry list with the scene after each step.
// Boxes come in two ways: pushed as a create command, which makes its own entry, or built by hand
// with an entry that lists the mesh's uuid. Entries and meshes are tied only by these uuids, so
// the tests look up one side from the other. Cut, delete, mirror and undo then have to change both
// sides together.
class ControllerModels : public ControllerCommandsTest
{
protected:
    std::vector<std::unique_ptr<Graphics>> &entries() { return manager->projectData().lst3DModels; }
    // Goes through the command stack, so that undo and redo in edits() can reach the box.
    void createBox()
    {
        controller->commandStack()->push(std::make_unique<CreatModelCommand>(
            scene, 0, 10.0f, 10.0f, 5.0f, glm::vec3(0.0f), false));
    }
    // Finds by id because undo may put entries back in another order. The list keeps ownership, so
    // the pointer lasts only as long as the entry; null entries are skipped.
    Graphics *entry(int id)
    {
        for (const auto &e : entries())
            if (e && e->getId() == id)
                return e.get();
        return nullptr;
    }
    // An entry of its own listing a new box.
    Mesh *addModel(int id, const QString &name, const QColor &colour)
    {
        // The id spreads the boxes along x: 5 stands at x = 100 and 7 at x = 140.
        Mesh *box = scene->createCubeMesh(glm::vec3(float(id) * 20.0f, 0, 0), 4, 4, 4);
        EXPECT_TRUE(scene->attachToAxisNode(box));
        auto e = std::make_unique<Graphics>();
        e->setId(id);
        e->setName(name);
        e->setType(3);
        e->setColor(colour);
        e->setListMeshesUuids({box->id});
        entries().push_back(std::move(e));
        return box;
    }
};

TEST_F(ControllerModels, CreatedBoxesAreNumberedEntriesWithGroups)
{
    // A start other than 1 keeps ids and name numbers apart: the three boxes get ids 4, 5 and 6
    // but names 1, 2 and 3, and the counter ends at 7.
    manager->projectData().nGraphihcessMaxNum = 4;
    for (int i = 0; i < 3; ++i)
        createBox();
    ASSERT_EQ(entries().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const Graphics &e = *entries()[static_cast<std::size_t>(i)];
        EXPECT_EQ(e.getName(), QStringLiteral("cubeMesh%1").arg(i + 1));
        EXPECT_EQ(e.getId(), 4 + i);
        EXPECT_EQ(e.getType(), 3);
        EXPECT_EQ(e.getColor(), QColor(0xFB, 0xFD, 0xFD));
        ASSERT_EQ(e.getListMeshesUuids().size(), 1u);
        // The uuid in the entry is that of a group, and the cube itself is the group's single
        // child.
        Mesh *group = scene->findMeshRecursive(e.getListMeshesUuids().front());
        ASSERT_TRUE(group);
        EXPECT_EQ(group->kind, 256);
        ASSERT_EQ(group->children.size(), 1u);
        EXPECT_EQ(group->children.front()->name, "cubeMesh");
    }
    EXPECT_EQ(manager->projectData().nGraphihcessMaxNum, 7);
    // The free number in between is taken next.
    entries().erase(entries().begin() + 1);
    // Only the entry was erased; its group is still in the scene. With cubeMesh1 and cubeMesh3
    // left, the new name must be cubeMesh2, so neither the counter (7) nor the number of entries
    // plus one (3) can supply it.
    createBox();
    EXPECT_EQ(entries().back()->getName(), QStringLiteral("cubeMesh2"));
    // Undo takes the model and its entry out; redo brings both back.
    controller->edits().undo();
    EXPECT_EQ(entries().size(), 2u);
    controller->edits().redo();
    EXPECT_EQ(entries().size(), 3u);
    EXPECT_EQ(entries().back()->getName(), QStringLiteral("cubeMesh2"));
}

TEST_F(ControllerModels, UndoneCutGivesEachEntryItsOwnUuidsTypeAndColour)
{
    Mesh *five = addModel(5, QStringLiteral("five"), QColor(10, 200, 30));
    Mesh *seven = addModel(7, QStringLiteral("seven"), QColor(250, 5, 128));
    // Selected in the opposite order to the entries, so a restore that pairs meshes and entries by
    // position would swap their uuids and colours.
    scene->selectMeshes({seven, five}, true);
    runOnPage(CutterPathDesignArea::EditCommand::Cut);
    EXPECT_TRUE(entries().empty());
    runOnPage(CutterPathDesignArea::EditCommand::Undo);
    ASSERT_EQ(entries().size(), 2u);
    const struct
    {
        int id;
        Mesh *mesh;
        QColor colour;
        const char *name;
    } expected[] = {{5, five, QColor(10, 200, 30), "five"},
                    {7, seven, QColor(250, 5, 128), "seven"}};
    for (const auto &e : expected) {
        Graphics *back = entry(e.id);
        ASSERT_TRUE(back) << e.id;
        EXPECT_EQ(back->getName(), QString::fromLatin1(e.name));
        EXPECT_EQ(back->getType(), 3);
        EXPECT_EQ(back->getColor(), e.colour);
        // Compares the whole list: an entry holding both uuids, or one uuid twice, fails as well.
        EXPECT_EQ(back->getListMeshesUuids(), std::vector<std::string>{e.mesh->id});
    }
    // The same through a delete of both.
    scene->selectMeshes({seven, five}, true);
    runOnPage(CutterPathDesignArea::EditCommand::Delete);
    EXPECT_TRUE(entries().empty());
    runOnPage(CutterPathDesignArea::EditCommand::Undo);
    ASSERT_EQ(entries().size(), 2u);
    EXPECT_EQ(entry(5)->getListMeshesUuids(), std::vector<std::string>{five->id});
    EXPECT_EQ(entry(7)->getListMeshesUuids(), std::vector<std::string>{seven->id});
    EXPECT_EQ(entry(7)->getColor(), QColor(250, 5, 128));
}

TEST_F(ControllerModels, MirroredCopyHasAnEntryThatUndoTakesAwayWithItsGroup)
{
    Mesh *box = addModel(1, QStringLiteral("box"), QColor(1, 2, 3));
    // The box made by hand has taken id 1 without moving the counter, so the counter is set to the
    // next free id, which the copy must get.
    manager->projectData().nGraphihcessMaxNum = 2;
    scene->selectMeshes({box}, true);
    const std::size_t nodeChildren = scene->currentAxisNode()->children.size();
    controller->edits().mirrorSelection(true, true, true);
    ASSERT_EQ(entries().size(), 2u);
    EXPECT_EQ(entries().back()->getId(), 2);
    // The copy adds exactly one child to the work frame, the group, while its mesh sits below that
    // group.
    EXPECT_EQ(scene->currentAxisNode()->children.size(), nodeChildren + 1);
    controller->edits().undo();
    EXPECT_EQ(entries().size(), 1u);
    EXPECT_EQ(scene->currentAxisNode()->children.size(), nodeChildren);
    controller->edits().redo();
    ASSERT_EQ(entries().size(), 2u);
    // Redo must leave the entry's uuid and the group in the scene matching; an entry that came
    // back with a stale uuid would find nothing here.
    Mesh *group = scene->findMeshRecursive(entries().back()->getListMeshesUuids().front());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->children.size(), 1u);
}

} // namespace
} // namespace controllertest
