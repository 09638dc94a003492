// The controller's small scene queries: the selection, boxes in the current work frame, the
// fit of the selection on the stock, candidate groups and coordinate nodes; the forwarders of
// the work area to the scene and the view.
#include "DesignAreaController.h"

#include "internal/Log.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/commands/CommandStack.h>
#include <render/scene/commands/CreatModelCommand.h>

#include <glm/mat4x4.hpp>

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace {

// The stock grid's mesh name.
constexpr const char *kGridMesh = "grid";
// What a selection may stand out of the stock before it counts as outside (mm).
constexpr float kFitTolerance = 0.001f;
// Kind of the mesh that createGraphicsGroupMesh makes to stand for a Graphics entry.
constexpr int kModelGroup = 256;
// A picture's mesh kind.
constexpr int kPicture = MeshKind::Transparent;
// The primitive that createModelAt makes.
constexpr int kConeModel = 2;

// Takes a world box into another frame; the matrix must already be the inverse of that frame's
// world matrix, as both callers pass it.
Box3 toFrame(const Box3 &world, const glm::mat4 &toFrame)
{
    // An empty box has no real corners to transform. Handing it back unchanged lets callers still
    // recognise it with isEmpty.
    if (world.isEmpty())
        return world;
    return Box3::fromPoints(glm::vec3(toFrame * glm::vec4(world.min, 1.0f)),
                            glm::vec3(toFrame * glm::vec4(world.max, 1.0f)));
}

} // namespace

// Drops selected meshes that the scene no longer reaches, and null entries with them. Methods here
// that dereference the selection, such as selectionBoxInOrigin, rely on its pointers being live,
// so this has to run after meshes are deleted and before they are called.
void DesignAreaController::pruneSelection()
{
    // A deleted mesh may already be freed: the selection's pointers are compared with what
    // the scene still reaches, never followed.
    std::unordered_set<const Mesh *> reachable;
    for (const auto &layer : m_scene->layers)
        for (const MeshRef &top : layer.second)
            if (top)
                top->traverse([&reachable](Mesh *mesh) { reachable.insert(mesh); });
    std::vector<Mesh *> kept;
    for (Mesh *mesh : m_scene->selection)
        if (mesh && reachable.count(mesh))
            kept.push_back(mesh);
    // Equal sizes mean nothing was dropped, so neither the highlight nor the listeners are
    // disturbed. With three selected and one deleted, kept holds two and the selection is rebuilt
    // below.
    if (kept.size() == m_scene->selection.size())
        return;
    if (kept.empty()) {
        // With nothing left there is no mesh to select, so the highlight is cleared and the
        // listener is told of the empty selection directly.
        m_scene->selection.clear();
        m_scene->clearSelectionHighlight();
        if (m_scene->selectionChanged)
            m_scene->selectionChanged({});
        return;
    }
    // kept is a separate list, so emptying the selection first loses nothing and leaves no stale
    // pointer for selectMeshes to meet.
    m_scene->selection.clear();
    m_scene->selectMeshes(kept, true);
}

std::vector<Mesh *> DesignAreaController::selectedMeshes() const
{
    return m_scene->selection;
}

// Joins the world boxes of the selected meshes, then expresses the result in the current axis
// node's frame. Without a current node or a selection the answer is an empty box, which callers
// must test for.
Box3 DesignAreaController::selectionBoxInOrigin() const
{
    AxisNodeMesh *node = m_scene->currentAxisNode();
    if (!node || m_scene->selection.empty())
        return Box3::makeEmpty();
    Box3 world;
    for (Mesh *mesh : m_scene->selection) {
        // Refreshed before it is read, so that the union uses the mesh's present extent.
        mesh->updateBoundingBox();
        world.unionWith(mesh->worldBoundingBox());
    }
    return toFrame(world, glm::inverse(node->worldMatrix));
}

Box3 DesignAreaController::gridBoxInOrigin() const
{
    AxisNodeMesh *node = m_scene->currentAxisNode();
    Mesh *grid = m_scene->findMesh(kGridMesh);
    if (!node || !grid)
        return Box3::makeEmpty();
    return toFrame(grid->worldBoundingBox(), glm::inverse(node->worldMatrix));
}

bool DesignAreaController::selectionExceedsGridXY() const
{
    const Box3 s = selectionBoxInOrigin(), g = gridBoxInOrigin();
    // With no selection, grid or current node there is nothing to compare, and false then does not
    // mean that a fit was checked.
    if (s.isEmpty() || g.isEmpty())
        return false;
    return s.min.x < g.min.x - kFitTolerance || s.max.x > g.max.x + kFitTolerance ||
           s.min.y < g.min.y - kFitTolerance || s.max.y > g.max.y + kFitTolerance;
}

bool DesignAreaController::createGraphicsGroupMesh(Graphics &entry)
{
    auto *group = new Mesh(std::string());
    group->name = entry.getName().toStdString();
    group->kind = kModelGroup;
    // Until attaching succeeds the group belongs to this method, hence the delete on refusal. The
    // entry is touched only afterwards, so a failure leaves its mesh list as it was.
    if (!m_scene->attachToAxisNode(group)) {
        delete group;
        return false;
    }
    entry.setListMeshesUuids({group->id});
    return true;
}

AxisNodeMesh *DesignAreaController::addCoordinateNode(const glm::vec3 &origin,
                                                      const glm::vec3 &yAxis,
                                                      const glm::vec3 &zAxis,
                                                      const std::string &name)
{
    return m_scene->findAxisNodeMesh(m_scene->addAxisNode(origin, yAxis, zAxis, name));
}

void DesignAreaController::setCurrentCoordinate(const std::string &name)
{
    if (name.empty())
        return;
    // Names are tried first, and the first node bearing the name wins if several share it. When
    // none matches, the text itself is passed on as a node id, so callers may give either.
    for (AxisNodeMesh *node : m_scene->axisNodes())
        if (node->name == name) {
            m_scene->setCurrentAxisNode(node->id);
            return;
        }
    m_scene->setCurrentAxisNode(name);
}

// Results follow the order of uuids, and a uuid listed twice yields its mesh twice.
std::vector<Mesh *>
DesignAreaController::meshesByUuidOfKindIn(const std::vector<std::string> &uuids, int kind,
                                           const std::vector<std::string> &allowed) const
{
    std::vector<Mesh *> meshes;
    // An empty allowed list permits nothing; it does not mean "no restriction".
    if (allowed.empty())
        return meshes;
    const std::unordered_set<std::string> permitted(allowed.begin(), allowed.end());
    for (const std::string &uuid : uuids) {
        if (!permitted.count(uuid))
            continue;
        Mesh *mesh = m_scene->findMeshRecursive(uuid);
        // Kinds are compared whole, not bit by bit: asking for 256 leaves out a mesh whose kind is
        // 257.
        if (mesh && mesh->kind == kind)
            meshes.push_back(mesh);
    }
    return meshes;
}

void DesignAreaController::setGraphicsHighlight(const DesignItem &item, int graphicsId,
                                                const QColor &colour)
{
    for (const Graphics *graphics : item.getGraphicsList()) {
        if (!graphics || graphics->getId() != graphicsId)
            continue;
        const std::vector<std::string> uuids = graphics->getListMeshesUuids();
        // Only the entry's first mesh is emphasised. If no entry has the requested id, the earlier
        // emphasis stays in place.
        m_scene->emphasisMeshUuid = uuids.empty() ? std::string() : uuids.front();
        // QColor channels run from 0 to 255 and the scene takes 0 to 1, so 51 becomes 0.2.
        m_scene->emphasisColor = glm::vec3(static_cast<float>(colour.red() / 255.0),
                                           static_cast<float>(colour.green() / 255.0),
                                           static_cast<float>(colour.blue() / 255.0));
        return;
    }
}

AxisNodeMesh *DesignAreaController::createUserCoordinateFromNormal(const glm::vec3 &origin,
                                                                   const glm::vec3 &normal,
                                                                   float angle, bool flip)
{
    const std::string uuid = m_scene->createUserCoordinate(origin, normal, angle, flip);
    return uuid.empty() ? nullptr : m_scene->findAxisNodeMesh(uuid);
}

bool DesignAreaController::createModelAt(int kind, const glm::vec3 &worldPoint, double a, double b,
                                         double c, int horizontal)
{
    AxisNodeMesh *node = m_scene->currentAxisNode();
    // Three sizes describe a cone; a box or a cylinder made from them would be empty.
    if (!node || kind != kConeModel) {
        qCInfo(lcWorkarea) << "no model of kind" << kind << "made at a click";
        return false;
    }
    // The clicked point is in world space, while the command is given it in the current node's
    // frame.
    const glm::vec3 local(glm::inverse(node->worldMatrix) * glm::vec4(worldPoint, 1.0f));
    CommandStack *stack = commandStack();
    if (!stack)
        return false;
    // The sizes go in reverse order: a = 1, b = 2, c = 3 reach the command as 3, 2, 1. Going
    // through the stack makes the creation a command like the others there.
    stack->push(std::make_unique<CreatModelCommand>(m_scene.get(), kind, local,
                                                    static_cast<float>(c), static_cast<float>(b),
                                                    static_cast<float>(a), horizontal != 0));
    return true;
}

void DesignAreaController::selectedObjectCount(std::map<const Mesh *, std::vector<Mesh *>> &groups,
                                               int &count) const
{
    groups.clear();
    // When whole meshes are not being picked, groups stays empty and the count is simply the
    // number of selection entries.
    if (!m_scene->pickWholeMeshes) {
        count = static_cast<int>(m_scene->selection.size());
        return;
    }
    for (Mesh *mesh : m_scene->selection) {
        if (!mesh)
            continue;
        // This test comes first, so a mesh carrying bits of both masks is grouped and not counted
        // singly. Three selected parts of one solid share one key and add one to the count.
        if (mesh->kind &
            (MeshKind::Ordinary | MeshKind::FaceSelectable | MeshKind::IgnoresStates)) {
            // A solid's parts and edges are one model, its root.
            const Mesh *owner = mesh->parent && isFaceModelRoot(mesh->parent) ? mesh->parent : mesh;
            groups[owner].push_back(mesh);
        } else if (mesh->kind & (MeshKind::Shape | kPicture)) {
            ++count;
        }
    }
    count += static_cast<int>(groups.size());
}

glm::vec3 DesignAreaController::selectionPositionInOrigin() const
{
    AxisNodeMesh *node = m_scene->currentAxisNode();
    if (!node || m_scene->selection.empty())
        return glm::vec3(0.0f);
    glm::vec3 world(0.0f);
    // The anchor hook, when set and successful, supplies the world point. Otherwise the centre of
    // the joined boxes is used: a selection spanning 0 to 10 on an axis gives 5 there.
    if (!gizmoAnchor || !gizmoAnchor(world)) {
        Box3 box;
        for (Mesh *mesh : m_scene->selection) {
            mesh->updateBoundingBox();
            box.unionWith(mesh->worldBoundingBox());
        }
        // The zero vector also stands for "no position", so a caller cannot tell it from a
        // selection lying at the frame's origin.
        if (box.isEmpty())
            return glm::vec3(0.0f);
        world = box.center();
    }
    return glm::vec3(glm::inverse(node->worldMatrix) * glm::vec4(world, 1.0f));
}

void DesignAreaController::setSceneViewMode(int mode)
{
    m_scene->viewMode = mode;
}

void DesignAreaController::requestPick(bool pick)
{
    // The hook is optional; without one the request is dropped silently.
    if (pickRequester)
        pickRequester(pick);
}

