#pragma once

#include "../../layer_planner/internal/AtomRecords.h"

#include <vector>

namespace fouraxis::layerplanner {

// The cutting sweep from a to b, the tool turning as it goes along the contour, sampled so that
// no point of the tool, out to its far end, moves more than the atomic spacing (and the turn no
// more than 2.5 degrees) between samples, both ends included, tested against the obstacles with
// the tool's whole length. A non-finite or unboundedly long sweep is not clear.
bool contourSweepIsClear(const ToolPose &a, const ToolPose &b,
                         const std::vector<const ContourAtom *> &obstacles,
                         const SlicePlannerParams &params);
// Against every atom but those of the contour within the contact window of either end atom.
bool checkContourSweep(const ToolPose &a, const ToolPose &b, const AtomLayer &layer,
                       std::int32_t contour, std::int32_t atomA, std::int32_t atomB,
                       const SlicePlannerParams &params);
// Both poses stand nearest to atoms of one contour, and the sweep between them is clear.
bool canCutAlongContour(const ToolPose &a, const ToolPose &b, const AtomLayer &layer,
                        const SlicePlannerParams &params);

// Every segment cut where the sweep between two consecutive atoms collides; the pieces lose the
// closed-backbone markers. Throws std::runtime_error when the poses do not match the atoms.
std::vector<MdsSegment> splitSegmentsBySweep(const AtomLayer &layer,
                                             const std::vector<MdsSegment> &segments,
                                             const SlicePlannerParams &params);

// Repairs the colliding cutting steps of a connected layer path: a turn of one of the step's
// poses to another accessible direction, else a safe transfer in its place. skippedCut (when
// given) gains the cut length the transfers leave uncut. Throws std::runtime_error when no safe
// transfer replaces a step.
Path4d replaceUnsafeCutMotions(Path4d path, const AtomLayer &layer,
                               const SlicePlannerParams &params, float *skippedCut = nullptr);

// The pose turned to another direction keeping its contact: a tapered ball's centre stays, so
// its tip follows the direction; cc and the labels stay.
ToolPose turnPoseKeepingContact(const ToolPose &pose, float angle, float reference,
                                const SlicePlannerParams &params);
bool reorientPose(Path4d &path, std::size_t i, const AtomLayer &layer,
                  const SlicePlannerParams &params);
bool reorientPreviousPose(Path4d &path, std::size_t i, const AtomLayer &layer,
                          const SlicePlannerParams &params);
// The atom's accessible directions, nearest to the reference first.
std::vector<int> candidateDirections(const ContourAtom &atom, float reference);
void reunwrapFollowingCuts(Path4d &path, std::size_t i);

} // namespace fouraxis::layerplanner
