#pragma once

#include "../ImportResult.h"
#include "StepReader.h"

#include <QString>

#include <string>

class JobContext;

// A STEP file as one Solid node named after the path (UTF-8), with a
// SolidFaces child of face-numbered triangles and a SolidEdges child of
// boundary lines, each present when it has positions; none and the reason
// when the file cannot be read. Any thread; a cancel of the context ends it
// with JobCancelled. STEP reads report no stages.
ImportResult readStepSolid(const std::wstring &path, JobContext &context,
                           const ImportStages &stages = {});

// The Solid node of two records read by readStepFile, named name; the
// records are emptied.
ImportedNode stepSolidNode(const std::string &name, StepMeshData &faces, StepMeshData &edges);

// The user's text for a failed STEP read.
QString stepFailureText(StepReadFailure why);
