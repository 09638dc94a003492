#pragma once

// What the builder asks about the faces of solid models: which faces belong to one hole, where
// a recognised feature's axis lies, and whether a model's world triangles are current. The
// feature recognition proper plugs in behind FeatureQueries; without it the selection itself
// stands for the features.

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

class Mesh;
class Scene;

namespace preview {

// One feature of a model: the model (not owned) and the ids of its faces.
struct FaceFeature
{
    Mesh *model = nullptr;
    std::vector<std::int32_t> faces;
};

// A recognised feature's axis point on one face, in the model's work frame.
struct FaceAxis
{
    std::int32_t faceId = 0;
    bool valid = false;
    glm::vec3 axis{0.0f};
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
    // The feature axes known for the model's faces. Here: none.
    virtual std::vector<FaceAxis> faceAxes(const Mesh &model);
};

// The answers of the models' recognised face records, in the scene's current user frame (the
// builder's work frame): a hole wall's axis point is its feature axis. Models without records
// answer as the selection does.
class RecognisedFeatureQueries : public FeatureQueries
{
public:
    explicit RecognisedFeatureQueries(Scene *workScene) : scene(workScene) {}
    // One feature per hole of the selection (all faces of its hole group, with the selected
    // faces beside it such as its floor) and one per other selected face the records do not
    // mark as no hole's (none for a fillet or a plain side). A model whose user-frame records
    // cannot be made current answers as the selection does; a model without a selection gives
    // nothing.
    std::vector<FaceFeature> threadFeatureList(const std::vector<Mesh *> &models) override;
    // Also brings the model's user-frame records up to date.
    bool updateMeshWorldTriangles(Mesh &model) override;
    // The axis points of the hole walls among the model's current user-frame records.
    std::vector<FaceAxis> faceAxes(const Mesh &model) override;

private:
    Scene *scene;
};

// The distinct positive ids of the model's selected face list in list order; when there is
// none, its picked face when that is positive; else nothing.
std::vector<std::int32_t> selectedFaceIds(const Mesh &model);

} // namespace preview
