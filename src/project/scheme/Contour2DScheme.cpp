#include "Contour2DScheme.h"

namespace {
constexpr QLatin1String kStartDepth = SchemeJson::key("startDepth");
constexpr QLatin1String kEndDepth = SchemeJson::key("endDepth");
constexpr QLatin1String kEnableTab = SchemeJson::key("enableTab");
constexpr QLatin1String kCutThrough = SchemeJson::key("cutThrough");
constexpr QLatin1String kContourPosition = SchemeJson::key("contourPosition");
constexpr QLatin1String kMinCornerRadius = SchemeJson::key("minCornerRadius");
constexpr QLatin1String kMinLineSpacing = SchemeJson::key("minLineSpacing");
} // namespace

QJsonObject Contour2DScheme::toJson() const
{
    QJsonObject obj = BaseScheme::toJson();
    obj.insert(kStartDepth, startDepth);
    obj.insert(kEndDepth, endDepth);
    obj.insert(kEnableTab, enableTab);
    obj.insert(kCutThrough, cutThrough);
    obj.insert(kContourPosition, contourPosition);
    obj.insert(kMinCornerRadius, static_cast<double>(minCornerRadius));
    obj.insert(kMinLineSpacing, static_cast<double>(minLineSpacing));
    return obj;
}

void Contour2DScheme::fromJson(const QJsonObject &obj)
{
    BaseScheme::fromJson(obj);
    startDepth = obj.value(kStartDepth).toDouble();
    endDepth = obj.value(kEndDepth).toDouble();
    enableTab = obj.value(kEnableTab).toBool();
    cutThrough = obj.contains(kCutThrough) ? obj.value(kCutThrough).toBool() : true;
    contourPosition = obj.value(kContourPosition).toInt();
    minCornerRadius = SchemeJson::readMeasure(obj, kMinCornerRadius);
    minLineSpacing = SchemeJson::readMeasure(obj, kMinLineSpacing);
}
