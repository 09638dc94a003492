// Contour densifying, corner normals and samples along segments and normals.

#include <geometry/mesh/ContourSampling.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(ContourSampling, OutlineCutsSegmentsIntoEqualShortPieces)
{
    MeshData line;
    line.positions = {{0, 0, 0}, {1, 0, 0}, {1, 0.05f, 0}};
    const FlaggedContour contour = meshOutlineContour(&line);
    // 1 / 0.1 in float precision truncates to 9 pieces; the 0.05 mm leg stays whole.
    ASSERT_EQ(contour.points.size(), 11u);
    // The points 0 to 9 bound the nine pieces of the long leg. The loop stops there because point
    // 10 ends the short leg, which has another length.
    for (std::size_t i = 1; i < 10; ++i)
        EXPECT_NEAR(contour.points[i].x - contour.points[i - 1].x, 1.0 / 9.0, 1e-6);
    EXPECT_NEAR(contour.points[10].y, 0.05, 1e-7);
    EXPECT_TRUE(meshOutlineContour(nullptr).points.empty());
    MeshData endless;
    // A segment this long would need far more pieces than can be stored, so the outline must come
    // back empty.
    endless.positions = {{0, 0, 0}, {std::numeric_limits<float>::max(), 0, 0}};
    EXPECT_TRUE(meshOutlineContour(&endless).points.empty());
}

TEST(ContourSampling, NormalsPointOutOfTheSquareEitherWay)
{
    const std::vector<glm::dvec2> ccw = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::vector<glm::dvec2> cw(ccw.rbegin(), ccw.rend());
    // The result is 1 when the order matches the flag, 0 when it is the opposite and 2 when the
    // points enclose no area. The flag swaps the meaning of 1 and 0.
    EXPECT_EQ(polygonOrientation(ccw, true), 1);
    EXPECT_EQ(polygonOrientation(cw, true), 0);
    EXPECT_EQ(polygonOrientation(cw, false), 1);
    EXPECT_EQ(polygonOrientation({{0, 0}, {1, 1}, {2, 2}}, true), 2);
    const double r = std::sqrt(0.5);
    const auto out = polygonVertexNormals(ccw, true);
    ASSERT_EQ(out.size(), 4u);
    // The edges that meet at (0, 0) face (0, -1) and (-1, 0); their normalised sum is (-r, -r)
    // with r about 0.707.
    EXPECT_NEAR(out[0].x, -r, 1e-9);
    EXPECT_NEAR(out[0].y, -r, 1e-9);
    EXPECT_NEAR(out[2].x, r, 1e-9);
    const auto outOfCw = polygonVertexNormals(cw, true);
    EXPECT_NEAR(outOfCw[3].x, -r, 1e-9); // (0, 0) is last in the clockwise list
    EXPECT_NEAR(outOfCw[3].y, -r, 1e-9);
    const auto in = polygonVertexNormals(ccw, false);
    EXPECT_NEAR(in[0].x, r, 1e-9);
    const auto repeated = polygonVertexNormals({{0, 0}, {1, 0}, {1, 0}, {0, 1}}, true);
    // Points 1 and 2 coincide, so the edge between them has no direction. Both get (0, 1), where
    // dividing by the zero length would give NaN.
    EXPECT_EQ(repeated[1], glm::dvec2(0, 1));
    EXPECT_EQ(repeated[2], glm::dvec2(0, 1));
    EXPECT_TRUE(polygonVertexNormals({{0, 0}, {1, 0}}, true).empty());
}

TEST(ContourSampling, SegmentSamples)
{
    // The points are read in pairs, which makes three segments of length 0.04, 0.1 and 1. The
    // first is shorter than the step of 0.05 and gets an empty list, so the result still has one
    // list per segment.
    const auto samples = sampleSegments({{0, 0}, {0.04, 0}, {0, 0}, {0.1, 0}, {0, 0}, {0, 1}});
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_TRUE(samples[0].empty());
    ASSERT_EQ(samples[1].size(), 3u); // a, b, then b again
    EXPECT_EQ(samples[1][0], glm::vec4(0, 0, -999, 0));
    EXPECT_EQ(samples[1][1], glm::vec4(0.1f, 0, -999, 0));
    EXPECT_EQ(samples[1][2], samples[1][1]);
    // Nineteen pieces have twenty ends, and the end point is added once more, which gives 21.
    EXPECT_EQ(samples[2].size(), 19u + 2u); // 1 / 0.05 in float precision gives 19 pieces
    EXPECT_TRUE(sampleSegments({{0, 0}, {INFINITY, 0}})[0].empty());
}

TEST(ContourSampling, SamplesAlongNormalsInTheAxisFrame)
{
    // The matrix shifts x by -2, so the point (1, 1) is sampled from (-1, 1) on.
    const glm::mat4 axisInverse = glm::translate(glm::mat4(1.0f), glm::vec3(-2, 0, 0));
    const auto samples = sampleAlongNormals({{1, 1}}, {{0, 1}}, 1.0, 0.05, axisInverse);
    ASSERT_EQ(samples.size(), 1u);
    // A length of 1 at a step of 0.05 gives 20 steps plus the start; the last sample lies one unit
    // along the normal, at y = 2.
    ASSERT_EQ(samples[0].size(), 21u);
    EXPECT_EQ(samples[0][0], glm::vec4(-1, 1, -999, 0));
    EXPECT_NEAR(samples[0][20].y, 2.0f, 1e-6f);
    struct Case
    {
        const char *what;
        double length, step;
    };
    const Case refused[] = {{"zero step", 1.0, 0.0},
                            {"negative step", 1.0, -0.1},
                            {"negative length", -1.0, 0.05},
                            {"too many samples", 1e9, 1e-3}};
    for (const Case &c : refused) {
        SCOPED_TRACE(c.what);
        const auto none = sampleAlongNormals({{1, 1}}, {{0, 1}}, c.length, c.step, axisInverse);
        // A refused request keeps one list per point, merely empty, so indexing by point remains
        // valid.
        ASSERT_EQ(none.size(), 1u);
        EXPECT_TRUE(none[0].empty());
    }
}

} // namespace
