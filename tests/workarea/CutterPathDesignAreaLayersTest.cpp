// The layer a new face of the stock starts with.
#include "ControllerFixture.h"

#include <workarea/CutterPathDesignArea.h>

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using controllertest::ControllerTest;

// The colours new layers take by id, in turn.
QColor workareaPalette(int id)
{
    // The array has 14 entries and the index below is taken modulo 14, so the two have to change
    // together. Id 13 takes the last entry, id 14 the first again. An id must not be negative,
    // since the remainder would be too.
    static const QRgb palette[] = {0x8038FA, 0x2275FC, 0x0DCC53, 0xFD2E2E, 0xA94FFF,
                                   0xFF892F, 0x6366F1, 0xF9429D, 0x02B1FE, 0xFF85A2,
                                   0x09C9EA, 0x8CD818, 0x00DAC2, 0xFFB500};
    return QColor(palette[id % 14]);
}

// Builds the page over a stock of 100 by 60 by 20. No face is asked for here; a test that needs
// one calls sltEditCoordinate, whose first two flags stand for the top and bottom faces, keys 0
// and 1.
class PageLayers : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        StockInfo &stock = manager->projectData().stStockInfo;
        stock.StockShape = 1;
        stock.length = 100.0;
        stock.width = 60.0;
        stock.height = 20.0;
        area = std::make_unique<CutterPathDesignArea>(1.0);
    }
    void TearDown() override
    {
        // The page is destroyed before the base fixture is torn down, so its destructor still runs
        // with the fixture's scene and manager in place.
        area.reset();
        manager->setProjectOpen(false);
        ControllerTest::TearDown();
    }
    DesignItem *face(int key) { return manager->projectData().designItems.at(key).get(); }
    QStringList names(int key)
    {
        QStringList out;
        for (const Graphics *g : face(key)->getGraphicsList())
            out << g->getName();
        return out;
    }

    std::unique_ptr<CutterPathDesignArea> area;
};

// What the view's right-click menu offers for a selection, with something on the clipboard.
TEST_F(PageLayers, TheViewsMenuEnablesItsClipboardEntriesBySelection)
{
    manager->setProjectOpen(true);
    Mesh *held = addBox({0, 0, 0}, {5, 5, 5});
    scene->selectMeshes({held}, true);
    area->runEditCommand(CutterPathDesignArea::EditCommand::Copy);
    ASSERT_FALSE(scene->clipboard.empty());
    struct Case
    {
        std::vector<int> kinds;
        bool cut, copy, paste, remove, layers;
    };
    // With nothing selected only paste is enabled. One toolpath in the selection turns off all
    // five entries, paste included, even next to an ordinary mesh. Moving to a layer needs more
    // than the other entries: two ordinary meshes do not enable it, a shape with an ordinary mesh
    // does.
    const Case cases[] = {
        {{}, false, false, true, false, false},
        {{MeshKind::Ordinary, MeshKind::Ordinary}, true, true, true, true, false},
        {{MeshKind::FaceSelectable, MeshKind::IgnoresStates}, true, true, true, true, false},
        {{MeshKind::Shape, MeshKind::Toolpath}, false, false, false, false, false},
        {{MeshKind::Ordinary, MeshKind::Toolpath}, false, false, false, false, false},
        {{MeshKind::Shape, MeshKind::Ordinary}, true, true, true, true, true},
    };
    for (const Case &c : cases) {
        std::vector<Mesh *> picked;
        for (int kind : c.kinds) {
            Mesh *mesh = addBox({10.0f * picked.size(), 0, 0}, {2, 2, 2});
            mesh->kind = kind;
            picked.push_back(mesh);
        }
        // The empty case skips selectMeshes, so this clear is what leaves it with no selection. It
        // also drops the boxes of the case before, which remain in the scene.
        scene->selection.clear();
        if (!picked.empty())
            scene->selectMeshes(picked, true);
        std::unique_ptr<QMenu> menu(area->buildEditMenu());
        auto enabled = [&menu](const char *name) {
            for (QAction *action : menu->actions())
                if (action->objectName() == QLatin1String(name))
                    return action->isEnabled();
            // A missing entry has to fail here; the false returned below would otherwise satisfy
            // the cases that expect a disabled entry.
            ADD_FAILURE() << name;
            return false;
        };
        SCOPED_TRACE(::testing::PrintToString(c.kinds));
        EXPECT_EQ(enabled("actionCut"), c.cut);
        EXPECT_EQ(enabled("actionCopy"), c.copy);
        EXPECT_EQ(enabled("actionPaste"), c.paste);
        EXPECT_EQ(enabled("actionDelete"), c.remove);
        QMenu *layers = menu->findChild<QMenu *>(QStringLiteral("menuMoveToLayer"));
        ASSERT_NE(layers, nullptr);
        EXPECT_EQ(layers->isEnabled(), c.layers);
    }
}

TEST_F(PageLayers, EachNewFaceStartsWithOneLayerUnderItsOwnOrigin)
{
    area->sltEditCoordinate(true, true, false, false, OriginPoint::TopFrontLeft, false);
    for (int key : {0, 1}) {
        SCOPED_TRACE(key);
        const QList<Graphics *> layers = face(key)->getGraphicsList();
        ASSERT_EQ(layers.size(), 1);
        const Graphics *layer = layers.front();
        EXPECT_EQ(layer->getType(), 1);
        EXPECT_TRUE(layer->getActiveState());
        EXPECT_TRUE(layer->getShowState());
        EXPECT_EQ(layer->getColor(), workareaPalette(layer->getId()));
        // A new layer's record lists one mesh, its group, and that group hangs under the axis node
        // found by the face's uuid.
        ASSERT_EQ(layer->getListMeshesUuids().size(), 1u);
        const Mesh *group = scene->findMeshRecursive(layer->getListMeshesUuids().front());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->parent, scene->findAxisNodeMesh(face(key)->getUuid()));
    }
    // Ids are counted across the project and not per face, so the first layers of two faces differ
    // in id.
    EXPECT_NE(face(0)->getGraphicsList().front()->getId(),
              face(1)->getGraphicsList().front()->getId());

    // Edited again, the faces keep their layers and get no more.
    area->sltEditCoordinate(true, true, false, false, OriginPoint::TopCenter, false);
    EXPECT_EQ(face(0)->getGraphicsList().size(), 1);
    EXPECT_EQ(face(1)->getGraphicsList().size(), 1);
}

TEST_F(PageLayers, ATakenNameGetsANumberAndTheNewLayerIsTheActiveOne)
{
    area->sltEditCoordinate(true, false, false, false, OriginPoint::TopFrontLeft, false);
    Graphics *first = face(0)->getGraphicsList().front();
    // The list shows one row: the next name would be "Layer1".
    first->setName(QStringLiteral("Layer1"));
    // The proposed name comes from the number of rows: one row gives "Layer1", which is taken, so
    // "(1)" is added. With two rows the proposal is "Layer2", which is free and used as it is.
    const Graphics *second = area->addDefaultLayer(*face(0));
    EXPECT_EQ(second->getName(), QStringLiteral("Layer1(1)"));
    const Graphics *third = area->addDefaultLayer(*face(0));
    EXPECT_EQ(third->getName(), QStringLiteral("Layer2"));
    EXPECT_FALSE(first->getActiveState());
    EXPECT_FALSE(second->getActiveState());
    EXPECT_TRUE(third->getActiveState());
}

TEST_F(PageLayers, TheFifteenthLayerTakesTheFirstColourAgain)
{
    area->sltEditCoordinate(true, false, false, false, OriginPoint::TopFrontLeft, false);
    const QColor firstColour = workareaPalette(0);
    // Setting the counter stands in for adding fourteen layers: the next one gets id 14, 14 % 14
    // is 0, and the counter moves on to 15. The face itself holds only one layer before the call.
    manager->projectData().nGraphihcessMaxNum = 14;
    const Graphics *layer = area->addDefaultLayer(*face(0));
    EXPECT_EQ(layer->getId(), 14);
    EXPECT_EQ(layer->getColor(), firstColour);
    EXPECT_EQ(manager->projectData().nGraphihcessMaxNum, 15);
}

// Two layers of the face, each with its group; an outline drawn into the first and a model
// with one part, as the page leaves them.
class MoveToLayer : public PageLayers
{
protected:
    void SetUp() override
    {
        PageLayers::SetUp();
        area->sltEditCoordinate(true, false, false, false, OriginPoint::TopFrontLeft, false);
        first = face(0)->getGraphicsList().front();
        second = area->addDefaultLayer(*face(0));
        second->setName(QStringLiteral("Imports/Holes"));
        outline = addOutline({{0, 0}, {10, 0}, {10, 10}}, 3.0f);
        scene->reparent(outline->id, groupOf(first)->id, true);
        // The group's id has to come first, because groupOf takes the front entry as the layer's
        // group. The scene tree and the record are set separately, and the tests check both.
        first->setListMeshesUuids({groupOf(first)->id, outline->id});
        model = addBox({20, 0, 0}, {5, 5, 5});
        part = addBox({1, 1, 1}, {1, 1, 1});
        // Drawn meshes carry a colour; the fixture's come bare.
        for (Mesh *m : {outline, model, part})
            if (!m->material)
                m->material = new MeshBasicMaterial(glm::vec3(1.0f));
        scene->reparent(part->id, model->id, true);
        auto entry = std::make_unique<Graphics>();
        entry->setListMeshesUuids({model->id, part->id});
        // The raw pointer is taken before the move below, after which entry is null; the list in
        // the project data owns the record.
        models = entry.get();
        manager->projectData().lst3DModels.push_back(std::move(entry));
        area->objectListsChanged = [this] { ++reloads; };
        manager->setProjectOpen(true);
        // Cleared last, so that a flag found set later comes from the move and not from this
        // preparation.
        manager->setProjectModified(false);
    }
    Mesh *groupOf(const Graphics *layer) const
    {
        return scene->findMeshRecursive(layer->getListMeshesUuids().front());
    }
    static bool lists(const Graphics *record, const Mesh *mesh)
    {
        const std::vector<std::string> ids = record->getListMeshesUuids();
        // Exactly one occurrence counts, so a mesh entered twice fails an expectation that it is
        // listed.
        return std::count(ids.begin(), ids.end(), mesh->id) == 1;
    }
    static glm::vec3 colourOf(const Mesh *mesh) { return mesh->material->color; }
    static glm::vec3 unit(const QColor &c)
    {
        // The channels as fractions from 0 to 1, to match the material's colour; 0x33 is 51 of
        // 255, or 0.2. The tests compare them exactly.
        return glm::vec3(float(c.redF()), float(c.greenF()), float(c.blueF()));
    }

    Graphics *first = nullptr;
    Graphics *second = nullptr;
    Graphics *models = nullptr;
    Mesh *outline = nullptr;
    Mesh *model = nullptr;
    Mesh *part = nullptr;
    int reloads = 0;
};

TEST_F(MoveToLayer, TheSelectionGoesUnderTheLayersGroupInPlaceAndLeavesTheOtherRecords)
{
    const glm::mat4 outlineWorld = outline->worldMatrix;
    const glm::mat4 partWorld = part->worldMatrix;
    // The part is selected with its model: it goes with the model and stays part of it.
    scene->selectMeshes({outline, model, part}, true);
    area->moveSelectionToLayer(second);

    EXPECT_EQ(outline->parent, groupOf(second));
    EXPECT_EQ(model->parent, groupOf(second));
    EXPECT_EQ(part->parent, model);
    // The meshes get a new parent, so their world matrices may be worked out again and differ by
    // rounding; hence the tolerance.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            EXPECT_NEAR(outline->worldMatrix[c][r], outlineWorld[c][r], 1e-5);
            EXPECT_NEAR(part->worldMatrix[c][r], partWorld[c][r], 1e-5);
        }
    EXPECT_FALSE(lists(first, outline));
    EXPECT_TRUE(lists(first, groupOf(first))) << "the old layer keeps its own group";
    EXPECT_TRUE(models->getListMeshesUuids().empty());
    EXPECT_TRUE(lists(second, outline));
    EXPECT_TRUE(lists(second, model));
    // The part is listed by the layer though its parent is still the model: the record names the
    // meshes further down too, not just those directly under the group.
    EXPECT_TRUE(lists(second, part));
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(manager->isProjectModified());
    EXPECT_EQ(colourOf(outline), unit(second->getColor()));
    EXPECT_EQ(colourOf(part), unit(second->getColor()));
    EXPECT_EQ(scene->selection.size(), 3u) << "the moved meshes stay selected";
}

TEST_F(MoveToLayer, AMeshAlreadyInTheLayerStaysAndIsListedOnce)
{
    scene->selectMeshes({outline}, true);
    first->setColor(QColor(0x11, 0x22, 0x33));
    area->moveSelectionToLayer(first);
    EXPECT_EQ(outline->parent, groupOf(first));
    EXPECT_TRUE(lists(first, outline));
    // Nothing changes place, so no reload is asked for and the project stays unmodified, although
    // the mesh is recoloured.
    EXPECT_EQ(reloads, 0);
    EXPECT_FALSE(manager->isProjectModified());
    EXPECT_EQ(colourOf(outline), unit(first->getColor())) << "the layer's colour still applies";
}

TEST_F(MoveToLayer, TheViewsMenuOffersTheFacesLayersByTheirLastNamePart)
{
    auto submenu = [this]() -> std::pair<std::unique_ptr<QMenu>, QMenu *> {
        std::unique_ptr<QMenu> menu(area->buildEditMenu());
        // std::move is only a cast and the pair takes its arguments by reference, so menu still
        // holds the pointer when findChild is called. The owner is returned with the submenu
        // because the submenu dies with its menu.
        return {std::move(menu), menu->findChild<QMenu *>(QStringLiteral("menuMoveToLayer"))};
    };
    scene->selection.clear();
    {
        auto [menu, layers] = submenu();
        ASSERT_NE(layers, nullptr);
        EXPECT_FALSE(layers->isEnabled()) << "nothing selected";
    }
    // Whole models alone have no layer to go to.
    model->kind = MeshKind::FaceSelectable;
    scene->selectMeshes({model}, true);
    // The temporary pair lives to the end of the statement, so the menu still exists when
    // isEnabled is read.
    EXPECT_FALSE(submenu().second->isEnabled());
    scene->selectMeshes({outline}, true);
    auto [menu, layers] = submenu();
    ASSERT_TRUE(layers->isEnabled());
    const QList<QAction *> entries = layers->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->text(), first->getName());
    EXPECT_EQ(entries[1]->text(), QStringLiteral("Holes"));
    entries[1]->trigger();
    EXPECT_EQ(outline->parent, groupOf(second));
    EXPECT_TRUE(lists(second, outline));
}

} // namespace
