/*
 * Keeps the scene's tree of meshes: puts them into named layers, finds them by uuid or name, moves
 * them between parents and takes them out again. Layers hold top-level meshes through MeshRef,
 * while the selection and the groups hold plain pointers, so code that detaches a mesh takes a
 * reference first and removeMesh prunes the selection. Coordinate nodes are top-level meshes of
 * currentLayer; currentAxisNodeUuid names the one that attaching, region picks and the model box
 * work under. Making a node current also moves the origin marker and the view camera. Where a
 * position is derived from world matrices, they are refreshed beforehand.
 */
#include "Scene.h"

#include "AxisNodeMesh.h"
#include "CameraFit.h"
#include "internal/PredefinedModels.h"

#include "../core/Camera.h"
#include "../internal/Log.h"

#include "../primitives/internal/AxisHelper.h"
#include "../primitives/internal/GbufferMaterial.h"
#include "../primitives/Geometry.h"
#include "../primitives/Material.h"
#include "../primitives/internal/OutlineMaterial.h"
#include "../primitives/internal/PickMaterial.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cinttypes>
#include <cstdio>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

// Starts at the mesh itself and goes down; ancestors are not visited, so a caller who has changed
// one must start from there.
void refreshWorldMatrices(Mesh *mesh)
{
    if (mesh)
        mesh->traverse([](Mesh *m) { m->updateMatrixWorld(); });
}

namespace {

// Process-wide totals of the resource report written by clear.
struct ClearTotals
{
    // Counts the partial clears, those called with all false; a full clear writes no report and
    // adds nothing here.
    long long clears = 0;
    long long meshes = 0;
    long long cpuBytes = 0;
    long long vbos = 0;
    long long vaos = 0;
};

// One instance for the process, built at the first call, so the totals run across all scenes.
ClearTotals &clearTotals()
{
    static ClearTotals totals;
    return totals;
}

// Answers the bytes of the values kept in memory and, as a side effect, adds one to vbos when the
// attribute has a buffer. 100 values of a 12-byte T give 1200.
template <typename T> long long attributeBytes(const GeometryAttribute<T> &a, long long &vbos)
{
    if (a.buffer != 0)
        ++vbos;
    return static_cast<long long>(a.values.size() * sizeof(T));
}

// Detaches every child of the node; the detached meshes no one holds are freed.
void dropNodeContents(AxisNodeMesh *node)
{
    // Walks a copy of both lists, since removing a mesh changes the node's own lists during the
    // loop.
    std::vector<Mesh *> contents = node->children;
    contents.insert(contents.end(), node->toolpathMeshes.begin(), node->toolpathMeshes.end());
    for (Mesh *m : contents) {
        // Keeps the mesh alive while the node lets go of it; it is freed at the end of the turn if
        // this was the last reference.
        MeshRef hold(m);
        node->remove(m);
    }
}

} // namespace

std::vector<MeshRef> &Scene::layerList(const std::string &name)
{
    // An unknown name creates an empty layer, so even a lookup in the current layer can add an
    // entry and raise layers.size(). This is why the methods built on it are not const.
    return layers[name];
}

bool Scene::add(Mesh *mesh)
{
    return addToLayer(SceneLayer::Unnamed, mesh);
}

bool Scene::addToLayer(std::string layer, Mesh *mesh)
{
    if (!mesh || findMeshRecursive(mesh->id))
        return false;
    placeInLayer(std::move(layer), mesh);
    return true;
}

void Scene::placeInLayer(std::string layer, Mesh *mesh)
{
    // The count is read before the new layer exists: with three layers the name becomes "3".
    if (layer.empty())
        layer = std::to_string(layers.size());
    // A layer holds top-level meshes only.
    if (mesh->parent) {
        // The parent may be the last holder, so the reference is taken before the parent lets go
        // and then copied into the layer.
        MeshRef hold(mesh);
        mesh->parent->remove(mesh);
        layerList(layer).push_back(hold);
        return;
    }
    layerList(layer).emplace_back(mesh);
}

bool Scene::addUnsaved(Mesh *mesh)
{
    return addToLayer(SceneLayer::NoSave, mesh);
}

std::vector<bool> Scene::addUnsavedAll(const std::vector<Mesh *> &meshes)
{
    std::vector<std::string> ids;
    ids.reserve(meshes.size());
    // A null mesh still takes a slot, which keeps ids, present and out aligned by index.
    for (const Mesh *mesh : meshes)
        ids.push_back(mesh ? mesh->id : std::string());
    const std::vector<Mesh *> present = findMeshesRecursive(ids);
    std::unordered_set<std::string> added;
    std::vector<bool> out(meshes.size(), false);
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        // present was filled before anything was added, so added catches repeats within the batch.
        // For uuids A, A, B with B already in the scene the answer is true, false, false.
        if (!meshes[i] || present[i] || !added.insert(ids[i]).second)
            continue;
        placeInLayer(SceneLayer::NoSave, meshes[i]);
        out[i] = true;
    }
    return out;
}

Mesh *Scene::attachToAxisNode(Mesh *mesh)
{
    // The current node is looked for among the top-level meshes of the current layer. A match that
    // is no coordinate node, a null mesh or the node itself gives null and changes nothing.
    for (const MeshRef &m : layerList(currentLayer)) {
        if (m && m->id == currentAxisNodeUuid) {
            auto *node = dynamic_cast<AxisNodeMesh *>(m.get());
            if (!node || !mesh || mesh == node)
                return nullptr;
            // A top-level mesh leaves its layer for the node. One nothing holds is in no layer
            // (each holds its meshes): a board's previews, made fresh, were each looked for
            // through tens of thousands of its loops.
            MeshRef hold = mesh->parent          ? MeshRef(mesh)
                           : mesh->refCount == 0 ? (forgetSelected(mesh), MeshRef(mesh))
                                                 : removeMesh(mesh);
            // hold must outlive this call, because removeMesh may have dropped the last other
            // reference. removeMesh may also have erased an entry of the list being looped over,
            // so the method has to return here and not go on with the loop.
            node->add(mesh);
            return mesh;
        }
    }
    return nullptr;
}

// Compares top-level meshes only, layers in the order of their names; the first match wins and
// meshes below are not seen.
Mesh *Scene::findMesh(const std::string &name) const
{
    for (const auto &[layer, list] : layers) {
        for (const MeshRef &m : list) {
            if (m && m->name == name)
                return m.get();
        }
    }
    return nullptr;
}

Mesh *Scene::findMeshRecursive(const std::string &uuid) const
{
    for (const auto &[layer, list] : layers) {
        for (const MeshRef &m : list) {
            if (!m)
                continue;
            if (Mesh *found = m->findById(uuid))
                return found;
        }
    }
    return nullptr;
}

std::vector<Mesh *> Scene::findMeshesRecursive(const std::vector<std::string> &uuids) const
{
    // Found in an earlier root: kept; within a root the last one walked, as findById does.
    struct Found
    {
        Mesh *mesh = nullptr;
        // Number of the top-level mesh it was found under, counted from 1.
        std::size_t root = 0;
    };
    // Keyed by views of the asked uuids and answered by slot: a board's tens of thousands of
    // toolpath ids are neither copied nor looked up a second time.
    std::unordered_map<std::string_view, std::size_t> slotOf;
    slotOf.reserve(uuids.size());
    std::vector<std::size_t> asked;
    asked.reserve(uuids.size());
    for (const std::string &uuid : uuids)
        asked.push_back(slotOf.emplace(uuid, slotOf.size()).first->second);
    std::vector<Found> found(slotOf.size());
    std::size_t root = 0;
    for (const auto &[layer, list] : layers) {
        for (const MeshRef &m : list) {
            if (!m)
                continue;
            ++root;
            m->traverse([&](Mesh *mesh) {
                const auto at = slotOf.find(mesh->id);
                if (at == slotOf.end())
                    return;
                Found &f = found[at->second];
                // An id met twice under root 2 ends with the second mesh; meeting it again under
                // root 3 changes nothing.
                if (!f.mesh || f.root == root)
                    f = {mesh, root};
            });
        }
    }
    std::vector<Mesh *> meshes;
    meshes.reserve(uuids.size());
    for (const std::size_t slot : asked)
        meshes.push_back(found[slot].mesh);
    return meshes;
}

// The first top-level mesh with the uuid decides: if it is no coordinate node the answer is null.
// Nodes in other layers are not found.
AxisNodeMesh *Scene::findAxisNodeMesh(const std::string &uuid)
{
    for (const MeshRef &m : layerList(currentLayer)) {
        if (m && m->id == uuid)
            return dynamic_cast<AxisNodeMesh *>(m.get());
    }
    return nullptr;
}

AxisNodeMesh *Scene::currentAxisNode()
{
    return findAxisNodeMesh(currentAxisNodeUuid);
}

// Starts at the parent, so a coordinate node passed in is not its own answer.
AxisNodeMesh *Scene::findAxisNodeAncestor(Mesh *mesh)
{
    for (Mesh *p = mesh ? mesh->parent : nullptr; p; p = p->parent) {
        if (auto *node = dynamic_cast<AxisNodeMesh *>(p))
            return node;
    }
    return nullptr;
}

std::vector<AxisNodeMesh *> Scene::axisNodes()
{
    std::vector<AxisNodeMesh *> nodes;
    for (const MeshRef &m : layerList(currentLayer)) {
        if (auto *node = dynamic_cast<AxisNodeMesh *>(m.get()))
            nodes.push_back(node);
    }
    return nodes;
}

// Compares by uuid and searches below the top-level meshes too, so a nested mesh answers the layer
// of its root. A mesh outside the scene answers the layer of a scene mesh with the same uuid, if
// there is one.
std::string Scene::layerOf(Mesh *mesh) const
{
    if (!mesh)
        return {};
    for (const auto &[layer, list] : layers) {
        for (const MeshRef &m : list) {
            if (m && m->findById(mesh->id))
                return layer;
        }
    }
    return {};
}

void Scene::forgetSelected(Mesh *mesh)
{
    // The selection does not own: a mesh that leaves the scene leaves it too,
    // so it never points at a mesh its holder has freed.
    mesh->traverse([this](Mesh *m) {
        selection.erase(std::remove(selection.begin(), selection.end(), m), selection.end());
    });
}

MeshRef Scene::removeMesh(Mesh *mesh)
{
    if (!mesh)
        return {};
    // Taken before anything is detached, since the parent or the layer may be the last holder. It
    // is returned even when the mesh was in no layer.
    MeshRef hold(mesh);
    forgetSelected(mesh);
    // A mesh with a parent is in no layer list, as placeInLayer detaches it first, so the layers
    // need no search.
    if (mesh->parent) {
        mesh->parent->remove(mesh);
        return hold;
    }
    for (auto it = layers.begin(); it != layers.end(); ++it) {
        auto &list = it->second;
        const auto found = std::find(list.begin(), list.end(), mesh);
        if (found == list.end())
            continue;
        // A layer goes together with its last mesh, which makes references from layerList to it
        // invalid. Erasing also invalidates the iterator, so the loop must end right after.
        if (list.size() == 1)
            layers.erase(it);
        else
            list.erase(found);
        break;
    }
    return hold;
}

// Each uuid is looked up anew after the previous removal. With C below P, the order P, C returns
// just P, since C left the scene along with it; the order C, P returns both.
std::vector<MeshRef> Scene::removeMeshesByUuid(const std::vector<std::string> &uuids)
{
    std::vector<MeshRef> removed;
    for (const std::string &uuid : uuids) {
        if (Mesh *m = findMeshRecursive(uuid))
            removed.push_back(removeMesh(m));
    }
    return removed;
}

void Scene::clear(bool all)
{
    if (all) {
        layers.clear();
    } else {
        long long meshes = 0, vertices = 0, indices = 0, bytes = 0, vbos = 0, vaos = 0;
        // A mesh reachable from more than one list is counted once.
        std::set<Mesh *> visited;
        for (AxisNodeMesh *node : axisNodes()) {
            std::vector<Mesh *> contents = node->children;
            contents.insert(contents.end(), node->toolpathMeshes.begin(),
                            node->toolpathMeshes.end());
            for (Mesh *top : contents) {
                top->traverse([&](Mesh *m) {
                    if (!visited.insert(m).second)
                        return;
                    ++meshes;
                    const Geometry *g = m->geometry;
                    if (!g)
                        return;
                    vertices += static_cast<long long>(g->position.values.size());
                    indices += static_cast<long long>(g->indices.values.size());
                    bytes += attributeBytes(g->position, vbos) + attributeBytes(g->normal, vbos) +
                             attributeBytes(g->uv, vbos) + attributeBytes(g->color, vbos) +
                             attributeBytes(g->ao, vbos) + attributeBytes(g->face_id, vbos) +
                             attributeBytes(g->tangent, vbos);
                    bytes +=
                        static_cast<long long>(g->indices.values.size() * sizeof(std::uint32_t));
                    if (g->indexBuffer != 0)
                        ++vbos;
                    if (g->vao != 0)
                        ++vaos;
                });
            }
        }
        // The figures are gathered and written before the nodes drop their contents, while the
        // meshes and their geometry still exist.
        ClearTotals &t = clearTotals();
        t.clears += 1;
        t.meshes += meshes;
        t.cpuBytes += bytes;
        t.vbos += vbos;
        t.vaos += vaos;
        std::fprintf(stderr,
                     "[ProjectResource][clear=%lld][abandoned] meshes=%lld vertices=%lld "
                     "indices=%lld cpuBytes=%lld nonZeroVbos=%lld nonZeroVaos=%lld "
                     "cumulativeMeshes=%lld cumulativeCpuBytes=%lld cumulativeNonZeroVbos=%lld "
                     "cumulativeNonZeroVaos=%lld\n",
                     t.clears, meshes, vertices, indices, bytes, vbos, vaos, t.meshes, t.cpuBytes,
                     t.vbos, t.vaos);
        // The report names them abandoned: nothing else holds them, so they go.
        for (AxisNodeMesh *node : axisNodes())
            dropNodeContents(node);
    }
    // Needed for both kinds of clear: selection and groups are plain pointers that would outlive
    // their meshes, and the clipboard's references would keep cut or copied meshes alive. The
    // selectionChanged hook is not called here.
    selection.clear();
    clipboard.clear();
    clipboardParents.clear();
    groups.clear();
}

std::vector<std::string> Scene::expandToSelectableUuids(const std::vector<std::string> &uuids) const
{
    std::vector<std::string> result;
    std::set<Mesh *> parentsSeen;
    // One walk for all: a walk each took a board's thousands of previews most of a minute.
    const std::vector<Mesh *> found = findMeshesRecursive(uuids);
    for (std::size_t i = 0; i < uuids.size(); ++i) {
        const std::string &uuid = uuids[i];
        Mesh *m = found[i];
        if (!m)
            continue;
        // Other kinds stand for themselves and keep the uuid that was asked for.
        if (!(m->kind & 0x400) && !(m->kind & 0x800)) {
            result.push_back(uuid);
            continue;
        }
        // The set makes each parent expand once: two faces of a solid with six children add six
        // uuids, not twelve. A face or edge without a parent adds nothing.
        if (!m->parent || !parentsSeen.insert(m->parent).second)
            continue;
        for (Mesh *child : m->parent->children)
            result.push_back(child->id);
    }
    // unique drops only neighbouring duplicates, so the sort has to come first.
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

std::vector<std::string> Scene::visibleModelUuids()
{
    std::vector<std::string> result;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(Mesh *)> visit = [&](Mesh *m) {
        // One shared bit with 0x423 (0x400, 0x20, 0x2 or 0x1) is enough: 0x400 passes, 0x800 does
        // not. A hidden mesh is left out, but its children are still visited and can be listed on
        // their own.
        if (m->visible && (m->kind & 0x423))
            result.push_back(m->id);
        for (Mesh *child : m->children)
            visit(child);
    };
    for (AxisNodeMesh *node : axisNodes()) {
        for (Mesh *child : node->children)
            visit(child);
    }
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

Box3 Scene::selectionBoundingBox()
{
    Box3 box;
    for (Mesh *m : selection)
        box.unionWith(m->worldBoundingBox());
    return box;
}

// Looks at the node's direct children; the separate toolpathMeshes list does not count towards the
// box.
Box3 Scene::modelsBoundingBox()
{
    Box3 box;
    AxisNodeMesh *node = currentAxisNode();
    if (!node)
        return box;
    refreshWorldMatrices(node);
    for (Mesh *m : node->children)
        if (m && m->isVisible() && m->name != kDynamicMeshName)
            box.unionWith(m->worldBoundingBox());
    return box;
}

void Scene::unhighlightMesh(Mesh *mesh)
{
    if (!mesh)
        return;
    mesh->resetState();
    // A saved material marks a highlighted mesh. The original is put back before the comparison,
    // so the material now in use is never deleted; a highlight that meshOwnsMaterial denies is
    // left alone. Clearing savedMaterial makes a second call skip this block.
    if (mesh->savedMaterial) {
        Material *highlight = mesh->material;
        mesh->material = mesh->savedMaterial;
        mesh->savedMaterial = nullptr;
        if (highlight != mesh->material && meshOwnsMaterial(highlight))
            delete highlight;
    }
}

void Scene::clearSelectionHighlight()
{
    // The materials are restored while the selection still lists the meshes; after it is emptied
    // they could no longer be reached from here.
    for (Mesh *m : selection)
        unhighlightMesh(m);
    if (Mesh *box = findMesh("highlightbox"))
        box->setVisible(false);
    selection.clear();
    // Called with the empty list, also when nothing was selected before.
    if (selectionChanged)
        selectionChanged(selection);
}

// An unknown uuid changes nothing. Otherwise the flag, the uuid, the marker, the node's axes and
// the camera are brought in line together.
bool Scene::setCurrentAxisNode(const std::string &uuid)
{
    AxisNodeMesh *found = findAxisNodeMesh(uuid);
    if (!found)
        return false;
    // All flags go off first, so one node of the layer ends up current.
    for (AxisNodeMesh *node : axisNodes())
        node->setCurrent(false);
    found->setCurrent(true);
    currentAxisNodeUuid = found->id;
    const glm::mat4 &m = found->localMatrix;
    const glm::vec3 c0(m[0]), c1(m[1]), c2(m[2]);
    const glm::vec3 pivot = found->getPivot();
    placeOriginMarker(*found);
    // rfind with position 0 tests for a prefix: "userdefined_coordinate3" gives 0 and takes the
    // else branch.
    if (found->name.rfind("userdefined_coordinate", 0) != 0) {
        found->axis0 = c0;
        found->axis1 = c1;
        found->axis2 = c2;
        qCDebug(lcRender).nospace()
            << "curNode->getPosition():" << pivot.x << "," << pivot.y << "," << pivot.z;
        // The sign of the pivot's z chooses the viewing side; exactly 0 counts as positive.
        if (viewCamera)
            viewAlongZ(*viewCamera, pivot.z >= 0.0f);
    } else {
        // addUserCoordinate stores n, u, v as columns 0, 1, 2 but keeps v, n, u as axis0, axis1,
        // axis2. This shifted order restores the same assignment from the matrix.
        found->axis0 = c2;
        found->axis1 = c0;
        found->axis2 = c1;
        if (viewCamera) {
            // alignCameraToAxisNode reads the world matrix, which may be older than the local one.
            refreshWorldMatrices(found);
            alignCameraToAxisNode(*viewCamera, found->worldMatrix);
        }
    }
    return true;
}

// User-defined nodes turn the arrows along their matrix columns; for other nodes just the origin
// is set.
void Scene::placeOriginMarker(const AxisNodeMesh &node)
{
    if (!predefinedModels)
        return;
    const glm::mat4 &m = node.localMatrix;
    if (node.name.rfind("userdefined_coordinate", 0) != 0)
        predefinedModels->setOrigin(node.getPivot());
    else
        predefinedModels->orientAxes(node.getPivot(), glm::vec3(m[0]), glm::vec3(m[1]),
                                     glm::vec3(m[2]));
}

bool Scene::pickOrigin(const glm::vec3 &point)
{
    // The comparison is exact, without tolerance. When several nodes share the pivot each is made
    // current in turn, so the last one in the layer stays current.
    for (AxisNodeMesh *node : axisNodes()) {
        if (node->getPivot() == point)
            setCurrentAxisNode(node->id);
    }
    return true;
}

std::string Scene::addUserCoordinate(const glm::vec3 &origin, const glm::vec3 &n,
                                     const glm::vec3 &u, const glm::vec3 &v)
{
    // Shared by all scenes and never reset, so each call in the process gets a new number,
    // starting at 0.
    static int counter = 0;
    auto *node = new AxisNodeMesh;
    node->name = "userdefined_coordinate" + std::to_string(counter++);
    node->axis0 = v;
    node->axis1 = n;
    node->axis2 = u;
    // The columns are n, u, v without translation; the origin is given through setPivot instead.
    // setCurrentAxisNode relies on this column order for names with the prefix.
    node->localMatrix = glm::mat4(glm::vec4(n, 0.0f), glm::vec4(u, 0.0f), glm::vec4(v, 0.0f),
                                  glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    node->setPivot(origin);
    layerList(currentLayer).emplace_back(node);
    currentAxisNodeUuid = node->id;
    if (predefinedModels)
        predefinedModels->orientAxes(origin, n, u, v);
    return node->id;
}

std::string Scene::createUserCoordinate(const glm::vec3 &origin, const glm::vec3 &normal,
                                        float angle, bool flip)
{
    // The normal must not have zero length, as it could not be normalised.
    const glm::vec3 n = glm::normalize(normal);
    // The helper direction must not be parallel to n, or the cross product would vanish: x
    // normally, y once n lies close to the x axis.
    const glm::vec3 r = std::abs(n.x) > 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 t1 = glm::normalize(glm::cross(n, r));
    const glm::vec3 t2 = glm::normalize(glm::cross(n, t1));
    const float theta = angle * 0.017453292f;
    // Turns the in-plane frame about n, with the angle in degrees. For n = (0,0,1), t1 is (0,1,0)
    // and t2 is (-1,0,0); angle 0 gives u = t1 and v = t2, angle 90 gives u = t2 and v = -t1.
    glm::vec3 u = glm::normalize(std::cos(theta) * t1 + std::sin(theta) * t2);
    const glm::vec3 v = glm::normalize(std::cos(theta) * t2 - std::sin(theta) * t1);
    // Only u is reversed, after v has been computed, so the frame n, u, v changes from
    // right-handed to left-handed.
    if (flip)
        u = -u;
    return addUserCoordinate(origin, n, u, v);
}

// Moves the node and makes its uuid the current one, but leaves its axes and the camera alone. An
// unknown uuid answers an empty string.
std::string Scene::setAxisNodeOrigin(const std::string &uuid, const glm::vec3 &point)
{
    AxisNodeMesh *node = findAxisNodeMesh(uuid);
    if (!node)
        return {};
    node->setPivot(point);
    if (predefinedModels)
        predefinedModels->setOrigin(point);
    currentAxisNodeUuid = node->id;
    return node->id;
}

namespace {

// Null when no top-level mesh has the name or when the one found is of another type.
AxisHelper *sceneAxisHelper(const Scene &scene)
{
    return dynamic_cast<AxisHelper *>(scene.findMesh(AxisHelper::meshName));
}

} // namespace

void Scene::snapCurrentAxisNodeToAxisHelper()
{
    AxisHelper *icon = sceneAxisHelper(*this);
    if (!icon || currentAxisNodeUuid.empty())
        return;
    AxisNodeMesh *node = currentAxisNode();
    // An icon never placed has no axes: the node would collapse to a point.
    if (!node || icon->xAxis() == glm::vec3(0.0f))
        return;
    const glm::vec3 pivot = icon->getPivot();
    node->setPivot(pivot);
    node->axis0 = icon->xAxis();
    node->axis1 = icon->yAxis();
    node->axis2 = icon->zAxis();
    glm::mat4 local(1.0f);
    for (int column = 0; column < 3; ++column) {
        local[column][0] = node->axis0[column];
        local[column][1] = node->axis1[column];
        local[column][2] = node->axis2[column];
    }
    local[3] = glm::vec4(pivot, 1.0f);
    node->setMatrix(local, false);
    // Comes last, because it reads the node's new matrix and pivot to place the marker and the
    // camera.
    setCurrentAxisNode(node->id);
}

bool Scene::isAxisFlipped()
{
    if (AxisHelper *icon = sceneAxisHelper(*this)) {
        const float z = icon->zAxis().z;
        // An axis lying almost flat gives no reliable sign: z = -0.5 answers true, while z = 0.005
        // leaves the decision to the node.
        if (std::abs(z) > 0.01f)
            return z < 0.0f;
    }
    if (AxisNodeMesh *node = currentAxisNode())
        return node->isMirrored();
    // Reached when the current uuid names no node of the layer; the nodes' own flags are then
    // asked.
    for (AxisNodeMesh *node : axisNodes()) {
        if (node->isCurrent())
            return node->isMirrored();
    }
    return false;
}

std::vector<Mesh *> Scene::meshesInRegion(const std::function<bool(const glm::vec3 &)> &inRegion,
                                          bool wholeBox)
{
    std::vector<Mesh *> result;
    AxisNodeMesh *node = currentAxisNode();
    if (!node || !node->visible || !pickingEnabled)
        return result;
    std::function<void(Mesh *)> walk = [&](Mesh *m) {
        // A mesh that fails just the geometry, pickChildren or toolpath condition is not tested
        // itself, but the walk still goes on to its children.
        if (m->visible && m->pickable && m->geometry && !m->pickChildren &&
            !isToolpathKind(m->kind)) {
            int inside = 0;
            const std::vector<glm::vec3> corners = m->worldBoundingBox().corners();
            for (const glm::vec3 &c : corners)
                inside += inRegion(c) ? 1 : 0;
            // With three of the eight corners inside, the mesh is hit in the any-corner mode and
            // missed with wholeBox.
            if ((wholeBox && inside == 8) || (!wholeBox && inside > 0)) {
                if (std::find(result.begin(), result.end(), m) == result.end())
                    result.push_back(m);
                // A hit ends the descent, so nothing below a hit mesh is tested or listed.
                return;
            }
        }
        // A hidden or unpickable mesh shuts out everything below it.
        if (!m->pickable || !m->visible)
            return;
        for (Mesh *child : m->children)
            walk(child);
    };
    walk(node);
    // Filtered after the walk and by the exact kind, not by a bit test.
    if (!pickWholeMeshes)
        result.erase(std::remove_if(result.begin(), result.end(),
                                    [](const Mesh *m) { return m->kind == 2048; }),
                     result.end());
    return result;
}

std::string Scene::addAxisNode(const glm::vec3 &origin, const glm::vec3 &d1, const glm::vec3 &d2,
                               const std::string &name)
{
    std::vector<MeshRef> &list = layerList(currentLayer);
    // A given name starts the layer afresh: its top-level meshes go, and those no one else holds
    // are freed.
    if (!name.empty())
        list.clear();
    auto *node = new AxisNodeMesh;
    // Perpendicular to both directions, which must not be parallel or the cross product is zero.
    // d1 and d2 are kept as given, without normalising.
    node->axis0 = glm::normalize(glm::cross(d1, d2));
    node->axis1 = d1;
    node->axis2 = d2;
    // With two meshes already in layer "Coordinate", an unnamed node becomes "Coordinate2".
    node->name = name.empty() ? currentLayer + std::to_string(list.size()) : name;
    glm::mat4 local(1.0f);
    for (int column = 0; column < 3; ++column) {
        local[column][0] = node->axis0[column];
        local[column][1] = node->axis1[column];
        local[column][2] = node->axis2[column];
    }
    local[3] = glm::vec4(origin, 1.0f);
    node->setMatrix(local, false);
    list.emplace_back(node);
    if (predefinedModels && name.rfind("userdefined_coordinate", 0) != 0)
        predefinedModels->setOrigin(origin);
    currentAxisNodeUuid = node->id;
    return node->id;
}

bool Scene::reparent(const std::string &meshUuid, const std::string &parentUuid, bool move)
{
    Mesh *m = findMeshRecursive(meshUuid);
    if (!m)
        return false;
    Mesh *p = findMeshRecursive(parentUuid);
    // An unknown parent is created under the asked uuid, so a later call with the same uuid finds
    // it and uses it again.
    if (!p) {
        auto *made = new Mesh(std::string());
        if (!parentUuid.empty()) {
            made->id = parentUuid;
            made->name = parentUuid;
        }
        if (!attachToAxisNode(made)) {
            // No current node: the new parent is a top-level mesh.
            add(made);
        }
        p = made;
    }
    if (m == p)
        return false;
    // Attaching a mesh below itself would close a loop in the tree, and walks up or down it would
    // not end.
    for (Mesh *a = p; a; a = a->parent) {
        if (a == m)
            return false; // the parent lies below the mesh
    }
    refreshWorldMatrices(m);
    // Read before the mesh leaves its old parent, as the place it must keep.
    const glm::mat4 world = m->worldMatrix;
    // Carries the mesh from its old holder to the new parent; for a copy it is the first
    // reference. In the move case removeMesh also takes the mesh and everything below it out of
    // the selection.
    MeshRef hold;
    if (move) {
        // A top-level mesh leaves its layer too, or the layer and the parent
        // would both hold it.
        hold = removeMesh(m);
    } else {
        // A deep copy: its own geometry and materials, so each is freed once.
        Mesh *copy = m->clone();
        copy->localMatrix = world;
        hold = MeshRef(copy);
        m = copy;
    }
    refreshWorldMatrices(p);
    // Expresses the old world position relative to the new parent, so the mesh does not jump: with
    // the parent at x = 10 and the mesh at x = 15, the local x becomes 5. The parent's matrix must
    // be fresh and invertible.
    m->setMatrix(glm::inverse(p->worldMatrix) * world, false);
    p->add(m);
    refreshWorldMatrices(m);
    return true;
}

void Scene::removeLayer(const std::string &name)
{
    // A name without a layer is no error; nothing is erased.
    layers.erase(name);
}

bool Scene::removeAxisNode(const std::string &uuid)
{
    AxisNodeMesh *node = findAxisNodeMesh(uuid);
    if (!node)
        return false;
    // The returned reference is dropped at once, which frees the node unless someone else holds
    // it.
    removeMesh(node);
    return true;
}

int Scene::addGroup(std::vector<Mesh *> meshes, int index)
{
    (void)index;
    // Read before the group is appended, so it equals the group's position: the first group gets
    // 0.
    const int at = static_cast<int>(groups.size());
    // Overwrites an earlier index, so a mesh placed in several groups points to the newest one.
    // Must run before the list is moved into groups.
    for (Mesh *m : meshes)
        m->groupIndex = at;
    groups.push_back(std::move(meshes));
    return at;
}
