/*
 * Checks segment ordering, layer-run ordering and path-break marking against expected results. The
 * segment test feeds the same random segments to a quadratic greedy scan and to
 * orderSegmentsNearest, then compares the results position by position, so both must settle equal
 * distances alike. The layer test passes one seed tag through successive orderLayerRuns calls, so
 * its blocks depend on their order: each starts from where the previous call left the seed. The
 * break test reads the marks from the w component of the points.
 */
#include <toolpath/heightmap/FBVH.h>
#include <toolpath/heightmap/internal/RunOrdering.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace runordering {

using namespace fbvh;

// The nearest order as written: every unvisited segment scanned in index order.
std::vector<PolylineSegment> nearestByScan(std::vector<PolylineSegment> segments)
{
    std::vector<PolylineSegment> ordered;
    if (segments.empty())
        return ordered;
    std::vector<bool> visited(segments.size(), false);
    // Segment 0 opens the order in its stored direction; only later segments can be reversed.
    ordered.push_back(segments[0]);
    visited[0] = true;
    for (std::size_t placed = 1; placed < segments.size(); ++placed) {
        const glm::vec4 cur = ordered.back().end;
        float best = INFINITY;
        std::size_t chosen = 0;
        bool atEnd = false;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            if (visited[i])
                continue;
            const auto dist = [&cur](const glm::vec4 &p) {
                const float dx = p.x - cur.x, dy = p.y - cur.y;
                return std::sqrt(dx * dx + dy * dy);
            };
            const float ds = dist(segments[i].start), de = dist(segments[i].end);
            // Strict comparison settles ties: among equally near segments the lowest index stays
            // chosen.
            if (ds < best) {
                best = ds;
                chosen = i;
                atEnd = false;
            }
            // An end wins only when strictly nearer than its own start. From (0, 0), a segment
            // from (3, 4) to (0, 5) is 5 away at both ends and keeps its direction.
            if (de < best && de < ds) {
                best = de;
                chosen = i;
                atEnd = true;
            }
        }
        PolylineSegment next = segments[chosen];
        if (atEnd) {
            // The swap makes end the point where the path leaves this segment, which the next
            // round measures from.
            std::swap(next.start, next.end);
            next.reversed = true;
        }
        visited[chosen] = true;
        ordered.push_back(next);
    }
    return ordered;
}

TEST(RunOrdering, NearestSegmentsMatchTheFullScanIncludingTies)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // Whole-number coordinates on a small field: many equal distances.
        std::uniform_int_distribution<int> at(0, 30);
        std::vector<PolylineSegment> segments(1500);
        for (std::size_t i = 0; i < segments.size(); ++i) {
            // z carries the segment's index as its identity; the scan measures in x and y only, so
            // it does not affect the distances.
            segments[i].start = glm::vec4(at(random), at(random), float(i), 0);
            // Every third segment is a single point, whose two ends always tie and so must stay
            // unreversed.
            segments[i].end = i % 3 == 0 ? segments[i].start
                                         : glm::vec4(at(random), at(random), float(i), 0);
        }
        const auto expected = nearestByScan(segments);
        const auto ordered = orderSegmentsNearest(segments);
        ASSERT_EQ(ordered.size(), expected.size());
        for (std::size_t k = 0; k < ordered.size(); ++k) {
            ASSERT_EQ(ordered[k].start.z, expected[k].start.z) << "position " << k;
            // Both ends share the same z, so a wrong direction shows up only in this flag.
            ASSERT_EQ(ordered[k].reversed, expected[k].reversed) << "position " << k;
        }
    }
}

// Both end rows are included, and fromRow above toRow gives a descending pass.
std::vector<PassPointTag> pass(int column, int fromRow, int toRow)
{
    std::vector<PassPointTag> tags;
    const int step = fromRow <= toRow ? 1 : -1;
    for (int row = fromRow; row != toRow + step; row += step)
        tags.emplace_back(column, row, 0, 0, 1, 1);
    return tags;
}

TEST(RunOrdering, LayerRunsSweepAcrossThePasses)
{
    FBVH generator;
    // Passes stored out of order: columns 0, 2, 1, each rows 0..3.
    std::vector<PassPointTag> tags = pass(0, 0, 3);
    for (const auto &more : {pass(2, 0, 3), pass(1, 0, 3)})
        tags.insert(tags.end(), more.begin(), more.end());
    PassPointTag seed(0, 0, 0, 0, 1, 0);
    generator.orderLayerRuns(tags, 1, true, seed);
    std::vector<std::pair<int, int>> cells;
    for (const PassPointTag &t : tags)
        cells.emplace_back(t.column, t.row);
    const std::vector<std::pair<int, int>> zigzag = {{0, 0}, {0, 1}, {0, 2}, {0, 3},
                                                     {1, 3}, {1, 2}, {1, 1}, {1, 0},
                                                     {2, 0}, {2, 1}, {2, 2}, {2, 3}};
    EXPECT_EQ(cells, zigzag);
    EXPECT_EQ(seed.column, 2);
    EXPECT_EQ(seed.row, 3);

    // The next layer starts where this one left off, and turns back once nothing is ahead.
    std::vector<PassPointTag> next = pass(0, 0, 3);
    const auto col1 = pass(1, 0, 3);
    next.insert(next.end(), col1.begin(), col1.end());
    next.emplace_back(5, 9, 0, 1, 1, 1); // a lone tag
    generator.orderLayerRuns(next, 1, false, seed);
    // Two passes of 4 tags plus the lone tag counted twice: 4 + 4 + 2 = 10.
    ASSERT_EQ(next.size(), 10u);
    EXPECT_EQ(next.front().column, 5); // ahead of column 2 first
    EXPECT_EQ(next[1].column, 5);      // a lone tag is emitted twice
    EXPECT_EQ(next[2].column, 1);      // then back across
    EXPECT_EQ(next.back().column, 0);

    // A list holding just one tag is not doubled. Column 4 occurs nowhere earlier, so a seed taken
    // from this tag would show.
    std::vector<PassPointTag> single = {PassPointTag(4, 4, 0, 0, 1, 1)};
    const PassPointTag before = seed;
    generator.orderLayerRuns(single, 1, false, seed);
    EXPECT_EQ(single.size(), 1u);
    EXPECT_EQ(seed.column, before.column);
}

TEST(RunOrdering, BreaksWhereTheNextPointIsAToolWidthAway)
{
    FBVH generator;
    generator.toolDiameter = 2.0f;
    // The initial 7 in w proves that both marks are written. The first point expects 0 although
    // its neighbour is 5 away; the last expects 1.
    std::vector<glm::vec4> two = {{0, 0, 0, 7}, {5, 0, 0, 7}};
    generator.markPathBreaks(two, false);
    EXPECT_EQ(two[0].w, 0.0f);
    EXPECT_EQ(two[1].w, 1.0f);

    std::vector<glm::vec4> chain = {{0, 0, 0, 0}, {1, 0, 0, 0}, {3.2f, 0, 0, 0}, {4, 0, 0, 0}};
    generator.markPathBreaks(chain, false);
    // The mark sits on the point before the gap, here from x 1 to x 3.2.
    EXPECT_EQ(chain[1].w, 1.0f); // 2.2 >= 2.1
    EXPECT_EQ(chain[2].w, 0.0f);

    // Reordered: the same unit (tool diameters), and a point alone appears twice.
    std::vector<glm::vec4> stacked = {{0, 0, 5, 0}, {0, 0, 4, 0}, {1.5f, 0, 3, 0}};
    generator.markPathBreaks(stacked, true);
    ASSERT_EQ(stacked.size(), 4u);
    EXPECT_EQ(stacked[0].z, 3.0f);
    EXPECT_EQ(stacked[1].z, 3.0f);
    for (std::size_t k = 1; k + 1 < stacked.size(); ++k)
        EXPECT_EQ(stacked[k].w, 0.0f) << k; // 1.5 apart: under 2.1, no break
}

} // namespace runordering
