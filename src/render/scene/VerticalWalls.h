#pragma once

// The vertical walls of model meshes in the user coordinate system: upright faces merged
// where they meet, each with its height range, kind, closure, visibility from above and, for a
// hole wall, its diameter. Face-id sets are keyed by mesh uuid. GUI thread.

#include <geometry/features/FaceChoice.h>
#include <geometry/mesh/FaceRecord.h>

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class Mesh;
class Scene;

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

struct SceneWallFeature
{
    Mesh *mesh = nullptr; // not owned
    std::string meshName; // Mesh::id, by which the scene finds the mesh
    WallFeature wall;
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
    features::FaceIdSet excludedFaces; // by mesh uuid
    bool requireAdjacent = false;
    features::FaceIdSet adjacentFaces; // by mesh uuid
};

// Whether the face is a wall candidate, with its kind and whether it is a narrow cone.
bool isWallFace(const FaceRecord &face, const WallCollectOptions &options, WallKind &kind,
                bool &narrowCone);

// The height span under m of the face's vertices; false when it has none.
bool faceHeightRange(const Mesh *mesh, std::int32_t faceId, const glm::mat4 &m, double &zMin,
                     double &zMax);

// The walls of the mesh (only of the filter's faces when given), in record order of their
// first face.
std::vector<WallFeature> collectWalls(Mesh *mesh, Scene *scene, const WallCollectOptions &options,
                                      const std::set<std::int32_t> *filter = nullptr);
std::vector<WallFeature> collectAllWalls(Mesh *mesh, Scene *scene,
                                         const WallCollectOptions &options);
// The faces of every wall, wall by wall.
std::vector<std::int32_t> collectWallFaceIds(Mesh *mesh, Scene *scene,
                                             const WallCollectOptions &options);
// The walls of the set's visible models, of the set's faces only.
std::vector<SceneWallFeature> collectSetWalls(Scene *scene, const features::FaceIdSet &set,
                                              const WallCollectOptions &options);

// The tallest wall of a selection, and its hole diameter when it is a closed hole wall.
struct TallestWall
{
    bool found = false;
    double height = 0.0;
    double holeDiameter = 0.0;
};

struct TallestWallPick
{
    bool found = false;
    double height = 0.0;
    Mesh *mesh = nullptr; // not owned
    std::string meshName; // Mesh::id, by which the scene finds the mesh
    WallFeature wall;
};

// The walls of the named objects' visible models (each mesh once, subtrees included).
std::vector<SceneWallFeature> collectObjectWalls(Scene *scene,
                                                 const std::vector<std::string> &names,
                                                 const WallCollectOptions &options);
// The first of the tallest walls (ties keep the earlier) with a height range.
TallestWallPick pickTallestWall(Scene *scene, const features::FaceIdSet &set,
                                const WallCollectOptions &options);
TallestWallPick pickTallestObjectWall(Scene *scene, const std::vector<std::string> &names,
                                      const WallCollectOptions &options);
TallestWall measureTallestWallWith(Scene *scene, const features::FaceIdSet &set,
                                   const WallCollectOptions &options);
TallestWall measureTallestObjectWallWith(Scene *scene, const std::vector<std::string> &names,
                                         const WallCollectOptions &options);
// The default options with only the smallest hole diameter replaced.
TallestWall measureTallestWall(Scene *scene, const features::FaceIdSet &set,
                               double minHoleDiameter);
TallestWall measureTallestObjectWall(Scene *scene, const std::vector<std::string> &names,
                                     double minHoleDiameter);
