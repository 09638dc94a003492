#pragma once

#include "../MeshSlicer.h"
#include "StepFaceRecord.h"

#include <vector>

class JobContext;

// Cuts the face-numbered STEP solids of meshes (kind StepSolidKind; others,
// null meshes and meshes without positions or indices are skipped) into one
// record per face number, in world coordinates with vertex normals; out is
// replaced. Records come mesh by mesh, faces by ascending number; each lists
// as neighbours the records it shares a point with (within 1e-5 mm on every
// axis), across meshes too. Triangles with an index past the positions, a
// face number that is missing or not a finite integer, or a corner that is
// not finite (or beyond 1e9 mm) after the transform are left out. With a
// context, stops with JobCancelled when it is cancelled. Any thread.
void splitStepMeshesIntoFaces(const std::vector<SliceMesh> &meshes,
                              std::vector<StepFaceRecord> &out, JobContext *context = nullptr);
