// Outline segments taken out of a layer's lines, checked against the segments the test drew
// (not against the contour walk), the signature that tells a changed remainder, and the
// mirror that carries one side's outline contours over to the other.

#include <pcb/PcbOutlineFilter.h>
#include <pcb/PcbOutlinePlacement.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using Segment = std::array<float, 4>;

std::vector<float> xyzOf(const std::vector<Segment> &segments)
{
    std::vector<float> xyz;
    for (const Segment &s : segments)
        xyz.insert(xyz.end(), {s[0], s[1], 0.0f, s[2], s[3], 0.0f});
    return xyz;
}

std::vector<Segment> ring(const std::vector<std::pair<float, float>> &points)
{
    std::vector<Segment> out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto &a = points[i];
        const auto &b = points[(i + 1) % points.size()];
        out.push_back({a.first, a.second, b.first, b.second});
    }
    return out;
}

PcbOutlineContour contourOf(const std::vector<std::pair<float, float>> &points)
{
    PcbOutlineContour c;
    for (const auto &[x, y] : points)
        c.points.push_back({x, y});
    computeContourMetrics(c);
    return c;
}

const std::vector<std::pair<float, float>> kSquare = {{0, 0}, {40, 0}, {40, 30}, {0, 30}};

TEST(PcbOutlineFilter, OnlyTheSegmentsOfTheMatchingLoopGo)
{
    // A track, the outline drawn backwards, and a smaller loop that is no outline.
    std::vector<Segment> segments = {{5, 5, 15, 5}};
    for (const Segment &s : ring(kSquare))
        segments.push_back({s[2], s[3], s[0], s[1]});
    const std::vector<Segment> small = ring({{10, 10}, {20, 10}, {20, 20}});
    segments.insert(segments.end(), small.begin(), small.end());
    const PcbFilteredLines out =
        pcbFilterOutlineSegments(xyzOf(segments), pcbIdentityPlacement(), {contourOf(kSquare)});
    EXPECT_EQ(out.removed, (std::vector<std::uint64_t>{2, 4, 6, 8}));
    EXPECT_FALSE(out.fullyRemoved);
    std::vector<Segment> kept = {{5, 5, 15, 5}};
    kept.insert(kept.end(), small.begin(), small.end());
    EXPECT_EQ(out.kept, xyzOf(kept));
    EXPECT_NE(out.signature, 0u);

    // The same data signs the same; a kept point moved by 0.001 signs otherwise.
    EXPECT_EQ(pcbFilterOutlineSegments(xyzOf(segments), pcbIdentityPlacement(),
                                       {contourOf(kSquare)})
                  .signature,
              out.signature);
    segments[0][2] += 0.001f;
    EXPECT_NE(pcbFilterOutlineSegments(xyzOf(segments), pcbIdentityPlacement(),
                                       {contourOf(kSquare)})
                  .signature,
              out.signature);

    // Off by more than the 0.01 tolerance, nothing is outline.
    const PcbFilteredLines off = pcbFilterOutlineSegments(
        xyzOf(segments), pcbIdentityPlacement(),
        {contourOf({{0, 0}, {40.02f, 0}, {40.02f, 30}, {0, 30}})});
    EXPECT_TRUE(off.removed.empty());
    EXPECT_TRUE(off.kept.empty());
}

// Lines that stay off the outline's box by more than a match allows keep everything; a loop
// off the contour by just under that still goes.
TEST(PcbOutlineFilter, LoopsNearTheOutlinesBoxAreStillFound)
{
    const struct
    {
        const char *name;
        float shift;
        std::vector<std::pair<float, float>> loop;
        bool removed;
    } cases[] = {
        {"the outline 0.009 to the right", 0.009f, kSquare, true},
        {"the outline 0.009 to the left", -0.009f, kSquare, true},
        {"copper inside the board", 0.0f, {{1, 1}, {39, 1}, {39, 29}, {1, 29}}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Segment> segments = {{5, 5, 15, 5}};
        std::vector<std::pair<float, float>> loop = c.loop;
        for (auto &p : loop)
            p.first += c.shift;
        for (const Segment &s : ring(loop))
            segments.push_back(s);
        const PcbFilteredLines out =
            pcbFilterOutlineSegments(xyzOf(segments), pcbIdentityPlacement(), {contourOf(kSquare)});
        EXPECT_EQ(out.removed, c.removed ? (std::vector<std::uint64_t>{2, 4, 6, 8})
                                         : std::vector<std::uint64_t>{});
        EXPECT_EQ(out.kept.empty(), !c.removed);
        EXPECT_EQ(out.signature != 0, c.removed);
    }
}

TEST(PcbOutlineFilter, AMeshOfOutlineOnlyIsAllRemovedAndTheWorldMatrixPlacesTheRest)
{
    const PcbFilteredLines all = pcbFilterOutlineSegments(
        xyzOf(ring(kSquare)), pcbIdentityPlacement(), {contourOf(kSquare)});
    EXPECT_TRUE(all.fullyRemoved);
    // Stored 100 to the left and moved back by the world matrix.
    PcbPlacementMatrix moved = pcbIdentityPlacement();
    moved[12] = 100.0f;
    std::vector<Segment> stored;
    for (const Segment &s : ring(kSquare))
        stored.push_back({s[0] - 100, s[1], s[2] - 100, s[3]});
    stored.push_back({-95, 5, -90, 5});
    const PcbFilteredLines out =
        pcbFilterOutlineSegments(xyzOf(stored), moved, {contourOf(kSquare)});
    EXPECT_EQ(out.kept, xyzOf({{5, 5, 10, 5}}));
}

// The Bottom layers lie where they were drawn over the Top: a contour crossing over moves onto
// the other side's and keeps its handedness (an L turned over would point the wrong way).
TEST(PcbOutlineFilter, ContoursMoveWithTheLargestOntoTheOtherSide)
{
    const auto l = contourOf({{0, 0}, {60, 0}, {60, 20}, {30, 20}, {30, 40}, {0, 40}});
    const auto hole = contourOf({{5, 5}, {10, 5}, {10, 10}});
    std::vector<PcbOutlineContour> a = {hole, l};
    const auto target = contourOf({{200, 10}, {260, 10}, {260, 50}, {200, 50}});
    pcbMoveContoursOnto(a, {target});
    // The L's box centre (30, 20) lands on (230, 30).
    EXPECT_NEAR(a[1].points[1].x, 60 + 200, 1e-9);
    EXPECT_NEAR(a[1].points[1].y, 10, 1e-9);
    EXPECT_NEAR(a[1].points[3].x, 30 + 200, 1e-9);
    EXPECT_NEAR(a[0].points[0].x, 5 + 200, 1e-9);
    EXPECT_NEAR(a[0].points[0].y, 5 + 10, 1e-9);
    EXPECT_NEAR(a[1].signedArea, l.signedArea, 1e-9);
    EXPECT_NEAR(a[1].minX, 200, 1e-9);
    EXPECT_NEAR(a[1].maxX, 260, 1e-9);
    std::vector<PcbOutlineContour> none;
    pcbMoveContoursOnto(none, {target});
    EXPECT_TRUE(none.empty());
}

} // namespace
