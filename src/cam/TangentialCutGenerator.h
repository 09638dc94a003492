#pragma once

// The tangential (drag-knife) cut as a headless operation: the outlines of the chosen line
// drawings in the work frame, merged into regions, cut by the knife (TangentialKnife.h) into one
// toolpath that carries the blade angle of every vertex, with a processing-time estimate.

#include "OperationResult.h"
#include "TangentialKnife.h"

#include <geometry/FlaggedContour.h>
#include <geometry/Polyline.h>
#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/Toolpath.h>

#include <cstdint>
#include <vector>

class JobContext;

namespace toolpath {

// Answers of a tangential cut.
enum TangentialCutResult : std::int32_t
{
    kTangentialCutDone = 0,
    kTangentialNothingToCut = -6, // no outline among the targets: nothing made
    kTangentialCutFailed = -7,    // no work frame, the outlines could not be merged, or no time
    kTangentialCutStopped = -8,   // the user stopped the cut
};

// One knife command as a path vertex: its point at the command's height, whether the knife
// travels (Move, Lift) or cuts (Plunge, Cut, Turn), and its blade angle (degrees).
struct KnifeVertex
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    bool travel = true;
    double angle = 0.0;
};

// One vertex per command, in order.
std::vector<KnifeVertex> commandsToVertices(const std::vector<KnifeCommand> &commands);

// The vertices with repeated travel stops merged: a travel vertex at exactly the place of the
// travel vertex before it replaces that one.
std::vector<KnifeVertex> mergeKnifeVertices(const std::vector<KnifeVertex> &vertices);

// The toolpath of merged vertices as segment pairs, vertex 2k with 2k + 1: each pair of the
// kind (Cut or Rapid) of its end vertex, with three more copies of each end where the knife
// leaves the material; retractBefore 1 on the first vertex only, and every vertex's blade
// angle in knifeAngles, which the knife G-code writer reads. Empty below two vertices.
Toolpath knifePreviewToolpath(const std::vector<KnifeVertex> &merged);

// Seconds to run the vertices: the approach from the start position and heights, the cuts at
// the feed, plunges and lifts at the plunge feed and moves in the air at the rapid rate
// (maxFeedRate); 0 for fewer than two vertices. Rates are per minute.
double estimateKnifeProcessingTime(const std::vector<KnifeVertex> &vertices,
                                   PathGenParams request);

// The NonZero union (precision 4) of the paths, one region per outer boundary with its holes,
// every ring closed; islands in holes are regions of their own. Regions are keyed 0, 1, ... by
// the lower-left corner of their outer boundary's box: x, then y when byColumns, else y, then
// x. unionIntoRegions keeps the union's own order. Throws GeometryError for coordinates the
// clipper refuses.
RingGroupMap unionIntoSortedRegions(const Polylines &paths, bool byColumns);
RingGroupMap unionIntoRegions(const Polylines &paths);

// The knife's settings from a request: swivel limit 15, cut at -endDepth, lift at startZ,
// knife offset toolRadius.
KnifeParams tangentialKnifeParams(const PathGenParams &request);

// The contours merged into regions (unionIntoSortedRegions by columns), each a list of closed
// contours: the outer boundary, then its holes. A contour inside an odd number of the others
// is a hole whichever way it was drawn. Throws as unionIntoSortedRegions.
std::vector<std::vector<FlaggedContour>>
groupKnifeContours(const std::vector<FlaggedContour> &contours);

} // namespace toolpath

namespace cam {

struct TangentialCutInput
{
    toolpath::PathGenParams params;
    // The outlines of every line drawing among the chosen objects and their children, in the
    // work frame, in selection order.
    std::vector<FlaggedContour> contours;
};

// Cuts the outlines: the code is kTangentialCutDone with the toolpath under layer 0 and its
// time, kTangentialNothingToCut (no outline, or a single vertex) or kTangentialCutFailed (feeds
// that give no finite time), nothing made but on success. Progress a step per region, Stop
// after each (JobCancelled). Throws GeometryError for outlines the clipper refuses. Any
// thread; the input is the caller's.
OperationResult generateTangentialCut(const TangentialCutInput &input, JobContext &job);

} // namespace cam
