#pragma once

// The layer engine of V-carving: one contour group into V-bit cuts along its medial axis,
// layer by layer, with the flat area below each layer cleared in rings.

#include "MedialAxis.h"
#include "VCarveOptions.h"

#include <geometry/ClipTypes.h>

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

class JobContext;

namespace toolpath {

struct PathGenParams;

// One cut of a layer: tool tip positions (z is minus the depth), the index of the tool's
// record in the caller's list, a running number within the group, the chain component or
// ring set it belongs to, its layer, and whether it is a ring (then it repeats its first
// point at the end). At least two points.
struct VCarvePolyline
{
    std::vector<glm::vec3> points;
    std::uint32_t toolIndex = 0;
    std::int64_t pathId = 0;
    std::int64_t groupIndex = 0;
    std::int64_t layerIndex = 0;
    bool closed = false;
};

// One layer of one group: depths of its top and bottom (positive downwards), its regions (the
// band along the outline first, the flat region inside it second when there is one) and its
// cuts in cutting order. Open cuts end where the medial axis rises above the layer top and the
// next one starts where it comes back down: the caller links them with a retract.
struct VCarveLayer
{
    std::int64_t index = 0;
    double top = 0.0;
    double bottom = 0.0;
    std::vector<Clip::PathsD> regions;
    std::vector<VCarvePolyline> polylines;
};

// Where a V-bit's flat tip fits into one group (outer outline counter-clockwise, its holes
// clockwise): a part narrower than the tip is left uncarved, as the tip would cut into its
// walls before reaching any depth there.
enum class TipFit
{
    Everywhere,    // no part of the group is narrower than the tip
    NotEverywhere, // a neck or band narrower than the tip parts the group (left uncarved)
    Nowhere,       // the whole group is narrower than the tip: nothing is carved
};
// Shrinking the group by the tip radius tells: a neck splits an outline, a thin band joins a
// hole to another or to the outside, a thin group vanishes. Sharp corners and spikes, which
// every flat tip leaves, change nothing. A radius of 0 or less fits everywhere. Any thread.
TipFit tipFit(const Clip::PathsD &group, double tipRadius);

// The layers of one group (outer outline counter-clockwise, its holes clockwise). records
// must hold the V-bit (toolType 2, the last such record is used) and may hold one clearing
// tool (the last record of another type). Throws ToolpathArgumentError naming the value for
// an angle outside (0, 180), a step_down that is not finite and positive, other limits that
// are not finite, a missing V-bit, or a flat area to clear with a ring step of 0 (a V-bit
// without tip radius or step-over and no clearing tool, or a clearing tool of radius or
// step-over 0); ToolpathError when the layers or rings would exceed their caps. Errors of
// the medial axis and the ordering pass through. With a job, its Stop is seen around the
// medial axis, at every layer and every ring pass (JobCancelled). Keeps no state; any thread.
std::vector<VCarveLayer> carveGroup(const Clip::PathsD &group, const VCarveLimits &limits,
                                    const std::vector<PathGenParams> &records,
                                    const MedialAxisOptions &medialOptions,
                                    const ChainOrderOptions &chainOptions,
                                    const JobContext *job = nullptr);

} // namespace toolpath
