#pragma once

// The 3D relief's input taken from the scene on the GUI thread: the part, the resolved
// selection, the grid and the z ranges, all in the current axis node's frame, as the relief
// builder reads them.

#include <cam/Relief3DGenerator.h>
#include <toolpath/fitting/PathGenParams.h>

#include <vector>

class Mesh;
class Scene;

namespace preview {

// The input of a relief over the targets (the record's selected meshes, not owned) with the
// first tool's request and those of the others; a rest run's program and simulation are the
// caller's to add. GUI thread.
cam::Relief3DInput relief3DInputOf(Scene &scene, const std::vector<Mesh *> &targets,
                                   toolpath::PathGenParams primary,
                                   std::vector<toolpath::PathGenParams> furtherTools);

} // namespace preview
