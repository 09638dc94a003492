// The narrowest isolation gap: a fixture table, the sweep against the indexed search on real
// and random boards (every field, bit for bit), the two modes against each other, and
// gerbv's example copper against Boost.Geometry's distances between the layer's separate
// copper polygons and to the board edge.

#include <geometry/Clipper.h>
#include <pcb/GerberGeometryBuilder.h>
#include <pcb/PcbCopperClearance.h>
#include <pcb/PcbCopperContours.h>
#include <pcb/PcbFabricationFile.h>
#include <pcb/PcbFabricationReader.h>
#include <pcb/PcbGapGeometry.h>
#include <pcb/internal/ApartUnion.h>
#include "PcbTestSupport.h"

#include <platform/Job.h>

#include <support/BoostRegions.h>

#include <boost/geometry/algorithms/append.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/envelope.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <support/BoostDistance.h>

#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <random>

namespace bg = boost::geometry;
namespace bgref = fenrik::test::bgref;
using BgPoint = bgref::Point;
using BgPolygon = bgref::Polygon;

namespace {

using pcbtest::rect;

// A U-shaped copper contour whose arms are 0.2 apart and 5 long.
Clip::PathD slotShape(double x, double y)
{
    return {{x, y},           {x + 2.2, y},     {x + 2.2, y + 6}, {x + 1.2, y + 6},
            {x + 1.2, y + 1}, {x + 1.0, y + 1}, {x + 1.0, y + 6}, {x, y + 6}};
}

BgPolygon toBoost(const Clip::PathsD &polygon)
{
    BgPolygon out;
    for (std::size_t k = 0; k < polygon.size(); ++k) {
        auto &ring = k == 0 ? out.outer() : (out.inners().emplace_back(), out.inners().back());
        for (const Clip::PointD &p : polygon[k])
            bg::append(ring, BgPoint(p.x, p.y));
    }
    bg::correct(out);
    return out;
}

} // namespace

TEST(PcbCopperClearance, FixtureTable)
{
    const Clip::PathsD board{rect(0, 0, 20, 20)};
    const struct
    {
        const char *name;
        Clip::PathsD copper;
        double maximum;
        double trigger;
        bool ok;
        double width;
        Clip::PointD location;
        bool triggerHit;
    } cases[] = {
        {"two rectangles 0.3 apart",
         {rect(5, 5, 8, 8), rect(8.3, 5, 11, 8)},
         1.0,
         0.1,
         true,
         0.3,
         {8.15, 5.0},
         false},
        {"trigger 0.5",
         {rect(5, 5, 8, 8), rect(8.3, 5, 11, 8)},
         1.0,
         0.5,
         true,
         0.3,
         {8.15, 5.0},
         true},
        {"per contour",
         {rect(5, 5, 8, 8), rect(8.3, 5, 11, 8)},
         1.0,
         0.0,
         true,
         0.3,
         {8.15, 5.0},
         false},
        {"one pad far from everything", {rect(5, 5, 8, 8)}, 1.0, 0.0, true, 1.0, {0, 0}, false},
        // Both sides of a slot in one contour are one net: it parts nothing, so it is no gap
        // (it was taken for the narrowest, and no tool isolated such a board).
        {"a slot 0.2 wide inside one contour", {slotShape(5, 5)}, 1.0, 0.0, true, 1.0, {0, 0}, false},
        // Corners of one contour are no gap: a lone triangle near nothing.
        {"a sharp corner", {{{5, 5}, {9, 5.2}, {5, 5.4}}}, 1.0, 0.0, true, 1.0, {0, 0}, false},
        // The chord of the 0.9 gap between the outer pads crosses the thin middle one, whose
        // own gaps (0.3 and 0.5) are what is found.
        {"a chord across a third feature",
         {rect(5, 5, 8, 8), rect(8.3, 4, 8.4, 9), rect(8.9, 5, 12, 8)},
         1.0,
         0.0,
         true,
         0.3,
         {8.15, 5.0},
         false},
        {"trigger at the maximum", {rect(5, 5, 8, 8)}, 1.0, 1.0, false, 0, {0, 0}, false},
        {"trigger too small to measure", {rect(5, 5, 8, 8)}, 1.0, 0.0005, false, 0, {0, 0}, false},
        {"copper over the whole board", {rect(-1, -1, 21, 21)}, 1.0, 0.0, false, 0, {0, 0}, false},
    };
    for (const auto &c : cases) {
        for (PcbGapSearch search : {PcbGapSearch::Sweep, PcbGapSearch::Indexed}) {
            SCOPED_TRACE(testing::Message()
                         << c.name << (search == PcbGapSearch::Sweep ? " sweep" : " indexed"));
            const PcbClearanceResult r =
                measureCopperClearance(c.copper, board, 1, c.maximum, c.trigger, search);
            ASSERT_EQ(r.ok, c.ok) << r.message.toStdString();
            if (!c.ok) {
                EXPECT_FALSE(r.message.isEmpty());
                continue;
            }
            EXPECT_NEAR(r.minimumWidth, c.width, 1e-3);
            EXPECT_EQ(r.triggerHit, c.triggerHit);
            EXPECT_EQ(r.noGapBelowMaximum, c.width >= c.maximum);
            // The middle of two equally near points anywhere along the gap may be named.
            if (c.width < c.maximum)
                EXPECT_NEAR(r.minimumLocation.x, c.location.x, 1e-3);
        }
    }
}

TEST(PcbCopperClearance, MessagesNameTheSide)
{
    const PcbClearanceResult r =
        measureCopperClearance({rect(5, 5, 8, 8)}, {rect(0, 0, 20, 20)}, 2, 1.0, 0.0005);
    EXPECT_EQ(
        r.message,
        QStringLiteral("The Bottom PCB copper isolation route widths could not be measured."));
    EXPECT_EQ(measureCopperClearance({}, {rect(0, 0, 1, 1)}, 3, 1.0, 0.0).message,
              QStringLiteral("Select a Top or Bottom side for PCB clearance analysis."));
    EXPECT_EQ(measureCopperClearance({}, {rect(0, 0, 1, 1)}, 1, 0.001, 0.0).message,
              QStringLiteral("Set a valid maximum relevant PCB tool width."));
}

using pcbtest::readLayer;
using pcbtest::RealLayer;

// No gap between two separate copper polygons, or from copper to the board edge, is narrower
// than what the analysis reports; and the two modes and both searches agree.
TEST(PcbCopperClearance, RealCopperAgainstBoostDistances)
{
    const char *files[] = {"uwe/example.gbr", "eaglecad1/top-cop.gbx"};
    int checked = 0;
    for (const char *name : files) {
        SCOPED_TRACE(name);
        RealLayer layer;
        if (!readLayer(name, layer))
            continue;
        const double maximum = 1.0;
        const PcbClearanceResult perContour =
            measureCopperClearance(layer.copper, layer.board, 1, maximum, 0.0);
        ASSERT_TRUE(perContour.ok) << perContour.message.toStdString();

        const std::vector<Clip::PathsD> polygons = unionToPolygons(layer.copper);
        std::vector<BgPolygon> boost;
        for (const Clip::PathsD &polygon : polygons)
            boost.push_back(toBoost(polygon));
        std::vector<bg::model::box<BgPoint>> boxes;
        for (const BgPolygon &p : boost)
            boxes.push_back(bg::return_envelope<bg::model::box<BgPoint>>(p));
        double reference = maximum;
        const BgPolygon board = toBoost(layer.board);
        bgref::Line edge(board.outer().begin(), board.outer().end());
        for (std::size_t i = 0; i < boost.size(); ++i) {
            reference = std::min(reference, bgref::distance(boost[i], edge));
            for (std::size_t j = i + 1; j < boost.size(); ++j) {
                if (bg::distance(boxes[i], boxes[j]) >= reference)
                    continue;
                reference = std::min(reference, bgref::distance(boost[i], boost[j]));
            }
        }
        EXPECT_LE(perContour.minimumWidth, reference + 0.001);
        EXPECT_GT(perContour.minimumWidth, 0.001);
        // The narrowest gap runs through what is milled.
        EXPECT_TRUE(
            chordInsideRegion({perContour.minimumLocation.x - 1e-4, perContour.minimumLocation.y},
                              {perContour.minimumLocation.x + 1e-4, perContour.minimumLocation.y},
                              pcbDifference(layer.board, layer.copper)));

        // A trigger below every gap finds the same minimum; one above it stops there.
        const PcbClearanceResult trigger = measureCopperClearance(
            layer.copper, layer.board, 1, maximum, perContour.minimumWidth / 2);
        ASSERT_TRUE(trigger.ok);
        EXPECT_FALSE(trigger.triggerHit);
        EXPECT_NEAR(trigger.minimumWidth, perContour.minimumWidth, 1e-9);
        const PcbClearanceResult hit = measureCopperClearance(
            layer.copper, layer.board, 1, maximum, std::min(0.999, perContour.minimumWidth + 0.05));
        EXPECT_TRUE(hit.triggerHit);
        ++checked;
    }
    if (checked == 0)
        GTEST_SKIP() << "gerbv's examples are not installed";
}

namespace {

// Every field of two answers, doubles bit for bit.
void expectSameAnswer(const PcbClearanceResult &indexed, const PcbClearanceResult &sweep)
{
    EXPECT_EQ(indexed.ok, sweep.ok);
    EXPECT_EQ(indexed.minimumWidth, sweep.minimumWidth);
    EXPECT_EQ(indexed.minimumLocation, sweep.minimumLocation);
    EXPECT_EQ(indexed.widestContourMinimum, sweep.widestContourMinimum);
    EXPECT_EQ(indexed.widestContourLocation, sweep.widestContourLocation);
    EXPECT_EQ(indexed.noGapBelowMaximum, sweep.noGapBelowMaximum);
    EXPECT_EQ(indexed.someContourClear, sweep.someContourClear);
    EXPECT_EQ(indexed.triggerHit, sweep.triggerHit);
    EXPECT_EQ(indexed.message, sweep.message);
}

// reference: the sweep's per-contour answer; then triggers below, at and above its minimum.
void compareSearches(const Clip::PathsD &copper, const Clip::PathsD &board,
                     const PcbClearanceResult &reference, double maximum)
{
    expectSameAnswer(measureCopperClearance(copper, board, 1, maximum, 0.0, PcbGapSearch::Indexed),
                     reference);
    const double m = reference.minimumWidth;
    for (double trigger : {m * 0.75, m, std::min(maximum * 0.99, m * 1.5)}) {
        SCOPED_TRACE(testing::Message() << "trigger " << trigger);
        const PcbClearanceResult sweep =
            measureCopperClearance(copper, board, 1, maximum, trigger, PcbGapSearch::Sweep);
        const PcbClearanceResult indexed =
            measureCopperClearance(copper, board, 1, maximum, trigger, PcbGapSearch::Indexed);
        expectSameAnswer(indexed, sweep);
    }
}

} // namespace

// A row of pads too long for one run of the edges: the gaps 0.25 wide but those named, the
// board's edge beyond the search's maximum. On the clipping grid, so that equal gaps are.
Clip::PathsD padRow(int pads, const std::vector<std::pair<int, double>> &gaps, Clip::PathsD &board,
                    std::vector<double> &gapMiddles)
{
    Clip::PathsD copper;
    gapMiddles.clear();
    double x = 0.0;
    for (int i = 0; i < pads; ++i) {
        copper.push_back(rect(x, 0.0, x + 0.5, 0.5));
        double gap = 0.25;
        for (const auto &[after, width] : gaps)
            if (after == i)
                gap = width;
        gapMiddles.push_back(x + 0.5 + gap / 2.0);
        x += 0.5 + gap;
    }
    board = {rect(-2.0, -2.0, x + 2.0, 2.5)};
    return copper;
}

// A job that sets the flag once told a progress of at least `at` (never for a negative one).
class AwaitedAtProgress : public JobContext
{
public:
    AwaitedAtProgress(std::atomic<bool> &flag, double at) : flag_(flag), at_(at) {}
    bool cancelled() const override { return false; }
    void progress(double fraction, const QString &) override
    {
        if (at_ >= 0.0 && fraction >= at_)
            flag_.store(true);
    }

private:
    std::atomic<bool> &flag_;
    double at_;
};

// With a trigger the search answers the first gap below it in the edges' order (left to right
// here), else the narrowest, the first met of equal ones: wherever the edges' runs split.
TEST(PcbCopperClearance, TriggerSearchOverManyEdgesAnswersAsOneScan)
{
    constexpr int kPads = 1500;
    struct Case
    {
        const char *name;
        std::vector<std::pair<int, double>> gaps;
        double trigger;
        double width;
        int gap;
        bool hit;
    } cases[] = {
        {"the narrowest at the far end", {{kPads - 3, 0.125}}, 0.0625, 0.125, kPads - 3, false},
        {"equal gaps: the first met", {}, 0.0625, 0.25, 0, false},
        {"the first below the trigger, not the narrowest",
         {{2, 0.125}, {kPads - 3, 0.0625}},
         0.1875,
         0.125,
         2,
         true},
        {"below the trigger at the far end only",
         {{kPads - 3, 0.0625}},
         0.1875,
         0.0625,
         kPads - 3,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Clip::PathsD board;
        std::vector<double> middles;
        const Clip::PathsD copper = padRow(kPads, c.gaps, board, middles);
        for (const PcbGapSearch search : {PcbGapSearch::Indexed, PcbGapSearch::Sweep}) {
            const PcbClearanceResult r =
                measureCopperClearance(copper, board, 1, 1.0, c.trigger, search);
            ASSERT_TRUE(r.ok) << r.message.toStdString();
            EXPECT_EQ(r.triggerHit, c.hit);
            EXPECT_FALSE(r.noGapBelowMaximum);
            EXPECT_NEAR(r.minimumWidth, c.width, 1e-9);
            EXPECT_NEAR(r.minimumLocation.x, middles[std::size_t(c.gap)], 1e-9);
            // Begun beside other work: the runs one after another here until the answer is
            // awaited (never, or a third of the way through the edges, within the first run),
            // then on the workers; the same answer.
            for (const double awaitedAt : {-1.0, 0.3}) {
                SCOPED_TRACE(testing::Message() << "awaited at " << awaitedAt);
                std::atomic<bool> awaited{false};
                AwaitedAtProgress job(awaited, awaitedAt);
                const PcbClearanceResult beside = measureCopperRegionClearance(
                    PcbCopperRegion(copper), board, 1, 1.0, c.trigger, job, search, &awaited);
                EXPECT_EQ(beside.triggerHit, r.triggerHit);
                EXPECT_EQ(beside.minimumWidth, r.minimumWidth);
                EXPECT_EQ(beside.minimumLocation, r.minimumLocation);
                EXPECT_EQ(awaited.load(), awaitedAt >= 0.0);
            }
        }
    }
}

// The grid search against the sweep over every edge on whole and cropped real layers, in
// per-contour mode and with triggers below, at and above the narrowest gap.
TEST(PcbCopperClearance, SweepAndIndexedSearchAgreeOnRealLayers)
{
    const struct
    {
        const char *file;
        bool crop;
        double x, y, size;
    } layers[] = {
        {"uwe/example.gbr", false, 0, 0, 0},
        {"hellboard/hellboard.front.gbr", true, 0, 0, 10},
        {"protel-pnp/SE_SG_IF_V2.GTL", true, 0, 0, 9},
        {"ekf2/l5.grb", true, 0, 0, 6},
    };
    int checked = 0;
    for (const auto &l : layers) {
        SCOPED_TRACE(l.file);
        RealLayer layer;
        if (!readLayer(l.file, layer))
            continue;
        if (l.crop)
            pcbtest::cropLayerMiddle(layer, l.size);
        ASSERT_FALSE(layer.copper.empty());
        const PcbClearanceResult reference =
            measureCopperClearance(layer.copper, layer.board, 1, 1.0, 0.0, PcbGapSearch::Sweep);
        ASSERT_TRUE(reference.ok) << reference.message.toStdString();
        compareSearches(layer.copper, layer.board, reference, 1.0);
        ++checked;
    }
    if (checked == 0)
        GTEST_SKIP() << "gerbv's examples are not installed";
}

// Random boards: pads, slanted traces, slots and pads inside clearance holes of a pour, in
// several maxima, where the per-contour start and the candidate cells matter most.
TEST(PcbCopperClearance, SweepAndIndexedSearchAgreeOnRandomBoards)
{
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int round = 0; round < 9; ++round) {
        SCOPED_TRACE(testing::Message() << "board " << round);
        Clip::PathsD copper;
        const int features = 20 + round * 6;
        for (int i = 0; i < features; ++i) {
            const double x = 1 + 28 * u(random), y = 1 + 28 * u(random);
            switch (i % 4) {
            case 0:
                copper.push_back(rect(x, y, x + 0.3 + 2 * u(random), y + 0.3 + 2 * u(random)));
                break;
            case 1: {
                // A trace 0.25 wide in any direction.
                const double a = 6.283 * u(random), len = 1 + 6 * u(random);
                const double dx = std::cos(a), dy = std::sin(a);
                copper.push_back({{x, y},
                                  {x + len * dx, y + len * dy},
                                  {x + len * dx - 0.25 * dy, y + len * dy + 0.25 * dx},
                                  {x - 0.25 * dy, y + 0.25 * dx}});
                break;
            }
            case 2:
                copper.push_back(slotShape(x, y));
                break;
            default: {
                // A round pad of 24 sides.
                Clip::PathD pad;
                const double r = 0.2 + 0.6 * u(random);
                for (int k = 0; k < 24; ++k)
                    pad.push_back({x + r * std::cos(k * 0.2618), y + r * std::sin(k * 0.2618)});
                copper.push_back(pad);
            }
            }
        }
        copper = pcbMergeObjectContours({copper}).rings;
        if (round % 3 == 2) {
            // A pour with clearance holes around every third feature's box.
            Clip::PathsD pour{rect(0.5, 0.5, 29.5, 29.5)};
            for (std::size_t i = 0; i < copper.size(); i += 3) {
                const PcbBounds b = PcbBounds::of(copper[i]);
                pour.push_back(rect(b.minX - 0.35, b.minY - 0.35, b.maxX + 0.35, b.maxY + 0.35));
            }
            copper = pcbMergeObjectContours(
                         {copper, pcbDifference({pour[0]}, {pour.begin() + 1, pour.end()})})
                         .rings;
        }
        const Clip::PathsD board{rect(0, 0, 31, 31)};
        for (double maximum : {0.6, 2.5}) {
            SCOPED_TRACE(testing::Message() << "maximum " << maximum);
            const PcbClearanceResult reference =
                measureCopperClearance(copper, board, 1, maximum, 0.0, PcbGapSearch::Sweep);
            if (!reference.ok)
                continue;
            compareSearches(copper, board, reference, maximum);
        }
    }
}

namespace {

// Records every check-in; cancels once a given number of them have been seen.
class CountingJob : public JobContext
{
public:
    explicit CountingJob(int cancelAfter = -1) : cancelAfter_(cancelAfter) {}
    bool cancelled() const override
    {
        ++checks;
        return cancelAfter_ >= 0 && checks > cancelAfter_;
    }
    void progress(double fraction, const QString &) override { fractions.push_back(fraction); }

    mutable int checks = 0;
    std::vector<double> fractions;

private:
    int cancelAfter_;
};

// A field of pads: several thousand edges, so the search checks in many times.
Clip::PathsD padField()
{
    Clip::PathsD pads;
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j)
            pads.push_back(rect(1 + i * 0.6, 1 + j * 0.6, 1.4 + i * 0.6, 1.45 + j * 0.6));
    return pads;
}

} // namespace

TEST(PcbCopperClearance, ProgressAndStopThroughTheJob)
{
    const Clip::PathsD copper = padField();
    const Clip::PathsD board{rect(0, 0, 20, 20)};
    for (double trigger : {0.0, 0.1}) {
        SCOPED_TRACE(trigger);
        CountingJob job;
        const PcbClearanceResult withJob =
            measureCopperClearance(copper, board, 1, 1.0, trigger, job);
        expectSameAnswer(withJob, measureCopperClearance(copper, board, 1, 1.0, trigger));
        ASSERT_TRUE(withJob.ok);
        // 3600 edges, a check every 256 of them.
        EXPECT_GE(job.checks, 14);
        ASSERT_FALSE(job.fractions.empty());
        EXPECT_TRUE(std::is_sorted(job.fractions.begin(), job.fractions.end()));
        EXPECT_GE(job.fractions.front(), 0.0);
        EXPECT_EQ(job.fractions.back(), 1.0);

        CountingJob stopping(5);
        EXPECT_THROW(measureCopperClearance(copper, board, 1, 1.0, trigger, stopping),
                     JobCancelled);
        EXPECT_EQ(stopping.checks, 6);
    }
    double minimum = 0;
    Clip::PointD at, widestAt;
    double widest = 0;
    bool none = false, clear = false;
    CountingJob stopping(0);
    EXPECT_THROW(measureContourClearances(copper, board, pcbDifference(board, copper), 1.0, minimum,
                                          at, widest, widestAt, none, clear, stopping),
                 JobCancelled);
}

// The clearance region made without clipping, where no copper meets the board's edge, holds the
// points the clipped difference holds: pads, a pad inside a pour's hole, copper off the board,
// and real layers; copper across or on the edge is clipped as before.
TEST(PcbCopperClearance, ClearanceRegionWithoutClippingHoldsWhatTheClipHolds)
{
    struct Case
    {
        const char *name;
        Clip::PathsD outline, copper;
    };
    Clip::PathD hole = rect(5, 5, 8, 8);
    std::reverse(hole.begin(), hole.end());
    std::vector<Case> cases{
        {"pads", {rect(0, 0, 20, 10)}, {rect(3, 3, 6, 7), rect(6.3, 3, 9, 7)}},
        {"pour", {rect(0, 0, 20, 20)}, {rect(2, 2, 18, 18), hole, rect(6, 6, 7, 7)}},
        {"off the board", {rect(0, 0, 20, 10)}, {rect(3, 3, 6, 7), rect(30, 3, 33, 7)}},
        {"across the edge", {rect(0, 0, 20, 10)}, {rect(3, 3, 6, 7), rect(18, 3, 23, 7)}},
        {"on the edge", {rect(0, 0, 20, 10)}, {rect(0, 3, 6, 7)}},
        {"two outlines",
         {rect(0, 0, 20, 10), rect(0, 0, 20, 10), rect(30, 0, 40, 10)},
         {rect(32, 3, 35, 7)}},
        {"round the board",
         {rect(0, 0, 20, 10)},
         {rect(-1, -1, 21, 11), rect(-0.5, -0.5, 20.5, 10.5), rect(3, 3, 6, 7)}},
    };
    for (const char *name : {"uwe/example.gbr", "dan/top.gbx", "protel-pnp/SE_SG_IF_V2.GTL",
                             "eaglecad1/top-cop.gbx"}) {
        RealLayer layer;
        if (readLayer(name, layer)) {
            pcbtest::cropLayerMiddle(layer, 10);
            cases.push_back({name, layer.board, layer.copper});
            // The board's edge drawn through the copper: only what meets it is clipped.
            PcbBounds box;
            for (const Clip::PathD &path : layer.board)
                for (const Clip::PointD &p : path)
                    box.add(p);
            const double w = box.maxX - box.minX, h = box.maxY - box.minY;
            cases.push_back({"cut through the copper",
                             {rect(box.minX + 0.23 * w, box.minY + 0.19 * h, box.maxX - 0.21 * w,
                                   box.maxY - 0.17 * h)},
                             layer.copper});
        }
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int steps = 0;
        const Clip::PathsD ours = pcbClearanceRegion(c.outline, c.copper, [&] { ++steps; });
        const Clip::PathsD clipped = pcbDifference(c.outline, c.copper);
        EXPECT_NEAR(netArea(unionToPolygons(ours).empty() ? Clip::PathsD() : pcbUnion(ours)),
                    netArea(clipped), 1e-6);
        const RegionContainment a(ours), b(clipped);
        PcbBounds box;
        for (const Clip::PathD &path : c.outline)
            for (const Clip::PointD &p : path)
                box.add(p);
        int differ = 0, inside = 0;
        for (int i = 0; i <= 200; ++i)
            for (int j = 0; j <= 200; ++j) {
                const Clip::PointD p{box.minX + (box.maxX - box.minX) * (i + 0.37) / 201.0,
                                     box.minY + (box.maxY - box.minY) * (j + 0.61) / 201.0};
                const bool in = a.locatePlain(p) == Clip::PointInPolygonResult::IsInside;
                differ += in != (b.locatePlain(p) == Clip::PointInPolygonResult::IsInside);
                inside += in;
            }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(inside, 0);
        EXPECT_EQ(steps, int(c.copper.size() / 256));
    }
}

// Stop is heard while the clearance region is made, before any gap is searched.
TEST(PcbCopperClearance, StopIsHeardWhileTheRegionIsMade)
{
    const Clip::PathsD copper = padField();
    const Clip::PathsD board{rect(0, 0, 20, 20)};
    for (int after : {1, 2, 3}) {
        SCOPED_TRACE(after);
        CountingJob stopping(after);
        EXPECT_THROW(measureCopperClearance(copper, board, 1, 1.0, 0.0, stopping), JobCancelled);
        EXPECT_EQ(stopping.checks, after + 1);
        // The first check-in reports; the region's own asks report nothing.
        EXPECT_EQ(stopping.fractions.size(), 1u);
    }
}

namespace {

// A ring round (x0, y0)-(x1, y1) with a square hole inset by w.
Clip::PathsD frame(double x0, double y0, double x1, double y1, double w)
{
    return {rect(x0, y0, x1, y1), pcbtest::reversed(rect(x0 + w, y0 + w, x1 - w, y1 - w))};
}

Clip::PathsD joined(std::initializer_list<Clip::PathsD> parts)
{
    Clip::PathsD out;
    for (const Clip::PathsD &part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A field of round pads, each far from the others.
Clip::PathsD padRows(double x0, double y0, int columns, int rows)
{
    Clip::PathsD out;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j)
            out.push_back(pcbtest::circle(x0 + 0.9 * i, y0 + 0.9 * j, 0.3, 24));
    return out;
}

// The nets against one even-odd union of all the copper, net by net; united gets that
// union's rings.
void expectTheUnionsNets(const std::vector<Clip::PathsD> &nets, const Clip::PathsD &copper,
                         Clip::PathsD &united)
{
    std::vector<Clip::PathsD> whole = unionToPolygons(copper);
    putInNetOrder(whole);
    ASSERT_EQ(nets.size(), whole.size());
    for (std::size_t n = 0; n < nets.size(); ++n)
        ASSERT_EQ(nets[n], whole[n]) << "net " << n;
    for (const Clip::PathsD &net : whole)
        united.insert(united.end(), net.begin(), net.end());
}

// The nets of the copper against one union of all the copper, point for point (these boards
// have no crossing shallow enough for a run's own scanbeams to move it), and every answer of
// the gap search over the copper against its answer over that union's rings. The clearance
// region is read from other rings then, so of equally narrow gaps another may be met first:
// the widths and flags agree, not always the places.
void compareNetSearches(const Clip::PathsD &copper, const Clip::PathsD &board)
{
    Clip::PathsD united;
    expectTheUnionsNets(pcbCopperNets(copper), copper, united);
    if (testing::Test::HasFatalFailure())
        return;
    const auto both = [&](double maximum, double trigger) {
        SCOPED_TRACE(testing::Message() << "maximum " << maximum << " trigger " << trigger);
        const PcbClearanceResult ours = measureCopperClearance(copper, board, 1, maximum, trigger);
        const PcbClearanceResult theirs =
            measureCopperClearance(united, board, 1, maximum, trigger);
        EXPECT_EQ(ours.ok, theirs.ok);
        EXPECT_EQ(ours.minimumWidth, theirs.minimumWidth);
        EXPECT_EQ(ours.widestContourMinimum, theirs.widestContourMinimum);
        EXPECT_EQ(ours.noGapBelowMaximum, theirs.noGapBelowMaximum);
        EXPECT_EQ(ours.someContourClear, theirs.someContourClear);
        EXPECT_EQ(ours.triggerHit, theirs.triggerHit);
        EXPECT_EQ(ours.message, theirs.message);
    };
    both(1.0, 0.0);
    const PcbClearanceResult reference = measureCopperClearance(united, board, 1, 1.0, 0.0);
    if (reference.ok && reference.minimumWidth < 1.0)
        for (double trigger : {reference.minimumWidth * 0.75, reference.minimumWidth,
                               std::min(0.99, reference.minimumWidth * 1.5)})
            both(1.0, trigger);
}

} // namespace

// The nets without the whole side's union: rings that are a region as they are, or else
// clusters of rings united apart, give the union's nets, and so every answer it gave.
TEST(PcbCopperClearance, NetsWithoutTheWholeUnionAreTheUnions)
{
    const Clip::PathsD board{rect(0, 0, 40, 40)};
    const Clip::PathD pad = rect(10, 10, 11, 11);
    const struct
    {
        const char *name;
        Clip::PathsD copper;
        // Whether the rings are a region as they are (else the clusters are united).
        bool apart;
    } cases[] = {
        {"pads apart", {rect(5, 5, 8, 8), rect(8.3, 5, 11, 8), rect(5, 8.4, 8, 9)}, true},
        {"pads touching at a corner", {rect(5, 5, 8, 8), rect(8, 8, 11, 11), rect(11.3, 5, 12, 8)},
         true},
        {"pads touching along an edge",
         {rect(5, 5, 8, 8), rect(8, 6, 11, 7), rect(11.2, 5, 12, 8)},
         false},
        {"pads overlapping", {rect(5, 5, 8, 8), rect(7.5, 6, 11, 7), rect(11.2, 5, 12, 8)}, false},
        {"rings running the other way",
         {pcbtest::reversed(rect(5, 5, 8, 8)), pcbtest::reversed(rect(8.25, 5, 9, 8))},
         true},
        {"a pad in a pour's hole",
         joined({{rect(2, 2, 30, 30)}, {pcbtest::reversed(rect(9.6, 9.6, 11.4, 11.4)), pad}}),
         true},
        {"a pad in a pour's hole, the pour drawn over part of it",
         joined({{rect(2, 2, 30, 30)}, {pcbtest::reversed(rect(9.6, 9.6, 11.4, 11.4)),
                                          rect(9.0, 10.2, 9.9, 10.6), pad}}),
         false},
        // One net's hole holds another net, whose hole holds a third.
        {"nets nested in each other's holes",
         joined({frame(2, 2, 30, 30, 1), frame(3.2, 3.2, 28.8, 28.8, 1), frame(4.4, 4.4, 27.6, 27.6, 1),
                 {rect(5.6, 5.6, 6.6, 6.6)}}),
         true},
        {"nested nets, two of them joined by a bridge",
         joined({frame(2, 2, 30, 30, 1), frame(3.2, 3.2, 28.8, 28.8, 1), frame(4.4, 4.4, 27.6, 27.6, 1),
                 {rect(5.6, 5.6, 6.6, 6.6), rect(2.5, 15, 3.7, 15.5)}}),
         false},
        // Many lone pads beside a cluster that overlaps: the clusters in several runs.
        {"a field of pads and an overlapping pair",
         joined({padRows(1, 1, 30, 20), {rect(1, 20, 4, 21), rect(3.5, 20.5, 6, 22)}}),
         false},
        {"a field of pads apart", padRows(1, 1, 30, 20), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Clip::PathsD rings;
        EXPECT_EQ(pcbregions::uniteApartRings(c.copper, rings), c.apart);
        compareNetSearches(c.copper, board);
    }
}

// Real layers, as read (a region as it is) and with a copy of some of their rings laid
// half over them, which only the clusters' unions take.
TEST(PcbCopperClearance, NetsWithoutTheWholeUnionOnRealLayers)
{
    const struct
    {
        const char *file;
        double size;
    } layers[] = {
        {"hellboard/hellboard.front.gbr", 10},
        {"protel-pnp/SE_SG_IF_V2.GTL", 9},
        {"ekf2/l5.grb", 6},
    };
    int checked = 0;
    for (const auto &l : layers) {
        SCOPED_TRACE(l.file);
        RealLayer layer;
        if (!readLayer(l.file, layer))
            continue;
        pcbtest::cropLayerMiddle(layer, l.size);
        ASSERT_FALSE(layer.copper.empty());
        compareNetSearches(layer.copper, layer.board);
        Clip::PathsD over = layer.copper;
        for (std::size_t k = 0; k < layer.copper.size(); k += 7) {
            Clip::PathD shifted = layer.copper[k];
            for (Clip::PointD &p : shifted)
                p.x += 0.05;
            over.push_back(std::move(shifted));
        }
        Clip::PathsD rings;
        ASSERT_FALSE(pcbregions::uniteApartRings(over, rings));
        compareNetSearches(over, layer.board);
        ++checked;
    }
    if (checked == 0)
        GTEST_SKIP() << "gerbv's examples are not installed";
}

// A side's copper as the board read makes it, its region carrying the nesting its merge
// found: the nets taken from that nesting are the even-odd union's, and the gap search over
// the region answers as over the union's rings. Holes holding other nets, so a parent lost or
// misread makes a hole an outline or joins two nets.
TEST(PcbCopperClearance, NetsFromTheMergesNestingAreTheUnions)
{
    const Clip::PathsD board{rect(0, 0, 40, 40)};
    const struct
    {
        const char *name;
        Clip::PathsD drawing;
    } cases[] = {
        {"pads touching at a corner", {rect(5, 5, 8, 8), rect(8, 8, 11, 11), rect(11.3, 5, 12, 8)}},
        {"rings running the other way",
         {pcbtest::reversed(rect(5, 5, 8, 8)), pcbtest::reversed(rect(8.25, 5, 9, 8))}},
        {"a pad in a pour's hole",
         joined({{rect(2, 2, 30, 30)},
                 {pcbtest::reversed(rect(9.6, 9.6, 11.4, 11.4)), rect(10, 10, 11, 11)}})},
        {"nets nested in each other's holes",
         joined({frame(2, 2, 30, 30, 1), frame(3.2, 3.2, 28.8, 28.8, 1),
                 frame(4.4, 4.4, 27.6, 27.6, 1), {rect(5.6, 5.6, 6.6, 6.6)}})},
        {"a field of pads in a pour's hole",
         joined({frame(0.2, 0.2, 28, 20, 0.4), padRows(1, 1, 30, 20)})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const PcbCopperRegion copper = pcbMergeObjectContours({c.drawing});
        ASSERT_TRUE(copper.nesting);
        Clip::PathsD united;
        expectTheUnionsNets(pcbCopperNets(copper), copper.rings, united);
        if (testing::Test::HasFatalFailure())
            return;
        for (double trigger : {0.0, 0.2}) {
            SCOPED_TRACE(testing::Message() << "trigger " << trigger);
            const PcbClearanceResult ours =
                measureCopperRegionClearance(copper, board, 1, 1.0, trigger);
            const PcbClearanceResult theirs = measureCopperClearance(united, board, 1, 1.0, trigger);
            EXPECT_TRUE(theirs.ok);
            EXPECT_EQ(ours.ok, theirs.ok);
            EXPECT_EQ(ours.minimumWidth, theirs.minimumWidth);
            EXPECT_EQ(ours.widestContourMinimum, theirs.widestContourMinimum);
            EXPECT_EQ(ours.someContourClear, theirs.someContourClear);
            EXPECT_EQ(ours.triggerHit, theirs.triggerHit);
        }
    }
}

namespace {

// The farthest any vertex of one set of polygons lies from the boundaries of the other.
double boundaryDistance(const std::vector<Clip::PathsD> &a, const std::vector<Clip::PathsD> &b)
{
    double most = 0.0;
    for (const Clip::PathsD &polygon : a)
        for (const Clip::PathD &ring : polygon)
            for (const Clip::PointD &p : ring) {
                double nearest = std::numeric_limits<double>::infinity();
                for (const Clip::PathsD &other : b)
                    for (const Clip::PathD &q : other)
                        for (std::size_t k = 0; k < q.size(); ++k) {
                            const Clip::PointD &s0 = q[k], &s1 = q[(k + 1) % q.size()];
                            const double vx = s1.x - s0.x, vy = s1.y - s0.y;
                            const double l2 = vx * vx + vy * vy;
                            const double t =
                                l2 > 0.0 ? std::clamp(((p.x - s0.x) * vx + (p.y - s0.y) * vy) / l2,
                                                      0.0, 1.0)
                                         : 0.0;
                            nearest = std::min(nearest,
                                               std::hypot(p.x - s0.x - t * vx, p.y - s0.y - t * vy));
                        }
                most = std::max(most, nearest);
            }
    return most;
}

} // namespace

// Two traces crossing at a shallow angle, and far from them a pad whose lower edge lies at a
// height inside the crossing: the whole board's run has a scanbeam bound there, the traces'
// own run not, and the crossing point is held inside its scanbeam. The traces' run places it a
// grid unit off, so the rings are not the same points; the nets are the same and their
// boundaries lie within that grid unit of each other.
TEST(PcbCopperClearance, NetsOfAShallowCrossingBesideAFarPad)
{
    const double theta = -0.41904302704628738, delta = -0.0050619318388238528;
    const double cx = 5.2247424188805853, cy = 5.2043244633320391, padY = 6.831878838524009;
    const auto trace = [&](double angle, double offset) {
        const double length = 4.0, width = 0.2;
        const double dx = std::cos(angle), dy = std::sin(angle);
        const double ox = cx - dy * offset, oy = cy + dx * offset;
        return Clip::PathD{{ox - dx * length, oy - dy * length},
                           {ox + dx * length, oy + dy * length},
                           {ox + dx * length - dy * width, oy + dy * length + dx * width},
                           {ox - dx * length - dy * width, oy - dy * length + dx * width}};
    };
    const Clip::PathsD copper{trace(theta, 0.0), trace(theta + delta, -0.1),
                              rect(30, padY, 31, padY + 1)};
    std::vector<Clip::PathsD> whole = unionToPolygons(copper);
    putInNetOrder(whole);
    const std::vector<Clip::PathsD> nets = pcbCopperNets(copper);
    const double gridUnit = 1.0 / Clip::ClipperD(kPcbClipPrecision).Scale();
    ASSERT_EQ(nets.size(), whole.size());
    for (std::size_t n = 0; n < nets.size(); ++n) {
        SCOPED_TRACE(testing::Message() << "net " << n);
        ASSERT_EQ(nets[n].size(), whole[n].size());
        // Boundaries a grid unit apart enclose areas at most that times the length apart.
        double length = 0.0;
        for (const Clip::PathD &ring : whole[n])
            for (std::size_t k = 0; k < ring.size(); ++k)
                length += std::hypot(ring[(k + 1) % ring.size()].x - ring[k].x,
                                     ring[(k + 1) % ring.size()].y - ring[k].y);
        EXPECT_NEAR(netArea(nets[n]), netArea(whole[n]), gridUnit * length);
    }
    EXPECT_LE(boundaryDistance(nets, whole), gridUnit * 1.001);
    EXPECT_LE(boundaryDistance(whole, nets), gridUnit * 1.001);
}
