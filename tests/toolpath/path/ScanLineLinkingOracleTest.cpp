// The linkers against a plain transcription of the pass algorithm: nested passes on copied
// leftover lines, a linear search for the nearest end, the region service's crossing test.
// Small random rasters must give exactly the same points.

#include "ScanLineFixtures.h"

#include <toolpath/path/ScanLineLinking.h>
#include <toolpath/ToolpathError.h>

#include <geometry/ClipperHelper.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace {

using namespace toolpath;

// The output and tool state of one reference run. put only appends a point at height z; the passes
// set position themselves, and only at the end of a cut segment, so corners visited on the way do
// not count as positions.
struct Oracle
{
    std::vector<ToolpathPoint> out;
    double z = 0.0;
    glm::dvec2 position{0.0};

    void put(const glm::dvec2 &p, std::int32_t kind)
    {
        ToolpathPoint point;
        point.x = p.x;
        point.y = p.y;
        point.z = z;
        point.kind = kind;
        out.push_back(point);
    }

    // Looks only at every second point: parity 0 tries the left ends of segments, parity 1 the
    // right ends. It returns line.size() when the line has no such point.
    static std::size_t nearest(const ScanLine &line, std::size_t parity, const glm::dvec2 &p)
    {
        std::size_t best = line.size();
        double bestDistance = INFINITY;
        for (std::size_t i = parity; i < line.size(); i += 2) {
            const double d = std::hypot(line[i].x - p.x, line[i].y - p.y);
            // With <= the last of several equally near points wins: seen from x = 2, starts at 0
            // and 4 tie and the one at 4 is taken. With < the other would win, and the points
            // would no longer match on ties.
            if (d <= bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        return best;
    }

    // Serves points and edge numbers alike, so both lists lose the same places. If a is the last
    // index, just that one unpaired element goes.
    template <typename T> static std::vector<T> without(const std::vector<T> &v, std::size_t a)
    {
        std::vector<T> rest;
        for (std::size_t i = 0; i < v.size(); ++i)
            if (i != a && i != a + 1)
                rest.push_back(v[i]);
        return rest;
    }
};

// Each pass goes through the lines in order and takes one segment from each, alternately
// rightwards and leftwards, joining them by walking along the boundary. What is left of the lines
// forms the input of the next pass. The first line of a pass always gives up at least one point,
// so the recursion ends.
std::vector<ToolpathPoint> oracleBoundary(const ScanLines &lines, const ScanLineEdges &edges,
                                          const std::vector<glm::dvec2> &boundary, double spacing,
                                          double z)
{
    Oracle o;
    o.z = z;
    // The boundary edge the tool stands on. Edge k runs from boundary[k] to boundary[k + 1], and
    // the walks below rely on that numbering.
    std::int64_t positionEdge = 0;
    const auto n = std::int64_t(boundary.size());
    std::function<void(const ScanLines &, const ScanLineEdges &)> pass =
        [&](const ScanLines &ls, const ScanLineEdges &es) {
            // Set anew in each pass, so every pass opens with one rapid and links by cuts from
            // then on.
            bool first = true;
            ScanLines leftLines;
            ScanLineEdges leftEdges;
            for (std::size_t li = 0; li < ls.size(); ++li) {
                const ScanLine &l = ls[li];
                const auto &ids = es[li];
                if (!first) {
                    // A line with a single point makes at(1) throw std::out_of_range here, and the
                    // tie test below relies on that as its signal.
                    const double d = pointLineDistance(o.position, l.at(0), l.at(1));
                    // Another distance than the spacing means that a scan line between the two is
                    // missing from this pass's list. The pass then stops, and this line and all
                    // after it go whole into the next pass; the lines before have already left
                    // their remains.
                    if (std::abs(d - spacing) > 0.01) {
                        for (std::size_t k = li; k < ls.size(); ++k)
                            if (!ls[k].empty()) {
                                leftLines.push_back(ls[k]);
                                leftEdges.push_back(es[k]);
                            }
                        break;
                    }
                }
                std::size_t used = 0;
                // Direction goes by the place in this pass's list, not by the original line
                // number, so each pass starts rightwards again.
                if (li % 2 == 0) {
                    std::size_t oi = 0;
                    if (first) {
                        o.put(l.at(0), kTravelMoveKind);
                        first = false;
                    } else {
                        oi = Oracle::nearest(l, 0, o.position);
                        // Walks backwards: leaving edge k that way passes its start, vertex k,
                        // until the target edge is reached. With n = 5, going from edge 1 to edge
                        // 4 puts vertices 1 and 0. Adding n before the remainder keeps k from
                        // going negative, and no corner is put when both ends share an edge.
                        for (std::int64_t k = positionEdge; k != ids.at(oi); k = (k + n - 1) % n)
                            o.put(boundary[std::size_t(k)], kCutMoveKind);
                        o.put(l.at(oi), kCutMoveKind);
                    }
                    // An unpaired last point has no segment to cut, so position and edge stay
                    // those of the cut before it.
                    if (oi + 1 < l.size()) {
                        o.put(l[oi + 1], kCutMoveKind);
                        o.position = l[oi + 1];
                        positionEdge = ids[oi + 1];
                    }
                    used = oi;
                } else {
                    const std::size_t g = Oracle::nearest(l, 1, o.position);
                    const std::int64_t s = ids.at(g);
                    // Walks forwards: leaving edge k passes vertex k + 1, and the target edge is
                    // entered at its own start, vertex s. With n = 5, going from edge 3 to edge 1
                    // puts vertices 4, 0 and 1. Vertex s must be included, so the loop tests after
                    // putting; without the guard, a link within one edge would go round the whole
                    // boundary.
                    if (positionEdge != s)
                        for (std::int64_t k = (positionEdge + 1) % n;; k = (k + 1) % n) {
                            o.put(boundary[std::size_t(k)], kCutMoveKind);
                            if (k == s)
                                break;
                        }
                    o.put(l[g], kCutMoveKind);
                    // g is odd, so its partner g - 1 exists and the segment is cut from right to
                    // left.
                    o.put(l[g - 1], kCutMoveKind);
                    o.position = l[g - 1];
                    positionEdge = ids[g - 1];
                    used = g - 1;
                }
                ScanLine rest = Oracle::without(l, used);
                if (!rest.empty()) {
                    leftLines.push_back(rest);
                    // Edge numbers are cut at the same place as the points, so that ids[i] still
                    // belongs to point i in the next pass.
                    leftEdges.push_back(Oracle::without(ids, used));
                }
            }
            if (!leftLines.empty())
                pass(leftLines, leftEdges);
        };
    pass(lines, edges);
    return o.out;
}

// Uses the same alternating passes, but with straight links and no check of the line spacing. A
// link is a cut if it crosses no contour and a rapid otherwise.
std::vector<ToolpathPoint> oracleCrossings(const ScanLines &lines,
                                           const std::vector<polygon> &contours, double z)
{
    Oracle o;
    o.z = z;
    bool first = true;
    const Utility::ClipperHelper helper;
    auto kindTo = [&](const glm::dvec2 &to) {
        // Unlike in the boundary version, this flag is cleared once for the whole run: later
        // passes start with the crossing test and may be joined to the pass before by a cut.
        if (first) {
            first = false;
            return kTravelMoveKind;
        }
        return helper.segmentCrossesContours(contours, o.position.x, o.position.y, to.x, to.y)
                   ? kTravelMoveKind
                   : kCutMoveKind;
    };
    std::function<void(const ScanLines &)> pass = [&](const ScanLines &ls) {
        ScanLines left;
        for (std::size_t li = 0; li < ls.size(); ++li) {
            const ScanLine &l = ls[li];
            // A lone point is dropped, but its line still counts in li and so shifts the direction
            // of the lines after it.
            if (l.size() < 2)
                continue;
            std::size_t used = 0;
            if (li % 2 == 0) {
                // Before the first cut position is only its initial (0, 0), so the first start is
                // taken by index and not by distance. The flag must be read here, before kindTo
                // clears it.
                const std::size_t oi = first ? 0 : Oracle::nearest(l, 0, o.position);
                o.put(l[oi], kindTo(l[oi]));
                if (oi + 1 < l.size()) {
                    o.put(l[oi + 1], kCutMoveKind);
                    o.position = l[oi + 1];
                }
                used = oi;
            } else {
                // The line has at least two points, so there is an odd index to find and g - 1 is
                // valid.
                const std::size_t g = Oracle::nearest(l, 1, o.position);
                o.put(l[g], kindTo(l[g]));
                o.put(l[g - 1], kCutMoveKind);
                o.position = l[g - 1];
                used = g - 1;
            }
            ScanLine rest = Oracle::without(l, used);
            // A single leftover point is kept and takes a place in the next pass, where the size
            // check above discards it.
            if (!rest.empty())
                left.push_back(rest);
        }
        if (!left.empty())
            pass(left);
    };
    pass(lines);
    return o.out;
}

// For the boundary linking this is the number of passes, as each opens with one rapid; for the
// crossing linking it counts the links that could not be cut, plus the very first move.
std::size_t rapidCount(const std::vector<ToolpathPoint> &points)
{
    return std::size_t(std::count_if(points.begin(), points.end(), [](const ToolpathPoint &p) {
        return p.kind == kTravelMoveKind;
    }));
}

void expectSame(const std::vector<ToolpathPoint> &got, const std::vector<ToolpathPoint> &want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        // Compared without a tolerance: both sides must copy their coordinates from the same
        // input, so any difference means that another point was chosen.
        ASSERT_EQ(got[i], want[i]) << "point " << i;
        ASSERT_EQ(got[i].kind, want[i].kind) << "point " << i;
    }
}

// A random star-shaped ring around (50, 50): scan lines cross it several times where its
// spikes reach out, and its edges are numbered as the boundary's.
linkfixture::Ring randomStar(std::mt19937 &random, int corners)
{
    std::uniform_real_distribution<double> radius(10.0, 45.0);
    linkfixture::Ring ring;
    for (int i = 0; i < corners; ++i) {
        // The angles only increase, by less than half a turn each time, so the ring runs
        // counter-clockwise and does not cross itself whatever radii are drawn.
        const double a = 2.0 * M_PI * (i + 0.5) / corners;
        const double r = radius(random);
        ring.emplace_back(50.0 + r * std::cos(a), 50.0 + r * std::sin(a));
    }
    return ring;
}

TEST(ScanLineLinkingOracle, BoundaryLinkingMatchesTheNestedPasses)
{
    std::mt19937 random(11);
    std::size_t passes = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        // Gives 5 to 24 corners, and with the spacing below, from 0.7 to 1.3, a different mix in
        // each round.
        const auto ring = randomStar(random, 5 + round % 20);
        const double spacing = 0.7 + 0.1 * (round % 7);
        // The star lies between y = 5 and y = 95, which the lines from 5.3 upwards cover. Only one
        // ring is passed, because rasterize numbers edges across all rings and the numbers must
        // index this boundary.
        const auto raster = linkfixture::rasterize({ring}, 5.3, spacing, int(90 / spacing));
        const auto want = oracleBoundary(raster.lines, raster.edges, ring, spacing, -0.5);
        expectSame(
            linkScanLinesAlongBoundary(raster.lines, raster.edges, polygon(ring), spacing, -0.5),
            want);
        passes += rapidCount(want);
    }
    // The stars must make the linking split into further passes, not only run straight.
    EXPECT_GT(passes, 120u);
}

TEST(ScanLineLinkingOracle, CrossingLinkingMatchesTheNestedPasses)
{
    std::mt19937 random(12);
    std::size_t rapids = 0;
    std::uniform_real_distribution<double> where(20.0, 75.0);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        std::vector<linkfixture::Ring> rings{randomStar(random, 5 + round % 20)};
        // Adds up to five small rectangles, which may overlap the star's edge or each other; the
        // even-odd rule settles what is inside.
        for (int h = 0; h < round % 6; ++h) {
            const double x = where(random);
            const double y = where(random);
            rings.push_back(linkfixture::square(x, y, x + 3.0, y + 2.0));
        }
        std::vector<polygon> contours;
        for (const auto &ring : rings)
            contours.emplace_back(ring);
        const double spacing = 0.7 + 0.1 * (round % 7);
        const auto raster = linkfixture::rasterize(rings, 5.3, spacing, int(90 / spacing));
        const auto want = oracleCrossings(raster.lines, contours, -0.5);
        expectSame(linkScanLinesByCrossings(raster.lines, contours, -0.5), want);
        rapids += rapidCount(want);
    }
    // Each round needs one rapid just to start, so more than 120 in 60 rounds means that many
    // links did cross a contour.
    EXPECT_GT(rapids, 120u);
}

TEST(ScanLineLinkingOracle, MatchesOnIntegerLinesFullOfTies)
{
    // Sorted integer points on lines one apart, repeated points included: equal distances
    // everywhere, and lines of odd length with an unpaired last point.
    std::mt19937 random(13);
    // Only 13 different values are possible, so a line of 14 points must hold a repeated one.
    std::uniform_int_distribution<int> x(0, 12);
    std::uniform_int_distribution<int> length(2, 14);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        ScanLines lines;
        ScanLineEdges edges;
        const int count = 1 + round % 9;
        for (int i = 0; i < count; ++i) {
            std::vector<int> xs(std::size_t(length(random)));
            for (int &v : xs)
                v = x(random);
            // Neighbouring points form the segments, so the values must be in increasing order, as
            // a real raster would have them.
            std::sort(xs.begin(), xs.end());
            ScanLine line;
            for (int v : xs)
                line.emplace_back(double(v), double(i));
            lines.push_back(line);
            // With every point on edge 0, the walks along the boundary add no corners, which
            // leaves the choice of ends and the splitting into passes as what is compared.
            edges.emplace_back(line.size(), 0);
        }
        const std::vector<polygon> none;
        expectSame(linkScanLinesByCrossings(lines, none, 0.0), oracleCrossings(lines, none, 0.0));
        // Odd lines leave unpaired points that the boundary linking may meet inside a pass.
        const std::vector<glm::dvec2> ring{{-1, -1}, {13, -1}, {13, 20}, {-1, 20}};
        std::vector<ToolpathPoint> want;
        // A line of three points keeps one after its segment is taken. As the first line of the
        // next pass that point is a plain rapid, but further on at(1) throws, and the linker must
        // then report a ToolpathError for the same input.
        bool wantThrows = false;
        try {
            want = oracleBoundary(lines, edges, ring, 1.0, 0.0);
        } catch (const std::out_of_range &) {
            wantThrows = true;
        }
        if (wantThrows) {
            EXPECT_THROW(linkScanLinesAlongBoundary(lines, edges, polygon(ring), 1.0, 0.0),
                         ToolpathError);
        } else {
            expectSame(linkScanLinesAlongBoundary(lines, edges, polygon(ring), 1.0, 0.0), want);
        }
    }
}

} // namespace
