#pragma once

// Which candidate engraving width is the widest that still isolates every copper feature of
// a board side, and how much of the area to clear a wider round tool reaches. Over read
// contours in millimetres; any thread.

#include "PcbCopperNesting.h"
#include "PcbGapGeometry.h"
#include "PcbIsolationColumns.h"

#include <geometry/ClipTypes.h>

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class JobContext;

struct PcbCoverageResult
{
    bool ok = false;
    double toolDiameter = 0.0;
    double boardArea = 0.0;
    double clearanceArea = 0.0;
    double reachableArea = 0.0;
    std::int32_t copperContourCount = 0;
    std::int32_t outlineContourCount = 0;
    QString message;
};

struct PcbToolSuitabilityResult
{
    bool ok = false;
    // Into the caller's width list; -1 when no width suits.
    std::int32_t selectedIndex = -1;
    PcbCoverageResult coverage;
    QString message;
};

// Whole percent, 5 to 95.
using PcbPercentProgress = std::function<void(int)>;

// The three rules for width w: the tool reaches some clearance, touches every clearance
// polygon, leaves at most one copper feature in each unmilled patch, and leaves no clearance
// wider than 0.02 far from its path. fraction, when given, gets 0...1.
bool toolWidthIsolatesCopper(const Clip::PathsD &board, const PathBoundsIndex &copper,
                             const Clip::PathsD &region,
                             const std::vector<Clip::PathsD> &regionPolygons, double width,
                             const std::function<void(double)> &fraction = {});

// How the rules on clearance polygons and unmilled patches are decided: by clipping each of
// them with the contours near it (kept as the reference), or by placing a point inside each
// swept part and each copper polygon in the polygon or patch that holds it, clipping only
// what no point was placed in. The same answers; placing stays near linear on boards whose
// swept area or copper pour spans the whole board.
enum class PcbIsolationCheck
{
    Clipped,
    Located,
};

// The same with the copper polygons (unionToPolygons of the copper) computed once by the
// caller.
bool toolWidthIsolatesCopper(const Clip::PathsD &board, const PathBoundsIndex &copper,
                             const std::vector<Clip::PathsD> &copperPolygons,
                             const Clip::PathsD &region,
                             const std::vector<Clip::PathsD> &regionPolygons, double width,
                             const std::function<void(double)> &fraction = {},
                             PcbIsolationCheck check = PcbIsolationCheck::Located);

// copper: the side's copper region with what the merge that made it found of it, when it
// did; outline: the board's contours; the counts are what the reader read, for the coverage
// record. A question asked lately is answered from memory (see pcbForgetCopperSuitability).
PcbToolSuitabilityResult
analyzeToolSuitability(const PcbCopperRegion &copper, const Clip::PathsD &outline, int side,
                       const std::vector<double> &widths, double coverageToolDiameter,
                       const PcbPercentProgress &progress = {}, std::int32_t copperCount = 0,
                       std::int32_t outlineCount = 0);

// The same over a shared region (not null), which a remembered answer holds rather than a
// copy.
PcbToolSuitabilityResult
analyzeToolSuitability(const PcbSharedCopper &copper, const Clip::PathsD &outline, int side,
                       const std::vector<double> &widths, double coverageToolDiameter,
                       const PcbPercentProgress &progress = {}, std::int32_t copperCount = 0,
                       std::int32_t outlineCount = 0);

// The same with progress (0.05...0.95 of the whole) and Stop through job: a stop ends the
// analysis with JobCancelled at its next check, between clipping calls.
PcbToolSuitabilityResult analyzeToolSuitability(const PcbCopperRegion &copper,
                                                const Clip::PathsD &outline, int side,
                                                const std::vector<double> &widths,
                                                double coverageToolDiameter, JobContext &job,
                                                std::int32_t copperCount = 0,
                                                std::int32_t outlineCount = 0);
PcbToolSuitabilityResult analyzeToolSuitability(const PcbSharedCopper &copper,
                                                const Clip::PathsD &outline, int side,
                                                const std::vector<double> &widths,
                                                double coverageToolDiameter, JobContext &job,
                                                std::int32_t copperCount = 0,
                                                std::int32_t outlineCount = 0);

PcbCoverageResult measureCopperCoverage(const Clip::PathsD &copper, const Clip::PathsD &outline,
                                        int side, double toolDiameter,
                                        std::int32_t copperCount = 0,
                                        std::int32_t outlineCount = 0);
// The same with Stop through job (JobCancelled) before and after the clipping.
PcbCoverageResult measureCopperCoverage(const Clip::PathsD &copper, const Clip::PathsD &outline,
                                        int side, double toolDiameter, JobContext &job,
                                        std::int32_t copperCount = 0,
                                        std::int32_t outlineCount = 0);

// The analysis remembers the answers for the last few sides it was asked about and gives them
// again, at once, for the same copper, outline, widths and coverage tool: the strategy pages
// ask again whenever they are shown. This forgets them, with the copper they were asked of
// (when the board closes, and for measuring the analysis itself); an analysis it overtakes
// keeps nothing.
void pcbForgetCopperSuitability();
// How many answers the analysis remembers.
std::size_t pcbRememberedCopperSuitability();
// How many coverage areas it remembers apart from the answers (forgotten with them): a side's
// coverage is measured once for its tool while the columns it was measured in stay the same,
// whatever widths are asked beside it.
std::size_t pcbRememberedCoverageReaches();
// How many times the suitability measured a coverage's reached area rather than taking it as
// measured for the same side and tool.
int pcbCoverageReachesMade();

// A percent progress that reports to job as a fraction and throws JobCancelled once it is
// cancelled: for the analyses that report in percent.
PcbPercentProgress pcbJobPercentProgress(JobContext &job, double from = 0.0, double to = 1.0);

// The user's texts the scene side reports before any contour is read.
QString pcbCoverageNoSideText();
QString pcbCoverageNoToolText();
QString pcbCoverageNoCopperText(int side);
QString pcbCoverageNoOutlineText(int side);
