#include "Tool.h"

#include <QJsonValue>
#include <QUuid>

#include <cstddef>

namespace {

// Qt 5's const char * constructor of QLatin1String is not constexpr with every compiler.
template <std::size_t N> constexpr QLatin1String jsonKey(const char (&text)[N])
{
    return QLatin1String(text, static_cast<int>(N - 1));
}

constexpr QLatin1String kId = jsonKey("id");
constexpr QLatin1String kGID = jsonKey("gID");
constexpr QLatin1String kToolName = jsonKey("toolName");
constexpr QLatin1String kStrGroupID = jsonKey("strGroupID");
constexpr QLatin1String kToolNumber = jsonKey("toolNumber");
constexpr QLatin1String kToolType = jsonKey("toolType");
constexpr QLatin1String kStepOver = jsonKey("stepOver");
constexpr QLatin1String kStepOverMM = jsonKey("stepOverMM");
constexpr QLatin1String kSpindleSpeed = jsonKey("spindleSpeed");
constexpr QLatin1String kFeedrate = jsonKey("feedrate");
constexpr QLatin1String kPlungeFeedrate = jsonKey("plungeFeedrate");
constexpr QLatin1String kMaterialPropertyId = jsonKey("materialPropertyId");
constexpr QLatin1String kStepDown = jsonKey("stepDown");
constexpr QLatin1String kDiameter = jsonKey("diameter");
constexpr QLatin1String kAngle = jsonKey("angle");
constexpr QLatin1String kTipDiameter = jsonKey("tipDiameter");
constexpr QLatin1String kHalfAngle = jsonKey("halfAngle");
constexpr QLatin1String kCornerRadius = jsonKey("cornerRadius");
constexpr QLatin1String kCoolant = jsonKey("coolant");
constexpr QLatin1String kHandleDiameter = jsonKey("handleDiameter");
constexpr QLatin1String kStickoutLength = jsonKey("stickoutLength");
constexpr QLatin1String kShoulderLength = jsonKey("shoulderLength");
constexpr QLatin1String kFluteLength = jsonKey("fluteLength");
constexpr QLatin1String kThreadAngle = jsonKey("threadAngle");
constexpr QLatin1String kMetalDuty = jsonKey("metalDuty");
// Misspelt variant of the key: read for compatibility, never written.
constexpr QLatin1String kMetalDutyLegacy = jsonKey("matelDuty");
constexpr QLatin1String kThreadSpecification = jsonKey("threadSpecification");
constexpr QLatin1String kPitch = jsonKey("pitch");
constexpr QLatin1String kDrillDiameter = jsonKey("drillDiameter");

} // namespace

Tool::Tool() : id(QUuid::createUuid().toString()) {}

QJsonObject Tool::toJson() const
{
    QJsonObject obj;
    obj.insert(kId, id);
    obj.insert(kGID, gID);
    obj.insert(kToolName, toolName);
    obj.insert(kStrGroupID, strGroupID);
    obj.insert(kToolNumber, toolNumber);
    obj.insert(kToolType, toolType);
    obj.insert(kStepOver, stepOver);
    obj.insert(kStepOverMM, stepOverMM);
    obj.insert(kSpindleSpeed, spindleSpeed);
    obj.insert(kFeedrate, feedrate);
    obj.insert(kPlungeFeedrate, plungeFeedrate);
    obj.insert(kMaterialPropertyId, materialPropertyId);
    obj.insert(kStepDown, stepDown);
    obj.insert(kDiameter, diameter);
    obj.insert(kAngle, angle);
    obj.insert(kTipDiameter, tipDiameter);
    obj.insert(kHalfAngle, halfAngle);
    obj.insert(kCornerRadius, cornerRadius);
    obj.insert(kCoolant, coolant);
    obj.insert(kHandleDiameter, handleDiameter);
    obj.insert(kStickoutLength, stickoutLength);
    obj.insert(kShoulderLength, shoulderLength);
    obj.insert(kFluteLength, fluteLength);
    obj.insert(kThreadAngle, threadAngle);
    obj.insert(kMetalDuty, metalDuty);
    obj.insert(kThreadSpecification, threadSpecification);
    obj.insert(kPitch, pitch);
    obj.insert(kDrillDiameter, drillDiameter);
    return obj;
}

void Tool::fromJson(const QJsonObject &obj)
{
    id = obj.value(kId).toString();
    gID = obj.value(kGID).toString();
    toolName = obj.value(kToolName).toString();
    strGroupID = obj.value(kStrGroupID).toString();
    toolNumber = obj.value(kToolNumber).toInt();
    toolType = obj.value(kToolType).toInt();
    stepOver = obj.value(kStepOver).toDouble();
    stepOverMM = obj.value(kStepOverMM).toDouble();
    spindleSpeed = obj.value(kSpindleSpeed).toInt();
    feedrate = obj.value(kFeedrate).toInt();
    plungeFeedrate = obj.value(kPlungeFeedrate).toInt();
    materialPropertyId = obj.value(kMaterialPropertyId).toString();
    stepDown = obj.value(kStepDown).toDouble();
    diameter = obj.value(kDiameter).toDouble();
    angle = obj.value(kAngle).toDouble();
    tipDiameter = obj.value(kTipDiameter).toDouble();
    halfAngle = obj.value(kHalfAngle).toDouble();
    cornerRadius = obj.value(kCornerRadius).toDouble();
    coolant = obj.value(kCoolant).toInt();
    handleDiameter = obj.value(kHandleDiameter).toDouble();
    stickoutLength = obj.value(kStickoutLength).toDouble();
    shoulderLength = obj.value(kShoulderLength).toDouble();
    fluteLength = obj.value(kFluteLength).toDouble();
    threadAngle = obj.value(kThreadAngle).toDouble();

    // The correctly spelt key wins when a file carries both.
    if (obj.contains(kMetalDutyLegacy))
        metalDuty = obj.value(kMetalDutyLegacy).toInt();
    if (obj.contains(kMetalDuty))
        metalDuty = obj.value(kMetalDuty).toInt();

    // Without thread values the tool keeps its own (M2.5 on a new tool).
    if (obj.contains(kThreadSpecification))
        threadSpecification = obj.value(kThreadSpecification).toDouble();
    if (obj.contains(kPitch))
        pitch = obj.value(kPitch).toDouble();
    if (obj.contains(kDrillDiameter))
        drillDiameter = obj.value(kDrillDiameter).toDouble();
}
