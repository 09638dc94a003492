/*
 * Picks tools for a thread operation by narrowing library lists step by step and returning the
 * first survivor together with the rest as alternatives. The pilot drill and the thread tool start
 * from the cached library list for the material and chucks, while the milling opening tool starts
 * from a recommendation made elsewhere and is only narrowed here. Failures leave through one
 * helper with status 5 for unusable input, 2 for an empty library list and 1 when no tool survives
 * the filters. Since the first survivor is the choice, the order of the lists is part of the
 * result.
 */
#include "ThreadToolChoice.h"

#include "OperationToolChoice.h"
#include "ToolFilter.h"
#include "internal/ToolrecTexts.h"

#include <algorithm>
#include <cmath>

namespace ThreadToolChoice {

namespace {

const char *const kSlotInactive =
    QT_TRANSLATE_NOOP("QObject", "Opening tool slot is not active for the current thread settings.");
const char *const kUseApi =
    QT_TRANSLATE_NOOP("QObject", "Milling opening tool should use ToolRecommendationAPI.");
const char *const kNoPilot =
    QT_TRANSLATE_NOOP("QObject", "Pre-drill diameter is unavailable. Select a thread tool first.");
const char *const kNoDrill = QT_TRANSLATE_NOOP(
    "QObject", "No drill tool matches pre-drill diameter and flute length requirements.");
const char *const kNoThreadFlute =
    QT_TRANSLATE_NOOP("QObject", "No thread tool has flute length greater than machining depth.");
const char *const kMixed = QT_TRANSLATE_NOOP(
    "QObject", "The selected objects have different specifications, automatic tool recommendation "
               "is not available! Please re-select the object or manually select a tool.");
const char *const kNoThreadMatch = QT_TRANSLATE_NOOP(
    "QObject", "No threading tool meets the following conditions: its flute length is greater than "
               "the machining depth, and its diameter matches the selected hole(s).");
const char *const kNoMilling = QT_TRANSLATE_NOOP(
    "QObject", "No milling tool has flute length greater than machining depth and diameter less "
               "than pre-drill diameter.");

// Relative comparison to about twelve digits, which absorbs floating-point noise in computed
// diameters. Zero equals only zero, because the smaller magnitude sets the tolerance.
bool relEqual(double a, double b)
{
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

// Falls back to the drill diameter, unlike ToolFilter::effectiveDiameter, which falls back to the
// shank.
double cutting(const Tool &t)
{
    return t.getDiameter() > 0 ? t.getDiameter() : t.getDrillDiameter();
}

QString nameOf(const ThreadToolRequest &r)
{
    return r.name.isEmpty() ? QStringLiteral("2D Thread") : r.name;
}

QStringList reason(const char *text)
{
    return {ToolrecText::general(text)};
}

} // namespace

// The thread specification may equal the drill diameter here; matchHoleDiameters is stricter as
// soon as there is a hole to test.
bool isValidThreadTool(const Tool &t)
{
    return t.getDrillDiameter() > 0 && t.getPitch() > 0 && t.getThreadSpecification() > 0 &&
           t.getThreadSpecification() >= t.getDrillDiameter();
}

// Orders by thread specification, then by drill diameter. The first key is compared with a
// tolerance, so rounding noise between two equal sizes does not hide the drill diameter.
bool threadToolLess(const Tool &a, const Tool &b)
{
    if (!relEqual(a.getThreadSpecification(), b.getThreadSpecification()))
        return a.getThreadSpecification() < b.getThreadSpecification();
    if (a.getDrillDiameter() != b.getDrillDiameter())
        return a.getDrillDiameter() < b.getDrillDiameter();
    return a.getId() < b.getId(); // a fixed order for ties
}

QList<Tool> sortThreadTools(QList<Tool> tools)
{
    std::stable_sort(tools.begin(), tools.end(), threadToolLess);
    return tools;
}

QList<Tool> matchPilotDiameter(const QList<Tool> &drills, double pilot)
{
    // Rounds the pilot up to the next tenth: 3.24 gives ceil(32.4) / 10 = 3.3. The small
    // subtraction keeps a pilot that is already on a tenth from being lifted by rounding noise, so
    // 3.3 stays 3.3 and does not become 3.4. Only drills of exactly the target size are kept; a
    // 3.25 drill does not serve a 3.24 pilot.
    const double target = std::ceil(10.0 * pilot - 1e-9) / 10.0;
    QList<Tool> out;
    for (const Tool &t : drills)
        if (cutting(t) > 0 && relEqual(cutting(t), target))
            out.append(t);
    ToolFilter::sortByEffectiveDiameter(out);
    return out;
}

// Keeps a tool only if it fits all the holes. With no holes the test holds trivially and the valid
// tools are all returned.
QList<Tool> matchHoleDiameters(const QList<Tool> &tools, const QList<double> &holes, bool internal)
{
    QList<Tool> out;
    for (const Tool &t : tools) {
        if (!isValidThreadTool(t))
            continue;
        const double major = t.getThreadSpecification();
        // The lower limit is the tool's drill diameter or is derived from the pitch. For
        // specification 6 and pitch 1 the derived value is 6 - 1.0825 = 4.9175, so with the 0.05
        // margin holes from 4.8675 to 6.05 fit.
        const double minor = internal ? t.getDrillDiameter() : major - 1.0825 * t.getPitch();
        const bool fits = std::all_of(holes.begin(), holes.end(), [&](double d) {
            return d > 0 && major > minor && minor - 0.05 <= d && d <= major + 0.05;
        });
        if (fits)
            out.append(t);
    }
    return sortThreadTools(out);
}

// The recommended tool goes in before the candidates, so a caller that takes the first survivor
// prefers it.
QList<Tool> entryTools(const RecommendedTool &entry)
{
    QList<Tool> out;
    OperationToolChoice::appendToolIfNew(out, entry.tool);
    for (const Tool &t : entry.candidates)
        OperationToolChoice::appendToolIfNew(out, t);
    return out;
}

RecommendationResult failedResult(int status, const QString &name, int libraryCount,
                                  const QStringList &reasons, const QString &message)
{
    RecommendationResult r;
    r.status = status;
    r.error = RecommendationError(status, name, QString(), libraryCount, 0, reasons);
    // An explicit message wins over the first reason; with neither, the text set by the
    // RecommendationError constructor stays.
    if (!message.isEmpty())
        r.error.message = message;
    else if (!reasons.isEmpty())
        r.error.message = reasons.first();
    return r;
}

RecommendationResult chosenResult(const Tool &chosen, const QList<Tool> &tools)
{
    return OperationToolChoice::chosenResult(chosen, tools);
}

RecommendationResult recommendPilotDrill(const ThreadToolRequest &r)
{
    const QString name = nameOf(r);
    // The slot checks come before the data checks, so an inactive or milled opening is reported as
    // such even when material or chucks are missing as well.
    if (!r.internalThread || !r.pilotPathOn)
        return failedResult(5, name, 0, reason(kSlotInactive));
    if (r.millingOpening)
        return failedResult(5, name, 0, reason(kUseApi));
    if (r.materialId.isEmpty() || r.chuckDiameters.isEmpty())
        return failedResult(5, name, 0, {});
    if (r.pilotDiameter <= 0)
        return failedResult(5, name, 0, reason(kNoPilot));
    const QList<Tool> library = ToolFilter::libraryToolsFor(r.materialId, r.chuckDiameters);
    if (library.isEmpty())
        return failedResult(2, name, 0, {});
    const QList<Tool> drills = OperationToolChoice::keepLongerFlutes(
        matchPilotDiameter(OperationToolChoice::keepToolType(library, 5), r.pilotDiameter),
        r.machiningDepth);
    if (drills.isEmpty())
        return failedResult(1, name, library.size(), reason(kNoDrill));
    return chosenResult(drills.first(), drills);
}

RecommendationResult recommendThreadTool(const ThreadToolRequest &r)
{
    const QString name = nameOf(r);
    if (r.materialId.isEmpty() || r.chuckDiameters.isEmpty())
        return failedResult(5, name, 0, {});
    const QList<Tool> library = ToolFilter::libraryToolsFor(r.materialId, r.chuckDiameters);
    if (library.isEmpty())
        return failedResult(2, name, 0, {});
    // The flute length is checked before the holes, so a depth that no thread tool reaches is
    // reported as that and not as a diameter mismatch.
    const QList<Tool> threads = OperationToolChoice::keepLongerFlutes(
        sortThreadTools(OperationToolChoice::keepToolType(library, 6)), r.machiningDepth);
    if (threads.isEmpty())
        return failedResult(1, name, library.size(), reason(kNoThreadFlute));
    if (r.mixedSpecifications)
        return failedResult(1, name, library.size(), {},
                            ToolrecText::general(r.holeDiameters.isEmpty() ? ToolrecText::kNoHoleSelected : kMixed));
    // Without holes there is no diameter to match, so the first thread tool in sorted order is
    // offered, provided it has an id.
    if (r.holeDiameters.isEmpty()) {
        if (threads.first().getId().isEmpty())
            return failedResult(1, name, library.size(), {});
        return chosenResult(threads.first(), threads);
    }
    // The limit rule follows internalThreadMinor, not internalThread.
    const QList<Tool> kept = matchHoleDiameters(threads, r.holeDiameters, r.internalThreadMinor);
    // One hole without a match means no suitable tool; with two or more, the message blames their
    // differing sizes, since one tool has to fit them all.
    if (kept.isEmpty())
        return failedResult(1, name, library.size(), {},
                            ToolrecText::general(r.holeDiameters.size() <= 1 ? kNoThreadMatch : kMixed));
    return chosenResult(kept.first(), kept);
}

RecommendationResult restrictMillingOpeningTool(const RecommendationResult &result,
                                                const ThreadToolRequest &r)
{
    if (!r.millingOpening)
        return result;
    const QString name = nameOf(r);
    // This check precedes the look at the incoming result, so a missing pilot diameter replaces
    // even an earlier failure.
    if (r.pilotDiameter <= 0)
        return failedResult(5, name, 0, reason(kNoPilot));
    if (result.status != 0 || !result.hasTool())
        return result;
    QList<Tool> kept;
    // The cutter must be strictly smaller than the pilot hole: for a 5.0 pilot a 4.0 tool passes
    // and a 5.0 tool does not. A machining depth of 0 or less switches the flute test off.
    for (const Tool &t : entryTools(result.tools.first()))
        if (!t.getId().isEmpty() && cutting(t) > 0 && cutting(t) < r.pilotDiameter &&
            (r.machiningDepth <= 0 || t.getFluteLength() > r.machiningDepth))
            kept.append(t);
    if (kept.isEmpty())
        return failedResult(1, name, result.error.libraryCount, reason(kNoMilling));
    return chosenResult(kept.first(), kept);
}

} // namespace ThreadToolChoice
