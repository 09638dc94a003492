#include "Drill2DScheme.h"

namespace {
constexpr QLatin1String kMachiningModel = SchemeJson::key("machiningModel");
constexpr QLatin1String kTipDepth = SchemeJson::key("tipDepth");
constexpr QLatin1String kSameDiameter = SchemeJson::key("sameDiameter");
constexpr QLatin1String kMinDiameter = SchemeJson::key("minDiameter");
constexpr QLatin1String kToolSelected = SchemeJson::key("toolSelected");
} // namespace

QJsonObject Drill2DScheme::toJson() const
{
    QJsonObject obj = BaseScheme::toJson();
    obj.insert(kMachiningModel, machiningModel);
    obj.insert(kTipDepth, tipDepth);
    obj.insert(kSameDiameter, sameDiameter);
    obj.insert(kMinDiameter, minDiameter);
    obj.insert(kToolSelected, toolSelected.toJson());
    return obj;
}

void Drill2DScheme::fromJson(const QJsonObject &obj)
{
    BaseScheme::fromJson(obj);
    machiningModel = obj.value(kMachiningModel).toInt();
    tipDepth = obj.value(kTipDepth).toDouble();
    sameDiameter = obj.value(kSameDiameter).toBool();
    minDiameter = obj.value(kMinDiameter).toDouble();
    toolSelected = SchemeJson::readTool(obj.value(kToolSelected));
}
