/*
 * Converts the PCB document and its nested records to JSON objects and back. Reading goes through
 * small typed getters that replace a missing or wrongly typed value with a default, so a load has
 * no error path. PcbProjectState::fromJson drives it and hands nested objects to the records' own
 * fromJson, which first resets the record so that no earlier content survives. Sources, outline
 * fallbacks, layer strategies and drill groups then look at their fields together and clear
 * machiningEnabled when something needed is absent, so those checks must stay after the reads.
 * Writing does no such cleaning, and a document of a newer schema is returned as it was read.
 */
#include "PcbProjectState.h"

#include "internal/PcbKeys.h"

#include <QJsonValue>
#include <QUuid>

#include <cmath>
#include <limits>

using namespace PcbKeys;

namespace {

// The highest schema this reader understands, and also the version assumed when the key is
// missing.
constexpr int kCurrentSchemaVersion = 1;
// Becomes the mappingReason of a source that fails the machining check on load and brings no
// reason of its own.
const char *const kValidationReason = "Source state requires validation before machining.";

// A missing key yields an undefined value, which is not a string, so missing and wrongly typed
// values both take the fallback. A stored empty string is returned as it is: with the fallback
// "Unknown", an absent key gives "Unknown" but "" gives "".
QString pcbText(const QJsonObject &obj, QLatin1String key, const QString &fallback = QString())
{
    const QJsonValue value = obj.value(key);
    return value.isString() ? value.toString() : fallback;
}

// A number stored as text, such as "2.0", is a string and gives the fallback. The range is not
// checked here; callers that need a limit test it themselves.
double pcbNumber(const QJsonObject &obj, QLatin1String key, double fallback)
{
    const QJsonValue value = obj.value(key);
    return value.isDouble() ? value.toDouble() : fallback;
}

// Fractions are cut toward zero, so 3.9 gives 3 and -0.5 gives 0, while 1e12 gives the largest
// int.
int pcbInteger(const QJsonObject &obj, QLatin1String key, int fallback)
{
    const QJsonValue value = obj.value(key);
    if (!value.isDouble())
        return fallback;
    const double d = value.toDouble();
    if (!std::isfinite(d))
        return fallback;
    // Both limits are tested before the cast, because converting a double outside the int range is
    // undefined behaviour in C++.
    if (d >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (d <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

// Strict on type: 1 or "true" is not a boolean and gives the fallback, so a machining flag is read
// as set only from a real JSON true.
bool pcbFlag(const QJsonObject &obj, QLatin1String key, bool fallback = false)
{
    const QJsonValue value = obj.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

// A missing key and a value of another type both give an empty object, from which the nested
// fromJson calls then produce their defaults.
QJsonObject pcbObject(const QJsonObject &obj, QLatin1String key)
{
    return obj.value(key).toObject();
}

// The object elements of an array, each read into a fresh record.
template <typename Record> QList<Record> pcbRecords(const QJsonObject &obj, QLatin1String key)
{
    // Record needs a default constructor and a fromJson taking just the object. PcbFace does not
    // fit, since its fromJson also wants the side.
    QList<Record> list;
    for (const QJsonValue &element : obj.value(key).toArray()) {
        // Skipped elements shorten the list, so a position in it need not match the position in
        // the array.
        if (!element.isObject())
            continue;
        Record record;
        record.fromJson(element.toObject());
        list.append(record);
    }
    return list;
}

// Counterpart of pcbRecords for types with a toJson. Order is kept, and an empty list gives an
// empty array instead of a missing key.
template <typename Record> QJsonArray pcbRecordsToJson(const QList<Record> &list)
{
    QJsonArray array;
    for (const Record &record : list)
        array.append(record.toJson());
    return array;
}

} // namespace

QStringList jsonArrayToStringList(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &element : value.toArray())
        if (element.isString())
            list.append(element.toString());
    return list;
}

QJsonArray stringListToJsonArray(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

// Dropping an element shortens the list, and PcbTransform::fromJson relies on that: a matrix of 16
// elements with one null comes out as 15 values and fails its size test.
QList<double> jsonArrayToDoubleList(const QJsonValue &value)
{
    QList<double> list;
    for (const QJsonValue &element : value.toArray())
        if (element.isDouble())
            list.append(element.toDouble());
    return list;
}

QJsonArray doubleListToJsonArray(const QList<double> &list)
{
    QJsonArray array;
    for (double value : list)
        array.append(value);
    return array;
}

QJsonObject PcbGraphicsReference::toJson() const
{
    QJsonObject obj;
    obj.insert(PcbKeys::graphicsId, graphicsId);
    obj.insert(PcbKeys::meshUuids, stringListToJsonArray(meshUuids));
    obj.insert(PcbKeys::referenceState, pcbReferenceStateToString(referenceState));
    obj.insert(reasonKey, reason);
    return obj;
}

void PcbGraphicsReference::fromJson(const QJsonObject &obj)
{
    *this = PcbGraphicsReference();
    // The default must be negative, because 0 is a usable graphics id and would turn an empty
    // reference into a set one.
    graphicsId = pcbInteger(obj, PcbKeys::graphicsId, -1);
    meshUuids = jsonArrayToStringList(obj.value(PcbKeys::meshUuids));
    // The stored state has to be read before the tests below, which keep Invalid and NeedsRemap
    // from it. Id 7 stored as Valid ends as Unresolved, id 7 stored as Invalid stays Invalid, and
    // id -1 without meshes ends as Missing whatever was stored.
    referenceState = pcbReferenceStateFromString(pcbText(obj, PcbKeys::referenceState));
    reason = pcbText(obj, reasonKey);
    // Nothing loaded is trusted until the placement code has checked it against the scene.
    if (!isValid())
        referenceState = PcbReferenceState::Missing;
    else if (referenceState != PcbReferenceState::Invalid &&
             referenceState != PcbReferenceState::NeedsRemap)
        referenceState = PcbReferenceState::Unresolved;
}

QJsonObject PcbSource::toJson() const
{
    QJsonObject obj;
    obj.insert(PcbKeys::sourceId, sourceId);
    obj.insert(PcbKeys::sourceKind, sourceKind);
    obj.insert(PcbKeys::originalFileName, originalFileName);
    obj.insert(PcbKeys::originalFilePath, originalFilePath);
    obj.insert(PcbKeys::displayName, displayName);
    obj.insert(PcbKeys::sourceSide, pcbSourceSideToString(sourceSide));
    obj.insert(PcbKeys::executionSide, pcbSideToString(executionSide));
    obj.insert(PcbKeys::layerType, pcbLayerTypeToString(layerType));
    obj.insert(PcbKeys::classificationSource,
               pcbClassificationSourceToString(classificationSource));
    obj.insert(PcbKeys::machiningEnabled, machiningEnabled);
    obj.insert(PcbKeys::mappingState, mappingState);
    obj.insert(PcbKeys::mappingReason, mappingReason);
    obj.insert(PcbKeys::preserveImportMappingPosition, preserveImportMappingPosition);
    const PcbMechanicalAttributes &m = mechanicalAttributes;
    obj.insert(PcbKeys::mechanicalAttributes,
               QJsonObject{{functionKey, m.function},
                           {PcbKeys::layerSpanStart, m.layerSpanStart},
                           {PcbKeys::layerSpanEnd, m.layerSpanEnd},
                           {PcbKeys::plating, m.plating},
                           {PcbKeys::viaKind, m.viaKind},
                           {PcbKeys::operationKind, m.operationKind},
                           {PcbKeys::projectLevelShared, m.projectLevelShared},
                           {PcbKeys::singleGenerationEligible, m.singleGenerationEligible}});
    obj.insert(PcbKeys::executionAssignmentSource, executionAssignmentSource);
    obj.insert(PcbKeys::executionRuleVersion, executionRuleVersion);
    // No field stands behind this key: it is written as true for each source, and fromJson does
    // not read it.
    obj.insert(PcbKeys::sourceGeometryImmutable, true);
    obj.insert(PcbKeys::objectReference, objectReference.toJson());
    QJsonArray layers;
    // PcbImportedLayer has no toJson of its own, so its two keys are written here and must match
    // those read in fromJson.
    for (const PcbImportedLayer &layer : importedLayers)
        layers.append(QJsonObject{{roleKey, layer.role},
                                  {PcbKeys::objectReference, layer.objectReference.toJson()}});
    obj.insert(PcbKeys::importedLayers, layers);
    obj.insert(PcbKeys::importContentSha256, importContentSha256);
    // The key is left out when there is no Bottom copy; on load its absence gives an unset
    // reference with state Missing.
    if (sharedBottomObjectReference.isValid())
        obj.insert(PcbKeys::sharedBottomObjectReference, sharedBottomObjectReference.toJson());
    obj.insert(
        PcbKeys::parserState,
        QJsonObject{{statusKey, pcbParserStatusToString(parserState.status)},
                    {PcbKeys::capabilityVersion, parserState.capabilityVersion},
                    {PcbKeys::unsupportedConstructs,
                     stringListToJsonArray(parserState.unsupportedConstructs)},
                    {reasonKey, parserState.reason},
                    {PcbKeys::usesRelativeCoordinates, parserState.usesRelativeCoordinates}});
    return obj;
}

void PcbSource::fromJson(const QJsonObject &obj)
{
    *this = PcbSource();
    sourceId = pcbText(obj, PcbKeys::sourceId);
    sourceKind = pcbText(obj, PcbKeys::sourceKind, QStringLiteral("Unknown"));
    originalFileName = pcbText(obj, PcbKeys::originalFileName);
    originalFilePath = pcbText(obj, PcbKeys::originalFilePath);
    displayName = pcbText(obj, PcbKeys::displayName);
    sourceSide = pcbSourceSideFromString(pcbText(obj, PcbKeys::sourceSide));
    executionSide = pcbSideFromString(pcbText(obj, PcbKeys::executionSide));
    layerType = pcbLayerTypeFromString(pcbText(obj, PcbKeys::layerType));
    classificationSource =
        pcbClassificationSourceFromString(pcbText(obj, PcbKeys::classificationSource));
    // Provisional until the check at the end, which can clear the flag but not set it. A source
    // stored with machining off stays off even when it passes.
    machiningEnabled = pcbFlag(obj, PcbKeys::machiningEnabled);
    mappingState = pcbText(obj, PcbKeys::mappingState, QStringLiteral("Unclassified"));
    mappingReason = pcbText(obj, PcbKeys::mappingReason);
    preserveImportMappingPosition = pcbFlag(obj, PcbKeys::preserveImportMappingPosition);
    const QJsonObject m = pcbObject(obj, PcbKeys::mechanicalAttributes);
    mechanicalAttributes.function = pcbText(m, functionKey);
    mechanicalAttributes.layerSpanStart = pcbText(m, PcbKeys::layerSpanStart);
    mechanicalAttributes.layerSpanEnd = pcbText(m, PcbKeys::layerSpanEnd);
    mechanicalAttributes.plating = pcbText(m, PcbKeys::plating, QStringLiteral("Unknown"));
    mechanicalAttributes.viaKind = pcbText(m, PcbKeys::viaKind, QStringLiteral("Unknown"));
    mechanicalAttributes.operationKind =
        pcbText(m, PcbKeys::operationKind, QStringLiteral("Unknown"));
    mechanicalAttributes.projectLevelShared = pcbFlag(m, PcbKeys::projectLevelShared);
    mechanicalAttributes.singleGenerationEligible = pcbFlag(m, PcbKeys::singleGenerationEligible);
    executionAssignmentSource = pcbText(obj, PcbKeys::executionAssignmentSource);
    executionRuleVersion = pcbInteger(obj, PcbKeys::executionRuleVersion, 0);
    objectReference.fromJson(pcbObject(obj, PcbKeys::objectReference));
    for (const QJsonValue &element : obj.value(PcbKeys::importedLayers).toArray()) {
        // An element that is not an object becomes an empty one here. Its role is then empty too,
        // and the role test below drops it.
        const QJsonObject layerObj = element.toObject();
        PcbImportedLayer layer;
        layer.role = pcbText(layerObj, roleKey);
        layer.objectReference.fromJson(pcbObject(layerObj, PcbKeys::objectReference));
        // The match is exact and case-sensitive. A layer with another role is not taken into the
        // list, so it is also absent from the next save.
        if (layer.role == QLatin1String("basic") || layer.role == QLatin1String("pad"))
            importedLayers.append(layer);
    }
    importContentSha256 = pcbText(obj, PcbKeys::importContentSha256);
    sharedBottomObjectReference.fromJson(pcbObject(obj, PcbKeys::sharedBottomObjectReference));
    const QJsonObject p = pcbObject(obj, PcbKeys::parserState);
    // A source without a parserState object reads as Unknown, which is not Ready and by itself
    // fails the check below.
    parserState.status = pcbParserStatusFromString(pcbText(p, statusKey));
    parserState.capabilityVersion = pcbText(p, PcbKeys::capabilityVersion);
    parserState.unsupportedConstructs =
        jsonArrayToStringList(p.value(PcbKeys::unsupportedConstructs));
    parserState.reason = pcbText(p, reasonKey);
    parserState.usesRelativeCoordinates = pcbFlag(p, PcbKeys::usesRelativeCoordinates);

    // All conditions must hold together. A Copper source on the Top side that is Ready, has
    // absolute coordinates and no unsupported constructs keeps its stored flag; one entry in
    // unsupportedConstructs is enough to switch it off. Whether the object reference is set plays
    // no part here.
    const bool machinable =
        layerType != PcbLayerType::Unknown && layerType != PcbLayerType::Ignore &&
        executionSide != PcbSide::Unassigned && parserState.status == PcbParserStatus::Ready &&
        !parserState.usesRelativeCoordinates && parserState.unsupportedConstructs.isEmpty();
    if (!machinable) {
        machiningEnabled = false;
        // A reason already stored is kept, as it may be more specific. The default text is filled
        // in even if machining was already off in the file.
        if (mappingReason.isEmpty())
            mappingReason = QString::fromLatin1(kValidationReason);
    }
}

QJsonObject PcbTransform::toJson() const
{
    return {{PcbKeys::conventionVersion, conventionVersion},
            {formatKey, format},
            {stateKey, pcbTransformStateToString(state)},
            {matrixKey, doubleListToJsonArray(matrix)}};
}

void PcbTransform::fromJson(const QJsonObject &obj)
{
    // Must come before the first return: an empty object, which is also what a missing key gives,
    // leaves the transform as reset and does not count as Invalid.
    reset();
    if (obj.isEmpty())
        return;
    // The fallback is 0 and not 1, so that a filled object lacking its version fails the test
    // below instead of passing as the current convention.
    const int version = pcbInteger(obj, PcbKeys::conventionVersion, 0);
    const QString formatText = pcbText(obj, formatKey);
    const QString stateText = pcbText(obj, stateKey);
    const QList<double> values = jsonArrayToDoubleList(obj.value(matrixKey));
    // The format text fixes the element order, and 16 is the size of a 4x4 matrix. Anything else
    // could not be laid out reliably, so it is rejected rather than converted.
    bool valid = version == 1 && formatText == QLatin1String("glm_mat4_column_major_v1") &&
                 values.size() == 16;
    for (int k = 0; valid && k < values.size(); ++k)
        valid = std::isfinite(values[k]);
    const PcbTransformState parsed = pcbTransformStateFromString(stateText);
    // Unknown text parses to Unconfigured, the zero value, so the text is compared back to tell a
    // real Unconfigured from a misspelt or missing one. "identity" in lower case parses to
    // Unconfigured, differs from that state's own text and makes the transform Invalid.
    if (valid && parsed == PcbTransformState::Unconfigured &&
        stateText != pcbTransformStateToString(PcbTransformState::Unconfigured))
        valid = false;
    // Both of these states say that nothing is transformed, so the matrix has to agree within
    // 1e-12. A matrix with a translation of 5 stored as Identity is rejected, since 5 differs from
    // the expected 0. A Configured matrix may hold any finite values.
    if (valid &&
        (parsed == PcbTransformState::Unconfigured || parsed == PcbTransformState::Identity)) {
        const QList<double> identity = pcbIdentityMatrix();
        // Indexing up to 16 relies on the size test above, since valid is still true here only if
        // that test passed.
        for (int k = 0; valid && k < 16; ++k)
            valid = std::fabs(values[k] - identity[k]) <= 1e-12;
    }
    // The rejected numbers are not kept: matrix, version and format stay as reset, and the next
    // save writes those with the state Invalid.
    if (!valid) {
        state = PcbTransformState::Invalid;
        return;
    }
    // The fields are assigned only after every check has passed, so a transform is never half
    // read. A stored Invalid with a well-formed matrix also arrives here and remains Invalid.
    conventionVersion = version;
    format = formatText;
    matrix = values;
    state = parsed;
}

QJsonObject PcbFace::toJson() const
{
    return {{sideKey, pcbSideToString(side)},
            {PcbKeys::placementTransform, placementTransform.toJson()},
            {PcbKeys::manualCorrectionTransform, manualCorrectionTransform.toJson()},
            {PcbKeys::alignmentState, pcbAlignmentStateToString(alignmentState)},
            {PcbKeys::alignmentAlgorithmVersion, alignmentAlgorithmVersion},
            {PcbKeys::manualMirrorApplied, manualMirrorApplied},
            {PcbKeys::alignmentMessage, alignmentMessage}};
}

void PcbFace::fromJson(const QJsonObject &obj, PcbSide faceSide)
{
    *this = PcbFace();
    // The side comes from the caller, not from the stored side text. A face saved under the top
    // key therefore reads as Top even if its text says Bottom.
    side = faceSide;
    placementTransform.fromJson(pcbObject(obj, PcbKeys::placementTransform));
    manualCorrectionTransform.fromJson(pcbObject(obj, PcbKeys::manualCorrectionTransform));
    // Unlike a reference state, the alignment state is not lowered on load, so a Confirmed face is
    // still Confirmed afterwards.
    alignmentState = pcbAlignmentStateFromString(pcbText(obj, PcbKeys::alignmentState));
    alignmentAlgorithmVersion = pcbText(obj, PcbKeys::alignmentAlgorithmVersion);
    manualMirrorApplied = pcbFlag(obj, PcbKeys::manualMirrorApplied);
    alignmentMessage = pcbText(obj, PcbKeys::alignmentMessage);
}

QJsonObject PcbRegistrationPinPosition::toJson() const
{
    return {{PcbKeys::pointId, pointId},
            {xKey, x},
            {yKey, y},
            {PcbKeys::geometryReference, geometryReference.toJson()}};
}

void PcbRegistrationPinPosition::fromJson(const QJsonObject &obj)
{
    *this = PcbRegistrationPinPosition();
    pointId = pcbText(obj, PcbKeys::pointId);
    // A pin with a missing or non-numeric coordinate is kept, with 0.0 in its place.
    x = pcbNumber(obj, xKey, 0.0);
    y = pcbNumber(obj, yKey, 0.0);
    geometryReference.fromJson(pcbObject(obj, PcbKeys::geometryReference));
}

QJsonObject PcbRegistrationPins::toJson() const
{
    return {{enabledKey, enabled},
            {PcbKeys::diameterMm, diameterMm},
            {PcbKeys::layoutRuleVersion, layoutRuleVersion},
            {PcbKeys::xySemanticsVersion, xySemanticsVersion},
            {PcbKeys::layoutMode, layoutMode},
            {PcbKeys::datumX, datumX},
            {PcbKeys::datumY, datumY},
            {positionsKey, pcbRecordsToJson(positions)},
            {PcbKeys::executionSide, pcbSideToString(executionSide)}};
}

void PcbRegistrationPins::fromJson(const QJsonObject &obj)
{
    *this = PcbRegistrationPins();
    enabled = pcbFlag(obj, enabledKey);
    const double diameter = pcbNumber(obj, PcbKeys::diameterMm, 2.0);
    // pcbNumber covers a missing value, and this line covers zero, negative and non-finite ones:
    // -1.5 gives 2.0, while 0.3 stays 0.3. The literal equals kDefaultDiameterMm, so a change of
    // that default has to be made here too.
    diameterMm = std::isfinite(diameter) && diameter > 0.0 ? diameter : 2.0;
    layoutRuleVersion = pcbText(obj, PcbKeys::layoutRuleVersion);
    xySemanticsVersion = pcbText(obj, PcbKeys::xySemanticsVersion);
    layoutMode = pcbText(obj, PcbKeys::layoutMode, QStringLiteral("Unspecified"));
    datumX = pcbNumber(obj, PcbKeys::datumX, 0.0);
    datumY = pcbNumber(obj, PcbKeys::datumY, 0.0);
    positions = pcbRecords<PcbRegistrationPinPosition>(obj, positionsKey);
    executionSide = pcbSideFromString(pcbText(obj, PcbKeys::executionSide));
}

// The result is never Unassigned: with both fields unset it is Top.
PcbSide PcbOutlineFallback::outlineSourceSide() const
{
    if (side == PcbSide::Top || side == PcbSide::Bottom)
        return side;
    return executionSide == PcbSide::Bottom ? PcbSide::Bottom : PcbSide::Top;
}

QJsonObject PcbOutlineFallback::toJson() const
{
    return {{PcbKeys::fallbackId, fallbackId},
            {sideKey, pcbSideToString(side)},
            {PcbKeys::independentLayerState, independentLayerState},
            {enabledKey, enabled},
            {PcbKeys::contourMode, pcbContourModeToString(contourMode)},
            {PcbKeys::objectReferences, pcbRecordsToJson(objectReferences)},
            {PcbKeys::executionSide, pcbSideToString(executionSide)},
            {PcbKeys::machiningEnabled, machiningEnabled},
            {PcbKeys::taskId, taskId},
            {PcbKeys::toolId, toolId}};
}

void PcbOutlineFallback::fromJson(const QJsonObject &obj)
{
    *this = PcbOutlineFallback();
    // A missing, unparsable or nil UUID is replaced with a new one, so such a fallback gets a
    // different id at each load until the document has been saved.
    fallbackId = pcbText(obj, PcbKeys::fallbackId);
    // The id keys process-wide tables of generated outlines; an empty one would be shared by
    // every board, and one holding "|" would reach into another fallback's keys.
    if (QUuid(fallbackId).isNull())
        fallbackId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    side = pcbSideFromString(pcbText(obj, sideKey));
    independentLayerState = pcbText(obj, PcbKeys::independentLayerState, QStringLiteral("Unknown"));
    enabled = pcbFlag(obj, enabledKey);
    contourMode = pcbContourModeFromString(pcbText(obj, PcbKeys::contourMode));
    objectReferences = pcbRecords<PcbGraphicsReference>(obj, PcbKeys::objectReferences);
    executionSide = pcbSideFromString(pcbText(obj, PcbKeys::executionSide));
    machiningEnabled = pcbFlag(obj, PcbKeys::machiningEnabled);
    taskId = pcbText(obj, PcbKeys::taskId);
    toolId = pcbText(obj, PcbKeys::toolId);

    // Machining needs both the side that holds the outline and the side it is cut from.
    if (side == PcbSide::Unassigned || executionSide == PcbSide::Unassigned)
        machiningEnabled = false;
    // Disabled overrides all other settings, and unknown mode text also reads as Disabled. The id,
    // side and independentLayerState survive; whatever describes a cut is cleared.
    if (contourMode == PcbContourMode::Disabled) {
        enabled = false;
        machiningEnabled = false;
        objectReferences.clear();
        executionSide = PcbSide::Unassigned;
        taskId.clear();
        toolId.clear();
    } else if (!enabled) {
        // A mode is chosen but the fallback is off: mode, task and tool are kept, while generated
        // references are dropped. An unset execution side takes the outline's side, so side Bottom
        // with no execution side ends as Bottom on both, with machining off.
        machiningEnabled = false;
        objectReferences.clear();
        if (executionSide == PcbSide::Unassigned)
            executionSide = side;
    }
}

QJsonObject PcbLayerStrategy::toJson() const
{
    return {{PcbKeys::strategyId, strategyId},
            {PcbKeys::taskId, taskId},
            {PcbKeys::executionSide, pcbSideToString(executionSide)},
            {PcbKeys::layerType, pcbLayerTypeToString(layerType)},
            {PcbKeys::machiningEnabled, machiningEnabled},
            {PcbKeys::sourceIds, stringListToJsonArray(sourceIds)},
            {PcbKeys::processType, processType},
            {PcbKeys::toolId, toolId},
            {PcbKeys::parameterSchemaVersion, parameterSchemaVersion},
            {parametersKey, parameters}};
}

void PcbLayerStrategy::fromJson(const QJsonObject &obj)
{
    *this = PcbLayerStrategy();
    strategyId = pcbText(obj, PcbKeys::strategyId);
    taskId = pcbText(obj, PcbKeys::taskId);
    executionSide = pcbSideFromString(pcbText(obj, PcbKeys::executionSide));
    layerType = pcbLayerTypeFromString(pcbText(obj, PcbKeys::layerType));
    machiningEnabled = pcbFlag(obj, PcbKeys::machiningEnabled);
    sourceIds = jsonArrayToStringList(obj.value(PcbKeys::sourceIds));
    processType = pcbText(obj, PcbKeys::processType, QStringLiteral("Unspecified"));
    toolId = pcbText(obj, PcbKeys::toolId);
    parameterSchemaVersion = pcbText(obj, PcbKeys::parameterSchemaVersion);
    // Taken over as a raw object without looking inside, so keys unknown to this code survive a
    // load and save.
    parameters = pcbObject(obj, parametersKey);
    // The strategy itself stays in the list with its settings; only machining is switched off. Its
    // sourceIds are not checked against the document's sources.
    if (executionSide == PcbSide::Unassigned || layerType == PcbLayerType::Unknown ||
        layerType == PcbLayerType::Ignore)
        machiningEnabled = false;
}

QJsonObject PcbDrillFeature::toJson() const
{
    return {{PcbKeys::featureType, pcbDrillFeatureTypeToString(featureType)},
            {PcbKeys::featureSizeMm, featureSizeMm},
            {PcbKeys::objectReference, objectReference.toJson()}};
}

void PcbDrillFeature::fromJson(const QJsonObject &obj)
{
    *this = PcbDrillFeature();
    featureType = pcbDrillFeatureTypeFromString(pcbText(obj, PcbKeys::featureType));
    // The fallback of -1.0 fails the positive-size rule of isValid, so a feature without a size is
    // dropped when its group is read.
    featureSizeMm = pcbNumber(obj, PcbKeys::featureSizeMm, -1.0);
    // Without an object here the default unset reference remains, and isValid rejects the feature
    // for that as well.
    if (obj.value(PcbKeys::objectReference).isObject())
        objectReference.fromJson(pcbObject(obj, PcbKeys::objectReference));
}

// Both the feature list and the separate hole lists are written. On reading, usable features win
// and the hole lists serve as their substitute.
QJsonObject PcbDrillGroup::toJson() const
{
    return {{PcbKeys::groupId, groupId},
            {PcbKeys::taskId, taskId},
            {PcbKeys::groupKey, groupKey},
            {PcbKeys::executionSide, pcbSideToString(executionSide)},
            {PcbKeys::machiningEnabled, machiningEnabled},
            {PcbKeys::nominalToolDiameterMm, nominalToolDiameterMm},
            {PcbKeys::roundedSmallHoleGroup, roundedSmallHoleGroup},
            {featuresKey, pcbRecordsToJson(features)},
            {PcbKeys::featureType, pcbDrillFeatureTypeToString(featureType)},
            {PcbKeys::holeDiametersMm, doubleListToJsonArray(holeDiametersMm)},
            {PcbKeys::holeReferences, pcbRecordsToJson(holeReferences)},
            {PcbKeys::toolId, toolId}};
}

void PcbDrillGroup::fromJson(const QJsonObject &obj)
{
    *this = PcbDrillGroup();
    groupId = pcbText(obj, PcbKeys::groupId);
    taskId = pcbText(obj, PcbKeys::taskId);
    groupKey = pcbText(obj, PcbKeys::groupKey);
    executionSide = pcbSideFromString(pcbText(obj, PcbKeys::executionSide));
    machiningEnabled = pcbFlag(obj, PcbKeys::machiningEnabled);
    nominalToolDiameterMm = pcbNumber(obj, PcbKeys::nominalToolDiameterMm, -1.0);
    roundedSmallHoleGroup = pcbFlag(obj, PcbKeys::roundedSmallHoleGroup);
    for (const PcbDrillFeature &feature : pcbRecords<PcbDrillFeature>(obj, featuresKey))
        if (feature.isValid())
            features.append(feature);
    // The fallback is the text of RoundHole, because an empty text would parse to Unknown. Text
    // that is present but not recognised still gives Unknown, and then no feature can be built
    // from the hole lists below.
    featureType = pcbDrillFeatureTypeFromString(pcbText(
        obj, PcbKeys::featureType, pcbDrillFeatureTypeToString(PcbDrillFeatureType::RoundHole)));
    holeDiametersMm = jsonArrayToDoubleList(obj.value(PcbKeys::holeDiametersMm));
    holeReferences = pcbRecords<PcbGraphicsReference>(obj, PcbKeys::holeReferences);
    // Features are rebuilt from the hole lists when none was usable. This needs exactly one
    // diameter, which then applies to every hole; with several, nothing here says which hole has
    // which size. One diameter of 0.8 and three set references give three features of 0.8 mm,
    // while diameters 0.8 and 1.0 give none.
    if (features.isEmpty() && holeDiametersMm.size() == 1) {
        for (const PcbGraphicsReference &reference : holeReferences) {
            PcbDrillFeature feature;
            feature.featureType = featureType;
            feature.featureSizeMm = holeDiametersMm.front();
            feature.objectReference = reference;
            if (feature.isValid())
                features.append(feature);
        }
    }
    toolId = pcbText(obj, PcbKeys::toolId);
    // Must follow the rebuilding above, as it tests the final feature list. A missing tool
    // diameter reads as -1.0 and switches machining off, but the group is kept.
    if (executionSide == PcbSide::Unassigned || !std::isfinite(nominalToolDiameterMm) ||
        nominalToolDiameterMm <= 0.0 || features.isEmpty())
        machiningEnabled = false;
}

QJsonObject PcbProjectState::toJson() const
{
    // The stored object takes precedence over the fields, so changes made to them after reading a
    // newer document are not written. The emptiness test keeps a flag set without an object from
    // producing an empty document.
    if (preservedNewerSchema && !preservedJson.isEmpty())
        return preservedJson;
    QJsonObject obj;
    obj.insert(ProjectKeys::schemaVersion, schemaVersion);
    obj.insert(ProjectKeys::boardMode, pcbBoardModeToString(boardMode));
    obj.insert(ProjectKeys::outlineSourceSide, pcbSideToString(outlineSourceSide));
    obj.insert(ProjectKeys::outlineSupportEnabled, outlineSupportEnabled);
    obj.insert(ProjectKeys::sources, pcbRecordsToJson(sources));
    obj.insert(ProjectKeys::topFace, topFace.toJson());
    obj.insert(ProjectKeys::bottomFace, bottomFace.toJson());
    obj.insert(ProjectKeys::registrationPins, registrationPins.toJson());
    obj.insert(ProjectKeys::outlineFallbacks, pcbRecordsToJson(outlineFallbacks));
    obj.insert(ProjectKeys::layerStrategies, pcbRecordsToJson(layerStrategies));
    obj.insert(ProjectKeys::drillGroups, pcbRecordsToJson(drillGroups));
    obj.insert(ProjectKeys::currentWizardPageId, currentWizardPageId);
    return obj;
}

void PcbProjectState::fromJson(const QJsonObject &obj)
{
    *this = PcbProjectState();
    // An empty object gives a new document with its defaults and is not treated as a newer schema.
    if (obj.isEmpty())
        return;
    // Compared as a number, so a fractional or huge version also counts as newer and is
    // kept rather than misread.
    const double version = pcbNumber(obj, ProjectKeys::schemaVersion, kCurrentSchemaVersion);
    if (version > kCurrentSchemaVersion) {
        // The cap avoids an out-of-range cast. A version of 1.5 is stored as 1, the same as a
        // current document, so preservedNewerSchema and not schemaVersion tells whether the object
        // was left unread.
        schemaVersion = version < std::numeric_limits<int>::max() ? static_cast<int>(version)
                                                                  : std::numeric_limits<int>::max();
        preservedNewerSchema = true;
        preservedJson = obj;
        // The other fields keep their defaults, so sources and the other lists are empty although
        // the preserved object may hold entries.
        return;
    }
    // A missing or lower version is raised to the current one, and the next save writes it that
    // way.
    schemaVersion = kCurrentSchemaVersion;
    // Taken as stored. refreshBoardMode is not run here, so the mode is not checked against the
    // sources during the load.
    boardMode = pcbBoardModeFromString(pcbText(obj, ProjectKeys::boardMode));
    outlineSourceSide = pcbSideFromString(pcbText(obj, ProjectKeys::outlineSourceSide));
    // Unlike the other flags, this one reads as true when the key is missing.
    outlineSupportEnabled = pcbFlag(obj, ProjectKeys::outlineSupportEnabled, true);
    sources = pcbRecords<PcbSource>(obj, ProjectKeys::sources);
    // The key decides which face is which, so the side is passed in here.
    topFace.fromJson(pcbObject(obj, ProjectKeys::topFace), PcbSide::Top);
    bottomFace.fromJson(pcbObject(obj, ProjectKeys::bottomFace), PcbSide::Bottom);
    registrationPins.fromJson(pcbObject(obj, ProjectKeys::registrationPins));
    outlineFallbacks = pcbRecords<PcbOutlineFallback>(obj, ProjectKeys::outlineFallbacks);
    layerStrategies = pcbRecords<PcbLayerStrategy>(obj, ProjectKeys::layerStrategies);
    drillGroups = pcbRecords<PcbDrillGroup>(obj, ProjectKeys::drillGroups);
    currentWizardPageId = pcbText(obj, ProjectKeys::currentWizardPageId);
    // Tested after reading instead of being passed as a fallback, so that a stored empty string
    // also leads to the setup page.
    if (currentWizardPageId.isEmpty())
        currentWizardPageId = QStringLiteral("setup");
}
