// The copper tool recommendation over a fixture library and fixture boards with known gaps:
// the widest engraving tool whose cut fits, the corn threshold, the fallback that must warn,
// the cut width at depth and the one copper depth reader.

#include "PcbTestSupport.h"

#include <pcb/PcbCopperToolRecommendation.h>
#include <platform/Job.h>

#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using pcbtest::rect;

Tool engraving(const QString &id, double tip, double angle, double diameter = 3.175)
{
    Tool tool;
    tool.setId(id);
    tool.setToolName(id);
    tool.setToolType(PcbToolType::Engraving);
    tool.setTipDiameter(tip);
    tool.setAngle(angle);
    tool.setHalfAngle(0.0);
    tool.setDiameter(diameter);
    return tool;
}

QList<ToolGroup> library(bool withCorn = true, bool withEngraving = true)
{
    ToolGroup group;
    group.setName("PCB");
    QList<Tool> tools;
    if (withEngraving)
        tools << engraving("e0.1-30", 0.1, 30) << engraving("e0.2-30", 0.2, 30)
              << engraving("e0.3-60", 0.3, 60) << engraving("no-angle", 0.2, 0);
    if (withCorn) {
        Tool corn;
        corn.setId("corn1");
        corn.setToolName("Corn Mill 1.0");
        corn.setToolType(PcbToolType::FlatEnd);
        corn.setDiameter(1.0);
        tools << corn;
    }
    group.setTools(tools);
    return {group};
}

// Two pads `gap` apart on a board of the given size.
PcbCopperAnalyses board(double gap, double width = 30, double height = 20)
{
    return pcbContourAnalyses(PcbCopperRegion{{rect(5, 5, 10, 15), rect(10 + gap, 5, 15, 15)}},
                              {rect(0, 0, width, height)}, 1);
}

} // namespace

TEST(PcbCopperToolRecommendation, CutWidthAtDepth)
{
    EXPECT_NEAR(pcbCuttingWidthAtDepth(engraving("a", 0.1, 30), 0.05),
                0.1 + 0.1 * std::tan(15 * M_PI / 180), 1e-12);
    EXPECT_DOUBLE_EQ(pcbCuttingWidthAtDepth(engraving("a", 0.1, 30, 0.12), 0.05), 0.12);
    Tool half = engraving("h", 0.1, 0);
    half.setHalfAngle(15);
    EXPECT_NEAR(pcbCuttingWidthAtDepth(half, 0.05), 0.1268, 1e-4);
    EXPECT_TRUE(std::isinf(pcbCuttingWidthAtDepth(engraving("n", 0.2, 0), 0.05)));
    EXPECT_TRUE(std::isinf(pcbCuttingWidthAtDepth(engraving("a", 0.1, 30), 0.0)));
    // An engraving bit whose stored angle is not twice its half angle is sized by the half
    // angle its toolpath cuts with; a V-bit by its angle.
    Tool stale = engraving("s", 0.1, 20);
    stale.setHalfAngle(30);
    EXPECT_NEAR(pcbCuttingWidthAtDepth(stale, 0.05), 0.1 + 0.1 * std::tan(30 * M_PI / 180),
                1e-12);
    stale.setToolType(PcbToolType::VBit);
    EXPECT_NEAR(pcbCuttingWidthAtDepth(stale, 0.05), 0.1 + 0.1 * std::tan(10 * M_PI / 180),
                1e-12);
}

TEST(PcbCopperToolRecommendation, DepthIsReadOnceAndBounded)
{
    const struct
    {
        QJsonObject parameters;
        bool ok;
        double depth;
    } cases[] = {
        {{}, true, 0.05},
        {{{"endDepthMm", 0.1}}, true, 0.1},
        {{{"endDepthMm", 1.6}}, true, 1.6},
        {{{"endDepthMm", 0.0}}, false, 0},
        {{{"endDepthMm", -0.1}}, false, 0},
        {{{"endDepthMm", 16.0}}, false, 0},
        {{{"endDepthMm", "0.2"}}, false, 0},
    };
    for (const auto &c : cases) {
        double depth = -1;
        QString message;
        EXPECT_EQ(readPcbCopperDepth(c.parameters, 1.6, depth, &message), c.ok);
        if (c.ok)
            EXPECT_DOUBLE_EQ(depth, c.depth);
        else
            EXPECT_EQ(message, QStringLiteral("The PCB copper depth must be greater than 0 mm "
                                              "and at most the 1.60 mm board thickness."));
    }
}

TEST(PcbCopperToolRecommendation, WidestFittingToolAndCorn)
{
    // A 0.25 gap at 0.05 deep: 0.2/30 cuts 0.2268 (+0.01 fits), 0.3/60 cuts 0.3577.
    const PcbCopperToolRecommendation r = recommendCopperTools(library(), true, 0.05, board(0.25));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_TRUE(r.isolationVerified);
    EXPECT_TRUE(r.warning.isEmpty()) << r.warning.toStdString();
    EXPECT_EQ(r.toolIds, QStringList({"corn1", "e0.2-30"}));
    EXPECT_TRUE(r.cornAdded);

    // A small board: too little for the corn.
    const PcbCopperToolRecommendation small =
        recommendCopperTools(library(), true, 0.05, board(0.25, 16, 16));
    EXPECT_EQ(small.toolIds, QStringList({"e0.2-30"}));

    // Without the corn in the library the user is told.
    const PcbCopperToolRecommendation noCorn =
        recommendCopperTools(library(false), true, 0.05, board(0.25));
    EXPECT_EQ(noCorn.toolIds, QStringList({"e0.2-30"}));
    EXPECT_FALSE(noCorn.warning.isEmpty());

    EXPECT_EQ(recommendCopperTools(library(), false, 0.05, board(0.25)).message,
              QStringLiteral("Confirm the PCB outline before recommending copper tools."));
}

TEST(PcbCopperToolRecommendation, CornThresholdIsTwoHundredSquareMillimetres)
{
    for (double area : {200.0, 200.1}) {
        PcbCopperAnalyses analyses = board(0.25);
        analyses.suitability = [&](const std::vector<double> &widths, double, const PcbPercentProgress &) {
            PcbToolSuitabilityResult s;
            s.ok = true;
            s.selectedIndex = 1;
            s.coverage.ok = true;
            s.coverage.reachableArea = area;
            EXPECT_EQ(widths.size(), 4u);
            return s;
        };
        const PcbCopperToolRecommendation r = recommendCopperTools(library(), true, 0.05, analyses);
        EXPECT_EQ(r.cornAdded, area > 200.0) << area;
    }
}

// Every tool too wide for a 0.1 gap: the narrowest is named, never as a plain success.
TEST(PcbCopperToolRecommendation, FallbackWarnsWithGapAndCut)
{
    const PcbCopperToolRecommendation r = recommendCopperTools(library(), true, 0.05, board(0.1));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_FALSE(r.isolationVerified);
    EXPECT_TRUE(r.triggerHit);
    EXPECT_NEAR(r.minimumClearance, 0.1, 1e-3);
    EXPECT_EQ(r.toolIds.back(), "e0.1-30");
    EXPECT_TRUE(r.warning.contains("0.100 mm")) << r.warning.toStdString();
    EXPECT_TRUE(r.warning.contains("0.127 mm")) << r.warning.toStdString();

    const PcbCopperToolRecommendation none =
        recommendCopperTools(library(true, false), true, 0.05, board(0.25));
    EXPECT_FALSE(none.ok);
    EXPECT_TRUE(none.message.startsWith("No engraving tool fits the minimum")) << none.message.toStdString();
}

// The warning when no width isolates names the gap beside what the tool needs of it, its cut
// plus the margin the isolation asks, and its figures say what was compared as they are shown:
// the need is the cut plus the margin, a gap below the need reads below it and one that holds
// it reads so, each within a micron and a half of the measure.
TEST(PcbCopperToolRecommendation, NotIsolatingWarningFiguresAddUp)
{
    const struct
    {
        double gap;
        bool triggerHit, noGap;
        double depth;
        const char *tool;
    } cases[] = {
        // 0.1 / 30 cuts 0.12679 at 0.05 and needs 0.13679: gap and need both round to 0.137.
        {0.1367, true, false, 0.05, "e0.1-30"},
        // It cuts 0.12626 at 0.049: the need rounds to 0.136, as the gap does.
        {0.1362, true, false, 0.049, "e0.1-30"},
        // 0.2 / 30 cuts 0.22552 and needs 0.23552 of a 0.23544 gap (a tenth of a micron is
        // spared): the gap rounds to 0.235, the need to 0.236.
        {0.23544, false, false, 0.04762, "e0.2-30"},
        {0.23598, false, false, 0.048591, "e0.2-30"},
        {1.0, false, true, 0.05, "e0.3-60"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.gap);
        PcbCopperAnalyses analyses = board(0.25);
        analyses.suitability = [](const std::vector<double> &, double, const PcbPercentProgress &) {
            PcbToolSuitabilityResult s;
            s.ok = true;
            s.coverage.ok = true;
            return s;
        };
        analyses.clearance = [&](double maximum, double trigger) {
            PcbClearanceResult r;
            r.ok = true;
            r.maximumRelevantWidth = maximum;
            r.triggerWidth = trigger;
            r.minimumWidth = c.gap;
            r.triggerHit = c.triggerHit;
            r.noGapBelowMaximum = c.noGap;
            return r;
        };
        // The search begun beside would answer in the stub's place.
        analyses.beginClearance = {};
        const PcbCopperToolRecommendation r =
            recommendCopperTools(library(), true, c.depth, analyses);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_FALSE(r.isolationVerified);
        ASSERT_FALSE(r.toolIds.isEmpty());
        EXPECT_EQ(r.toolIds.back(), c.tool);
        const std::string said = r.warning.toStdString();
        // Gap, need, cut, depth and margin, in that order, in whole microns.
        std::vector<long> figures;
        QRegularExpressionMatchIterator it =
            QRegularExpression(QStringLiteral("(\\d+\\.\\d+) mm")).globalMatch(r.warning);
        while (it.hasNext())
            figures.push_back(std::lround(it.next().captured(1).toDouble() * 1000.0));
        ASSERT_EQ(figures.size(), 5u) << said;
        const long gap = figures[0], need = figures[1], cut = figures[2], margin = figures[4];
        EXPECT_EQ(margin, 10) << said;
        EXPECT_EQ(need, cut + margin) << said;
        if (c.triggerHit) {
            EXPECT_LT(gap, need) << said;
            EXPECT_TRUE(r.warning.contains(QStringLiteral("narrower than the"))) << said;
        } else {
            EXPECT_GE(gap, need) << said;
        }
        EXPECT_NEAR(gap / 1000.0, c.gap, 0.0015) << said;
        for (const Tool &tool : library().front().getTools())
            if (tool.getId() == QLatin1String(c.tool))
                EXPECT_NEAR(cut / 1000.0, pcbCuttingWidthAtDepth(tool, c.depth), 0.0005) << said;
        if (c.noGap)
            EXPECT_TRUE(r.warning.contains(QStringLiteral("no copper gap narrower than 1.000 mm")))
                << said;
    }
}

namespace {

class StoppableJob : public JobContext
{
public:
    bool cancelled() const override { return stop; }
    void progress(double fraction, const QString &) override
    {
        fractions.push_back(fraction);
        if (stopAt >= 0 && int(fractions.size()) >= stopAt)
            stop = true;
    }

    bool stop = false;
    int stopAt = -1;
    std::vector<double> fractions;
};

} // namespace

// The job overloads answer as the plain ones, report rising progress that ends at 1, and a
// stop in the middle of any analysis ends the recommendation with JobCancelled.
TEST(PcbCopperToolRecommendation, ProgressAndStopThroughTheJob)
{
    const Clip::PathsD copper{rect(5, 5, 10, 15), rect(10.25, 5, 15, 15)};
    const Clip::PathsD outline{rect(0, 0, 30, 20)};
    pcbForgetCopperSuitability();
    StoppableJob job;
    const PcbCopperToolRecommendation r = recommendCopperTools(
        library(), true, 0.05, pcbContourAnalyses(PcbCopperRegion{copper}, outline, 1, job), job);
    const PcbCopperToolRecommendation plain =
        recommendCopperTools(library(), true, 0.05, board(0.25));
    EXPECT_EQ(r.ok, plain.ok);
    EXPECT_EQ(r.toolIds, plain.toolIds);
    EXPECT_EQ(r.warning, plain.warning);
    ASSERT_GE(job.fractions.size(), 3u);
    EXPECT_TRUE(std::is_sorted(job.fractions.begin(), job.fractions.end()));
    EXPECT_EQ(job.fractions.back(), 1.0);

    for (int stopAt = 1; stopAt < int(job.fractions.size()); ++stopAt) {
        SCOPED_TRACE(stopAt);
        StoppableJob stopping;
        stopping.stopAt = stopAt;
        // Each stop in the middle of the analysis itself, not of its remembered answer.
        pcbForgetCopperSuitability();
        EXPECT_THROW(
            recommendCopperTools(library(), true, 0.05,
                                 pcbContourAnalyses(PcbCopperRegion{copper}, outline, 1, stopping),
                                 stopping),
            JobCancelled);
    }
    // The fallback's clearance and coverage with every width too wide for a 0.1 gap.
    StoppableJob narrow;
    const PcbCopperToolRecommendation fallback = recommendCopperTools(
        library(), true, 0.05,
        pcbContourAnalyses(PcbCopperRegion{{rect(5, 5, 10, 15), rect(10.1, 5, 15, 15)}}, outline, 1,
                           narrow),
        narrow);
    EXPECT_FALSE(fallback.isolationVerified);
    EXPECT_TRUE(std::is_sorted(narrow.fractions.begin(), narrow.fractions.end()));
    StoppableJob coverage;
    coverage.stop = true;
    EXPECT_THROW(measureCopperCoverage(copper, outline, 1, 1.0, coverage), JobCancelled);
    EXPECT_THROW(analyzeToolSuitability(PcbCopperRegion{copper}, outline, 1, {0.2}, 1.0, coverage),
                 JobCancelled);
}

// The clearance begun beside the suitability answers as the one asked after it: on boards
// whose first gap below the narrowest tool, narrowest gap or lack of copper decides the
// recommendation, plain and through a job, whose progress still only rises.
TEST(PcbCopperToolRecommendation, ClearanceBesideTheSuitabilityAnswersAsAfterIt)
{
    // A board-sized field of pad pairs: those met first (the left column) part by 0.12, below
    // the narrowest tool's 0.137 but not the narrowest gap, which lies further on.
    Clip::PathsD field;
    for (int row = 0; row < 12; ++row)
        for (int column = 0; column < 16; ++column) {
            const double x = 3.0 + 5.0 * column, y = 3.0 + 6.0 * row;
            const double gap = column == 0 ? 0.12 : 0.06 + 0.01 * ((row * 7 + column * 3) % 11);
            field.push_back(rect(x, y, x + 2.0, y + 4.0));
            field.push_back(rect(x + 2.0 + gap, y, x + 4.0, y + 4.0));
        }
    const Clip::PathsD board{rect(0, 0, 100, 80)};
    const struct
    {
        const char *name;
        Clip::PathsD copper;
        Clip::PathsD outline;
    } cases[] = {
        {"board-sized field", field, board},
        {"copper touching the edge",
         {rect(0, 5, 10, 15), rect(10.08, 5, 15, 15), rect(20, 0, 30, 20)},
         {rect(0, 0, 30, 20)}},
        {"no copper", {}, {rect(0, 0, 30, 20)}},
        {"single gap below every tool", {rect(5, 5, 10, 15), rect(10.1, 5, 15, 15)},
         {rect(0, 0, 30, 20)}},
        {"single gap above the narrowest tool", {rect(5, 5, 10, 15), rect(10.15, 5, 15, 15)},
         {rect(0, 0, 30, 20)}},
        {"single gap where a tool isolates", {rect(5, 5, 10, 15), rect(10.25, 5, 15, 15)},
         {rect(0, 0, 30, 20)}},
    };
    const auto expectSame = [](const PcbCopperToolRecommendation &beside,
                               const PcbCopperToolRecommendation &after) {
        EXPECT_EQ(beside.ok, after.ok);
        EXPECT_EQ(beside.message, after.message);
        EXPECT_EQ(beside.warning, after.warning);
        EXPECT_EQ(beside.toolIds, after.toolIds);
        EXPECT_EQ(beside.isolationVerified, after.isolationVerified);
        EXPECT_EQ(beside.clearanceMeasured, after.clearanceMeasured);
        EXPECT_EQ(beside.minimumClearance, after.minimumClearance);
        EXPECT_EQ(beside.triggerHit, after.triggerHit);
        EXPECT_EQ(beside.noGapBelowMaximum, after.noGapBelowMaximum);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pcbForgetCopperSuitability();
        const PcbCopperAnalyses beside = pcbContourAnalyses(PcbCopperRegion{c.copper}, c.outline, 1);
        ASSERT_TRUE(beside.beginClearance);
        PcbCopperAnalyses after = beside;
        after.beginClearance = {};
        const PcbCopperToolRecommendation expected =
            recommendCopperTools(library(), true, 0.05, after);
        pcbForgetCopperSuitability();
        expectSame(recommendCopperTools(library(), true, 0.05, beside), expected);

        pcbForgetCopperSuitability();
        StoppableJob job;
        const PcbCopperAnalyses withJob =
            pcbContourAnalyses(PcbCopperRegion{c.copper}, c.outline, 1, job);
        ASSERT_TRUE(withJob.beginClearance);
        expectSame(recommendCopperTools(library(), true, 0.05, withJob, job), expected);
        EXPECT_TRUE(std::is_sorted(job.fractions.begin(), job.fractions.end()));
    }
}

namespace {

// A job whose Stop a wait can hear; progress only recorded.
class WaitableStopJob : public JobContext
{
public:
    bool cancelled() const override { return stop.load(); }
    bool stopRequested() const override { return stop.load(); }
    void progress(double fraction, const QString &) override { fractions.push_back(fraction); }

    std::atomic<bool> stop{false};
    std::vector<double> fractions;
};

// Set once by a side search as it begins, waited for by the suitability stubs so the search
// is known to run on a worker.
struct Started
{
    void set()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            started = true;
        }
        changed.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return started; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
};

PcbToolSuitabilityResult suitabilityResult(int selected)
{
    PcbToolSuitabilityResult s;
    s.ok = true;
    s.selectedIndex = selected;
    s.coverage.ok = selected < 0;
    return s;
}

} // namespace

// A Stop asked while the clearance begun beside is awaited ends the wait with JobCancelled,
// plain (where no later check would hear it) and through the job.
TEST(PcbCopperToolRecommendation, StopWhileTheClearanceBesideIsAwaited)
{
    Clip::PathsD field;
    for (int row = 0; row < 12; ++row)
        for (int column = 0; column < 16; ++column) {
            const double x = 3.0 + 5.0 * column, y = 3.0 + 6.0 * row;
            field.push_back(rect(x, y, x + 2.0, y + 4.0));
            field.push_back(rect(x + 2.0 + 0.06 + 0.01 * ((row + column) % 7), y, x + 4.0, y + 4.0));
        }
    for (const bool throughJob : {false, true}) {
        SCOPED_TRACE(throughJob);
        WaitableStopJob job;
        PcbCopperAnalyses analyses =
            pcbContourAnalyses(PcbCopperRegion{field}, {rect(0, 0, 100, 80)}, 1, job);
        ASSERT_TRUE(analyses.beginClearance);
        // No width isolates; Stop is asked as the suitability answers.
        analyses.suitability = [&job](const std::vector<double> &, double,
                                      const PcbPercentProgress &) {
            job.stop = true;
            return suitabilityResult(-1);
        };
        if (throughJob)
            EXPECT_THROW(recommendCopperTools(library(), true, 0.05, analyses, job), JobCancelled);
        else
            EXPECT_THROW(recommendCopperTools(library(), true, 0.05, analyses), JobCancelled);
        EXPECT_TRUE(std::is_sorted(job.fractions.begin(), job.fractions.end()));
    }
}

// What the search threw on the worker comes out of the recommendation, not a stub's answer.
TEST(PcbCopperToolRecommendation, FailureOfTheClearanceBesideComesOut)
{
    for (const bool throughJob : {false, true}) {
        SCOPED_TRACE(throughJob);
        WaitableStopJob job;
        PcbCopperAnalyses analyses = board(0.1);
        const auto started = std::make_shared<Started>();
        analyses.beginClearance = [started, &job, throughJob](double, double) {
            PcbEarlyClearance early;
            early.whole = throughJob ? &job : nullptr;
            early.task = geometry::SideTask<PcbClearanceResult>(
                std::function<PcbClearanceResult()>([started]() -> PcbClearanceResult {
                    started->set();
                    throw std::runtime_error("search failed");
                }));
            return early;
        };
        analyses.suitability = [started](const std::vector<double> &, double,
                                         const PcbPercentProgress &) {
            started->wait();
            return suitabilityResult(-1);
        };
        if (throughJob)
            EXPECT_THROW(recommendCopperTools(library(), true, 0.05, analyses, job),
                         std::runtime_error);
        else
            EXPECT_THROW(recommendCopperTools(library(), true, 0.05, analyses), std::runtime_error);
    }
}

// With a width that isolates, the search begun beside is dropped as the suitability answers,
// not kept on its worker through the coverage.
TEST(PcbCopperToolRecommendation, IsolatingWidthDropsTheClearanceBeside)
{
    PcbCopperAnalyses analyses = board(0.25);
    const auto started = std::make_shared<Started>();
    // Held until the test ends, so the flag it shows stays alive.
    const auto release = std::make_shared<Started>();
    std::atomic<const std::atomic<bool> *> droppedFlag{nullptr};
    analyses.beginClearance = [started, release, &droppedFlag](double, double) {
        PcbEarlyClearance early;
        early.task = geometry::SideTask<PcbClearanceResult>(
            geometry::SideTask<PcbClearanceResult>::DroppableWork(
                [started, release, &droppedFlag](const std::atomic<bool> &dropped) {
                    droppedFlag = &dropped;
                    started->set();
                    while (!dropped.load())
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    release->wait();
                    return PcbClearanceResult{};
                }));
        return early;
    };
    analyses.suitability = [started](const std::vector<double> &, double,
                                     const PcbPercentProgress &) {
        started->wait();
        return suitabilityResult(0);
    };
    bool droppedAtCoverage = false;
    const auto coverage = analyses.coverage;
    analyses.coverage = [&](double diameter) {
        droppedAtCoverage = droppedFlag.load()->load();
        return coverage(diameter);
    };
    const PcbCopperToolRecommendation r = recommendCopperTools(library(), true, 0.05, analyses);
    release->set();
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(droppedAtCoverage);
}
