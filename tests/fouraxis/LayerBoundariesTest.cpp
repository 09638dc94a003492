/*
 * Checks how the separate islands of a layer's section are joined into one region, and what is
 * then built on that region. Loops go through connectLayerRegions, which closes gaps by growing
 * and shrinking and adds a thin segment bridge where that fails, then through largestLayerLoops
 * and toolCentreEnvelopes. Sections are small hand-made shapes whose areas can be worked out on
 * paper. The plane frame, the polygon helpers and the gap search are also tested on their own.
 * Cancellation and independence from the thread count are checked on a stack of forty layers.
 */
#include <fouraxis/layers/internal/ConnectedBoundaries.h>
#include <fouraxis/layers/internal/PlaneFrame.h>

#include <geometry/Clipper.h>
#include <platform/Job.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include <omp.h>

namespace {

using fouraxis::ArtificialBridge;
using fouraxis::LayerContourMap;
using fouraxis::SectionLoop;
namespace lc = fouraxis::layerclip;

constexpr std::array<float, 3> kAxisX{1, 0, 0};
// The layer code's arc tolerance (mm), written here rather than read from the code.
constexpr double kArcTolerance = 0.0005;

// A closed rectangle at axial height x, in plane coordinates (y, z) of the +X frame.
SectionLoop rect(float x, float y0, float z0, float y1, float z1, bool clockwise = false)
{
    SectionLoop l = {{x, y0, z0}, {x, y1, z0}, {x, y1, z1}, {x, y0, z1}};
    if (clockwise)
        std::reverse(l.begin(), l.end());
    // The closing point is added after any reversal, so both senses give five points with the
    // first repeated at the end.
    l.push_back(l.front());
    return l;
}

// Shoelace area over (y, z), positive for counter-clockwise loops. It relies on the first point
// being repeated at the end, since no edge is added from last to first. The doubles keep the float
// products from being rounded.
double planeArea(const SectionLoop &loop)
{
    double s = 0;
    for (std::size_t i = 0; i + 1 < loop.size(); ++i)
        s += double(loop[i][1]) * loop[i + 1][2] - double(loop[i + 1][1]) * loop[i][2];
    return s / 2;
}

// Holes run clockwise and have negative area, so they are not counted; a result of 1 means the
// layer is a single connected region.
int outerCount(const std::vector<SectionLoop> &loops)
{
    int n = 0;
    for (const SectionLoop &l : loops)
        n += planeArea(l) >= 0;
    return n;
}

TEST(PlaneFrame, FramesOfTheAxesTheLayerCodeMeets)
{
    struct Case
    {
        std::array<float, 3> axis, u, v;
    };
    // In each row u x v points along the axis used, so counter-clockwise in the plane means the
    // same seen from its tip. The vectors are expected at unit length even for the axis of length
    // 2.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  // the rotary axis: plane coordinates (y, z)
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  // near +Z the reference is +Y
        {{0, 0, 0}, {-1, 0, 0}, {0, 0, 1}}, // zero counts as +Y
        {{0, 2, 0}, {-1, 0, 0}, {0, 0, 1}},
        {{NAN, 0, 0}, {-1, 0, 0}, {0, 0, 1}}, // never a NaN frame
    };
    for (const Case &c : cases) {
        const fouraxis::PlaneFrame f = fouraxis::planeFrameFromAxis(c.axis);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(f.u[k], c.u[k], 1e-6) << c.axis[0] << c.axis[1] << c.axis[2];
            EXPECT_NEAR(f.v[k], c.v[k], 1e-6) << c.axis[0] << c.axis[1] << c.axis[2];
        }
    }
}

TEST(PlaneFrame, OuterBoundariesDropHolesAndUnionDropsDegeneratePaths)
{
    const Clip::PathsD squareWithHole = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                                         {{3, 3}, {3, 7}, {7, 7}, {7, 3}}};
    const Clip::PathsD united = lc::unionPolygons(squareWithHole);
    // The inner ring runs clockwise, so the non-zero union keeps it as a hole and returns two
    // paths. Dropping it leaves the full outline of 100, not the 84 that remains with the hole
    // taken out.
    ASSERT_EQ(united.size(), 2u);
    const Clip::PathsD outer = lc::outerBoundaries(united);
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_NEAR(lc::signedArea(outer[0]), 100, 1e-9);
    EXPECT_TRUE(lc::unionPolygons({{{0, 0}, {5, 5}}}).empty());
    // A clockwise square is reoriented before the union, not read as a hole.
    const Clip::PathsD cw = lc::orientAndUnion({{{0, 0}, {0, 4}, {4, 4}, {4, 0}}});
    ASSERT_EQ(cw.size(), 1u);
    EXPECT_NEAR(lc::signedArea(cw[0]), 16, 1e-9);
}

TEST(ConnectedBoundaries, TwoIslandsThreeMillimetresApartCloseWithRadiusTwo)
{
    LayerContourMap contours;
    contours[7] = {rect(5, 0, 0, 10, 10), rect(5, 13, 0, 23, 10)};
    fouraxis::LayerConnectionReport report;
    const LayerContourMap out = fouraxis::connectLayerRegions(contours, kAxisX, 0.1, &report);
    ASSERT_EQ(out.size(), 1u);
    const std::vector<SectionLoop> &loops = out.at(7);
    ASSERT_EQ(outerCount(loops), 1);
    // The gap of 3 needs a radius above 1.5 to close. The report gives the width of a closed gap
    // as twice the radius, 4, and bridgeCount leaves it out because it counts only segment
    // bridges.
    EXPECT_DOUBLE_EQ(report.maxClosingRadius, 2.0);
    EXPECT_EQ(report.bridgeCount, 0u);
    ASSERT_EQ(report.bridges.size(), 1u);
    const ArtificialBridge &b = report.bridges[0];
    EXPECT_EQ(b.layer, 7);
    EXPECT_EQ(b.kind, ArtificialBridge::ClosedGap);
    EXPECT_DOUBLE_EQ(b.width, 4.0);
    EXPECT_NEAR(std::fabs(b.b[1] - b.a[1]), 3.0f, 1e-5);
    // The closing fills the gap between the facing walls (2 x 100 + 3 x 10) but for the
    // circular segments a disc of radius 2 cuts over each end of it.
    const double theta = 2 * std::asin(0.75);
    // A disc of radius 2 resting on both corners of the 3 mm opening has a half angle of asin(1.5
    // / 2). Each segment is 2²/2 x (theta - sin theta) = 1.408, so about 227.18 of the 230
    // remains.
    const double expected = 230 - 2 * (4.0 / 2 * (theta - std::sin(theta)));
    double area = 0;
    for (const SectionLoop &l : loops) {
        EXPECT_EQ(l.front(), l.back());
        for (const auto &p : l)
            EXPECT_FLOAT_EQ(p[0], 5.0f);
        // Signed areas are summed, so a hole left in the filled gap would lower the total and fail
        // the comparison.
        area += planeArea(l);
    }
    EXPECT_NEAR(area, expected, 0.01);
}

TEST(ConnectedBoundaries, PointLikeIslandsTheClosingCannotJoinGetASegmentBridge)
{
    // Specks 10 mm apart: the closing by r = 6 opens up again; a bridge of the minimum width
    // (width 0 asks for nothing narrower than 0.002 mm) joins them.
    LayerContourMap contours;
    contours[0] = {rect(0, 0, 0, 0.1f, 0.1f), rect(0, 10.1f, 0, 10.2f, 0.1f)};
    fouraxis::LayerConnectionReport report;
    const LayerContourMap out = fouraxis::connectLayerRegions(contours, kAxisX, 0, &report);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(outerCount(out.at(0)), 1);
    EXPECT_DOUBLE_EQ(report.maxClosingRadius, 6.0);
    EXPECT_EQ(report.bridgeCount, 1u);
    // Both attempts are reported in order: the closing with its width of 2 x 6 = 12, then the
    // segment that made the connection.
    ASSERT_EQ(report.bridges.size(), 2u);
    EXPECT_EQ(report.bridges[0].kind, ArtificialBridge::ClosedGap);
    EXPECT_DOUBLE_EQ(report.bridges[0].width, 12.0);
    EXPECT_EQ(report.bridges[1].kind, ArtificialBridge::Segment);
    EXPECT_DOUBLE_EQ(report.bridges[1].width, 0.002);
    // The closing leaves the specks a little grown towards each other.
    const float span = std::fabs(report.bridges[1].b[1] - report.bridges[1].a[1]);
    EXPECT_GT(span, 9.5f);
    EXPECT_LE(span, 10.0f);
}

TEST(ConnectedBoundaries, TheClosingNeverCutsIntoTheSection)
{
    // Sharp corners: the chords of the grown arcs fall inside them, and the shrink back cuts
    // such corners by up to the arc tolerance unless the section is kept.
    LayerContourMap contours;
    contours[0] = {{{0, 0, 0}, {0, 10, 0}, {0, 5, 0.7f}, {0, 0, 0}},
                   {{0, 0, 3.5f}, {0, 10, 3.5f}, {0, 5, 4.1f}, {0, 0, 3.5f}}};
    const LayerContourMap out = fouraxis::connectLayerRegions(contours, kAxisX, 0.1);
    ASSERT_EQ(out.size(), 1u);
    Clip::PathsD region;
    for (const SectionLoop &l : out.at(0)) {
        Clip::PathD p;
        // The repeated last point is left out, because a Clip path closes itself.
        for (std::size_t i = 0; i + 1 < l.size(); ++i)
            p.push_back({l[i][1], l[i][2]});
        region.push_back(p);
    }
    for (const SectionLoop &in : contours.at(0))
        for (const auto &v : in) {
            bool held = false;
            for (const Clip::PathD &p : region)
                held = held || Clip::PointInPolygon({v[1], v[2]}, p) !=
                                   Clip::PointInPolygonResult::IsOutside;
            double nearest = 1e9;
            for (const Clip::PathD &p : region)
                for (const auto &q : p)
                    nearest = std::min(nearest, std::hypot(q.x - v[1], q.y - v[2]));
            // A kept corner may be rounded slightly outwards, so a vertex just outside the region
            // still passes if an output vertex lies within 1e-5 of it.
            EXPECT_TRUE(held || nearest < 1e-5) << v[1] << " " << v[2] << " off by " << nearest;
        }
}

TEST(ConnectedBoundaries, OneIslandAndDegenerateLayers)
{
    LayerContourMap contours;
    contours[1] = {rect(1, 0, 0, 4, 3, true)};         // clockwise in: counter-clockwise out
    contours[2] = {{{2, 0, 0}, {2, 1, 1}, {2, 0, 0}}}; // no area: absent
    contours[3] = {};
    // Overlapping squares of opposite senses: reoriented first, so the overlap is no hole.
    contours[4] = {rect(4, 0, 0, 4, 4), rect(4, 2, 2, 6, 6, true)};
    fouraxis::LayerConnectionReport report;
    const LayerContourMap out = fouraxis::connectLayerRegions(contours, kAxisX, 0.1, &report);
    // Only layers 1 and 4 survive; a layer without area gets no entry at all, so callers cannot
    // expect every input key in the result.
    ASSERT_EQ(out.size(), 2u);
    ASSERT_EQ(out.at(4).size(), 1u);
    // Two squares of 16 share a 2 x 2 overlap: 16 + 16 - 4 = 28. Read as opposite senses, the
    // overlap would cancel out instead.
    EXPECT_NEAR(planeArea(out.at(4)[0]), 28, 1e-9);
    ASSERT_EQ(out.at(1).size(), 1u);
    EXPECT_NEAR(planeArea(out.at(1)[0]), 12, 1e-9);
    EXPECT_TRUE(report.bridges.empty());
    EXPECT_EQ(report.maxClosingRadius, 0);
}

TEST(ConnectedBoundaries, LargestLoopIsCounterClockwiseAndClosed)
{
    LayerContourMap boundaries;
    // The largest loop is neither the first nor counter-clockwise, so it has to be chosen by
    // absolute area and then reversed. The two-point loop encloses nothing, and layer 1, which has
    // only such a loop, drops out.
    boundaries[0] = {rect(0, 2, 2, 3, 3), rect(0, 0, 0, 10, 10, true), {{0, 0, 0}, {0, 1, 1}}};
    boundaries[1] = {{{1, 0, 0}, {1, 1, 1}}};
    const LayerContourMap out = fouraxis::largestLayerLoops(boundaries, kAxisX);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out.at(0).size(), 1u);
    const SectionLoop &l = out.at(0)[0];
    EXPECT_EQ(l.size(), 5u);
    EXPECT_EQ(l.front(), l.back());
    EXPECT_NEAR(planeArea(l), 100, 1e-9);
}

TEST(ConnectedBoundaries, EnvelopeOfASquareIsTheRoundedSquareOneMillimetreOut)
{
    LayerContourMap loops;
    loops[4] = {rect(2, 0, 0, 10, 10)};
    const LayerContourMap out = fouraxis::toolCentreEnvelopes(loops, kAxisX, 1.0);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out.at(4).size(), 1u);
    const SectionLoop &l = out.at(4)[0];
    EXPECT_EQ(l.front(), l.back());
    // 100 + 4 x 10 + pi: the arcs lie within the arc tolerance inside the true circle.
    const double exact = 140 + M_PI;
    EXPECT_LT(planeArea(l), exact);
    // Chords can only lose area. The loss is bounded by the tolerance times the length of the
    // arcs, 2 pi for the four corners together, with a factor of 4 to spare.
    EXPECT_GT(planeArea(l), exact - 4 * 2 * M_PI * kArcTolerance);
    float lo = 1e9f, hi = -1e9f;
    for (const auto &p : l) {
        lo = std::min(lo, p[1]);
        hi = std::max(hi, p[1]);
        EXPECT_FLOAT_EQ(p[0], 2.0f);
    }
    EXPECT_NEAR(lo, -1, 1e-5);
    EXPECT_NEAR(hi, 11, 1e-5);
}

// Job context that reports cancellation after a set number of polls. With n = 3 the first three
// polls return false and the fourth true; a negative n never cancels. The counter is atomic
// because worker threads may poll at the same time, and mutable because cancelled() is const.
class StopAfter : public JobContext
{
public:
    explicit StopAfter(int n) : m_n(n) {}
    bool cancelled() const override { return m_n >= 0 && ++m_asked > m_n; }
    void progress(double fraction, const QString &) override { last = fraction; }
    std::atomic<double> last{-1};

private:
    int m_n;
    mutable std::atomic<int> m_asked{0};
};

LayerContourMap manyLayers()
{
    LayerContourMap contours;
    for (int k = 0; k < 40; ++k) {
        const float x = float(k);
        // Three islands in every layer: the second starts 0.5 + 0.1k beyond the first, a gap
        // growing from 0.5 to 4.4, and the third lies 3 above it. The closing radius therefore
        // differs between layers, which gives the threads uneven work.
        contours[k] = {rect(x, 0, 0, 5, 5), rect(x, 5.5f + 0.1f * float(k), 0, 9 + x, 4),
                       rect(x, 0, 8, 2, 9)};
    }
    return contours;
}

TEST(ConnectedBoundaries, SameAnswerOnOneAndFourThreadsAndStopsWhenCancelled)
{
    const LayerContourMap contours = manyLayers();
    // The OpenMP thread count outlives this test, so it is saved here and put back once the runs
    // are done.
    const int saved = omp_get_max_threads();
    omp_set_num_threads(1);
    fouraxis::LayerConnectionReport one;
    StopAfter never(-1);
    const LayerContourMap a = fouraxis::connectLayerRegions(contours, kAxisX, 0.1, &one, &never);
    omp_set_num_threads(4);
    fouraxis::LayerConnectionReport four;
    const LayerContourMap b = fouraxis::connectLayerRegions(contours, kAxisX, 0.1, &four);
    // Envelopes of a are computed on four threads and those of b on one. As a and b must be equal,
    // comparing ea with eb tests the thread count alone.
    const LayerContourMap ea = fouraxis::toolCentreEnvelopes(a, kAxisX, 1.5);
    omp_set_num_threads(1);
    const LayerContourMap eb = fouraxis::toolCentreEnvelopes(b, kAxisX, 1.5);
    omp_set_num_threads(saved);
    EXPECT_EQ(never.last.load(), 1.0);
    // Equality is exact, with no tolerance: the order in which threads finish must not reach the
    // coordinates or the order of the bridges.
    EXPECT_EQ(a, b);
    EXPECT_EQ(ea, eb);
    ASSERT_EQ(one.bridges.size(), four.bridges.size());
    for (std::size_t i = 0; i < one.bridges.size(); ++i) {
        EXPECT_EQ(one.bridges[i].layer, four.bridges[i].layer);
        EXPECT_EQ(one.bridges[i].a, four.bridges[i].a);
        EXPECT_EQ(one.bridges[i].width, four.bridges[i].width);
    }
    EXPECT_EQ(one.maxClosingRadius, four.maxClosingRadius);
    StopAfter soon(3);
    EXPECT_THROW(fouraxis::connectLayerRegions(contours, kAxisX, 0.1, nullptr, &soon),
                 JobCancelled);
    StopAfter soon2(3);
    EXPECT_THROW(fouraxis::toolCentreEnvelopes(a, kAxisX, 1.5, &soon2), JobCancelled);
}

TEST(ConnectedBoundaries, GapRadiusIsHalfTheLongestSpanningTreeEdge)
{
    // Three squares in a row, gaps 2 and 6, and one 4 above the first: the tree keeps 2, 4, 6.
    const Clip::PathsD b = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                            {{3, 0}, {4, 0}, {4, 1}, {3, 1}},
                            {{10, 0}, {11, 0}, {11, 1}, {10, 1}},
                            {{0, 5}, {1, 5}, {1, 6}, {0, 6}}};
    std::vector<fouraxis::BoundaryGap> gaps;
    // The square above is 4 from the first but sqrt(2² + 4²) = 4.47 from the second, so the tree
    // links it to the first. The longest edge kept is 6, and half of it is 3, the radius at which
    // grown regions just meet.
    EXPECT_DOUBLE_EQ(fouraxis::regionGapRadius(b, &gaps), 3.0);
    ASSERT_EQ(gaps.size(), 3u);
    // Gaps come shortest first and hold squared distances: 2, 4 and 6 appear as 4, 16 and 36.
    EXPECT_DOUBLE_EQ(gaps[0].distanceSq, 4.0);
    EXPECT_DOUBLE_EQ(gaps[1].distanceSq, 16.0);
    EXPECT_DOUBLE_EQ(gaps[2].distanceSq, 36.0);
    // A single region needs no closing, and the gaps left from the previous call must be cleared.
    EXPECT_DOUBLE_EQ(fouraxis::regionGapRadius({b[0]}, &gaps), 0.0);
    EXPECT_TRUE(gaps.empty());
    const fouraxis::BoundaryGap g = fouraxis::closestBoundaryPoints(b[1], b[0]);
    EXPECT_DOUBLE_EQ(g.distanceSq, 4.0);
    EXPECT_DOUBLE_EQ(g.onP.x, 3.0); // the point on the first polygon comes first
    EXPECT_DOUBLE_EQ(g.onQ.x, 1.0);
}

} // namespace
