/*
 * Answers which faces of the given models are selected and keeps each model's face triangles in
 * world space. The world triangles are cached on the mesh itself, keyed by the world matrix they
 * were made with.
 */
#include "FeatureQueries.h"

#include <geometry/features/FaceChoice.h>
#include <render/primitives/Mesh.h>

namespace preview {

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
    // The matrix and the count are compared, not the corners: code that edits triangles in place
    // must clear faceCacheValid, or the old world positions stay in use.
    if (model.faceCacheValid && model.faceCacheMatrix == model.worldMatrix &&
        model.worldFaceTriangles.size() == model.faceTriangles.size())
        return true;
    const glm::mat4 &w = model.worldMatrix;
    // The fourth coordinate of 1 lets the matrix's translation apply.
    auto toWorld = [&w](const glm::vec3 &p) { return glm::vec3(w * glm::vec4(p, 1.0f)); };
    model.worldFaceTriangles.clear();
    model.worldFaceTriangles.reserve(model.faceTriangles.size());
    for (const FaceTriangle &t : model.faceTriangles)
        model.worldFaceTriangles.push_back({toWorld(t.a), toWorld(t.b), toWorld(t.c), t.faceId});
    model.faceCacheMatrix = w;
    model.faceCacheValid = true;
    return true;
}

std::vector<std::int32_t> selectedFaceIds(const Mesh &model)
{
    return features::selectedFaceIds(model.selectedFaces, model.pickedFace);
}

} // namespace preview
