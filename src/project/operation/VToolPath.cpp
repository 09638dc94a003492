#include "VToolPath.h"

#include <QJsonValue>

namespace {
const QLatin1String kStepDepth("stepDepth");
const QLatin1String kPathDirection("path_direction");
const QLatin1String kPositionOffset("position_offset");
const QLatin1String kPathOrder("pathOrder");
const QLatin1String kEnableStartPosition("enablestartposition");
constexpr int kTypeCode = 16;
} // namespace

VToolPath::VToolPath() : Paths(kTypeCode) {}

QJsonObject VToolPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    obj.insert(kStepDepth, stepDepth);
    obj.insert(kPathDirection, path_direction);
    obj.insert(kPositionOffset, position_offset);
    obj.insert(kPathOrder, pathOrder);
    obj.insert(kEnableStartPosition, enablestartposition);
    return obj;
}

void VToolPath::fromJson(const QJsonObject &obj)
{
    Paths::fromJson(obj);
    stepDepth = obj.value(kStepDepth).toDouble();
    path_direction = obj.value(kPathDirection).toInt();
    position_offset = obj.value(kPositionOffset).toDouble();
    pathOrder = obj.value(kPathOrder).toInt();
    enablestartposition = obj.value(kEnableStartPosition).toBool();
    // Older files may carry another code; this record is always a V-tool job.
    setType(kTypeCode);
}
