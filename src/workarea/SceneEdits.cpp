// The controller's edits of the selection as a whole: cut, copy, delete, paste and array as
// undoable steps, clones outside the history, undo and redo.
#include "SceneEdits.h"

#include "DesignAreaController.h"

#include "internal/SceneWalks.h"
#include "internal/Log.h"
#include "board/internal/SceneNames.h"

#include <project/Graphics.h>
#include <project/ProjectManager.h>
#include <render/primitives/Material.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <render/scene/commands/CommandStack.h>
#include <render/scene/commands/CopyCommand.h>
#include <render/scene/commands/CutCommand.h>
#include <render/scene/commands/DeleteCommand.h>
#include <render/scene/commands/MirrorCommand.h>
#include <render/scene/commands/PasteCommand.h>
#include <render/scene/gizmo/GizmoController.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {

// A pitch at most this (mm) would lay every copy onto the last one.
constexpr float kMinPitch = 1e-3f;

const char *const kArrayTitle = QT_TRANSLATE_NOOP("DesignAreaController", "Array");
const char *const kArrayTooMany = QT_TRANSLATE_NOOP(
    "DesignAreaController", "The array would make %1 copies; at most %2 can be made at once.");
const char *const kArrayNoPitch = QT_TRANSLATE_NOOP(
    "DesignAreaController", "The selection has no width or depth to lay copies out by.");

bool isSolid(const Mesh *mesh)
{
    return (mesh->kind & (1 | MeshKind::FaceSelectable)) != 0;
}

// The model entries of the project listing the mesh or one of its ancestors below its
// coordinate node: their names, first uuids (when asked for) and the mesh's colour, once per
// entry.
void collectOwningModelEntries(const ProjectData &project, Mesh *mesh,
                               std::map<std::int32_t, std::string> &names,
                               std::vector<glm::vec3> &colours,
                               std::map<std::int32_t, std::string> *firstUuids)
{
    // The caller passes the same maps for each selected mesh, so an entry already named is
    // skipped: two selected solids of one model give one name and one colour, that of the first.
    for (const std::unique_ptr<Graphics> &entry : project.lst3DModels) {
        if (!entry || names.count(entry->getId()))
            continue;
        const std::vector<std::string> uuids = entry->getListMeshesUuids();
        for (Mesh *n = mesh; n && n->kind != MeshKind::AxisNode; n = n->parent) {
            if (std::find(uuids.begin(), uuids.end(), n->id) == uuids.end())
                continue;
            names[entry->getId()] = entry->getName().toStdString();
            if (firstUuids && !uuids.empty())
                (*firstUuids)[entry->getId()] = uuids.front();
            if (mesh->material)
                colours.push_back(mesh->material->color);
            break;
        }
    }
}

// The log gets the text in any case; the controller's warn may be unset.
void warnOf(const std::function<void(const QString &, const QString &)> &warn, const QString &text)
{
    qCWarning(lcWorkarea).noquote() << text;
    if (warn)
        warn(QCoreApplication::translate("DesignAreaController", kArrayTitle), text);
}

} // namespace

SceneEdits::SceneEdits(ProjectManager &project, DesignAreaController &controller)
    : m_project(project), m_controller(controller)
{
}

void SceneEdits::cutSelection()
{
    if (m_controller.scene()->selection.empty())
        return;
    const std::vector<Mesh *> selected = m_controller.scene()->selection;
    std::map<std::int32_t, std::string> names, firstUuids;
    std::vector<glm::vec3> colours;
    for (Mesh *mesh : selected)
        if (isSolid(mesh))
            collectOwningModelEntries(m_project.projectData(), mesh, names, colours, &firstUuids);
    qCDebug(lcWorkarea) << "CutCommand";
    auto command = std::make_unique<CutCommand>(m_controller.scene(), selected);
    command->modelNames = std::move(names);
    command->modelUuids = std::move(firstUuids);
    command->modelColors = std::move(colours);
    // What leaves the scene must not stay selected.
    m_controller.clearSelectionHighlight();
    m_controller.commandStack()->push(std::move(command));
}

void SceneEdits::copySelection()
{
    if (m_controller.scene()->selection.empty())
        return;
    m_controller.commandStack()->push(
        std::make_unique<CopyCommand>(m_controller.scene(), m_controller.scene()->selection));
}

// The result is true for an empty selection too; no path returns false, so it does not tell
// whether something was deleted.
bool SceneEdits::deleteSelection()
{
    if (m_controller.scene()->selection.empty())
        return true;
    // Starts as the selection and grows by the groups. The loop walks the scene's own list, so
    // appending here does not disturb it.
    std::vector<Mesh *> doomed = m_controller.scene()->selection;
    std::map<std::int32_t, std::string> names;
    std::vector<glm::vec3> colours;
    for (Mesh *mesh : m_controller.scene()->selection) {
        if (!isSolid(mesh))
            continue;
        collectOwningModelEntries(m_project.projectData(), mesh, names, colours, nullptr);
        // The model's group goes with its solid.
        for (Mesh *up = mesh->parent; up; up = up->parent) {
            if (up->kind == workarea::scene::kModelGroupKind) {
                // Two solids of one group, or a group selected along with its solid, must not put
                // the group in twice. Only the nearest group above is taken.
                if (std::find(doomed.begin(), doomed.end(), up) == doomed.end())
                    doomed.push_back(up);
                break;
            }
        }
    }
    auto command = std::make_unique<DeleteCommand>(m_controller.scene(), doomed);
    command->modelNames = std::move(names);
    command->modelColors = std::move(colours);
    m_controller.commandStack()->push(std::move(command));
    m_controller.setGizmoOperation(false, false, false);
    m_controller.clearSelectionHighlight();
    return true;
}

// Walks the uuids that source lists and clones each mesh found in the scene; target's list is then
// replaced by the copies' uuids. With three uuids of which one is gone, target ends with two
// meshes.
void SceneEdits::cloneModelMeshes(const Graphics &source, Graphics &target)
{
    std::vector<std::string> copies;
    for (const std::string &uuid : source.getListMeshesUuids()) {
        Mesh *mesh = m_controller.scene()->findMeshRecursive(uuid);
        if (!mesh)
            continue;
        Mesh *copy = mesh->clone();
        if (!m_controller.scene()->attachToAxisNode(copy)) {
            // A copy that finds no node to hang under has no other owner yet, so it is deleted
            // here and stays out of the list.
            delete copy;
            continue;
        }
        copies.push_back(copy->id);
    }
    // Without a single copy the target keeps the list it had.
    if (copies.empty())
        return;
    m_controller.colorMeshesByUuid(copies, target.getColor());
    target.setListMeshesUuids(copies);
}

namespace {

// Walks both trees in step and pairs children by index, which relies on clone keeping their order.
// When the counts differ, the surplus children get no entry.
void mapClones(Mesh *source, Mesh *copy, std::map<std::string, std::string> &map)
{
    map[source->id] = copy->id;
    const std::size_t pairs = std::min(source->children.size(), copy->children.size());
    for (std::size_t i = 0; i < pairs; ++i)
        mapClones(source->children[i], copy->children[i], map);
}

} // namespace

std::map<std::string, std::string>
SceneEdits::cloneMeshesByUuid(const std::vector<std::string> &uuids)
{
    std::map<std::string, std::string> map;
    std::vector<Mesh *> sources;
    for (const std::string &uuid : uuids)
        if (!uuid.empty())
            if (Mesh *mesh = m_controller.scene()->findMeshRecursive(uuid))
                sources.push_back(mesh);
    // A mesh whose ancestor is listed too comes along in that ancestor's copy: cloning it on
    // its own as well would leave a hidden copy nobody lists in the scene (and its files).
    const std::unordered_set<const Mesh *> listed(sources.begin(), sources.end());
    auto hasListedAncestor = [&listed](const Mesh *mesh) {
        for (const Mesh *up = mesh->parent; up; up = up->parent)
            if (listed.count(up))
                return true;
        return false;
    };
    for (Mesh *mesh : sources) {
        // The first test catches a uuid given twice. With a group G and its child A listed in the
        // order A, G, A is passed over and then mapped by G's copy, so the order of the list does
        // not matter.
        if (map.count(mesh->id) || hasListedAncestor(mesh))
            continue;
        Mesh *copy = mesh->clone();
        if (!copy)
            continue;
        copy->traverse([](Mesh *node) { node->setVisible(false); });
        mapClones(mesh, copy, map);
        if (mesh->parent) {
            mesh->parent->add(copy);
            refreshWorldMatrices(copy);
        } else if (!m_controller.scene()->attachToAxisNode(copy)) {
            delete copy;
        }
    }
    return map;
}

void SceneEdits::paste()
{
    if (m_controller.scene()->clipboard.empty())
        return;
    std::vector<Mesh *> sources;
    for (const MeshRef &mesh : m_controller.scene()->clipboard)
        sources.push_back(mesh.get());
    // The copies go beside their sources; no point is asked for.
    m_controller.commandStack()->push(
        std::make_unique<PasteCommand>(m_controller.scene(), sources, glm::vec3(0.0f), false));
}

void SceneEdits::undo()
{
    // The order matters: the step may take meshes out of the scene, pruning drops them from the
    // selection, and only then does the gizmo get its targets.
    m_controller.commandStack()->undo();
    m_controller.pruneSelection();
    if (GizmoController *tool = m_controller.gizmo())
        tool->setTargets(m_controller.scene()->selection);
}

void SceneEdits::redo()
{
    m_controller.commandStack()->redo();
    m_controller.pruneSelection();
    if (GizmoController *tool = m_controller.gizmo())
        tool->setTargets(m_controller.scene()->selection);
}

void SceneEdits::arrayModels(float gapX, float gapY, int rows, int columns, bool fillStock)
{
    const std::vector<Mesh *> selected = m_controller.scene()->selection;
    // One box round the whole selection gives the cell, and each mesh in a cell is shifted by the
    // same offset.
    Box3 box;
    for (Mesh *mesh : selected) {
        mesh->updateBoundingBox();
        box.unionWith(mesh->worldBoundingBox());
    }
    // An empty box counts as zero size, which leaves the gap alone as the pitch. A width of 20
    // with a gap of 5 gives a pitch of 25, so column 2 lies 50 from the selection.
    const float width = box.isEmpty() ? 0.0f : box.max.x - box.min.x;
    const float depth = box.isEmpty() ? 0.0f : box.max.y - box.min.y;
    const float sx = width + gapX;
    const float sy = depth + gapY;
    // Both ends are included and cell 0, 0 is the selection itself, so rows and columns count it:
    // 1 by 1 makes no copy.
    int rowFirst = 0, rowLast = rows - 1, columnFirst = 0, columnLast = columns - 1;
    int maximum = rows + 2;
    if (fillStock) {
        Mesh *grid = m_controller.scene()->findMesh(workarea::scene::kStockGrid);
        AxisNodeMesh *node = m_controller.scene()->currentAxisNode();
        if (!grid || !node || selected.empty())
            return;
        // Dividing by no pitch would ask for copies without end.
        if (!(sx > kMinPitch) || !(sy > kMinPitch)) {
            // The negated comparison also sends a pitch that is not a number this way, not just
            // zero and negative ones.
            warnOf(m_controller.warn,
                   QCoreApplication::translate("DesignAreaController", kArrayNoPitch));
            return;
        }
        // Centre and stock corners are compared in the node's frame. A turned node can swap the
        // order of the two corners, hence the max and min below.
        const glm::mat4 toNode = glm::inverse(node->worldMatrix);
        const glm::vec3 c(toNode * glm::vec4(box.center(), 1.0f));
        grid->updateBoundingBox();
        const Box3 stock = grid->worldBoundingBox();
        const glm::vec3 p0(toNode * glm::vec4(stock.min, 1.0f));
        const glm::vec3 p1(toNode * glm::vec4(stock.max, 1.0f));
        const float hw = width / 2.0f, hh = depth / 2.0f;
        // Each count is the free length on that side over the pitch, rounded up, and includes the
        // selection's own cell. On a stock from 0 to 100, a width of 20 centred at 10 with pitch
        // 25 gives ceil(80 / 25) = 4, so columns 1 to 3 are made and the last ends at 95.
        int right = static_cast<int>(std::ceil((std::max(p0.x, p1.x) - c.x - hw) / sx));
        int up = static_cast<int>(std::ceil((std::max(p0.y, p1.y) - c.y - hh) / sy));
        int left = static_cast<int>(std::ceil((c.x - std::min(p0.x, p1.x) - hw) / sx));
        int down = static_cast<int>(std::ceil((c.y - std::min(p0.y, p1.y) - hh) / sy));
        // A selection beside or as wide as the stock gives counts below 1, which would skip the
        // columns or rows next to it, or its own row.
        left = std::max(left, 1);
        down = std::max(down, 1);
        right = std::max(right, 1);
        up = std::max(up, 1);
        rowFirst = 1 - down;
        rowLast = up - 1;
        columnFirst = 1 - left;
        columnLast = right - 1;
        maximum = up + down + 1;
    }
    // An empty range must be caught first, as two negative counts would multiply to a positive
    // one. The cast comes before the product, which could overflow an int.
    const long long cells =
        rowLast < rowFirst || columnLast < columnFirst
            ? 0
            : static_cast<long long>(rowLast - rowFirst + 1) * (columnLast - columnFirst + 1);
    // Less the selection's own cell, times the meshes in it: 3 rows by 4 columns of 2 meshes make
    // 22 copies. Checked before anything is cloned; exactly kMaxArrayCopies still passes.
    const long long copies = std::max(0LL, cells - 1) * static_cast<long long>(selected.size());
    if (copies > kMaxArrayCopies) {
        warnOf(m_controller.warn,
               QCoreApplication::translate("DesignAreaController", kArrayTooMany)
                   .arg(QString::number(copies), QString::number(kMaxArrayCopies)));
        return;
    }
    Sigs *hub = Sigs::instance();
    // From here on there must be no early return, as it would leave the progress display up.
    hub->progressStarted(QString(), maximum);
    int progress = 1;
    hub->progressStep(progress);
    hub->progressVisible(true);
    // Parallel lists, one entry in each per copy.
    std::vector<Mesh *> made, parents, sources;
    for (int r = rowFirst; r <= rowLast; ++r) {
        for (int k = columnFirst; k <= columnLast; ++k) {
            if (r == 0 && k == 0)
                continue;
            for (Mesh *mesh : selected) {
                Mesh *copy = mesh->clone();
                copy->setPosition(mesh->getPosition() + glm::vec3(static_cast<float>(k) * sx,
                                                                  static_cast<float>(r) * sy,
                                                                  0.0f));
                made.push_back(copy);
                // The copies are not put into the scene here; the command gets the parent for
                // each.
                parents.push_back(mesh->parent);
                sources.push_back(mesh);
            }
        }
        hub->progressStep(++progress);
    }
    hub->progressStep(progress + 1);
    // Without copies no empty step enters the history.
    if (!made.empty())
        m_controller.commandStack()->push(
            std::make_unique<ArrayCommand>(m_controller.scene(), made, parents, sources));
    hub->progressStep(progress + 2);
    hub->progressVisible(false);
}
