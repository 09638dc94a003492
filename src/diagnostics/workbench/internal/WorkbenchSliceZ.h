#pragma once

#include "../DiagnosticWorkbench.h"

#include <simulation/dexel/DexelVoxelResult.h>

#include <glm/vec3.hpp>

#include <functional>
#include <string>
#include <vector>

class JobContext;
class Mesh;
class ProjectData;
class Scene;

// "test slice z": the export panel's toolpaths written as the window's export writes them, cut
// out of the project's stock by the dexel simulation on a job, and the stock left shown in the
// scene.
namespace workbench {

inline constexpr char kSliceZMeshName[] = "DexelVoxelMeshImGui";

// The stock's size along X, Y and Z: a round bar (StockShape 0) along X is its diameter across;
// false unless all three are finite and above 0 as floats.
bool sliceZStockSize(const ProjectData &project, glm::vec3 &size);
// What the simulation is told of the project: the side machined, four-axis, a round bar.
FinalResultOptions sliceZOptions(const ProjectData &project);
// The corners of the stock's triangles in order, one vertex each; empty when a triangle names
// a vertex the stock does not have, or when goesOn, asked before each run of triangles,
// answers false.
std::vector<glm::vec3> sliceZCorners(const SurfaceMesh &stock,
                                     const std::function<bool()> &goesOn = nullptr);
// The simulation of `program` with `options` and the corners of the stock left; empty when the
// simulation fails. Progress and Stop through `job` (JobCancelled is thrown) in each stretch:
// the program's read, the moves and the surface; `follower`, when set, is told of each as
// WorkbenchSettings::sliceZFollower. Any thread.
std::vector<glm::vec3>
simulateSliceZ(const std::string &program, FinalResultOptions options, JobContext &job,
               const std::function<void(SliceZStretch, double)> &follower = nullptr);
// The corners (sliceZCorners) as a mesh under the scene's coordinate node, in the stock's frame
// with the stock's middle at the world origin. Null, nothing added, without a coordinate node
// or corners.
Mesh *attachSliceZMesh(Scene &scene, const std::vector<glm::vec3> &corners,
                       const glm::vec3 &stockSize);
// The item itself: from the event loop, the export panel's program is written on the window's
// export job, then simulated on the workbench's job, the window's progress dialog following
// both and its Stop ending them; the stock left replaces, from the workbench's queue, the mesh
// the last finished run attached. A stopped or failed run shows nothing and leaves that mesh.
// False when nothing is started: no export hook, no scene, coordinate node or valid stock, or
// a run still going. An export panel without toolpaths starts no export.
bool startSliceZ();
// Stops the run that goes; nothing of it is shown.
void stopSliceZ();

} // namespace workbench
