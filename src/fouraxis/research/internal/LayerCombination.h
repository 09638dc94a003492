#pragma once

#include "../../layer_planner/internal/AtomToolTests.h"
#include "LayerTransfers.h"

#include <cstdint>
#include <vector>

namespace fouraxis::layerplanner {

struct LayerToolpath
{
    Path4d poses;
    std::uint64_t filtered_short_segments = 0;
    float filtered_short_cut_length_mm = 0.0f;
    std::uint64_t path_segments = 0; // handed to the connection
    UnjoinedCuts unjoined;           // left out: no safe transfer reaches them
};

// Segments of up to this many per layer are sorted into length classes; more go through the
// short-run filter.
constexpr std::size_t kLengthClassSegmentLimit = 256;

// One layer's segments as its toolpath: short ones dropped, long ones connected by the layer's
// strategy, medium ones spliced into the links between cutting runs where they lie in a link's
// corridor, the rest connected among themselves and joined to the end by a safe transfer.
// What no safe transfer reaches (that fallback too) is left out and counted in unjoined; the
// connections' other errors pass on.
LayerToolpath combineLayerSegments(AtomLayer &layer, const std::vector<MdsSegment> &segments,
                                   const SlicePlannerParams &params, bool reorderComponents);

// Splices the segment into the toolpath's nearest link gap that its links reach; false when
// none does.
bool spliceMediumSegment(LayerToolpath &toolpath, const MdsSegment &segment,
                         const AtomLayer &layer, const SlicePlannerParams &params,
                         const std::vector<const ContourAtom *> &atoms);

// The link from a to b: the endpoint transfer, replaced by a safe transfer when its straight
// move would cross the layer's contours. In the pc strategy a straight cutting link, tested
// leg by leg like every other link.
TransferMotion planLink(const ToolPose &a, const ToolPose &b, const AtomLayer &layer,
                        const SlicePlannerParams &params,
                        const std::vector<const ContourAtom *> &atoms);

// The area a tool of length reach sweeps moving from g to r.
Corridor linkCorridor(const ToolPose &g, const ToolPose &r, float reach);
bool segmentTouchesCorridor(const MdsSegment &segment, const AtomLayer &layer,
                            const Corridor &corridor);
// A direct link's poses become cutting moves of the link; others keep their motion.
void appendLinkPoses(Path4d &poses, const TransferMotion &motion);

} // namespace fouraxis::layerplanner
