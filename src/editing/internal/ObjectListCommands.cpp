/*
 * Carries out the object list's changes to layers and 3D models as undoable commands. The show and
 * rename commands keep an id and look the record up through findGraphics on each run, so they hold
 * no pointer that could dangle; if the record is gone they change nothing but still refresh the
 * list. AddLayerCommand instead keeps its own layer and hands ownership to and fro between itself
 * and the current design item. Changes to the scene go through the DesignAreaController singleton
 * before the refresh callback runs.
 */
#include "ObjectListCommands.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectData.h>
#include <project/ProjectManager.h>
#include <workarea/DesignAreaController.h>

#include <QCoreApplication>

#include <algorithm>

namespace editing {

namespace {
constexpr int kLayerType = 1; // layers added in the design area
const char kNewLayer[] = QT_TRANSLATE_NOOP("ObjectDlg", "Layer");

void refreshAfter(const RefreshFn &refresh)
{
    // Calling an empty std::function throws, so this test lets a command be built without a
    // refresh.
    if (refresh)
        refresh();
}
} // namespace

Graphics *findGraphics(ProjectManager &project, int id, bool model)
{
    // Models are searched project-wide but layers only in the current design item, so a layer's id
    // finds nothing while another item is current.
    if (model) {
        for (const std::unique_ptr<Graphics> &g : project.projectData().lst3DModels)
            if (g && g->getId() == id)
                return g.get();
        return nullptr;
    }
    DesignItem *item = project.currentDesignItem();
    if (!item)
        return nullptr;
    for (Graphics *g : item->getGraphicsList())
        if (g && g->getId() == id)
            return g;
    return nullptr;
}

ShowGraphicsCommand::ShowGraphicsCommand(ProjectManager &project, int id, bool model, bool shown,
                                         RefreshFn refresh)
    : m_project(&project), m_id(id), m_model(model), m_shown(shown), m_refresh(std::move(refresh))
{
    name = shown ? "Show object" : "Hide object";
}

void ShowGraphicsCommand::applyShown(const Graphics &record)
{
    // A board's layer names thousands of outlines: one walk of the scene for all of them.
    DesignAreaController::instance()->setMeshesDisplayMode(record.getListMeshesUuids(),
                                                           record.getShowState(), 0);
}

void ShowGraphicsCommand::set(bool shown)
{
    if (Graphics *record = findGraphics(*m_project, m_id, m_model)) {
        // The record must change first: applyShown reads the state back from it.
        record->setShowState(shown);
        applyShown(*record);
    }
    refreshAfter(m_refresh);
}

void ShowGraphicsCommand::redo() { set(m_shown); }
// Undo sets the opposite of the requested state, not a remembered one, so the command suits only a
// request that really changes the state.
void ShowGraphicsCommand::undo() { set(!m_shown); }

RenameGraphicsCommand::RenameGraphicsCommand(ProjectManager &project, int id, bool model,
                                             QString oldName, QString newName, RefreshFn refresh)
    : m_project(&project), m_id(id), m_model(model), m_old(std::move(oldName)),
      m_new(std::move(newName)), m_refresh(std::move(refresh))
{
    name = "Rename object";
}

void RenameGraphicsCommand::redo()
{
    if (Graphics *record = findGraphics(*m_project, m_id, m_model))
        record->setName(m_new);
    refreshAfter(m_refresh);
}

void RenameGraphicsCommand::undo()
{
    if (Graphics *record = findGraphics(*m_project, m_id, m_model))
        record->setName(m_old);
    refreshAfter(m_refresh);
}

AddLayerCommand::AddLayerCommand(ProjectManager &project, int row, RefreshFn refresh)
    : m_project(&project), m_row(row), m_refresh(std::move(refresh))
{
    name = "Add layer";
}

AddLayerCommand::~AddLayerCommand() = default;

void AddLayerCommand::redo()
{
    DesignItem *item = m_project->currentDesignItem();
    if (!item)
        return;
    DesignAreaController *controller = DesignAreaController::instance();
    // Empty on the first run, when the layer is built below. A later redo brings back the same
    // object with its id and name, so later steps that refer to it by id still find it.
    std::unique_ptr<Graphics> layer = std::move(m_undone);
    if (!layer) {
        ProjectData &project = m_project->projectData();
        layer = std::make_unique<Graphics>();
        // Undo does not give the number back, so no later layer gets the same id from here.
        m_id = project.nGraphihcessMaxNum++;
        m_name = controller->uniqueGraphicsName(
            QCoreApplication::translate("ObjectDlg", kNewLayer), true);
        layer->setId(m_id);
        layer->setName(m_name);
        layer->setType(kLayerType);
        layer->setShowState(true);
        layer->setColor(QColor(0, 0, 0));
    }
    // A fresh group mesh each time: the one of an earlier redo left the scene on undo.
    controller->createGraphicsGroupMesh(*layer);
    QList<Graphics *> layers = item->getGraphicsList();
    // With 3 layers, row 1 inserts before the second, while -1 or 7 both become 3, the end.
    const int at = m_row < 0 || m_row > layers.size() ? layers.size() : m_row;
    // From here the design item owns the layer and m_live only points to it.
    m_live = layer.release();
    layers.insert(at, m_live);
    item->setGraphicsList(layers);
    refreshAfter(m_refresh);
}

void AddLayerCommand::undo()
{
    DesignItem *item = m_project->currentDesignItem();
    if (!item || !m_live)
        return;
    QList<Graphics *> layers = item->getGraphicsList();
    // If the current item does not hold the layer, there is no ownership to take back, so m_undone
    // stays empty.
    if (!layers.removeOne(m_live))
        return;
    item->setGraphicsList(layers);
    DesignAreaController::instance()->removeMeshesByUuid(m_live->getListMeshesUuids());
    m_undone.reset(m_live);
    m_live = nullptr;
    refreshAfter(m_refresh);
}

LayerOrderCommand::LayerOrderCommand(ProjectManager &project, QList<int> before, QList<int> after,
                                     RefreshFn refresh)
    : m_project(&project), m_before(std::move(before)), m_after(std::move(after)),
      m_refresh(std::move(refresh))
{
    name = "Reorder layers";
}

void LayerOrderCommand::applyOrder(ProjectManager &project, const QList<int> &ids)
{
    DesignItem *item = project.currentDesignItem();
    if (!item)
        return;
    // By id against the item's own records: the item owns them.
    QList<Graphics *> live = item->getGraphicsList();
    QList<Graphics *> ordered;
    for (int id : ids) {
        auto it = std::find_if(live.begin(), live.end(),
                               [id](const Graphics *g) { return g && g->getId() == id; });
        if (it == live.end())
            continue;
        ordered << *it;
        // Taking the record out of live keeps a repeated id from listing it twice.
        live.erase(it);
    }
    // Layers the ids do not name keep their relative order: ids {3, 1} over layers {1, 2, 3} give
    // {3, 1, 2}. Unknown ids were skipped, so no layer is lost.
    ordered << live;
    item->setGraphicsList(ordered);
    DesignAreaController::instance()->applyLayerOrder();
}

void LayerOrderCommand::redo()
{
    applyOrder(*m_project, m_after);
    refreshAfter(m_refresh);
}

void LayerOrderCommand::undo()
{
    applyOrder(*m_project, m_before);
    refreshAfter(m_refresh);
}

} // namespace editing
