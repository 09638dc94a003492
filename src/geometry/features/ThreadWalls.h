#pragma once

// Walls a thread may be cut in, found on a model's face records in the user frame: the walls
// of vertical holes and outward cylindrical walls (bosses, shafts) that close round their
// axis, and how a face selection falls into them. Plain values; any thread.

#include "FaceChoice.h"

#include "../mesh/FaceRecord.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace features {

struct ThreadWallGroup
{
    std::vector<std::int32_t> faces; // ascending, distinct
    bool fromHole = false;
    std::int32_t holeGroup = -1; // -1 for an outward wall
    bool hasAxis = false;        // outward walls: axisPoint and axis set
    glm::vec3 axisPoint{0.0f};   // model coordinates
    glm::vec3 axis{0.0f, 0.0f, 1.0f};
    double radius = 0.0;
    double axialMin = 0.0;
    double axialMax = 0.0;
};

// A vertical cylinder (or a cone under 1 degree) that is no blend, with a radius and a height.
bool isThreadWallCandidate(const FaceRecord &face);

// Both candidates of one kind and sense on one axis (within 0.1 degree and 0.1) with radii
// within max(0.1, 0.1%); with requireTouch their heights also meet within 0.1.
bool isSameWallAs(const FaceRecord &a, const FaceRecord &b, bool requireTouch);

// Fills the group from the faces when they all are candidates with a height; an outward wall
// must also close round its axis (2 pi - 0.1) in every height band. False leaves it alone.
bool fillThreadWallGroup(const std::vector<FaceRecord> &records, std::vector<std::int32_t> ids,
                         bool fromHole, std::int32_t holeGroup, ThreadWallGroup &out);

// The walls of a model, sorted by their smallest face: ucsRecords are its records in the user
// frame with the holes grouped, modelRecords the same in its own coordinates (an outward
// wall's axis is read there), adjacency the neighbours of face id f at f - 1.
std::vector<ThreadWallGroup>
threadWallGroups(const std::vector<FaceRecord> &ucsRecords,
                 const std::vector<FaceRecord> &modelRecords,
                 const std::vector<std::vector<std::int32_t>> &adjacency);

// Copies the first group holding the face; false when none does.
bool findThreadWallGroup(const std::vector<ThreadWallGroup> &groups, std::int32_t faceId,
                         ThreadWallGroup &out);

// True for no group, no face of it, or any face of it shaded from the top.
bool isHoleGroupShaded(const std::vector<FaceRecord> &records, std::int32_t holeGroup);

// The selected faces of the wall, split into edge-connected parts in the order of the wall.
std::vector<std::vector<std::int32_t>>
connectedSelectedParts(const ThreadWallGroup &wall, const std::set<std::int32_t> &selected,
                       const std::vector<std::vector<std::int32_t>> &adjacency);

// One thread feature of a selection: a whole wall (wall is its index in the walls), a
// connected part of a partly selected hole wall or a face no wall covers (wall -1).
struct ThreadSelectionPiece
{
    std::vector<std::int32_t> faces;
    std::int64_t wall = -1;
};

// The selected ids over the walls: whole walls and the parts of partly selected hole walls in
// the walls' order, then the ids no wall covers in the order given.
std::vector<ThreadSelectionPiece>
threadSelectionPieces(const std::vector<ThreadWallGroup> &walls,
                      const std::vector<std::int32_t> &ids,
                      const std::vector<std::vector<std::int32_t>> &adjacency);

// Whether the face is a hole like the reference under the choice's match switches (same
// diameter, same depth, all similar; else only the reference's own hole on the same model).
bool isSimilarHole(const FaceRecord &face, const FaceRecord &reference, bool sameMesh,
                   const FeatureCache &choice);

// Whether the choice excludes the hole group of the model (by key).
bool isHoleGroupExcluded(const FeatureCache &choice, const std::string &meshId,
                         std::int32_t holeGroup);

// The faces, ascending, of the model's unshaded hole groups like the reference face, skipping
// the groups the choice excludes when skipExcluded. ucsRecords carry current top shading.
std::vector<std::int32_t> similarHoleFaces(const std::vector<FaceRecord> &ucsRecords,
                                           const std::string &meshId, const FaceRecord &reference,
                                           bool sameMesh, bool skipExcluded,
                                           const FeatureCache &choice);

// Whether the wall is like the reference wall under the choice's match switches; without
// them only the wall holding the picked face of the same model.
bool isSimilarThreadWall(const ThreadWallGroup &wall, const ThreadWallGroup &reference,
                         std::int32_t pickedFaceId, bool sameMesh, const FeatureCache &choice);

} // namespace features
