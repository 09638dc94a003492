#include "Drill3DPath.h"

#include <QJsonValue>

namespace {
const QLatin1String kOffset("offset");
const QLatin1String kEnableStartPosition("enablestartposition");
const QLatin1String kRetractPosition("retract_position");
const QLatin1String kRetractDistance("retract_distance");
const QLatin1String kRetractZ("retract_z");
constexpr int kTypeCode = 10;
} // namespace

Drill3DPath::Drill3DPath() : Paths(kTypeCode) {}

QJsonObject Drill3DPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    obj.insert(kOffset, offset);
    obj.insert(kEnableStartPosition, enablestartposition);
    obj.insert(kRetractPosition, retract_position);
    obj.insert(kRetractDistance, retract_distance);
    obj.insert(kRetractZ, retract_z);
    return obj;
}

void Drill3DPath::fromJson(const QJsonObject &obj)
{
    Paths::fromJson(obj);
    offset = obj.value(kOffset).toDouble();
    enablestartposition = obj.value(kEnableStartPosition).toBool();
    retract_position = obj.value(kRetractPosition).toInt();
    retract_distance = obj.value(kRetractDistance).toDouble();
    retract_z = obj.value(kRetractZ).toDouble();
}
