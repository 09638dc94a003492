/*
 * Checks which of 72 tool directions, five degrees apart, stay free at a wall segment. The first
 * test feeds boolean flags straight to directionRunsFromFlags and looks at how neighbours are
 * grouped into runs. The others build segments by hand, let computeFreeDirections write the runs
 * into the slice's own segments, and read them back from one of them. Passing a SegmentIndex as
 * well lets segments of another slice block directions, and those left free are then tested one by
 * one with isPoseClearOfSegments.
 */
#include <fouraxis/research/internal/FreeDirections.h>
#include <fouraxis/radial/internal/RadialPoses.h>
#include <fouraxis/radial/internal/SegmentIndex.h>

#include <gtest/gtest.h>

#include <cmath>

namespace freedirectionstest {

using namespace fouraxis::radial;

constexpr float kDeg = 0.017453292f;

std::array<bool, 72> flags(std::initializer_list<int> free)
{
    std::array<bool, 72> out{};
    for (int k : free)
        out[std::size_t(k)] = true;
    return out;
}

int count(const DirectionRun &run)
{
    // 72 directions need two 64-bit words: 0 to 63 in the first, 64 to 71 in the second.
    return __builtin_popcountll(run.mask[0]) + __builtin_popcountll(run.mask[1]);
}

TEST(DirectionRuns, RunsStartAfterTheLowestBlockedDirection)
{
    // Direction k covers 5k - 2.5 to 5k + 2.5 degrees, so this run starts at 350 - 2.5 = 347.5 and
    // spans 4 x 5 = 20. It must stay one run across the turn from 71 to 0. Directions 70 and 71
    // are bits 6 and 7 of the second word.
    const auto wrap = directionRunsFromFlags(flags({70, 71, 0, 1}));
    ASSERT_EQ(wrap.size(), 1u);
    EXPECT_NEAR(wrap[0].startAngle, 347.5f * kDeg, 1e-5f);
    EXPECT_NEAR(wrap[0].span, 20.0f * kDeg, 1e-5f);
    EXPECT_EQ(wrap[0].mask[0], 0b11u);
    EXPECT_EQ(wrap[0].mask[1], 0b11000000u);

    const auto two = directionRunsFromFlags(flags({3, 4, 10}));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NEAR(two[0].startAngle, 12.5f * kDeg, 1e-5f);
    EXPECT_NEAR(two[0].span, 10.0f * kDeg, 1e-5f);
    EXPECT_NEAR(two[1].startAngle, 47.5f * kDeg, 1e-5f);
    EXPECT_NEAR(two[1].span, 5.0f * kDeg, 1e-5f);

    // With no blocked direction to start after, the result is still one run of a full turn; with
    // no free direction there is no run.
    std::array<bool, 72> all;
    all.fill(true);
    const auto full = directionRunsFromFlags(all);
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(count(full[0]), 72);
    EXPECT_FLOAT_EQ(full[0].span, kTwoPi);
    EXPECT_TRUE(directionRunsFromFlags(std::array<bool, 72>{}).empty());
}

AtomicSegment finishingSegment(float x0, float y0, float x1, float y1, float z, float r)
{
    AtomicSegment s;
    s.start = {x0, y0, z};
    s.end = {x1, y1, z};
    for (std::size_t i = 0; i < 3; ++i) {
        s.boxMin[i] = std::min(s.start[i], s.end[i]);
        s.boxMax[i] = std::max(s.start[i], s.end[i]);
        s.surfacePoint[i] = 0.5f * (s.start[i] + s.end[i]);
    }
    // A wall facing +X: the centre one tip radius out.
    s.normal = {1.0f, 0.0f, 0.0f};
    s.centerPoint = {s.surfacePoint[0] + r, s.surfacePoint[1], z};
    return s;
}

PlannerParams finishingParams()
{
    PlannerParams p;
    p.tool_tip_radius_mm = 0.5f;
    p.tool_shank_radius_mm = 0.5f;
    p.tool_length_mm = 10.0f;
    p.atomic_spacing_mm = 0.2f;
    p.finishing_tool = tridexel::CutterShape{tridexel::BallEnd, 1, 1, 1, 10, 10, 0};
    return validateSliceDirection(p);
}

// A straight wall along Y facing +X.
SliceLayer wall(float z, std::int32_t index)
{
    SliceLayer slice;
    slice.index = index;
    slice.height = z;
    std::vector<AtomicSegment> contour;
    for (int i = 0; i < 50; ++i)
        contour.push_back(finishingSegment(0, -5 + 0.2f * i, 0, -5 + 0.2f * (i + 1), z, 0.5f));
    slice.contours.push_back(contour);
    return slice;
}

TEST(FreeDirections, OpenWallFacesOutwardsWithinNinetyDegrees)
{
    SliceLayer slice = wall(0.0f, 0);
    computeFreeDirections(slice, finishingParams());
    // Segment 25 lies mid-wall, from y = 0 to 0.2. Directions up to 85 degrees either side of +X
    // are free, 17 + 1 + 17 = 35, while 90 would run along the wall. The run starts at 360 - 87.5
    // = 272.5 degrees (4.7560 rad) and spans 175 (3.0543 rad).
    const AtomicSegment &e = slice.contours[0][25];
    ASSERT_EQ(e.freeDirections.size(), 1u);
    EXPECT_EQ(count(e.freeDirections[0]), 35);
    EXPECT_NEAR(e.freeDirections[0].startAngle, 4.7560f, 1e-4f);
    EXPECT_NEAR(e.freeDirections[0].span, 3.0543f, 1e-4f);
}

TEST(FreeDirections, RawSegmentWithoutNormalHasNone)
{
    SliceLayer slice = wall(0.0f, 0);
    // A zero normal gives no outward side to measure from, so the segment ends up with no
    // direction rather than all of them.
    slice.contours[0][10].normal = {0, 0, 0};
    computeFreeDirections(slice, finishingParams());
    EXPECT_TRUE(slice.contours[0][10].freeDirections.empty());
}

// A flange 0.4 mm along the axis, 3 mm out from the wall: blind to the slice alone, it blocks
// the directions that would drive the shank into it once the model is asked.
TEST(FreeDirections, FlangeInTheNextSliceBlocks)
{
    SliceLayer slice = wall(0.0f, 0);
    SliceLayer next;
    next.index = 1;
    next.height = 0.4f;
    std::vector<AtomicSegment> flange;
    for (int i = 0; i < 10; ++i)
        flange.push_back(finishingSegment(3.0f, -1 + 0.2f * i, 3.0f, -1 + 0.2f * (i + 1), 0.4f, 0.5f));
    next.contours.push_back(flange);
    // These are addresses of segments inside slice and next, so neither contour may grow or be
    // moved while refs is in use.
    SegmentRefs refs;
    for (const SliceLayer *s : {&slice, &next})
        for (const auto &c : s->contours)
            for (const auto &a : c)
                refs.push_back(&a);
    SegmentIndex index;
    index.build(refs);
    const PlannerParams params = finishingParams();

    computeFreeDirections(slice, params);
    EXPECT_EQ(count(slice.contours[0][25].freeDirections[0]), 35);

    // The second call replaces the runs of the first instead of adding to them, or the total could
    // not fall below 35.
    computeFreeDirections(slice, params, &index);
    const AtomicSegment &e = slice.contours[0][25];
    int free = 0;
    for (const DirectionRun &run : e.freeDirections) {
        free += count(run);
        EXPECT_TRUE(run.mask[0] % 2 == 0) << "direction 0 runs into the flange";
    }
    EXPECT_LT(free, 35);
    // The flange reaches only from y = -1 to 1, so directions turned well to the side still pass
    // it.
    EXPECT_GT(free, 20);
    // Every direction left free clears the flange with the whole tool.
    for (int k = 0; k < 72; ++k) {
        const bool isFree = (e.freeDirections.size() > 0) &&
                            std::any_of(e.freeDirections.begin(), e.freeDirections.end(),
                                        [k](const DirectionRun &r) {
                                            return (r.mask[std::size_t(k / 64)] >> (k % 64)) & 1u;
                                        });
        if (!isFree)
            continue;
        ToolPose pose;
        pose.cl = e.centerPoint;
        pose.dir = {std::cos(float(k) * kFiveDegrees), std::sin(float(k) * kFiveDegrees), 0.0f};
        SegmentRefs flangeRefs;
        for (const auto &a : next.contours[0])
            flangeRefs.push_back(&a);
        EXPECT_TRUE(isPoseClearOfSegments(pose, flangeRefs, params)) << k;
    }
}

} // namespace freedirectionstest
