#pragma once

// One face-numbered model as recognition reads it: its face records in its own coordinates
// and in the user frame (+Z the tool axis, holes grouped), the matrix between the two, the
// faces' neighbours and its triangles. The scene fills it from a mesh; a job from its plain
// copy. Views of the owner's values, which must outlive it and not change while it is read.
// Any thread.

#include "../mesh/FaceRecord.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace features {

inline constexpr double kDegree = 0.017453292519943295; // radians

struct ModelFaces
{
    std::string id; // the key of face-id sets
    const std::vector<FaceRecord> *modelRecords = nullptr;
    const std::vector<FaceRecord> *ucsRecords = nullptr;
    glm::mat4 ucsMatrix{1.0f}; // model to user coordinates, as ucsRecords were made with
    // Whether ucsRecords were made with ucsMatrix for the model's placement as it is.
    bool ucsCurrent = true;
    const std::vector<std::vector<std::int32_t>> *adjacency = nullptr; // face f at f - 1
    std::int32_t faceCount = 0; // the faces the model numbers; 0 when unknown
    // The triangles in model coordinates: indices in threes (none: the positions in threes)
    // and per position the id of its face, stored as a float.
    const std::vector<glm::vec3> *positions = nullptr;
    const std::vector<std::uint32_t> *indices = nullptr;
    const std::vector<float> *faceIds = nullptr;

    // The values viewed; empty where none is given.
    const std::vector<FaceRecord> &records() const;
    const std::vector<FaceRecord> &ucs() const;
    const std::vector<std::vector<std::int32_t>> &neighbours() const;
    const std::vector<glm::vec3> &vertices() const;
    const std::vector<std::uint32_t> &triangleIndices() const;
    const std::vector<float> &vertexFaceIds() const;
};

// Fills the model a face-id set names by key; false when the key names none usable.
using ModelLookup = std::function<bool(const std::string &key, ModelFaces &model)>;

// A face id stored as a float in a vertex attribute: a whole number above 0, else 0. Files may
// hold anything there.
std::int32_t storedFaceId(float value);

// The user record (among a model's user records) of a hole face of a numbered hole group; none
// otherwise.
const FaceRecord *groupedHoleFace(const std::vector<FaceRecord> &ucsRecords, std::int32_t id);

} // namespace features
