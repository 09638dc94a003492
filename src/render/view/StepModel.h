#pragma once

#include <geometry/mesh/MeshData.h>

#include <string>

class Mesh;

// The model root of a STEP solid (kind 1024, picked through its children,
// named name) with a "Faces" child of face-numbered triangles and an "Edges"
// child of boundary lines, each present when its record has positions. The
// records are emptied. The caller owns the root. GUI thread.
Mesh *buildStepModel(const std::string &name, StepMeshData &faces, StepMeshData &edges);
