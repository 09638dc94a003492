// The dexel stock: its grid, box and bar construction, collision channels and height range.

#include <stocksim/CompressVolume.h>
#include <stocksim/ToolDexelMap.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using stocksim::CompressVolume;

TEST(CompressVolume, RoundsTheGridUpAndFillsABox)
{
    // 10.05 / 0.1 is 100.5, rounded up to 101 columns, and the extent grows with them to 10.1
    // instead of keeping the requested size.
    const CompressVolume v(10.05f, 3.0f, 5.0f, 0.1f, false);
    EXPECT_EQ(v.countX, 101u);
    EXPECT_EQ(v.countY, 30u);
    EXPECT_NEAR(v.maxX, 10.1f, 1e-5f);
    EXPECT_EQ(v.columns.size(), 101u * 30u);
    EXPECT_EQ(v.minZ, 0.0f);
    EXPECT_EQ(v.maxZ, 5.0f);
    for (const auto &c : v.columns) {
        ASSERT_EQ(c.segmentCount, 1);
        EXPECT_EQ(c.segments[0][0], 0.0f);
        EXPECT_EQ(c.segments[0][1], 5.0f);
        EXPECT_EQ(c.segments[1][0], 0.0f); // unused pairs stay zero
    }
}

TEST(CompressVolume, AHeightOfZeroIsTenMillimetres)
{
    // Zero is taken as a default here, whereas a negative height is refused in the next test.
    const CompressVolume v(1.0f, 1.0f, 0.0f, 0.5f, false);
    EXPECT_EQ(v.maxZ, 10.0f);
    EXPECT_EQ(v.columns[0].segments[0][1], 10.0f);
}

TEST(CompressVolume, RefusesSizesThatAreNotPositive)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN fails every ordered comparison, so a check for value <= 0 alone would let it pass. No
    // case has a height of 0, which is valid.
    const float cases[][4] = {{-1, 1, 1, 0.1f}, {1, 0, 1, 0.1f},   {1, 1, -2, 0.1f}, {1, 1, 1, 0},
                              {1, 1, 1, -0.1f}, {nan, 1, 1, 0.1f}, {1, 1, 1, nan}};
    for (const auto &c : cases) {
        try {
            CompressVolume(c[0], c[1], c[2], c[3], false);
            ADD_FAILURE() << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
        } catch (const std::invalid_argument &e) {
            EXPECT_STREQ(e.what(), "CompressVolume dimensions and cellSize must be positive.");
        }
    }
}

TEST(CompressVolume, ABarOfSquareSectionIsRoundAboutItsAxis)
{
    const CompressVolume v(2.0f, 10.0f, 10.0f, 1.0f, true);
    ASSERT_EQ(v.countY, 10u);
    for (std::uint64_t y = 0; y < v.countY; ++y) {
        // t is the row centre's signed distance from the axis as a fraction of the radius 5, and k
        // is half the chord there. For y = 0, t = -0.9 and k = 2.18, so the bar fills 2.82 to
        // 7.18.
        const double t = ((y + 0.5) - 5.0) / 5.0;
        const double k = std::sqrt(1 - t * t) * 5.0;
        const auto &c = v.at(0, y);
        ASSERT_EQ(c.segmentCount, 1) << y;
        EXPECT_NEAR(c.segments[0][0], 5.0 - k, 1e-5) << y;
        EXPECT_NEAR(c.segments[0][1], 5.0 + k, 1e-5) << y;
        EXPECT_EQ(v.at(1, y).segmentCount, 1);
    }
    // Rows whose centres lie outside the circle stay empty; the centre row is whole.
    const CompressVolume coarse(1.0f, 4.0f, 4.0f, 1.9f, true);
    // 4 / 1.9 rounds up to 3 rows, 5.7 mm of grid, but the circle keeps the 4 mm asked for; fitted
    // to the grid it would reach row 2.
    ASSERT_EQ(coarse.countY, 3u); // the last row's centre lies 0.75 mm outside
    EXPECT_EQ(coarse.at(0, 2).segmentCount, 0);
    const CompressVolume centred(1.0f, 3.0f, 3.0f, 1.0f, true);
    ASSERT_EQ(centred.at(0, 1).segmentCount, 1);
    EXPECT_EQ(centred.at(0, 1).segments[0][0], 0.0f);
    EXPECT_EQ(centred.at(0, 1).segments[0][1], 3.0f);
}

TEST(CompressVolume, EnsuringAChannelKeepsOneOfTheRightSizeAndResetsAStaleOne)
{
    CompressVolume v(1.0f, 1.0f, 1.0f, 0.5f, false);
    EXPECT_FALSE(v.hasCollisionChannel(1));
    v.ensureCollisionChannel(1);
    ASSERT_TRUE(v.hasCollisionChannel(1));
    EXPECT_FALSE(v.isCollisionChannelTouched(1));
    v.collisionRanges[1][2] = {1.0f, 2.0f};
    v.collisionRows[1][1] = 1;
    v.ensureCollisionChannel(1);
    EXPECT_EQ(v.collisionRanges[1][2].low, 1.0f);
    EXPECT_TRUE(v.isCollisionChannelTouched(1));

    // Entry 2 survives the shrink with its low of 1.0, so finding the largest float there
    // afterwards shows that the old ranges were reset and not merely lengthened.
    v.collisionRanges[1].resize(3);
    EXPECT_FALSE(v.hasCollisionChannel(1));
    v.ensureCollisionChannel(1);
    ASSERT_EQ(v.collisionRanges[1].size(), 4u);
    EXPECT_EQ(v.collisionRanges[1][2].low, std::numeric_limits<float>::max());
    EXPECT_EQ(v.collisionRows[1][1], 1) << "rows of the right size keep their flags";
    v.ensureCollisionChannel(3);
    EXPECT_FALSE(v.hasCollisionChannel(3));
}

TEST(CompressVolume, HeightRangeOfNothingIsZeroAndIsCached)
{
    CompressVolume empty;
    EXPECT_EQ(empty.heightRange(), std::make_pair(0.0f, 0.0f));
    CompressVolume v(1.0f, 1.0f, 4.0f, 0.5f, false);
    EXPECT_EQ(v.heightRange(), std::make_pair(0.0f, 4.0f));
    v.columns[0].segments[0][1] = 9.0f; // cutting does not refresh the cache
    EXPECT_EQ(v.heightRange().second, 4.0f);
    // A low above the high reads back as zero to zero, the same as a volume without material.
    v.setHeightRange(3.0f, 1.0f);
    EXPECT_EQ(v.heightRange(), std::make_pair(0.0f, 0.0f));

    stocksim::ToolDexelMap map;
    map.columns.resize(4);
    map.columns[3].append(-1.0f, 2.5f);
    // The call also stores its result in lowZ and highZ, so it has to come before the two checks
    // below.
    EXPECT_EQ(map.heightRange(), std::make_pair(-1.0f, 2.5f));
    EXPECT_EQ(map.lowZ, -1.0f);
    EXPECT_EQ(map.highZ, 2.5f);
}

TEST(DexelColumn, IgnoresSettersPastItsIntervalsAndAppendsNoMoreThanTwenty)
{
    stocksim::DexelColumn c;
    // The column has no interval yet, so index 0 is already past the end and the write is dropped.
    c.setLow(0, 3.0f);
    EXPECT_EQ(c.segments[0][0], 0.0f);
    for (int i = 0; i < 25; ++i)
        c.append(float(i), float(i) + 0.5f);
    // The last five appends are dropped and overwrite nothing: the twentieth interval still starts
    // at 19.
    EXPECT_EQ(c.segmentCount, 20);
    EXPECT_EQ(c.segments[19][0], 19.0f);
}

} // namespace
