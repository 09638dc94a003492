// Contour regions (outer ring with its holes) and nested ring chains.

#include "GeometryTestSupport.h"

#include <geometry/ClipperHelper.h>
#include <geometry/Clipper.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>

using namespace GeometryTest;
using Utility::ClipperHelper;

namespace {

// Takes a closed ring and leaves out its closing point before measuring. The ring must not be
// empty, as end() - 1 would then be invalid. The absolute value lets holes and outer rings be
// compared with plain sizes.
double ringArea(const Polyline &ring)
{
    Polyline open(ring.begin(), ring.end() - 1);
    return std::fabs(Clip::Area(toPath(open)));
}

TEST(ContourRegions, EmptyInputGivesEmptyMaps)
{
    ClipperHelper helper;
    EXPECT_TRUE(helper.unionToRegions({}).empty());
    EXPECT_TRUE(helper.unionToNestedChains({}, true).empty());
}

TEST(ContourRegions, DisjointSquaresAreTwoGroupsOfClosedRings)
{
    ClipperHelper helper;
    const RingGroupMap groups =
        helper.unionToRegions({rectPolyline(0, 0, 1, 1), rectPolyline(5, 0, 1, 1)});
    ASSERT_EQ(groups.size(), 2u);
    for (const auto &[key, rings] : groups) {
        ASSERT_EQ(rings.size(), 1u) << key;
        // Four corners and the repeated first one.
        ASSERT_EQ(rings[0].size(), 5u);
        EXPECT_EQ(rings[0].front(), rings[0].back());
    }
}

TEST(ContourRegions, IslandInAHoleIsARegionOfItsOwnAndEndsTheChain)
{
    ClipperHelper helper;
    // The last argument turns the middle square into a hole; the smallest is an island inside that
    // hole.
    const Polylines input{rectPolyline(0, 0, 10, 10), rectPolyline(2, 2, 6, 6, true),
                          rectPolyline(4, 4, 2, 2)};
    const RingGroupMap regions = helper.unionToRegions(input);
    ASSERT_EQ(regions.size(), 2u);
    // Ring 0 of a region is its outer ring and the holes follow. The island lies in the hole, not
    // in the filled part, so it opens region 1.
    ASSERT_EQ(regions.at(0).size(), 2u);
    EXPECT_DOUBLE_EQ(ringArea(regions.at(0)[0]), 100);
    EXPECT_DOUBLE_EQ(ringArea(regions.at(0)[1]), 36);
    ASSERT_EQ(regions.at(1).size(), 1u);
    EXPECT_DOUBLE_EQ(ringArea(regions.at(1)[0]), 4);

    const RingGroupMap chains = helper.unionToNestedChains(input, true);
    // The same three rings form one chain here, since each lies directly inside the next: 4, then
    // 36, then 100.
    ASSERT_EQ(chains.size(), 1u);
    ASSERT_EQ(chains.at(0).size(), 3u);
    EXPECT_DOUBLE_EQ(ringArea(chains.at(0)[0]), 4);
    EXPECT_DOUBLE_EQ(ringArea(chains.at(0)[1]), 36);
    EXPECT_DOUBLE_EQ(ringArea(chains.at(0)[2]), 100);
}

TEST(ContourRegions, NestedOutersMergeWithoutAHole)
{
    ClipperHelper helper;
    // Without the hole flag the inner square only covers ground that is already filled, so the
    // union swallows it and one ring is left.
    const Polylines input{rectPolyline(0, 0, 10, 10), rectPolyline(2, 2, 6, 6)};
    EXPECT_EQ(helper.unionToRegions(input).size(), 1u);
    EXPECT_EQ(helper.unionToRegions(input).at(0).size(), 1u);
    EXPECT_EQ(helper.unionToNestedChains(input, true).at(0).size(), 1u);
}

TEST(ContourRegions, SmallerHoleFormsItsOwnChainOrderedByArea)
{
    ClipperHelper helper;
    const Polylines input{rectPolyline(0, 0, 30, 10), rectPolyline(2, 2, 6, 6, true),
                          rectPolyline(12, 2, 4, 4, true)};
    const RingGroupMap ascending = helper.unionToNestedChains(input, true);
    // The outer ring can belong to one chain only. It follows the hole of 36, and the hole of 16
    // is left as a chain of its own, which comes first because it starts with the smaller area.
    ASSERT_EQ(ascending.size(), 2u);
    ASSERT_EQ(ascending.at(0).size(), 1u);
    EXPECT_DOUBLE_EQ(ringArea(ascending.at(0)[0]), 16);
    ASSERT_EQ(ascending.at(1).size(), 2u);
    EXPECT_DOUBLE_EQ(ringArea(ascending.at(1)[0]), 36);
    EXPECT_DOUBLE_EQ(ringArea(ascending.at(1)[1]), 300);
    // With false the chain that ends in the outer ring moves to index 0, and that ring is still
    // the last in it.
    const RingGroupMap descending = helper.unionToNestedChains(input, false);
    EXPECT_DOUBLE_EQ(ringArea(descending.at(0).back()), 300);
}

TEST(ContourRegions, EqualPocketsAreChainedNearestFirst)
{
    ClipperHelper helper;
    // Three equal squares listed far, near, middle; the tree order decides the first.
    const Polylines input{rectPolyline(0, 0, 2, 2), rectPolyline(40, 0, 2, 2),
                          rectPolyline(10, 0, 2, 2)};
    const RingGroupMap chains = helper.unionToNestedChains(input, true);
    ASSERT_EQ(chains.size(), 3u);
    // Each next chain starts nearest where the one before ended.
    for (int k = 1; k < 3; ++k) {
        // The last point repeats the first, so the one before it, at size() - 2, is where the ring
        // really ends.
        const glm::dvec2 end = chains.at(k - 1)[0][chains.at(k - 1)[0].size() - 2];
        double chosen = glm::distance(end, chains.at(k)[0][0]);
        // A chain is compared only with those placed after it, since the earlier ones were no
        // longer to choose from. For k = 2 nothing is left to compare.
        for (int other = k + 1; other < 3; ++other)
            EXPECT_LE(chosen, glm::distance(end, chains.at(other)[0][0]));
    }
}

} // namespace
