#pragma once

#include <simulation/dexel/DexelVoxelResult.h>

#include <glm/vec3.hpp>

#include <string>

class Mesh;
class ProjectData;
class Scene;

// "test slice z": the export panel's toolpaths written as the window's export writes them, cut
// out of the project's stock by the dexel simulation, and the stock left shown in the scene.
namespace workbench {

inline constexpr char kSliceZMeshName[] = "DexelVoxelMeshImGui";

// The stock's size along X, Y and Z: a round bar (StockShape 0) along X is its diameter across;
// false unless all three are finite and above 0 as floats.
bool sliceZStockSize(const ProjectData &project, glm::vec3 &size);
// What the simulation is told of the project: the side machined, four-axis, a round bar.
FinalResultOptions sliceZOptions(const ProjectData &project);
// The simulated stock under the scene's coordinate node, its vertices in the stock's frame and
// the stock's middle at the world origin: one vertex per triangle corner. Null, nothing added,
// without a coordinate node or triangles.
Mesh *attachSliceZMesh(Scene &scene, const SurfaceMesh &stock, const glm::vec3 &stockSize);
// The simulation of `program` on the workbench project's stock, its result attached; null when
// there is no scene, coordinate node or valid stock, or the simulation fails. Blocks until the
// simulation has ended.
Mesh *runSliceZ(const std::string &program);
// The item itself: from the event loop, the export panel's program is written on the window's
// export job, and its simulation then runs from the workbench's queue as the queued items do.
// False when nothing is started (no export hook, no scene, coordinate node or valid stock); an
// export panel without toolpaths starts no export.
bool startSliceZ();

} // namespace workbench
