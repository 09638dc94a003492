// The weld of separate segments into a graph against the plain road it must give back: each
// new end looked up in the nine cells round it one by one, the first node within the weld
// distance taken. Ends are strewn densely around zero, so most have several nodes in reach,
// in one cell and in several, on both sides of the axes.

#include <pcb/internal/SegmentWeld.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

const PcbPlacementMatrix kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct PlainWeld
{
    std::vector<PcbContourPoint> nodes;
    std::vector<std::pair<std::size_t, std::size_t>> edges;
    // Ends taken onto a node made by another point.
    std::size_t welded = 0;
};

// Every segment longer than the weld distance, none collapsed.
PlainWeld plainWeld(const std::vector<float> &xyz, double weld)
{
    PlainWeld out;
    std::map<std::pair<double, double>, std::size_t> seen;
    std::map<std::pair<long long, long long>, std::vector<std::size_t>> cells;
    const auto cellOf = [weld](double v) { return static_cast<long long>(std::floor(v / weld)); };
    const auto node = [&](double x, double y) {
        const auto known = seen.find({x, y});
        if (known != seen.end())
            return known->second;
        const long long cx = cellOf(x), cy = cellOf(y);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                const auto cell = cells.find({cx + dx, cy + dy});
                if (cell == cells.end())
                    continue;
                for (std::size_t i : cell->second) {
                    const double ex = out.nodes[i].x - x, ey = out.nodes[i].y - y;
                    if (ex * ex + ey * ey <= weld * weld) {
                        ++out.welded;
                        return seen[{x, y}] = i;
                    }
                }
            }
        const std::size_t made = out.nodes.size();
        out.nodes.push_back({x, y});
        cells[{cx, cy}].push_back(made);
        return seen[{x, y}] = made;
    };
    for (std::size_t k = 0; k + 1 < xyz.size() / 3; k += 2) {
        const std::size_t a = node(xyz[3 * k], xyz[3 * k + 1]);
        const std::size_t b = node(xyz[3 * k + 3], xyz[3 * k + 4]);
        out.edges.emplace_back(a, b);
    }
    return out;
}

// Each node's edges are the edges met at it in edge order, at the first end then the second,
// so that the loop walk takes the same turn at a branch; an edge whose two ends are one node
// is there twice.
void expectEdgesAtNodesInOrder(const pcbweld::WeldedSegments &graph)
{
    std::vector<std::vector<std::size_t>> plain(graph.nodes.size());
    for (std::size_t e = 0; e < graph.edges.size(); ++e) {
        plain[graph.edges[e].first].push_back(e);
        plain[graph.edges[e].second].push_back(e);
    }
    ASSERT_EQ(graph.incident.size(), plain.size());
    std::size_t n = 0;
    for (const auto &at : graph.incident) {
        EXPECT_EQ(std::vector<std::size_t>(at.begin(), at.end()), plain[n]) << "node " << n;
        ++n;
    }
    EXPECT_EQ(n, plain.size());
}

TEST(SegmentWeld, EdgesAtEachNodeInTheOrderMet)
{
    const double weld = 0.005;
    struct Case
    {
        const char *name;
        std::vector<float> xyz;
        bool collapseShort;
        // The edges at node 0, as the walk meets them.
        std::vector<std::size_t> atFirst;
    };
    const Case cases[] = {
        {"a square", {0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0},
         false, {0, 3}},
        // Both ends of the last segment, further apart than one weld, land on node 0.
        {"an edge from a node to itself",
         {0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0.004f, 0, 0, -0.004f, 0, 0},
         false, {0, 2, 3, 3}},
        // The tiny last segment joins node 3 into node 0, which leaves node 3 without edges.
        {"a node joined into another",
         {0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 0, 0.008f, 0, 0, 0.008f, 0, 0, 0.0035f, 0},
         true, {0, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const pcbweld::WeldedSegments graph =
            pcbweld::weldSegments(c.xyz, kIdentity, weld, c.collapseShort);
        expectEdgesAtNodesInOrder(graph);
        ASSERT_FALSE(graph.incident.size() == 0);
        const auto at = graph.incident[0];
        EXPECT_EQ(std::vector<std::size_t>(at.begin(), at.end()), c.atFirst);
    }
}

TEST(SegmentWeld, NodesAreThoseOfThePlainRoad)
{
    const double weld = 0.005;
    struct Case
    {
        const char *name;
        float half; // the ends lie within [-half, half] on both axes
        // Each from the end before, now and then from a fresh point, or from an end met
        // before (which lands where it did, whatever nodes were made since).
        int segments;
    };
    const Case cases[] = {
        {"a few to a cell", 0.02f, 2000},
        {"crowded", 0.01f, 3000},
        {"sparse, across many blocks", 0.5f, 2000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> at(-c.half, c.half);
        std::vector<float> xyz;
        float x = at(random), y = at(random);
        for (int s = 0; s < c.segments; ++s) {
            if (s % 5 == 4) {
                const std::size_t end =
                    std::uniform_int_distribution<std::size_t>(0, xyz.size() / 3 - 1)(random);
                x = xyz[3 * end];
                y = xyz[3 * end + 1];
            }
            float nx = at(random), ny = at(random);
            while (std::hypot(double(nx) - x, double(ny) - y) <= 1.5 * weld) {
                nx = at(random);
                ny = at(random);
            }
            xyz.insert(xyz.end(), {x, y, 0.f, nx, ny, 0.f});
            if (s % 7 == 6) {
                nx = at(random);
                ny = at(random);
            }
            x = nx;
            y = ny;
        }
        const PlainWeld plain = plainWeld(xyz, weld);
        const pcbweld::WeldedSegments graph = pcbweld::weldSegments(xyz, kIdentity, weld);
        ASSERT_EQ(graph.nodes.size(), plain.nodes.size());
        for (std::size_t i = 0; i < plain.nodes.size(); ++i) {
            EXPECT_EQ(graph.nodes[i].x, plain.nodes[i].x) << "node " << i;
            EXPECT_EQ(graph.nodes[i].y, plain.nodes[i].y) << "node " << i;
        }
        EXPECT_EQ(graph.edges, plain.edges);
        expectEdgesAtNodesInOrder(graph);
        // Ends welded onto other points' nodes are what the test is about.
        EXPECT_GT(plain.welded, 0u);
    }
}

// Bands of rows welded side by side give the one run's graph: the same nodes in the same
// order, edges, segments, edges at each node and bounds, for any number of bands. The ends
// crowd a few rows, so every seam between bands cuts through ends within the weld distance
// of each other, some met again later, and some segments tiny.
TEST(SegmentWeld, BandsGiveTheOneRunsGraph)
{
    const double weld = 0.005;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> across(-0.3f, 0.3f), up(-0.06f, 0.06f);
    std::vector<float> xyz;
    float x = across(random), y = up(random);
    for (int s = 0; s < 20000; ++s) {
        if (s % 5 == 4) {
            const std::size_t end =
                std::uniform_int_distribution<std::size_t>(0, xyz.size() / 3 - 1)(random);
            x = xyz[3 * end];
            y = xyz[3 * end + 1];
        }
        float nx = across(random), ny = up(random);
        if (s % 11 == 3) {
            // Tiny: collapsed or dropped.
            nx = x + 0.002f;
            ny = y - 0.001f;
        }
        xyz.insert(xyz.end(), {x, y, 0.f, nx, ny, 0.f});
        x = nx;
        y = ny;
    }
    for (const bool collapseShort : {false, true}) {
        SCOPED_TRACE(collapseShort ? "tiny segments collapsed" : "tiny segments dropped");
        const pcbweld::WeldedSegments one =
            pcbweld::weldSegments(xyz, kIdentity, weld, collapseShort, 1);
        // Ends taken onto other points' nodes are what the test is about.
        std::map<std::pair<float, float>, int> points;
        for (std::size_t k = 0; k < xyz.size(); k += 3)
            points[{xyz[k], xyz[k + 1]}] = 1;
        EXPECT_LT(one.nodes.size() + 1000, points.size());
        for (const std::size_t bands : {2u, 3u, 7u, 16u}) {
            SCOPED_TRACE(bands);
            const pcbweld::WeldedSegments banded =
                pcbweld::weldSegments(xyz, kIdentity, weld, collapseShort, bands);
            ASSERT_EQ(banded.nodes.size(), one.nodes.size());
            for (std::size_t i = 0; i < one.nodes.size(); ++i) {
                ASSERT_EQ(banded.nodes[i].x, one.nodes[i].x) << "node " << i;
                ASSERT_EQ(banded.nodes[i].y, one.nodes[i].y) << "node " << i;
            }
            EXPECT_EQ(banded.edges, one.edges);
            EXPECT_EQ(banded.segments, one.segments);
            expectEdgesAtNodesInOrder(banded);
            EXPECT_EQ(banded.minX, one.minX);
            EXPECT_EQ(banded.minY, one.minY);
            EXPECT_EQ(banded.maxX, one.maxX);
            EXPECT_EQ(banded.maxY, one.maxY);
        }
    }
}

} // namespace
