/*
 * Checks the compensation that offsets the paths of a layer and the resampling of a contour into
 * evenly spaced points with normals. Compensation rewrites the list in place: outlines grow by the
 * distance, cavities shrink by it, and an outline inside a cavity is grown and also cut out of it.
 * Direction carries meaning throughout, as outlines run counter-clockwise and cavities clockwise.
 * The resampling tests rebuild the expected samples and smoothed normals by plain loops.
 */
#include <simulation/meshkernels/internal/LayerPaths.h>

#include <geometry/Clipper.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using simulation::ContourSample;
using simulation::LayerPath;

LayerPath square(float x0, float y0, float w, float h, bool counterClockwise, float z = 3.0f)
{
    LayerPath path;
    path.outer = counterClockwise;
    path.clockwise = !counterClockwise;
    path.points = {{x0, y0, z}, {x0 + w, y0, z}, {x0 + w, y0 + h, z}, {x0, y0 + h, z}};
    // The points are listed counter-clockwise, so a cavity needs them reversed to agree with its
    // flags.
    if (!counterClockwise)
        std::reverse(path.points.begin(), path.points.end());
    return path;
}

double areaOf(const LayerPath &path)
{
    Clip::PathD d;
    for (const glm::vec3 &p : path.points)
        d.push_back({p.x, p.y});
    // The area is signed, positive for counter-clockwise paths and negative for clockwise ones, so
    // it checks direction along with size. Height is dropped.
    return Clip::Area(d);
}

struct Box
{
    float x0, x1, y0, y1;
};

Box boxOf(const LayerPath &path)
{
    // Starts inside out so that the first point sets all four limits; a path without points would
    // keep this inverted box.
    Box b{1e9f, -1e9f, 1e9f, -1e9f};
    for (const glm::vec3 &p : path.points) {
        b.x0 = std::min(b.x0, p.x);
        b.x1 = std::max(b.x1, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

TEST(CompensateLayerPaths, AnOutlineGrowsWithRoundCorners)
{
    std::vector<LayerPath> paths{square(0, 0, 10, 10, true)};
    simulation::compensateLayerPaths(paths, 1.0f);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_TRUE(paths[0].outer);
    EXPECT_FALSE(paths[0].clockwise);
    const Box b = boxOf(paths[0]);
    EXPECT_NEAR(b.x0, -1.0f, 0.02f);
    EXPECT_NEAR(b.x1, 11.0f, 0.02f);
    EXPECT_NEAR(b.y0, -1.0f, 0.02f);
    EXPECT_NEAR(b.y1, 11.0f, 0.02f);
    // 100 + 4 sides of 10 x 1 + a circle of radius 1 (drawn as a polygon inside it) at the
    // corners; square corners would make it 144.
    EXPECT_GT(areaOf(paths[0]), 142.0);
    EXPECT_LT(areaOf(paths[0]), 140.0 + 3.1416);
    // The offset works in the plane, so the layer's height has to be put back on each new point.
    for (const glm::vec3 &p : paths[0].points)
        EXPECT_EQ(p.z, 3.0f);
}

TEST(CompensateLayerPaths, ACavityShrinksAndComesOutClockwise)
{
    std::vector<LayerPath> paths{square(0, 0, 10, 10, false)};
    simulation::compensateLayerPaths(paths, 1.0f);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_FALSE(paths[0].outer);
    EXPECT_TRUE(paths[0].clockwise);
    // One unit off each side leaves 8 x 8 = 64, negative because the path is clockwise. The
    // corners stay sharp here, unlike those of a growing outline.
    EXPECT_NEAR(areaOf(paths[0]), -64.0, 0.05);
    const Box b = boxOf(paths[0]);
    EXPECT_NEAR(b.x0, 1.0f, 0.01f);
    EXPECT_NEAR(b.x1, 9.0f, 0.01f);
}

TEST(CompensateLayerPaths, AnIslandIsCutOutOfItsCavity)
{
    std::vector<LayerPath> paths{square(0, 0, 20, 20, false), square(8, 8, 4, 4, true)};
    simulation::compensateLayerPaths(paths, 1.0f);
    ASSERT_EQ(paths.size(), 2u);
    // The two results are found by their flags, so the test does not depend on their order.
    const auto wall =
        std::find_if(paths.begin(), paths.end(), [](const LayerPath &p) { return p.clockwise; });
    const auto ring =
        std::find_if(paths.begin(), paths.end(), [](const LayerPath &p) { return p.outer; });
    ASSERT_NE(wall, paths.end());
    ASSERT_NE(ring, paths.end());
    EXPECT_FALSE(wall->outer);
    EXPECT_FALSE(ring->clockwise);
    EXPECT_NEAR(boxOf(*wall).x0, 1.0f, 0.01f);
    // The island spans 8 to 12 and grows to 7 to 13, while the cavity's wall moves in from 0 to 1.
    EXPECT_NEAR(boxOf(*ring).x0, 7.0f, 0.02f);
    EXPECT_NEAR(boxOf(*ring).x1, 13.0f, 0.02f);
}

TEST(CompensateLayerPaths, OutlinesMergeAndNarrowCavitiesVanish)
{
    // The gap from 5 to 6.5 is narrower than the two offsets of 1 together, so the grown squares
    // overlap and become one. Its right side is 11.5 + 1 = 12.5.
    std::vector<LayerPath> twins{square(0, 0, 5, 5, true), square(6.5f, 0, 5, 5, true)};
    simulation::compensateLayerPaths(twins, 1.0f);
    ASSERT_EQ(twins.size(), 1u);
    EXPECT_NEAR(boxOf(twins[0]).x1, 12.5f, 0.02f);

    // Taking 1 off both sides of a 1.5 wide slot leaves nothing, and the path is removed instead
    // of staying as an empty entry.
    std::vector<LayerPath> slot{square(0, 0, 1.5f, 10, false)};
    simulation::compensateLayerPaths(slot, 1.0f);
    EXPECT_TRUE(slot.empty());

    std::vector<LayerPath> none;
    simulation::compensateLayerPaths(none, 1.0f);
    EXPECT_TRUE(none.empty());
}

TEST(CompensateLayerPaths, AnOutlineStartingOnACavityBoundaryIsNoIsland)
{
    // The outline's first point (0, 5) lies on the cavity's left side: it stays a free outline
    // and is grown on its own, not cut out of the cavity.
    LayerPath outline;
    outline.points = {{0, 5, 0}, {2, 5, 0}, {2, 7, 0}, {0, 7, 0}};
    std::vector<LayerPath> paths{square(0, 0, 10, 10, false, 0.0f), outline};
    simulation::compensateLayerPaths(paths, 1.0f);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_TRUE(paths[0].clockwise);
    // Treated as an island, the grown outline would have taken the strip x 1 to 3, y 4 to 8 out of
    // the cavity and left 56.
    EXPECT_NEAR(areaOf(paths[0]), -64.0, 0.05) << "the cavity kept its whole area";
    EXPECT_TRUE(paths[1].outer);
    EXPECT_NEAR(boxOf(paths[1]).x0, -1.0f, 0.02f);
}

FlaggedContour contourOf(std::vector<glm::dvec2> points)
{
    return FlaggedContour(points);
}

TEST(ResampleContour, SamplesEachSegmentFromItsStart)
{
    const FlaggedContour unit = contourOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const std::vector<ContourSample> samples = simulation::resampleContour(unit, 0.05, 0.0);
    // The four corners are given without a closing point, so 80 = 4 * 20 shows that the side from
    // last to first is sampled too. A segment's end is left to the next one: sample 19 is at 0.95
    // and sample 20 starts the second side.
    ASSERT_EQ(samples.size(), 80u);
    EXPECT_FLOAT_EQ(samples[19].x, 0.95f);
    EXPECT_FLOAT_EQ(samples[20].x, 1.0f);
    EXPECT_FLOAT_EQ(samples[20].y, 0.0f);
    // Right-hand normal of the bottom edge, run counter-clockwise: pointing down.
    EXPECT_FLOAT_EQ(samples[10].nx, 0.0f);
    EXPECT_FLOAT_EQ(samples[10].ny, -1.0f);

    EXPECT_TRUE(simulation::resampleContour(contourOf({{2, 2}}), 0.05, 1.0).empty());
    // A segment shorter than the step gives one sample at its start; a repeated closing
    // point gives nothing for the closing segment.
    const FlaggedContour shortOnes = contourOf({{0, 0}, {0.03, 0}, {0.03, 0.03}, {0, 0}});
    // The sides measure 0.03, 0.03 and about 0.042, all below the step of 0.05.
    EXPECT_EQ(simulation::resampleContour(shortOnes, 0.05, 0.0).size(), 3u);
}

TEST(ResampleContour, NormalsAverageTheWindowAroundEachSample)
{
    const FlaggedContour contour = contourOf({{0, 0}, {3, 0}, {3, 2}, {1, 2.5}, {0, 2}});
    const double step = 0.05;
    const double width = 0.4; // K = 8: 9 samples behind, 8 ahead
    // The unsmoothed samples: each segment's right-hand normal at steps from its start.
    std::vector<ContourSample> raw;
    const std::vector<glm::dvec2> &pts = contour.points;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const glm::dvec2 a = pts[i];
        // The index wraps so that the last point connects back to the first.
        const glm::dvec2 d = pts[(i + 1) % pts.size()] - a;
        const double len = std::hypot(d.x, d.y);
        for (double t = 0.0; t < len; t += step)
            raw.push_back({static_cast<float>(a.x + d.x / len * t),
                           static_cast<float>(a.y + d.y / len * t), static_cast<float>(d.y / len),
                           static_cast<float>(-d.x / len)});
    }
    const std::vector<ContourSample> smooth = simulation::resampleContour(contour, step, width);
    // Must hold before the loop below, which indexes both lists with one counter.
    ASSERT_EQ(raw.size(), smooth.size());
    const long long m = static_cast<long long>(raw.size());
    for (long long j = 0; j < m; ++j) {
        double sx = 0.0;
        double sy = 0.0;
        for (long long l = -9; l <= 8; ++l) {
            // The remainder of a negative number is negative in C++, so m is added before the
            // second one: for j = 0 and l = -9 this picks sample m - 9.
            const ContourSample &s = raw[static_cast<std::size_t>(((j + l) % m + m) % m)];
            sx += s.nx;
            sy += s.ny;
        }
        // Normalising the sum gives the direction of the average without dividing by the 18
        // samples of the window.
        const double len = std::hypot(sx, sy);
        ASSERT_NEAR(smooth[j].nx, sx / len, 1e-5) << j;
        ASSERT_NEAR(smooth[j].ny, sy / len, 1e-5) << j;
        // Smoothing may turn the normals but must leave the positions exactly as sampled.
        ASSERT_EQ(smooth[j].x, raw[j].x);
    }
}

TEST(ResampleContour, AWindowWhoseNormalsCancelKeepsTheRawNormal)
{
    // A hairpin: out along x and straight back, 20 samples each way. With K = 19 every window
    // holds all 40 samples, whose normals sum to zero.
    const FlaggedContour hairpin = contourOf({{0, 0}, {1, 0}});
    // 0.97 / 0.05 is cut to K = 19, so a window takes 20 samples behind, the sample itself and 19
    // ahead. Normalising their zero sum would divide by zero, hence the fallback to the raw
    // normal.
    const std::vector<ContourSample> samples = simulation::resampleContour(hairpin, 0.05, 0.97);
    ASSERT_EQ(samples.size(), 40u);
    for (const ContourSample &s : samples) {
        ASSERT_TRUE(std::isfinite(s.nx) && std::isfinite(s.ny));
        EXPECT_FLOAT_EQ(std::hypot(s.nx, s.ny), 1.0f);
    }
    // The way out along x has its right-hand side pointing down, and the way back has it pointing
    // up.
    EXPECT_FLOAT_EQ(samples.front().ny, -1.0f);
    EXPECT_FLOAT_EQ(samples.back().ny, 1.0f);
}

} // namespace
