// Splines stored by their fit points alone, and entity kinds the reader
// leaves out: both used to vanish without a word (issue 34).

#include "DxfFixture.h"

#include <import/dxf/internal/DxfReader.h>
#include <import/dxf/internal/LineList.h>

#include <support/CaseName.h>

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using namespace dxftest;
using dxfwrap::DxfReader;
using dxfwrap::Geometry2D;
using dxfwrap::LineList;

namespace {

// An empty member means that the drawing gives no tangent at that end, which leaves the end
// natural.
struct Tangents
{
    std::optional<glm::dvec2> start;
    std::optional<glm::dvec2> end;
};

// Writes a cubic SPLINE with zero knots and zero control points, so the reader has nothing but the
// fit points to go by. The counts come first and the tangents and points follow as plain text,
// because record() takes a fixed list of groups while their number varies here. In the flags, 8
// marks a planar spline and 1 a closed one.
std::string fitSpline(const std::vector<glm::dvec2> &fit, const Tangents &tangents = {},
                      int flags = 8)
{
    std::string s = record("SPLINE", {{8, "0"},
                                      {70, std::to_string(flags)},
                                      {71, "3"},
                                      {72, "0"},
                                      {73, "0"},
                                      {74, std::to_string(fit.size())},
                                      {44, "1e-10"}});
    if (tangents.start)
        s += "12\n" + num(tangents.start->x) + "\n22\n" + num(tangents.start->y) + "\n32\n0\n";
    if (tangents.end)
        s += "13\n" + num(tangents.end->x) + "\n23\n" + num(tangents.end->y) + "\n33\n0\n";
    for (const glm::dvec2 &q : fit)
        s += "11\n" + num(q.x) + "\n21\n" + num(q.y) + "\n31\n0\n";
    return s;
}

// The drawn polyline's distinct vertices, in order.
std::vector<glm::vec2> vertices(const DxfReader &r)
{
    // Points are stored in pairs per chord, so inner points come twice; dropping equal neighbours
    // leaves one vertex each. The comparison is exact, and turnDegrees depends on it, since it
    // cannot take two equal points in a row. Several line lists would run together into one, so
    // this suits drawings of a single curve.
    std::vector<glm::vec2> out;
    for (const auto &g : r.geometries) {
        if (g->type != Geometry2D::TypeLineList)
            continue;
        for (const glm::vec2 &p : static_cast<const LineList &>(*g).points) {
            if (out.empty() || out.back() != p)
                out.push_back(p);
        }
    }
    return out;
}

float nearestVertex(const std::vector<glm::vec2> &line, const glm::dvec2 &q)
{
    // An empty line gives the largest float, which fails the caller's tolerance instead of passing
    // unnoticed.
    float best = std::numeric_limits<float>::max();
    for (const glm::vec2 &p : line)
        best = std::min(best, glm::length(p - glm::vec2(q)));
    return best;
}

// The turn from chord a-b to chord b-c, in degrees.
double turnDegrees(const glm::vec2 &a, const glm::vec2 &b, const glm::vec2 &c)
{
    // The three points must differ from their neighbours: normalising a zero vector gives NaN.
    const glm::dvec2 u = glm::normalize(glm::dvec2(b - a));
    const glm::dvec2 v = glm::normalize(glm::dvec2(c - b));
    // Rounding can lift the dot product of two unit vectors slightly above 1, where acos gives
    // NaN; the clamp prevents that.
    return std::acos(std::clamp(glm::dot(u, v), -1.0, 1.0)) * 180.0 / M_PI;
}

// The largest turn between consecutive chords.
double largestTurnDegrees(const std::vector<glm::vec2> &line)
{
    double worst = 0.0;
    for (std::size_t i = 1; i + 1 < line.size(); ++i)
        worst = std::max(worst, turnDegrees(line[i - 1], line[i], line[i + 1]));
    return worst;
}

// The result lies between -180 and 180 degrees, so the difference of two directions has to be
// taken round the circle, as the closed-spline test does.
double direction(const glm::vec2 &from, const glm::vec2 &to)
{
    return std::atan2(to.y - from.y, to.x - from.x) * 180.0 / M_PI;
}

const std::vector<glm::dvec2> kWave = {{0, 0}, {10, 6}, {18, -2}, {31, 4}, {40, 0}};

struct FitCase
{
    const char *name;
    std::vector<glm::dvec2> fit;
    Tangents tangents;
    int flags;
};

class DxfFitSpline : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(DxfFitSpline, PassesThroughEveryFitPointSmoothly)
{
    const FitCase c = GetParam();
    const std::string text = drawing(fitSpline(c.fit, c.tangents, c.flags));
    const auto r = std::make_unique<DxfReader>(text.data(), text.size());
    EXPECT_EQ(r->report.fitSplines, 1);
    EXPECT_EQ(r->report.refused, 0);
    const std::vector<glm::vec2> line = vertices(*r);
    // Ten vertices per fit point rule out a reader that merely joins the fit points by straight
    // lines, which would pass through all of them as well.
    ASSERT_GT(line.size(), c.fit.size() * 10);
    for (const glm::dvec2 &q : c.fit)
        EXPECT_LT(nearestVertex(line, q), 1e-4f) << q.x << ", " << q.y;
    EXPECT_LT(glm::length(line.front() - glm::vec2(c.fit.front())), 1e-5f);
    // Chords turn gently everywhere, and no more at the fit points than
    // beside them: pieces joined without a common tangent make a corner.
    EXPECT_LT(largestTurnDegrees(line), 10.0);
    // Inner fit points only, since the two ends have no chord on one side. For each, the nearest
    // drawn vertex stands for the fit point.
    for (std::size_t k = 1; k + 1 < c.fit.size(); ++k) {
        std::size_t at = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (glm::length(line[i] - glm::vec2(c.fit[k])) <
                glm::length(line[at] - glm::vec2(c.fit[k])))
                at = i;
        }
        // The comparison below reads from at - 2 to at + 2, so two vertices are needed on either
        // side.
        ASSERT_GT(at, 1u);
        ASSERT_LT(at + 2, line.size());
        // A tight bend turns its chords alike; a corner turns one far more.
        const double neighbours = std::max(turnDegrees(line[at - 2], line[at - 1], line[at]),
                                           turnDegrees(line[at], line[at + 1], line[at + 2]));
        // Where the chords beside the fit point turn by 2 degrees, the turn at the point itself
        // may reach 3.5. The fixed half degree keeps rounding from failing nearly straight
        // stretches.
        EXPECT_LT(turnDegrees(line[at - 1], line[at], line[at + 1]), 1.5 * neighbours + 0.5)
            << "at fit point " << k;
    }
}

// The cases cover natural and given ends, the smallest input of two points, two fit points at zero
// distance from one another, and spans whose lengths differ about fiftyfold. A kind of spacing
// that the interpolation handles differently belongs here as a further line.
INSTANTIATE_TEST_SUITE_P(
    Cases, DxfFitSpline,
    ::testing::Values(
        FitCase{"natural_ends", kWave, {}, 8},
        FitCase{"given_tangents", kWave, {glm::dvec2(0, 1), glm::dvec2(1, -1)}, 8},
        FitCase{
            "two_points_and_tangents", {{0, 0}, {10, 0}}, {glm::dvec2(0, 1), glm::dvec2(0, -1)}, 8},
        FitCase{"repeated_fit_point", {{0, 0}, {5, 5}, {5, 5}, {10, 0}, {15, 3}}, {}, 8},
        FitCase{
            "uneven_spacing", {{0, 0}, {0.5, 0.2}, {1, 0.3}, {30, 10}, {31, 12}, {60, 0}}, {}, 8}),
    [](const ::testing::TestParamInfo<FitCase> &c) {
        return fenrik::test::caseName(c.param.name);
    });

TEST(DxfFitSplineEnds, TangentsSetTheDirectionAtBothEnds)
{
    const std::string text = drawing(fitSpline(kWave, {glm::dvec2(0, 2), glm::dvec2(1, -1)}));
    DxfReader r(text.data(), text.size());
    const std::vector<glm::vec2> line = vertices(r);
    ASSERT_GT(line.size(), 4u);
    // The tangent's length does not matter, only its direction.
    EXPECT_NEAR(direction(line[0], line[1]), 90.0, 2.0);
    // The end tangent (1, -1) points to -45 degrees, and the last chord has to arrive in that
    // direction.
    EXPECT_NEAR(direction(line[line.size() - 2], line.back()), -45.0, 2.0);
    EXPECT_EQ(line.back(), glm::vec2(40.0f, 0.0f));
}

TEST(DxfFitSplineEnds, NaturalEndsOfCollinearPointsStayOnTheLine)
{
    // The points are unevenly spaced on the line y = x, so a curve that overshoots along the line
    // would pass, while one that leaves it sideways would not.
    const std::string text = drawing(fitSpline({{0, 0}, {1, 1}, {5, 5}, {6, 6}}));
    DxfReader r(text.data(), text.size());
    const std::vector<glm::vec2> line = vertices(r);
    ASSERT_FALSE(line.empty());
    for (const glm::vec2 &p : line)
        EXPECT_NEAR(p.x, p.y, 1e-4f);
    EXPECT_EQ(line.back(), glm::vec2(6.0f, 6.0f));
}

TEST(DxfFitSplineEnds, ClosedSplineReturnsSmoothlyToItsStart)
{
    // The flag 1 closes the spline. The four fit points do not repeat the first, so the last span
    // back to (10, 0) has to come from the reader.
    const std::string text = drawing(fitSpline({{10, 0}, {0, 10}, {-10, 0}, {0, -10}}, {}, 8 | 1));
    DxfReader r(text.data(), text.size());
    const std::vector<glm::vec2> line = vertices(r);
    ASSERT_GT(line.size(), 4u);
    EXPECT_LT(glm::length(line.back() - line.front()), 1e-4f);
    // The seam turns no more than the rest of the curve.
    const double seam =
        std::fabs(direction(line[line.size() - 2], line.back()) - direction(line[0], line[1]));
    // Directions jump from 180 to -180, so the shorter way round counts: 179 and -179 differ by
    // 358, which is taken as 2.
    EXPECT_LT(std::min(seam, 360.0 - seam), 3.0);
}

TEST(DxfFitSplineEnds, ChordsStayWithinTheToleranceOfTheCurve)
{
    // A long, sharply bent curve: fifty uniform steps a span stray far.
    const std::vector<glm::dvec2> fit = {{0, 0}, {1000, 1}, {1001, 900}, {0, 901}};
    const std::string text = drawing(fitSpline(fit));
    DxfReader r(text.data(), text.size());
    const std::vector<glm::vec2> line = vertices(r);
    ASSERT_GT(line.size(), 2u);

    // The same curve, sampled densely.
    std::vector<glm::dvec2> control;
    std::vector<double> knots;
    // Zero vectors stand for absent tangents, so this is the same natural spline that the reader
    // draws from the text.
    ASSERT_TRUE(dxfwrap::interpolateFitPoints(fit, glm::dvec2(0.0), glm::dvec2(0.0), false, control,
                                              knots));
    std::vector<glm::vec2> controlF;
    for (const glm::dvec2 &c : control)
        controlF.emplace_back(c);
    std::vector<glm::vec2> dense;
    // A cubic's clamped ends repeat their knot four times, so the first span with any length is
    // number 3. With the 8 knots of one Bezier span the loop runs for span 3 alone.
    for (int span = 3; span + 1 < static_cast<int>(knots.size()) - 3; ++span) {
        const double k0 = knots[static_cast<std::size_t>(span)];
        const double k1 = knots[static_cast<std::size_t>(span) + 1];
        for (int j = 0; j <= 20000; ++j)
            dense.push_back(
                dxfwrap::evaluateBSpline(span, k0 + (k1 - k0) * j / 20000.0, controlF, knots, 3));
    }
    // Walk both in curve order: each drawn vertex lies on the curve; the
    // curve between two of them must stay near the chord joining them.
    const auto segmentDistance = [](glm::vec2 p, glm::vec2 a, glm::vec2 b) {
        // Where a and b coincide, the projection would divide zero by zero, so the distance to the
        // point a is used.
        const glm::vec2 ab = b - a;
        const float t = glm::dot(ab, ab) > 0.0f
                            ? std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f)
                            : 0.0f;
        return glm::length(p - (a + t * ab));
    };
    std::size_t j = 0;
    float worst = 0.0f;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const glm::vec2 a = line[i];
        const glm::vec2 b = line[i + 1];
        // Moves along the dense samples for as long as they come no further from b, so the walk
        // stops at the sample nearest the chord's end, and each sample passed is measured against
        // this chord. Equality counts as progress, because the end of one span and the start of
        // the next give the same point.
        while (j + 1 < dense.size() && glm::length(dense[j + 1] - b) <= glm::length(dense[j] - b)) {
            worst = std::max(worst, segmentDistance(dense[j + 1], a, b));
            ++j;
        }
    }
    // The walk must have used up the samples. Had it stuck on the way, the rest of the curve would
    // be unmeasured and the worst distance too small.
    EXPECT_EQ(j + 1, dense.size());
    EXPECT_LT(worst, 2.0f * static_cast<float>(dxfwrap::kFitSplineTolerance));
}

TEST(DxfFitSplineEnds, ControlPointsWinOverFitPoints)
{
    // The Bezier (0,0) (1,2) (3,2) (4,0) with fit points of another curve.
    const std::string text = drawing(record(
        "SPLINE", {{8, "0"},  {70, "8"}, {71, "3"},  {72, "8"}, {73, "4"}, {74, "2"}, {40, "0"},
                   {40, "0"}, {40, "0"}, {40, "0"},  {40, "1"}, {40, "1"}, {40, "1"}, {40, "1"},
                   {10, "0"}, {20, "0"}, {30, "0"},  {10, "1"}, {20, "2"}, {30, "0"}, {10, "3"},
                   {20, "2"}, {30, "0"}, {10, "4"},  {20, "0"}, {30, "0"}, {11, "0"}, {21, "-9"},
                   {31, "0"}, {11, "4"}, {21, "-9"}, {31, "0"}}));
    DxfReader r(text.data(), text.size());
    EXPECT_EQ(r.report.fitSplines, 0);
    ASSERT_EQ(r.geometries.size(), 1u);
    const auto &p = static_cast<const LineList &>(*r.geometries[0]).points;
    ASSERT_EQ(p.size(), 98u);
    // The Bezier's middle is (0 + 3·1 + 3·3 + 4) / 8 = 2 across and (0 + 3·2 + 3·2 + 0) / 8 = 1.5
    // up. The fit points lie at y = -9, so a curve drawn from them would miss by far.
    EXPECT_NEAR(p[49].x, 2.0f, 1e-4f);
    EXPECT_NEAR(p[49].y, 1.5f, 1e-4f);
}

TEST(DxfFitSplineEnds, SplineWithNeitherPointKindIsCountedAsRefused)
{
    // One fit point, or two in the same place, leaves no curve to draw. Each spline counts as
    // refused, and neither leaves an empty geometry behind.
    const std::string text = drawing(fitSpline({{3, 3}}) + fitSpline({{1, 1}, {1, 1}}));
    DxfReader r(text.data(), text.size());
    EXPECT_TRUE(r.geometries.empty());
    EXPECT_EQ(r.report.refused, 2);
}

TEST(DxfNotDrawn, KindsLeftOutAreNamedWithTheirCounts)
{
    const std::string mtext = record("MTEXT", {{8, "0"}, {10, "0"}, {20, "0"}, {1, "note"}});
    const std::string hatch = record("HATCH", {{8, "0"}, {10, "0"}, {20, "0"}});
    const std::string text = drawing(
        mtext + mtext + hatch + line("0", 0, 0, 1, 0) + insert({"B", 5, 5}) + insert({"B", 9, 9}),
        block("B", 0, 0,
              line("0", 0, 0, 1, 1) + mtext +
                  record("TEXT", {{8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {1, "x"}})));
    DxfReader r(text.data(), text.size());
    // Entities in a block count once per insertion: two MTEXT at the top and one in each of the
    // two placed copies of B make 4, and the one TEXT in B makes 2.
    EXPECT_EQ(r.report.notDrawn["MTEXT"], 4);
    EXPECT_EQ(r.report.notDrawn["HATCH"], 1);
    // TEXT in a block is left out; at the top it is outlined.
    EXPECT_EQ(r.report.notDrawn["TEXT"], 2);
    EXPECT_EQ(r.report.notDrawn.count("LINE"), 0u);
    EXPECT_EQ(r.report.notDrawn.count("INSERT"), 0u);
}

} // namespace
