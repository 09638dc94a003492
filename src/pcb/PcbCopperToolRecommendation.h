#pragma once

// The copper engraving tool recommended for a board side: the widest library engraving tool
// whose cut at the copper depth still isolates every copper feature, with the 1.0 mm corn in
// front of it when that corn reaches much of the area to clear. And the one reader of the
// copper depth, shared by the analysis and the operation it feeds. Plain values; any thread.

#include "PcbCopperClearance.h"
#include "PcbCopperSuitability.h"
#include "PcbToolRules.h"

#include <geometry/mesh/SideTask.h>

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

struct PcbCopperToolRecommendation
{
    bool ok = false;
    bool clearanceMeasured = false;
    bool coverageOk = false;
    bool cornAdded = false;
    bool engravingAdded = false;
    // The engraving tool passed the isolation rules. False when it came from the measured
    // clearance alone: the warning then says so, with the gap and the tool's cut.
    bool isolationVerified = false;
    double minimumClearance = 0.0;
    bool noGapBelowMaximum = false;
    bool triggerHit = false;
    QStringList toolIds;
    QString message;
    QString warning;
};

// The default copper depth when a strategy names none.
inline constexpr double kPcbDefaultCopperDepthMm = 0.05;

// "endDepthMm" of the copper strategy's parameters: kPcbDefaultCopperDepthMm when absent;
// otherwise it must be a number in (0, stock thickness]. False with the user's text in message
// (when given) for anything else: a depth of 0 cuts nothing, one past the board cuts the bed.
bool readPcbCopperDepth(const QJsonObject &parameters, double stockThickness, double &depth,
                        QString *message);

// The width an engraving tool cuts at depth d: t + 2 d tan(angle / 2), capped at its
// diameter; +infinity without a tip, an angle or a positive depth.
double pcbCuttingWidthAtDepth(const Tool &tool, double depth);

// The clearance begun on a shared worker beside the suitability. Dropped untaken (its last
// copy gone), it stops at its next check.
struct PcbEarlyClearance
{
    geometry::SideTask<PcbClearanceResult> task;
    // What the worker has done of it, 0...1 (null: nothing is shown).
    std::shared_ptr<const std::atomic<double>> fraction;
    // The waiter's job (may be null; it outlives the handle): its Stop ends the wait, its
    // 0.86...0.99 shows the worker's fraction, or the search itself when the waiter runs it.
    JobContext *whole = nullptr;
    // Set as the answer is taken: until then the search leaves the shared workers to the
    // work beside it.
    std::shared_ptr<std::atomic<bool>> awaited;

    bool valid() const { return task.valid(); }
    // The answer, waited for or run here when no worker has begun it; what the search threw
    // comes out.
    PcbClearanceResult take();
};

// The analyses the recommendation asks of the side's geometry.
struct PcbCopperAnalyses
{
    std::function<PcbToolSuitabilityResult(const std::vector<double> &widths,
                                           double coverageDiameter,
                                           const PcbPercentProgress &progress)>
        suitability;
    std::function<PcbClearanceResult(double maximumRelevantWidth, double triggerWidth)> clearance;
    std::function<PcbCoverageResult(double toolDiameter)> coverage;
    // Optional: begins clearance(maximum, trigger) beside the suitability; its answer is then
    // taken in place of clearance's. Replacing clearance alone, clear it too.
    std::function<PcbEarlyClearance(double maximumRelevantWidth, double triggerWidth)>
        beginClearance;
};

// outlineConfirmed: the board outline of the outline side is confirmed (else the user is
// asked to confirm it first).
PcbCopperToolRecommendation recommendCopperTools(const QList<ToolGroup> &libraryGroups,
                                                 bool outlineConfirmed, double depth,
                                                 const PcbCopperAnalyses &analyses,
                                                 const PcbPercentProgress &progress = {});

// The same with progress and Stop through job: the suitability's percent lands in 0...0.85 of
// the job; a stop ends the recommendation with JobCancelled. Pair it with the analyses below
// bound to the same job, so the clearance and coverage honour Stop too.
PcbCopperToolRecommendation recommendCopperTools(const QList<ToolGroup> &libraryGroups,
                                                 bool outlineConfirmed, double depth,
                                                 const PcbCopperAnalyses &analyses,
                                                 JobContext &job);

// The analyses over read contours of one side, as analyzeToolSuitability takes them; they hold
// the contours (moved in, a large board's are tens of MB). A shared region (not null) is held,
// not copied.
PcbCopperAnalyses pcbContourAnalyses(PcbCopperRegion copper, Clip::PathsD outline, int side,
                                     std::int32_t copperCount = 0, std::int32_t outlineCount = 0);
PcbCopperAnalyses pcbContourAnalyses(PcbSharedCopper copper, Clip::PathsD outline, int side,
                                     std::int32_t copperCount = 0, std::int32_t outlineCount = 0);
// The same, each honouring Stop through job, which must outlive them; the clearance and the
// coverage report in 0.86...0.99 of it (they run after the suitability).
PcbCopperAnalyses pcbContourAnalyses(PcbCopperRegion copper, Clip::PathsD outline, int side,
                                     JobContext &job, std::int32_t copperCount = 0,
                                     std::int32_t outlineCount = 0);
PcbCopperAnalyses pcbContourAnalyses(PcbSharedCopper copper, Clip::PathsD outline, int side,
                                     JobContext &job, std::int32_t copperCount = 0,
                                     std::int32_t outlineCount = 0);
