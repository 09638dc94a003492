#pragma once

#include "MeshData.h"
#include "MeshSlicer.h"
#include "step/StepFaceRecord.h"

#include <vector>

class JobContext;

// The outer shell of the face-numbered STEP solids of a list (entries of
// kind StepSolidKind; the others are ignored), in world coordinates: the
// faces a cutter from above can reach, closed down to the model's lowest
// level by a skirt. An empty mesh when no face is usable. Any thread.
MeshData buildStepOuterShell(const std::vector<SliceMesh> &meshes);
// The same as a job's work: progress goes to context, and a cancel ends it
// with JobCancelled. context may be null.
MeshData buildStepOuterShell(const std::vector<SliceMesh> &meshes, JobContext *context);

// One triangle mesh of the records' triangles, in order: each record's
// points with their normals ((0, 0, 1) where a record has none), indices
// offset by the points before it. Records without points or indices are
// left out; so are triangles with an index past their record's points.
MeshData buildShellMeshFromFaces(const std::vector<StepFaceRecord> &faces);
