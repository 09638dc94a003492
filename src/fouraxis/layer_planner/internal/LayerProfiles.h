#pragma once

#include "ProfileContraction.h"
#include "../SlicePlannerRecords.h"

#include <iosfwd>
#include <optional>

class JobContext;

namespace fouraxis::layerplanner {

// The height of the tool's cutting surface above its tip at radial distance |distance|; +inf
// beyond the shank radius. Throws std::invalid_argument for an invalid tool.
double toolProfileHeight(const ToolShape &tool, double distance);

// What a boundary run counted, for the caller and its tests; the same numbers as the lines.
struct ProfileBoundaryReport
{
    std::uint64_t logical_calls = 0;
    std::uint64_t actual_InflatePaths_calls = 0;
    std::uint64_t cache_keys = 0;
    std::uint64_t cache_hits = 0;
    std::uint64_t live_bytes_after = 0;
    std::uint64_t live_points_after = 0;
    std::int32_t window = 0;
    std::string text; // statistics lines and the timing line
};

// Where a neighbour k layers away is contracted: at its own plane (k layers), or at the near
// side of the gap before it (k - 1 layers). A slice holds the material at its plane only; a
// shoulder just past plane k - 1 is first seen at plane k, and contracting it by the profile
// height there lets a tool whose ball or shank spans several layers cut into it.
enum class ProfileGaps
{
    AtPlanes,
    NearSide,
};

// The finish profile boundary in the planning frame: each layer m unites its neighbours i
// within window, each contracted by the tool's profile height at |m - i| layers (or one less
// for NearSide), and the side
// layers' terminal contractions (both side maps or none). Contractions two layers need are
// computed once when reuse is on. Layers run in parallel, a stop of the job ending the call
// with JobCancelled; the first error is rethrown after
// the loop, before the cache's use check. The report lines go to `log` when given.
SliceLayerMap buildFinishProfileBoundary(const SliceLayerMap &layers, std::int32_t window,
                                         const ToolShape &tool, float layerHeight,
                                         const SliceLayerMap *sideBefore,
                                         const SliceLayerMap *sideAfter, bool reuse,
                                         std::ostream *log, ProfileBoundaryReport *report = nullptr,
                                         JobContext *job = nullptr,
                                         ProfileGaps gaps = ProfileGaps::AtPlanes);

// The layer union in its full form, in the planning frame: without a tool the plain union of
// each layer's window (the side maps and reuse unread), with one the finish profile boundary
// on the same arguments.
SliceLayerMap buildLayerProfiles(const SliceLayerMap &map, std::int32_t window,
                                 const std::optional<ToolShape> &tool, float layerHeight,
                                 const SliceLayerMap *sideBefore, const SliceLayerMap *sideAfter,
                                 bool reuse, std::ostream *log = nullptr,
                                 JobContext *job = nullptr);

// The plain union of the layers within one radius, in model coordinates; an empty map for a
// zero direction. A layer without points takes its Z from the real layer height.
SliceLayerMap buildWindowLayerProfiles(const SliceLayerMap &layers, Vec3f sliceDirection,
                                       float radius = 0.2f, float layerHeight = 0.2f,
                                       JobContext *job = nullptr);

// The finish boundary of a tool in model coordinates with the near-side contraction, so the
// material between slice planes is covered too: window floor(shank radius / layer height) + 1;
// an empty map for a zero direction.
SliceLayerMap buildToolLayerProfiles(const SliceLayerMap &layers, Vec3f sliceDirection,
                                     const ToolShape &tool, float layerHeight,
                                     const SliceLayerMap *sideBefore,
                                     const SliceLayerMap *sideAfter, bool reuse, std::ostream *log,
                                     ProfileBoundaryReport *report = nullptr,
                                     JobContext *job = nullptr);

// ceil(max(0, radius) / max(0.001, layerHeight)) in floats.
std::int32_t windowForRadius(float radius, float layerHeight);
// floor(shank diameter / 2 / max(0.001, layerHeight) + 1e-9) in doubles.
std::int32_t windowForShank(const ToolShape &tool, float layerHeight);

} // namespace fouraxis::layerplanner
