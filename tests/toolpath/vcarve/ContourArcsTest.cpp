#include <toolpath/vcarve/internal/ContourArcs.h>
#include <toolpath/vcarve/internal/ArcRecognition.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

// Named: unity batches share one translation unit between the test files.
namespace contourarcstest {

using Ids = std::vector<std::int32_t>;
using toolpath::MedialAxisOptions;

constexpr double kPi = 3.14159265358979323846;

// Points on a circle from `from` to `to` degrees in `segments` equal steps, both ends included.
Clip::PathD arcPoints(double cx, double cy, double r, double from, double to, int segments)
{
    Clip::PathD points;
    for (int i = 0; i <= segments; ++i) {
        const double a = (from + (to - from) * i / segments) * kPi / 180.0;
        points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return points;
}

Clip::PathD regularPolygon(double r, int sides, double rx = -1.0)
{
    Clip::PathD points;
    for (int i = 0; i < sides; ++i) {
        const double a = 2.0 * kPi * i / sides;
        points.push_back({(rx < 0.0 ? r : rx) * std::cos(a), r * std::sin(a)});
    }
    return points;
}

void append(Clip::PathD &to, const Clip::PathD &points)
{
    to.insert(to.end(), points.begin(), points.end());
}

Ids recognize(const Clip::PathD &points, std::int32_t &counter,
              const MedialAxisOptions &options = MedialAxisOptions())
{
    return toolpath::recognizeContourArcs(points, options, counter);
}

TEST(ContourArcs, PolygonisedCircleIsOneArcVerifiedInHalves)
{
    for (const int sides : {36, 72}) {
        std::int32_t counter = 3;
        const Ids ids = recognize(regularPolygon(sides == 36 ? 50.0 : 10.0, sides), counter);
        EXPECT_EQ(ids, Ids(static_cast<std::size_t>(sides), 3)) << sides;
        EXPECT_EQ(counter, 4) << sides;
    }
}

TEST(ContourArcs, ShapesWithoutArcsKeepEveryIdFreeAndTheCounter)
{
    MedialAxisOptions off;
    off.arc_fitting = false;
    const std::vector<std::pair<Clip::PathD, MedialAxisOptions>> cases = {
        {{{0, 0}, {5, 0}, {5, 5}, {0, 5}}, MedialAxisOptions()},
        {{{0, 0}, {5, 0}, {2, 3}}, MedialAxisOptions()},
        // Three points of a circle are too few even where they would turn gently.
        {arcPoints(0, 0, 50, 0, 20, 2), MedialAxisOptions()},
        {{}, MedialAxisOptions()},
        {regularPolygon(50, 36), off},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::int32_t counter = 7;
        const Ids ids = recognize(cases[i].first, counter, cases[i].second);
        EXPECT_EQ(ids, Ids(cases[i].first.size(), -1)) << i;
        EXPECT_EQ(counter, 7) << i;
    }
}

TEST(ContourArcs, ForcedVariantRecognisesWithArcFittingOffAndCountsFromZero)
{
    MedialAxisOptions off;
    off.arc_fitting = false;
    EXPECT_EQ(toolpath::recognizeContourArcsAlways(regularPolygon(50, 36), off), Ids(36, 0));
}

// A 40 x 30 rectangle whose corners are fillets of radius 3 in 8 segments: each corner gets its
// own id in contour order, the long sides none, and the counter advances once per corner.
TEST(ContourArcs, FilletedRectangleGetsOneIdPerCorner)
{
    Clip::PathD points;
    append(points, arcPoints(37, 3, 3, -90, 0, 8));
    append(points, arcPoints(37, 27, 3, 0, 90, 8));
    append(points, arcPoints(3, 27, 3, 90, 180, 8));
    append(points, arcPoints(3, 3, 3, 180, 270, 8));
    ASSERT_EQ(points.size(), 36u);
    std::int32_t counter = 5;
    const Ids ids = recognize(points, counter);
    Ids expected;
    for (std::int32_t corner = 0; corner < 4; ++corner) {
        expected.insert(expected.end(), 8, 5 + corner);
        expected.push_back(-1); // the straight side to the next corner
    }
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(counter, 9);
}

// Two arcs of 9 ten-degree steps meet tangentially, and three long sides close the contour:
// an S-curve whose turn sign changes, and arcs of radius 10 and 20 turning the same way, whose
// circles differ. Either way the first run ends where the second arc starts.
TEST(ContourArcs, TangentArcsOfAnotherTurnOrCircleGetTwoIds)
{
    struct Case
    {
        const char *name;
        Clip::PathD second; // its first point is the end of the first arc
        Clip::PathD closing;
    };
    const std::vector<Case> cases = {
        {"S-curve", arcPoints(20, 0, 10, 180, 90, 9), {{20, -30}, {0, -30}}},
        {"radii 10 and 20", arcPoints(-10, 0, 20, 0, 90, 9), {{-10, -30}, {0, -30}}},
    };
    for (const Case &c : cases) {
        Clip::PathD points = arcPoints(0, 0, 10, -90, 0, 9);
        points.insert(points.end(), c.second.begin() + 1, c.second.end());
        append(points, c.closing);
        std::int32_t counter = 0;
        Ids expected(9, 0);
        expected.insert(expected.end(), 9, 1);
        expected.insert(expected.end(), 3, -1);
        EXPECT_EQ(recognize(points, counter), expected) << c.name;
        EXPECT_EQ(counter, 2) << c.name;
    }
}

// Three 8-degree steps sweep 24 degrees, short of the 30 an arc needs; five sweep 40.
TEST(ContourArcs, ShortSweepIsRejected)
{
    for (const int steps : {3, 5}) {
        Clip::PathD points = arcPoints(0, 0, 20, 0, 8.0 * steps, steps);
        points.push_back({0, 0});
        std::int32_t counter = 0;
        const Ids ids = recognize(points, counter);
        Ids expected(points.size(), -1);
        if (steps == 5)
            std::fill(expected.begin(), expected.begin() + steps, 0);
        EXPECT_EQ(ids, expected) << steps;
        EXPECT_EQ(counter, steps == 5 ? 1 : 0) << steps;
    }
}

// Dropping one vertex of a 36-gon leaves a side longer than arc_fitting_length: the run stops
// at it, and the other 34 sides stay one arc.
TEST(ContourArcs, LongSegmentSplitsTheRun)
{
    Clip::PathD points = regularPolygon(50, 36);
    points.erase(points.begin() + 10);
    std::int32_t counter = 0;
    const Ids ids = recognize(points, counter);
    ASSERT_EQ(ids.size(), 35u);
    EXPECT_EQ(ids[9], -1);
    EXPECT_EQ(std::set<std::int32_t>(ids.begin(), ids.end()), (std::set<std::int32_t>{-1, 0}));
    EXPECT_EQ(counter, 1);
}

// With a loose circle tolerance every vertex circle of a 50 x 49 ellipse is compatible, but the
// points stray 0.2 from the circle through the first, middle and last: rejected. A 50 x 49.9
// ellipse strays 0.02 and is one arc.
TEST(ContourArcs, PointsStrayingFromTheRunCircleAreRejected)
{
    MedialAxisOptions loose;
    loose.arc_fitting_tolerance = 5.0;
    std::int32_t counter = 0;
    EXPECT_EQ(recognize(regularPolygon(49, 72, 50), counter, loose), Ids(72, -1));
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(recognize(regularPolygon(49.9, 72, 50), counter, loose), Ids(72, 0));
    EXPECT_EQ(counter, 1);
}

// A densely sampled shallow arc fails verification from every start vertex; each failure
// regrows the whole run, so without a bound the work grows with the square of the points.
TEST(ContourArcs, WorkStaysLinearOnALongShallowRun)
{
    const int segments = 3000;
    const Clip::PathD points = arcPoints(0, 0, 5, 0, 20, segments);
    std::int32_t counter = 0;
    std::size_t work = 0;
    const Ids ids =
        toolpath::detail::recognizeContourArcsCounted(points, MedialAxisOptions(), counter, work);
    EXPECT_EQ(ids, Ids(points.size(), -1));
    EXPECT_EQ(counter, 0);
    EXPECT_LE(work, toolpath::detail::arcRecognitionBudget(points.size()) + points.size());
    EXPECT_LT(toolpath::detail::arcRecognitionBudget(points.size()),
              points.size() * points.size() / 8);
}

} // namespace contourarcstest
