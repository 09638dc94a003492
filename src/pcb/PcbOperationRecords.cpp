/*
 * Holds what the operation makers share: choosing the strategies, drill groups and manual outlines
 * that take part, finding tools with their messages, and carrying a record from preparation to the
 * output list. The choices are read from the project state and come back as pointers into it, so
 * they are good only while its lists stay unchanged. A record is prepared, given depths where it
 * needs them, and then appended, which turns ownership into a bare pointer in the list; discarding
 * deletes what a failed run has appended.
 */
#include "PcbOperationRecords.h"

#include <project/Paths.h>
#include <project/ProjectData.h>
#include <project/Tool.h>

#include <QCoreApplication>
#include <QUuid>

#include <string>
#include <vector>

namespace {

const char *const kRecordsContext = "PcbOperationRecords";
const char *const kTop = QT_TRANSLATE_NOOP("PcbOperationRecords", "Top");
const char *const kBottom = QT_TRANSLATE_NOOP("PcbOperationRecords", "Bottom");
const char *const kSelectTool =
    QT_TRANSLATE_NOOP("PcbOperationRecords", "Select a machining tool for %1.");
const char *const kToolGone =
    QT_TRANSLATE_NOOP("PcbOperationRecords", "The selected tool for %1 is no longer available.");

QString recordText(const char *source)
{
    return QCoreApplication::translate(kRecordsContext, source);
}

// The outer loop over the sides puts Top before Bottom whatever the stored order: strategies
// stored as Bottom, Top come out as Top, Bottom. One with an unassigned side matches neither pass
// and is left out.
QList<const PcbLayerStrategy *> strategiesOfType(const PcbProjectState &state, PcbLayerType type)
{
    QList<const PcbLayerStrategy *> out;
    for (const PcbSide side : {PcbSide::Top, PcbSide::Bottom})
        for (const PcbLayerStrategy &strategy : state.layerStrategies)
            if (strategy.machiningEnabled && strategy.layerType == type &&
                strategy.executionSide == side)
                out << &strategy;
    return out;
}

bool anyEnabled(const PcbProjectState &state, PcbLayerType type)
{
    for (const PcbLayerStrategy &strategy : state.layerStrategies)
        if (strategy.machiningEnabled && strategy.layerType == type)
            return true;
    return false;
}

} // namespace

// The project must be set before this is called, as it is dereferenced untested.
const PcbProjectState &PcbOperationInputs::state() const
{
    return project->pcbProject;
}

double PcbOperationInputs::stockThickness() const
{
    return project ? project->stStockInfo.height : 0.0;
}

// Keeps the ids in order of first arrival, without repeats: "a", "b", "a" leaves "a", "b", and the
// third call returns false. An empty id is refused as well.
bool OrderedIdSet::appendUniqueId(const QString &id)
{
    if (id.isEmpty() || m_seen.contains(id))
        return false;
    m_seen.insert(id);
    m_ids << id;
    return true;
}

// Only 2 reads as Bottom; any other number, 0 included, reads as Top.
QString pcbSideLabel(int side)
{
    return recordText(side == 2 ? kBottom : kTop);
}

void setPcbMessage(QString *message, const QString &value)
{
    if (message)
        *message = value;
}

bool checkPcbTool(const PcbToolLibrary &library, const QString &toolId, const QString &label,
                  Tool &tool, QString *message)
{
    // A blank id means that no tool was chosen and gets another text than an id the library does
    // not know. Trimming serves this test alone; the lookup gets the id as stored.
    if (toolId.trimmed().isEmpty()) {
        setPcbMessage(message, recordText(kSelectTool).arg(label));
        return false;
    }
    if (!library.findTool(toolId, tool)) {
        setPcbMessage(message, recordText(kToolGone).arg(label));
        return false;
    }
    return true;
}

QList<const PcbLayerStrategy *> silkscreenStrategies(const PcbProjectState &state)
{
    return strategiesOfType(state, PcbLayerType::Silkscreen);
}

QList<const PcbLayerStrategy *> solderMaskStrategies(const PcbProjectState &state)
{
    return strategiesOfType(state, PcbLayerType::Soldermask);
}

// Stops at the first strategy refused and leaves message as the check wrote it, so the check must
// put its own reason there. An empty list passes.
bool checkEachPcbStrategy(const QList<const PcbLayerStrategy *> &strategies,
                          const std::function<bool(const PcbLayerStrategy &)> &check,
                          QString *message, int *side)
{
    if (side)
        *side = 0;
    for (const PcbLayerStrategy *strategy : strategies)
        if (!check(*strategy)) {
            if (side)
                *side = static_cast<int>(strategy->executionSide);
            return false;
        }
    setPcbMessage(message, QString());
    return true;
}

bool hasSilkscreenProcess(const PcbProjectState &state)
{
    return !silkscreenStrategies(state).isEmpty();
}

bool hasSolderMaskProcess(const PcbProjectState &state)
{
    return !solderMaskStrategies(state).isEmpty();
}

bool hasDrillProcess(const PcbProjectState &state)
{
    return anyEnabled(state, PcbLayerType::Drill);
}

bool isMachinableOutlineFallback(const PcbOutlineFallback &fallback)
{
    return fallback.enabled && fallback.machiningEnabled &&
           fallback.contourMode != PcbContourMode::Disabled;
}

bool hasMechanicalProcess(const PcbProjectState &state)
{
    if (hasDrillProcess(state) || anyEnabled(state, PcbLayerType::Outline))
        return true;
    for (const PcbOutlineFallback &fallback : state.outlineFallbacks)
        if (isMachinableOutlineFallback(fallback))
            return true;
    return false;
}

// Keeps the stored order and does not look at the side, unlike the silkscreen and solder mask
// lists.
QList<const PcbLayerStrategy *> copperStrategies(const PcbProjectState &state)
{
    QList<const PcbLayerStrategy *> out;
    for (const PcbLayerStrategy &strategy : state.layerStrategies)
        if (strategy.machiningEnabled && strategy.layerType == PcbLayerType::Copper)
            out << &strategy;
    return out;
}

bool hasEnabledStrategy(const PcbProjectState &state, int side, PcbLayerType type)
{
    for (const PcbLayerStrategy &strategy : state.layerStrategies)
        if (strategy.machiningEnabled && int(strategy.executionSide) == side &&
            strategy.layerType == type)
            return true;
    return false;
}

// The group's own switch is not enough: an enabled Drill strategy must exist on the same side, so
// switching that strategy off silences all the groups of its side.
bool isDrillGroupActive(const PcbProjectState &state, const PcbDrillGroup &group)
{
    return group.machiningEnabled && group.executionSide != PcbSide::Unassigned &&
           hasEnabledStrategy(state, int(group.executionSide), PcbLayerType::Drill);
}

// A double-sided board has its outline cut from side 2, the Bottom, whichever side the strategy or
// manual outline names.
int outlineExecutionSide(const PcbProjectState &state, int side)
{
    return state.boardMode == PcbBoardMode::DoubleSided ? 2 : side;
}

// A single-sided board uses its own side and ignores outlineSourceSide. A double-sided one follows
// it, falling back to Top when it is neither Top nor Bottom. The first match in stored order wins,
// and null means that the mapped layers are to be used.
const PcbOutlineFallback *findOutlineFallbackForOutlineSide(const PcbProjectState &state)
{
    PcbSide side = PcbSide::Top;
    if (state.boardMode == PcbBoardMode::SingleTop)
        side = PcbSide::Top;
    else if (state.boardMode == PcbBoardMode::SingleBottom)
        side = PcbSide::Bottom;
    else if (state.outlineSourceSide == PcbSide::Top || state.outlineSourceSide == PcbSide::Bottom)
        side = state.outlineSourceSide;
    for (const PcbOutlineFallback &fallback : state.outlineFallbacks)
        if (fallback.side == side && fallback.enabled &&
            fallback.contourMode != PcbContourMode::Disabled)
            return &fallback;
    return nullptr;
}

// A missing key and a value of the wrong type both give the fallback: the string "true" is not a
// bool and is not converted.
bool strategyBool(const PcbLayerStrategy &strategy, const QString &key, bool fallback)
{
    const QJsonValue value = strategy.parameters.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

double strategyDouble(const PcbLayerStrategy &strategy, const QString &key, double fallback)
{
    const QJsonValue value = strategy.parameters.value(key);
    return value.isDouble() ? value.toDouble() : fallback;
}

int strategyInt(const PcbLayerStrategy &strategy, const QString &key, int fallback)
{
    const QJsonValue value = strategy.parameters.value(key);
    // toInt gives its argument for a number that is not whole, so 2.5 yields the fallback and not
    // 2.
    return value.isDouble() ? value.toInt(fallback) : fallback;
}

QString solderMaskGeometrySource(const PcbLayerStrategy &strategy)
{
    const QJsonValue value = strategy.parameters.value(QStringLiteral("geometrySource"));
    return value.isString() ? value.toString() : QStringLiteral("mappedSoldermask");
}

// Cuts after the first closing bracket and trims the rest: "[3] End mill" gives "End mill". A name
// without a bracket comes back untouched.
QString stripToolNumberPrefix(const QString &name)
{
    const int bracket = name.indexOf(QLatin1Char(']'));
    if (bracket < 0)
        return name;
    return name.mid(bracket + 1).trimmed();
}

void preparePcbRecord(Paths &record, const Tool *tool, const QString &label,
                      const QStringList &meshIds)
{
    // The user's defaults of the type, where there are any; the constructor's values else.
    record.loadDefaultParams();
    // The defaults files hold a hidden toolpath, which the list's Apply turns on for a record
    // of the dialogs. A board's are drawn once made: with the defaults' state, leaving a
    // preview hid every toolpath of the board.
    record.setShowState(true);
    // Any tool that came with the defaults is dropped before the new one is added. The record gets
    // its own copy, because the tool passed in may be a local of the caller. The name is put
    // together only afterwards, since its prefix is asked of the record.
    record.clearTools();
    if (tool)
        record.addTool(new Tool(*tool));
    record.setId(QUuid::createUuid().toString(QUuid::WithBraces).toStdString());
    record.setPathName(record.formatToolNumbers() + label);
    std::vector<std::string> ids;
    ids.reserve(std::size_t(meshIds.size()));
    for (const QString &id : meshIds)
        ids.push_back(id.toStdString());
    record.setSelectedMeshes(ids);
    record.setSelectObjCount(meshIds.size());
}

void setPcbRecordDepths(Paths &record, double endDepth)
{
    record.depth().setStartDepth(0.0);
    record.depth().setEndDepth(endDepth);
}

void appendPcbRecord(QList<Paths *> &out, std::unique_ptr<Paths> record, int side, int *counter,
                     PcbOperationSides *sides)
{
    // A null record is skipped before anything is entered, so neither the list, the side map nor
    // the counter moves.
    if (!record)
        return;
    Paths *raw = record.release();
    out << raw;
    if (sides)
        sides->insert(raw, side);
    if (counter)
        ++*counter;
}

void discardPcbRecords(QList<Paths *> &records, PcbOperationSides *sides)
{
    for (Paths *record : records) {
        // The entry goes before the record is deleted, so the side map never keeps a key to a dead
        // record.
        if (sides)
            sides->remove(record);
        delete record;
    }
    records.clear();
}
