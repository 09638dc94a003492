#include "PcbCopperSuitability.h"

#include "PcbCopperClearance.h"
#include "internal/AnalysisTexts.h"
#include "internal/ApartRings.h"
#include "internal/IsolationPlacement.h"
#include "RecentResults.h"

#include <geometry/Clipper.h>
#include <geometry/RingLevelStop.h>
#include <geometry/mesh/SharedEach.h>
#include <geometry/mesh/ThreadPool.h>
#include <platform/Job.h>
#include <platform/RelayedStop.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>

namespace {

void reportPercent(const PcbPercentProgress &progress, int percent)
{
    if (progress)
        progress(percent);
}

bool validCoverageDiameter(double d)
{
    return std::isfinite(d) && d > 0.001;
}

// Rule 2 by clipping each unmilled patch with the copper contours near it.
bool patchesHoldOneFeatureByClipping(const std::vector<Clip::PathsD> &patches,
                                     const PathBoundsIndex &copper,
                                     const std::function<void(double)> &fraction)
{
    for (std::size_t j = 0; j < patches.size(); ++j) {
        const Clip::PathsD near = copper.overlapping(pcbisolation::boundsOfAll(patches[j]));
        if (unionToPolygons(pcbIntersection(patches[j], near)).size() > 1)
            return false;
        if (j % 32 == 0)
            pcbisolation::report(fraction, 0.45 + 0.4 * double(j + 1) / double(patches.size()));
    }
    return true;
}

} // namespace

bool toolWidthIsolatesCopper(const Clip::PathsD &board, const PathBoundsIndex &copper,
                             const Clip::PathsD &region,
                             const std::vector<Clip::PathsD> &regionPolygons, double width,
                             const std::function<void(double)> &fraction)
{
    return toolWidthIsolatesCopper(board, copper, unionToPolygons(copper.contours()), region,
                                   regionPolygons, width, fraction);
}

bool toolWidthIsolatesCopper(const Clip::PathsD &board, const PathBoundsIndex &copper,
                             const std::vector<Clip::PathsD> &copperPolygons,
                             const Clip::PathsD &region,
                             const std::vector<Clip::PathsD> &regionPolygons, double width,
                             const std::function<void(double)> &fraction, PcbIsolationCheck check)
{
    const Clip::PathsD swept = reachableRegion(
        region, width, [&](int step) { pcbisolation::report(fraction, 0.05 * step); });
    if (!hasPositiveArea(swept))
        return false;
    pcbisolation::report(fraction, 0.15);

    const PathBoundsIndex sweptIndex(swept);
    if (check == PcbIsolationCheck::Clipped) {
        for (std::size_t i = 0; i < regionPolygons.size(); ++i) {
            if (!pcbisolation::polygonTouchedByClipping(regionPolygons[i], sweptIndex))
                return false;
            if (i % 32 == 0)
                pcbisolation::report(fraction,
                                     0.15 + 0.3 * double(i + 1) / double(regionPolygons.size()));
        }
    } else {
        // The swept area lies in the clearance, so each of its parts lies in one clearance
        // polygon: the one holding a point inside the part. Clipping every polygon against
        // the swept contours near it instead meets the board-wide swept contour every time.
        const std::vector<Clip::PathsD> sweptParts = unionToPolygons(swept);
        pcbisolation::PolygonLocator clearance(regionPolygons);
        std::vector<char> touched(regionPolygons.size(), 0);
        for (std::size_t k = 0; k < sweptParts.size(); ++k) {
            Clip::PointD inside;
            if (pcbisolation::interiorPoint(sweptParts[k], inside)) {
                const std::ptrdiff_t i = clearance.find(inside);
                if (i >= 0)
                    touched[static_cast<std::size_t>(i)] = 1;
            }
            if (k % 256 == 0)
                pcbisolation::report(fraction,
                                     0.15 + 0.3 * double(k + 1) / double(sweptParts.size()));
        }
        // A polygon no part was placed in is asked by clipping: a sliver may hold no point.
        for (std::size_t i = 0; i < regionPolygons.size(); ++i)
            if (!touched[i] &&
                !pcbisolation::polygonTouchedByClipping(regionPolygons[i], sweptIndex))
                return false;
    }
    pcbisolation::report(fraction, 0.45);

    const std::vector<Clip::PathsD> patches = unionToPolygons(pcbDifference(board, swept));
    if (check == PcbIsolationCheck::Clipped) {
        if (!patchesHoldOneFeatureByClipping(patches, copper, fraction))
            return false;
    } else {
        // Copper lies outside the swept area, so each copper polygon lies in one unmilled
        // patch: count them per patch by a point inside each.
        pcbisolation::PolygonLocator unmilled(patches);
        std::vector<int> held(patches.size(), 0);
        bool allPlaced = true;
        for (std::size_t c = 0; c < copperPolygons.size(); ++c) {
            Clip::PointD inside;
            const std::ptrdiff_t j =
                pcbisolation::interiorPoint(copperPolygons[c], inside) ? unmilled.find(inside) : -1;
            if (j < 0)
                allPlaced = false;
            else if (++held[static_cast<std::size_t>(j)] > 1)
                return false;
            if (c % 256 == 0)
                pcbisolation::report(fraction,
                                     0.45 + 0.4 * double(c + 1) / double(copperPolygons.size()));
        }
        if (!allPlaced && !patchesHoldOneFeatureByClipping(patches, copper, fraction))
            return false;
    }

    pcbisolation::report(fraction, 0.85);
    const Clip::PathsD reach = pcbInflate(swept, width + 0.001);
    std::unique_ptr<pcbisolation::PolygonLocator> nets;
    Clip::PathsD left;
    for (const Clip::PathsD &piece : unionToPolygons(pcbDifference(region, reach))) {
        if (!pcbisolation::largeLeftover(piece.front()))
            left.insert(left.end(), piece.begin(), piece.end());
        else if (pcbisolation::leftoverMatters(piece.front(), copper, copperPolygons, nets))
            return false;
    }
    return !hasPositiveArea(pcbInflate(left, -0.001));
}

namespace {

// The sides each shared memo of this file keeps answers for.
constexpr std::size_t kRememberedSides = 4;

// The area a coverage tool reaches of a side, by the columns it was measured in: a tool check
// or another list of widths asks the same side's coverage again, for as long as the widths
// leave the columns as they were (the widest of them and the tool settle the columns' margin).
struct ReachQuestion
{
    PcbSharedCopper copper;
    Clip::PathsD outline;
    double diameter = 0.0;
    double widest = 0.0;

    bool operator==(const ReachQuestion &o) const
    {
        return sameBits(diameter, o.diameter) && sameBits(widest, o.widest) &&
               outline == o.outline && (copper == o.copper || copper->rings == o.copper->rings);
    }
};

using Reaches = SharedRecentResults<ReachQuestion, double, kRememberedSides>;

Reaches &reaches()
{
    static Reaches r;
    return r;
}

std::atomic<int> reachesMade{0};

PcbToolSuitabilityResult suitabilityOf(const PcbSharedCopper &sharedCopper,
                                       const Clip::PathsD &outline, int side,
                                       const std::vector<double> &widths,
                                       double coverageToolDiameter,
                                       const PcbPercentProgress &progress, std::int32_t copperCount,
                                       std::int32_t outlineCount)
{
    const PcbCopperRegion &copperRegion = *sharedCopper;
    const Clip::PathsD &copper = copperRegion.rings;
    PcbToolSuitabilityResult result;
    reportPercent(progress, 5);
    if (side != 1 && side != 2) {
        result.message = pcbClearanceNoSideText();
        return result;
    }
    const Clip::PathsD board = pcbUnion(outline);
    // The copper on the board and the clearance, each with its polygons. Copper read from a
    // drawing is a union already and mostly lies well inside the board: then both are the
    // rings as they are, and two sweeps of the whole board would only give them back.
    pcbregions::BoardSplit split;
    if (!pcbregions::splitWithoutClipping(board, copperRegion, split)) {
        // From one clipping call each, side by side: board - (board and copper) is
        // board - copper.
        geometry::SharedEach(geometry::ThreadPool::lasting(), 2, [&](std::size_t k) {
            if (k == 0)
                split.copperPolygons =
                    clipToPolygons(Clip::ClipType::Intersection, board, copper, &split.boardCopper);
            else
                split.polygons =
                    clipToPolygons(Clip::ClipType::Difference, board, copper, &split.region);
        }).finish([](double) { Utility::throwIfRingLevelsCancelled(); }, 0.0, 0.0);
    }
    const Clip::PathsD &boardCopper = split.boardCopper, &region = split.region;
    const std::vector<Clip::PathsD> &copperPolygons = split.copperPolygons,
                                    &polygons = split.polygons;
    if (!hasPositiveArea(boardCopper) || !hasPositiveArea(region)) {
        result.message = pcbNoClearanceRegionText(side);
        return result;
    }
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < widths.size(); ++i)
        if (std::isfinite(widths[i]) && widths[i] > 0.001)
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return widths[a] > widths[b]; });
    order.erase(std::unique(order.begin(), order.end(),
                            [&](std::size_t a, std::size_t b) { return widths[a] == widths[b]; }),
                order.end());
    reportPercent(progress, 15);

    const std::size_t n = order.size();
    const PathBoundsIndex copperIndex(boardCopper);
    const bool measureCoverage = validCoverageDiameter(coverageToolDiameter);
    double widest = n ? widths[order.front()] : 0.0;
    if (measureCoverage)
        widest = std::max(widest, coverageToolDiameter / 2.0);
    const PcbIsolationColumns columns(board, copperIndex, copperPolygons, region, polygons, widest);
    std::optional<ReachQuestion> reach;
    std::uint64_t reachSince = 0;
    std::optional<double> reachKnown;
    if (measureCoverage) {
        reach = ReachQuestion{sharedCopper, outline, coverageToolDiameter, widest};
        reachKnown = reaches().find(*reach, reachSince);
    }
    // The widths and the coverage side by side, each on a worker or this thread: a width
    // mostly fails in its first column, so asked one after another the widths wait for each
    // other's first column. The answer is the widest that isolates; a width is not begun once
    // a wider one is known to, and one begun stops between its columns. Every thread asks
    // the job through one relay, and progress is reported a step for each task done.
    const std::size_t first = measureCoverage ? 1 : 0;
    std::vector<char> isolating(n, 0);
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> widestIsolating{n};
    double reachable = 0.0;
    RelayedStop relay(Utility::ringLevelJob());
    std::size_t reported = 0;
    const auto reportDone = [&](std::size_t upTo) {
        for (; reported < upTo; ++reported)
            relay.report([&] {
                reportPercent(progress, 15 + int(80.0 * double(reported + 1) / double(n + first)));
            });
    };
    // The first failure other than a stop: the workers it stops fail too, and may be first.
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto stopAllOnThrow = [&](const auto &work) {
        try {
            work();
        } catch (const JobCancelled &) {
            relay.stop();
            throw;
        } catch (...) {
            {
                const std::lock_guard<std::mutex> lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
            }
            relay.stop();
            throw;
        }
    };
    // A narrower width goes on past its first columns only once every wider one has ended:
    // the widest that isolates settles the narrower ones, whose columns would take the
    // workers from it, and most widths that fail do so in the first column met. A Stop is
    // heard while waiting.
    std::mutex endedLock;
    std::condition_variable endedChanged;
    std::vector<char> ended(n, 0);
    const auto awaitWider = [&](std::size_t j) {
        std::unique_lock<std::mutex> lock(endedLock);
        while (widestIsolating.load() >= j &&
               !std::all_of(ended.begin(), ended.begin() + std::ptrdiff_t(j),
                            [](char e) { return e != 0; })) {
            endedChanged.wait_for(lock, geometry::kCancelPoll);
            lock.unlock();
            Utility::throwIfRingLevelsCancelled();
            lock.lock();
        }
    };
    const auto markEnded = [&](std::size_t j) {
        {
            const std::lock_guard<std::mutex> lock(endedLock);
            ended[j] = 1;
        }
        endedChanged.notify_all();
    };
    const auto askWidth = [&](std::size_t j) {
        try {
            if (widestIsolating.load() >= j &&
                columns.isolates(
                    widths[order[j]], [&] { return widestIsolating.load() < j; },
                    [&] { awaitWider(j); })) {
                isolating[j] = 1;
                std::size_t known = widestIsolating.load();
                while (j < known && !widestIsolating.compare_exchange_weak(known, j)) {
                }
            }
        } catch (...) {
            markEnded(j);
            throw;
        }
        markEnded(j);
    };
    // A narrower width waiting for the wider ones holds its thread: where the workers cannot
    // give every question one and still cut the columns beside them (a process held to a few
    // processors), the widths are asked one after another, widest first, beside the coverage.
    const bool sideBySide = geometry::ThreadPool::sharedWorkers() + 1 > n + first;
    const std::size_t tasks = sideBySide ? n + first : first + (n > 0 ? 1 : 0);
    const auto question = [&](std::size_t t) {
        const Utility::RingLevelJobScope stop(relay);
        stopAllOnThrow([&] {
            if (t < first) {
                if (reachKnown) {
                    reachable = *reachKnown;
                } else {
                    reachable = columns.reachableArea(coverageToolDiameter);
                    ++reachesMade;
                }
                ++done;
            } else if (sideBySide) {
                askWidth(t - first);
                ++done;
            } else {
                for (std::size_t j = 0; j < n; ++j) {
                    if (widestIsolating.load() == n)
                        askWidth(j);
                    ++done;
                }
            }
        });
    };
    try {
        const Utility::RingLevelJobScope callerStop(relay);
        geometry::SharedEach(geometry::ThreadPool::lasting(), tasks, question)
            .finish(
                [&](double) {
                    stopAllOnThrow([&] {
                        Utility::throwIfRingLevelsCancelled();
                        reportDone(done.load());
                    });
                },
                0.0, 1.0);
    } catch (...) {
        if (failure)
            std::rethrow_exception(failure);
        throw;
    }
    reportDone(n + first);
    if (reach && !reachKnown)
        reaches().keep(*std::move(reach), reachable, reachSince);
    for (std::size_t j = 0; j < n; ++j)
        if (isolating[j]) {
            result.selectedIndex = static_cast<std::int32_t>(order[j]);
            break;
        }

    if (measureCoverage) {
        PcbCoverageResult &coverage = result.coverage;
        coverage.toolDiameter = coverageToolDiameter;
        coverage.boardArea = netArea(board);
        coverage.clearanceArea = netArea(region);
        coverage.copperContourCount = copperCount;
        coverage.outlineContourCount = outlineCount;
        coverage.reachableArea = std::min(reachable, coverage.clearanceArea);
        coverage.ok = true;
    }
    reportPercent(progress, 95);
    result.ok = true;
    return result;
}

// The last few sides analysed, with the answers: the strategy pages ask again of the same
// copper when they are opened again (the other side and back), each time for seconds. Kept
// whole, so a question is only answered from here when it is the same; forgotten when the
// board closes.
struct SuitabilityQuestion
{
    // The copper memo's own region when asked of it: the same one is the same copper at once.
    PcbSharedCopper copper;
    Clip::PathsD outline;
    int side = 0;
    std::vector<double> widths;
    double coverage = 0.0;
    std::int32_t copperCount = 0, outlineCount = 0;

    bool operator==(const SuitabilityQuestion &o) const
    {
        const auto sameDoubles = [](const std::vector<double> &a, const std::vector<double> &b) {
            if (a.size() != b.size())
                return false;
            for (std::size_t i = 0; i < a.size(); ++i)
                if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i]))))
                    return false;
            return true;
        };
        return side == o.side && copperCount == o.copperCount && outlineCount == o.outlineCount &&
               (coverage == o.coverage || (std::isnan(coverage) && std::isnan(o.coverage))) &&
               sameDoubles(widths, o.widths) && outline == o.outline &&
               (copper == o.copper || copper->rings == o.copper->rings);
    }
};

// Answers of the last few sides, shared by the window thread and the analysis jobs.
using Answers =
    SharedRecentResults<SuitabilityQuestion, PcbToolSuitabilityResult, kRememberedSides>;

Answers &answers()
{
    static Answers a;
    return a;
}

} // namespace

void pcbForgetCopperSuitability()
{
    answers().forget();
    reaches().forget();
}

std::size_t pcbRememberedCopperSuitability()
{
    return answers().size();
}

std::size_t pcbRememberedCoverageReaches()
{
    return reaches().size();
}

int pcbCoverageReachesMade()
{
    return reachesMade.load();
}

PcbToolSuitabilityResult analyzeToolSuitability(const PcbCopperRegion &copper,
                                                const Clip::PathsD &outline, int side,
                                                const std::vector<double> &widths,
                                                double coverageToolDiameter,
                                                const PcbPercentProgress &progress,
                                                std::int32_t copperCount, std::int32_t outlineCount)
{
    return analyzeToolSuitability(std::make_shared<const PcbCopperRegion>(copper), outline, side,
                                  widths, coverageToolDiameter, progress, copperCount,
                                  outlineCount);
}

PcbToolSuitabilityResult analyzeToolSuitability(const PcbSharedCopper &copper,
                                                const Clip::PathsD &outline, int side,
                                                const std::vector<double> &widths,
                                                double coverageToolDiameter,
                                                const PcbPercentProgress &progress,
                                                std::int32_t copperCount, std::int32_t outlineCount)
{
    SuitabilityQuestion question{copper,      outline,     side,        widths, coverageToolDiameter,
                                 copperCount, outlineCount};
    std::uint64_t since = 0;
    if (std::optional<PcbToolSuitabilityResult> known = answers().find(question, since)) {
        for (int percent : {5, 15, 80, 95})
            reportPercent(progress, percent);
        return *std::move(known);
    }
    PcbToolSuitabilityResult result = suitabilityOf(
        copper, outline, side, widths, coverageToolDiameter, progress, copperCount, outlineCount);
    // Failures carry a message in the language of the moment: they are quick to find again.
    if (result.ok)
        answers().keep(std::move(question), result, since);
    return result;
}

PcbToolSuitabilityResult analyzeToolSuitability(const PcbCopperRegion &copper,
                                                const Clip::PathsD &outline, int side,
                                                const std::vector<double> &widths,
                                                double coverageToolDiameter, JobContext &job,
                                                std::int32_t copperCount, std::int32_t outlineCount)
{
    return analyzeToolSuitability(std::make_shared<const PcbCopperRegion>(copper), outline, side,
                                  widths, coverageToolDiameter, job, copperCount, outlineCount);
}

PcbToolSuitabilityResult analyzeToolSuitability(const PcbSharedCopper &copper,
                                                const Clip::PathsD &outline, int side,
                                                const std::vector<double> &widths,
                                                double coverageToolDiameter, JobContext &job,
                                                std::int32_t copperCount, std::int32_t outlineCount)
{
    // Each width offsets the whole side's region for seconds: Stop reaches between the
    // groups of copper those offsets take.
    const Utility::RingLevelJobScope stop(job);
    return analyzeToolSuitability(copper, outline, side, widths, coverageToolDiameter,
                                  pcbJobPercentProgress(job), copperCount, outlineCount);
}

PcbPercentProgress pcbJobPercentProgress(JobContext &job, double from, double to)
{
    return [&job, from, to](int percent) {
        job.throwIfCancelled();
        job.progress(from + (to - from) * std::clamp(percent, 0, 100) / 100.0);
    };
}

namespace {

PcbCoverageResult copperCoverage(const Clip::PathsD &copper, const Clip::PathsD &outline, int side,
                                 double toolDiameter, std::int32_t copperCount,
                                 std::int32_t outlineCount, JobContext *job)
{
    PcbCoverageResult result;
    result.toolDiameter = toolDiameter;
    if (side != 1 && side != 2) {
        result.message = pcbCoverageNoSideText();
        return result;
    }
    if (!validCoverageDiameter(toolDiameter)) {
        result.message = pcbCoverageNoToolText();
        return result;
    }
    result.copperContourCount = copperCount;
    result.outlineContourCount = outlineCount;
    const Clip::PathsD board = pcbUnion(outline);
    result.boardArea = netArea(board);
    if (!hasPositiveArea(board) || result.boardArea <= 1e-8) {
        result.message =
            pcbanalysis::text(pcbanalysis::kNoBoardArea).arg(pcbanalysis::sideLabel(side));
        return result;
    }
    const auto check = [job](double fraction) {
        if (job) {
            job->throwIfCancelled();
            job->progress(fraction);
        }
    };
    check(0.1);
    const Clip::PathsD region = pcbDifference(board, copper);
    result.clearanceArea = netArea(region);
    check(0.3);
    if (hasPositiveArea(region))
        result.reachableArea =
            std::min(netArea(reachableRegion(region, toolDiameter,
                                             [&](int step) { check(0.3 + 0.2 * step); })),
                     result.clearanceArea);
    check(1.0);
    result.ok = true;
    result.message.clear();
    return result;
}

} // namespace

PcbCoverageResult measureCopperCoverage(const Clip::PathsD &copper, const Clip::PathsD &outline,
                                        int side, double toolDiameter, std::int32_t copperCount,
                                        std::int32_t outlineCount)
{
    return copperCoverage(copper, outline, side, toolDiameter, copperCount, outlineCount, nullptr);
}

PcbCoverageResult measureCopperCoverage(const Clip::PathsD &copper, const Clip::PathsD &outline,
                                        int side, double toolDiameter, JobContext &job,
                                        std::int32_t copperCount, std::int32_t outlineCount)
{
    const Utility::RingLevelJobScope stop(job);
    return copperCoverage(copper, outline, side, toolDiameter, copperCount, outlineCount, &job);
}

QString pcbCoverageNoSideText()
{
    return pcbanalysis::text(pcbanalysis::kNoCoverageSide);
}

QString pcbCoverageNoToolText()
{
    return pcbanalysis::text(pcbanalysis::kNoCoverageTool);
}

QString pcbCoverageNoCopperText(int side)
{
    return pcbanalysis::text(pcbanalysis::kNoCoverageCopper).arg(pcbanalysis::sideLabel(side));
}

QString pcbCoverageNoOutlineText(int side)
{
    return pcbanalysis::text(pcbanalysis::kNoCoverageOutline).arg(pcbanalysis::sideLabel(side));
}
