#pragma once

// The tool-fit analyses on scene meshes: what the scheme items and the diagnostics entries ask
// of chosen objects. Each reads the meshes into plain values and hands them to the analysis
// of the simulation area; the meshes are the caller's and only read. GUI thread (they read
// scene meshes); synchronous. Coordinates that are not finite throw GeometryError.

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <vector>

class Mesh;
class Scene;

namespace preview {

// The largest region gap (mm) of the closed line meshes (MeshKind::Shape, more than two
// points, x and y as stored), regions being outer boundaries with their holes, or with
// holesMode the holes with their islands. -1 when no region has a gap.
float narrowestRegionGap(const std::vector<Mesh *> &meshes, bool holesMode);

// The smallest corner radius (mm) of the same line meshes' regions: boundaries take the turns
// of turnMode != 0 (clockwise), holes the opposite. -1 when none.
float minCornerRadiusOfRegions(const std::vector<Mesh *> &meshes, std::int32_t turnMode);

// The diameters of the list (in its order) that fit every 1 mm slice of the mesh in world
// coordinates; none for a null mesh, a mesh without triangles or an empty list. The scene is
// not needed and may be null.
std::vector<float> suitableToolDiameters(Scene *scene, Mesh *mesh,
                                         const std::vector<float> &diameters, bool flag);

// The candidates (in their order) that fit the mesh's selected faces (its picked face when
// none is listed) as the view shows them: the faces' triangles are taken through the inverse
// of cameraMatrix (the camera's world matrix) times the mesh's world matrix, flat on the
// view plane. Each value is the radius itself; flag true tests a closing. None for a null
// mesh, no selected face or faces seen edge-on.
std::vector<float> suitableToolDiametersOnFaces(const Mesh *mesh, const glm::mat4 &cameraMatrix,
                                                const std::vector<float> &candidates, bool flag);

// The radius (mm) of the rounded vertical corners of the meshes, sliced at the heights their
// vertical faces (their children's included) span: with mode 0 the smallest above minRadius
// of the arcs that bulge outwards. -1 when none qualifies.
float roundArcRadiusOnSlices(const std::vector<Mesh *> &meshes, float minRadius, std::int32_t mode);

// The smallest concave rounding radius (mm) of the meshes' triangles and their children's, from
// the curvature at their vertices (positions as stored); -1 when there is none below 20.
float verticalRoundCornerRadius(const std::vector<Mesh *> &meshes);

} // namespace preview
