/*
 * Turns each enabled silkscreen strategy into one laser vector record, after checking its side,
 * its settings and, on request, its meshes. The checks are nested: the list check runs the single
 * one per strategy, which runs the settings check, and creation goes through the same single
 * check, so both refuse for the same reasons. Records are built one by one into a list of bare
 * pointers, and a failure deletes those already made.
 */
#include "PcbLaserOperations.h"

#include "PcbProcessParameters.h"

#include <project/PathType.h>
#include <project/PcbProjectState.h>
#include <project/operation/LaserVectorPath.h>

#include <QCoreApplication>

namespace {

// Must equal the context given in the QT_TRANSLATE_NOOP entries below: a lookup under another
// context finds no translation and shows the English source.
const char *const kLaserContext = "PcbLaserOperations";
const char *const kLaserNoSide = QT_TRANSLATE_NOOP(
    "PcbLaserOperations", "The silkscreen laser processing side is not assigned.");
const char *const kSilkscreenLabel = QT_TRANSLATE_NOOP("PcbLaserOperations", "Silkscreen");

QString laserText(const char *source)
{
    return QCoreApplication::translate(kLaserContext, source);
}

} // namespace

bool applySilkscreenDefaults(const PcbProjectState &state, PcbLayerStrategy &strategy)
{
    // The schema test stands first, so the parameters of a preserved newer schema are not touched.
    return !state.preservedNewerSchema && pcbEnsureSilkscreenDefaults(strategy.parameters);
}

bool checkSilkscreenSettings(const PcbLayerStrategy &strategy, QString *message)
{
    return pcbValidateSilkscreenParameters(strategy.parameters,
                                           static_cast<int>(strategy.executionSide), message);
}

bool checkSilkscreenStrategy(const PcbOperationInputs &inputs, const PcbLayerStrategy &strategy,
                             QString *message, bool collectGeometry)
{
    if (strategy.executionSide != PcbSide::Top && strategy.executionSide != PcbSide::Bottom) {
        setPcbMessage(message, laserText(kLaserNoSide));
        return false;
    }
    if (!checkSilkscreenSettings(strategy, message))
        return false;
    if (!collectGeometry)
        return true;
    // The ids are dropped here; only whether the lookup succeeds counts, and creation collects
    // them again for itself.
    QStringList ids;
    return inputs.geometry && inputs.geometry->silkscreenMeshIds(strategy, ids, message);
}

bool checkSilkscreenStrategies(const PcbOperationInputs &inputs, QString *message, int *side,
                               bool collectGeometry)
{
    return checkEachPcbStrategy(
        silkscreenStrategies(inputs.state()),
        [&](const PcbLayerStrategy &strategy) {
            return checkSilkscreenStrategy(inputs, strategy, message, collectGeometry);
        },
        message, side);
}

std::unique_ptr<LaserVectorPath> createSilkscreenOperation(const PcbOperationInputs &inputs,
                                                           const PcbLayerStrategy &strategy,
                                                           QString *message)
{
    // The settings first, then the geometry once: it is what the record selects.
    QStringList ids;
    // The order of the operands matters: geometry is tested for null before it is asked for the
    // ids.
    if (!checkSilkscreenStrategy(inputs, strategy, message, false) || !inputs.geometry ||
        !inputs.geometry->silkscreenMeshIds(strategy, ids, message))
        return nullptr;
    auto record = newPcbRecord<LaserVectorPath>(nullptr, laserText(kSilkscreenLabel), ids);
    // The type's default file may hold any type code; this record is laser vector engraving.
    record->setType(PathType::kLaserVector);
    // Read only after the check has passed, so the values copied below have been held against
    // their ranges.
    const PcbSilkscreenParameters p = PcbSilkscreenParameters::read(strategy.parameters);
    record->setSpeed(static_cast<float>(p.speedMmPerMin));
    record->setLaserPower(static_cast<float>(p.powerPercent));
    record->setLaserMode(0);
    record->setIndentDistance(0.0f);
    record->setBidirectional(p.bidirectional ? 1 : 0);
    record->setLineInterval(static_cast<float>(p.lineIntervalMm));
    // Derived from the same interval as the line above; change the two together, or the record
    // would hold two spacings that disagree.
    record->setLinesPerInch(pcbSilkscreenLinesPerInch(p.lineIntervalMm));
    record->setScanAngle(p.scanAngleDeg);
    record->setZOffset(static_cast<float>(p.zOffsetMm));
    record->setPassesNum(p.passes);
    return record;
}

QList<Paths *> createSilkscreenOperations(const PcbOperationInputs &inputs, int *counter,
                                          PcbOperationSides *sides, QString *message)
{
    QList<Paths *> made;
    int count = 0;
    for (const PcbLayerStrategy *strategy : silkscreenStrategies(inputs.state())) {
        std::unique_ptr<LaserVectorPath> record =
            createSilkscreenOperation(inputs, *strategy, message);
        if (!record) {
            // The earlier records are bare pointers by now, so they are deleted and taken out of
            // sides here; message keeps the failing strategy's text.
            discardPcbRecords(made, sides);
            return {};
        }
        appendPcbRecord(made, std::move(record), static_cast<int>(strategy->executionSide), &count,
                        sides);
    }
    // Counted only once the whole process stands, so a failed one leaves the count alone.
    if (counter)
        *counter += count;
    setPcbMessage(message, QString());
    return made;
}
