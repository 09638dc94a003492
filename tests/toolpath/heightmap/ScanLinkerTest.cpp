#include <toolpath/heightmap/FBVH.h>

#include <gtest/gtest.h>

#include <vector>

namespace scanlinker {

using namespace fbvh;

// Row scan lines across a contour: each line given by its crossings (x values, in pairs) and
// the contour edge each lies on; its segments run between the pairs at height z.
struct Lines
{
    ScanCrossings crossings;
    ScanEdges edges;
    ScanSegmentMap segments;

    void add(double y, const std::vector<double> &xs, const std::vector<std::int32_t> &onEdges,
             float z = -1.0f)
    {
        std::vector<glm::dvec2> line;
        for (double x : xs)
            line.emplace_back(x, y);
        crossings.push_back(line);
        edges.push_back(onEdges);
        std::vector<ScanSegment> pieces;
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2)
            pieces.push_back({{float(xs[k]), float(y), z},
                              {float((xs[k] + xs[k + 1]) / 2), float(y), z},
                              {float(xs[k + 1]), float(y), z}});
        segments[std::int32_t(crossings.size())] = pieces;
    }
};

FlaggedContour contourOf(const std::vector<glm::dvec2> &points)
{
    FlaggedContour contour;
    contour.points = points;
    contour.closed = true;
    return contour;
}

TEST(ScanLinker, LinesOfOneRegionBecomeOneZigZag)
{
    FBVH generator;
    generator.stepOver = 2.0f;
    // Edges: 0 bottom, 1 right lower, 2 right upper, 3 top, 4 left.
    const FlaggedContour contour = contourOf({{0, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}});
    Lines lines;
    lines.add(4, {0, 10}, {4, 1});
    lines.add(6, {0, 10}, {4, 2}); // entered past the contour's corner at (10, 5)
    lines.add(8, {0, 10}, {4, 2});
    const auto passes =
        generator.linkScanSegments(contour, lines.crossings, lines.edges, lines.segments, 0);
    ASSERT_EQ(passes.size(), 1u);
    const std::vector<glm::vec3> &pass = passes[0];
    ASSERT_EQ(pass.size(), 3u * 3u + 1u);
    EXPECT_EQ(pass[0], glm::vec3(0, 4, -1));
    EXPECT_EQ(pass[3], glm::vec3(10, 5, -1)); // the corner walked between edges 1 and 2
    EXPECT_EQ(pass[4], glm::vec3(10, 6, -1)); // the second line backwards
    EXPECT_EQ(pass[6], glm::vec3(0, 6, -1));
    EXPECT_EQ(pass[7], glm::vec3(0, 8, -1)); // no link along one edge
}

TEST(ScanLinker, SecondSegmentsAndGapsMakeFurtherPasses)
{
    FBVH generator;
    generator.stepOver = 2.0f;
    const FlaggedContour contour = contourOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    Lines lines;
    lines.add(1, {0, 10}, {3, 1});
    lines.add(3, {0, 4, 6, 10}, {3, 3, 3, 1}); // an island splits this line
    lines.add(5, {0, 10}, {3, 1});
    lines.add(9, {0, 10}, {3, 1}); // past a gap
    const auto passes =
        generator.linkScanSegments(contour, lines.crossings, lines.edges, lines.segments, 0);
    ASSERT_EQ(passes.size(), 3u);
    // First pass: line 1, the right piece of line 3 (nearest the exit at x 10), line 5.
    ASSERT_EQ(passes[0].size(), 9u);
    EXPECT_EQ(passes[0][3], glm::vec3(10, 3, -1));
    EXPECT_EQ(passes[0][5], glm::vec3(6, 3, -1));
    // Then the left piece of line 3, and line 9 apart again: it lies 6 away.
    EXPECT_EQ(passes[1].front(), glm::vec3(0, 3, -1));
    EXPECT_EQ(passes[1].size(), 3u);
    EXPECT_EQ(passes[2].front(), glm::vec3(0, 9, -1));
}

TEST(ScanLinker, EveryLineApartIsAPassWithoutDeepCalls)
{
    FBVH generator;
    generator.stepOver = 2.0f;
    const FlaggedContour contour = contourOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    Lines lines;
    for (int i = 0; i < 3000; ++i)
        lines.add(3.0 * i, {0, 10}, {3, 1}); // spaced 3, not 2: every line breaks
    const auto passes =
        generator.linkScanSegments(contour, lines.crossings, lines.edges, lines.segments, 0);
    ASSERT_EQ(passes.size(), 3000u);
    EXPECT_EQ(passes.back().front().y, 3.0f * 2999);

    EXPECT_EQ(generator.linkScanSegments(contour, {}, {}, {}, 0).size(), 1u);
}

} // namespace scanlinker
