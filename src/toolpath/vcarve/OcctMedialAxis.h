#pragma once

// Medial axis of a contour group through OpenCASCADE's bisecting locus: the alternative to the
// segment Voronoi computation, returning the same record.

#include "MedialAxis.h"
#include "VCarveOptions.h"

#include <geometry/ClipTypes.h>

#include <vector>

class JobContext;

namespace toolpath {

// Inner medial axis of the region bounded by contours (closed, input units; the last
// counter-clockwise contour bounds it and the clockwise ones are its holes). Polygonised arcs
// are rebuilt as circular edges first. Every point carries its distance to the nearest
// boundary curve, or to the contours' own segments where a rebuilt circle passes outside them.
// Straight bisectors are sampled every line_step, curved ones every curve_step.
//
// Throws ToolpathArgumentError for bad options or non-finite coordinates, and
// ToolpathError with a text beginning "OCCT medial axis: " when the computation fails
// (OpenCASCADE's own failures included) or would exceed its sample budget. No outer contour,
// or a face that cannot be made, gives an empty result. When the locus cannot link contours
// of concentric circular edges, the arcs stay polygons. A locus that misses part of the
// outline (a bisector running on past the axis) is computed again with the arcs as polygons
// and on scaled copies; when none resolves it, the computation fails with "OCCT medial axis:
// bisecting locus computation failed" rather than give a partial axis. Runs on the caller's
// thread (but for the locus, below) and keeps no state between calls. The job (may be
// null) is asked for Stop between contours, tries and every few thousand bisectors and
// samples, and JobCancelled ends the computation once it is stopped. The locus itself is one
// library call: on a large outline it runs on a thread of its own, so Stop ends the
// computation while it runs and the locus finishes alone.
std::vector<MedialPath> computeOcctMedialAxis(const Clip::PathsD &contours,
                                              const MedialAxisOptions &options,
                                              const JobContext *job = nullptr);

} // namespace toolpath
