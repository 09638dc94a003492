/*
 * Keeps a coordinate node's toolpath meshes in a list beside its ordinary children, with the
 * mesh's kind deciding which of the two it joins. Drawing, traversal, removal and destruction are
 * extended to cover that list, since the base class does not know of it. A listed mesh has this
 * node as its parent.
 */
#include "AxisNodeMesh.h"

#include <algorithm>

bool isToolpathKind(int kind)
{
    return kind == MeshKind::NotPickable || kind == MeshKind::Hidden;
}

AxisNodeMesh::AxisNodeMesh() : Mesh(std::string(), nullptr, MeshKind::Ordinary)
{
    kind = MeshKind::AxisNode;
}

AxisNodeMesh::~AxisNodeMesh()
{
    // The list is emptied before anything is deleted, so nothing that runs during a deletion can
    // find the old entries in it.
    std::vector<Mesh *> owned;
    owned.swap(toolpathMeshes);
    for (Mesh *m : owned) {
        m->parent = nullptr;
        if (m->refCount <= 0)
            delete m;
    }
}

void AxisNodeMesh::draw(Camera *camera, bool selectableOnly, int pass)
{
    Mesh::draw(camera, selectableOnly, pass);
    // A hidden node hides its toolpaths too; a visible one draws them with selectableOnly off,
    // whatever the caller passed.
    if (!visible)
        return;
    for (Mesh *m : toolpathMeshes)
        m->draw(camera, false, pass);
}

void AxisNodeMesh::add(Mesh *child)
{
    if (!child)
        return;
    if (!isToolpathKind(child->kind)) {
        Mesh::add(child);
        return;
    }
    // Only a child of this node is among its paths: a board's previews, each new, were each
    // looked for through the ones placed before.
    if (child->parent == this &&
        std::find(toolpathMeshes.begin(), toolpathMeshes.end(), child) != toolpathMeshes.end())
        return;
    // The former parent must let go first, or the mesh would stand in two nodes.
    if (child->parent && child->parent != this)
        child->parent->remove(child);
    // The parent is set before the matrix update, so that the update already sees this node.
    child->parent = this;
    child->updateMatrixWorld();
    child->markDirty();
    toolpathMeshes.push_back(child);
}

void AxisNodeMesh::remove(Mesh *child)
{
    if (!child)
        return;
    if (isToolpathKind(child->kind)) {
        const auto before = toolpathMeshes.size();
        toolpathMeshes.erase(std::remove_if(toolpathMeshes.begin(), toolpathMeshes.end(),
                                            [&](Mesh *m) { return m->id == child->id; }),
                             toolpathMeshes.end());
        // The parent is cleared only if an entry was erased and this node is still the parent; a
        // mesh that has moved elsewhere keeps its new one.
        if (toolpathMeshes.size() != before && child->parent == this)
            child->parent = nullptr;
    }
    Mesh::remove(child);
}

void AxisNodeMesh::traverse(const std::function<void(Mesh *)> &f)
{
    f(this);
    for (Mesh *child : children)
        child->traverse(f);
    for (Mesh *m : toolpathMeshes)
        m->traverse(f);
}

void AxisNodeMesh::setCurrent(bool on)
{
    current = on ? 1 : 0;
    traverse([on](Mesh *m) {
        // With on false, an Ordinary mesh still gets 10 while a Hidden one gets -1. The node
        // itself is visited too and, being no model, gets -1.
        const bool model = m->kind == MeshKind::Ordinary || m->kind == MeshKind::FaceSelectable;
        m->setState(on || model ? 10 : -1, true);
    });
}
