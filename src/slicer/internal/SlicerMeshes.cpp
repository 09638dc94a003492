#include "SlicerMeshes.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

namespace slicer {

bool isModelMesh(const Mesh *mesh)
{
    return mesh && (mesh->kind & (MeshKind::Ordinary | MeshKind::FaceSelectable)) != 0 &&
           mesh->geometry != nullptr;
}

bool isFaceMesh(const Mesh *mesh)
{
    return mesh && (mesh->kind & MeshKind::FaceSelectable) != 0;
}

glm::mat4 sceneToWork(Scene *scene)
{
    AxisNodeMesh *node = scene ? scene->currentAxisNode() : nullptr;
    return node ? glm::inverse(node->worldMatrix) : glm::mat4(1.0f);
}

std::vector<glm::vec3> workPositions(const Mesh &mesh, const glm::mat4 &toWork, bool transform)
{
    std::vector<glm::vec3> positions = mesh.geometry->position.values;
    if (transform) {
        const glm::mat4 matrix = toWork * mesh.worldMatrix;
        for (glm::vec3 &p : positions)
            p = glm::vec3(matrix * glm::vec4(p, 1.0f));
    }
    return positions;
}

std::int32_t vertexFaceId(const Mesh &mesh, std::uint32_t vertex)
{
    const std::vector<float> &ids = mesh.geometry->face_id.values;
    return vertex < ids.size() ? static_cast<std::int32_t>(ids[vertex]) : 0;
}

FaceSelection::FaceSelection(const Mesh &mesh)
    : ids(mesh.selectedFaces.begin(), mesh.selectedFaces.end()),
      useList(!mesh.selectedFaces.empty()), current(mesh.pickedFace)
{
    std::sort(ids.begin(), ids.end());
}

bool FaceSelection::contains(std::int32_t faceId) const
{
    return useList ? std::binary_search(ids.begin(), ids.end(), faceId) : faceId == current;
}

bool FaceSelection::containsTriangle(const Mesh &mesh, std::uint32_t a, std::uint32_t b,
                                     std::uint32_t c) const
{
    return contains(vertexFaceId(mesh, a)) && contains(vertexFaceId(mesh, b)) &&
           contains(vertexFaceId(mesh, c));
}

FaceSelectionGuard::FaceSelectionGuard(Mesh *mesh)
    : target(mesh), savedList(mesh ? mesh->selectedFaces : std::vector<int>{}),
      savedCurrent(mesh ? mesh->pickedFace : -1)
{
}

FaceSelectionGuard::~FaceSelectionGuard()
{
    if (target) {
        target->selectedFaces = savedList;
        target->pickedFace = savedCurrent;
    }
}

void selectFaces(Mesh &mesh, const std::vector<std::int32_t> &faceIds)
{
    mesh.selectedFaces.assign(faceIds.begin(), faceIds.end());
    mesh.pickedFace = faceIds.empty() ? -1 : faceIds.back();
}

namespace {

struct PlaneFit
{
    glm::vec3 normal{0.0f};
    bool planar = false;
};

PlaneFit fitPlane(const Mesh &mesh)
{
    PlaneFit fit;
    if (!mesh.geometry)
        return fit;
    const std::vector<glm::vec3> &positions = mesh.geometry->position.values;
    const std::vector<std::uint32_t> &indices = mesh.geometry->indices.values;
    std::vector<std::uint32_t> order;
    if (indices.empty()) {
        order.resize(positions.size());
        for (std::uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
    } else {
        order = indices;
    }
    if (order.size() < 3)
        return fit;
    for (std::uint32_t v : order) {
        if (v >= positions.size())
            return fit;
    }
    const glm::vec3 p0 = positions[order[0]];
    const glm::vec3 n = glm::cross(positions[order[1]] - p0, positions[order[2]] - p0);
    const float length = glm::length(n);
    if (!(length > 0.0f) || !std::isfinite(length))
        return fit;
    fit.normal = n / length;
    for (std::size_t i = 3; i < order.size(); ++i) {
        if (glm::dot(positions[order[i]] - p0, fit.normal) > 0.001f)
            return fit;
    }
    fit.planar = true;
    return fit;
}

} // namespace

PlaneAngle meshPlaneAngle(const Mesh &a, const Mesh &b)
{
    const PlaneFit fa = fitPlane(a);
    const PlaneFit fb = fitPlane(b);
    PlaneAngle angle;
    if (!fa.planar || !fb.planar)
        return angle;
    const float cosine = std::clamp(glm::dot(fa.normal, fb.normal), -1.0f, 1.0f);
    angle.degrees = std::acos(cosine) * 57.29578f;
    angle.valid = true;
    return angle;
}


} // namespace slicer
