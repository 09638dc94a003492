#include "PcbCopperSuitability.h"

#include "PcbCopperClearance.h"
#include "internal/AnalysisTexts.h"

#include <geometry/Clipper.h>
#include <platform/Job.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr double kLeftoverSize = 0.02;

void report(const std::function<void(double)> &fraction, double f)
{
    if (fraction)
        fraction(f);
}

void reportPercent(const PcbPercentProgress &progress, int percent)
{
    if (progress)
        progress(percent);
}

PcbBounds boundsOfAll(const Clip::PathsD &paths)
{
    PcbBounds b;
    for (const Clip::PathD &path : paths)
        for (const Clip::PointD &p : path)
            b.add(p);
    return b;
}

bool validCoverageDiameter(double d)
{
    return std::isfinite(d) && d > 0.001;
}

} // namespace

bool toolWidthIsolatesCopper(const Clip::PathsD &board, const PathBoundsIndex &copper,
                             const Clip::PathsD &region,
                             const std::vector<Clip::PathsD> &regionPolygons, double width,
                             const std::function<void(double)> &fraction)
{
    const Clip::PathsD swept = reachableRegion(region, width);
    if (!hasPositiveArea(swept))
        return false;
    report(fraction, 0.15);

    const PathBoundsIndex sweptIndex(swept);
    for (std::size_t i = 0; i < regionPolygons.size(); ++i) {
        const Clip::PathsD near = sweptIndex.overlapping(boundsOfAll(regionPolygons[i]));
        if (!hasPositiveArea(pcbIntersection(regionPolygons[i], near)))
            return false;
        if (i % 32 == 0)
            report(fraction, 0.15 + 0.3 * double(i + 1) / double(regionPolygons.size()));
    }

    const std::vector<Clip::PathsD> patches = unionToPolygons(pcbDifference(board, swept));
    for (std::size_t j = 0; j < patches.size(); ++j) {
        const Clip::PathsD near = copper.overlapping(boundsOfAll(patches[j]));
        if (unionToPolygons(pcbIntersection(patches[j], near)).size() > 1)
            return false;
        if (j % 32 == 0)
            report(fraction, 0.45 + 0.4 * double(j + 1) / double(patches.size()));
    }

    report(fraction, 0.85);
    const Clip::PathsD reach = pcbInflate(swept, width + 0.001);
    const Clip::PathsD leftover = pcbDifference(region, reach);
    for (const Clip::PathD &path : leftover) {
        const PcbBounds b = PcbBounds::of(path);
        if (b.maxX - b.minX > kLeftoverSize || b.maxY - b.minY > kLeftoverSize)
            return false;
    }
    return !hasPositiveArea(pcbInflate(leftover, -0.001));
}

PcbToolSuitabilityResult analyzeToolSuitability(const Clip::PathsD &copper,
                                                const Clip::PathsD &outline, int side,
                                                const std::vector<double> &widths,
                                                double coverageToolDiameter,
                                                const PcbPercentProgress &progress,
                                                std::int32_t copperCount,
                                                std::int32_t outlineCount)
{
    PcbToolSuitabilityResult result;
    reportPercent(progress, 5);
    if (side != 1 && side != 2) {
        result.message = pcbClearanceNoSideText();
        return result;
    }
    const Clip::PathsD board = pcbUnion(outline);
    const Clip::PathsD boardCopper = pcbIntersection(board, copper);
    const Clip::PathsD region = pcbDifference(board, boardCopper);
    if (!hasPositiveArea(boardCopper) || !hasPositiveArea(region)) {
        result.message = pcbNoClearanceRegionText(side);
        return result;
    }
    const PathBoundsIndex copperIndex(boardCopper);
    const std::vector<Clip::PathsD> polygons = unionToPolygons(region);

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
    for (std::size_t j = 0; j < n; ++j) {
        const auto fraction = [&](double f) {
            reportPercent(progress, 15 + int((double(j) + f) * 65.0 / double(n)));
        };
        if (toolWidthIsolatesCopper(board, copperIndex, region, polygons, widths[order[j]],
                                    fraction)) {
            result.selectedIndex = static_cast<std::int32_t>(order[j]);
            break;
        }
        reportPercent(progress, 15 + int(double(j + 1) * 65.0 / double(n)));
    }
    reportPercent(progress, 80);

    if (validCoverageDiameter(coverageToolDiameter)) {
        PcbCoverageResult &coverage = result.coverage;
        coverage.toolDiameter = coverageToolDiameter;
        coverage.boardArea = netArea(board);
        coverage.clearanceArea = netArea(region);
        coverage.copperContourCount = copperCount;
        coverage.outlineContourCount = outlineCount;
        coverage.reachableArea = std::min(netArea(reachableRegion(region, coverageToolDiameter)),
                                          coverage.clearanceArea);
        coverage.ok = true;
    }
    reportPercent(progress, 95);
    result.ok = true;
    return result;
}

PcbToolSuitabilityResult analyzeToolSuitability(const Clip::PathsD &copper,
                                                const Clip::PathsD &outline, int side,
                                                const std::vector<double> &widths,
                                                double coverageToolDiameter, JobContext &job,
                                                std::int32_t copperCount,
                                                std::int32_t outlineCount)
{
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

PcbCoverageResult copperCoverage(const Clip::PathsD &copper, const Clip::PathsD &outline,
                                 int side, double toolDiameter, std::int32_t copperCount,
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
        result.message = pcbanalysis::text(pcbanalysis::kNoBoardArea).arg(pcbanalysis::sideLabel(side));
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
            std::min(netArea(reachableRegion(region, toolDiameter)), result.clearanceArea);
    check(1.0);
    result.ok = true;
    result.message.clear();
    return result;
}

} // namespace

PcbCoverageResult measureCopperCoverage(const Clip::PathsD &copper, const Clip::PathsD &outline,
                                        int side, double toolDiameter,
                                        std::int32_t copperCount, std::int32_t outlineCount)
{
    return copperCoverage(copper, outline, side, toolDiameter, copperCount, outlineCount,
                          nullptr);
}

PcbCoverageResult measureCopperCoverage(const Clip::PathsD &copper, const Clip::PathsD &outline,
                                        int side, double toolDiameter, JobContext &job,
                                        std::int32_t copperCount, std::int32_t outlineCount)
{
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
