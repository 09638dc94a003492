#include "PcbCopperSuitability.h"

#include "PcbCopperClearance.h"
#include "internal/AnalysisTexts.h"

#include <geometry/Clipper.h>
#include <geometry/RingLevelStop.h>
#include <platform/Job.h>

#include <algorithm>
#include <cmath>
#include <memory>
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

namespace {

// A point inside the polygon (outer boundary, then its holes) away from its boundary: the
// middle of the widest inside stretch of the scan line through the middle of the widest band
// between two vertex heights. False for a polygon without such a band.
bool interiorPoint(const Clip::PathsD &polygon, Clip::PointD &point)
{
    std::vector<double> heights;
    for (const Clip::PathD &path : polygon)
        for (const Clip::PointD &p : path)
            heights.push_back(p.y);
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    if (heights.size() < 2)
        return false;
    std::size_t band = 0;
    for (std::size_t k = 1; k + 1 < heights.size(); ++k)
        if (heights[k + 1] - heights[k] > heights[band + 1] - heights[band])
            band = k;
    const double y = (heights[band] + heights[band + 1]) / 2.0;
    std::vector<double> crossings;
    for (const Clip::PathD &path : polygon)
        for (std::size_t i = 0; i < path.size(); ++i) {
            const Clip::PointD &a = path[i], &b = path[(i + 1) % path.size()];
            if ((a.y > y) != (b.y > y))
                crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
        }
    std::sort(crossings.begin(), crossings.end());
    double widest = 0.0;
    for (std::size_t k = 0; k + 1 < crossings.size(); k += 2)
        if (crossings[k + 1] - crossings[k] > widest) {
            widest = crossings[k + 1] - crossings[k];
            point = {(crossings[k] + crossings[k + 1]) / 2.0, y};
        }
    return widest > 0.0;
}

// Which of a set of polygons holds a point: the few whose box holds it are asked through a
// containment index each, built on first need.
class PolygonLocator
{
public:
    explicit PolygonLocator(const std::vector<Clip::PathsD> &polygons)
        : polygons_(polygons), outers_(outerBoundaries(polygons)), boxes_(outers_),
          containment_(polygons.size())
    {
    }

    // The polygon the point lies inside of (not on its boundary), or -1.
    std::ptrdiff_t find(const Clip::PointD &p)
    {
        for (std::size_t k : boxes_.containing(p)) {
            if (!containment_[k])
                containment_[k] = std::make_unique<RegionContainment>(polygons_[k]);
            if (containment_[k]->locate(p) == Clip::PointInPolygonResult::IsInside)
                return static_cast<std::ptrdiff_t>(k);
        }
        return -1;
    }

private:
    static Clip::PathsD outerBoundaries(const std::vector<Clip::PathsD> &polygons)
    {
        Clip::PathsD outers;
        for (const Clip::PathsD &polygon : polygons)
            outers.push_back(polygon.empty() ? Clip::PathD() : polygon.front());
        return outers;
    }

    const std::vector<Clip::PathsD> &polygons_;
    Clip::PathsD outers_;
    PathBoundsIndex boxes_;
    std::vector<std::unique_ptr<RegionContainment>> containment_;
};

// Rule 1 by clipping each clearance polygon with the swept contours near it.
bool polygonTouchedByClipping(const Clip::PathsD &polygon, const PathBoundsIndex &sweptIndex)
{
    return hasPositiveArea(pcbIntersection(polygon, sweptIndex.overlapping(boundsOfAll(polygon))));
}

// Rule 2 by clipping each unmilled patch with the copper contours near it.
bool patchesHoldOneFeatureByClipping(const std::vector<Clip::PathsD> &patches,
                                     const PathBoundsIndex &copper,
                                     const std::function<void(double)> &fraction)
{
    for (std::size_t j = 0; j < patches.size(); ++j) {
        const Clip::PathsD near = copper.overlapping(boundsOfAll(patches[j]));
        if (unionToPolygons(pcbIntersection(patches[j], near)).size() > 1)
            return false;
        if (j % 32 == 0)
            report(fraction, 0.45 + 0.4 * double(j + 1) / double(patches.size()));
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
    const Clip::PathsD swept =
        reachableRegion(region, width, [&](int step) { report(fraction, 0.05 * step); });
    if (!hasPositiveArea(swept))
        return false;
    report(fraction, 0.15);

    const PathBoundsIndex sweptIndex(swept);
    if (check == PcbIsolationCheck::Clipped) {
        for (std::size_t i = 0; i < regionPolygons.size(); ++i) {
            if (!polygonTouchedByClipping(regionPolygons[i], sweptIndex))
                return false;
            if (i % 32 == 0)
                report(fraction, 0.15 + 0.3 * double(i + 1) / double(regionPolygons.size()));
        }
    } else {
        // The swept area lies in the clearance, so each of its parts lies in one clearance
        // polygon: the one holding a point inside the part. Clipping every polygon against
        // the swept contours near it instead meets the board-wide swept contour every time.
        const std::vector<Clip::PathsD> sweptParts = unionToPolygons(swept);
        PolygonLocator clearance(regionPolygons);
        std::vector<char> touched(regionPolygons.size(), 0);
        for (std::size_t k = 0; k < sweptParts.size(); ++k) {
            Clip::PointD inside;
            if (interiorPoint(sweptParts[k], inside)) {
                const std::ptrdiff_t i = clearance.find(inside);
                if (i >= 0)
                    touched[static_cast<std::size_t>(i)] = 1;
            }
            if (k % 256 == 0)
                report(fraction, 0.15 + 0.3 * double(k + 1) / double(sweptParts.size()));
        }
        // A polygon no part was placed in is asked by clipping: a sliver may hold no point.
        for (std::size_t i = 0; i < regionPolygons.size(); ++i)
            if (!touched[i] && !polygonTouchedByClipping(regionPolygons[i], sweptIndex))
                return false;
    }
    report(fraction, 0.45);

    const std::vector<Clip::PathsD> patches = unionToPolygons(pcbDifference(board, swept));
    if (check == PcbIsolationCheck::Clipped) {
        if (!patchesHoldOneFeatureByClipping(patches, copper, fraction))
            return false;
    } else {
        // Copper lies outside the swept area, so each copper polygon lies in one unmilled
        // patch: count them per patch by a point inside each.
        PolygonLocator unmilled(patches);
        std::vector<int> held(patches.size(), 0);
        bool allPlaced = true;
        for (std::size_t c = 0; c < copperPolygons.size(); ++c) {
            Clip::PointD inside;
            const std::ptrdiff_t j =
                interiorPoint(copperPolygons[c], inside) ? unmilled.find(inside) : -1;
            if (j < 0)
                allPlaced = false;
            else if (++held[static_cast<std::size_t>(j)] > 1)
                return false;
            if (c % 256 == 0)
                report(fraction, 0.45 + 0.4 * double(c + 1) / double(copperPolygons.size()));
        }
        if (!allPlaced && !patchesHoldOneFeatureByClipping(patches, copper, fraction))
            return false;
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

    // What every width's check shares, made only when there is a width to check.
    const std::size_t n = order.size();
    const PathBoundsIndex copperIndex(boardCopper);
    const std::vector<Clip::PathsD> copperPolygons =
        n ? unionToPolygons(boardCopper) : std::vector<Clip::PathsD>();
    const std::vector<Clip::PathsD> polygons =
        n ? unionToPolygons(region) : std::vector<Clip::PathsD>();
    for (std::size_t j = 0; j < n; ++j) {
        const auto fraction = [&](double f) {
            reportPercent(progress, 15 + int((double(j) + f) * 65.0 / double(n)));
        };
        if (toolWidthIsolatesCopper(board, copperIndex, copperPolygons, region, polygons,
                                    widths[order[j]], fraction)) {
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
        // Long on a large board: a Stop is heard between its steps.
        coverage.reachableArea =
            std::min(netArea(reachableRegion(region, coverageToolDiameter,
                                             [&](int step) { reportPercent(progress, 80 + 5 * step); })),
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
