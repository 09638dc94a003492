/*
 * Turns the request's tabs into support solids by wrapping a plain list of meshes in a scene
 * adapter and handing that to createTabSupports. The adapter looks a mesh up by id and answers
 * with its parent or its placement in the work frame, and an unknown id gives an empty optional.
 * It exists only for the length of one call.
 */
#include "TabMeshes.h"

#include <toolpath/path/PathHelper.h>
#include <toolpath/path/TabSupports.h>

#include <optional>

namespace cam {

namespace {

// The tab lookups answered from the snapshot of the meshes the tabs name.
class SnapshotTabScene : public toolpath::TabScene
{
public:
    SnapshotTabScene(const std::vector<TabMesh> &meshes, const glm::mat4 &workFrame)
        : m_meshes(meshes), m_workFrame(workFrame)
    {
    }

    std::optional<std::string> parentOf(const std::string &meshId) const override
    {
        const TabMesh *mesh = find(meshId);
        return mesh ? std::optional<std::string>(mesh->parentId) : std::nullopt;
    }

    std::optional<glm::dmat4> workTransform(const std::string &meshId) const override
    {
        // The world placement applies first and the work frame second, so the order of the factors
        // matters.
        const TabMesh *mesh = find(meshId);
        // Single precision first, as the view multiplies its matrices.
        return mesh ? std::optional<glm::dmat4>(glm::dmat4(m_workFrame * mesh->worldMatrix))
                    : std::nullopt;
    }

private:
    const TabMesh *find(const std::string &id) const
    {
        // A linear search in which the first of several equal ids wins.
        for (const TabMesh &mesh : m_meshes)
            if (mesh.id == id)
                return &mesh;
        return nullptr;
    }

    // Held by reference, so the vector must outlive this object; the matrix below is a copy.
    const std::vector<TabMesh> &m_meshes;
    glm::mat4 m_workFrame;
};

} // namespace

std::int32_t addTabSupports(toolpath::PathHelper &helper, const toolpath::PathGenParams &params,
                            const std::vector<TabMesh> &meshes, const glm::mat4 &workFrame,
                            const std::vector<std::string> &shapeIds, double sideOffset)
{
    if (params.isChamfer || params.supportTabList.empty())
        return 0;
    const SnapshotTabScene scene(meshes, workFrame);
    return toolpath::createTabSupports(helper, params, scene, shapeIds,
                                       static_cast<float>(sideOffset));
}

} // namespace cam
