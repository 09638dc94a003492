#pragma once

// The vertical walls of a model in the user coordinate system: upright faces merged where they
// meet, each with its height range, kind, closure, visibility from above and, for a hole wall,
// its diameter. Face-id sets are keyed by ModelFaces::id. Plain values; any thread.

#include "FaceChoice.h"
#include "ModelFaces.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <set>
#include <vector>

namespace features {

enum class WallKind : std::int32_t
{
    PlanarWall = 0,
    CylinderWall = 1,
    HoleWall = 2,
};

struct WallFeature
{
    std::int32_t faceId = -1; // smallest face of the wall
    std::vector<std::int32_t> faceIds;
    WallKind kind = WallKind::PlanarWall;
    SurfaceKind surfaceKind = SurfaceKind::Unset;
    bool isHoleWall = false;
    bool isClosed = false;
    bool isNarrowCone = false;
    bool topVisible = true;
    bool topShaded = false;
    std::int32_t shadingFaceId = -1;
    bool hasHeightRange = false;
    double height = 0.0;
    double zMin = 0.0;
    double zMax = 0.0;
    bool hasDiameter = false;
    double diameter = 0.0;
};

struct WallCollectOptions
{
    bool allowPlanar = true;
    bool allowCylinder = true;
    bool allowHoleWall = true;
    bool allowClosed = true;
    bool allowOpen = true;
    bool allowNarrowCones = true;
    bool allowFreeform = false;
    bool useTopShading = true;
    bool dropShaded = true;
    bool filterHeight = false;
    double minHeight = 0.0;
    double maxHeight = -1.0; // below 0: no limit
    bool filterHoleDiameter = true;
    double minHoleDiameter = 3.2; // 3.2: holes of the large size class
    bool excludeFullHeight = false;
    FaceIdSet excludedFaces; // by model key
    bool requireAdjacent = false;
    FaceIdSet adjacentFaces; // by model key
};

// Whether the face is a wall candidate, with its kind and whether it is a narrow cone.
bool isWallFace(const FaceRecord &face, const WallCollectOptions &options,
                const FaceMatchSettings &settings, WallKind &kind, bool &narrowCone);

// The height span under m of the face's vertices; false when it has none.
bool faceHeightRange(const ModelFaces &model, std::int32_t faceId, const glm::mat4 &m,
                     double &zMin, double &zMax);

// The walls of the model (only of the filter's faces when given), in record order of their
// first face, measured under m (model to user coordinates). shadingOk: the user records carry
// current top shading, which then decides a wall's visibility from above.
std::vector<WallFeature> collectWalls(const ModelFaces &model, const glm::mat4 &m,
                                      const WallCollectOptions &options,
                                      const std::set<std::int32_t> *filter,
                                      const FaceMatchSettings &settings, bool shadingOk);

} // namespace features
