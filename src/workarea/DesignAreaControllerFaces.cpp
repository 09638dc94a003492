// The faces of solid models that operations work on: which meshes are taken, and the points,
// boxes and depth of their selected faces in the current coordinate node's frame.
#include "DesignAreaController.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <glm/matrix.hpp>

#include <cmath>
#include <unordered_map>

namespace {

// Faces at one depth may differ by what single precision leaves of their corners.
constexpr double kDepthTolerance = 0.001; // mm

} // namespace

// Unknown uuids and hidden meshes are dropped without notice. The rest keep the order of the
// uuids, and a uuid given twice gives its mesh twice.
std::vector<Mesh *> DesignAreaController::selectVisibleMeshes(const std::vector<std::string> &uuids)
{
    std::vector<Mesh *> meshes;
    for (const std::string &uuid : uuids)
        if (Mesh *mesh = m_scene->findMeshRecursive(uuid); mesh && mesh->isVisible())
            meshes.push_back(mesh);
    // When nothing is found, the scene keeps the selection it had.
    if (!meshes.empty())
        m_scene->selectMeshes(meshes, false);
    return meshes;
}

// Without a current node the identity is returned, so world coordinates then serve as user
// coordinates.
glm::mat4 DesignAreaController::userOriginMatrix() const
{
    const AxisNodeMesh *node = m_scene->currentAxisNode();
    return node ? node->worldMatrix : glm::mat4(1.0f);
}

// points[i] and boxes[i] belong to the i-th distinct positive id: {5, 0, 5, 7} gives slot 0 to
// face 5 and slot 1 to face 7. Both are cleared first, so an early return leaves them empty. A
// face that no vertex carries keeps its slot, without points.
void DesignAreaController::faceVertexSets(const Mesh *mesh, const std::vector<int> &faceIds,
                                          const glm::mat4 &transform,
                                          std::vector<std::vector<glm::vec3>> &points,
                                          std::vector<Box3> &boxes)
{
    points.clear();
    boxes.clear();
    if (!mesh || !mesh->geometry || faceIds.empty())
        return;
    const Geometry &g = *mesh->geometry;
    const std::vector<glm::vec3> &positions = g.position.values;
    const std::vector<float> &ids = g.face_id.values;
    if (positions.empty() || g.indices.values.empty() || ids.empty())
        return;
    std::unordered_map<int, std::size_t> slot;
    for (const int id : faceIds)
        if (id > 0 && slot.emplace(id, points.size()).second) {
            points.emplace_back();
            boxes.emplace_back();
        }
    // The walk follows the indices, so a corner shared by several triangles is added once for each
    // of them.
    for (const std::uint32_t v : g.indices.values) {
        // An index past the attributes (a damaged file) names no face.
        if (v >= positions.size() || v >= ids.size())
            continue;
        const auto at = slot.find(static_cast<int>(ids[v]));
        if (at == slot.end())
            continue;
        const glm::vec3 p(transform * glm::vec4(positions[v], 1.0f));
        points[at->second].push_back(p);
        boxes[at->second].expandByPoint(p);
    }
}

DesignAreaController::FaceDepth
DesignAreaController::faceSetDepth(const std::map<std::string, std::vector<int>> &faces) const
{
    // Multiplied by a mesh's world matrix, this takes its own coordinates straight to the user
    // frame.
    const glm::mat4 toUser = glm::inverse(userOriginMatrix());
    std::vector<double> depths;
    for (const auto &[uuid, ids] : faces) {
        const Mesh *mesh = m_scene->findMeshRecursive(uuid);
        if (!mesh)
            continue;
        std::vector<std::vector<glm::vec3>> points;
        std::vector<Box3> boxes;
        faceVertexSets(mesh, ids, toUser * mesh->worldMatrix, points, boxes);
        // Depth is the lowest z with its sign turned: a face reaching down to z = -3 has depth 3.
        // Faces without points have no depth to give.
        for (const Box3 &box : boxes)
            if (!box.isEmpty())
                depths.push_back(-double(box.min.z));
    }
    FaceDepth answer;
    if (depths.empty())
        return answer;
    answer.depth = depths.front();
    answer.status = FaceDepth::Found;
    // Depths are compared with the first one: 3.0 and 3.0005 count as one depth, 3.0 and 3.002 are
    // mixed. After that the depth is 0, and no later face can turn the status back to Found.
    for (const double d : depths)
        if (std::abs(d - answer.depth) > kDepthTolerance) {
            answer.status = FaceDepth::Mixed;
            answer.depth = 0.0;
        }
    return answer;
}
