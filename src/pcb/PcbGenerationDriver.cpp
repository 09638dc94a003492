/*
 * Turns a board's machining plan into toolpath records, or explains why it cannot.
 * validatePcbGeneration only runs the checks and creates nothing, while buildPcbOperations creates
 * the records process by process and throws them all away when one enabled process fails. The two
 * tables in PcbGenerationTables travel with the list: they are keyed by record pointer and hold
 * each record's side and process code. assignPcbStepNames reads both, so it runs last, once the
 * records of both sides are known.
 */
#include "PcbGenerationDriver.h"

#include "internal/PcbCopperStrategyChecks.h"
#include "PcbCopperToolRecommendation.h"
#include "PcbGenerationPlan.h"
#include "PcbLaserOperations.h"
#include "internal/PcbMechanicalOperations.h"
#include "PcbOutlineState.h"
#include "PcbSolderMaskOperations.h"

#include <project/Paths.h>
#include <project/Tool.h>
#include <project/operation/Pocket2DPath.h>

#include <QCoreApplication>

#include <map>

namespace {

const char *const kDriverContext = "PcbGenerationDriver";
const char *const kCopperName = QT_TRANSLATE_NOOP("PcbGenerationDriver", "Copper");
const char *const kStepName = QT_TRANSLATE_NOOP("PcbGenerationDriver", "STEP%1_%2");
const char *const kNoDriverScene = QT_TRANSLATE_NOOP(
    "PcbGenerationDriver", "The board's layers are not available in the work area.");

// These codes go out through the process argument and into the category table. None is 0, because
// looking up an unlisted record gives 0.
constexpr int kCopper = 1;
constexpr int kSoldermask = 2;
constexpr int kSilkscreen = 3;
constexpr int kDrill = 4;
constexpr int kOutline = 6;

QString driverText(const char *source)
{
    return QCoreApplication::translate(kDriverContext, source);
}

void setDriverOutput(int *out, int value)
{
    if (out)
        *out = value;
}

bool anyPcbProcess(const PcbProjectState &state)
{
    return !copperStrategies(state).isEmpty() || hasSolderMaskProcess(state) ||
           hasSilkscreenProcess(state) || hasMechanicalProcess(state);
}

void appendPcbCategory(QList<Paths *> &out, const QList<Paths *> &made, int category,
                        PcbGenerationTables &tables)
{
    for (Paths *record : made) {
        out << record;
        tables.categories.insert(record, category);
    }
}

} // namespace

void PcbGenerationTables::clear()
{
    sides.clear();
    categories.clear();
}

bool validatePcbGeneration(const PcbOperationInputs &in, QString *message, int *side,
                           int *process, bool geometry)
{
    // Both outputs start at 0, so a refusal that sets neither, such as a plan without processes,
    // reports no side and no process.
    setDriverOutput(side, 0);
    setDriverOutput(process, 0);
    const PcbProjectState &state = in.state();
    const int outlineSide = pcbEffectiveOutlineSide(state);
    // This runs even when geometry is false, as long as the scene pointer is set. It reports the
    // side alone and leaves process at 0.
    if ((outlineSide == 1 || outlineSide == 2) && in.geometry) {
        const PcbOutlineSideStatus status = in.geometry->outlineStatusForSide(outlineSide);
        if (status.isOutlineSide &&
            status.contourMode == static_cast<int>(PcbContourMode::DoubleLine) && !status.ready) {
            setPcbMessage(message, status.message);
            setDriverOutput(side, outlineSide);
            return false;
        }
    }
    if (!anyPcbProcess(state)) {
        setPcbMessage(message, pcbNoEnabledProcessText());
        return false;
    }
    // Collecting needs both the request and a scene pointer; without the pointer the checks are
    // called as for the plan alone.
    const bool collect = geometry && in.geometry;
    for (const PcbLayerStrategy *copper : copperStrategies(state))
        if (!checkCopperStrategy(in, *copper, message, collect)) {
            setDriverOutput(side, int(copper->executionSide));
            setDriverOutput(process, kCopper);
            return false;
        }
    int failedSide = 0;
    if (!checkSolderMaskStrategies(in, message, &failedSide, collect)) {
        setDriverOutput(side, failedSide);
        setDriverOutput(process, kSoldermask);
        return false;
    }
    if (!checkSilkscreenStrategies(in, message, &failedSide, collect)) {
        setDriverOutput(side, failedSide);
        setDriverOutput(process, kSilkscreen);
        return false;
    }
    if (!checkMechanicalProcesses(in, message, side, process, collect))
        return false;
    setPcbMessage(message, QString());
    return true;
}

// The record is created only after the checks, tools, depth and mesh lists have succeeded, so an
// early return leaves nothing to undo. The library and geometry pointers are dereferenced here
// without a test of their own; buildPcbOperations tests both before it calls.
std::unique_ptr<Pocket2DPath> createCopperPocketOperation(const PcbOperationInputs &in,
                                                          const PcbLayerStrategy &strategy,
                                                          QString *message)
{
    if (!checkCopperStrategy(in, strategy, message, true))
        return nullptr;
    QList<Tool> tools;
    if (!resolveCopperTools(*in.library, strategy, tools, message))
        return nullptr;
    double depth = 0.0;
    if (!readPcbCopperDepth(strategy.parameters, in.stockThickness(), depth, message))
        return nullptr;
    const int side = int(strategy.executionSide);
    // The outline bounds the pocket; the copper inside it stays.
    OrderedIdSet ids;
    for (const QString &id : in.geometry->outlineMeshIdsForSide(side))
        ids.appendUniqueId(id);
    QStringList copper;
    if (!in.geometry->copperMeshIds(strategy, copper, message))
        return nullptr;
    QStringList kept;
    if (!in.geometry->filterCopperMeshesForSide(side, copper, kept, message))
        return nullptr;
    for (const QString &id : kept)
        ids.appendUniqueId(id);
    auto record = std::make_unique<Pocket2DPath>();
    preparePcbRecord(*record, nullptr, QString(), ids.ids());
    // The record gets heap copies because the local tool list ends with this function. They must
    // be added before the name is formed, since it starts with the record's tool numbers.
    for (const Tool &tool : tools)
        record->addTool(new Tool(tool));
    record->setPathName(record->formatToolNumbers() + driverText(kCopperName));
    record->setPocketStrategy(0);
    record->setDirection(2);
    record->setPathOrder(0);
    record->setPositionOffset(kPcbIsolationMarginMm);
    setPcbRecordDepths(*record, depth);
    return record;
}

QList<Paths *> buildPcbOperations(const PcbOperationInputs &in, PcbGenerationTables &tables,
                                  QString *message)
{
    tables.clear();
    QList<Paths *> out;
    const PcbProjectState &state = in.state();
    if (!anyPcbProcess(state)) {
        setPcbMessage(message, pcbNoEnabledProcessText());
        return out;
    }
    if (!in.geometry || !in.library) {
        setPcbMessage(message, driverText(kNoDriverScene));
        return out;
    }
    // Discarding the records would leave their pointers behind as table keys, so the tables are
    // cleared along with them.
    const auto fail = [&]() {
        discardPcbRecords(out, nullptr);
        tables.clear();
        return out;
    };
    int counter = 1;
    for (const PcbLayerStrategy *copper : copperStrategies(state)) {
        std::unique_ptr<Paths> record = createCopperPocketOperation(in, *copper, message);
        if (!record)
            return fail();
        const int side = int(copper->executionSide);
        // Must precede the std::move below, after which record.get() would be null.
        tables.categories.insert(record.get(), kCopper);
        appendPcbRecord(out, std::move(record), side, &counter, &tables.sides);
    }
    const QList<Paths *> silkscreen =
        createSilkscreenOperations(in, &counter, &tables.sides, message);
    appendPcbCategory(out, silkscreen, kSilkscreen, tables);
    // An empty list means failure only when the process is enabled; for a disabled one it is the
    // normal result. Failing here drops the copper records made above too.
    if (hasSilkscreenProcess(state) && silkscreen.isEmpty())
        return fail();
    const QList<Paths *> mask = createSolderMaskOperations(in, &counter, &tables.sides, message);
    appendPcbCategory(out, mask, kSoldermask, tables);
    if (hasSolderMaskProcess(state) && mask.isEmpty())
        return fail();
    const QList<Paths *> mechanical =
        createMechanicalOperations(in, &counter, &tables.sides, message);
    for (Paths *record : mechanical) {
        out << record;
        // Both mechanical processes arrive in one list: a 2D contour counts as the outline, any
        // other type as drilling.
        tables.categories.insert(record, record->getType() == PathType::kContour2D ? kOutline
                                                                                   : kDrill);
    }
    if (hasMechanicalProcess(state) && mechanical.isEmpty())
        return fail();
    assignPcbStepNames(out, tables.sides, tables.categories);
    setPcbMessage(message, QString());
    return out;
}

void assignPcbStepNames(const QList<Paths *> &operations, const PcbOperationSides &sides,
                        const PcbOperationCategories &categories)
{
    int step = 0;
    // Top is numbered before Bottom with the same counter. If Top has copper, silkscreen, mask and
    // drilling, they get steps 1, 2, 3 and 3; a Bottom with only copper and drilling then has a
    // single group, numbered 4.
    for (const int side : {1, 2}) {
        QList<Paths *> ofSide;
        bool copper = false;
        bool silkscreen = false;
        bool mask = false;
        for (Paths *record : operations) {
            if (!record || sides.value(record, 0) != side)
                continue;
            ofSide << record;
            const int category = categories.value(record, 0);
            copper |= category == kCopper;
            silkscreen |= category == kSilkscreen;
            mask |= category == kSoldermask;
        }
        // The last group's number is 1 plus one for each of copper and silkscreen present: with
        // copper and mask it is 2, with mask alone 1. Without mask and silkscreen, drilling and
        // outline fall into group 1 with the copper.
        const auto groupOf = [&](const Paths *record) {
            const int category = categories.value(record, 0);
            if (category == kCopper)
                return 1;
            if (category == kSilkscreen)
                return copper ? 2 : 1;
            return silkscreen || mask ? 1 + (copper ? 1 : 0) + (silkscreen ? 1 : 0) : 1;
        };
        // A group takes a step number at its first record, so a group without records uses up
        // none.
        std::map<int, int> stepOfGroup;
        for (const int group : {1, 2, 3})
            for (const Paths *record : ofSide)
                if (groupOf(record) == group) {
                    stepOfGroup[group] = ++step;
                    break;
                }
        for (Paths *record : ofSide) {
            // The name is inserted last, so a percent sign in it cannot be taken for a
            // placeholder. The old tool prefix is stripped because the current one is put in front
            // again below.
            const QString text = driverText(kStepName)
                                     .arg(stepOfGroup[groupOf(record)])
                                     .arg(stripToolNumberPrefix(record->getPathName()));
            const QString tools = record->formatToolNumbers();
            record->setPathName(tools.isEmpty() ? text : tools + QLatin1Char(' ') + text);
        }
    }
}
