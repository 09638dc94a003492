#pragma once

// Whole-selection services of feature recognition on the scene: how many separate bodies
// (shells) the named objects' models hold and the bottom outline of every hole a face choice
// touches (geometry/features/HoleOutlines.h), and a face choice shown as the scene's
// selection. Face-id sets and names are mesh uuids. GUI thread.

#include <geometry/features/FaceChoice.h>
#include <geometry/features/HoleOutlines.h>

#include <cstdint>
#include <string>
#include <vector>

class Mesh;
class Scene;

struct SummaryShell
{
    std::string meshName; // the model mesh's uuid (Mesh::id), by which the scene finds it
    std::int32_t firstFaceId = 0;
    std::vector<std::int32_t> faceIds; // ascending
};

struct SummaryObject
{
    std::string objectName; // as the caller gave it
    std::vector<SummaryShell> shells;
};

struct FeatureSummary
{
    bool valid = false;
    bool hasMultiShell = false;
    std::int32_t shellCount = 0;
    std::vector<SummaryObject> objects;
};

using features::OutlinePoint;
using features::RecognisedHoleOutline;

// The shells of each named object's models, edge-connected faces each; invalid as a whole
// when a name is not found or a model has no usable neighbour lists.
FeatureSummary buildFeatureSummary(Scene *scene, const std::vector<std::string> &names);

// One outline per hole group the set touches: the hole's vertices at its lowest height, in
// angle order; degenerate outlines are dropped.
std::vector<RecognisedHoleOutline> recognizedFeatureList(Scene *scene,
                                                         const features::FaceIdSet &set);

// Makes the set the face selection of its visible models and selects them (telling the hub);
// the number of faces selected. Nothing is selected when no face is.
std::int32_t applyToScene(Scene *scene, const features::FaceIdSet &set);
