#pragma once

#include "../../radial/PlannerRecords.h"
#include "../../radial/internal/SliceLayers.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fouraxis::middletool {

// The middle tool's rotary finishing works in the planning frame of the middle-stage plan, in
// mm: x and y in the slice plane with the origin on the rotary axis, z along the axis; angles
// in radians. A pose and a slice are the radial planner's records: the pose's radial_layer is
// its ring within the slice, closing_link marks a pose on a link between two path ends (the
// bridges set it), and a slice's index is the layer id its poses name.
using CuttingPose = radial::ToolPose;
using MiddleSlice = radial::SliceLayer;

// One contour edge in the slice plane: x0, y0, x1, y1.
using SliceSegment = std::array<float, 4>;

// A slice's collision geometry: one list per contour with an edge, and every edge again in one
// flat list (contour order), so the pose test scans without nesting.
struct SliceSegments
{
    std::vector<std::vector<SliceSegment>> contours;
    std::vector<SliceSegment> all;
};

// A pose the safety step found unsafe. index is the pose's position in the finishing-pose
// list (offset level 0) or in the offset-pose list.
struct OffsetSafetyRecord
{
    std::uint64_t index = 0;
    std::int32_t layer = 0;
    std::int32_t offsetLevel = 0;
    radial::Vec3f cl{};
    radial::Vec3f dir{};
    float minimumClearance = 0.0f; // 0 from the validation
    bool centreInsideSlice = false;
    bool endpointConnection = false;
};

// A bridge sample for which no direction passed the slice test. The hits are the slice edges
// that blocked the sample tried with the direction before (ae) and after (bs) the gap; zero
// when nothing blocked it.
struct BridgeSafetyRecord
{
    std::uint64_t gapIndex = 0; // the gap's first pose in the list given to the bridging
    std::int32_t layer = 0;
    std::int32_t sampleIndex = 0; // 1-based
    std::int32_t sampleCount = 0;
    radial::Vec3f cl{};
    radial::Vec3f ae{};
    radial::Vec3f bs{};
    radial::Vec3f aeDir{};
    radial::Vec3f bsDir{};
    SliceSegment aeHit{};
    SliceSegment bsHit{};
};

// The safe plan of the middle tool: what the slice safety step keeps of the middle-stage plan,
// with its offset poses projected onto the finishing contour and turned until safe, and what
// it counted. Owned by value and moved from stage to stage.
struct MiddleToolPlan
{
    std::array<float, 9> planningRotation{1, 0, 0, 0, 1, 0, 0, 0, 1}; // column by column
    radial::Vec3f planningTranslation{};
    radial::Vec3f rotationAxis{0.0f, 0.0f, 1.0f};
    std::vector<MiddleSlice> slices;            // populated slices, in plan order
    std::vector<radial::LayerStats> layerStats; // of populated slices, in plan order
    std::vector<CuttingPose> finishingPoses;    // with bridges when bridging ran
    std::uint64_t roughingPoseCount = 0;
    std::uint64_t finishingPoseCount = 0;
    // The plan's summary, copied unchanged and read by nothing here.
    std::uint64_t roughingRadialLayerCount = 0;
    std::uint32_t roughingAngleSampleCount = 0;
    std::uint32_t roughingMinimumAngleSampleCount = 0;
    float roughingAngularMillingSpacing = 0.0f;
    float cylinderStockRadius = 0.0f;
    float cylinderStockCutterRadius = 0.0f;

    std::vector<CuttingPose> offsetPoses; // roughing-ring poses, projected and repaired
    bool separateBase = false;
    std::vector<std::int32_t> layers; // populated layer ids; a slice's index is its place here
    std::vector<std::uint64_t> insideCounts;
    std::vector<std::uint64_t> insideEndpointCounts;
    std::vector<OffsetSafetyRecord> safetyRecords;
    std::uint64_t checked = 0;
    std::uint64_t baseChecked = 0;
    std::uint64_t baseUnsafe = 0;
    std::uint64_t offsetChecked = 0;
    std::uint64_t offsetUnsafe = 0; // after repair
    std::uint64_t repaired = 0;
    std::vector<BridgeSafetyRecord> bridgeFailures;
    std::uint64_t bridges = 0;
    std::uint64_t bridgeSamples = 0;
};

// The offset level of a ring pose: 0 is the base contour. With separateBase the ring with the
// largest index sits at level 1 and the finishing contour alone at 0.
inline std::int32_t offsetLevelOf(std::int32_t largestRing, std::int32_t ring, bool separateBase)
{
    return (separateBase ? 1 : 0) + largestRing - ring;
}

// One entry per contour with an edge; each edge gives the segment from its start to its end
// (x, y).
SliceSegments buildSliceSegments(const MiddleSlice &slice);

// Whether the middle tool, seen in the slice plane as the segment from its centre along the
// direction for reach mm thickened by radius, is clear of the slice: edges within 1.4142135 x
// radius of the centre are the contact zone and ignored, any other edge closer than radius -
// 0.002 to the tool's axis blocks it (copied to hit when given), and so do the centre, the
// axis midpoint or the far end lying inside the material. A zero direction is unsafe. Single
// precision throughout, allocation-free.
bool checkToolPoseInSlice(const std::array<float, 2> &centre, const std::array<float, 2> &dir,
                          const SliceSegments &segments, float radius, float reach,
                          SliceSegment *hit = nullptr);

// Even-odd over all contours; a point within 1e-6 mm of an edge is not inside.
bool isInsideSlice(const std::array<float, 2> &point, const SliceSegments &segments);

// Squared distance of two segments a0-a1 and b0-b1 (a point when both ends agree).
float segmentDistanceSquared(const std::array<float, 2> &a0, const std::array<float, 2> &a1,
                             const std::array<float, 2> &b0, const std::array<float, 2> &b1);

} // namespace fouraxis::middletool
