#include <toolpath/fitting/ArcFitter.h>
#include <toolpath/fitting/ArcGeometry.h>
#include <toolpath/fitting/SegmentFitter.h>

#include <platform/Job.h>

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using toolpath::ArcFitter;
using Points = ArcFitter::Points;

constexpr double kPi = 3.14159265358979323846;

// The groups of a fitted path in path order, as the program writer takes them piece by piece.
void forEachFitted(const Points &points, const ArcFitter::Kinds &kinds, double zLimit,
                   unsigned threads, const ArcFitter::FittedGroupVisitor &visit)
{
    ArcFitter::forEachFittedPiece(points, kinds, zLimit, threads, {},
                                  [&](toolpath::FittedPiece &piece) { piece.forEachGroup(visit); });
}

Points onCircle(double radius, double fromDeg, double stepDeg, int count, float z = 0.0f)
{
    Points p;
    for (int k = 0; k < count; ++k) {
        const double a = (fromDeg + stepDeg * k) * kPi / 180.0;
        p.emplace_back(static_cast<float>(radius * std::cos(a)),
                       static_cast<float>(radius * std::sin(a)), z);
    }
    return p;
}

TEST(CircleThroughPoints, GivesDirectionAndRejectsDegenerateInput)
{
    glm::vec3 c;
    double r = 0.0;
    toolpath::MoveType dir = toolpath::Noop_move;
    toolpath::circleThroughPoints({10, 0, 0}, {0, 10, 0}, {-10, 0, 0}, c, r, dir);
    EXPECT_NEAR(r, 10.0, 1e-9);
    EXPECT_EQ(dir, toolpath::Arc_move_ccw);
    toolpath::circleThroughPoints({-10, 0, 0}, {0, 10, 0}, {10, 0, 0}, c, r, dir);
    EXPECT_EQ(dir, toolpath::Arc_move_cw);
    toolpath::circleThroughPoints({0, 0, 0}, {1, 1, 0}, {2, 2, 0}, c, r, dir);
    EXPECT_EQ(r, 0.0);
    EXPECT_EQ(dir, toolpath::Noop_move);
    const Points big = onCircle(2000.5, 0, 1, 3);
    toolpath::circleThroughPoints(big[0], big[1], big[2], c, r, dir);
    EXPECT_EQ(r, 0.0);
}

// The turn and step tests compare squares and take the square roots only near a bound; on both
// sides of each bound, float by float, they must answer as the roots do.
TEST(ArcGeometry, SquaredTestsAnswerAsTheRootsAtTheirBounds)
{
    auto gentleByRoots = [](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
        const glm::dvec3 u = glm::dvec3(b) - glm::dvec3(a), v = glm::dvec3(c) - glm::dvec3(b);
        return glm::dot(u, v) / (glm::length(u) * glm::length(v)) > 0.8660254;
    };
    const glm::vec3 a(0.0f), b(10.0f, 0.0f, 0.0f);
    const double cosine = 0.8660254;
    float x = static_cast<float>(10.0 + 5.0 * cosine / std::sqrt(1.0 - cosine * cosine));
    for (int k = 0; k < 200; ++k)
        x = std::nextafter(x, 0.0f);
    int gentle = 0;
    for (int k = 0; k < 400; ++k, x = std::nextafter(x, 100.0f)) {
        const glm::vec3 c(x, 5.0f, 0.0f);
        ASSERT_EQ(toolpath::isGentleTurn(a, b, c), gentleByRoots(a, b, c)) << "x " << x;
        gentle += gentleByRoots(a, b, c) ? 1 : 0;
    }
    EXPECT_GT(gentle, 0);
    EXPECT_LT(gentle, 400);

    auto unevenByRoots = [](glm::vec3 p, glm::vec3 q, glm::vec3 r) {
        const double lu = glm::length(glm::dvec3(q) - glm::dvec3(p));
        const double lv = glm::length(glm::dvec3(r) - glm::dvec3(q));
        return lu > 4.0 * lv || lv > 4.0 * lu;
    };
    float step = 4.0f;
    for (int k = 0; k < 50; ++k)
        step = std::nextafter(step, 0.0f);
    int uneven = 0;
    for (int k = 0; k < 100; ++k, step = std::nextafter(step, 8.0f)) {
        // The long step first, then last.
        const glm::vec3 first[3] = {{0, 0, 0}, {step, 0, 0}, {step + 1.0f, 0, 0}};
        const glm::vec3 last[3] = {{0, 0, 0}, {1, 0, 0}, {1.0f + step, 0, 0}};
        for (const glm::vec3 *t : {first, last}) {
            ASSERT_EQ(toolpath::hasUnevenSteps(t[0], t[1], t[2]), unevenByRoots(t[0], t[1], t[2]))
                << "step " << step;
            uneven += unevenByRoots(t[0], t[1], t[2]) ? 1 : 0;
        }
    }
    EXPECT_GT(uneven, 0);
    EXPECT_LT(uneven, 200);
}

TEST(ArcFitter, FitsQuarterCircleAsOneArc)
{
    // A degree apart: the chords keep within a hundredth of the circle.
    const auto segments = ArcFitter::fitArcs(onCircle(50, 0, 1, 91), toolpath::kPlanarZLimit);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].path_type, toolpath::Arc_move_ccw);
    EXPECT_EQ(segments[0].arc_start_index, 0u);
    EXPECT_EQ(segments[0].arc_end_index, 90u);
    EXPECT_NEAR(segments[0].arc_radius, 50.0, 1e-3);
}

TEST(ArcFitter, KeepsHugeCirclesAndSquaresAsPolylines)
{
    const auto huge = ArcFitter::fitArcs(onCircle(2500, 0, 10, 10), toolpath::kPlanarZLimit);
    ASSERT_EQ(huge.size(), 1u);
    EXPECT_EQ(huge[0].path_type, toolpath::Linear_move);
    EXPECT_EQ(huge[0].polyline_point.size(), 10u);
    const Points square{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    const auto runs = ArcFitter::fitArcs(square, toolpath::kPlanarZLimit);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].polyline_point.size(), 5u);
}

TEST(ArcFitter, FitsHelixOnlyWithinTheZLimit)
{
    Points helix = onCircle(10, 0, 2, 30);
    for (std::size_t k = 0; k < helix.size(); ++k)
        helix[k].z = -0.1f * static_cast<float>(k);
    const auto planar = ArcFitter::fitArcs(helix, toolpath::kPlanarZLimit);
    for (const auto &s : planar)
        EXPECT_EQ(s.path_type, toolpath::Linear_move);
    const auto helical = ArcFitter::fitArcs(helix, 2.0);
    ASSERT_FALSE(helical.empty());
    ASSERT_TRUE(toolpath::isArc(helical[0]));
    EXPECT_LT(std::fabs(helical[0].arc_end_point.z - helical[0].arc_start_point.z), 1.0f);
}

TEST(ArcFitter, SplitsPathAtKindAndLevelChanges)
{
    const toolpath::MoveKind cut = toolpath::MoveKind::Cut, travel = toolpath::MoveKind::Rapid;
    // A travel segment, then a ramp and a level stretch, as segment pairs.
    const Points points{{0, 0, 5}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0},
                        {2, 0, 0}, {3, 0, 0}};
    const ArcFitter::Kinds kinds{travel, travel, cut, cut, cut, cut, cut, cut};
    std::vector<Points> groups;
    std::vector<std::vector<toolpath::ArcFitterSegment>> fitted;
    const auto keep = [&](toolpath::ListView<glm::vec3> group,
                          toolpath::ListView<toolpath::MoveKind>,
                          std::vector<toolpath::ArcFitterSegment> &segments) {
        groups.emplace_back(group.data(), group.data() + group.size());
        fitted.push_back(segments);
    };
    forEachFitted(points, kinds, toolpath::kPlanarZLimit, 1, keep);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].size(), 2u);
    EXPECT_EQ(groups[1], (Points{{0, 0, 1}, {1, 0, 0}}));
    EXPECT_EQ(groups[2], (Points{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
    EXPECT_TRUE(fitted[0].empty());
    EXPECT_FALSE(fitted[2].empty());

    groups.clear();
    forEachFitted(Points(3), ArcFitter::Kinds(3), toolpath::kPlanarZLimit, 1, keep);
    EXPECT_TRUE(groups.empty());
}

// A pocket ring cut from its second point round to its start: joining its arcs fits a circle
// through two points on opposite sides. That is routine work; a line on the error stream each
// time flooded the log of every pocket and cost a write each.
TEST(ArcFitter, FitsPocketRingsSilently)
{
    std::vector<glm::dvec2> ring;
    for (int k = 1; k <= 48; ++k) {
        const double a = 2.0 * kPi * k / 48;
        ring.emplace_back(100.0f + 3.0f * static_cast<float>(std::cos(a)),
                          100.0f + 3.0f * static_cast<float>(std::sin(a)));
    }
    std::ostringstream errors;
    std::streambuf *const saved = std::cerr.rdbuf(errors.rdbuf());
    const auto pieces = toolpath::SegmentFitter::fit(ring);
    std::cerr.rdbuf(saved);
    EXPECT_FALSE(pieces.empty());
    EXPECT_EQ(errors.str(), "");
}

// How far the fitted arcs stray from the polyline they replace, sampled every tenth of a degree
// against every straight move of the input.
double worstStray(const Points &p, const std::vector<toolpath::ArcFitterSegment> &segments)
{
    auto toPath = [&p](double x, double y) {
        double best = 1e9;
        for (std::size_t k = 0; k + 1 < p.size(); ++k) {
            const glm::dvec2 a(p[k]), b(p[k + 1]), q(x, y);
            const glm::dvec2 ab = b - a;
            const double len2 = glm::dot(ab, ab);
            const double t = len2 > 0.0 ? std::clamp(glm::dot(q - a, ab) / len2, 0.0, 1.0) : 0.0;
            best = std::min(best, glm::length(q - (a + t * ab)));
        }
        return best;
    };
    double worst = 0.0;
    for (const toolpath::ArcFitterSegment &s : segments) {
        if (!toolpath::isArc(s))
            continue;
        const glm::dvec2 c(s.arc_center), a = glm::dvec2(s.arc_start_point) - c,
                                          b = glm::dvec2(s.arc_end_point) - c;
        const double r = glm::length(a), from = std::atan2(a.y, a.x);
        double sweep = std::atan2(b.y, b.x) - from;
        if (s.path_type == toolpath::Arc_move_cw && sweep >= 0.0)
            sweep -= 2 * kPi;
        else if (s.path_type == toolpath::Arc_move_ccw && sweep <= 0.0)
            sweep += 2 * kPi;
        const int n = std::max(2, int(std::fabs(sweep) * 1800 / kPi));
        for (int k = 0; k <= n; ++k) {
            const double t = from + sweep * k / n;
            worst = std::max(worst, toPath(c.x + r * std::cos(t), c.y + r * std::sin(t)));
        }
    }
    return worst;
}

// The fitter's circles may stray from their points by a share of the radius; the arcs it
// hands out keep within a hundredth of the path, as the pocket's walls need (polygon-concave's
// star: an arc of radius 44.66 across two of its sides cut 1.3 mm into the wall).
TEST(ArcFitter, ArcsKeepWithinAHundredthOfThePath)
{
    const double corner = 26.6 * kPi / 180.0;
    Points star{{0, 0, 0}, {20, 0, 0}};
    star.emplace_back(20 + 20 * std::cos(corner), 20 * std::sin(corner), 0);
    star.emplace_back(20 + 20 * std::cos(corner) + 20 * std::cos(2 * corner),
                      20 * std::sin(corner) + 20 * std::sin(2 * corner), 0);
    Points closedCoarse = onCircle(20, 0, 10, 37);
    closedCoarse.back() = closedCoarse.front();
    struct Case
    {
        const char *name;
        Points points;
    };
    const Case cases[] = {
        {"sides 20 mm long at 26.6 degree corners", star},
        {"circle R 50 every 10 degrees", onCircle(50, 0, 10, 37)},
        {"closed circle R 20 every 10 degrees", closedCoarse},
        {"circle R 500 every 3 degrees", onCircle(500, 0, 3, 40)},
        {"circle R 50 every degree", onCircle(50, 0, 1, 120)},
    };
    for (const Case &c : cases) {
        const auto segments = ArcFitter::fitArcs(c.points, toolpath::kPlanarZLimit);
        EXPECT_LE(worstStray(c.points, segments), toolpath::kArcPathTolerance + 1e-4) << c.name;
    }
    // Where the points are close enough the arcs stay.
    const auto fine = ArcFitter::fitArcs(onCircle(50, 0, 1, 120), toolpath::kPlanarZLimit);
    ASSERT_EQ(fine.size(), 1u);
    EXPECT_TRUE(toolpath::isArc(fine[0]));
}

TEST(ArcFitter, ClosedCircleBecomesWholeCircleArc)
{
    Points circle = onCircle(20, 0, 2, 181);
    circle.back() = circle.front();
    const auto segments = ArcFitter::fitArcs(circle, toolpath::kPlanarZLimit);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_TRUE(toolpath::isWholeCircle(segments[0]));
}

// A ring cut three times over in one chain closes on its start at its thirds too, so no circle
// runs through them: the loops are still cut, as their points, not dropped.
TEST(ArcFitter, CircleTracedThreeTimesIsNotDropped)
{
    const Points once = onCircle(20, 0, 4, 90);
    Points thrice;
    for (int k = 0; k < 3; ++k)
        thrice.insert(thrice.end(), once.begin(), once.end());
    thrice.push_back(once.front());
    const auto segments = ArcFitter::fitArcs(thrice, toolpath::kPlanarZLimit);
    // Every step of the path is covered: the turns the segments make add up to three.
    double turned = 0.0;
    for (const toolpath::ArcFitterSegment &s : segments) {
        if (toolpath::isWholeCircle(s)) {
            turned += 360.0;
            continue;
        }
        std::vector<glm::vec3> along = s.polyline_point;
        if (toolpath::isArc(s))
            along = {s.arc_start_point, s.arc_end_point};
        for (std::size_t i = 1; i < along.size(); ++i) {
            const double a = std::atan2(along[i - 1].y, along[i - 1].x);
            const double b = std::atan2(along[i].y, along[i].x);
            double d = (b - a) * 180.0 / kPi;
            while (d < 0.0)
                d += 360.0;
            turned += d;
        }
    }
    EXPECT_NEAR(turned, 3 * 360.0, 1.0);
}

} // namespace

namespace {

toolpath::ArcFitterSegment arcOf(double radius, double fromDeg, double toDeg,
                                 toolpath::MoveType direction, std::uint64_t firstIndex,
                                 std::uint64_t lastIndex, glm::vec3 centre = glm::vec3(0.0f))
{
    const Points ends = onCircle(radius, fromDeg, toDeg - fromDeg, 2);
    toolpath::ArcFitterSegment s;
    s.path_type = direction;
    s.arc_start_point = ends[0] + centre;
    s.arc_end_point = ends[1] + centre;
    s.arc_center = centre;
    s.arc_radius = radius;
    s.arc_start_index = firstIndex;
    s.arc_end_index = lastIndex;
    return s;
}

toolpath::ArcFitterSegment runOf(Points points)
{
    toolpath::ArcFitterSegment s;
    s.path_type = toolpath::Linear_move;
    s.polyline_point = std::move(points);
    return s;
}

TEST(MergeArcs, JoinsArcsOfOneCircleIntoOne)
{
    using toolpath::Arc_move_ccw;
    const std::vector<toolpath::ArcFitterSegment> in{
        arcOf(50, 0, 30, Arc_move_ccw, 0, 3), arcOf(50.2, 30, 60, Arc_move_ccw, 3, 6),
        arcOf(50, 60, 90, Arc_move_ccw, 6, 9)};
    const auto out = ArcFitter::mergeArcs(in);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].path_type, Arc_move_ccw);
    EXPECT_EQ(out[0].arc_start_point, in[0].arc_start_point);
    EXPECT_EQ(out[0].arc_end_point, in[2].arc_end_point);
    EXPECT_EQ(out[0].arc_start_index, 0u);
    EXPECT_EQ(out[0].arc_end_index, 9u);
    // The joined circle runs through the run's ends, not the first arc's circle.
    EXPECT_NEAR(out[0].arc_radius, 50.0, 1e-3);
    EXPECT_NEAR(glm::length(out[0].arc_center), 0.0f, 1e-3f);
}

TEST(MergeArcs, KeepsArcsThatAreNotOnOneCircle)
{
    using toolpath::Arc_move_ccw;
    using toolpath::Arc_move_cw;
    struct Case
    {
        const char *name;
        std::vector<toolpath::ArcFitterSegment> in;
    };
    toolpath::ArcFitterSegment helix = arcOf(50, 30, 60, Arc_move_ccw, 3, 6);
    helix.arc_end_point.z = -1.0f;
    const Case cases[] = {
        {"other radius", {arcOf(50, 0, 30, Arc_move_ccw, 0, 3), arcOf(51, 30, 60, Arc_move_ccw, 3, 6)}},
        {"other centre",
         {arcOf(50, 0, 30, Arc_move_ccw, 0, 3),
          arcOf(50, 30, 60, Arc_move_ccw, 3, 6, glm::vec3(0.6f, 0.0f, 0.0f))}},
        {"other direction", {arcOf(50, 0, 30, Arc_move_ccw, 0, 3), arcOf(50, 30, 60, Arc_move_cw, 3, 6)}},
        {"helical", {arcOf(50, 0, 30, Arc_move_ccw, 0, 3), helix}},
        {"run between",
         {arcOf(50, 0, 30, Arc_move_ccw, 0, 3), runOf(onCircle(50, 30, 1, 2)),
          arcOf(50, 31, 60, Arc_move_ccw, 4, 7)}},
    };
    for (const Case &c : cases) {
        const auto out = ArcFitter::mergeArcs(c.in);
        ASSERT_EQ(out.size(), c.in.size()) << c.name;
        for (std::size_t k = 0; k < out.size(); ++k) {
            EXPECT_EQ(out[k].arc_end_point, c.in[k].arc_end_point) << c.name;
            EXPECT_EQ(out[k].arc_radius, c.in[k].arc_radius) << c.name;
        }
    }
}

TEST(MergeArcs, ClosedRunKeepsTheFirstCircle)
{
    using toolpath::Arc_move_cw;
    std::vector<toolpath::ArcFitterSegment> in{arcOf(20, 0, -180, Arc_move_cw, 0, 18),
                                               arcOf(20, -180, -360, Arc_move_cw, 18, 36)};
    in[1].arc_end_point = in[0].arc_start_point;
    const auto out = ArcFitter::mergeArcs(in);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(toolpath::isWholeCircle(out[0]));
    EXPECT_EQ(out[0].arc_radius, 20.0);
    EXPECT_EQ(out[0].arc_center, glm::vec3(0.0f));
}

TEST(MergeArcs, LeavesRunWithoutACircleThroughItsEndsUnmerged)
{
    // Records on one circle by centre and radius whose three defining points are collinear:
    // joining them would give an arc of radius 0.
    using toolpath::Arc_move_ccw;
    std::vector<toolpath::ArcFitterSegment> in{arcOf(50, 0, 30, Arc_move_ccw, 0, 3),
                                               arcOf(50, 30, 60, Arc_move_ccw, 3, 6)};
    in[0].arc_start_point = glm::vec3(0, 0, 0);
    in[0].arc_end_point = in[1].arc_start_point = glm::vec3(1, 1, 0);
    in[1].arc_end_point = glm::vec3(2, 2, 0);
    const auto out = ArcFitter::mergeArcs(in);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].arc_radius, 50.0);
    EXPECT_EQ(out[0].arc_end_point, glm::vec3(1, 1, 0));
    EXPECT_EQ(out[1].arc_end_point, glm::vec3(2, 2, 0));
}

TEST(SimplifyPolyline, DropsOnlyPointsWithinTheTolerance)
{
    struct Case
    {
        const char *name;
        Points in;
        Points expected;
    };
    const Case cases[] = {
        {"collinear", {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, {{0, 0, 0}, {10, 0, 0}}},
        {"kept 0.011 off", {{0, 0, 0}, {5, 0.011f, 0}, {10, 0, 0}},
         {{0, 0, 0}, {5, 0.011f, 0}, {10, 0, 0}}},
        {"dropped 0.009 off", {{0, 0, 0}, {5, 0.009f, 0}, {10, 0, 0}}, {{0, 0, 0}, {10, 0, 0}}},
        {"two points", {{0, 0, 0}, {1, 1, 1}}, {{0, 0, 0}, {1, 1, 1}}},
        {"one point", {{1, 2, 3}}, {}},
        {"corner kept", {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 5, 0}, {10, 10, 0}},
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ArcFitter::simplifyPolyline(c.in, 0.01), c.expected) << c.name;
}

TEST(SimplifyPolyline, EveryDroppedPointLiesNearTheResult)
{
    const Points wave = [] {
        Points p;
        for (int k = 0; k <= 400; ++k)
            p.emplace_back(0.05f * k, static_cast<float>(std::sin(0.05 * k)), 0.0f);
        return p;
    }();
    const Points out = ArcFitter::simplifyPolyline(wave, 0.01);
    ASSERT_GE(out.size(), 2u);
    EXPECT_LT(out.size(), wave.size());
    EXPECT_EQ(out.front(), wave.front());
    EXPECT_EQ(out.back(), wave.back());
    std::size_t at = 0;
    for (const glm::vec3 &p : wave) {
        while (at + 1 < out.size() && p.x > out[at + 1].x)
            ++at;
        const std::size_t next = std::min(at + 1, out.size() - 1);
        EXPECT_LE(std::sqrt(toolpath::segmentDistanceSquared(p, out[at], out[next])), 0.0101f)
            << p.x;
    }
}

} // namespace

namespace {

// A large segment-pair path of many toolpath pieces: rings, noisy arcs, ramps, zig-zags,
// repeated points and travel between them, and one long piece that spans many thousand points.
void largeMixedPath(Points &points, ArcFitter::Kinds &kinds)
{
    const toolpath::MoveKind cut = toolpath::MoveKind::Cut;
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    glm::vec3 at(0.0f, 0.0f, 5.0f);
    auto move = [&](glm::vec3 to, toolpath::MoveKind kind) {
        points.push_back(at);
        points.push_back(to);
        kinds.push_back(kind);
        kinds.push_back(kind);
        at = to;
    };
    for (int piece = 0; points.size() < 400000; ++piece) {
        const float z = -0.5f * static_cast<float>(piece % 7);
        move({at.x, at.y, 5.0f}, toolpath::MoveKind::Retract);
        move({float(100.0 * next()), float(100.0 * next()), 5.0f}, toolpath::MoveKind::Rapid);
        move({at.x, at.y, z}, toolpath::MoveKind::Plunge);
        const int steps = piece == 3 ? 60000 : 5 + int(300.0 * next());
        const double radius = 0.5 + 40.0 * next(), noise = next() < 0.5 ? 0.0 : 0.01 * next();
        const double cx = at.x - radius, cy = at.y;
        for (int k = 1; k <= steps; ++k) {
            const int shape = (k / 50 + piece) % 5;
            if (shape == 0 && k % 17 == 0) {
                move(at, cut); // a repeated point
            } else if (shape == 1) {
                move({at.x + 0.1f, at.y + 0.05f * float(k % 3), at.z - 0.01f}, cut); // ramp
            } else if (shape == 2) {
                move({at.x + float(next() - 0.5), at.y + float(next() - 0.5), at.z}, cut);
            } else {
                const double a = 2.0 * kPi * k / 97.0;
                const double r = radius + noise * (next() - 0.5);
                move({float(cx + r * std::cos(a)), float(cy + r * std::sin(a)), at.z}, cut);
            }
        }
    }
}

struct SeenGroup
{
    Points points;
    ArcFitter::Kinds kinds;
    std::vector<toolpath::ArcFitterSegment> segments;
};

void expectSameSegments(const std::vector<toolpath::ArcFitterSegment> &a,
                        const std::vector<toolpath::ArcFitterSegment> &b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].path_type, b[i].path_type);
        EXPECT_EQ(a[i].arc_start_point, b[i].arc_start_point);
        EXPECT_EQ(a[i].arc_end_point, b[i].arc_end_point);
        EXPECT_EQ(a[i].arc_center, b[i].arc_center);
        EXPECT_EQ(a[i].arc_radius, b[i].arc_radius);
        EXPECT_EQ(a[i].arc_start_index, b[i].arc_start_index);
        EXPECT_EQ(a[i].arc_end_index, b[i].arc_end_index);
        EXPECT_EQ(a[i].polyline_point, b[i].polyline_point);
    }
}

} // namespace

// Fitting ahead on helper threads cuts the path into pieces at the starts of its toolpath
// pieces; the groups, their order and every fitted segment must be those of the plain walk.
TEST(ArcFitter, FittedGroupsAreTheSameOnAnyNumberOfThreads)
{
    Points points;
    ArcFitter::Kinds kinds;
    largeMixedPath(points, kinds);

    std::vector<SeenGroup> plain;
    ArcFitter::forEachGroup(points, kinds, [&](toolpath::ListView<glm::vec3> group,
                                               toolpath::ListView<toolpath::MoveKind> groupKinds) {
        SeenGroup seen;
        seen.points.assign(group.data(), group.data() + group.size());
        seen.kinds.assign(groupKinds.data(), groupKinds.data() + groupKinds.size());
        if (!toolpath::isTravel(groupKinds[0]))
            seen.segments = ArcFitter::fitArcs(group, 2.0);
        plain.push_back(std::move(seen));
    });
    ASSERT_GT(plain.size(), 1000u);

    for (unsigned threads : {1u, 3u, 8u}) {
        SCOPED_TRACE(threads);
        std::size_t at = 0;
        forEachFitted(
            points, kinds, 2.0, threads,
            [&](toolpath::ListView<glm::vec3> group,
                toolpath::ListView<toolpath::MoveKind> groupKinds,
                std::vector<toolpath::ArcFitterSegment> &segments) {
                ASSERT_LT(at, plain.size());
                const SeenGroup &want = plain[at++];
                EXPECT_EQ(Points(group.data(), group.data() + group.size()), want.points);
                EXPECT_EQ(ArcFitter::Kinds(groupKinds.data(), groupKinds.data() + groupKinds.size()),
                          want.kinds);
                expectSameSegments(segments, want.segments);
            });
        EXPECT_EQ(at, plain.size());
    }
}

// A visitor that throws ends the walk with its exception while helpers are still fitting.
TEST(ArcFitter, FittedGroupWalkPassesTheVisitorsExceptionOn)
{
    Points points;
    ArcFitter::Kinds kinds;
    largeMixedPath(points, kinds);
    int seen = 0;
    EXPECT_THROW(
        forEachFitted(points, kinds, toolpath::kPlanarZLimit, 4,
                      [&](toolpath::ListView<glm::vec3>, toolpath::ListView<toolpath::MoveKind>,
                          std::vector<toolpath::ArcFitterSegment> &) {
                          if (++seen == 100)
                              throw std::runtime_error("stop");
                      }),
        std::runtime_error);
    EXPECT_EQ(seen, 100);
}

// Counts the Stop reads the fit's helpers make once take has thrown: each read is a few
// thousand points fitted to no use. Each such read also lingers a moment, so that a loaded
// machine's slow unwinding on the taking thread cannot pass for helpers that fit on.
class ReadsAfterThrow : public JobContext
{
public:
    bool cancelled() const override { return false; }
    bool stopRequested() const override
    {
        if (thrown) {
            ++reads;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    void progress(double, const QString & = QString()) override {}

    std::atomic<bool> thrown{false};
    mutable std::atomic<int> reads{0};
};

TEST(ArcFitter, TakeThatThrowsDropsTheLongChainsInFlight)
{
    // A short first chain, then a spiral of a million points: the spiral starts in the second
    // piece, whose helper fits it to its end while the first piece is taken.
    Points points;
    ArcFitter::Kinds kinds;
    glm::vec3 at(0.0f, 0.0f, 0.0f);
    auto move = [&](glm::vec3 to, toolpath::MoveKind kind) {
        points.push_back(at);
        points.push_back(to);
        kinds.push_back(kind);
        kinds.push_back(kind);
        at = to;
    };
    for (int k = 0; k < 20000; ++k)
        move({0.01f * float(k), 0.0f, 0.0f}, toolpath::MoveKind::Cut);
    move({50.0f, 0.0f, 0.0f}, toolpath::MoveKind::Rapid);
    constexpr int kSpiral = 1000000;
    for (int k = 0; k < kSpiral; ++k) {
        const double a = 0.002 * k, r = 5.0 + 0.00002 * k;
        move({float(50.0 + r * std::cos(a) - 5.0), float(r * std::sin(a)), 0.0f},
             toolpath::MoveKind::Cut);
    }
    ReadsAfterThrow job;
    EXPECT_THROW(ArcFitter::forEachFittedPiece(
                     points, kinds, toolpath::kPlanarZLimit, 4, {},
                     [&](toolpath::FittedPiece &) {
                         job.thrown = true;
                         throw std::runtime_error("take");
                     },
                     &job),
                 std::runtime_error);
    // Fitted to its end, the spiral reads Stop some 240 times after the throw; dropped, once or
    // twice per helper before it sees the pieces are dropped. Half the whole leaves the taking
    // thread a quarter of a second to unwind.
    EXPECT_LT(job.reads.load(), 120);
}
