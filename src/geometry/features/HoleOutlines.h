#pragma once

// The bottom outlines of a model's recognised holes and the separate bodies (shells) of a
// model: what the whole-selection services of recognition read. User coordinates; plain
// values, any thread.

#include "FaceSets.h"
#include "ModelFaces.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace features {

struct OutlinePoint
{
    float x = 0.0f, y = 0.0f, z = 0.0f; // user coordinates
};

struct RecognisedHoleOutline
{
    std::string meshName; // ModelFaces::id, the face-id set's key
    std::int32_t holeGroup = -1;
    bool hasFlatBottom = false;
    double bottomZ = 0.0;
    std::vector<OutlinePoint> points; // counter-clockwise round their centre
};

// The ascending ids of the group's hole faces among the user records.
std::vector<std::int32_t> holeGroupFaceIds(const std::vector<FaceRecord> &ucsRecords,
                                           std::int32_t group);

// One outline per hole group the faces touch, in the order they reach them: the hole's
// vertices (taken through toUcs) at its lowest height, in angle order; degenerate outlines
// are dropped.
std::vector<RecognisedHoleOutline> holeOutlines(const ModelFaces &model, const glm::mat4 &toUcs,
                                                const std::vector<std::int32_t> &ids);

// The model's faces in edge-connected groups, one per shell, by smallest id; none when the
// neighbour lists are missing or fewer than the faces the model numbers.
std::vector<FaceIds> modelShells(const ModelFaces &model);

} // namespace features
