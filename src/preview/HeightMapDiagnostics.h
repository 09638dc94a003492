#pragma once

// The diagnostics workbench's height-map checks on the meshes of the open scene: the scene
// side (triangles out of the meshes, the preview polylines in under the coordinate node). The
// computing is the generator's and the workbench hierarchy's. GUI thread: scene meshes are
// read and added; a geometry's GL upload waits for the view's next draw.

#include <geometry/Box3.h>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <vector>

class Mesh;
class Scene;

namespace fbvh {
class BVHHelper;
class FBVH;
} // namespace fbvh

namespace preview {

// The display name of the diagnostics' polyline meshes, as of the toolpath previews.
extern const char *const kDiagnosticsPolylineName;
// Grey of the segments after a break point (w > 0.5), and of all others.
constexpr float kBreakGrey = 0.5294118f;
constexpr float kPathGrey = 0.8627451f;

// One line segment per consecutive pair of points, both ends grey by the first point's w;
// fewer than two points give none.
void polylineSegments(const std::vector<glm::vec4> &points, std::vector<glm::vec3> &positions,
                      std::vector<glm::vec3> &colours);
// The segments as a toolpath-kind line mesh under the current coordinate node (the scene's
// top level without one), kept where the points are in world terms; its identifier is added
// to meshIds. Returns the mesh, which the scene holds.
Mesh *addPolylinePreviewMesh(Scene &scene, const std::vector<glm::vec4> &points,
                             std::vector<std::string> &meshIds);
// Takes the meshes named in meshIds out of the scene and empties the list.
void removePreviewMeshes(Scene &scene, std::vector<std::string> &meshIds);
// Three world-frame vertices per triangle of the meshes' triangle geometries, in list order.
std::vector<glm::vec3> worldTriangleVertices(const std::vector<Mesh *> &meshes);

// The zig-zags over the selection grown by half the tool and cut to workArea (the ground
// grid's box): earlier preview meshes of the object removed, the result added as one preview
// mesh. Without a tool map: one log line, an empty list and nothing changed. Return a copy of
// the object's mesh-id list.
std::vector<std::string> showZigzag(fbvh::BVHHelper &helper, Scene &scene, const Box3 &workArea,
                                    int skipPasses);
std::vector<std::string> showZigzagRoughing(fbvh::FBVH &generator, Scene &scene,
                                            const Box3 &workArea, int skipPasses);
// The cylinder depth map of the meshes loaded into the generator, written to outputPath
// (raw native-order floats, owner-only, the old file kept when the write fails). False with
// error set when nothing was written.
bool writeCylinderDepthMap(fbvh::FBVH &generator, Scene &scene, const std::vector<Mesh *> &meshes,
                           const Box3 &workArea, const std::string &outputPath, std::string *error);

// The workbench's menu entries, each on its own object that lives for the call. The zig-zag
// entries do nothing for an empty mesh list; they return the preview meshes' identifiers.
std::vector<std::string> runBvhZigzagTest(Scene &scene, const std::vector<Mesh *> &meshes,
                                          const Box3 &workArea);
std::vector<std::string> runFastBvhTest(Scene &scene, const std::vector<Mesh *> &meshes,
                                        const Box3 &workArea);
bool runCylinderHeightmapTest(Scene &scene, const std::vector<Mesh *> &meshes, const Box3 &workArea,
                              const std::string &outputPath, std::string *error);

} // namespace preview
