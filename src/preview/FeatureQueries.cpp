#include "FeatureQueries.h"

#include <cam/Drill3DHoles.h>
#include <geometry/features/FaceChoice.h>
#include <geometry/mesh/FaceRecord.h>
#include <render/primitives/Mesh.h>
#include <render/scene/FeatureCounts.h>
#include <render/scene/FeatureSelection.h>
#include <render/scene/ModelFaceRecords.h>

#include <cmath>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace preview {

namespace {

bool isHoleFaceOf(const Mesh &model, std::int32_t id)
{
    const FaceRecord *r = findFaceRecord(model.ucsFaceRecords, id);
    return r && r->isHoleFace && r->holeGroup > 0;
}

// The records know the face and say it is no hole's: a fillet, a boss, a plain side.
bool isKnownNotHole(const Mesh &model, std::int32_t id)
{
    const FaceRecord *r = findFaceRecord(model.ucsFaceRecords, id);
    return r && !r->isHoleFace;
}

bool areNeighbours(const Mesh &model, std::int32_t a, std::int32_t b)
{
    if (a < 1 || static_cast<std::size_t>(a) > model.faceAdjacency.size())
        return false;
    const std::vector<std::int32_t> &next = model.faceAdjacency[static_cast<std::size_t>(a) - 1];
    return std::find(next.begin(), next.end(), b) != next.end();
}

} // namespace

std::vector<FaceFeature> FeatureQueries::threadFeatureList(const std::vector<Mesh *> &models)
{
    std::vector<FaceFeature> features;
    for (Mesh *model : models) {
        if (!model)
            continue;
        std::vector<std::int32_t> faces = selectedFaceIds(*model);
        if (!faces.empty())
            features.push_back({model, std::move(faces)});
    }
    return features;
}

bool FeatureQueries::updateMeshWorldTriangles(Mesh &model)
{
    if (model.faceTriangles.empty())
        return false;
    if (model.faceCacheValid && model.faceCacheMatrix == model.worldMatrix &&
        model.worldFaceTriangles.size() == model.faceTriangles.size())
        return true;
    const glm::mat4 &w = model.worldMatrix;
    auto toWorld = [&w](const glm::vec3 &p) { return glm::vec3(w * glm::vec4(p, 1.0f)); };
    model.worldFaceTriangles.clear();
    model.worldFaceTriangles.reserve(model.faceTriangles.size());
    for (const FaceTriangle &t : model.faceTriangles)
        model.worldFaceTriangles.push_back({toWorld(t.a), toWorld(t.b), toWorld(t.c), t.faceId});
    model.faceCacheMatrix = w;
    model.faceCacheValid = true;
    return true;
}

std::vector<FaceAxis> FeatureQueries::faceAxes(const Mesh &)
{
    return {};
}

bool RecognisedFeatureQueries::updateMeshWorldTriangles(Mesh &model)
{
    const bool triangles = FeatureQueries::updateMeshWorldTriangles(model);
    updateMeshUcsFaces(&model, scene);
    return triangles;
}

std::vector<FaceFeature>
RecognisedFeatureQueries::threadFeatureList(const std::vector<Mesh *> &models)
{
    std::vector<FaceFeature> features;
    std::vector<Mesh *> distinct = models;
    uniqueMeshes(distinct);
    for (Mesh *model : distinct) {
        if (model->kind != MeshKind::FaceSelectable || !updateMeshUcsFaces(model, scene)) {
            std::vector<FaceFeature> own = FeatureQueries::threadFeatureList({model});
            features.insert(features.end(), own.begin(), own.end());
            continue;
        }
        const std::size_t first = features.size();
        std::vector<std::int32_t> others;
        for (SelectedObject &object : buildFeatureObjectList(scene, {model})) {
            if (object.faceIds.size() == 1 && !isHoleFaceOf(*model, object.faceIds.front()))
                others.push_back(object.faceIds.front());
            else if (!object.faceIds.empty())
                features.push_back({model, std::move(object.faceIds)});
        }
        cam::fileFacesBesideHoles(
            features, first, others, FaceFeature{model, {}},
            [&](std::int32_t h) { return isHoleFaceOf(*model, h); },
            [&](std::int32_t a, std::int32_t b) { return areNeighbours(*model, a, b); },
            [&](std::int32_t id) { return isKnownNotHole(*model, id); });
    }
    return features;
}

std::vector<FaceAxis> RecognisedFeatureQueries::faceAxes(const Mesh &model)
{
    std::vector<FaceAxis> axes;
    if (!model.ucsFacesValid)
        return axes;
    for (const FaceRecord &r : model.ucsFaceRecords) {
        const bool wall =
            r.surfaceKind == SurfaceKind::Cylinder || r.surfaceKind == SurfaceKind::Cone;
        if (r.faceId <= 0 || !wall || !r.isHoleFace)
            continue;
        FaceAxis axis;
        axis.faceId = r.faceId;
        axis.axis = r.axisPoint;
        axis.valid = std::isfinite(r.axisPoint.x) && std::isfinite(r.axisPoint.y) &&
                     std::isfinite(r.axisPoint.z);
        axes.push_back(axis);
    }
    return axes;
}

std::vector<std::int32_t> selectedFaceIds(const Mesh &model)
{
    return features::selectedFaceIds(model.selectedFaces, model.pickedFace);
}

} // namespace preview
