#include "Thread2DScheme.h"

namespace {
constexpr QLatin1String kStartDepth = SchemeJson::key("startDepth");
constexpr QLatin1String kEndDepth = SchemeJson::key("endDepth");
constexpr QLatin1String kInSide = SchemeJson::key("inSide");
constexpr QLatin1String kToolSelected = SchemeJson::key("toolSelected");
constexpr QLatin1String kIsSetUpToolPath = SchemeJson::key("isSetUpToolPath");
constexpr QLatin1String kOpeningMethod = SchemeJson::key("openingMethod");
constexpr QLatin1String kToolSelectedDrill = SchemeJson::key("toolSelectedDrill");
constexpr QLatin1String kSameDiameter = SchemeJson::key("sameDiameter");
constexpr QLatin1String kMinDiameter = SchemeJson::key("minDiameter");
constexpr QLatin1String kMinCornerRadius = SchemeJson::key("minCornerRadius");
constexpr QLatin1String kMinLineSpacing = SchemeJson::key("minLineSpacing");
} // namespace

QJsonObject Thread2DScheme::toJson() const
{
    QJsonObject obj = BaseScheme::toJson();
    obj.insert(kStartDepth, startDepth);
    obj.insert(kEndDepth, endDepth);
    obj.insert(kInSide, inSide);
    obj.insert(kToolSelected, toolSelected.toJson());
    obj.insert(kIsSetUpToolPath, isSetUpToolPath);
    obj.insert(kOpeningMethod, openingMethod);
    obj.insert(kToolSelectedDrill, toolSelectedDrill.toJson());
    obj.insert(kSameDiameter, sameDiameter);
    obj.insert(kMinDiameter, minDiameter);
    obj.insert(kMinCornerRadius, static_cast<double>(minCornerRadius));
    obj.insert(kMinLineSpacing, static_cast<double>(minLineSpacing));
    return obj;
}

void Thread2DScheme::fromJson(const QJsonObject &obj)
{
    BaseScheme::fromJson(obj);
    startDepth = obj.value(kStartDepth).toDouble();
    endDepth = obj.value(kEndDepth).toDouble();
    inSide = obj.value(kInSide).toBool();
    toolSelected = SchemeJson::readTool(obj.value(kToolSelected));
    isSetUpToolPath = obj.value(kIsSetUpToolPath).toBool();
    openingMethod = obj.value(kOpeningMethod).toBool();
    toolSelectedDrill = SchemeJson::readTool(obj.value(kToolSelectedDrill));
    sameDiameter = obj.value(kSameDiameter).toBool();
    minDiameter = obj.value(kMinDiameter).toDouble();
    minCornerRadius = SchemeJson::readMeasure(obj, kMinCornerRadius);
    minLineSpacing = SchemeJson::readMeasure(obj, kMinLineSpacing);
}
