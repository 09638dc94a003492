// Whole models in and out of the selection, the layer order of the work frame's objects,
// candidate groups of a choice and models shown active or dimmed.
#include "ControllerFixture.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectData.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/Pocket3DPath.h>
#include <render/primitives/Material.h>
#include <render/scene/AxisNodeMesh.h>

namespace controllertest {
namespace {

class ControllerLayers : public ControllerTest
{
protected:
    // The kind is a bare number here. With a parent the cube becomes its child and reaches the
    // scene through it; without one it hangs on the work frame directly.
    Mesh *add(int kind, Mesh *parent = nullptr)
    {
        Mesh *mesh = scene->createCubeMesh(glm::vec3(0), 1, 1, 1);
        mesh->kind = kind;
        if (parent)
            parent->add(mesh);
        else
            EXPECT_TRUE(scene->attachToAxisNode(mesh));
        return mesh;
    }
};

TEST_F(ControllerLayers, LayerOrderOrdersTheWorkFramesObjects)
{
    AxisNodeMesh *node = scene->currentAxisNode();
    // Created as c, a, b, so the children do not already stand in the order the layers will ask
    // for.
    Mesh *c = add(2);
    Mesh *a = add(2);
    Mesh *b = add(2);
    const std::vector<Mesh *> before = node->children;
    ProjectData &project = manager->projectData();
    project.designItems[project.emCurMachiningAngle] = std::make_unique<DesignItem>();
    DesignItem *item = manager->currentDesignItem();
    QList<Graphics *> layers;
    for (Mesh *m : {a, b}) {
        auto *layer = new Graphics;
        layer->setListMeshesUuids({m->id});
        layers.append(layer);
    }
    item->setGraphicsList(layers);
    controller->applyLayerOrder();
    // The layers name a and b but not c, so they give no complete order and the children stay as
    // they were.
    EXPECT_EQ(node->children, before);
    auto *third = new Graphics;
    third->setListMeshesUuids({c->id});
    layers.append(third);
    item->setGraphicsList(layers);
    controller->applyLayerOrder();
    EXPECT_EQ(node->children, (std::vector<Mesh *>{a, b, c}));
    // Three ids for three children, yet a is named twice and c is missing: the count alone would
    // not reveal that this is no full order.
    EXPECT_FALSE(reorderChildrenByUuid(*node, {a->id, a->id, b->id}));
}

// Selecting a part selects all children of its root. The model takes the place of its first
// selected part, in child order; face2, met later, adds nothing, and the root itself is left out.
TEST_F(ControllerLayers, PartsWidenToTheirWholeModelOnce)
{
    Mesh *root = add(1024);
    Mesh *face1 = add(1024, root);
    Mesh *face2 = add(1024, root);
    Mesh *edges = add(2048, root);
    Mesh *outline = add(2);
    scene->selectMeshes({face1, outline, face2}, true);
    controller->expandSelectionToModels();
    EXPECT_EQ(scene->selection, (std::vector<Mesh *>{face1, face2, edges, outline}));
    // A whole model's root stays: it is the model.
    scene->selectMeshes({root}, true);
    controller->expandSelectionToModels();
    EXPECT_EQ(scene->selection, std::vector<Mesh *>{root});
}

// Removal goes by the ids the entry lists, not by the tree: the marker is a child of the model but
// is not listed, so it stays selected.
TEST_F(ControllerLayers, DeselectingAnEntryKeepsItsMarkersAndTheRest)
{
    Mesh *model = add(1);
    Mesh *marker = add(64, model);
    Mesh *other = add(1);
    Graphics entry;
    entry.setListMeshesUuids({model->id});
    scene->selectMeshes({model, marker, other}, true);
    controller->deselectModelEntry(&entry);
    EXPECT_EQ(scene->selection, (std::vector<Mesh *>{marker, other}));
    Graphics rest;
    rest.setListMeshesUuids({other->id});
    controller->deselectModelEntry(&rest);
    controller->deselectModelEntry(&rest);
    EXPECT_EQ(scene->selection, std::vector<Mesh *>{marker});
    controller->deselectModelEntry(nullptr);
}

} // namespace
} // namespace controllertest

namespace controllertest {
namespace {

class ControllerChoice : public ControllerTest
{
protected:
    void TearDown() override
    {
        // The groups hold plain mesh pointers, so they are emptied before the base class takes its
        // part down.
        controller->choice().clearChooseCandidates();
        ControllerTest::TearDown();
    }
    Mesh *add()
    {
        Mesh *mesh = scene->createCubeMesh(glm::vec3(0), 1, 1, 1);
        EXPECT_TRUE(scene->attachToAxisNode(mesh));
        return mesh;
    }
    void group(const std::vector<Mesh *> &members)
    {
        controller->choice().candidateGroups.push_back(members);
        // Members are mapped to the position of the group just added, the list's size minus one:
        // with one group, b and c both map to 0. The list and the index have to be filled
        // together, or an id would point to the wrong group.
        for (Mesh *m : members)
            controller->choice().candidateGroupIndex[m->id] =
                controller->choice().candidateGroups.size() - 1;
    }
};

TEST_F(ControllerChoice, APickTogglesItsWholeGroup)
{
    Mesh *a = add(), *b = add(), *c = add();
    group({b, c});
    using List = std::vector<Mesh *>;
    // The arguments are the pick, the selection so far and whether to add to it. a is in no group;
    // picking b brings c along.
    EXPECT_EQ(controller->choice().toggleCandidateGroup({b}, {a}, true), (List{a, b, c}));
    EXPECT_EQ(controller->choice().toggleCandidateGroup({c}, {a, b, c}, true), (List{a}));
    // b is selected without its partner: picking it again takes it out and does not complete the
    // group.
    EXPECT_EQ(controller->choice().toggleCandidateGroup({b}, {a, b}, true), (List{a}));
    EXPECT_EQ(controller->choice().toggleCandidateGroup({a}, {b}, true), (List{b, a}));
    EXPECT_EQ(controller->choice().toggleCandidateGroup({c}, {a}, false), (List{b, c}));
    EXPECT_EQ(controller->choice().toggleCandidateGroup({}, {a}, true), (List{a}));
    controller->choice().clearChooseCandidates();
    // With the groups cleared, b counts as a single mesh again.
    EXPECT_EQ(controller->choice().toggleCandidateGroup({b}, {}, true), (List{b}));
}

} // namespace
} // namespace controllertest

namespace controllertest {
namespace {

class ControllerActive : public ControllerTest
{
protected:
    Mesh *add(int kind = 1)
    {
        Mesh *mesh = scene->createCubeMesh(glm::vec3(0), 1, 1, 1);
        mesh->kind = kind;
        EXPECT_TRUE(scene->attachToAxisNode(mesh));
        return mesh;
    }
};

TEST_F(ControllerActive, DimmingTakesOneOfTwoOutOfTheSelection)
{
    Mesh *a = add(), *b = add();
    scene->selectMeshes({a, b}, true);
    // Dimming does three things: the mesh can no longer be picked, its opacity drops to 0.2, and
    // it leaves the selection as long as another mesh stays selected.
    controller->setMeshActive(a, false);
    EXPECT_FALSE(a->pickable);
    ASSERT_TRUE(a->material);
    EXPECT_NEAR(a->material->opacity, 0.2f, 1e-6f);
    EXPECT_EQ(scene->selection, std::vector<Mesh *>{b});
    // The only selected model stays selected.
    controller->setMeshActive(b, false);
    EXPECT_EQ(scene->selection, std::vector<Mesh *>{b});
    controller->setMeshActiveByUuid(a->id, true);
    EXPECT_TRUE(a->pickable);
    EXPECT_NEAR(a->material->opacity, 1.0f, 1e-6f);
    controller->setMeshActiveByUuid("no-such-mesh", false);
}

TEST_F(ControllerActive, AContoursModelIsSwitchedOnceForSeveralFaces)
{
    Mesh *model = add(1024);
    Mesh *face1 = scene->createCubeMesh(glm::vec3(0), 1, 1, 1);
    Mesh *face2 = scene->createCubeMesh(glm::vec3(0), 1, 1, 1);
    face1->kind = face2->kind = 1024;
    model->add(face1);
    model->add(face2);
    Contour3DPath contour;
    contour.setModelMeshIds({face1->id, face2->id});
    // The contour names two faces, but it is their parent that is switched; both lead to the same
    // model, which must end in the requested state.
    controller->applyPathInfo(&contour, false, 1);
    EXPECT_FALSE(model->pickable);
    controller->applyPathInfo(&contour, true, 1);
    EXPECT_TRUE(model->pickable);
    Pocket3DPath pocket;
    controller->applyPathInfo(&pocket, false);
    controller->applyPathInfo(nullptr, false);
    EXPECT_TRUE(model->pickable);
}

} // namespace
} // namespace controllertest
