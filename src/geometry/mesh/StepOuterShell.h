#pragma once

#include "MeshData.h"
#include "MeshSlicer.h"

#include <vector>

// The outer shell of the face-numbered STEP solids of a list (entries of
// kind StepSolidKind; the others are ignored), in world coordinates: the
// faces a cutter from above can reach, closed down to the model's lowest
// level by a skirt. An empty mesh when no face is usable. Any thread.
MeshData buildStepOuterShell(const std::vector<SliceMesh> &meshes);
