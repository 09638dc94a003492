/*
 * Checks the cylindrical dexel field from its smallest parts up: the sizes and index rules of a
 * new field, the input it refuses, the interval sets its rays hold, and the loops traced from one
 * Z slice. Expected values are worked out by hand, except in the random test, which compares the
 * set operations with one another. The helpers build and compare interval lists and make a
 * one-slice field whose rays are all alike.
 */
#include "FourAxisFixtures.h"

#include <fouraxis/dexel/internal/CylindricalDexelField.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using namespace fouraxis;

// The pairs go in as given, unsorted and unmerged, so a test can pass a set that still needs
// normalizing.
DexelIntervals iv(std::initializer_list<std::pair<float, float>> list)
{
    DexelIntervals out;
    for (const auto &p : list)
        out.push_back({p.first, p.second});
    return out;
}

void expectIntervals(const DexelIntervals &got, const DexelIntervals &want)
{
    // The loop indexes both lists by got's size, so a mismatch has to stop here. ASSERT leaves
    // only this helper; the calling test runs on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_FLOAT_EQ(got[i].start, want[i].start) << i;
        EXPECT_FLOAT_EQ(got[i].end, want[i].end) << i;
    }
}

TEST(DexelField, SizesFollowTheBoundsAndSpacing)
{
    // 10 / 0.3 rounds up to 34 steps, hence 35 rows, the last on the upper bound. Round the axis
    // 6.28 / 10 is less than one ray, yet the field keeps 3.
    const CylindricalDexelField f = createCylindricalDexelField(0, 10, 0.3f, 1, 10);
    EXPECT_EQ(f.zCount, 35);
    EXPECT_FLOAT_EQ(dexelZAt(f, 34), 10);
    EXPECT_EQ(f.angleCount, 3);
    EXPECT_EQ(createCylindricalDexelField(0, 0, 1, 10, 1).zCount, 1);
    EXPECT_EQ(createCylindricalDexelField(0, 0, 1, 10, 1).angleCount, 63);
    EXPECT_EQ(f.cells.size(), 35u * 3u);
    EXPECT_EQ(wrapDexelAngleIndex(f, -1), 2);
    // Angle 4 wraps to 1 among 3 rays, so row 1 gives cell 1 x 3 + 1 = 4.
    EXPECT_EQ(dexelCellIndex(f, 1, 4), 4u);
    EXPECT_THROW(dexelZAt(f, 35), std::out_of_range);
    EXPECT_THROW(dexelZIndexAt(f, -1, 0), std::out_of_range);
}

TEST(DexelField, RefusesBadBoundsAndSizes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    try {
        createCylindricalDexelField(1, 0, 1, 1, 1);
        FAIL();
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "Invalid cylindrical Dexel Z bounds");
    }
    EXPECT_THROW(createCylindricalDexelField(nan, 1, 1, 1, 1), std::invalid_argument);
    // A NaN spacing would pass a floor unchanged and make the counts undefined.
    EXPECT_THROW(createCylindricalDexelField(0, 1, nan, 1, 1), std::invalid_argument);
    EXPECT_THROW(createCylindricalDexelField(0, 1, 1, std::numeric_limits<float>::infinity(), 1),
                 std::invalid_argument);
    // About 1e9 rows by 628,000 rays: each count fits a 32-bit int, but their product does not.
    EXPECT_THROW(createCylindricalDexelField(0, 1e6f, 0.001f, 100, 0.001f), std::overflow_error);
    CylindricalDexelField f = createCylindricalDexelField(0, 1, 1, 1, 10);
    try {
        // The field has 2 rows of 3 rays, so it expects 6 entries and gets none.
        assignDexelRays(f, {});
        FAIL();
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "Dexel ray assignment has the wrong size");
    }
}

TEST(DexelField, IntervalSetsWithATolerance)
{
    // Out of order on purpose, with a sliver and a gap both narrower than the tolerance: the
    // pieces from 0 to 1.5 must join, while {2, 3} stays apart.
    DexelIntervals v = iv({{2, 3}, {0, 1}, {1.000005f, 1.5f}, {1, 1.000005f}});
    normalizeDexelIntervals(v, 0.00001f);
    expectIntervals(v, iv({{0, 1.5f}, {2, 3}}));
    expectIntervals(subtractDexelIntervals(iv({{0, 10}}), iv({{2, 3}, {5, 6}}), 0.00001f),
                    iv({{0, 2}, {3, 5}, {6, 10}}));
    // The complement starts at 0 and ends with the last interval: nothing is returned beyond 6.
    expectIntervals(complementDexelIntervals(iv({{2, 3}, {5, 6}}), 0.00001f), iv({{0, 2}, {3, 5}}));
    expectIntervals(uniteDexelIntervals(iv({{0, 1}}), iv({{0.5f, 2}}), 0.00001f), iv({{0, 2}}));
    EXPECT_FLOAT_EQ(totalDexelIntervalLength(iv({{0, 1}, {2, 4.5f}})), 3.5f);
}

TEST(DexelField, RandomSetsKeepTheirAlgebra)
{
    fouraxistest::Seeded random(41);
    auto randomSet = [&random]() {
        DexelIntervals v;
        const int n = int(random.uniform(0, 6));
        for (int i = 0; i < n; ++i) {
            const float a = float(random.uniform(0, 20));
            v.push_back({a, a + float(random.uniform(0, 5))});
        }
        return v;
    };
    const float x = 0.00001f;
    for (int i = 0; i < 300; ++i) {
        DexelIntervals a = randomSet();
        // b stays unnormalized, so subtraction also meets unsorted and overlapping input.
        const DexelIntervals b = randomSet();
        normalizeDexelIntervals(a, x);
        DexelIntervals again = a;
        normalizeDexelIntervals(again, x);
        expectIntervals(again, a);
        const DexelIntervals minus = subtractDexelIntervals(a, b, x);
        // Taking a minus b away from a leaves the part a shares with b. The two parts must add up
        // to a's length, both united and summed, which fails if they overlap or lose a piece.
        const DexelIntervals both = subtractDexelIntervals(a, minus, x);
        EXPECT_NEAR(totalDexelIntervalLength(uniteDexelIntervals(minus, both, x)),
                    totalDexelIntervalLength(a), 1e-4)
            << i;
        EXPECT_NEAR(totalDexelIntervalLength(minus) + totalDexelIntervalLength(both),
                    totalDexelIntervalLength(a), 1e-4)
            << i;
    }
}

std::vector<std::vector<std::array<double, 2>>> traceUniform(DexelInterval ray, int &count)
{
    CylindricalDexelField f = createCylindricalDexelField(0, 0, 1, 10, 1);
    count = f.angleCount;
    assignDexelRays(f, std::vector<DexelIntervals>(f.cells.size(), DexelIntervals{ray}));
    return traceDexelSliceContours(f, 0, 0.00001f);
}

// Shoelace sum, positive for an anticlockwise loop. The modulo joins the last point to the first,
// so the loop need not repeat it.
double loopArea(const std::vector<std::array<double, 2>> &l)
{
    double s = 0;
    for (std::size_t i = 0; i < l.size(); ++i) {
        const auto &a = l[i], &b = l[(i + 1) % l.size()];
        s += a[0] * b[1] - b[0] * a[1];
    }
    return s / 2;
}

TEST(DexelField, SliceContoursHaveMaterialOnTheirLeft)
{
    int n = 0;
    const auto disc = traceUniform({0, 5}, n);
    ASSERT_EQ(disc.size(), 1u);
    EXPECT_EQ(int(disc[0].size()), n);
    EXPECT_GT(loopArea(disc[0]), 0);
    for (const auto &p : disc[0])
        EXPECT_NEAR(std::hypot(p[0], p[1]), 5, 1e-6);

    // Rays starting at 2 leave a hole. Its loop comes second and runs clockwise, which keeps the
    // material on its left.
    const auto annulus = traceUniform({2, 5}, n);
    ASSERT_EQ(annulus.size(), 2u);
    EXPECT_GT(loopArea(annulus[0]), 0);
    EXPECT_LT(loopArea(annulus[1]), 0);
    EXPECT_NEAR(std::hypot(annulus[1][0][0], annulus[1][0][1]), 2, 1e-6);

    CylindricalDexelField f = createCylindricalDexelField(0, 0, 1, 10, 1);
    EXPECT_THROW(traceDexelSliceContours(f, 1, 0), std::out_of_range);
}

} // namespace
