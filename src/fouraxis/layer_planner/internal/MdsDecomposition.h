#pragma once

#include "AtomRecords.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace fouraxis::layerplanner {

// The per-layer MDS decomposition: every contour of an accessible layer cut greedily into runs
// of atoms whose neighbours' intervals overlap, so the tool follows each run turning
// continuously; the best run first, then the boundaries between runs that follow each other
// are moved to even out their cut lengths.

// The errors of a segment that refers past its layer.
extern const char *const kInvalidSegmentContour; // "MDS segment references an invalid contour"
extern const char *const kInvalidSegmentAtom;

// Two intervals overlap when their masks share a direction; sizes are member counts.
int intervalOverlap(const DirectionInterval &a, const DirectionInterval &b);
int intervalSize(const DirectionInterval &interval);

// The measure that orders candidates and the later steps' segments.
struct MdsSegmentMeasure
{
    std::uint64_t atom_count = 0;
    float cut_length_mm = 0.0f;        // sum of the atoms' contact segment lengths
    std::uint64_t min_directions = 72; // smallest interval size; 72 without atoms
    float mean_directions = 0.0f;      // 0 without atoms
};

struct ShortSegmentFilterResult
{
    std::vector<MdsSegment> kept; // unchanged, in input order
    std::uint64_t removed_count = 0;
    float removed_cut_length_mm = 0.0f;
};

// The raw segments of the layer, contour by contour, balanced. Every covered flag must be false
// on entry; each atom taken or given up gets it. unmachinable counts the atoms no segment can
// take (an empty accessibility).
std::vector<MdsSegment> buildLayerMdsSegments(AtomLayer &layer, std::uint64_t &unmachinable);

// The segment grown from a seed atom's interval: backwards first, then forwards up to where the
// backward walk ended.
MdsSegment growMdsCandidate(const std::vector<ContourAtom> &contour, std::int32_t sliceIndex,
                            std::int32_t contourIndex, std::int32_t seedAtom,
                            const DirectionInterval &seedInterval);

// The atoms a walk from the seed takes in the step's direction (-1 or +1), cyclically, each
// with the interval overlapping the one before best; it stops at the seed, at a covered or
// taken atom and at one with no overlapping interval.
std::vector<std::pair<std::int32_t, DirectionInterval>>
extendMdsRun(const std::vector<ContourAtom> &contour, std::int32_t seedAtom,
             const DirectionInterval &startInterval, int step, const std::vector<bool> &taken);

// The atom's interval overlapping the given one most (the larger on equal overlap, the earlier
// on a full tie), or -1 when none overlaps.
int bestOverlappingInterval(const DirectionInterval &interval, const ContourAtom &atom);

// Atom indices outside the contour count as atoms without length.
MdsSegmentMeasure measureMdsSegment(const MdsSegment &segment,
                                    const std::vector<ContourAtom> &contour);

// Boundaries between segments of one contour where one begins right after the other ends,
// moved towards equal cut lengths in up to four passes; order and count unchanged.
std::vector<MdsSegment> balanceMdsBoundaries(const AtomLayer &layer,
                                             std::vector<MdsSegment> segments);

// Moves the boundary between two adjacent segments to the chainable split nearest to equal cut
// lengths; true when both were changed.
bool rebalanceSegmentPair(const std::vector<ContourAtom> &contour, MdsSegment &first,
                          MdsSegment &second);

// Bit k: run[0 .. k] can be given overlapping intervals; suffix bit i: run[i .. N - 1] can.
std::vector<bool> chainablePrefixes(const std::vector<ContourAtom> &contour,
                                    const std::vector<std::int32_t> &run);
std::vector<bool> chainableSuffixes(const std::vector<ContourAtom> &contour,
                                    const std::vector<std::int32_t> &run);

// Non-empty, every index inside the contour and following the one before modulo atomCount.
bool isConsecutiveRun(const MdsSegment &segment, std::size_t atomCount);

// One interval per run atom, the chain of most overlap and size; false when none chains.
bool assignRunDirections(const std::vector<ContourAtom> &contour,
                         const std::vector<std::int32_t> &run,
                         std::vector<DirectionInterval> &directions);

// Removes the segments shorter than min_mds_segment_length_mm on contours that also hold a
// longer one, flagging their atoms short_filtered. Throws std::runtime_error "MDS segment
// references an invalid contour" (or atom) before anything changes.
ShortSegmentFilterResult filterShortMdsSegments(AtomLayer &layer,
                                                const std::vector<MdsSegment> &segments,
                                                const SlicePlannerParams &params);

} // namespace fouraxis::layerplanner
