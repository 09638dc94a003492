#include "Chamfer2DPath.h"

#include <QJsonValue>

namespace {
const QLatin1String kChamferTipOffset("chamferTipOffset");
const QLatin1String kContourPosition("contourPosition");
const QLatin1String kWorkDirection("workDirection");
const QLatin1String kPathOrder("pathOrder");
const QLatin1String kGroupId("groupid");
const QLatin1String kEnableStartPosition("bEnableStartPosition");
constexpr int kTypeCode = 13;
} // namespace

Chamfer2DPath::Chamfer2DPath() : Paths(kTypeCode) {}

QJsonObject Chamfer2DPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    obj.insert(kChamferTipOffset, chamferTipOffset);
    obj.insert(kContourPosition, contourPosition);
    obj.insert(kWorkDirection, workDirection);
    obj.insert(kPathOrder, pathOrder);
    obj.insert(kGroupId, groupid);
    obj.insert(kEnableStartPosition, bEnableStartPosition);
    return obj;
}

void Chamfer2DPath::fromJson(const QJsonObject &obj)
{
    Paths::fromJson(obj);
    chamferTipOffset = obj.value(kChamferTipOffset).toDouble();
    contourPosition = obj.value(kContourPosition).toInt();
    workDirection = obj.value(kWorkDirection).toInt();
    pathOrder = obj.value(kPathOrder).toInt();
    groupid = obj.value(kGroupId).toInt();
    bEnableStartPosition = obj.value(kEnableStartPosition).toBool();
}
