/*
 * Checks how the atomic segments of a contour are gathered into paths whose neighbouring segments
 * share free directions. Helpers build a slice from lists of free direction bins, the cover
 * function groups the segments and counts those with no free direction, and the tests compare the
 * resulting index lists. Two further tests take the chain extension and the score comparison on
 * their own.
 */
#include <fouraxis/research/internal/FreeDirections.h>
#include <fouraxis/research/internal/PathSegments.h>

#include <gtest/gtest.h>

namespace pathsegmentstest {

using namespace fouraxis::radial;

std::vector<DirectionRun> runsOf(std::initializer_list<int> free)
{
    // The braces matter: they start every bin as false, so only the listed ones are free.
    std::array<bool, 72> f{};
    for (int k : free)
        f[std::size_t(k)] = true;
    return directionRunsFromFlags(f);
}

std::vector<DirectionRun> fullRun()
{
    std::array<bool, 72> f;
    f.fill(true);
    return directionRunsFromFlags(f);
}

// A square contour of n unit segments, each with the given runs.
SliceLayer contourWith(const std::vector<std::vector<DirectionRun>> &runs)
{
    SliceLayer slice;
    slice.index = 2;
    std::vector<AtomicSegment> contour;
    // Segment i runs along x from i to i + 1. The last end does not meet the first start, so the
    // contour closes by index and not by position.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        AtomicSegment s;
        s.start = {float(i), 0, 0};
        s.end = {float(i + 1), 0, 0};
        s.freeDirections = runs[i];
        contour.push_back(s);
    }
    slice.contours.push_back(contour);
    return slice;
}

TEST(PathSegments, AllFreeContourIsOneSweepEndingAtTheFirst)
{
    // Not const, because the cover marks the segments it uses in the slice itself.
    SliceLayer slice = contourWith(std::vector<std::vector<DirectionRun>>(5, fullRun()));
    const SliceCover cover = coverSliceWithPathSegments(slice);
    ASSERT_EQ(cover.segments.size(), 1u);
    EXPECT_EQ(cover.segments[0].segments, (std::vector<std::int32_t>{1, 2, 3, 4, 0}));
    EXPECT_EQ(cover.segments[0].slice, 2);
    EXPECT_EQ(cover.segments[0].runs.size(), 5u);
    EXPECT_EQ(cover.unmachinable, 0u);
    for (const auto &a : slice.contours[0])
        EXPECT_EQ(a.covered, 1);
}

TEST(PathSegments, NoFreeDirectionIsUnmachinable)
{
    SliceLayer slice = contourWith(std::vector<std::vector<DirectionRun>>(4));
    const SliceCover cover = coverSliceWithPathSegments(slice);
    EXPECT_TRUE(cover.segments.empty());
    EXPECT_EQ(cover.unmachinable, 4u);
}

// Segments 0-1 share directions, 2 shares none with them, 3 bridges 2 and 4; 5 is blocked.
TEST(PathSegments, ChainsFollowOverlapBetweenNeighboursOnly)
{
    SliceLayer slice = contourWith({runsOf({0, 1}), runsOf({1, 2}), runsOf({20, 21}),
                                    runsOf({21, 22, 23}), runsOf({23, 24}), {}});
    const SliceCover cover = coverSliceWithPathSegments(slice);
    ASSERT_EQ(cover.segments.size(), 2u);
    // The longer chain comes out first. Segments 2 and 4 have no bin in common and are joined only
    // through 3, by bins 21 and 23.
    EXPECT_EQ(cover.segments[0].segments, (std::vector<std::int32_t>{2, 3, 4}));
    EXPECT_EQ(cover.segments[1].segments, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(cover.unmachinable, 1u);
}

TEST(PathSegments, LoneFreeSegmentIsAPathOfOne)
{
    SliceLayer slice = contourWith({{}, runsOf({5}), {}});
    const SliceCover cover = coverSliceWithPathSegments(slice);
    ASSERT_EQ(cover.segments.size(), 1u);
    EXPECT_EQ(cover.segments[0].segments, (std::vector<std::int32_t>{1}));
    EXPECT_EQ(cover.unmachinable, 2u);
}

TEST(PathSegments, ChainStopsAtCoveredSegments)
{
    SliceLayer slice = contourWith(std::vector<std::vector<DirectionRun>>(6, fullRun()));
    slice.contours[0][3].covered = 1;
    // Going forward from 1 the chain takes 2 and stops at 3, which is already covered; the
    // starting segment is not part of the result.
    const auto chain = extendRunChain(slice.contours[0], 1, fullRun()[0], +1, {1});
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain[0].first, 2);
}

TEST(PathSegments, ScoresCompareCountLengthLeastMean)
{
    PathSegmentScore a{3, 2.0f, 4, 5.0f}, b = a;
    EXPECT_FALSE(betterScore(a, b));
    b.length = 2.0f + 5e-6f;
    EXPECT_FALSE(betterScore(b, a)); // within the tolerance
    // The lengths still differ by 5e-6, which counts as a tie, so the larger least value, 5
    // against 4, decides.
    b.least = 5;
    EXPECT_TRUE(betterScore(b, a));
    b = a;
    b.mean = 6.0f;
    EXPECT_TRUE(betterScore(b, a));
    b = a;
    b.count = 4;
    // The count ranks first: 4 segments of no length beat 3 of length 2.
    b.length = 0.0f;
    EXPECT_TRUE(betterScore(b, a));
}

} // namespace pathsegmentstest
