#pragma once

#include "SceneMeshIndex.h"

#include <project/Graphics.h>
#include <project/PcbProjectState.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <QList>

#include <set>
#include <string>
#include <vector>

namespace workarea {

// The meshes of the entries none of whose ancestors is among them, each once, in order:
// what a move or mirror of the entries takes.
inline std::vector<Mesh *> pcbRootMeshes(const SceneMeshIndex &index,
                                         const QList<Graphics *> &entries)
{
    std::vector<Mesh *> found;
    std::set<Mesh *> all;
    for (const Graphics *entry : entries)
        if (entry)
            for (const std::string &id : entry->getListMeshesUuids())
                if (Mesh *mesh = index.find(id); mesh && all.insert(mesh).second)
                    found.push_back(mesh);
    std::vector<Mesh *> roots;
    for (Mesh *mesh : found) {
        bool below = false;
        for (const Mesh *up = mesh->parent; up && !below; up = up->parent)
            below = all.count(const_cast<Mesh *>(up)) > 0;
        if (!below)
            roots.push_back(mesh);
    }
    return roots;
}

inline std::vector<Mesh *> pcbRootMeshes(Scene *scene, const QList<Graphics *> &entries)
{
    return pcbRootMeshes(SceneMeshIndex(scene), entries);
}

// The coordinate node a board mesh hangs under (its side's frame), or null.
inline Mesh *pcbAxisNodeAbove(Mesh *mesh)
{
    for (Mesh *up = mesh ? mesh->parent : nullptr; up; up = up->parent)
        if (dynamic_cast<AxisNodeMesh *>(up))
            return up;
    return nullptr;
}

// The mesh's world matrix from its root down, after one of its ancestors moved.
inline void refreshWorldFromRoot(Mesh *mesh)
{
    std::vector<Mesh *> chain;
    for (Mesh *up = mesh->parent; up; up = up->parent)
        chain.push_back(up);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->updateMatrixWorld();
    mesh->updateMatrixWorld();
}

// refreshWorldFromRoot, then every mesh below it: their world matrices are read next.
inline void refreshSubtreeWorld(Mesh *mesh)
{
    refreshWorldFromRoot(mesh);
    mesh->traverse([mesh](Mesh *below) {
        if (below != mesh)
            below->updateMatrixWorld();
    });
}

// A stored board transform as a matrix; anything but a configured one is the identity.
inline glm::mat4 pcbTransformMatrix(const PcbTransform &transform)
{
    glm::mat4 m(1.0f);
    if (transform.state != PcbTransformState::Configured || transform.matrix.size() != 16)
        return m;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            m[c][r] = static_cast<float>(transform.matrix[c * 4 + r]);
    return m;
}

inline void storePcbTransform(PcbTransform &transform, const glm::mat4 &m)
{
    QList<double> values;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            values << double(m[c][r]);
    transform.matrix = values;
    transform.state = PcbTransformState::Configured;
}

} // namespace workarea
