/*
 * Chooses the tools of a pocket item by role: main, small hole and top clearance. The hole
 * geometry arrives already measured in a PocketHoleSummary, whose flags are checked before its
 * figures are used. The main tool gets its depth and corner radius here and is chosen by the 3D
 * rules; restrictMainTool can then narrow that result to diameters that suit the models, and
 * intersectFitDiameters reduces two such lists to what they share. The small-hole role goes
 * through the 3D hole milling choice, while top clearance filters the library itself. Only
 * recommendMainTool writes to the caller's request.
 */
#include "PocketToolChoice.h"

#include "OperationToolChoice.h"
#include "RecommendationServices.h"
#include "ToolFilter.h"
#include "ToolRecommendationAPI.h"
#include "internal/ToolrecTexts.h"

#include <algorithm>
#include <cmath>

namespace PocketToolChoice {

namespace {

const char *const kMainTool = QT_TRANSLATE_NOOP("QObject", "Main Tool");
const char *const kSmallHoleTool = QT_TRANSLATE_NOOP("QObject", "Small Hole Tool");
const char *const kTopClearanceTool = QT_TRANSLATE_NOOP("QObject", "Top Clearance Tool");

const char *const kNotAnalysed = QT_TRANSLATE_NOOP("QObject", "Unable to analyze Pocket Rough hole features.");
const char *const kUnreliable = QT_TRANSLATE_NOOP(
    "QObject", "Some holes could not be classified reliably. Please check overlapping or ambiguous hole geometry.");
const char *const kLargeSize =
    QT_TRANSLATE_NOOP("QObject", "Unable to determine the minimum size of the large-hole group.");
const char *const kLargeDepth =
    QT_TRANSLATE_NOOP("QObject", "Unable to determine the machining depth of the large-hole group.");
const char *const kSurfaceDepth = QT_TRANSLATE_NOOP(
    "QObject", "Unable to determine the machining depth of the Pocket Rough processing surfaces.");
const char *const kNoRemoval = QT_TRANSLATE_NOOP(
    "QObject", "The selected top-facing surfaces have no material removal depth relative to the stock top.");
const char *const kNoFeature = QT_TRANSLATE_NOOP(
    "QObject", "No top-facing Pocket Rough machining feature was found for the current selection.");
const char *const kNoDiameters = QT_TRANSLATE_NOOP(
    "QObject", "Unable to determine suitable Main Tool diameters for all selected models.");
const char *const kNoAdmissible =
    QT_TRANSLATE_NOOP("QObject", "No recommended Main Tool diameter can machine all selected models.");
const char *const kSmallNotAnalysed = QT_TRANSLATE_NOOP("QObject", "Unable to analyze small-hole features.");
const char *const kSmallUnreliable = QT_TRANSLATE_NOOP("QObject", "Some holes could not be classified reliably.");
const char *const kNoSmallHoles =
    QT_TRANSLATE_NOOP("QObject", "No unselected small holes require a separate tool.");
const char *const kSmallIncomplete = QT_TRANSLATE_NOOP(
    "QObject", "Some small-hole machining geometry is incomplete. Please check the model and hole selection.");
const char *const kSmallSize = QT_TRANSLATE_NOOP("QObject", "Unable to determine the minimum small-hole size.");
const char *const kSmallDepth =
    QT_TRANSLATE_NOOP("QObject", "Unable to determine the machining depth of the small holes.");
const char *const kTooSmall =
    QT_TRANSLATE_NOOP("QObject", "The smallest hole is too small for contour machining.");
const char *const kClearanceDepth =
    QT_TRANSLATE_NOOP("QObject", "Unable to determine the machining depth of the top-clearance pocket.");
const char *const kNoLibrary = QT_TRANSLATE_NOOP(
    "QObject", "No tools found for the current chuck diameter and workpiece material. Please check project settings or add tools in the tool library.");
const char *const kNoDutyFlat = QT_TRANSLATE_NOOP(
    "QObject", "No Flat End tools match the workpiece material type for the top-clearance pocket.");
const char *const kNo3175 =
    QT_TRANSLATE_NOOP("QObject", "No 3.175 mm Flat End tool is available for the top-clearance pocket.");
const char *const kShortFlute = QT_TRANSLATE_NOOP(
    "QObject", "The available 3.175 mm Flat End tools do not have enough flute length. A flute length of at least %1 mm is required.");

// Rejects NaN and infinity as well as 0 and negative values, so a measured figure that passes can
// be used in min, max and divisions.
bool positive(double v)
{
    return std::isfinite(v) && v > 0;
}

QString text(const char *t)
{
    return ToolrecText::general(t);
}

// Material and chucks of a completed copy; false with the failure set.
bool projectReady(const RecommendationRequest &copy, const QString &role, RecommendationResult &out)
{
    if (copy.materialId.isEmpty()) {
        out = failedResult(5, copy, role, 0, ToolrecText::api(ToolrecText::kMaterialNotSet));
        return false;
    }
    if (copy.chuckDiameters.isEmpty()) {
        out = failedResult(5, copy, role, 0, ToolrecText::api(ToolrecText::kChuckNotSet));
        return false;
    }
    return true;
}

} // namespace

// Swaps a trailing number for the role label: "Pocket - 3" as roughing becomes "Pocket / Main
// Tool" in untranslated text. An unknown role returns the name unchanged.
QString roleTitle(const QString &name, const QString &roleKey)
{
    QString label;
    if (roleKey == QLatin1String("roughing"))
        label = text(kMainTool);
    else if (roleKey == QLatin1String("small_hole"))
        label = text(kSmallHoleTool);
    else if (roleKey == QLatin1String("top_clearance"))
        label = text(kTopClearanceTool);
    else
        return name;
    QString base = name;
    // Only the part after the last dash is tested, and it must be a whole number: "Pocket-A" keeps
    // its ending. A name such as "-3" leaves nothing, and the label then stands alone.
    const int dash = base.lastIndexOf(QLatin1Char('-'));
    if (dash >= 0) {
        bool isNumber = false;
        base.mid(dash + 1).trimmed().toInt(&isNumber);
        if (isNumber)
            base = base.left(dash).trimmed();
    }
    return base.isEmpty() ? label : QStringLiteral("%1 / %2").arg(base, label);
}

// The role key serves twice, as the error's stage and, through roleTitle, as the label in the
// shown name.
RecommendationResult failedResult(int status, const RecommendationRequest &request,
                                  const QString &roleKey, int libraryCount, const QString &message)
{
    RecommendationResult r;
    r.status = status;
    r.error = RecommendationError(status, roleTitle(request.name, roleKey), roleKey, libraryCount);
    r.error.message = message;
    return r;
}

RecommendationResult chosenResult(const Tool &chosen, const QList<Tool> &tools, const QString &role,
                                  const QString &operation)
{
    RecommendationResult r = OperationToolChoice::chosenResult(chosen, tools);
    // Index 0 is valid because the shared helper builds its result with exactly one entry.
    r.tools[0].role = role;
    r.tools[0].operation = operation;
    return r;
}

// Removes the tool it returns, so the list afterwards holds just the alternatives. An empty list
// gives noTool() instead of a failing takeFirst().
Tool takeFirstTool(QList<Tool> &tools)
{
    return tools.isEmpty() ? noTool() : tools.takeFirst();
}

RecommendationResult recommendMainTool(RecommendationRequest &request, const PocketHoleSummary &s)
{
    const QString role = QStringLiteral("roughing");
    // The caller's request is replaced only after every check has passed, so a refusal leaves it
    // untouched. Unlike the other two roles, this one does not call completeFromProject: material
    // and chucks are used as the request holds them.
    RecommendationRequest copy = request;
    copy.stage = role;
    copy.operation = QStringLiteral("3d_feature_roughing");
    auto fail = [&](const char *message) { return failedResult(5, copy, role, 0, text(message)); };
    // The flags come first, since the sizes and depths of a summary that is not analysed or not
    // reliable must not be used.
    if (!s.analysed)
        return fail(kNotAnalysed);
    if (!s.reliable)
        return fail(kUnreliable);
    // Large holes are optional, but once present they must have both a size and a depth, as both
    // enter the figures below.
    if (s.large.present) {
        if (!s.large.sizeValid || !positive(s.large.minSize))
            return fail(kLargeSize);
        if (!s.large.depthValid || !positive(s.large.depth))
            return fail(kLargeDepth);
    }
    const RecommendationSelection *sel = RecommendationServices::selection();
    float radius = sel ? sel->minCornerRadius(copy.machiningObjectIds(), 3.2) : -1.0f;
    if (s.large.present) {
        // The tool must also fit the smallest large hole, so half its size caps the radius: a
        // corner radius of 5 mm and an 8 mm hole give 4. A negative radius means none was found,
        // and then the hole alone decides; std::min would have kept the negative value.
        const float half = float(s.large.minSize / 2.0);
        radius = radius >= 0 ? std::min(radius, half) : half;
    }
    double measured = 0.0;
    const bool found =
        sel && sel->verticalFaceHeight(copy.faceSelection, copy.meshIds, false, measured);
    const RoughingExtent &e = s.roughingExtent;
    // Faces without a known extent are refused even if a wall height was measured, because the
    // depth could then come out too small.
    if (e.facesPresent && !e.extentKnown)
        return fail(kSurfaceDepth);
    // The deepest of wall height, large holes and face extent counts: 10, 14 and 12 mm give 14. A
    // source that is missing or not positive adds nothing.
    double depth = found && positive(measured) ? measured : 0.0;
    if (s.large.present)
        depth = std::max(depth, s.large.depth);
    if (e.extentKnown && positive(e.depth))
        depth = std::max(depth, e.depth);
    // Last resort when no source gave more than 1e-6 mm: the bottom is negative below the zero
    // level, so a bottom of -7.5 gives a depth of 7.5.
    if ((!std::isfinite(depth) || depth <= 1e-6) && e.extentKnown && std::isfinite(-e.bottom) &&
        -e.bottom > 1e-6)
        depth = -e.bottom;
    // The message tells faces that leave nothing to remove from a selection with no such faces at
    // all.
    if (!positive(depth))
        return fail(e.facesPresent ? kNoRemoval : kNoFeature);
    const int duty = RecommendationServices::project()->facts().materialMetalDuty;
    copy.machiningEndDepth = depth;
    copy.minCornerRadius = radius;
    copy.zReserveThickness = OperationToolChoice::roughingReserveFor(copy.operation);
    copy.materialDuty = std::uint32_t(duty);
    // Hands back the whole copy, stage and operation key included, before the rules are asked, so
    // the caller has these values even if no tool is found.
    request = copy;
    return ToolRecommendationAPI::recommend3D(copy);
}

RecommendationResult restrictMainTool(const RecommendationResult &result,
                                      const QList<float> &diameters, bool diametersValid,
                                      const RecommendationRequest &request)
{
    // A failed or empty result goes through unchanged and keeps its own message.
    if (!result.isOk() || result.tools.isEmpty())
        return result;
    const RecommendedTool &first = result.tools.first();
    QList<Tool> candidates;
    // The chosen tool goes in first and the alternatives follow in their order, so it stays the
    // choice if its diameter is admissible; otherwise the next one that fits moves up.
    OperationToolChoice::appendToolIfNew(candidates, first.tool);
    for (const Tool &t : first.candidates)
        OperationToolChoice::appendToolIfNew(candidates, t);
    const QString role = QStringLiteral("roughing");
    if (!diametersValid)
        return failedResult(5, request, role, candidates.size(), text(kNoDiameters));
    QList<Tool> kept;
    for (const Tool &t : candidates) {
        const double d = t.getDiameter();
        if (!positive(d))
            continue;
        // The list holds floats and the tool diameter is a double, so equality would fail for a
        // value such as 3.175; 0.001 mm absorbs the difference.
        const bool admissible = std::any_of(diameters.begin(), diameters.end(), [&](float a) {
            return std::isfinite(a) && std::abs(double(a) - d) <= 0.001;
        });
        if (admissible)
            kept.append(t);
    }
    if (kept.isEmpty()) {
        RecommendationResult r = failedResult(1, request, role, candidates.size(), text(kNoAdmissible));
        // At this point no candidate has passed, so all of them count as rejected.
        r.error.rejectedCount = candidates.size();
        return r;
    }
    // With candidates of 10, 8 and 6 mm and admissible diameters 6 and 8, the 8 is taken and the 6
    // remains as its alternative. Role and operation are carried over from the original entry.
    const Tool chosen = takeFirstTool(kept);
    return chosenResult(chosen, kept, first.role, first.operation);
}

// Values and order come from `a`, repeats included; `b` only decides what stays. {4, 6, 8} with
// {6.0005, 8} gives {6, 8}. An empty list on either side gives an empty result.
QList<float> intersectFitDiameters(const QList<float> &a, const QList<float> &b)
{
    QList<float> out;
    for (float x : a) {
        if (!std::isfinite(x) || x <= 0.0f)
            continue;
        const bool fits = std::any_of(b.begin(), b.end(), [&](float y) {
            return std::isfinite(y) && std::abs(double(y) - double(x)) <= 0.001;
        });
        if (fits)
            out.append(x);
    }
    return out;
}

RecommendationResult recommendSmallHoleTool(const RecommendationRequest &request,
                                            const PocketHoleSummary &s)
{
    const QString role = QStringLiteral("small_hole");
    auto fail = [&](const char *message) { return failedResult(5, request, role, 0, text(message)); };
    // The checks run from general to specific, so the first message names the broadest cause. None
    // of them needs the project, which is read only after they pass.
    if (!s.analysed)
        return fail(kSmallNotAnalysed);
    if (!s.reliable)
        return fail(kSmallUnreliable);
    // Both the group's flag and the summary's own flag must report small holes.
    if (!s.small.hasSmallHoles || !s.hasSmallHoles)
        return fail(kNoSmallHoles);
    if (!s.small.smallBlindResolved || !s.small.smallCountsMatch)
        return fail(kSmallIncomplete);
    if (!s.smallSizeValid || !positive(s.smallMinSize))
        return fail(kSmallSize);
    if (!s.smallDepthValid || !positive(s.smallDepth))
        return fail(kSmallDepth);
    // Holes were found and measured at this point, so a missing diameter is reported as a hole too
    // small to mill.
    if (!positive(s.small.recommendedDiameter))
        return fail(kTooSmall);
    RecommendationRequest copy = request;
    copy.completeFromProject();
    RecommendationResult out;
    if (!projectReady(copy, role, out))
        return out;
    // recommendHoleMilling3D refuses a depth that is not above 0 or a negative radius, so both are
    // set first. A recommended diameter of 4 mm becomes a radius of 2. What it writes back lands
    // in this copy and not in the caller's request.
    copy.machiningEndDepth = s.smallDepth;
    copy.minCornerRadius = float(s.small.recommendedDiameter / 2.0);
    copy.materialDuty = std::uint32_t(RecommendationServices::project()->facts().materialMetalDuty);
    RecommendationResult r = OperationToolChoice::recommendHoleMilling3D(copy);
    if (r.isOk()) {
        // The entries get the role name used for pockets, so that they can be told from a plain
        // hole milling choice.
        for (RecommendedTool &t : r.tools) {
            t.role = QStringLiteral("small_hole_tool");
            t.operation = QStringLiteral("3d_feature_hole_milling");
        }
        return r;
    }
    // The failure comes back with the hole milling stage; title and stage are changed to this
    // role, while code and message stay.
    r.error.toolpathName = roleTitle(request.name, role);
    r.error.stage = role;
    return r;
}

RecommendationResult recommendTopClearanceTool(const RecommendationRequest &request,
                                               double clearanceDepth)
{
    const QString role = QStringLiteral("top_clearance");
    // Depths up to 1e-6 mm count as no pocket at all; NaN and infinity are refused here too.
    if (!std::isfinite(clearanceDepth) || clearanceDepth <= 1e-6)
        return failedResult(5, request, role, 0, text(kClearanceDepth));
    RecommendationRequest copy = request;
    copy.completeFromProject();
    RecommendationResult out;
    if (!projectReady(copy, role, out))
        return out;
    const QList<Tool> library = ToolFilter::libraryToolsFor(copy.materialId, copy.chuckDiameters);
    if (library.isEmpty())
        return failedResult(2, copy, role, 0, text(kNoLibrary));
    // The duty must be equal to the project's; a tool of another duty is not taken even if nothing
    // else is left.
    const int duty = RecommendationServices::project()->facts().materialMetalDuty;
    QList<Tool> flats;
    for (const Tool &t : OperationToolChoice::keepToolType(library, 1))
        if (t.getMetalDuty() == duty)
            flats.append(t);
    if (flats.isEmpty())
        return failedResult(1, copy, role, library.size(), text(kNoDutyFlat));
    QList<Tool> sized;
    // Accepts 3.174 to 3.176 mm. Type, duty, diameter and flute are filtered in separate steps so
    // that each empty list can give its own message.
    for (const Tool &t : flats)
        if (std::isfinite(t.getDiameter()) && std::abs(t.getDiameter() - 3.175) <= 0.001)
            sized.append(t);
    if (sized.isEmpty())
        return failedResult(1, copy, role, library.size(), text(kNo3175));
    QList<Tool> longEnough;
    // A flute as long as the depth is enough here: 12 mm serves a 12 mm pocket, while
    // keepLongerFlutes would drop it. The 1e-6 absorbs round-off.
    for (const Tool &t : sized)
        if (std::isfinite(t.getFluteLength()) && t.getFluteLength() >= clearanceDepth - 1e-6)
            longEnough.append(t);
    if (longEnough.isEmpty())
        return failedResult(1, copy, role, library.size(),
                            text(kShortFlute).arg(QString::number(clearanceDepth, 'f', 3)));
    // toolLess puts the shortest sufficient flute first: for a depth of 10 mm, flutes of 12 and 20
    // mm give the 12. Between equal flutes the larger shank leads. The list is not empty here, so
    // first() is valid.
    std::stable_sort(longEnough.begin(), longEnough.end(), OperationToolChoice::toolLess);
    return chosenResult(longEnough.first(), longEnough, QStringLiteral("top_clearance_tool"),
                        QStringLiteral("3d_feature_contour"));
}

} // namespace PocketToolChoice
