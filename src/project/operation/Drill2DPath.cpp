#include "Drill2DPath.h"

#include <QJsonValue>

namespace {
const QLatin1String kRetractPosition("retract_position");
const QLatin1String kRetractDistance("retract_distance");
const QLatin1String kRetractZ("retract_z");
const QLatin1String kEnableStartPosition("enablestartposition");
constexpr int kTypeCode = 2;
} // namespace

Drill2DPath::Drill2DPath() : Paths(kTypeCode) {}

QJsonObject Drill2DPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    obj.insert(kRetractPosition, retract_position);
    obj.insert(kRetractDistance, retract_distance);
    obj.insert(kRetractZ, retract_z);
    obj.insert(kEnableStartPosition, enablestartposition);
    return obj;
}

void Drill2DPath::fromJson(const QJsonObject &obj)
{
    Paths::fromJson(obj);
    retract_position = obj.value(kRetractPosition).toInt();
    retract_distance = obj.value(kRetractDistance).toDouble();
    retract_z = obj.value(kRetractZ).toDouble();
    enablestartposition = obj.value(kEnableStartPosition).toBool();
}
