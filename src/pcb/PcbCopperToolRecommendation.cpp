/*
 * Chooses the tool ids that clear one board side's copper, and builds the geometry analyses that
 * choice rests on. The recommendation asks for suitability first. The clearance search may start
 * beside it on a worker and is taken only when no engraving width isolates every feature, and the
 * coverage then decides whether a corn goes in front. The analyses are closures over one shared,
 * constant set of contours, so copies of them and a running worker read the same data. In the
 * variants bound to a job, suitability fills the progress up to 0.85, and clearance or coverage
 * follows from 0.86 to 0.99.
 */
#include "PcbCopperToolRecommendation.h"

#include <geometry/RingLevelStop.h>
#include <geometry/mesh/ThreadPool.h>
#include <platform/Job.h>

#include <QCoreApplication>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace {

// Must equal the context named in each QT_TRANSLATE_NOOP below: those macros only mark the text,
// and the lookup in recommendText finds a translation by this context and the source string
// together. With a mismatch the user gets the untranslated source.
const char *const kRecommendContext = "PcbCopperToolRecommendation";
const char *const kConfirmOutline = QT_TRANSLATE_NOOP(
    "PcbCopperToolRecommendation", "Confirm the PCB outline before recommending copper tools.");
const char *const kNoEngravingFits =
    QT_TRANSLATE_NOOP("PcbCopperToolRecommendation",
                      "No engraving tool fits the minimum %1 mm copper clearance at a depth of %2 mm.");
const char *const kNoCorn =
    QT_TRANSLATE_NOOP("PcbCopperToolRecommendation",
                      "The 1.0 mm Corn tool was not found; only the engraving tool was recommended.");
// The isolation asks each tool's cut plus kCandidateMargin of the gaps: the texts name that sum.
const char *const kGapBelowTool = QT_TRANSLATE_NOOP(
    "PcbCopperToolRecommendation",
    "No engraving tool isolates every copper feature: a copper gap of %1 mm was found, narrower "
    "than the %2 mm the recommended engraving tool needs (its %3 mm cut at a depth of %4 mm plus "
    "a %5 mm margin).");
const char *const kGapHoldsTool = QT_TRANSLATE_NOOP(
    "PcbCopperToolRecommendation",
    "No engraving tool isolates every copper feature, though the narrowest copper gap measured, "
    "%1 mm, holds the %2 mm the recommended engraving tool needs (its %3 mm cut at a depth of "
    "%4 mm plus a %5 mm margin).");
const char *const kNoGapBelowTool = QT_TRANSLATE_NOOP(
    "PcbCopperToolRecommendation",
    "No engraving tool isolates every copper feature, though no copper gap narrower than %1 mm "
    "was found; the recommended engraving tool needs %2 mm (its %3 mm cut at a depth of %4 mm "
    "plus a %5 mm margin).");
const char *const kBadDepth = QT_TRANSLATE_NOOP(
    "PcbCopperToolRecommendation",
    "The PCB copper depth must be greater than 0 mm and at most the %1 mm board thickness.");

QString recommendText(const char *source)
{
    return QCoreApplication::translate(kRecommendContext, source);
}

// Added to each cut before it is compared with a gap, in the suitability widths as well as in the
// clearance fallback: a tool cutting 0.127 mm asks for a gap of 0.137 mm. Both places must use the
// same margin, or the fallback would judge tools by another rule than the suitability did.
constexpr double kCandidateMargin = 0.01;
constexpr double kCoverageToolMm = 1.0;
constexpr double kCornWorthAreaMm2 = 200.0;

// Why the recommended tool is not known to isolate, with the gap beside what the tool needs
// of it (its cut plus the margin), in whole microns. A gap below the need (or holding it)
// within half a micron still reads below it (or holding it): the figures say what was
// compared.
QString notIsolatingWarning(const PcbClearanceResult &c, double cut, double depth)
{
    // Rounds to three decimals, the same number that mm prints, so the comparisons below work on
    // the figures the user will read.
    const auto microns = [](double mm) { return std::round(mm * 1000.0) / 1000.0; };
    const auto mm = [](double v) { return QString::number(v, 'f', 3); };
    const char *text = c.triggerHit            ? kGapBelowTool
                       : c.noGapBelowMaximum ? kNoGapBelowTool
                                             : kGapHoldsTool;
    const double shownCut = microns(cut);
    const double shownNeed = shownCut + kCandidateMargin;
    // Keeps the printed figures in line with the chosen text. With a cut of 0.1504 the need is
    // shown as 0.160; a gap of 0.1603 that hit the trigger would also round to 0.160, so it is
    // held at 0.159 and still reads as narrower. In the other two cases the gap is raised to at
    // least the need.
    const double shownGap = c.triggerHit ? std::min(microns(c.minimumWidth), shownNeed - 0.001)
                                         : std::max(microns(c.minimumWidth), shownNeed);
    return recommendText(text)
        .arg(mm(shownGap), mm(shownNeed), mm(shownCut), QString::number(depth, 'f', 2),
             mm(kCandidateMargin));
}

} // namespace

// An absent or null value takes the default, which must still fit the board: a stock thinner than
// the default depth is refused. Text, booleans and other non-numbers fall through to the message.
// On false, depth may already hold the rejected number, so callers must look at the result before
// using it.
bool readPcbCopperDepth(const QJsonObject &parameters, double stockThickness, double &depth,
                        QString *message)
{
    const QJsonValue value = parameters.value(QStringLiteral("endDepthMm"));
    if (value.isUndefined() || value.isNull()) {
        depth = kPcbDefaultCopperDepthMm;
        if (std::isfinite(stockThickness) && stockThickness > 0.0 && depth <= stockThickness)
            return true;
    } else if (value.isDouble()) {
        depth = value.toDouble();
        if (std::isfinite(depth) && depth > 0.0 && std::isfinite(stockThickness) &&
            depth <= stockThickness)
            return true;
    }
    if (message)
        *message = recommendText(kBadDepth).arg(stockThickness, 0, 'f', 2);
    return false;
}

// Infinity marks a tool whose cut can't be computed; callers test for it with isfinite and so pass
// over that tool without a separate flag. For a tip of 0.1 mm, a half angle of 15 degrees and a
// depth of 0.05 mm the result is 0.1 + 2 * 0.05 * tan(15°), about 0.127 mm.
double pcbCuttingWidthAtDepth(const Tool &tool, double depth)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const bool angleGiven =
        std::isfinite(tool.getAngle()) && tool.getAngle() > 0.0 && tool.getAngle() < 180.0;
    const bool halfGiven = std::isfinite(tool.getHalfAngle()) && tool.getHalfAngle() > 0.0 &&
                           tool.getHalfAngle() < 90.0;
    // An engraving bit is cut by its half angle (the one its dialog shows): sized by the same
    // cone, whatever angle it was stored with.
    double angle = 0.0;
    // For tools that are not engraving bits the full angle wins and the half angle only stands in
    // when no usable full angle is given. An engraving bit without a usable half angle falls back
    // to its full angle.
    if (halfGiven && (tool.getToolType() == PcbToolType::Engraving || !angleGiven))
        angle = 2.0 * tool.getHalfAngle();
    else if (angleGiven)
        angle = tool.getAngle();
    const double tip = tool.getTipDiameter();
    if (!std::isfinite(tip) || tip <= 0.0 || !std::isfinite(depth) || depth <= 0.0 || angle <= 0.0)
        return inf;
    const double w = tip + 2.0 * depth * std::tan(angle / 2.0 * M_PI / 180.0);
    const double d = tool.getDiameter();
    // The diameter caps the cone only when it lies between the tip and the computed width. A
    // diameter that is missing, not finite or no larger than the tip is ignored rather than
    // shrinking the cut below the tip.
    return std::isfinite(d) && tip < d && d < w ? d : w;
}

// Works in three steps: suitability, clearance only if no width passed, then coverage. The result
// is ok only when an engraving tool was chosen; a missing corn or a failed coverage adds a warning
// but does not fail it. A return before the end leaves ok false and puts the reason in message,
// with toolIds empty.
PcbCopperToolRecommendation recommendCopperTools(const QList<ToolGroup> &libraryGroups,
                                                 bool outlineConfirmed, double depth,
                                                 const PcbCopperAnalyses &analyses,
                                                 const PcbPercentProgress &progress)
{
    PcbCopperToolRecommendation result;
    if (!outlineConfirmed) {
        result.message = recommendText(kConfirmOutline);
        return result;
    }
    const QList<Tool> candidates = collectPcbToolsOfKind(libraryGroups, PcbToolKind::CopperEngraving);
    std::vector<double> widths;
    int narrowest = -1;
    double narrowestWidth = std::numeric_limits<double>::infinity();
    for (int i = 0; i < candidates.size(); ++i) {
        // One entry per candidate, infinite ones included, so that selectedIndex from the
        // suitability can be used directly as an index into candidates. Skipping an unusable tool
        // here would shift every later index.
        widths.push_back(pcbCuttingWidthAtDepth(candidates[i], depth) + kCandidateMargin);
        if (std::isfinite(widths.back()) && widths.back() < narrowestWidth) {
            narrowestWidth = widths.back();
            narrowest = i;
        }
    }
    // The trigger is the least gap the narrowest usable tool needs: a narrower gap means no
    // candidate fits. 0.2 stands in when no candidate has a finite width. The cap keeps the
    // trigger below the maximum width of 1.0 that the search is given.
    double trigger = std::isfinite(narrowestWidth) ? narrowestWidth : 0.2;
    trigger = std::min(trigger, 0.9999);
    // The clearance is only asked when no width isolates, but its question is known now: on
    // a large board it takes longer than the suitability, so it begins beside it.
    PcbEarlyClearance early;
    if (analyses.beginClearance)
        early = analyses.beginClearance(1.0, trigger);
    const PcbToolSuitabilityResult s = analyses.suitability(widths, kCoverageToolMm, progress);
    const Tool corn = findPcbToolOfKind(libraryGroups, PcbToolKind::HoleCorn, kCoverageToolMm);
    // A failed suitability and one that found no tool are treated alike: both go on to the
    // clearance, which can still name a tool, though with isolationVerified false.
    int engraving = s.ok && s.selectedIndex >= 0 ? s.selectedIndex : -1;
    result.isolationVerified = engraving >= 0;
    // Not asked: the worker is freed now, not after the coverage.
    if (engraving >= 0)
        early = {};

    if (engraving < 0) {
        // Without beginClearance the handle is empty and the search runs here instead. Both ways
        // get the same maximum and trigger, so the answer means the same in the code below.
        const PcbClearanceResult c =
            early.valid() ? early.take() : analyses.clearance(1.0, trigger);
        result.clearanceMeasured = c.ok;
        result.minimumClearance = c.minimumWidth;
        result.noGapBelowMaximum = c.noGapBelowMaximum;
        result.triggerHit = c.triggerHit;
        if (!c.ok) {
            result.message = c.message;
            return result;
        }
        // The gap is narrower than even the narrowest tool needs, so that tool is offered as the
        // closest choice, with a warning. If no candidate had a finite width, narrowest is still
        // -1 and the "no engraving tool fits" message follows.
        if (c.triggerHit) {
            engraving = narrowest;
        } else {
            // Takes the widest tool whose cut plus margin fits the measured gap; the 0.0001
            // absorbs rounding. With a gap of 0.150 and cuts of 0.127, 0.140 and 0.200, the 0.140
            // tool wins since it needs exactly 0.150. On equal cuts the strict comparison keeps
            // the earlier tool in the library list.
            double best = -1.0;
            for (int i = 0; i < candidates.size(); ++i) {
                const double g = pcbCuttingWidthAtDepth(candidates[i], depth);
                if (std::isfinite(g) && c.minimumWidth + 0.0001 >= g + kCandidateMargin &&
                    g > best) {
                    best = g;
                    engraving = i;
                }
            }
        }
        if (engraving < 0) {
            result.message = recommendText(kNoEngravingFits)
                                 .arg(c.minimumWidth, 0, 'f', 3)
                                 .arg(depth, 0, 'f', 2);
            return result;
        }
        // Known not to pass the isolation rules: never a plain success.
        result.warning =
            notIsolatingWarning(c, pcbCuttingWidthAtDepth(candidates[engraving], depth), depth);
    }

    // The suitability may already have measured the coverage on its way; it is measured anew only
    // when that part is not ok.
    const PcbCoverageResult v = s.coverage.ok ? s.coverage : analyses.coverage(kCoverageToolMm);
    result.coverageOk = v.ok;
    // Appends on a new line, so the isolation warning set above is kept when the coverage or the
    // missing corn adds its own.
    const auto addWarning = [&](const QString &text) {
        result.warning = result.warning.isEmpty() ? text : result.warning + QLatin1Char('\n') + text;
    };
    if (!v.ok) {
        // Without a coverage figure no corn is suggested: the recommendation still succeeds with
        // the engraving tool alone.
        addWarning(v.message);
    } else if (v.reachableArea > kCornWorthAreaMm2) {
        if (!corn.getId().isEmpty()) {
            result.toolIds.append(corn.getId());
            result.cornAdded = true;
        } else {
            addWarning(recommendText(kNoCorn));
        }
    }
    // Added after the corn on purpose: the order of toolIds puts the corn in front of the
    // engraving tool.
    result.toolIds.append(candidates[engraving].getId());
    result.engravingAdded = true;
    result.ok = true;
    return result;
}

namespace {

// What the three analyses of one side read, held once between them: a large board's copper
// is tens of MB.
struct SideContours
{
    PcbSharedCopper copper;
    Clip::PathsD outline;
};

// Moves the region into shared ownership, so handing it to the analyses copies a pointer and not
// the contours.
PcbSharedCopper shared(PcbCopperRegion copper)
{
    return std::make_shared<const PcbCopperRegion>(std::move(copper));
}

// The clearance search of one side's analyses, the caller's counts set on its answer. It
// answers to `in` (progress and Stop), or to nobody when that is null.
auto clearanceSearch(std::shared_ptr<const SideContours> read, int side, std::int32_t copperCount,
                     std::int32_t outlineCount)
{
    // Captures the shared pointer by value, so a search still running on a worker keeps the
    // contours alive even after the analyses that began it are gone.
    return [=](double maximum, double trigger, JobContext *in,
               const std::atomic<bool> *sideBySide = nullptr) {
        PcbClearanceResult r =
            in ? measureCopperRegionClearance(*read->copper, read->outline, side, maximum, trigger,
                                              *in, PcbGapSearch::Indexed, sideBySide)
               : measureCopperRegionClearance(*read->copper, read->outline, side, maximum, trigger);
        r.copperContourCount = copperCount;
        r.outlineContourCount = outlineCount;
        return r;
    };
}

// The job of a search run on a worker: stopped once dropped, its progress kept for the waiter.
class BesideJob final : public JobContext
{
public:
    BesideJob(const std::atomic<bool> &dropped, std::atomic<double> &fraction)
        : dropped_(dropped), fraction_(fraction)
    {
    }
    bool cancelled() const override { return dropped_.load(); }
    bool stopRequested() const override { return dropped_.load(); }
    // Keeps the highest fraction reported: a later, lower report leaves the stored value as it is,
    // so the waiter's bar never runs back.
    void progress(double f, const QString & = QString()) override
    {
        if (f > fraction_.load())
            fraction_.store(f);
    }

private:
    const std::atomic<bool> &dropped_;
    std::atomic<double> &fraction_;
};

// The search this thread is taking (its fraction names it) and the taker's job: run here, no
// worker having begun it, it answers to that job as the clearance after the suitability does.
struct Taking
{
    const void *search = nullptr;
    JobContext *whole = nullptr;
};
// Per thread, because the search closure has no other way to tell that it runs inside take() on
// the waiter's own thread. On a worker this is empty, and the closure then reports through
// BesideJob.
thread_local Taking tTaking;

PcbEarlyClearance
beginEarly(std::function<PcbClearanceResult(JobContext &, const std::atomic<bool> *)> search,
           JobContext *whole)
{
    PcbEarlyClearance early;
    // Fraction and awaited are shared between the handle and the closure, so each side can still
    // use them when the other is gone. The address of fraction also serves as the identity of this
    // search.
    const auto fraction = std::make_shared<std::atomic<double>>(0.0);
    const auto awaited = std::make_shared<std::atomic<bool>>(false);
    early.fraction = fraction;
    early.awaited = awaited;
    early.whole = whole;
    early.task = geometry::SideTask<PcbClearanceResult>(
        geometry::SideTask<PcbClearanceResult>::DroppableWork(
            [search = std::move(search), fraction, awaited](const std::atomic<bool> &dropped) {
                // Comparing the address and not just testing for a taker keeps a different early
                // search that ran on this thread from reporting into the wrong job. A match
                // reports straight into the waiter's job and hears its Stop; fraction then stays
                // at 0.
                if (tTaking.search == fraction.get() && tTaking.whole) {
                    JobPart part(*tTaking.whole, 0.86, 0.99);
                    return search(part, awaited.get());
                }
                BesideJob beside(dropped, *fraction);
                return search(beside, awaited.get());
            }));
    return early;
}

} // namespace

PcbClearanceResult PcbEarlyClearance::take()
{
    // Awaited now: the search may take the workers.
    if (awaited)
        awaited->store(true);
    // The earlier value is put back by Restore on every way out, exceptions included. Otherwise
    // the thread would keep pointing at a finished search and at a job that may no longer exist.
    const Taking before = tTaking;
    tTaking = Taking{fraction.get(), whole};
    struct Restore
    {
        const Taking &before;
        ~Restore() { tTaking = before; }
    } restore{before};
    if (!whole)
        return task.take();
    double shown = 0.0;
    // Maps the worker's fraction into the job's last stretch: 0.5 becomes 0.86 + 0.13 * 0.5 =
    // 0.925. Only a rise is passed on, so nothing is reported here when the search ran on this
    // thread and left fraction at 0.
    const auto show = [&] {
        const double f = fraction ? fraction->load() : 0.0;
        if (f > shown) {
            shown = f;
            whole->progress(0.86 + 0.13 * f);
        }
    };
    // The callback runs while the answer is awaited. Throwing from it is how a Stop ends the wait,
    // instead of holding the user until the worker's search is done.
    PcbClearanceResult r = task.take([&] {
        if (whole->stopRequested())
            throw JobCancelled();
        show();
    });
    show();
    // A Stop that arrives after the last callback would otherwise go unnoticed and a result be
    // returned for a cancelled job.
    whole->throwIfCancelled();
    return r;
}

PcbCopperAnalyses pcbContourAnalyses(PcbCopperRegion copper, Clip::PathsD outline, int side,
                                     std::int32_t copperCount, std::int32_t outlineCount)
{
    return pcbContourAnalyses(shared(std::move(copper)), std::move(outline), side, copperCount,
                              outlineCount);
}

PcbCopperAnalyses pcbContourAnalyses(PcbSharedCopper copper, Clip::PathsD outline, int side,
                                     std::int32_t copperCount, std::int32_t outlineCount)
{
    // One holder for all closures below; each captures the pointer, so the contours live until the
    // last closure or running search lets go of them.
    const auto read =
        std::make_shared<const SideContours>(SideContours{std::move(copper), std::move(outline)});
    PcbCopperAnalyses analyses;
    analyses.suitability = [=](const std::vector<double> &widths, double coverageDiameter,
                               const PcbPercentProgress &progress) {
        return analyzeToolSuitability(read->copper, read->outline, side, widths, coverageDiameter,
                                      progress, copperCount, outlineCount);
    };
    const auto search = clearanceSearch(read, side, copperCount, outlineCount);
    analyses.clearance = [=](double maximum, double trigger) {
        return search(maximum, trigger, nullptr);
    };
    // No job is given, so take() waits without reporting progress or listening for Stop.
    analyses.beginClearance = [=](double maximum, double trigger) {
        return beginEarly(
            [=](JobContext &in, const std::atomic<bool> *sideBySide) {
                return search(maximum, trigger, &in, sideBySide);
            },
            nullptr);
    };
    analyses.coverage = [=](double diameter) {
        return measureCopperCoverage(read->copper->rings, read->outline, side, diameter, copperCount,
                                     outlineCount);
    };
    return analyses;
}

PcbCopperToolRecommendation recommendCopperTools(const QList<ToolGroup> &libraryGroups,
                                                 bool outlineConfirmed, double depth,
                                                 const PcbCopperAnalyses &analyses, JobContext &job)
{
    job.throwIfCancelled();
    // The percent callback is what routes the suitability's progress into the first 0.85 of the
    // job.
    PcbCopperToolRecommendation result = recommendCopperTools(
        libraryGroups, outlineConfirmed, depth, analyses, pcbJobPercentProgress(job, 0.0, 0.85));
    // Checked again so that a Stop during the last analysis ends in JobCancelled and not in a
    // result; 1.0 is therefore reported only for a run that was not stopped. It is reported for a
    // result with ok false too.
    job.throwIfCancelled();
    job.progress(1.0);
    return result;
}

PcbCopperAnalyses pcbContourAnalyses(PcbCopperRegion copper, Clip::PathsD outline, int side,
                                     JobContext &job, std::int32_t copperCount,
                                     std::int32_t outlineCount)
{
    return pcbContourAnalyses(shared(std::move(copper)), std::move(outline), side, job,
                              copperCount, outlineCount);
}

PcbCopperAnalyses pcbContourAnalyses(PcbSharedCopper copper, Clip::PathsD outline, int side,
                                     JobContext &job, std::int32_t copperCount,
                                     std::int32_t outlineCount)
{
    const auto read =
        std::make_shared<const SideContours>(SideContours{std::move(copper), std::move(outline)});
    PcbCopperAnalyses analyses;
    // Job is captured by reference and everything else by value, so these closures must not be
    // called once the job is gone.
    analyses.suitability = [=, &job](const std::vector<double> &widths, double coverageDiameter,
                                     const PcbPercentProgress &progress) {
        job.throwIfCancelled();
        // Stop is heard while the widths' checks are awaited, not only as they end.
        const Utility::RingLevelJobScope stop(job);
        // A caller that gives its own progress keeps it; only an empty one is replaced by the
        // job's percent.
        return analyzeToolSuitability(read->copper, read->outline, side, widths, coverageDiameter,
                                      progress ? progress : pcbJobPercentProgress(job, 0.0, 0.85),
                                      copperCount, outlineCount);
    };
    const auto search = clearanceSearch(read, side, copperCount, outlineCount);
    analyses.clearance = [=, &job](double maximum, double trigger) {
        JobPart part(job, 0.86, 0.99);
        return search(maximum, trigger, &part);
    };
    // The worker's search answers only to its own job, never to the caller's.
    analyses.beginClearance = [=, &job](double maximum, double trigger) {
        return beginEarly(
            [=](JobContext &in, const std::atomic<bool> *sideBySide) {
                // The job passed in is the one beginEarly chose: BesideJob on a worker, or a part
                // of the caller's job when take() runs the search itself.
                return search(maximum, trigger, &in, sideBySide);
            },
            &job);
    };
    analyses.coverage = [=, &job](double diameter) {
        JobPart part(job, 0.86, 0.99);
        return measureCopperCoverage(read->copper->rings, read->outline, side, diameter, part,
                                     copperCount, outlineCount);
    };
    return analyses;
}
