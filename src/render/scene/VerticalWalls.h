#pragma once

// The vertical walls of model meshes (geometry/features/VerticalWalls.h) with their records and
// top shading made current and the scene's match settings; the walls of face-id sets and
// whole objects and the tallest of them. Face-id sets are keyed by mesh uuid. GUI thread.

#include <geometry/features/FaceChoice.h>
#include <geometry/features/VerticalWalls.h>
#include <geometry/mesh/FaceRecord.h>

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class Mesh;
class Scene;

using features::WallCollectOptions;
using features::WallFeature;
using features::WallKind;

struct SceneWallFeature
{
    Mesh *mesh = nullptr; // not owned
    std::string meshName; // Mesh::id, by which the scene finds the mesh
    WallFeature wall;
};

// The height span under m of the face's vertices; false when it has none.
bool faceHeightRange(const Mesh *mesh, std::int32_t faceId, const glm::mat4 &m, double &zMin,
                     double &zMax);

// The walls of the mesh (only of the filter's faces when given), in record order of their
// first face.
std::vector<WallFeature> collectWalls(Mesh *mesh, Scene *scene, const WallCollectOptions &options,
                                      const std::set<std::int32_t> *filter = nullptr);
std::vector<WallFeature> collectAllWalls(Mesh *mesh, Scene *scene,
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
