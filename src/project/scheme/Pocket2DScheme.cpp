#include "Pocket2DScheme.h"

namespace {
constexpr QLatin1String kStartDepth = SchemeJson::key("startDepth");
constexpr QLatin1String kEndDepth = SchemeJson::key("endDepth");
constexpr QLatin1String kSameSize = SchemeJson::key("sameSize");
constexpr QLatin1String kMinCornerRadius = SchemeJson::key("minCornerRadius");
constexpr QLatin1String kMinLineSpacing = SchemeJson::key("minLineSpacing");
} // namespace

QJsonObject Pocket2DScheme::toJson() const
{
    QJsonObject obj = BaseScheme::toJson();
    obj.insert(kStartDepth, startDepth);
    obj.insert(kEndDepth, endDepth);
    obj.insert(kSameSize, sameSize);
    obj.insert(kMinCornerRadius, static_cast<double>(minCornerRadius));
    obj.insert(kMinLineSpacing, static_cast<double>(minLineSpacing));
    return obj;
}

void Pocket2DScheme::fromJson(const QJsonObject &obj)
{
    BaseScheme::fromJson(obj);
    startDepth = obj.value(kStartDepth).toDouble();
    endDepth = obj.value(kEndDepth).toDouble();
    sameSize = obj.value(kSameSize).toBool();
    minCornerRadius = SchemeJson::readMeasure(obj, kMinCornerRadius);
    minLineSpacing = SchemeJson::readMeasure(obj, kMinLineSpacing);
}
