/*
 * Looks up and edits the layer strategies and drill groups held in the project document, and reads
 * their loosely typed JSON parameters with defaults filled in. The edits find their record first,
 * compare it with the wanted value and write only on a difference, so the returned flag can drive
 * the caller's modified state. A board outline without source files has no usable strategy, so its
 * switch and tool are passed on to the outline state. Copper tools live in two places, the
 * "copperToolIds" list and toolId, which have to be changed together.
 */
#include "PcbProcessParameters.h"

#include "PcbOutlineState.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

// Any number other than 1 or 2 becomes Unassigned, so a lookup with side 0 matches records that
// are themselves unassigned instead of failing outright.
PcbSide parameterSide(int side)
{
    return side == 2 ? PcbSide::Bottom : side == 1 ? PcbSide::Top : PcbSide::Unassigned;
}

// Both ends are accepted; NaN and infinities are refused whatever the bounds.
bool inRange(double v, double low, double high)
{
    return std::isfinite(v) && v >= low && v <= high;
}

} // namespace

QString pcbProcessTypeFor(PcbLayerType type)
{
    switch (type) {
    case PcbLayerType::Copper:
        return QStringLiteral("CopperIsolation");
    case PcbLayerType::Soldermask:
        return QStringLiteral("SoldermaskOpening");
    case PcbLayerType::Silkscreen:
        return QStringLiteral("LaserSilkscreen");
    case PcbLayerType::Drill:
        return QStringLiteral("Drilling");
    case PcbLayerType::Outline:
        return QStringLiteral("BoardOutline");
    default:
        return QStringLiteral("Unspecified");
    }
}

QString pcbParameterSchemaFor(PcbLayerType type)
{
    switch (type) {
    case PcbLayerType::Copper:
    case PcbLayerType::Drill:
    case PcbLayerType::Outline:
        return QStringLiteral("pcb-strategy-5a-v1");
    case PcbLayerType::Soldermask:
        return QStringLiteral("pcb-soldermask-v1");
    case PcbLayerType::Silkscreen:
        return QStringLiteral("pcb-laser-silkscreen-v1");
    default:
        return QString();
    }
}

PcbLayerStrategy *pcbFindLayerStrategy(PcbProjectState &state, int side, PcbLayerType type)
{
    for (PcbLayerStrategy &s : state.layerStrategies)
        if (s.executionSide == parameterSide(side) && s.layerType == type)
            return &s;
    return nullptr;
}

// The cast lets both overloads share one loop; it is sound because the search only reads and the
// result is const again on return.
const PcbLayerStrategy *pcbFindLayerStrategy(const PcbProjectState &state, int side,
                                             PcbLayerType type)
{
    return pcbFindLayerStrategy(const_cast<PcbProjectState &>(state), side, type);
}

// Side and id must both match, so the same group id on the other side is not returned.
PcbDrillGroup *pcbFindDrillGroup(PcbProjectState &state, int side, const QString &groupId)
{
    for (PcbDrillGroup &g : state.drillGroups)
        if (g.executionSide == parameterSide(side) && g.groupId == groupId)
            return &g;
    return nullptr;
}

int pcbDrillSideForBoardMode(PcbBoardMode mode)
{
    switch (mode) {
    case PcbBoardMode::SingleTop:
        return 1;
    case PcbBoardMode::SingleBottom:
    case PcbBoardMode::DoubleSided:
        return 2;
    default:
        return 0;
    }
}

// Both tests on the reference are needed: its recorded state must be Valid and the reference
// itself must be set. One such pin is enough, and an empty position list gives false.
bool pcbHasRegistrationPinHoles(const PcbProjectState &state, int side)
{
    const PcbRegistrationPins &pins = state.registrationPins;
    if (side != 1 || !pins.enabled || pins.executionSide != PcbSide::Top)
        return false;
    for (const PcbRegistrationPinPosition &p : pins.positions)
        if (p.geometryReference.referenceState == PcbReferenceState::Valid &&
            p.geometryReference.isValid())
            return true;
    return false;
}

// The fallback means that emptying the list alone does not leave a strategy without tools: with
// toolId "A" and an empty list the result is still ["A"]. Whoever drops the tools has to clear
// both.
QStringList pcbCopperToolIds(const PcbLayerStrategy &strategy)
{
    QStringList ids = jsonArrayToStringList(strategy.parameters.value("copperToolIds"));
    if (ids.isEmpty() && !strategy.toolId.isEmpty())
        ids << strategy.toolId;
    return ids;
}

namespace {

const QString kCopperToolNoteKey = QStringLiteral("copperToolNote");

} // namespace

// The tools are captured at the moment of the call, so set the note after the tools are assigned;
// a note stored before the change would no longer match and stay hidden.
void pcbSetCopperToolNote(PcbLayerStrategy &strategy, const QString &note)
{
    if (note.isEmpty()) {
        strategy.parameters.remove(kCopperToolNoteKey);
        return;
    }
    strategy.parameters.insert(
        kCopperToolNoteKey,
        QJsonObject{{QStringLiteral("toolIds"), stringListToJsonArray(pcbCopperToolIds(strategy))},
                    {QStringLiteral("text"), note}});
}

// The lists are compared in order, so swapping two tools hides the note as well. With no note
// stored the object is empty, and either the comparison fails or the missing text reads as an
// empty string.
QString pcbCopperToolNote(const PcbLayerStrategy &strategy)
{
    const QJsonObject note = strategy.parameters.value(kCopperToolNoteKey).toObject();
    if (jsonArrayToStringList(note.value(QStringLiteral("toolIds"))) != pcbCopperToolIds(strategy))
        return {};
    return note.value(QStringLiteral("text")).toString();
}

// The default also stands in for a stored value that is not a number. Every type except the solder
// mask gets the copper default, so the dowel pins' depth needs pcbDefaultDowelPinDepthMm instead.
double pcbEndDepthMm(const PcbLayerStrategy &strategy)
{
    const double fallback = strategy.layerType == PcbLayerType::Soldermask
                                ? kPcbSoldermaskEndDepthMm
                                : kPcbCopperEndDepthMm;
    return strategy.parameters.value("endDepthMm").toDouble(fallback);
}

// A flute length of 6 mm gives 6 and one of 12 mm gives 8. Zero, negative or non-finite lengths
// count as unknown and give the full 8 mm.
double pcbDefaultDowelPinDepthMm(const Tool &drill)
{
    const double flute = drill.getFluteLength();
    return std::isfinite(flute) && flute > 0.0 ? std::min(kPcbDowelPinEndDepthMm, flute)
                                               : kPcbDowelPinEndDepthMm;
}

// Each member starts at its default and is passed as its own fallback, so a value of the wrong
// JSON type, or a fractional number where an int is expected, also reads as the default. Ranges
// are not checked here; pcbValidateSilkscreenParameters does that.
PcbSilkscreenParameters PcbSilkscreenParameters::read(const QJsonObject &p)
{
    PcbSilkscreenParameters out;
    out.speedMmPerMin = p.value("speedMmPerMin").toDouble(out.speedMmPerMin);
    out.powerPercent = p.value("powerPercent").toDouble(out.powerPercent);
    out.lineIntervalMm = p.value("lineIntervalMm").toDouble(out.lineIntervalMm);
    out.bidirectional = p.value("bidirectional").toBool(out.bidirectional);
    out.scanAngleDeg = p.value("scanAngleDeg").toInt(out.scanAngleDeg);
    out.zOffsetMm = p.value("zOffsetMm").toDouble(out.zOffsetMm);
    out.passes = p.value("passes").toInt(out.passes);
    out.mode = p.value("mode").toString(out.mode);
    return out;
}

bool pcbEnsureSilkscreenDefaults(QJsonObject &parameters)
{
    const PcbSilkscreenParameters defaults;
    bool changed = false;
    // Only presence counts: a key that exists keeps its value even when it is out of range.
    const auto insert = [&](const char *key, const QJsonValue &value) {
        if (!parameters.contains(QLatin1String(key))) {
            parameters.insert(QLatin1String(key), value);
            changed = true;
        }
    };
    insert("speedMmPerMin", defaults.speedMmPerMin);
    insert("powerPercent", defaults.powerPercent);
    insert("lineIntervalMm", defaults.lineIntervalMm);
    insert("bidirectional", defaults.bidirectional);
    insert("scanAngleDeg", defaults.scanAngleDeg);
    insert("zOffsetMm", defaults.zOffsetMm);
    insert("passes", defaults.passes);
    // Unlike the keys above, a differing mode is overwritten. A missing one reads as undefined,
    // which also differs, so it is inserted by the same branch.
    if (parameters.value("mode") != QJsonValue(defaults.mode)) {
        parameters.insert(QStringLiteral("mode"), defaults.mode);
        changed = true;
    }
    return changed;
}

// The values are checked as read with defaults, so an empty object passes. On success the message
// is left untouched, so callers should rely on the return value and not on the text.
bool pcbValidateSilkscreenParameters(const QJsonObject &parameters, int side, QString *message)
{
    using namespace PcbSilkscreenRange;
    const PcbSilkscreenParameters p = PcbSilkscreenParameters::read(parameters);
    const QString sideName = side == 2
                                 ? QCoreApplication::translate("PcbProcessParameters", "Bottom")
                                 : QCoreApplication::translate("PcbProcessParameters", "Top");
    QString why;
    if (!inRange(p.speedMmPerMin, kSpeedMin, kSpeedMax))
        why = QCoreApplication::translate(
            "PcbProcessParameters",
            "Set the %1 silkscreen laser speed between 0.01 and 99999.99 mm/min.");
    else if (!inRange(p.powerPercent, kPowerMin, kPowerMax))
        why = QCoreApplication::translate(
            "PcbProcessParameters", "Set the %1 silkscreen laser power between 0 and 100 percent.");
    else if (!inRange(p.lineIntervalMm, kLineIntervalMin, kLineIntervalMax))
        why = QCoreApplication::translate(
            "PcbProcessParameters",
            "Set the %1 silkscreen line interval between 0.01 and 99.99 mm.");
    else if (p.scanAngleDeg < kScanAngleMin || p.scanAngleDeg > kScanAngleMax)
        why = QCoreApplication::translate(
            "PcbProcessParameters",
            "Set the %1 silkscreen scan angle between -180 and 180 degrees.");
    else if (!inRange(p.zOffsetMm, kZOffsetMin, kZOffsetMax))
        why = QCoreApplication::translate("PcbProcessParameters",
                                          "Set the %1 silkscreen Z offset between 0 and 99.99 mm.");
    else if (p.passes < kPassesMin || p.passes > kPassesMax)
        why = QCoreApplication::translate("PcbProcessParameters",
                                          "Set the %1 silkscreen pass count between 1 and 99.");
    else if (p.mode != QLatin1String("Line"))
        why = QCoreApplication::translate("PcbProcessParameters",
                                          "The PCB silkscreen laser mode must be Line.");
    if (why.isEmpty())
        return true;
    // The mode message has no %1 marker, and QString::arg prints a runtime warning when there is
    // nothing to replace.
    if (message)
        *message = why.contains(QLatin1String("%1")) ? why.arg(sideName) : why;
    return false;
}

// An interval of 0.15 mm gives 25.4 / 0.15 = 169.3, so 169 lines; 100 mm rounds to 0 and is raised
// to 1. Zero, negative or non-finite intervals also give 1.
int pcbSilkscreenLinesPerInch(double lineIntervalMm)
{
    if (!std::isfinite(lineIntervalMm) || lineIntervalMm <= 0.0)
        return 1;
    const double lines = std::round(25.4 / lineIntervalMm);
    // The limit is applied while the value is still a double, because casting one too large for an
    // int is undefined behaviour.
    if (!std::isfinite(lines) || lines > 9999.0)
        return 9999;
    return lines < 1.0 ? 1 : static_cast<int>(lines);
}

bool pcbSetProcessEnabled(PcbProjectState &state, int side, PcbLayerType type, bool on)
{
    if (state.preservedNewerSchema)
        return false;
    PcbLayerStrategy *s = pcbFindLayerStrategy(state, side, type);
    // An outline strategy without files falls through to the fallback below; for any other process
    // an empty file list does not matter.
    if (s && (type != PcbLayerType::Outline || !s->sourceIds.isEmpty())) {
        if (s->machiningEnabled == on)
            return false;
        s->machiningEnabled = on;
        // A mask strategy may list sources of other layer types, and those keep their own switch.
        for (PcbSource &source : state.sources)
            if (s->sourceIds.contains(source.sourceId) &&
                (type != PcbLayerType::Soldermask || source.layerType == PcbLayerType::Soldermask))
                source.machiningEnabled = on;
        // Drill groups are picked by side alone, not by the strategy's file list.
        if (type == PcbLayerType::Drill)
            for (PcbDrillGroup &g : state.drillGroups)
                if (g.executionSide == s->executionSide)
                    g.machiningEnabled = on;
        return true;
    }
    // The side argument is not used here: the board mode and the stored outline side decide which
    // fallback is switched.
    if (type == PcbLayerType::Outline)
        return pcbSetOutlineMachiningEnabled(state, pcbEffectiveOutlineSide(state), on);
    return false;
}

bool pcbSetProcessParameter(PcbProjectState &state, int side, PcbLayerType type, const QString &key,
                            const QJsonValue &value)
{
    PcbLayerStrategy *s =
        state.preservedNewerSchema ? nullptr : pcbFindLayerStrategy(state, side, type);
    // Testing for the key first makes storing a value under an absent key count as a change, even
    // when that value equals the default a reader would have assumed.
    if (!s || (s->parameters.contains(key) && s->parameters.value(key) == value))
        return false;
    s->parameters.insert(key, value);
    return true;
}

bool pcbSetProcessTool(PcbProjectState &state, int side, PcbLayerType type, const QString &toolId,
                       int slot, bool *replaced)
{
    if (replaced)
        *replaced = false;
    if (state.preservedNewerSchema || slot < 0)
        return false;
    PcbLayerStrategy *s = pcbFindLayerStrategy(state, side, type);
    if (type == PcbLayerType::Outline && (!s || s->sourceIds.isEmpty()))
        return pcbSetOutlineTool(state, pcbEffectiveOutlineSide(state), toolId);
    if (!s)
        return false;
    // Other processes hold a single tool, so the slot plays no part for them.
    if (type != PcbLayerType::Copper) {
        if (s->toolId == toolId)
            return false;
        s->toolId = toolId;
        return true;
    }
    QStringList list = jsonArrayToStringList(s->parameters.value("copperToolIds"));
    // Padding keeps the index equal to the slot: tool B put in slot 1 of an empty list gives ["",
    // B]. The list is a local copy, so clearing a slot that was never filled returns below without
    // storing the blanks.
    while (list.size() <= slot)
        list << QString();
    if (list[slot] == toolId)
        return false;
    // Filling an empty slot or clearing a full one is a change but not a replacement.
    if (replaced)
        *replaced = !list[slot].isEmpty() && !toolId.isEmpty();
    list[slot] = toolId;
    // Only trailing blanks go: clearing slot 1 of [A, B] leaves [A], while clearing slot 0 leaves
    // ["", B] so that B does not move to another slot.
    while (!list.isEmpty() && list.last().isEmpty())
        list.removeLast();
    s->parameters.insert(QStringLiteral("copperToolIds"), stringListToJsonArray(list));
    // toolId mirrors slot 0, so it is empty when only the second slot holds a tool.
    s->toolId = list.isEmpty() ? QString() : list.first();
    return true;
}

bool pcbSetDrillGroupTool(PcbProjectState &state, int side, const QString &groupId,
                          const QString &toolId)
{
    PcbDrillGroup *g =
        state.preservedNewerSchema ? nullptr : pcbFindDrillGroup(state, side, groupId);
    if (!g || g->toolId == toolId)
        return false;
    g->toolId = toolId;
    return true;
}

bool pcbSetCopperEndDepth(PcbProjectState &state, int side, double depthMm)
{
    PcbLayerStrategy *s = state.preservedNewerSchema
                              ? nullptr
                              : pcbFindLayerStrategy(state, side, PcbLayerType::Copper);
    // qFuzzyCompare is relative and breaks down near zero, hence the 1.0 added to both sides. With
    // no depth stored the comparison is against the default, so asking for 0.05 mm then changes
    // nothing and keeps the tools.
    if (!s || qFuzzyCompare(depthMm + 1.0, pcbEndDepthMm(*s) + 1.0))
        return false;
    s->parameters.insert(QStringLiteral("endDepthMm"), depthMm);
    // The list and toolId are emptied together, otherwise pcbCopperToolIds would bring the old
    // tool back. A note written for the dropped tools stays stored but no longer matches them, so
    // it is not shown.
    s->parameters.insert(QStringLiteral("copperToolIds"), QJsonArray());
    s->parameters.insert(QStringLiteral("copperSecondToolVisible"), false);
    s->toolId.clear();
    return true;
}

bool pcbSetOutlineSupportEnabled(PcbProjectState &state, bool on)
{
    if (state.preservedNewerSchema || state.outlineSupportEnabled == on)
        return false;
    state.outlineSupportEnabled = on;
    return true;
}

// A drill strategy is judged by the registration pins alone, whatever files it lists; since those
// pins count only for side 1, its card never shows on the Bottom.
bool pcbProcessCardShown(const PcbProjectState &state, int side, const PcbLayerStrategy &strategy)
{
    if (strategy.executionSide != parameterSide(side))
        return false;
    switch (strategy.layerType) {
    case PcbLayerType::Drill:
        return pcbHasRegistrationPinHoles(state, side);
    case PcbLayerType::Copper:
    case PcbLayerType::Soldermask:
    case PcbLayerType::Silkscreen:
    case PcbLayerType::Outline:
        return !strategy.sourceIds.isEmpty();
    default:
        return false;
    }
}

// Copper with files switched on, silkscreen with files switched off and a manual outline offered
// and on give 3 processes, 2 enabled. A second strategy of the same type and side is not counted.
PcbStrategySummary pcbStrategySummary(const PcbProjectState &state, int side,
                                      bool manualOutlineOffered, bool manualOutlineOn)
{
    PcbStrategySummary summary;
    // One card a process: the first strategy of each type, as the page builds them.
    for (const PcbLayerType type : {PcbLayerType::Copper, PcbLayerType::Silkscreen,
                                    PcbLayerType::Soldermask, PcbLayerType::Drill,
                                    PcbLayerType::Outline}) {
        const PcbLayerStrategy *s = pcbFindLayerStrategy(state, side, type);
        if (s && pcbProcessCardShown(state, side, *s)) {
            ++summary.processes;
            summary.enabled += s->machiningEnabled ? 1 : 0;
        }
    }
    // The caller decides whether the manual outline is offered; it is added on top of an outline
    // strategy's card, without a check that both are counted.
    if (manualOutlineOffered) {
        ++summary.processes;
        summary.enabled += manualOutlineOn ? 1 : 0;
    }
    return summary;
}
