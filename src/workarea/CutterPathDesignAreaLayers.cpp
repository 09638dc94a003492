// The first layer a new face of the stock starts with, and the selection moved into a layer.

#include "CutterPathDesignArea.h"

#include "DesignAreaController.h"
#include "internal/EntryPalette.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectManager.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <algorithm>
#include <unordered_set>

namespace {

const char *const kLayer = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Layer");
// Layers drawn on in the work area, as against imported drawings and models.
constexpr int kLayerType = 1;

bool nameTaken(const QList<Graphics *> &layers, const QString &name)
{
    return std::any_of(layers.begin(), layers.end(),
                       [&name](const Graphics *g) { return g && g->getName() == name; });
}

// Takes the ids of the set out of the record; whether it lost any.
bool dropIds(Graphics &record, const std::unordered_set<std::string> &ids)
{
    std::vector<std::string> kept = record.getListMeshesUuids();
    const std::size_t before = kept.size();
    kept.erase(std::remove_if(kept.begin(), kept.end(),
                              [&ids](const std::string &id) { return ids.count(id) > 0; }),
               kept.end());
    if (kept.size() == before)
        return false;
    record.setListMeshesUuids(std::move(kept));
    return true;
}

// The mesh is the group or lies inside it, below the same work origin.
bool insideGroup(const Mesh *mesh, const Mesh *group)
{
    for (const Mesh *up = mesh; up && up->kind != MeshKind::AxisNode; up = up->parent)
        if (up == group)
            return true;
    return false;
}

} // namespace

void CutterPathDesignArea::moveSelectionToLayer(Graphics *layer)
{
    DesignAreaController *controller = DesignAreaController::instance();
    Scene *scene = controller->scene();
    if (!scene || !layer)
        return;
    const std::vector<Mesh *> selected = scene->selection;
    const std::unordered_set<const Mesh *> chosen(selected.begin(), selected.end());
    std::unordered_set<std::string> ids;
    std::vector<std::string> order;
    for (Mesh *mesh : selected)
        mesh->traverse([&ids, &order](Mesh *m) {
            if (ids.insert(m->id).second)
                order.push_back(m->id);
        });

    bool changed = false;
    std::vector<std::string> layerIds = layer->getListMeshesUuids();
    // Without a group in the scene the meshes stay where they are; only the records move.
    Mesh *group = layerIds.empty() ? nullptr : scene->findMeshRecursive(layerIds.front());
    if (group) {
        for (Mesh *mesh : selected) {
            if (insideGroup(mesh, group))
                continue;
            // A mesh whose selected parent moves goes with it, and stays part of it.
            bool carried = false;
            for (const Mesh *up = mesh->parent; up && up->kind != MeshKind::AxisNode;
                 up = up->parent)
                carried = carried || chosen.count(up) > 0;
            if (!carried && scene->reparent(mesh->id, group->id, true))
                changed = true;
        }
        if (changed)
            scene->selectMeshes(selected, true);
    }

    bool recordsChanged = false;
    if (DesignItem *item = m_project.currentDesignItem()) {
        bool layersChanged = false;
        QList<Graphics *> layers = item->getGraphicsList();
        for (Graphics *other : layers)
            if (other && other != layer && dropIds(*other, ids))
                layersChanged = true;
        if (layersChanged)
            item->setGraphicsList(layers);
        recordsChanged = layersChanged;
    }
    for (const auto &model : m_project.projectData().lst3DModels)
        if (model && model.get() != layer && dropIds(*model, ids))
            recordsChanged = true;
    bool added = false;
    for (const std::string &id : order)
        if (std::find(layerIds.begin(), layerIds.end(), id) == layerIds.end()) {
            layerIds.push_back(id);
            added = true;
        }
    if (added) {
        layer->setListMeshesUuids(layerIds);
        recordsChanged = true;
    }
    if (recordsChanged && objectListsChanged)
        objectListsChanged();
    controller->colorMeshesByUuid(layer->getListMeshesUuids(), layer->getColor());
    if (changed || recordsChanged)
        m_project.setProjectModified(true);
}

Graphics *CutterPathDesignArea::addDefaultLayer(DesignItem &face)
{
    ProjectManager *manager = &m_project;
    ProjectData &project = manager->projectData();
    QList<Graphics *> layers = face.getGraphicsList();
    for (Graphics *g : layers)
        if (g)
            g->setActiveState(false);
    // Numbered after the rows the layer list shows, those of the current face.
    const DesignItem *shown = manager->currentDesignItem();
    const int rows = shown ? shown->getGraphicsList().size() : 0;
    const QString base = tr(kLayer) + QString::number(rows);
    QString name = base;
    for (int n = 1; nameTaken(layers, name); ++n)
        name = QStringLiteral("%1(%2)").arg(base, QString::number(n));

    auto *layer = new Graphics;
    layer->setType(kLayerType);
    layer->setName(name);
    layer->setId(project.nGraphihcessMaxNum++);
    layer->setActiveState(true);
    layer->setShowState(true);
    layer->setColor(workarea::entryPaletteColour(layer->getId()));
    layers.append(layer);
    face.setGraphicsList(layers);
    // Its group hangs under the face's own work origin, which a new face has just made
    // current. Making a node current here would also reset its axes.
    DesignAreaController *controller = DesignAreaController::instance();
    const AxisNodeMesh *node = controller->scene()->currentAxisNode();
    if (node && node->id == face.getUuid())
        controller->createGraphicsGroupMesh(*layer);
    return layer;
}
