#pragma once

// Pocket floors of a model (horizontal faces closed all round by walls rising from them) and
// the faces of one kind on it, cleaned of tiny pocket floors and small hole bottoms. User
// coordinates; plain values, any thread.

#include "FaceChoice.h"
#include "ModelFaces.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace features {

struct PocketFloor
{
    std::string meshName; // ModelFaces::id
    std::int32_t firstFaceId = -1;
    std::vector<std::int32_t> faceIds;
    std::vector<std::int32_t> wallFaceIds;
    bool isHoleBottom = false;
    std::int32_t holeGroup = -1;
    double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
    double width = 0.0;
    double floorZ = 0.0;
    double topZ = 0.0;
    double depth = 0.0;
};

enum class FaceKindFilter : std::int32_t
{
    CurvedNonVertical = 0,
    InclinedPlanes = 1,
    HorizontalPlanes = 2,
    NonVertical = 3,
};

bool isCurvedNonVertical(const FaceRecord &face, const FaceMatchSettings &settings);
bool isHorizontalPlane(const FaceRecord &face, const FaceMatchSettings &settings);
bool isInclinedPlane(const FaceRecord &face, const FaceMatchSettings &settings);

// Whether every neighbour of the floor is a vertical wall standing on it at z; the walls and
// the highest wall top.
bool floorWalls(const ModelFaces &model, const std::vector<std::int32_t> &floorIds, double z,
                std::vector<std::int32_t> &walls, double &topZ,
                const FaceMatchSettings &settings);

// The floors among the faces, by smallest face id; upwardOnly keeps upward flat faces only.
// modelToUcs takes the triangles into the user frame, where the floors are measured.
std::vector<PocketFloor> pocketFloors(const ModelFaces &model, const glm::mat4 &modelToUcs,
                                      const std::vector<std::int32_t> &faceIds, bool upwardOnly,
                                      const FaceMatchSettings &settings);

// Whether the face is the floor of a hole narrower than the limit.
bool isSmallHoleBottom(const ModelFaces &model, const FaceRecord &face, double limit);

// The faces of the kind, ascending; horizontal ones without the floors of pockets narrower
// than 3.2 and the bottoms of holes narrower than that. Top shading is not applied here.
std::vector<std::int32_t> facesOfKind(const ModelFaces &model, const glm::mat4 &modelToUcs,
                                      FaceKindFilter kind, const FaceMatchSettings &settings);

} // namespace features
