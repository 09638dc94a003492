/*
 * Puts each mapped board layer under the machining coordinate of its side, in the project's design
 * items and in the scene alike. placeMappedPcbLayers drives the work: it checks all layers first,
 * then finds or makes the Top and Bottom coordinates, moves the graphics entries and their meshes,
 * and mirrors the Bottom ones about the turn line. A stored flag, manualMirrorApplied, tells
 * whether that mirror is in the geometry, so it has to change together with the meshes. Sides are
 * 1 for Top and 2 for Bottom, while the design items are keyed 0 and 1.
 */
#include "internal/PCBLayerPlacement.h"

#include "PcbSceneHost.h"
#include "internal/PCBSharedOutline.h"
#include "PCBWorkflowController.h"
#include "internal/PCBSceneMeshes.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <QCoreApplication>
#include <QHash>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace {

// QT_TRANSLATE_NOOP only marks the words for the translators; the constants hold the source text
// until text() looks it up at run time.
const char *const kNoScene =
    QT_TRANSLATE_NOOP("PCBWorkflowController",
                      "The PCB scene is not available, so the mapped layers could not be placed.");
const char *const kNoSide = QT_TRANSLATE_NOOP("PCBWorkflowController",
                                              "PCB layer %1 does not have a valid execution side.");
const char *const kUnresolved = QT_TRANSLATE_NOOP(
    "PCBWorkflowController", "The scene objects for PCB layer %1 could not be resolved.");
const char *const kBothSides = QT_TRANSLATE_NOOP(
    "PCBWorkflowController", "A PCB scene object is mapped to both Top and Bottom.");
const char *const kNotCreated = QT_TRANSLATE_NOOP(
    "PCBWorkflowController", "The Top or Bottom machining coordinate could not be created.");
const char *const kMissing = QT_TRANSLATE_NOOP(
    "PCBWorkflowController", "The Top or Bottom machining coordinate is missing from the scene.");

// The context must be the same one the constants are marked with, or the lookup finds no
// translation and gives back the source text.
QString text(const char *source)
{
    return QCoreApplication::translate("PCBWorkflowController", source);
}

// Always returns false, so a caller can store the reason and leave in one statement; a null error
// drops the reason.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// Turns a side into the key used in designItems: 2 gives 1, anything else gives 0.
int faceKey(int side)
{
    return side == 2 ? 1 : 0;
}

// The world matrix is brought up to date from the root down before the box is computed, as the box
// would otherwise describe the mesh's former place.
void refreshWorld(Mesh *mesh)
{
    workarea::refreshWorldFromRoot(mesh);
    mesh->updateBoundingBox();
}

// Reflects x about the line x = c.x and leaves y and z alone: with c.x = 10, a point at x = 4
// lands at 16. Applied twice about the same line it gives the start back, which is how a mirror is
// undone.
glm::mat4 mirrorAbout(const glm::vec3 &c)
{
    return glm::translate(glm::mat4(1.0f), glm::vec3(c.x, c.y, 0.0f)) *
           glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f)) *
           glm::translate(glm::mat4(1.0f), glm::vec3(-c.x, -c.y, 0.0f));
}

Box3 worldBox(const std::vector<Mesh *> &meshes)
{
    Box3 box;
    for (Mesh *mesh : meshes) {
        refreshWorld(mesh);
        box.unionWith(mesh->worldBoundingBox());
    }
    return box;
}

// The corner or centre of the stock for an origin code, with the stock centred on zero. For a
// stock of 100 x 60 x 2, code 1 gives (50, -30, 1) and its Bottom partner, code 6, gives (-50,
// -30, -1).
glm::vec3 originOf(int code, const StockInfo &stock)
{
    const float l = static_cast<float>(stock.length) / 2.0f;
    const float w = static_cast<float>(stock.width) / 2.0f;
    const float h = static_cast<float>(stock.height) / 2.0f;
    // Each Bottom code is its Top code mirrored in x: the board turned over.
    static const float xs[10] = {-1, 1, 0, -1, 1, 1, -1, 0, 1, -1};
    static const float ys[10] = {-1, -1, 0, 1, 1, -1, -1, 0, 1, 1};
    // A code outside 0 to 9 falls back to 0, which keeps the table reads in range.
    const int i = code >= 0 && code < 10 ? code : 0;
    return {xs[i] * l, ys[i] * w, i < 5 ? h : -h};
}

} // namespace

// Carries the project's origin over to the given side: codes 0 to 4 belong to Top, and the same
// row plus 5 to Bottom. Project code 8 is row 3, so Top gets 3 and Bottom gets 8; a code out of
// range counts as row 0.
int pcbSideOriginCode(int side, int projectCode)
{
    const int row = projectCode >= 1 && projectCode <= 4   ? projectCode
                    : projectCode >= 6 && projectCode <= 9 ? projectCode - 5
                                                           : 0;
    return side == 2 ? row + 5 : row;
}

// Returns the side's design item, making it and its scene node if there is none. A null controller
// makes this a pure lookup that may return null. An item already there is returned without a look
// at the scene, so the caller has to check that its node still exists.
DesignItem *ensurePcbMachiningCoordinate(ProjectData &project, int side, PcbSceneHost *controller)
{
    const int key = faceKey(side);
    const auto found = project.designItems.find(key);
    if (found != project.designItems.end() && found->second)
        return found->second.get();
    if (!controller)
        return nullptr;
    const int code = pcbSideOriginCode(side, project.emOriginPoint);
    glm::vec3 origin = originOf(code, project.stStockInfo);
    glm::vec3 y(0, 1, 0);
    glm::vec3 z = side == 2 ? glm::vec3(0, 0, -1) : glm::vec3(0, 0, 1);
    // The Bottom frame is the Top frame turned over about the stock's middle, wherever the Top
    // frame stands: a board's Top coordinate may be the node it was imported under rather than
    // its origin's corner, and a Bottom layer keeps its place relative to the Top frame.
    const auto top = project.designItems.find(0);
    AxisNodeMesh *topNode =
        side == 2 && top != project.designItems.end() && top->second && controller->scene()
            ? controller->scene()->findAxisNodeMesh(top->second->getUuid())
            : nullptr;
    // The turn is half a revolution about the y axis through the stock's middle: a Top pivot at
    // (-50, -30, 1) gives a Bottom pivot at (50, -30, -1), and an upward z axis points down.
    // Without a Top node the values from the origin code stand.
    if (topNode) {
        workarea::refreshWorldFromRoot(topNode);
        const auto turned = [](const glm::vec3 &v) { return glm::vec3(-v.x, v.y, -v.z); };
        origin = turned(topNode->getPivot());
        y = turned(topNode->axis1);
        z = turned(topNode->axis2);
    }
    // The node's id becomes the item's uuid and is the only link between the two, so a node
    // without an id is refused.
    AxisNodeMesh *node = controller->addCoordinateNode(origin, y, z, std::string());
    if (!node || node->id.empty())
        return nullptr;
    auto item = std::make_unique<DesignItem>();
    item->setId(key);
    item->setName(side == 2 ? QStringLiteral("BOTTOM") : QStringLiteral("TOP"));
    item->setOriginPoint(code);
    item->setActive(false);
    item->setGraphicsShow(true);
    item->setPathsShow(true);
    item->setUuid(node->id);
    // The raw pointer is taken before the move; the item stays owned by designItems.
    DesignItem *made = item.get();
    project.designItems[key] = std::move(item);
    return made;
}

// Null entries and derived ones, those with a kind other than 0, are left out, so the bounds and
// the mirror work on the imported geometry only.
std::vector<Mesh *> collectGraphicsRootMeshes(const QList<Graphics *> &graphics, Scene *scene)
{
    QList<Graphics *> own;
    for (Graphics *entry : graphics)
        if (entry && pcbDerivedKind(*entry) == 0)
            own << entry;
    return workarea::pcbRootMeshes(scene, own);
}

// The box is overwritten in either case; false means there was nothing to measure.
bool graphicsWorldBounds(const QList<Graphics *> &graphics, Scene *scene, Box3 &box)
{
    box = worldBox(collectGraphicsRootMeshes(graphics, scene));
    return !box.isEmpty();
}

// Reflects the root meshes in world space; what hangs below them follows. Calling it again about
// the same turn line undoes it, so the caller must keep the mirror flag in step. Returns false,
// with nothing changed, when there is no scene or no root mesh.
bool mirrorBottomPcbGraphics(ProjectData &project, const QList<Graphics *> &graphics, Scene *scene)
{
    if (!scene)
        return false;
    const std::vector<Mesh *> roots = collectGraphicsRootMeshes(graphics, scene);
    if (roots.empty())
        return false;
    const glm::mat4 mirror = mirrorAbout(glm::vec3(pcbTurnLineX(project, scene), 0.0f, 0.0f));
    for (Mesh *mesh : roots) {
        // The new matrix is built from worldMatrix, so that must be current before it is used.
        refreshWorld(mesh);
        mesh->setMatrix(mirror * mesh->worldMatrix, true);
        refreshWorld(mesh);
    }
    return true;
}

// The x of the line the board is turned over about: halfway between the two pivots. Pivots at -50
// and 50 give 0; if the Bottom one stands at 70, the line is at 10.
float pcbTurnLineX(const ProjectData &project, Scene *scene)
{
    AxisNodeMesh *nodes[2] = {nullptr, nullptr};
    for (int key : {0, 1}) {
        const auto item = project.designItems.find(key);
        if (scene && item != project.designItems.end() && item->second)
            nodes[key] = scene->findAxisNodeMesh(item->second->getUuid());
    }
    // Without both frames they are still made turned about the stock's middle.
    if (!nodes[0] || !nodes[1])
        return 0.0f;
    for (AxisNodeMesh *node : nodes)
        workarea::refreshWorldFromRoot(node);
    return (nodes[0]->getPivot().x + nodes[1]->getPivot().x) * 0.5f;
}

// Can be run again on a board already placed: entries and meshes that stand right are not counted
// as changes. The checks come before any graphics move, so a refusal there leaves the scene's
// layers where they were, though sides may have been normalised and a coordinate made.
bool placeMappedPcbLayers(ProjectManager &manager, PcbSceneHost *controller, QString *error)
{
    if (error)
        error->clear();
    if (!controller)
        return fail(error, text(kNoScene));
    ProjectData &project = manager.projectData();
    PcbProjectState &pcb = project.pcbProject;
    // A project kept from a newer schema is left untouched, and that counts as success.
    if (pcb.preservedNewerSchema)
        return true;
    // The sides as they stood: what the normalising below and the board-mode rule change is an
    // edit of the document, saved with it even when a later check fails.
    const auto sides = [&pcb] {
        QList<int> out{static_cast<int>(pcb.boardMode)};
        for (const PcbSource &source : pcb.sources)
            out << static_cast<int>(source.sourceSide) << static_cast<int>(source.executionSide);
        return out;
    };
    const QList<int> sidesBefore = sides();
    bool changed = false;
    // Ignored layers are still placed below, so they need a valid side too: Bottom stays Bottom
    // and anything else becomes Top.
    for (PcbSource &source : pcb.sources) {
        if (source.layerType != PcbLayerType::Ignore)
            continue;
        const bool bottom = source.sourceSide == PcbSourceSide::Bottom;
        const PcbSourceSide side = bottom ? PcbSourceSide::Bottom : PcbSourceSide::Top;
        const PcbSide execution = bottom ? PcbSide::Bottom : PcbSide::Top;
        changed = changed || source.sourceSide != side || source.executionSide != execution;
        source.sourceSide = side;
        source.executionSide = execution;
    }
    pcb.refreshBoardMode();
    changed = changed || sides() != sidesBefore;
    // A refusal below keeps what was written so far and says so with the modified mark.
    const auto refuse = [&](const QString &why) {
        if (changed)
            manager.setProjectModified(true);
        return fail(error, why);
    };

    // The table gives the side for each entry; the list beside it keeps the order of first sight,
    // which a QHash does not.
    QHash<Graphics *, int> table;
    QList<Graphics *> order;
    bool needTop = false;
    bool needBottom = false;
    for (const PcbSource &source : pcb.sources) {
        if (source.parserState.status == PcbParserStatus::Empty)
            continue;
        if (source.executionSide != PcbSide::Top && source.executionSide != PcbSide::Bottom)
            return refuse(text(kNoSide).arg(source.displayName));
        const QList<Graphics *> entries =
            PcbProjectState::resolveReference(project, source.objectReference);
        // Only a layer that was read and has a valid reference must resolve to objects; others may
        // go on with no entries.
        if (source.parserState.status == PcbParserStatus::Ready &&
            source.objectReference.isValid() && entries.isEmpty())
            return refuse(text(kUnresolved).arg(source.displayName));
        // A shared outline stands on Top; its Bottom copy is made for the Bottom set-up.
        const bool shared = isSharedPcbOutlineSource(pcb.boardMode, source);
        const int side = shared ? 1 : static_cast<int>(source.executionSide);
        for (Graphics *entry : entries) {
            // Several sources may point at the same entry as long as they agree on the side.
            const auto known = table.constFind(entry);
            if (known != table.constEnd() && known.value() != side)
                return refuse(text(kBothSides));
            if (known == table.constEnd())
                order << entry;
            table.insert(entry, side);
        }
        // A shared outline asks for both coordinates, although its own entries go to Top.
        needTop = needTop || side == 1;
        needBottom = needBottom || side == 2 || shared;
    }

    DesignItem *items[3] = {nullptr, nullptr, nullptr};
    // Top comes first, because a new Bottom coordinate is derived from the Top frame.
    for (int side : {1, 2}) {
        const bool needed = side == 1 ? needTop : needBottom;
        if (needed) {
            items[side] = ensurePcbMachiningCoordinate(project, side, controller);
            if (!items[side])
                return refuse(text(kNotCreated));
        } else {
            // A side without layers gets no new coordinate, but one that exists is still found.
            items[side] = ensurePcbMachiningCoordinate(project, side, nullptr);
        }
    }
    Scene *scene = controller->scene();
    Mesh *nodes[3] = {nullptr, nullptr, nullptr};
    for (int side : {1, 2}) {
        if (items[side] && scene)
            nodes[side] = scene->findAxisNodeMesh(items[side]->getUuid());
        const bool needed = side == 1 ? needTop : needBottom;
        if (needed && (!scene || !nodes[side]))
            return refuse(text(kMissing));
    }
    // Reached without a scene only when neither side is needed, as the check above refuses
    // otherwise.
    if (!scene)
        return syncSharedPcbOutline(manager, controller, error);

    // Moves below change parents only: the uuids found once stay valid.
    const workarea::SceneMeshIndex index(scene);
    // Entries whose objects have all gone from the scene stay where they are.
    const auto inScene = [&index](Graphics *entry) {
        for (const std::string &id : entry->getListMeshesUuids())
            if (index.find(id))
                return true;
        return false;
    };
    for (auto it = order.begin(); it != order.end();) {
        if (inScene(*it)) {
            ++it;
            continue;
        }
        table.remove(*it);
        it = order.erase(it);
    }
    // Counts how often an entry is listed over all design items and hands back the last item
    // holding it; a properly placed entry is listed once, in its own side's item.
    const auto occurrences = [&project](Graphics *entry, DesignItem **holder) {
        int count = 0;
        for (auto &face : project.designItems)
            if (face.second)
                for (Graphics *g : face.second->getGraphicsList())
                    if (g == entry) {
                        ++count;
                        if (holder)
                            *holder = face.second.get();
                    }
        return count;
    };
    bool misplaced = false;
    for (Graphics *entry : order) {
        const int side = table.value(entry);
        DesignItem *holder = nullptr;
        if (occurrences(entry, &holder) != 1 || holder != items[side])
            misplaced = true;
        for (const std::string &id : entry->getListMeshesUuids())
            if (Mesh *mesh = index.find(id))
                misplaced = misplaced || workarea::pcbAxisNodeAbove(mesh) != nodes[side];
    }
    bool &mirrored = pcb.bottomFace.manualMirrorApplied;
    // The mirror has to come off while the Bottom list still names the meshes it was applied to.
    // Otherwise a layer moving to Top would take its reflection along, and one arriving on Bottom
    // would stand unmirrored among mirrored ones. Clearing the flag lets the step further down
    // mirror the new set as a whole.
    if (misplaced && mirrored && items[2]) {
        mirrorBottomPcbGraphics(project, items[2]->getGraphicsList(), scene);
        mirrored = false;
        changed = true;
    }
    for (Graphics *entry : order) {
        const int side = table.value(entry);
        bool wasThere = false;
        for (auto &face : project.designItems) {
            if (!face.second)
                continue;
            QList<Graphics *> list = face.second->getGraphicsList();
            // The entry is taken out of every list, duplicates included, and then added once to
            // its own side's. Only having stood there exactly once counts as no change.
            const int removed = list.removeAll(entry);
            if (removed == 0)
                continue;
            if (face.second.get() == items[side] && removed == 1)
                wasThere = true;
            else
                changed = true;
            face.second->setGraphicsList(list);
        }
        QList<Graphics *> list = items[side]->getGraphicsList();
        list << entry;
        items[side]->setGraphicsList(list);
        changed = changed || !wasThere;
        for (const std::string &id : entry->getListMeshesUuids()) {
            Mesh *mesh = index.find(id);
            if (!mesh || workarea::pcbAxisNodeAbove(mesh) == nodes[side])
                continue;
            // Only the entry's roots move; the ones under them follow.
            if (mesh->parent && !dynamic_cast<AxisNodeMesh *>(mesh->parent))
                continue;
            // The mesh leaves its old parent before it joins the new node, so that it never hangs
            // under two.
            if (mesh->parent)
                mesh->parent->remove(mesh);
            nodes[side]->add(mesh);
            refreshWorld(mesh);
            changed = true;
        }
    }
    if (needBottom) {
        if (items[2] && !mirrored) {
            // A failure here leaves the flag unset, so the mirror is still due on the next run.
            if (!syncSharedPcbOutline(manager, controller, error)) {
                if (changed)
                    manager.setProjectModified(true);
                return false;
            }
            // The flag is set only if something was really reflected; with no Bottom root mesh it
            // stays off for layers that come later.
            if (mirrorBottomPcbGraphics(project, items[2]->getGraphicsList(), scene)) {
                mirrored = true;
                changed = true;
            }
        }
    } else {
        // With no layer needing Bottom the flag is reset, so the next one placed there gets
        // mirrored.
        mirrored = false;
    }
    // The mark is set before the last outline sync, so the moves count as an edit even if that
    // sync fails.
    if (changed)
        manager.setProjectModified(true);
    return syncSharedPcbOutline(manager, controller, error);
}
