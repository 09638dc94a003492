/*
 * Picks library tools for single 2D operations. Chamfer and drill requests pass through a chain of
 * list filters that keep the order they are given, so the sort made before the flute filter
 * decides which survivor stands first and is chosen. Contour, pocket and thread opening set a few
 * fields on a copy of the request and leave the choice to the 2D rules. Choices and refusals leave
 * as the same result type: status 0 with one entry, or 1, 2 or 5 with an error. No state is held
 * here; the project facts are read afresh on each call.
 */
#include "OperationToolChoice.h"

#include "RecommendationServices.h"
#include "ToolFilter.h"
#include "ToolRecommendationAPI.h"
#include "internal/ToolRuleEngine.h"
#include "internal/ToolrecTexts.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace OperationToolChoice {

namespace {

// QT_TRANSLATE_NOOP only marks the literal for lupdate and leaves it plain text; the string goes
// through ToolrecText::general when a failure is built from it.
const char *const kNoChamferFlute = QT_TRANSLATE_NOOP(
    "QObject", "No chamfer tool has flute length greater than machining depth.");
const char *const kUnknownModel = QT_TRANSLATE_NOOP("QObject", "Unknown machining model.");
const char *const kNoTypedTool =
    QT_TRANSLATE_NOOP("QObject", "No tools of the required type found in the filtered library.");
const char *const kNoMatchingDrill =
    QT_TRANSLATE_NOOP("QObject", "No drill matches the minimum hole diameter.");
const char *const kNoNarrowerTool =
    QT_TRANSLATE_NOOP("QObject", "No tool diameter is less than the minimum hole diameter.");
const char *const kNoFlute =
    QT_TRANSLATE_NOOP("QObject", "No tool has flute length greater than machining depth.");

// The reason, when given, is used twice: as an entry of the error's reasons and as its message.
// Without one the message stays as the RecommendationError constructor left it.
RecommendationResult failure(int code, const QString &name, int libraryCount,
                             const char *reason = nullptr)
{
    RecommendationResult r;
    r.status = code;
    QStringList reasons;
    if (reason)
        reasons << ToolrecText::general(reason);
    r.error = RecommendationError(code, name, QString(), libraryCount, 0, reasons);
    if (!reasons.isEmpty())
        r.error.message = reasons.first();
    return r;
}

// A refusal measured against one of the job's figures says which and how large it was.
RecommendationResult withDetail(RecommendationResult r, const char *label, double mm)
{
    // The figure goes into details and leaves reasons and message alone. The label needs a place
    // marker, since arg() puts the number there.
    r.error.details << ToolrecText::general(label).arg(ToolRuleEngine::formatNumber(mm));
    return r;
}

// Works on its own copy, so the caller's list keeps its order. Descending order is the ascending
// one reversed, which also reverses tools of equal diameter.
QList<Tool> sortedByEffectiveDiameter(QList<Tool> tools, bool descending)
{
    ToolFilter::sortByEffectiveDiameter(tools);
    if (descending)
        std::reverse(tools.begin(), tools.end());
    return tools;
}

} // namespace

QList<Tool> keepToolType(const QList<Tool> &tools, int toolType)
{
    QList<Tool> out;
    for (const Tool &t : tools)
        if (t.getToolType() == toolType)
            out.append(t);
    return out;
}

QList<Tool> keepLongerFlutes(const QList<Tool> &tools, double depth)
{
    // A NaN depth does not stop here: it fails this test and then every flute comparison, so the
    // result is empty. The comparison below is strict: for a depth of 10 mm a 10 mm flute is
    // dropped and a 10.1 mm one stays.
    if (depth <= 0)
        return tools;
    QList<Tool> out;
    for (const Tool &t : tools)
        if (t.getFluteLength() > depth)
            out.append(t);
    return out;
}

QList<Tool> toolsBelowDiameter(const QList<Tool> &tools, double limit)
{
    QList<Tool> out;
    // Without a limit nothing qualifies, the opposite of keepLongerFlutes, where a missing depth
    // lets every tool through.
    if (limit <= 0)
        return out;
    for (const Tool &t : tools)
        if (t.getDiameter() > 0 && t.getDiameter() < limit)
            out.append(t);
    return out;
}

QList<Tool> toolsMatchingDiameter(const QList<Tool> &tools, double hole)
{
    QList<Tool> out;
    if (hole <= 0)
        return out;
    for (const Tool &t : tools) {
        // For a 3.05 mm hole the window is 3.00 to 3.06 mm, so a 3.0 mm drill stays and a 3.1 mm
        // one goes. The d > 0 test matters for tiny holes: at 0.04 mm the lower edge is -0.01, and
        // a tool with diameter 0 would otherwise match.
        const double d = t.getDiameter();
        // 1e-9 keeps the edges exact against round-off (3.1 - 0.05 is not 3.05 in doubles).
        if (d > 0 && d >= hole - kDrillUndersize - 1e-9 && d <= hole + kDrillOversize + 1e-9)
            out.append(t);
    }
    return out;
}

// Lengths within 1e-6 mm count as equal and pass the decision to the next key. With two 12 mm
// flutes and shanks of 6 and 4 mm, the 6 mm shank comes first. The id settles what is left, so
// tools with different ids do not tie by name alone.
bool toolLess(const Tool &a, const Tool &b)
{
    if (std::abs(a.getFluteLength() - b.getFluteLength()) > 1e-6)
        return a.getFluteLength() < b.getFluteLength();
    if (std::abs(a.getHandleDiameter() - b.getHandleDiameter()) > 1e-6)
        return a.getHandleDiameter() > b.getHandleDiameter();
    const int byName = QString::compare(a.getToolName(), b.getToolName(), Qt::CaseInsensitive);
    if (byName != 0)
        return byName < 0;
    return a.getId() < b.getId();
}

// The first tool with an id wins and keeps its place; later ones with the same id, and tools
// without an id, are dropped.
void appendToolIfNew(QList<Tool> &list, const Tool &tool)
{
    if (tool.getId().isEmpty())
        return;
    for (const Tool &t : list)
        if (t.getId() == tool.getId())
            return;
    list.append(tool);
}

double roughingReserveFor(const QString &operation)
{
    if (operation != QLatin1String("3d_feature_roughing"))
        return 0.0;
    // Only the roughing key gets this far. Contour, finishing and hole milling keys have already
    // returned 0, which lets callers assign the result for whatever key they set.
    return RecommendationServices::project()->facts().materialMetalDuty == 1 ? 0.1 : 0.4;
}

// The alternatives keep their order but leave out each tool with the chosen id, so callers may
// pass the full list, chosen tool included. Role and operation stay unset; PocketToolChoice fills
// them in.
RecommendationResult chosenResult(const Tool &chosen, const QList<Tool> &candidates)
{
    RecommendationResult r;
    r.status = 0;
    RecommendedTool entry;
    entry.tool = chosen;
    for (const Tool &t : candidates)
        if (t.getId() != chosen.getId())
            entry.candidates.append(t);
    r.tools = {entry};
    return r;
}

RecommendationResult recommendChamfer2D(const ChamferToolRequest &request)
{
    const QString name = QStringLiteral("2D Chamfer");
    // Missing input is refused before the library is asked, hence the library count of 0.
    if (request.materialId.isEmpty() || request.chuckDiameters.isEmpty())
        return failure(5, name, 0);
    const QList<Tool> library =
        ToolFilter::libraryToolsFor(request.materialId, request.chuckDiameters);
    if (library.isEmpty())
        return failure(2, name, 0);
    // Ascending order makes the smallest effective diameter with enough flute the choice. With
    // diameters 4, 6 and 10, flutes 5, 12 and 20 and a depth of 8, the 6 is chosen and the 10
    // stays as the alternative.
    const QList<Tool> candidates = keepLongerFlutes(
        sortedByEffectiveDiameter(keepToolType(library, 2), false), request.machiningDepth);
    if (candidates.isEmpty())
        return withDetail(failure(1, name, library.size(), kNoChamferFlute),
                          ToolrecText::kDetailDepth, request.machiningDepth);
    // A choice needs an id, because chosenResult tells the chosen tool from its alternatives by
    // id.
    if (candidates.first().getId().isEmpty())
        return failure(1, name, library.size());
    return chosenResult(candidates.first(), candidates);
}

RecommendationResult recommendDrill2D(const DrillToolRequest &request)
{
    const QString name = request.name.isEmpty() ? QStringLiteral("2D Drill") : request.name;
    if (request.materialId.isEmpty() || request.chuckDiameters.isEmpty())
        return failure(5, name, 0);
    if (request.minHoleDiameter <= 0)
        return failure(5, name, 0, ToolrecText::kNoHoleSelected);
    const QList<Tool> library =
        ToolFilter::libraryToolsFor(request.materialId, request.chuckDiameters);
    if (library.isEmpty())
        return failure(2, name, 0);
    // Has to come before the bool below, which would treat any value other than 0 as milling.
    if (request.machiningModel != 0 && request.machiningModel != 1)
        return failure(5, name, library.size(), kUnknownModel);
    const bool drilling = request.machiningModel == 0;
    const QList<Tool> typed = keepToolType(library, drilling ? 5 : 1);
    if (typed.isEmpty())
        return failure(1, name, library.size(), kNoTypedTool);
    // A drill must match the hole, and the smallest match comes first. A milling cutter must be
    // narrower than the hole, and the largest comes first: for an 8 mm hole and cutters of 4, 6
    // and 8 mm the 8 is dropped, the 6 leads and the 4 follows, if effective and nominal diameters
    // agree.
    const QList<Tool> fitting =
        drilling ? sortedByEffectiveDiameter(toolsMatchingDiameter(typed, request.minHoleDiameter), false)
                 : sortedByEffectiveDiameter(toolsBelowDiameter(typed, request.minHoleDiameter), true);
    if (fitting.isEmpty())
        return withDetail(
            failure(1, name, library.size(), drilling ? kNoMatchingDrill : kNoNarrowerTool),
            ToolrecText::kDetailSmallestHole, request.minHoleDiameter);
    // Filtering flutes after diameters gives each cause its own message and figure, and keeps the
    // order set above.
    const QList<Tool> candidates = keepLongerFlutes(fitting, request.machiningDepth);
    if (candidates.isEmpty())
        return withDetail(failure(1, name, library.size(), kNoFlute), ToolrecText::kDetailDepth,
                          request.machiningDepth);
    if (candidates.first().getId().isEmpty())
        return failure(1, name, library.size());
    return chosenResult(candidates.first(), candidates);
}

RecommendationResult recommendContour2D(const Recommendation2DRequest &request)
{
    Recommendation2DRequest r = request;
    // The request may come with the flag set, so it is cleared on the copy; the caller's request
    // stays as it was.
    r.twoRolePocket = false;
    r.operation = QStringLiteral("2d_contour");
    return ToolRecommendationAPI::recommend2D(r);
}

RecommendationResult recommendPocket2D(const Recommendation2DRequest &request)
{
    // Only the flag is forced; the operation key goes on as the caller set it, unlike in the two
    // neighbours.
    Recommendation2DRequest r = request;
    r.twoRolePocket = true;
    return ToolRecommendationAPI::recommend2D(r);
}

RecommendationResult recommendThreadOpening2D(const Recommendation2DRequest &request)
{
    // A thread opening is chosen as pocket roughing with a single role.
    Recommendation2DRequest r = request;
    r.twoRolePocket = false;
    r.operation = QStringLiteral("2d_pocket_roughing");
    return ToolRecommendationAPI::recommend2D(r);
}

} // namespace OperationToolChoice

ChamferToolRequest ChamferToolRequest::fromProject(double machiningDepth)
{
    // Material and chucks are taken from one reading of the facts. Empty values are passed on and
    // refused with code 5 by recommendChamfer2D.
    const ProjectFacts f = RecommendationServices::project()->facts();
    ChamferToolRequest r;
    r.materialId = f.materialId;
    r.chuckDiameters = RecommendationServices::projectChuckDiameters(f);
    r.machiningDepth = machiningDepth;
    return r;
}

// Only material and chucks come from the project; model, hole and depth are stored unchecked, as
// recommendDrill2D tests them.
DrillToolRequest DrillToolRequest::fromProject(const QString &name, int machiningModel,
                                               double minHoleDiameter, double machiningDepth)
{
    const ProjectFacts f = RecommendationServices::project()->facts();
    DrillToolRequest r;
    r.name = name;
    r.materialId = f.materialId;
    r.chuckDiameters = RecommendationServices::projectChuckDiameters(f);
    r.machiningModel = machiningModel;
    r.minHoleDiameter = minHoleDiameter;
    r.machiningDepth = machiningDepth;
    return r;
}
