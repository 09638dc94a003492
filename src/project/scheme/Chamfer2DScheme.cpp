#include "Chamfer2DScheme.h"

namespace {
constexpr QLatin1String kStartDepth = SchemeJson::key("startDepth");
constexpr QLatin1String kEndDepth = SchemeJson::key("endDepth");
constexpr QLatin1String kContourPosition = SchemeJson::key("contourPosition");
constexpr QLatin1String kToolSelected = SchemeJson::key("toolSelected");
} // namespace

QJsonObject Chamfer2DScheme::toJson() const
{
    QJsonObject obj = BaseScheme::toJson();
    obj.insert(kStartDepth, startDepth);
    obj.insert(kEndDepth, endDepth);
    obj.insert(kContourPosition, contourPosition);
    obj.insert(kToolSelected, toolSelected.toJson());
    return obj;
}

void Chamfer2DScheme::fromJson(const QJsonObject &obj)
{
    BaseScheme::fromJson(obj);
    startDepth = obj.value(kStartDepth).toDouble();
    endDepth = obj.value(kEndDepth).toDouble();
    contourPosition = obj.value(kContourPosition).toInt();
    toolSelected = SchemeJson::readTool(obj.value(kToolSelected));
}
