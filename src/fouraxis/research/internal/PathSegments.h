#pragma once

#include "../../radial/internal/SliceLayers.h"

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

namespace fouraxis::radial {

// A chain of consecutive atomic segments of one contour that one sweep can mill: the free
// direction runs of neighbours overlap.
struct PathSegment
{
    std::int32_t slice = 0;
    std::int32_t contour = 0;
    std::vector<std::int32_t> segments; // positions in the contour, in milling order
    std::vector<DirectionRun> runs;     // the run each of them uses
};

struct PathSegmentScore
{
    std::uint64_t count = 0;
    float length = 0.0f;
    std::uint64_t least = 72;
    float mean = 0.0f;
};

// Larger count, then length (beyond 1e-5), then least, then mean.
bool betterScore(const PathSegmentScore &a, const PathSegmentScore &b);

struct SliceCover
{
    std::vector<PathSegment> segments;
    std::uint64_t unmachinable = 0;
};

// Covers every contour with path segments, longest first; segments without any free direction
// are counted as unmachinable. Sets `covered` on the slice's atomic segments.
SliceCover coverSliceWithPathSegments(SliceLayer &slice);

std::optional<std::size_t> bestMatchingRun(const std::array<std::uint64_t, 2> &mask,
                                           const AtomicSegment &segment);
std::vector<std::pair<std::int32_t, DirectionRun>>
extendRunChain(const std::vector<AtomicSegment> &contour, std::int32_t start,
               const DirectionRun &run, int step, const std::unordered_set<std::int32_t> &visited);
PathSegment growPathSegment(std::int32_t sliceIndex, const std::vector<AtomicSegment> &contour,
                            std::int32_t contourIndex, std::int32_t start, const DirectionRun &run);
PathSegmentScore scorePathSegment(const PathSegment &path,
                                  const std::vector<AtomicSegment> &contour);

} // namespace fouraxis::radial
