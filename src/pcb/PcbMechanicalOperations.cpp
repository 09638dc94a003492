/*
 * Checks and builds the drilling, hole pocket, slot and board outline records of a board. Creation
 * first runs the full check with geometry, then walks the same drill groups, outline strategies
 * and manual outlines in the same order, so the skip conditions of the two walks have to stay
 * alike. Outline strategies and manual outlines share a set of taken sides, which gives a side one
 * outline, with the strategies served first. A failure during creation discards the records
 * already made and returns the emptied list.
 */
#include "internal/PcbMechanicalOperations.h"

#include "internal/FinitePositive.h"

#include <project/Paths.h>
#include <project/ProjectData.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Drill2DPath.h>
#include <project/operation/PathTabs.h>
#include <project/operation/Pocket2DPath.h>

#include <QCoreApplication>

#include <cmath>
#include <set>

namespace {

const char *const kMechanicalContext = "PcbMechanicalOperations";
const char *const kNoStock = QT_TRANSLATE_NOOP(
    "PcbMechanicalOperations",
    "Set a valid PCB stock thickness before generating mechanical toolpaths.");
const char *const kNoGroups = QT_TRANSLATE_NOOP(
    "PcbMechanicalOperations",
    "No valid hole or slot groups are available for the enabled Drill process.");
const char *const kOneManualOutline = QT_TRANSLATE_NOOP(
    "PcbMechanicalOperations", "Enable manual PCB Outline machining on only one side.");
const char *const kOutlineLabel = QT_TRANSLATE_NOOP("PcbMechanicalOperations", "%1 board outline");
const char *const kNoOutlineGeometry = QT_TRANSLATE_NOOP(
    "PcbMechanicalOperations", "No valid geometry is available for the %1 board outline.");
const char *const kNoCenterline = QT_TRANSLATE_NOOP(
    "PcbMechanicalOperations", "No valid double-line center contour is available for %1.");
const char *const kNoManualOutline = QT_TRANSLATE_NOOP(
    "PcbMechanicalOperations", "No valid manual board-outline geometry is available for %1.");
const char *const kDrillName = QT_TRANSLATE_NOOP("PcbMechanicalOperations", "Drill %1 mm");
const char *const kPocketName = QT_TRANSLATE_NOOP("PcbMechanicalOperations", "Hole Pocket %1 mm");
const char *const kDowelName = QT_TRANSLATE_NOOP("PcbMechanicalOperations", "Dowel Pins");
const char *const kSlotName = QT_TRANSLATE_NOOP("PcbMechanicalOperations", "Slot %1 mm");
const char *const kOutlineName = QT_TRANSLATE_NOOP("PcbMechanicalOperations", "Outline");

QString mechanicalText(const char *source)
{
    return QCoreApplication::translate(kMechanicalContext, source);
}

void setOutput(int *out, int value)
{
    if (out)
        *out = value;
}

// Fills the %1 of the tool messages, so a missing tool for side 1 reads "Select a machining tool
// for Top board outline." in English.
QString outlineLabel(int side)
{
    return mechanicalText(kOutlineLabel).arg(pcbSideLabel(side));
}

// Six significant digits with no trailing zeros: 0.8 gives "0.8" and 3.175 gives "3.175".
QString diameterText(double diameter)
{
    return QString::number(diameter, 'g', 6);
}

bool metalStock(const ProjectData &project)
{
    return project.stStockInfo.material.metalDuty != 0;
}

// The outline of an Outline strategy's side: the manual outline of the outline side when
// there is one, else the strategy's mapped Outline layers.
QStringList strategyOutlineIds(const PcbOperationInputs &in, const PcbLayerStrategy &strategy,
                               int side, QString *reason)
{
    // The lookup does not ask whether the manual outline has its own machining on, so it can
    // supply the geometry while the mapped strategy supplies the tool and the break-through. The
    // side passed on is the one that cuts, which may differ from the outline's own: on a
    // double-sided board it is 2 even for an outline belonging to Top.
    if (const PcbOutlineFallback *fallback = findOutlineFallbackForOutlineSide(in.state()))
        return in.geometry->outlineFallbackMeshIds(*fallback, side, reason);
    return in.geometry->outlineSourceMeshIds(strategy, side);
}

int countMachinableFallbacks(const PcbProjectState &state)
{
    int count = 0;
    for (const PcbOutlineFallback &fallback : state.outlineFallbacks)
        count += isMachinableOutlineFallback(fallback) ? 1 : 0;
    return count;
}

} // namespace

bool checkOutlineStrategy(const PcbOperationInputs &in, const PcbLayerStrategy &strategy, int side,
                          QString *message, bool collect)
{
    Tool tool;
    // The tool is fetched only to prove that the library still has it. The library is dereferenced
    // untested, so it must be set in the inputs; geometry too, once collect is true.
    if (!checkPcbTool(*in.library, strategy.toolId, outlineLabel(side), tool, message))
        return false;
    if (collect && strategyOutlineIds(in, strategy, side, nullptr).isEmpty()) {
        setPcbMessage(message, mechanicalText(kNoOutlineGeometry).arg(pcbSideLabel(side)));
        return false;
    }
    return true;
}

bool checkOutlineFallback(const PcbOperationInputs &in, const PcbOutlineFallback &fallback,
                          int side, QString *message, bool collect)
{
    Tool tool;
    if (!checkPcbTool(*in.library, fallback.toolId, outlineLabel(side), tool, message))
        return false;
    // Without collect the tool alone decides and the geometry is not touched.
    if (!collect)
        return true;
    QString reason;
    if (!in.geometry->outlineFallbackMeshIds(fallback, side, &reason).isEmpty())
        return true;
    // A double-line outline can fail for a reason of its own, which is shown when the lookup gave
    // one; the other modes get the general text.
    if (fallback.contourMode == PcbContourMode::DoubleLine)
        setPcbMessage(message, !reason.isEmpty()
                                   ? reason
                                   : mechanicalText(kNoCenterline).arg(pcbSideLabel(side)));
    else
        setPcbMessage(message, mechanicalText(kNoManualOutline).arg(pcbSideLabel(side)));
    return false;
}

// Goes through the processes in the order of creation and stops at the first failure, whose side
// and process code go to the outputs. Both are set to 0 first, so a 0 beside a false result means
// that the failure belongs to no single side or process, as with the stock thickness. Creation
// passes null for both.
bool checkMechanicalProcesses(const PcbOperationInputs &in, QString *message, int *side,
                              int *process, bool collect)
{
    setOutput(side, 0);
    setOutput(process, 0);
    const PcbProjectState &state = in.state();
    // Asked before the thickness, so a board with nothing mechanical to do passes without a valid
    // stock.
    if (!hasMechanicalProcess(state)) {
        setPcbMessage(message, QString());
        return true;
    }
    const double stock = in.stockThickness();
    // Through holes and outlines take their end depth from the thickness, so nothing can be
    // planned without a usable one.
    if (!pcbvalues::finitePositive(stock)) {
        setPcbMessage(message, mechanicalText(kNoStock));
        return false;
    }
    // Counts the active groups that could be planned. A Drill strategy enabled on Top with groups
    // on Bottom only leaves it at 0, which is refused below instead of passing with nothing to
    // drill.
    int planned = 0;
    for (const PcbDrillGroup &group : state.drillGroups) {
        if (!isDrillGroupActive(state, group))
            continue;
        PcbDrillPlan plan;
        if (!planDrillGroup(in, group, plan, message, collect)) {
            setOutput(side, int(group.executionSide));
            setOutput(process, kPcbDrillProcess);
            return false;
        }
        ++planned;
    }
    if (hasDrillProcess(state) && planned == 0) {
        setPcbMessage(message, mechanicalText(kNoGroups));
        // No group can be blamed here, so the side reported is that of the first enabled Drill
        // strategy.
        for (const PcbLayerStrategy &strategy : state.layerStrategies)
            if (strategy.machiningEnabled && strategy.layerType == PcbLayerType::Drill) {
                setOutput(side, int(strategy.executionSide));
                break;
            }
        setOutput(process, kPcbDrillProcess);
        return false;
    }
    // On a double-sided board both manual outlines would go to side 2, and the set of taken sides
    // below would drop the second without a word. Two are therefore refused outright; side stays
    // 0, as neither of them is singled out.
    if (state.boardMode == PcbBoardMode::DoubleSided && countMachinableFallbacks(state) > 1) {
        setPcbMessage(message, mechanicalText(kOneManualOutline));
        setOutput(process, kPcbOutlineProcess);
        return false;
    }
    std::set<int> taken;
    for (const PcbLayerStrategy &strategy : state.layerStrategies) {
        if (!strategy.machiningEnabled || strategy.layerType != PcbLayerType::Outline)
            continue;
        const int outlineSide = outlineExecutionSide(state, int(strategy.executionSide));
        // The insertion fails for a side already taken. Outline strategies on Top and Bottom of a
        // double-sided board both map to side 2, so only the first in stored order is checked, and
        // creation makes only that one.
        if (!taken.insert(outlineSide).second)
            continue;
        if (!checkOutlineStrategy(in, strategy, outlineSide, message, collect)) {
            setOutput(side, outlineSide);
            setOutput(process, kPcbOutlineProcess);
            return false;
        }
    }
    // Manual outlines take their sides as well: a side is cut out once, as the creation does.
    for (const PcbOutlineFallback &fallback : state.outlineFallbacks) {
        if (!isMachinableOutlineFallback(fallback))
            continue;
        const int outlineSide = outlineExecutionSide(state, int(fallback.executionSide));
        if (!taken.insert(outlineSide).second)
            continue;
        if (!checkOutlineFallback(in, fallback, outlineSide, message, collect)) {
            setOutput(side, outlineSide);
            setOutput(process, kPcbOutlineProcess);
            return false;
        }
    }
    setPcbMessage(message, QString());
    return true;
}

// Serves plain holes and dowel holes alike: the flag changes only the name, and the caller chooses
// the depth. The name shows the group's nominal diameter, not a value read from the tool.
std::unique_ptr<Paths> createDrillOperation(const PcbDrillGroup &group, const Tool &tool,
                                            const QStringList &ids, double endDepth, bool dowel)
{
    const QString label = dowel ? mechanicalText(kDowelName)
                                : mechanicalText(kDrillName)
                                      .arg(diameterText(group.nominalToolDiameterMm));
    auto record = newPcbRecord<Drill2DPath>(&tool, label, ids);
    setPcbRecordDepths(*record, endDepth);
    return record;
}

std::unique_ptr<Paths> createHolePocketOperation(const PcbDrillGroup &group, const Tool &tool,
                                                 const QStringList &ids, double endDepth)
{
    auto record = newPcbRecord<Pocket2DPath>(
        &tool, mechanicalText(kPocketName).arg(diameterText(group.nominalToolDiameterMm)), ids);
    record->setPocketStrategy(0);
    record->setDirection(2);
    record->setPathOrder(0);
    setPcbRecordDepths(*record, endDepth);
    return record;
}

std::unique_ptr<Paths> createSlotOperation(const PcbOperationInputs &in, const PcbDrillGroup &group,
                                           const Tool &tool, const QStringList &ids,
                                           double endDepth)
{
    auto record = newPcbRecord<Contour2DPath>(
        &tool, mechanicalText(kSlotName).arg(diameterText(group.nominalToolDiameterMm)), ids);
    // Along the line itself: the mill's width is the slot's.
    record->setContourPosition(2);
    // Slots ask for no tabs, whatever the board's outline support setting says; that setting
    // reaches only the outline record below.
    record->setTabs(makeContourTabs(false, metalStock(*in.project), record->getTabs()));
    setPcbRecordDepths(*record, endDepth);
    return record;
}

// Unlike the drill, pocket and slot makers, which are handed a tool already found, this one looks
// its tool up by id. It can therefore return null, with the reason in message, and the caller has
// to test for that.
std::unique_ptr<Paths> createBoardOutlineOperation(const PcbOperationInputs &in,
                                                   const QStringList &ids, const QString &toolId,
                                                   int side, double endDepth, bool tabs,
                                                   QString *message)
{
    Tool tool;
    if (!checkPcbTool(*in.library, toolId, outlineLabel(side), tool, message))
        return nullptr;
    auto record = newPcbRecord<Contour2DPath>(&tool, mechanicalText(kOutlineName), ids);
    record->setContourPosition(0);
    record->setTabs(makeContourTabs(tabs, metalStock(*in.project), record->getTabs()));
    setPcbRecordDepths(*record, endDepth);
    return record;
}

QList<Paths *> createMechanicalOperations(const PcbOperationInputs &in, int *counter,
                                          PcbOperationSides *sides, QString *message)
{
    QList<Paths *> out;
    // Nothing has been made yet when this fails, so there is nothing to discard. The steps below
    // still test their own results, since each plan and tool is worked out anew.
    if (!checkMechanicalProcesses(in, message, nullptr, nullptr, true))
        return out;
    const PcbProjectState &state = in.state();
    const double stock = in.stockThickness();
    for (const PcbDrillGroup &group : state.drillGroups) {
        if (!isDrillGroupActive(state, group))
            continue;
        const int side = int(group.executionSide);
        PcbDrillPlan plan;
        if (!planDrillGroup(in, group, plan, message, true)) {
            discardPcbRecords(out, sides);
            return out;
        }
        // One depth serves the group's holes, pockets and slots; only the dowel holes read their
        // own.
        const double through =
            pcbThroughHoleDepth(plan.tool, stock, pcbDrillBreakThrough(state, side));
        if (!plan.drillIds.isEmpty())
            appendPcbRecord(out,
                            createDrillOperation(group, plan.tool, plan.drillIds, through, false),
                            side, counter, sides);
        // Slots whose centre line cannot be read stay pockets, as wider slots are.
        QStringList centres;
        QStringList pockets;
        if (!plan.slotIds.isEmpty())
            in.geometry->slotCentreLineMeshIds(plan.slotIds, plan.cuttingDiameter, centres,
                                               pockets);
        // The planned pockets come first, then the slots left without a centre line, all in one
        // record. A group thus gives at most four records: drill, pocket, slot and dowel.
        pockets = plan.pocketIds + pockets;
        if (!pockets.isEmpty())
            appendPcbRecord(out, createHolePocketOperation(group, plan.tool, pockets, through),
                            side, counter, sides);
        if (!centres.isEmpty())
            appendPcbRecord(out, createSlotOperation(in, group, plan.tool, centres, through),
                            side, counter, sides);
        if (!plan.dowelIds.isEmpty()) {
            double depth = 0.0;
            // This can fail after the group's other records have been appended, so the discard
            // takes those out along with the earlier groups'.
            if (!readPcbDowelPinDepth(state, side, stock, plan.tool, depth, message)) {
                discardPcbRecords(out, sides);
                return out;
            }
            appendPcbRecord(out, createDrillOperation(group, plan.tool, plan.dowelIds, depth, true),
                            side, counter, sides);
        }
    }
    std::set<int> taken;
    // Makes one outline record and appends it. The cut ends below the board by the break-through:
    // a stock of 1.6 with a break-through of 0.2 gives an end depth of 1.8. On false nothing was
    // appended, but the earlier records remain and the caller must discard them.
    const auto addOutline = [&](const QStringList &ids, const QString &toolId, int side,
                                const QJsonObject &parameters) {
        std::unique_ptr<Paths> record =
            createBoardOutlineOperation(in, ids, toolId, side, stock + pcbBreakThrough(parameters),
                                        state.outlineSupportEnabled, message);
        if (!record)
            return false;
        appendPcbRecord(out, std::move(record), side, counter, sides);
        return true;
    };
    for (const PcbLayerStrategy &strategy : state.layerStrategies) {
        if (!strategy.machiningEnabled || strategy.layerType != PcbLayerType::Outline)
            continue;
        const int side = outlineExecutionSide(state, int(strategy.executionSide));
        if (!taken.insert(side).second)
            continue;
        if (!addOutline(strategyOutlineIds(in, strategy, side, nullptr), strategy.toolId, side,
                        strategy.parameters)) {
            discardPcbRecords(out, sides);
            return out;
        }
    }
    // Runs after the strategies, so a manual outline is cut on its own only where no Outline
    // strategy has taken the side.
    for (const PcbOutlineFallback &fallback : state.outlineFallbacks) {
        if (!isMachinableOutlineFallback(fallback))
            continue;
        const int side = outlineExecutionSide(state, int(fallback.executionSide));
        if (!taken.insert(side).second)
            continue;
        // The empty object stands in for strategy parameters, so the break-through here does not
        // depend on any strategy's settings.
        if (!addOutline(in.geometry->outlineFallbackMeshIds(fallback, side, nullptr),
                        fallback.toolId, side, QJsonObject())) {
            discardPcbRecords(out, sides);
            return out;
        }
    }
    setPcbMessage(message, QString());
    return out;
}
