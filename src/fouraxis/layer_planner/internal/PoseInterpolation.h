#pragma once

#include "AtomRecords.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace fouraxis::layerplanner {

// The small pose operations every connection step shares: continuous tool angles, poses along
// a straight move, a sampled test of a straight move against contour atoms, and the atoms a
// move from or to a surface pose is tested against. Poses are in the planning frame.

// x reduced into (-pi, pi].
float wrapPi(float x);

// The value congruent to angle modulo 2 pi nearest to reference (exactly pi away goes +pi).
float unwrapAngleNear(float angle, float reference);

// The first pose's unwrapped angle becomes its angle (near reference when given), every
// following one the previous plus the wrapped turn between their angles.
void unwrapPathAngles(Path4d &path, std::optional<float> reference = std::nullopt);

// The poses in reverse order, each taking the labels of the move that now reaches it; the
// first becomes a transfer.
Path4d reversePath4d(const Path4d &path);

// The pose at t in [0, 1] between a and b: contact, tip and unwrapped angle linear; for a cut
// of the finish configuration a tapered ball's centre moves linearly and its tip follows the
// new direction.
ToolPose interpolatePose(const ToolPose &a, const ToolPose &b, float t, PoseMotion motion,
                         const SlicePlannerParams &params);

// The poses after a up to b (b only with includeEnd), one per atomic spacing of tip travel
// and 5 degrees of turn. Throws std::runtime_error for a move past a million samples or with
// a non-finite length: it cannot be emitted.
void appendInterpolatedPoses(Path4d &path, const ToolPose &a, const ToolPose &b, PoseMotion motion,
                             const SlicePlannerParams &params, bool includeEnd);

// Tests the interior samples of the move from a to b against every atom of the list with the
// tool's whole length; the two ends are not tested, the midpoint always is. Samples lie at
// most step of tip travel and 2.5 degrees of turn apart, and close enough that no point of
// the tool, out to its far end, moves more than step from one sample to the next: sampling by
// the tip and the turn alone lets the shank of a long tool sweep over an atom unseen. A move
// that would need more than a million samples, or a non-finite one, is not clear.
bool isStraightMoveClear(const ToolPose &a, const ToolPose &b,
                         const std::vector<const ContourAtom *> &atoms,
                         const SlicePlannerParams &params, float step);
// A tip and a direction that are finite, the direction not zero: the tests call any other
// pose blocked, since every comparison with a NaN fails and would pass it.
bool poseIsFinite(const ToolPose &pose);

// With step half the smaller tool radius, at least 0.005.
bool isStraightMoveClearAtToolStep(const ToolPose &a, const ToolPose &b,
                                   const std::vector<const ContourAtom *> &atoms,
                                   const SlicePlannerParams &params);

// The tip's path length from start through the poses to end.
float transferPathLength(const ToolPose &start, const ToolPose &end, const Path4d &poses);

// A retract pose at radius R from the rotary axis in the pose's radial direction (its tool
// direction when it stands on the axis), the tool pointing outward.
ToolPose radialRetractPose(float radius, const ToolPose &pose);

// The pose turned to direction bin (0 .. 71), unwrapped near reference; cc and cl unchanged.
ToolPose poseWithDirectionBin(const ToolPose &pose, int bin, float reference);

struct NearestAtomHit
{
    std::int32_t contour = -1;
    std::int32_t atom = -1;
    float distance_squared = std::numeric_limits<float>::infinity();
};

std::vector<const ContourAtom *> collectLayerAtoms(const AtomLayer &layer);
// The atom whose offset midpoint lies nearest to the point; the first of equal ones.
NearestAtomHit findNearestAtom(const AtomLayer &layer, const Vec3f &point);
// Every atom of the layer but those of contour c within the exclusion arc of atom i1 or i2.
std::vector<const ContourAtom *> collectAtomsOutsideArcWindow(const AtomLayer &layer,
                                                              std::int32_t contour, std::int32_t i1,
                                                              std::int32_t i2,
                                                              const SlicePlannerParams &params);
// The obstacles of a move from or to a surface pose: the atoms the tool is meant to touch
// there, around the atom nearest its tip, are left out.
std::vector<const ContourAtom *> collectObstacleAtoms(const AtomLayer &layer, const ToolPose &pose,
                                                      const SlicePlannerParams &params);

// Orders segments longest cut first.
bool longerSegmentFirst(const AtomLayer &layer, const MdsSegment &s1, const MdsSegment &s2);

} // namespace fouraxis::layerplanner
