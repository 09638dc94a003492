/*
 * Gives the text of each PCB record key one named constant, so that code using a key can't
 * misspell it unnoticed: a wrong constant name fails to compile, whereas a wrong string would just
 * find nothing. The constants are built at compile time by the key() function borrowed from
 * ProjectKeys and hold no state. They form one flat list and don't say which record a key belongs
 * to. Renaming a constant affects source code alone, but changing its quoted text changes the
 * stored name, and documents written with the old text would no longer match.
 */
#pragma once

// Keys of the records inside the PCB document (the root keys are in ProjectKeys).

#include "internal/ProjectKeys.h"

namespace PcbKeys {

using ProjectKeys::key;

// Being inline, each constant is one object shared by all sources that include this header, with
// no separate definition needed. A QLatin1String refers to its characters without copying them,
// which suits literals because they live as long as the program.
inline constexpr QLatin1String sourceId = key("sourceId");
inline constexpr QLatin1String sourceKind = key("sourceKind");
inline constexpr QLatin1String originalFileName = key("originalFileName");
inline constexpr QLatin1String originalFilePath = key("originalFilePath");
inline constexpr QLatin1String displayName = key("displayName");
inline constexpr QLatin1String sourceSide = key("sourceSide");
inline constexpr QLatin1String executionSide = key("executionSide");
inline constexpr QLatin1String layerType = key("layerType");
inline constexpr QLatin1String classificationSource = key("classificationSource");
inline constexpr QLatin1String machiningEnabled = key("machiningEnabled");
inline constexpr QLatin1String mappingState = key("mappingState");
inline constexpr QLatin1String mappingReason = key("mappingReason");
inline constexpr QLatin1String preserveImportMappingPosition = key("preserveImportMappingPosition");
inline constexpr QLatin1String mechanicalAttributes = key("mechanicalAttributes");
// The Key suffix here belongs to the constant and not to the stored text, which is just
// "function". The same holds for roleKey, statusKey, xKey and others below, so take the text from
// the quotes and not from the constant's name.
inline constexpr QLatin1String functionKey = key("function");
inline constexpr QLatin1String layerSpanStart = key("layerSpanStart");
inline constexpr QLatin1String layerSpanEnd = key("layerSpanEnd");
inline constexpr QLatin1String plating = key("plating");
inline constexpr QLatin1String viaKind = key("viaKind");
inline constexpr QLatin1String operationKind = key("operationKind");
inline constexpr QLatin1String projectLevelShared = key("projectLevelShared");
inline constexpr QLatin1String singleGenerationEligible = key("singleGenerationEligible");
inline constexpr QLatin1String executionAssignmentSource = key("executionAssignmentSource");
inline constexpr QLatin1String executionRuleVersion = key("executionRuleVersion");
inline constexpr QLatin1String sourceGeometryImmutable = key("sourceGeometryImmutable");
// Singular and plural are different keys: this one and objectReferences further down don't stand
// in for each other, and neither do sourceId and sourceIds.
inline constexpr QLatin1String objectReference = key("objectReference");
inline constexpr QLatin1String importedLayers = key("importedLayers");
inline constexpr QLatin1String roleKey = key("role");
inline constexpr QLatin1String importContentSha256 = key("importContentSha256");
inline constexpr QLatin1String sharedBottomObjectReference = key("sharedBottomObjectReference");
inline constexpr QLatin1String parserState = key("parserState");
inline constexpr QLatin1String statusKey = key("status");
inline constexpr QLatin1String capabilityVersion = key("capabilityVersion");
inline constexpr QLatin1String unsupportedConstructs = key("unsupportedConstructs");
inline constexpr QLatin1String reasonKey = key("reason");
inline constexpr QLatin1String usesRelativeCoordinates = key("usesRelativeCoordinates");
inline constexpr QLatin1String graphicsId = key("graphicsId");
inline constexpr QLatin1String meshUuids = key("meshUuids");
inline constexpr QLatin1String referenceState = key("referenceState");
// JSON keys match as a whole and by case, so "side" finds neither "sourceSide" nor
// "executionSide".
inline constexpr QLatin1String sideKey = key("side");
inline constexpr QLatin1String placementTransform = key("placementTransform");
inline constexpr QLatin1String manualCorrectionTransform = key("manualCorrectionTransform");
inline constexpr QLatin1String alignmentState = key("alignmentState");
inline constexpr QLatin1String alignmentAlgorithmVersion = key("alignmentAlgorithmVersion");
inline constexpr QLatin1String manualMirrorApplied = key("manualMirrorApplied");
inline constexpr QLatin1String alignmentMessage = key("alignmentMessage");
inline constexpr QLatin1String conventionVersion = key("conventionVersion");
inline constexpr QLatin1String formatKey = key("format");
// Plain "state" is likewise separate from the longer keys ending in State, such as mappingState,
// parserState and alignmentState.
inline constexpr QLatin1String stateKey = key("state");
inline constexpr QLatin1String matrixKey = key("matrix");
inline constexpr QLatin1String enabledKey = key("enabled");
// The Mm ending is part of the stored text, here and in the other keys that carry it, so dropping
// it from the quotes would make a different key.
inline constexpr QLatin1String diameterMm = key("diameterMm");
inline constexpr QLatin1String layoutRuleVersion = key("layoutRuleVersion");
inline constexpr QLatin1String xySemanticsVersion = key("xySemanticsVersion");
inline constexpr QLatin1String layoutMode = key("layoutMode");
inline constexpr QLatin1String datumX = key("datumX");
inline constexpr QLatin1String datumY = key("datumY");
inline constexpr QLatin1String positionsKey = key("positions");
inline constexpr QLatin1String pointId = key("pointId");
inline constexpr QLatin1String xKey = key("x");
inline constexpr QLatin1String yKey = key("y");
inline constexpr QLatin1String geometryReference = key("geometryReference");
inline constexpr QLatin1String fallbackId = key("fallbackId");
inline constexpr QLatin1String independentLayerState = key("independentLayerState");
inline constexpr QLatin1String contourMode = key("contourMode");
inline constexpr QLatin1String objectReferences = key("objectReferences");
inline constexpr QLatin1String taskId = key("taskId");
inline constexpr QLatin1String toolId = key("toolId");
inline constexpr QLatin1String strategyId = key("strategyId");
inline constexpr QLatin1String sourceIds = key("sourceIds");
inline constexpr QLatin1String processType = key("processType");
// One of several version keys, each with its own name, so the numbers stored under them can change
// independently.
inline constexpr QLatin1String parameterSchemaVersion = key("parameterSchemaVersion");
inline constexpr QLatin1String parametersKey = key("parameters");
inline constexpr QLatin1String groupId = key("groupId");
// An exception to the suffix pattern: the stored text is "groupKey" in full, and shortening it to
// "group" would name another key.
inline constexpr QLatin1String groupKey = key("groupKey");
inline constexpr QLatin1String nominalToolDiameterMm = key("nominalToolDiameterMm");
inline constexpr QLatin1String roundedSmallHoleGroup = key("roundedSmallHoleGroup");
inline constexpr QLatin1String featuresKey = key("features");
inline constexpr QLatin1String featureType = key("featureType");
// Plural, unlike diameterMm and nominalToolDiameterMm, and distinct from both.
inline constexpr QLatin1String holeDiametersMm = key("holeDiametersMm");
inline constexpr QLatin1String holeReferences = key("holeReferences");
inline constexpr QLatin1String featureSizeMm = key("featureSizeMm");

} // namespace PcbKeys
