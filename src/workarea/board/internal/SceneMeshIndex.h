#pragma once

#include <render/primitives/Mesh.h>
#include <render/scene/MeshRef.h>
#include <render/scene/Scene.h>

#include <string>
#include <unordered_map>

namespace workarea {

// The scene's meshes by uuid, found in one walk of the scene: a board brings tens of thousands
// of outlines, and a walk of the whole scene per uuid took seconds. The same mesh as
// Scene::findMeshRecursive gives. Valid while no mesh joins or leaves the scene.
class SceneMeshIndex
{
public:
    explicit SceneMeshIndex(const Scene *scene)
    {
        if (!scene)
            return;
        for (const auto &layer : scene->layers)
            for (const MeshRef &root : layer.second) {
                if (!root)
                    continue;
                // Within a root the last match, across roots the first, as the lookup finds.
                std::unordered_map<std::string, Mesh *> own;
                root->traverse([&own](Mesh *mesh) { own[mesh->id] = mesh; });
                for (const auto &entry : own)
                    m_meshes.emplace(entry.first, entry.second);
            }
    }
    Mesh *find(const std::string &uuid) const
    {
        const auto found = m_meshes.find(uuid);
        return found == m_meshes.end() ? nullptr : found->second;
    }

private:
    std::unordered_map<std::string, Mesh *> m_meshes;
};

} // namespace workarea
