#pragma once

// How far the tops of the scene's models (each recognised feature, else the whole model) lie
// below the stock top, measured in work coordinates, and the top-clearance contours the
// 3D strategy makes of them. GUI thread.

#include <project/FaceSelection.h>
#include <toolrec/TopClearanceAnalysis.h>

#include <string>
#include <vector>

class Mesh;
class Scene;
struct TopClearancePlan;
struct TopClearanceRegion;

namespace schemeui_internal {

// The highest work-frame z of the mesh's triangles whose three vertices lie on the faces;
// false for no such triangle, a mesh that is not a face-selectable model or a z not finite.
bool facesTopZ(Scene *scene, Mesh *mesh, const std::vector<int> &faceIds, double &z);
// The highest work-frame z of every vertex of the model meshes under the root.
bool modelTopZ(Scene *scene, Mesh *root, double &z);

// How far below the work origin the lowest vertex of the meshes' root models lies, taken no
// deeper than the stock's bottom; false when no id names a model or the stock is unknown.
bool sceneBodiesBottomDepth(const std::vector<std::string> &ids, double &depth);

// The analysis of the meshes' root models; an empty filter admits every feature, a model
// without admitted features is then measured as a whole.
TopClearanceAnalysis sceneTopClearance(Scene *scene, const std::vector<std::string> &ids,
                                       const FaceSelectionMap &filter);

// One region per group of equal tops: the root models (meshId) and the faces of its
// features (stepMeshId, faces); height is the group's smallest clearance.
std::vector<TopClearanceRegion> topClearanceRegionsOf(const std::vector<TopClearanceGroup> &groups);
// The regions of the work area's meshes, every feature admitted.
std::vector<TopClearanceRegion> sceneTopClearanceRegions(const std::vector<std::string> &ids);

// The plan of an analysis: its bodies (each once, in order, with one outline per record) and
// its records as outlines; depth is how far below the work origin the clearance ends, 0.1 mm
// above the highest top. Not ok when the analysis is invalid; no bodies when the clearance
// does not reach below the origin.
TopClearancePlan topClearancePlanOf(const TopClearanceAnalysis &analysis);
// The plan of the work area's meshes, only the features of `faces` when it has any.
TopClearancePlan sceneTopClearancePlan(const std::vector<std::string> &ids,
                                       const FaceSelectionMap &faces);
// The largest outer outline of each of the plan's outlines, raised to 0.1 above their common
// top, hidden, under the coordinate node; none when the tops differ by more than 0.001 mm.
std::vector<std::string> sceneTopClearanceContours(const TopClearancePlan &plan);

} // namespace schemeui_internal
