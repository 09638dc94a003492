#pragma once

// What the contour previews ask about the faces of solid models: which faces belong to one
// feature, and whether a model's world triangles are current. A recogniser plugs in behind
// FeatureQueries; without one the selection itself stands for the features.

#include <cstdint>
#include <vector>

class Mesh;

namespace preview {

// One feature of a model: the model (not owned) and the ids of its faces.
struct FaceFeature
{
    Mesh *model = nullptr;
    std::vector<std::int32_t> faces;
};

// GUI thread, like the meshes it reads.
class FeatureQueries
{
public:
    virtual ~FeatureQueries() = default;

    // The features of the models. Here: one per model holding its selected faces
    // (selectedFaceIds), none for a model without a selection.
    virtual std::vector<FaceFeature> threadFeatureList(const std::vector<Mesh *> &models);
    // Brings the model's world triangles up to its world matrix; false when the model has no
    // face triangles to bring.
    virtual bool updateMeshWorldTriangles(Mesh &model);
};

// The distinct positive ids of the model's selected face list in list order; when there is
// none, its picked face when that is positive; else nothing.
std::vector<std::int32_t> selectedFaceIds(const Mesh &model);

} // namespace preview
