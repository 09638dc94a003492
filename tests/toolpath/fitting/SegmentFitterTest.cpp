#include <toolpath/fitting/SegmentFitter.h>

#include <toolpath/path/ContourSet.h>

#include <platform/Job.h>
#include <platform/StrideStop.h>

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>

namespace {

using toolpath::FitSegArc;
using toolpath::FitSegLine;
using toolpath::SegmentFitter;
using Points2 = std::vector<glm::dvec2>;

Points2 arcPoints(glm::dvec2 centre, double radius, double fromDeg, double stepDeg, int count)
{
    Points2 p;
    for (int k = 0; k < count; ++k) {
        const double a = (fromDeg + stepDeg * k) * 3.14159265358979323846 / 180.0;
        p.push_back(centre + radius * glm::dvec2(std::cos(a), std::sin(a)));
    }
    return p;
}

// The start and end of each piece, in order: the pieces must chain through the input.
std::vector<std::pair<glm::dvec2, glm::dvec2>> ends(const SegmentFitter::Result &r)
{
    std::vector<std::pair<glm::dvec2, glm::dvec2>> e;
    for (const auto &s : r) {
        if (const auto *line = dynamic_cast<const FitSegLine *>(s.get()))
            e.emplace_back(line->points.front(), line->points.back());
        else if (const auto *arc = dynamic_cast<const FitSegArc *>(s.get()))
            e.emplace_back(arc->start, arc->end);
    }
    return e;
}

TEST(SegmentFitter, ShortRunsStayOneLine)
{
    const Points2 four = arcPoints({0, 0}, 20, 0, 10, 4);
    const auto r = SegmentFitter::fit(four);
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0]->kind, 1);
    EXPECT_EQ(static_cast<const FitSegLine &>(*r[0]).points, four);
    EXPECT_TRUE(SegmentFitter::fit({}).empty());
}

TEST(SegmentFitter, FitsLinesAroundAnArcSharingTheirEnds)
{
    // A lead-in along +X to (20, 0), a clockwise quarter about the origin to (0, -20), a
    // lead-out along -Y: right-angle corners at both ends of the arc.
    Points2 path{{0, 0}, {10, 0}};
    const Points2 quarter = arcPoints({0, 0}, 20, 0, -2, 46);
    path.insert(path.end(), quarter.begin(), quarter.end());
    path.insert(path.end(), {{0, -30}, {0, -40}});
    const auto r = SegmentFitter::fit(path);
    ASSERT_EQ(r.size(), 3u);
    ASSERT_EQ(r[1]->kind, 2);
    const auto &arc = static_cast<const FitSegArc &>(*r[1]);
    EXPECT_TRUE(arc.clockwise);
    EXPECT_EQ(arc.start, quarter.front());
    EXPECT_EQ(arc.end, quarter.back());
    EXPECT_NEAR(arc.center.x, 0.0, 1e-3);
    EXPECT_NEAR(arc.center.y, 0.0, 1e-3);
    const auto e = ends(r);
    EXPECT_EQ(e.front().first, path.front());
    EXPECT_EQ(e.back().second, path.back());
    for (std::size_t k = 1; k < e.size(); ++k)
        EXPECT_EQ(e[k].first, e[k - 1].second) << k;
}

TEST(SegmentFitter, ClosedCircleIsOneWholeArc)
{
    Points2 circle = arcPoints({5, 5}, 10, 0, 2, 181);
    circle.back() = circle.front();
    const auto r = SegmentFitter::fit(circle);
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0]->kind, 2);
    const auto &arc = static_cast<const FitSegArc &>(*r[0]);
    EXPECT_FALSE(arc.clockwise);
    EXPECT_EQ(arc.start, arc.end);
}

namespace faithful {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTolerance = SegmentFitter::kArcTolerance;

double distanceToSegment(const glm::dvec2 &p, const glm::dvec2 &a, const glm::dvec2 &b)
{
    const glm::dvec2 ab = b - a;
    const double len2 = glm::dot(ab, ab);
    const double t = len2 > 0.0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    return glm::length(p - (a + t * ab));
}

double distanceToPolyline(const glm::dvec2 &p, const Points2 &line)
{
    double best = glm::length(p - line.front());
    for (std::size_t k = 1; k < line.size(); ++k)
        best = std::min(best, distanceToSegment(p, line[k - 1], line[k]));
    return best;
}

// The arc's points from start to end in its direction, about one every half degree.
Points2 sampleArc(const FitSegArc &arc)
{
    const glm::dvec2 a = arc.start - arc.center, b = arc.end - arc.center;
    const double r = glm::length(a);
    const double from = std::atan2(a.y, a.x);
    double sweep = std::atan2(b.y, b.x) - from;
    if (arc.clockwise)
        sweep = sweep >= 0.0 ? sweep - 2 * kPi : sweep;
    else
        sweep = sweep <= 0.0 ? sweep + 2 * kPi : sweep;
    const int n = std::max(2, int(std::fabs(sweep) * 360 / kPi));
    Points2 out;
    for (int k = 0; k <= n; ++k) {
        const double t = from + sweep * k / n;
        out.push_back(arc.center + r * glm::dvec2(std::cos(t), std::sin(t)));
    }
    return out;
}

double distanceToPieces(const glm::dvec2 &p, const SegmentFitter::Result &r)
{
    double best = std::numeric_limits<double>::infinity();
    for (const auto &s : r) {
        if (const auto *line = dynamic_cast<const FitSegLine *>(s.get()))
            best = std::min(best, distanceToPolyline(p, line->points));
        else if (const auto *arc = dynamic_cast<const FitSegArc *>(s.get()))
            best = std::min(best, distanceToPolyline(p, sampleArc(*arc)));
    }
    return best;
}

std::size_t arcCount(const SegmentFitter::Result &r)
{
    return std::size_t(std::count_if(r.begin(), r.end(), [](const auto &s) { return s->kind == 2; }));
}

// Both directions of the Hausdorff distance between the pieces and the input path: every input
// point within the tolerance of the pieces and every point of every arc within the tolerance of
// the input path's straight moves, however far apart its points lie on the circle. The pieces
// chain from the first input point to the last, and every arc's centre is finite.
void expectFaithful(const Points2 &input, const SegmentFitter::Result &r, const char *name)
{
    ASSERT_FALSE(r.empty()) << name;
    for (std::size_t k = 0; k < input.size(); ++k)
        EXPECT_LE(distanceToPieces(input[k], r), kTolerance + 1e-9) << name << " point " << k;
    for (const auto &s : r) {
        const auto *arc = dynamic_cast<const FitSegArc *>(s.get());
        if (!arc)
            continue;
        ASSERT_TRUE(std::isfinite(arc->center.x) && std::isfinite(arc->center.y)) << name;
        for (const glm::dvec2 &q : sampleArc(*arc))
            ASSERT_LE(distanceToPolyline(q, input), kTolerance + 1e-9)
                << name << " arc about (" << arc->center.x << ", " << arc->center.y << ")";
    }
    const auto e = ends(r);
    EXPECT_EQ(e.front().first, input.front()) << name;
    EXPECT_EQ(e.back().second, input.back()) << name;
    for (std::size_t k = 1; k < e.size(); ++k)
        EXPECT_EQ(e[k].first, e[k - 1].second) << name << " piece " << k;
}

Points2 ellipse(double a, double b, double stepDeg)
{
    Points2 p;
    for (double t = 0.0; t < 360.0 - 1e-9; t += stepDeg)
        p.emplace_back(a * std::cos(t * kPi / 180), b * std::sin(t * kPi / 180));
    p.push_back(p.front());
    return p;
}

// A regular polygon with each edge cut into parts: gentle corners, no arc anywhere.
Points2 polygon(int sides, double radius, int parts)
{
    Points2 p;
    for (int s = 0; s < sides; ++s) {
        const double a0 = 2 * kPi * s / sides, a1 = 2 * kPi * (s + 1) / sides;
        const glm::dvec2 c0 = radius * glm::dvec2(std::cos(a0), std::sin(a0));
        const glm::dvec2 c1 = radius * glm::dvec2(std::cos(a1), std::sin(a1));
        for (int k = 0; k < parts; ++k)
            p.push_back(c0 + (c1 - c0) * (double(k) / parts));
    }
    p.push_back(p.front());
    return p;
}

Points2 noisyArc(glm::dvec2 centre, double radius, double stepDeg, int count, double noise)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-noise, noise);
    Points2 p = arcPoints(centre, radius, 0, stepDeg, count);
    for (glm::dvec2 &q : p)
        q += glm::normalize(q - centre) * jitter(rng);
    return p;
}

Points2 spiral()
{
    Points2 p;
    for (int k = 0; k < 200; ++k) {
        const double t = k * 4.0 * kPi / 180.0;
        p.push_back((20.0 + 0.05 * k) * glm::dvec2(std::cos(t), std::sin(t)));
    }
    return p;
}

Points2 mixedFarAway()
{
    // Lines and arcs of both senses far from the origin, where float coordinates keep only
    // millimetre hundredths.
    const glm::dvec2 o(5000.0, -3000.0);
    Points2 p{o, o + glm::dvec2(10, 0)};
    for (const glm::dvec2 &q : arcPoints(o + glm::dvec2(10, 8), 8, -90, 6, 31))
        p.push_back(q);
    p.push_back(p.back() + glm::dvec2(-12, 0));
    const glm::dvec2 start = p.back();
    for (const glm::dvec2 &q : arcPoints(start + glm::dvec2(0, 5), 5, -90, -5, 37))
        p.push_back(q);
    return p;
}

TEST(SegmentFitter, OutputStaysWithinToleranceOfItsInput)
{
    struct Case
    {
        const char *name;
        Points2 points;
    };
    Points2 roundedSquare{{0, 0}, {20, 0}};
    for (const glm::dvec2 &q : arcPoints({20, 5}, 5, -90, 9, 11))
        roundedSquare.push_back(q);
    roundedSquare.push_back({25, 25});
    const Case cases[] = {
        {"ellipse 50 x 45 every 5 degrees", ellipse(50, 45, 5)},
        {"ellipse 50 x 40 every 2 degrees", ellipse(50, 40, 2)},
        {"20-gon, edges in four", polygon(20, 50, 4)},
        {"noisy circle", noisyArc({3, 4}, 30, 3, 100, 0.03)},
        {"spiral", spiral()},
        {"line, arc, line", roundedSquare},
        {"far from the origin", mixedFarAway()},
        {"circle R 50 every 10 degrees", arcPoints({0, 0}, 50, 0, 10, 37)},
        {"arc R 2500 every 0.1 degree", arcPoints({0, 0}, 2500, 0, 0.1, 60)},
    };
    for (const Case &c : cases)
        expectFaithful(c.points, SegmentFitter::fit(c.points), c.name);
}

TEST(SegmentFitter, ArcsOnlyWhereThePointsLieOnOne)
{
    const Points2 square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}};
    EXPECT_EQ(arcCount(SegmentFitter::fit(square)), 0u);
    EXPECT_EQ(arcCount(SegmentFitter::fit(polygon(20, 50, 4))), 0u);
    Points2 zigzag;
    for (int k = 0; k < 40; ++k)
        zigzag.emplace_back(k, (k % 2) * 0.05);
    EXPECT_EQ(arcCount(SegmentFitter::fit(zigzag)), 0u);
    // On a true circle the fit does find arcs.
    EXPECT_GE(arcCount(SegmentFitter::fit(ellipse(30, 30, 2))), 1u);
}

TEST(SegmentFitter, PointsThatAreNotNumbersAreNeverFitted)
{
    Points2 p = arcPoints({0, 0}, 20, 0, 5, 30);
    p[12].x = std::numeric_limits<double>::quiet_NaN();
    for (const auto &s : SegmentFitter::fit(p)) {
        if (const auto *arc = dynamic_cast<const FitSegArc *>(s.get())) {
            EXPECT_TRUE(std::isfinite(arc->center.x) && std::isfinite(arc->center.y));
            EXPECT_TRUE(std::isfinite(arc->start.x) && std::isfinite(arc->end.x));
        }
    }
}

TEST(ContourSet, BuildFitSegsSplitsAtArcEnds)
{
    // An arc from point 0, a straight tail: no line in front of the arc, one behind it.
    Points2 path = arcPoints({0, 0}, 20, 180, -2, 46);
    path.push_back(path.back() + glm::dvec2(0, -10));
    path.push_back(path.back() + glm::dvec2(0, -10));
    const auto r = toolpath::ContourSet::buildFitSegs(path);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]->kind, 2);
    EXPECT_EQ(r[1]->kind, 1);
    EXPECT_EQ(static_cast<const FitSegArc &>(*r[0]).start, path.front());
    expectFaithful(path, r, "arc then line");
}

// Answers yes from the ask (or read) after `quiet` on, never when negative; counts both.
class StopAfter : public JobContext
{
public:
    explicit StopAfter(long quiet) : m_quiet(quiet) {}
    bool cancelled() const override { return yes(asks); }
    bool stopRequested() const override { return yes(reads); }
    void progress(double, const QString & = QString()) override {}
    mutable long asks = 0;
    mutable long reads = 0;

private:
    bool yes(long &count) const { return ++count > m_quiet && m_quiet >= 0; }
    long m_quiet;
};

bool samePieces(const SegmentFitter::Result &a, const SegmentFitter::Result &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k]->kind != b[k]->kind)
            return false;
        if (const auto *line = dynamic_cast<const FitSegLine *>(a[k].get())) {
            if (line->points != static_cast<const FitSegLine &>(*b[k]).points)
                return false;
        } else {
            const auto &x = static_cast<const FitSegArc &>(*a[k]);
            const auto &y = static_cast<const FitSegArc &>(*b[k]);
            if (x.start != y.start || x.end != y.end || x.center != y.center
                || x.clockwise != y.clockwise)
                return false;
        }
    }
    return true;
}

// Runs of a million points: arcs of circles, straight rows, and rows broken by round corners.
Points2 millionOnCircles()
{
    Points2 p;
    for (int k = 0; k < 1000000; ++k) {
        const double a = 2 * kPi * double(k % 360) / 360.0;
        const double r = 20.0 + double(k / 360 % 10);
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return p;
}

Points2 millionInRows()
{
    Points2 p;
    for (int k = 0; k < 1000000; ++k) {
        const double x = double(k % 200) * 0.5;
        p.push_back({(k / 200) % 2 == 0 ? x : 99.5 - x, double(k / 200) * 0.1});
    }
    return p;
}

Points2 millionRoundedRows()
{
    Points2 p;
    for (int row = 0; p.size() < 1000000; ++row) {
        const double y = row * 4.0;
        for (int k = 0; k < 100; ++k)
            p.push_back({double(k), y});
        const Points2 turn = arcPoints({99.0, y + 2.0}, 2.0, -90, 3, 61);
        p.insert(p.end(), turn.begin() + 1, turn.end() - 1);
        for (int k = 99; k >= 0; --k)
            p.push_back({double(k), y + 4.0});
    }
    return p;
}

// The fit of one long run hears a Stop inside itself, asking or only reading as its stop was
// made: a Stop half way through its asks ends it there with nothing fitted, and without one
// its pieces are those of the fit that hears none.
TEST(SegmentFitter, TheFitOfALongRunStopsWithinAStride)
{
    const struct
    {
        const char *name;
        std::function<Points2()> points;
    } runs[] = {{"circles", millionOnCircles}, {"rows", millionInRows},
                {"rounded rows", millionRoundedRows}};
    for (const auto &run : runs) {
        const Points2 points = run.points();
        const SegmentFitter::Result plain = SegmentFitter::fit(points);
        for (const bool reading : {false, true}) {
            SCOPED_TRACE(std::string(run.name) + (reading ? ", reading" : ", asking"));
            auto make = [reading](const JobContext *job) {
                return reading ? SegmentFitter::Stop::reading(job) : SegmentFitter::Stop(job);
            };
            // A job that never says yes: its counts are how often the fit looks.
            StopAfter never(-1);
            SegmentFitter::Stop heard = make(&never);
            EXPECT_TRUE(samePieces(SegmentFitter::fit(points, heard), plain));
            const long looks = reading ? never.reads : never.asks;
            EXPECT_EQ(reading ? never.asks : never.reads, 0);
            ASSERT_GT(looks, 2);
            const long quiet = looks / 2;
            StopAfter stopped(quiet);
            SegmentFitter::Stop stop = make(&stopped);
            EXPECT_THROW(SegmentFitter::fit(points, stop), JobCancelled);
            // Heard at the look that said yes, with nothing looked at after it.
            EXPECT_EQ(reading ? stopped.reads : stopped.asks, quiet + 1);
        }
    }
}

TEST(ExtractPointRange, TakesBothEndsAndClampsToTheList)
{
    const Points2 p{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    EXPECT_EQ(toolpath::extractPointRange(p, 1, 2), (Points2{{1, 0}, {2, 0}}));
    EXPECT_EQ(toolpath::extractPointRange(p, 2, 9), (Points2{{2, 0}, {3, 0}}));
    EXPECT_TRUE(toolpath::extractPointRange(p, 4, 5).empty());
    EXPECT_TRUE(toolpath::extractPointRange(p, 2, 1).empty());
}

} // namespace faithful

} // namespace
