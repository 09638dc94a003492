#pragma once

#include "SceneMeshIndex.h"

#include <project/Graphics.h>
#include <render/primitives/Mesh.h>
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

} // namespace workarea
