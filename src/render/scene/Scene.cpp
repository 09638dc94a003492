#include "Scene.h"

#include "AxisNodeMesh.h"

#include "../primitives/GbufferMaterial.h"
#include "../primitives/Geometry.h"
#include "../primitives/Material.h"
#include "../primitives/OutlineMaterial.h"
#include "../primitives/PickMaterial.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <set>

void refreshWorldMatrices(Mesh *mesh)
{
    if (mesh)
        mesh->traverse([](Mesh *m) { m->updateMatrixWorld(); });
}

namespace {

// Process-wide totals of the resource report written by clear.
struct ClearTotals
{
    long long clears = 0;
    long long meshes = 0;
    long long cpuBytes = 0;
    long long vbos = 0;
    long long vaos = 0;
};

ClearTotals &clearTotals()
{
    static ClearTotals totals;
    return totals;
}

template <typename T>
long long attributeBytes(const GeometryAttribute<T> &a, long long &vbos)
{
    if (a.buffer != 0)
        ++vbos;
    return static_cast<long long>(a.values.size() * sizeof(T));
}

// Detaches every child of the node; the detached meshes no one holds are freed.
void dropNodeContents(AxisNodeMesh *node)
{
    std::vector<Mesh *> contents = node->children;
    contents.insert(contents.end(), node->toolpathMeshes.begin(), node->toolpathMeshes.end());
    for (Mesh *m : contents) {
        MeshRef hold(m);
        node->remove(m);
    }
}

} // namespace

Scene::Scene() : pickMaterial(std::make_unique<PickMaterial>()),
                 outlineMaterial(std::make_unique<OutlineMaterial>())
{
    pickMaterial->name = "PickMaterial";
    outlineMaterial->name = "OutlineMaterial";
    stockClip.outsideOpacity = 0.35f;
}

std::vector<MeshRef> &Scene::layerList(const std::string &name)
{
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
    if (layer.empty())
        layer = std::to_string(layers.size());
    // A layer holds top-level meshes only.
    if (mesh->parent) {
        MeshRef hold(mesh);
        mesh->parent->remove(mesh);
        layerList(layer).push_back(hold);
        return true;
    }
    layerList(layer).emplace_back(mesh);
    return true;
}

bool Scene::addUnsaved(Mesh *mesh)
{
    return addToLayer(SceneLayer::NoSave, mesh);
}

Mesh *Scene::attachToAxisNode(Mesh *mesh)
{
    for (const MeshRef &m : layerList(currentLayer)) {
        if (m && m->id == currentAxisNodeUuid) {
            auto *node = dynamic_cast<AxisNodeMesh *>(m.get());
            if (!node || !mesh || mesh == node)
                return nullptr;
            // A top-level mesh leaves its layer for the node.
            MeshRef hold = mesh->parent ? MeshRef(mesh) : removeMesh(mesh);
            node->add(mesh);
            return mesh;
        }
    }
    return nullptr;
}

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

MeshRef Scene::removeMesh(Mesh *mesh)
{
    if (!mesh)
        return {};
    MeshRef hold(mesh);
    // The selection does not own: a mesh that leaves the scene leaves it too,
    // so it never points at a mesh its holder has freed.
    mesh->traverse([this](Mesh *m) {
        selection.erase(std::remove(selection.begin(), selection.end(), m), selection.end());
    });
    if (mesh->parent) {
        mesh->parent->remove(mesh);
        return hold;
    }
    for (auto it = layers.begin(); it != layers.end(); ++it) {
        auto &list = it->second;
        const auto found = std::find(list.begin(), list.end(), mesh);
        if (found == list.end())
            continue;
        if (list.size() == 1)
            layers.erase(it);
        else
            list.erase(found);
        break;
    }
    return hold;
}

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
                    bytes += static_cast<long long>(g->indices.values.size() *
                                                    sizeof(std::uint32_t));
                    if (g->indexBuffer != 0)
                        ++vbos;
                    if (g->vao != 0)
                        ++vaos;
                });
            }
        }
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
                     t.clears, meshes, vertices, indices, bytes, vbos, vaos, t.meshes,
                     t.cpuBytes, t.vbos, t.vaos);
        // The report names them abandoned: nothing else holds them, so they go.
        for (AxisNodeMesh *node : axisNodes())
            dropNodeContents(node);
    }
    selection.clear();
    clipboard.clear();
    clipboardParents.clear();
    groups.clear();
}

void Scene::clearGroup(int index)
{
    if (index < 0 || index >= static_cast<int>(groups.size()))
        return;
    for (Mesh *m : groups[static_cast<std::size_t>(index)])
        m->groupIndex = -1;
    groups[static_cast<std::size_t>(index)].clear();
}

std::vector<std::string> Scene::expandToSelectableUuids(const std::vector<std::string> &uuids) const
{
    std::vector<std::string> result;
    std::set<Mesh *> parentsSeen;
    for (const std::string &uuid : uuids) {
        Mesh *m = findMeshRecursive(uuid);
        if (!m)
            continue;
        if (!(m->kind & 0x400) && !(m->kind & 0x800)) {
            result.push_back(uuid);
            continue;
        }
        if (!m->parent || !parentsSeen.insert(m->parent).second)
            continue;
        for (Mesh *child : m->parent->children)
            result.push_back(child->id);
    }
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

std::vector<std::string> Scene::visibleModelUuids()
{
    std::vector<std::string> result;
    std::function<void(Mesh *)> visit = [&](Mesh *m) {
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

glm::mat4 Scene::relativeMatrix(Mesh *mesh, AxisNodeMesh *node)
{
    if (!node)
        node = currentAxisNode();
    const glm::mat4 nodeWorld = node ? node->worldMatrix : glm::mat4(1.0f);
    return glm::inverse(nodeWorld) * mesh->worldMatrix;
}

void Scene::unhighlightMesh(Mesh *mesh)
{
    if (!mesh)
        return;
    mesh->resetState();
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
    for (Mesh *m : selection)
        unhighlightMesh(m);
    if (Mesh *box = findMesh("highlightbox"))
        box->setVisible(false);
    selection.clear();
    if (selectionChanged)
        selectionChanged(selection);
}

bool Scene::setCurrentAxisNode(const std::string &uuid)
{
    AxisNodeMesh *found = findAxisNodeMesh(uuid);
    if (!found)
        return false;
    for (AxisNodeMesh *node : axisNodes())
        node->setCurrent(false);
    found->setCurrent(true);
    currentAxisNodeUuid = found->id;
    return true;
}

std::string Scene::addAxisNode(const glm::vec3 &origin, const glm::vec3 &d1, const glm::vec3 &d2,
                               const std::string &name)
{
    std::vector<MeshRef> &list = layerList(currentLayer);
    if (!name.empty())
        list.clear();
    auto *node = new AxisNodeMesh;
    node->setPivot(origin);
    node->axis0 = glm::normalize(glm::cross(d1, d2));
    node->axis1 = d1;
    node->axis2 = d2;
    node->name = name.empty() ? currentLayer + std::to_string(list.size()) : name;
    list.emplace_back(node);
    currentAxisNodeUuid = node->id;
    return node->id;
}

bool Scene::reparent(const std::string &meshUuid, const std::string &parentUuid, bool move)
{
    Mesh *m = findMeshRecursive(meshUuid);
    if (!m)
        return false;
    Mesh *p = findMeshRecursive(parentUuid);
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
    for (Mesh *a = p; a; a = a->parent) {
        if (a == m)
            return false; // the parent lies below the mesh
    }
    refreshWorldMatrices(m);
    const glm::mat4 world = m->worldMatrix;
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
    m->setMatrix(glm::inverse(p->worldMatrix) * world, false);
    p->add(m);
    refreshWorldMatrices(m);
    return true;
}

void Scene::removeLayer(const std::string &name)
{
    layers.erase(name);
}

bool Scene::removeAxisNode(const std::string &uuid)
{
    AxisNodeMesh *node = findAxisNodeMesh(uuid);
    if (!node)
        return false;
    removeMesh(node);
    return true;
}

int Scene::addGroup(std::vector<Mesh *> meshes, int index)
{
    (void)index;
    int at = -1;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].empty()) {
            at = static_cast<int>(i);
            break;
        }
    }
    if (at < 0) {
        at = static_cast<int>(groups.size());
        groups.emplace_back();
    }
    for (Mesh *m : meshes)
        m->groupIndex = at;
    groups[static_cast<std::size_t>(at)] = std::move(meshes);
    return at;
}
