#include "HoleFeatures.h"

#include "FeatureQueries.h"

#include <render/primitives/Mesh.h>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace toolpath {

std::vector<HoleFeature> HoleFeatureSource::holeFeatureList(const std::vector<Mesh *> &meshes) const
{
    std::vector<HoleFeature> features;
    for (Mesh *mesh : meshes) {
        if (!mesh || mesh->kind != MeshKind::FaceSelectable)
            continue;
        std::set<std::int32_t> selected;
        for (int id : mesh->selectedFaces)
            if (id > 0)
                selected.insert(id);
        if (mesh->pickedFace > 0)
            selected.insert(mesh->pickedFace);
        const std::vector<std::int32_t> ids(selected.begin(), selected.end());
        for (std::vector<std::int32_t> &piece : connectedFacePieces(ids, ids, mesh->faceAdjacency)) {
            HoleFeature feature;
            feature.mesh = mesh;
            feature.faceIds = std::move(piece);
            features.push_back(std::move(feature));
        }
    }
    return features;
}

std::vector<SolidFaceRecord> HoleFeatureSource::faceRecords(const Mesh &) const
{
    return {};
}

bool classifyByFaceRecords(const std::vector<std::int32_t> &faceIds,
                           const std::vector<SolidFaceRecord> &records,
                           const glm::dmat3 &axisToWork, bool &internal)
{
    if (faceIds.empty())
        return false;
    const double maxTilt = std::cos(glm::radians(1.0));
    bool first = true;
    bool side = false;
    for (std::int32_t id : faceIds) {
        const auto record = std::find_if(records.begin(), records.end(),
                                         [id](const SolidFaceRecord &r) { return r.faceId == id; });
        if (record == records.end())
            return false;
        const bool shape = record->surfaceType == 1 ||
                           (record->surfaceType == 3 && record->halfAngle < glm::radians(1.0));
        const glm::dvec3 axis = axisToWork * record->axis;
        const double length = glm::length(axis);
        if (!shape || record->reserved != 0 || !std::isfinite(record->radius) ||
            record->radius <= 0.01 || !(length >= 1e-6 && length <= 1e6) ||
            !(std::abs(axis.z) / length >= maxTilt))
            return false;
        if (!first && record->internal != side)
            return false;
        side = record->internal;
        first = false;
    }
    internal = side;
    return true;
}

} // namespace toolpath
