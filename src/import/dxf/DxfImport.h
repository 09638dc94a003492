#pragma once

#include "../ImportResult.h"

#include <string>

class JobContext;

// A DXF drawing as one Layer node per layer that holds a drawn object, in
// layer-name order (byte-wise), each with a Polyline node per line list
// (name "spline_") and arc (name "arc_") and a Circle node per circle (name
// "circle_"), in drawing order, at z = 0. None and the reason when the
// drawing yields nothing. Stages: 2 after the drawing was read, 4 for every
// object, 5 at the end. Any thread; a cancel of the context ends it with
// JobCancelled.
ImportResult readDxfDrawing(const std::wstring &path, JobContext &context,
                            const ImportStages &stages = {});
