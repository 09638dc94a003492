/*
 * Checks the filter that removes runs of short segments lying between long ones on a contour. Each
 * table case lays segments over a contour of 30 atoms, sets the limits, and compares the kept
 * list, the removed count and cut length, and the short_filtered flags the filter writes into the
 * layer. Further cases cover shortness by atom count and segments that point outside the layer.
 */
#include <fouraxis/research/internal/ShortSegmentRuns.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

namespace shortsegmentruns_cases {

namespace lp = fouraxis::layerplanner;

// One contour of atoms each cutting 1 mm.
lp::AtomLayer unitContour(int atoms)
{
    lp::AtomLayer layer;
    layer.contours.emplace_back();
    for (int k = 0; k < atoms; ++k) {
        lp::ContourAtom a;
        a.contact_start = {float(k), 0, 0};
        a.contact_end = {float(k + 1), 0, 0};
        a.short_filtered = 1; // stale: the filter clears it
        layer.contours[0].push_back(a);
    }
    return layer;
}

// Builds a segment of count atoms from first, wrapping at the contour's end: run(28, 4, 30) takes
// 28, 29, 0 and 1. It adds one direction per atom, so the two lists keep the same length.
lp::MdsSegment run(int first, int count, int atoms)
{
    lp::MdsSegment s;
    for (int i = 0; i < count; ++i) {
        s.atoms.push_back((first + i) % atoms);
        s.directions.emplace_back();
    }
    return s;
}

struct Case
{
    const char *name;
    std::vector<std::pair<int, int>> segments; // first atom, count on a contour of 30
    // A segment that cuts less than this is short; one that cuts exactly this much is not.
    float minLength;
    // Runs with fewer short segments than this stay.
    std::uint64_t minSegments;
    // The most a run may cut in total and still be removed; 0 sets no limit.
    float maxRunLength;
    std::vector<std::size_t> removed; // indices into segments
};

TEST(ShortSegmentRuns, RunsBetweenLongSegments)
{
    // With 1 mm per atom, counts are also lengths. In TouchingAGapStays no segment covers atom 10,
    // so the short one from 11 has no long neighbour before it. In ARunAcrossTheSeam the segments
    // on 28, 29 and on 0, 1 meet across the contour's end and count as one run of two. The three
    // shorts of the last cases cut 2 + 2 + 2 = 6 mm, over a limit of 5 but not over 6.
    const Case cases[] = {
        {"NothingIsShort", {{0, 10}, {10, 2}, {12, 18}}, 0, 0, 0, {}},
        {"OneShortBetweenLongs", {{0, 10}, {10, 2}, {12, 18}}, 3, 1, 0, {1}},
        {"TouchingAGapStays", {{0, 10}, {11, 2}, {13, 17}}, 3, 0, 0, {}},
        {"ARunAcrossTheSeam", {{2, 26}, {28, 2}, {0, 2}}, 3, 2, 0, {1, 2}},
        {"AllShortStays", {{0, 2}, {2, 2}, {4, 2}, {6, 24}}, 30, 0, 0, {}},
        {"ThreeShortsNeedFour", {{0, 10}, {10, 2}, {12, 2}, {14, 2}, {16, 14}}, 3, 4, 0, {}},
        {"ThreeShortsWithThree", {{0, 10}, {10, 2}, {12, 2}, {14, 2}, {16, 14}}, 3, 3, 0, {1, 2, 3}},
        {"EqualLengthIsNotShort", {{0, 10}, {10, 3}, {13, 17}}, 3, 0, 0, {}},
        {"TooMuchCutInTheRun", {{0, 10}, {10, 2}, {12, 2}, {14, 2}, {16, 14}}, 3, 0, 5, {}},
        {"JustEnoughCut", {{0, 10}, {10, 2}, {12, 2}, {14, 2}, {16, 14}}, 3, 0, 6, {1, 2, 3}},
    };
    for (const Case &c : cases) {
        lp::AtomLayer layer = unitContour(30);
        std::vector<lp::MdsSegment> segments;
        for (const auto &[first, count] : c.segments)
            segments.push_back(run(first, count, 30));
        lp::SlicePlannerParams params;
        params.min_mds_segment_length_mm = c.minLength;
        params.short_run_min_segments = c.minSegments;
        params.short_run_max_length_mm = c.maxRunLength;
        const lp::ShortSegmentFilterResult r = lp::filterShortSegmentRuns(layer, segments, params);
        EXPECT_EQ(r.removed_count, c.removed.size()) << c.name;
        EXPECT_EQ(r.kept.size(), segments.size() - c.removed.size()) << c.name;
        float cut = 0;
        std::vector<bool> gone(segments.size(), false);
        for (std::size_t k : c.removed) {
            gone[k] = true;
            cut += float(segments[k].atoms.size());
        }
        EXPECT_FLOAT_EQ(r.removed_cut_length_mm, cut) << c.name;
        // Kept in input order, and only the removed segments' atoms flagged.
        std::size_t next = 0;
        for (std::size_t k = 0; k < segments.size(); ++k) {
            if (!gone[k]) {
                ASSERT_LT(next, r.kept.size());
                // next moves only on kept segments, so this comparison also catches a change of
                // order.
                EXPECT_EQ(r.kept[next++].atoms, segments[k].atoms) << c.name;
            }
            for (std::int32_t a : segments[k].atoms)
                EXPECT_EQ(layer.contours[0][std::size_t(a)].short_filtered, gone[k] ? 1 : 0)
                    << c.name << " atom " << a;
        }
        // Atom 10 is in no segment, so the loop above does not reach it; its stale flag must be
        // cleared all the same.
        if (c.name == std::string("TouchingAGapStays"))
            EXPECT_EQ(layer.contours[0][10].short_filtered, 0);
    }
}

TEST(ShortSegmentRuns, FewAtomsAreShortToo)
{
    lp::AtomLayer layer = unitContour(30);
    lp::SlicePlannerParams params;
    // The middle segment has two atoms, below the limit of three, and so is removed for its count.
    params.min_mds_segment_atoms = 3;
    const auto r = lp::filterShortSegmentRuns(
        layer, {run(0, 10, 30), run(10, 2, 30), run(12, 18, 30)}, params);
    EXPECT_EQ(r.removed_count, 1u);
}

TEST(ShortSegmentRuns, SegmentsPastTheLayerAreErrors)
{
    lp::AtomLayer layer = unitContour(10);
    lp::SlicePlannerParams params;
    lp::MdsSegment far = run(0, 2, 10);
    // The layer has only contour 0, so 1 is the first index past the end.
    far.contour = 1;
    try {
        lp::filterShortSegmentRuns(layer, {far}, params);
        // Reached only when the filter returns without throwing.
        ADD_FAILURE();
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "MDS segment references an invalid contour");
    }
    far.contour = 0;
    // The ten atoms are numbered 0 to 9: the first index here is the last valid one, the second is
    // one too far.
    far.atoms = {9, 10};
    try {
        lp::filterShortSegmentRuns(layer, {far}, params);
        ADD_FAILURE();
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "MDS segment references an invalid atom");
    }
    EXPECT_EQ(layer.contours[0][0].short_filtered, 0); // cleared before the error
}

} // namespace shortsegmentruns_cases
