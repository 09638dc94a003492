#pragma once

// The steps of carveGroup, apart so that they can be driven on hand-made medial axes.

#include "../ContourGroups.h"
#include "../VCarveLayers.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace toolpath::vcarve {

// At most this many layers per group, and this many ring passes per clearing: beyond them
// the numbers asked for are out of proportion to the drawing.
constexpr std::int64_t kMaxLayers = 10000;
constexpr std::int64_t kMaxRingPasses = 20000;
// Ridge the V-bit's cone may leave between its rings where its own step (tip times
// stepover) is smaller than this allows: a pointed bit, or a tip of a hair.
constexpr double kRestRidgeHeight = 0.008;
// Smallest ring step: the clipping grid is 0.01 mm.
constexpr double kMinRingStep = 0.01;

// tan of half the included angle after the limits' checks; throws ToolpathArgumentError for
// limits out of range.
double checkedHalfAngleTan(const VCarveLimits &limits);

// [contours] when shrinking them by width leaves nothing; otherwise [band, inner] with the
// band the contours minus the shrunk region, or [inner] when the band is empty.
std::vector<Clip::PathsD> layerRegions(const Clip::PathsD &contours, double width);

// The nearest point of a whole medial axis, its segments indexed when there are many, with
// the radius interpolated there: the first segment in axis order on ties; p with radius 0
// where the axis has no segment. The paths must outlive the lookup.
class AxisLookup
{
public:
    explicit AxisLookup(const std::vector<MedialPath> &paths);
    ~AxisLookup();
    AxisLookup(const AxisLookup &) = delete;
    AxisLookup &operator=(const AxisLookup &) = delete;
    MedialPoint nearestAt(const MedialPoint &p) const;

private:
    struct Private;
    const std::vector<MedialPath> *paths_;
    std::unique_ptr<Private> d;
};

// The pieces of the medial paths inside region, each point put back on the nearest point of
// the unclipped axis (which lookup, when given, indexes).
std::vector<MedialPath> clipMedialAxis(const std::vector<MedialPath> &paths,
                                       const Clip::PathsD &region,
                                       const AxisLookup *lookup = nullptr);

struct ClippedAxis
{
    std::vector<MedialPath> paths;
    // Depth of the deepest clipped point, or the layer bottom when nothing was clipped.
    double deepest = 0.0;
};

ClippedAxis clipMedialAxisToLayer(const VCarveLayer &layer, const VCarveLimits &limits,
                                  double halfAngleTan, const std::vector<MedialPath> &axis,
                                  const AxisLookup *lookup = nullptr);

// Appends the cuts of one chain to the layer: the stretches below the layer top at their own
// depth (no deeper than the layer bottom), each ending where the chain rises above the top and
// the next starting where it comes down again; a closed chain wholly below as one ring.
void chainToLayerPolyline(const MedialChain &chain, VCarveLayer &layer, double halfAngleTan,
                          const VCarveLimits &limits, std::int64_t &counter);

// Rings along the outline of the flat region in front of the layer's cuts, when the first
// region holds a hole.
void addFlatOutline(const Clip::PathsD &firstRegion, const Clip::PathsD &contours, double width,
                    VCarveLayer &layer, std::int64_t &counter);

struct RingContext
{
    VCarveLayer &layer;
    std::int64_t &counter;
    std::int64_t &chainCount;
    // Checked at every ring pass; may be null.
    const JobContext *job = nullptr;
};

// Concentric rings of the region at the layer bottom, each set shrunk by step from the last.
// Throws ToolpathError past kMaxRingPasses.
void addClearingRings(const Clip::PathsD &region, std::uint32_t tool, double step,
                      RingContext &context);

// The spacing of the V-bit's rings: twice its tip radius times its stepover, and never less
// than leaves kRestRidgeHeight between them, nor kMinRingStep.
double vbitRingStep(const PathGenParams &vbit);

// Clears the layer's flat region (regions[1]) with the clearing tool clearingIndex (-1: none,
// the V-bit clears it) and the corners that tool cannot reach with the V-bit. largestRadius
// bounds the region's inradius for the ring cap check.
void clearFlatArea(VCarveLayer &layer, const std::vector<PathGenParams> &records,
                   std::int32_t vbitIndex, std::int32_t clearingIndex, std::int64_t &chainCount,
                   std::int64_t &counter, double largestRadius = 0.0,
                   const JobContext *job = nullptr);

// Index of the V-bit (the last record of toolType 2) and of the clearing tool (the last record
// of another type, -1 without one). Throws ToolpathArgumentError without a V-bit.
std::pair<std::int32_t, std::int32_t> toolIndices(const std::vector<PathGenParams> &records);

// carveGroup after the medial axis: the layer loop over a given axis, the job's Stop seen at
// every layer and ring pass.
std::vector<VCarveLayer> carveLayers(const Clip::PathsD &group, const VCarveLimits &limits,
                                     const std::vector<PathGenParams> &records,
                                     const std::vector<MedialPath> &axis,
                                     const ChainOrderOptions &chainOptions,
                                     const JobContext *job = nullptr);

} // namespace toolpath::vcarve
