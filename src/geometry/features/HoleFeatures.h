#pragma once

// The recognised holes of a model, one per hole group, measured in the user coordinate system
// (+Z the tool axis): what drilling, threading and tool choice read. Plain values; any thread.

#include "FaceChoice.h"
#include "ModelFaces.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace features {

struct HoleFeature
{
    std::string meshId; // ModelFaces::id, the key of face-id sets
    std::int32_t holeGroup = -1;
    std::vector<std::int32_t> faceIds; // the hole's wall faces, ascending
    double diameter = 0.0;
    double depth = 0.0;             // along the axis, over the hole's walls
    glm::dvec3 axis{0.0, 0.0, 1.0}; // unit, user coordinates, pointing out of the hole
    glm::dvec3 top{0.0};            // the axis point at the hole's opening
    bool isThrough = false;         // open at both ends
    bool hasFlatBottom = false;
    bool topShaded = false; // some wall face is covered from above
};

// The holes of the model by hole group, as its user records stand.
std::vector<HoleFeature> holeFeaturesOf(const ModelFaces &model);

// The holes the set touches, each once, models in key order.
std::vector<HoleFeature> holeFeatures(const FaceIdSet &set, const ModelLookup &lookup);

} // namespace features
