/*
 * Turns one drill group into a plan: it checks the group's tool against each hole and sorts the
 * holes' mesh ids into drilled, pocketed, dowel and centre-line lists. Break-through and dowel
 * depths come from the side's Drill layer strategy, with defaults where it names none. A hole
 * counts as a dowel hole when it matches an enabled registration pin, and its depth is then
 * checked along with it. Refusals return false with a translated message for the user.
 */
#include "internal/PcbDrillPlan.h"

#include "PcbProcessParameters.h"
#include "internal/FinitePositive.h"

#include <project/ProjectData.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

const char *const kDrillPlanContext = "PcbDrillPlan";
const char *const kUnassigned = QT_TRANSLATE_NOOP(
    "PcbDrillPlan", "Some holes are unassigned. Add or change tools in Drill Layer before calculating.");
const char *const kDrillLabel = QT_TRANSLATE_NOOP("PcbDrillPlan", "%1 %2 mm drilling group");
const char *const kCornLabel = QT_TRANSLATE_NOOP("PcbDrillPlan", "%1 %2 mm corn-cutter group");
const char *const kBadGroup =
    QT_TRANSLATE_NOOP("PcbDrillPlan", "The feature information for %1 is invalid.");
const char *const kBadFeature =
    QT_TRANSLATE_NOOP("PcbDrillPlan", "An invalid hole feature is present in %1.");
const char *const kNoDowelDepth =
    QT_TRANSLATE_NOOP("PcbDrillPlan", "Set a valid positive end depth for Dowel Pins.");
const char *const kDowelTooDeep = QT_TRANSLATE_NOOP(
    "PcbDrillPlan", "The Dowel Pins end depth must be at most %1 mm: the board and %2 mm of spoil "
                    "board below it.");
const char *const kDowelPastFlutes = QT_TRANSLATE_NOOP(
    "PcbDrillPlan", "The Dowel Pins end depth of %1 mm passes the %2 mm flutes of \"%3\": the "
                    "drill would pack its chips in the hole and break. Set an end depth of at most "
                    "%2 mm, or choose a drill with longer flutes.");
const char *const kDrillMismatch = QT_TRANSLATE_NOOP(
    "PcbDrillPlan", "A Drill tool can only drill round holes with matching diameters. Reassign "
                    "tools in Drill Layer before calculating.");
const char *const kMillMismatch = QT_TRANSLATE_NOOP(
    "PcbDrillPlan",
    "A tool no longer matches its assigned holes. Reassign tools in Drill Layer before calculating.");
const char *const kNotRound = QT_TRANSLATE_NOOP(
    "PcbDrillPlan", "A non-round hole cannot use the rounded small-hole drilling group.");
const char *const kNoFeatureGeometry =
    QT_TRANSLATE_NOOP("PcbDrillPlan", "No valid geometry is available for a %1 mm feature in %2.");
const char *const kNoGroupGeometry =
    QT_TRANSLATE_NOOP("PcbDrillPlan", "No valid geometry is available for %1.");

// A pocket only where the hole is wider than the corn by more than rounding leaves.
constexpr double kPocketMarginMm = 0.012;

QString planText(const char *source)
{
    return QCoreApplication::translate(kDrillPlanContext, source);
}

// The first Drill strategy of the side wins. The pointer refers into the state's own list, so it
// is good only while that list is unchanged.
const PcbLayerStrategy *drillStrategyOfSide(const PcbProjectState &state, int side)
{
    for (const PcbLayerStrategy &strategy : state.layerStrategies)
        if (int(strategy.executionSide) == side && strategy.layerType == PcbLayerType::Drill)
            return &strategy;
    return nullptr;
}

bool pinCounts(const ProjectData &project, const PcbGraphicsReference &pin)
{
    if (pin.referenceState == PcbReferenceState::Valid)
        return true;
    // A reopened board reads its pins back untrusted: they still count while the layer
    // graphics they name are in the project, so a dowel hole never turns into a through hole.
    return pin.referenceState == PcbReferenceState::Unresolved && pin.isValid() &&
           !PcbProjectState::resolveReference(project, pin).isEmpty();
}

} // namespace

// A missing, non-numeric, negative or too large value gives the default without a message. Zero is
// a valid choice and is kept.
double pcbBreakThrough(const QJsonObject &strategyParameters)
{
    const QJsonValue value = strategyParameters.value(QStringLiteral("breakThroughMm"));
    const double mm = value.isDouble() ? value.toDouble() : -1.0;
    return mm >= 0.0 && mm <= kPcbMostBreakThroughMm ? mm : kPcbDefaultBreakThroughMm;
}

double pcbDrillBreakThrough(const PcbProjectState &state, int side)
{
    const PcbLayerStrategy *drill = drillStrategyOfSide(state, side);
    return drill ? pcbBreakThrough(drill->parameters) : kPcbDefaultBreakThroughMm;
}

double pcbThroughHoleDepth(const Tool &tool, double stockThickness, double breakThrough)
{
    double point = 0.0;
    if (tool.getToolType() == PcbToolType::Drill && pcbvalues::finitePositive(tool.getDiameter())) {
        // A point angle outside 90 to 150 degrees, or one that is not a number, is replaced by
        // 118. The cone's height is the radius over the tangent of half that angle: a 1.0 mm drill
        // at 118 degrees gives 0.5 / tan(59°), about 0.30 mm, which must pass the board before the
        // hole has its full width.
        const double angle =
            tool.getAngle() >= 90.0 && tool.getAngle() <= 150.0 ? tool.getAngle() : 118.0;
        point = tool.getDiameter() / 2.0 / std::tan(angle / 2.0 * std::acos(-1.0) / 180.0);
    }
    // Never into the machine's table: the spoil board below is all a cut may reach.
    return stockThickness + std::min(point + breakThrough, kPcbDowelSpoilBoardMm);
}

// Only an absent key means the tool's default depth. A null or a text value gives -1, which
// readPcbDowelPinDepth refuses, so a damaged setting is reported and not silently replaced.
double registrationPinEndDepth(const PcbProjectState &state, int side, const Tool &drill)
{
    const PcbLayerStrategy *strategy = drillStrategyOfSide(state, side);
    if (!strategy)
        return pcbDefaultDowelPinDepthMm(drill);
    const QJsonValue value =
        strategy->parameters.value(QStringLiteral("registrationPinEndDepthMm"));
    if (value.isUndefined())
        return pcbDefaultDowelPinDepthMm(drill);
    return value.isDouble() ? value.toDouble() : -1.0;
}

// Writes depth only when it returns true, after three checks in turn: positive and finite, within
// board and spoil board, and within the flutes.
bool readPcbDowelPinDepth(const PcbProjectState &state, int side, double stockThickness,
                          const Tool &drill, double &depth, QString *message)
{
    const double value = registrationPinEndDepth(state, side, drill);
    if (!pcbvalues::finitePositive(value)) {
        setPcbMessage(message, planText(kNoDowelDepth));
        return false;
    }
    const double limit = stockThickness + kPcbDowelSpoilBoardMm;
    // Written as a negation so that a limit that is NaN is refused as well; a plain "value >
    // limit" would let it through.
    if (!(value <= limit)) {
        setPcbMessage(message, planText(kDowelTooDeep)
                                   .arg(QString::number(limit, 'g', 6))
                                   .arg(QString::number(kPcbDowelSpoilBoardMm, 'g', 6)));
        return false;
    }
    const double flute = drill.getFluteLength();
    // A flute length that is missing or not positive is taken as unknown and sets no limit. The
    // tiny tolerance lets a depth equal to the flute length pass despite rounding.
    if (std::isfinite(flute) && flute > 0.0 && value > flute + 1e-9) {
        // The tool name is filled in last, so that a name holding something like "%1" is not
        // itself taken for a place marker.
        setPcbMessage(
            message, planText(kDowelPastFlutes)
                         .arg(QString::number(value, 'g', 6))
                         .arg(QString::number(flute, 'g', 6))
                         .arg(drill.getToolName().isEmpty() ? drill.getId() : drill.getToolName()));
        return false;
    }
    depth = value;
    return true;
}

bool referenceMatchesPin(const PcbGraphicsReference &feature, const PcbGraphicsReference &pin)
{
    // When both sides name meshes, one shared mesh decides and the graphics id is not consulted:
    // disjoint meshes with equal ids do not match. The id counts only when at least one side has
    // no meshes, and negative ids never match.
    if (!feature.meshUuids.isEmpty() && !pin.meshUuids.isEmpty()) {
        for (const QString &uuid : feature.meshUuids)
            if (pin.meshUuids.contains(uuid))
                return true;
        return false;
    }
    return feature.graphicsId >= 0 && feature.graphicsId == pin.graphicsId;
}

bool isDowelFeature(const ProjectData &project, const PcbDrillFeature &feature)
{
    const PcbRegistrationPins &pins = project.pcbProject.registrationPins;
    if (!pins.enabled)
        return false;
    for (const PcbRegistrationPinPosition &pin : pins.positions)
        if (referenceMatchesPin(feature.objectReference, pin.geometryReference) &&
            pinCounts(project, pin.geometryReference))
            return true;
    return false;
}

// Read plan only after true: a refusal can leave its tool already replaced, and the earliest
// refusals return before the old id lists are cleared. With collect false the same checks run but
// no mesh ids are looked up, so in.geometry is not touched and the lists come back empty.
bool planDrillGroup(const PcbOperationInputs &in, const PcbDrillGroup &group, PcbDrillPlan &plan,
                    QString *message, bool collect)
{
    if (group.groupKey == QLatin1String("drill-unassigned")) {
        setPcbMessage(message, planText(kUnassigned));
        return false;
    }
    const int side = int(group.executionSide);
    const QString label = planText(group.roundedSmallHoleGroup ? kDrillLabel : kCornLabel)
                              .arg(pcbSideLabel(side))
                              .arg(QString::number(group.nominalToolDiameterMm, 'f', 1));
    if (group.groupKey.isEmpty() || !pcbvalues::finitePositive(group.nominalToolDiameterMm) ||
        group.features.isEmpty()) {
        setPcbMessage(message, planText(kBadGroup).arg(label));
        return false;
    }
    if (!checkPcbTool(*in.library, group.toolId, label, plan.tool, message))
        return false;
    plan.cuttingDiameter = pcbCuttingDiameter(plan.tool);
    // When the tool has no usable cutting diameter, the group's nominal one stands in, so the
    // pocket comparison below always has a positive finite width.
    if (!pcbvalues::finitePositive(plan.cuttingDiameter))
        plan.cuttingDiameter = group.nominalToolDiameterMm;
    plan.drillIds.clear();
    plan.pocketIds.clear();
    plan.dowelIds.clear();
    plan.slotIds.clear();
    OrderedIdSet drill;
    OrderedIdSet pocket;
    OrderedIdSet dowel;
    OrderedIdSet centred;
    const bool drillTool = plan.tool.getToolType() == PcbToolType::Drill;
    for (const PcbDrillFeature &feature : group.features) {
        if (!feature.isValid()) {
            setPcbMessage(message, planText(kBadFeature).arg(label));
            return false;
        }
        const bool isDowel = isDowelFeature(*in.project, feature);
        if (isDowel) {
            double depth = 0.0;
            // The depth itself is not kept here; it is read so that a dowel hole with an unusable
            // depth refuses the whole group.
            if (!readPcbDowelPinDepth(in.state(), side, in.stockThickness(), plan.tool, depth,
                                      message))
                return false;
        }
        const bool round = feature.featureType == PcbDrillFeatureType::RoundHole;
        bool asPocket = false;
        bool alongCentre = false;
        if (drillTool) {
            // A drill cuts only round holes, dowels included. A dowel hole is spared just the
            // match between tool and hole diameter, since the tool drills it for the pin.
            if (!round || (!isDowel && !matchesDrillFeature(plan.tool, feature))) {
                setPcbMessage(message, planText(kDrillMismatch));
                return false;
            }
        } else if (!isDowel) {
            // Whether the tool list was edited or not: a mill wider than the hole would cut it
            // oversize.
            if (!matchesDrillFeature(plan.tool, feature)) {
                setPcbMessage(message, planText(kMillMismatch));
                return false;
            }
            if (group.roundedSmallHoleGroup) {
                if (!round) {
                    setPcbMessage(message, planText(kNotRound));
                    return false;
                }
            } else {
                // With a 1.00 mm cut, a hole of 1.01 leaves 0.01 and is not a pocket, while 1.02
                // leaves 0.02 and is. Of the holes that aren't wider, a round one is plunged with
                // the drilled holes and any other shape is followed along its centre line.
                const bool wider =
                    roundToHundredth(feature.featureSizeMm) - plan.cuttingDiameter >=
                    kPocketMarginMm;
                asPocket = wider;
                alongCentre = !round && !wider;
            }
        }
        if (!collect)
            continue;
        const QStringList ids = in.geometry->featureMeshIds({feature.objectReference}, nullptr);
        // One feature without geometry refuses the group, so a plan never leaves out a hole in
        // silence.
        if (ids.isEmpty()) {
            setPcbMessage(message, planText(kNoFeatureGeometry)
                                       .arg(QString::number(feature.featureSizeMm, 'f', 3))
                                       .arg(label));
            return false;
        }
        // A dowel hole goes to its own list whatever the tool. The drilled list takes what is
        // left: holes for a drill, those of a rounded small-hole group, and round holes no wider
        // than the corn.
        OrderedIdSet &target = isDowel ? dowel : asPocket ? pocket : alongCentre ? centred : drill;
        for (const QString &id : ids)
            target.appendUniqueId(id);
    }
    plan.drillIds = drill.ids();
    plan.pocketIds = pocket.ids();
    plan.dowelIds = dowel.ids();
    plan.slotIds = centred.ids();
    if (collect && plan.drillIds.isEmpty() && plan.pocketIds.isEmpty() && plan.dowelIds.isEmpty() &&
        plan.slotIds.isEmpty()) {
        setPcbMessage(message, planText(kNoGroupGeometry).arg(label));
        return false;
    }
    return true;
}
