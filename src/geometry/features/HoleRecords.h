#pragma once

// What the object collectors read of one model: its hole groups as records a drilling choice
// lists, and its vertical faces along a contour. User coordinates; plain values, any thread.

#include "FaceChoice.h"
#include "ModelFaces.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace features {

// One hole group of a model, measured in the user coordinate system.
struct SelectableHoleRecord
{
    std::string meshName; // ModelFaces::id
    std::int32_t holeGroup = -1;
    double diameter = 0.0;
    double depth = 0.0; // top - bottom
    bool hasFlatBottom = false;
    std::vector<std::int32_t> faceIds;       // ascending
    std::vector<std::int32_t> bottomFaceIds; // flat-bottomed holes only
    double top = 0.0;
    double bottom = 0.0;
    double centerX = 0.0;
    double centerY = 0.0;
    bool centerValid = false;
};

// One record per unshaded hole group of the model at least `tolerance` wide, groups in the
// order of their first record; the user records carry current top shading.
std::vector<SelectableHoleRecord> selectableHoleRecords(const ModelFaces &model, double tolerance,
                                                        const FaceMatchSettings &settings);

// The smallest squared plan distance of p to the closed contour (last point joined to the
// first); the largest finite double for an empty contour.
double squaredDistanceToContour(const glm::dvec2 &p, const std::vector<glm::dvec2> &contour);

// The model's vertical faces (ascending) with an edge longer than a quarter of `distance` in
// plan lying within `distance` of the closed contour; m takes the triangles into the user frame.
std::vector<std::int32_t> contourWalls(const ModelFaces &model, const glm::mat4 &m,
                                       double distance, const std::vector<glm::dvec2> &contour,
                                       double distanceSquared, const FaceMatchSettings &settings);

} // namespace features
