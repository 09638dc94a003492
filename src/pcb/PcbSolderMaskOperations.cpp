/*
 * Checks solder mask strategies and turns them into pocket records. The checks and the creation
 * share checkMaskSettings, so a strategy is refused for the same side, tool or depth reasons on
 * both paths, and the mesh ids are asked for after those have passed. Creating the whole set works
 * through the strategies in turn, collects the records, and discards them all if one cannot be
 * made.
 */
#include "PcbSolderMaskOperations.h"

#include <project/PcbProjectState.h>
#include <project/Tool.h>
#include <project/operation/Pocket2DPath.h>

#include <QCoreApplication>
#include <QJsonValue>

#include <cmath>

namespace {

const char *const kMaskContext = "PcbSolderMaskOperations";
const char *const kMaskNoSide =
    QT_TRANSLATE_NOOP("PcbSolderMaskOperations", "The solder mask machining side is not assigned.");
const char *const kMaskSelectTool = QT_TRANSLATE_NOOP(
    "PcbSolderMaskOperations", "Select a machining tool for the %1 solder mask opening.");
const char *const kMaskToolGone = QT_TRANSLATE_NOOP(
    "PcbSolderMaskOperations", "The selected %1 solder mask tool is no longer available.");
const char *const kMaskBadDepth = QT_TRANSLATE_NOOP(
    "PcbSolderMaskOperations",
    "The PCB solder mask depth must be greater than 0 mm and at most the %1 mm board thickness.");
const char *const kMaskLabel = QT_TRANSLATE_NOOP("PcbSolderMaskOperations", "Solder Mask");

QString maskText(const char *source)
{
    return QCoreApplication::translate(kMaskContext, source);
}

bool maskFail(QString *message, const char *source, int side)
{
    // Fills %1 with the side's label, so a text passed here needs that place. The missing-side and
    // depth texts are reported directly instead.
    setPcbMessage(message, maskText(source).arg(pcbSideLabel(side)));
    return false;
}

// Side, tool and depth; the library's tool and the depth on success.
bool checkMaskSettings(const PcbOperationInputs &inputs, const PcbLayerStrategy &strategy,
                       Tool &tool, double &depth, QString *message)
{
    const int side = static_cast<int>(strategy.executionSide);
    // Comes first because the tool messages that follow name the side.
    if (side != 1 && side != 2) {
        setPcbMessage(message, maskText(kMaskNoSide));
        return false;
    }
    // An id of nothing but spaces counts as no tool chosen.
    if (strategy.toolId.trimmed().isEmpty())
        return maskFail(message, kMaskSelectTool, side);
    if (!inputs.library || !inputs.library->findTool(strategy.toolId, tool))
        return maskFail(message, kMaskToolGone, side);
    return readPcbSolderMaskDepth(strategy.parameters, inputs.stockThickness(), depth, message);
}

} // namespace

bool readPcbSolderMaskDepth(const QJsonObject &parameters, double stockThickness, double &depth,
                            QString *message)
{
    const QJsonValue value = parameters.value(QStringLiteral("endDepthMm"));
    // A number stored as a string is not a double here, so "0.5" gives the 0.2 mm default. The
    // default must pass the thickness check as well: on a 0.1 mm board it fails. depth is written
    // even when the result is false.
    depth = value.isDouble() ? value.toDouble() : kPcbSolderMaskDepthMm;
    if (std::isfinite(depth) && depth > 0.0 && std::isfinite(stockThickness) &&
        depth <= stockThickness)
        return true;
    setPcbMessage(message, maskText(kMaskBadDepth).arg(stockThickness, 0, 'f', 2));
    return false;
}

bool checkSolderMaskStrategy(const PcbOperationInputs &inputs, const PcbLayerStrategy &strategy,
                             QString *message, bool collectGeometry)
{
    Tool tool;
    double depth = 0.0;
    if (!checkMaskSettings(inputs, strategy, tool, depth, message))
        return false;
    // Lets a caller check the settings without the cost of collecting meshes.
    if (!collectGeometry)
        return true;
    // The ids are dropped; this call is about whether the geometry can be collected.
    QStringList ids;
    return inputs.geometry && inputs.geometry->solderMaskMeshIds(strategy, ids, message);
}

bool checkSolderMaskStrategies(const PcbOperationInputs &inputs, QString *message, int *side,
                               bool collectGeometry)
{
    return checkEachPcbStrategy(
        solderMaskStrategies(inputs.state()),
        [&](const PcbLayerStrategy &strategy) {
            return checkSolderMaskStrategy(inputs, strategy, message, collectGeometry);
        },
        message, side);
}

std::unique_ptr<Pocket2DPath> createSolderMaskOperation(const PcbOperationInputs &inputs,
                                                        const PcbLayerStrategy &strategy,
                                                        QString *message)
{
    // The settings first, then the geometry once: it is what the record selects.
    Tool tool;
    double depth = 0.0;
    QStringList ids;
    if (!checkMaskSettings(inputs, strategy, tool, depth, message) || !inputs.geometry ||
        !inputs.geometry->solderMaskMeshIds(strategy, ids, message))
        return nullptr;
    auto record = newPcbRecord<Pocket2DPath>(&tool, maskText(kMaskLabel), ids);
    // These values are the same for every mask pocket. What varies with the strategy is the tool,
    // the depth and the selected meshes.
    record->setPocketStrategy(0);
    record->setDirection(2);
    record->setPathOrder(0);
    record->setPositionOffset(0.0);
    setPcbRecordDepths(*record, depth);
    return record;
}

QList<Paths *> createSolderMaskOperations(const PcbOperationInputs &inputs, int *counter,
                                          PcbOperationSides *sides, QString *message)
{
    QList<Paths *> made;
    // Kept apart from the caller's counter, which may be null and must not move when a later
    // strategy fails.
    int count = 0;
    for (const PcbLayerStrategy *strategy : solderMaskStrategies(inputs.state())) {
        std::unique_ptr<Pocket2DPath> record =
            createSolderMaskOperation(inputs, *strategy, message);
        if (!record) {
            // Takes back the records of earlier strategies along with their entries in sides, so a
            // failure on Bottom leaves no Top pocket behind.
            discardPcbRecords(made, sides);
            return {};
        }
        appendPcbRecord(made, std::move(record), static_cast<int>(strategy->executionSide), &count,
                        sides);
    }
    // Counted only once the whole process stands, so a failed one leaves the count alone.
    if (counter)
        *counter += count;
    // An empty list can mean a failure or no enabled strategy; the cleared message tells the
    // second from the first.
    setPcbMessage(message, QString());
    return made;
}
