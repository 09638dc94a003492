#pragma once

#include "MeshData.h"
#include "MeshSlicer.h"
#include "VMesh_T.h"

#include <memory>
#include <vector>

class JobContext;

// The outer shell of an imported model: the surfaces a cutter coming from above (+z) can
// reach, walled down to the model's lowest level, without a bottom, in world coordinates
// (millimetres). STEP solids (entries of kind StepSolidKind) keep their own faces with a skirt
// (buildStepOuterShell); other meshes become the tapered height field of DentaFill on the
// 0.05 mm grid. Any thread; the meshes must not change during the call.

namespace OuterShell {

// The height field's taper (degrees) and grid step (mm) for imported models.
constexpr double kShellTaperDeg = 0.1;
constexpr double kShellStep = 0.05;

// The shell of the model whose meshes the list holds, owned by the caller; the context (when
// not null) gets it as its target mesh with the identity matrix. The first non-null entry of
// kind StepSolidKind selects the STEP road, which uses only the entries of that kind. Null,
// with the context unchanged, for a null or empty list and when the other road finds no
// triangle. The time taken goes to the geometry log. Throws GeometryError for a coordinate
// that is not finite or a model too wide for the grid, JobCancelled when job asks to stop.
std::unique_ptr<MeshData> processOriMeshs(MeshSlicer *context, const std::vector<SliceMesh> *meshes,
                                          JobContext *job = nullptr);

// Empties out's triangles (not its box) and appends the triangles of every non-null triangle
// mesh of the list, corners times the world matrix in single precision, each with the unit
// normal of (p1 - p0) x (p2 - p1); out's box is then that of the triangles when there are
// any. Triangles with an index past the positions are left out.
void collectWorldTriangles(const std::vector<SliceMesh> &meshes, VMesh_T &out);

// The display mesh of the triangles: three unshared corners each, narrowed to single
// precision, with the stored normal made unit, or where it is zero or not a number the normal
// of the narrowed corners, or where they are in line (0, 0, 1).
std::unique_ptr<MeshData> buildShellMeshFromTriangles(const VMesh_T &triangles);

} // namespace OuterShell
