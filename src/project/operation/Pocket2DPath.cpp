#include "Pocket2DPath.h"

#include <QJsonValue>
#include <QString>

namespace {

constexpr int kTypeCode = 0;

const QString kEnableStartPosition = QStringLiteral("enablestartposition");
const QString kPathDirection = QStringLiteral("path_direction");
const QString kPocketStrategy = QStringLiteral("pocket_strategy");
const QString kDirection = QStringLiteral("direction");
const QString kSpiral = QStringLiteral("spiral");
const QString kPathOrder = QStringLiteral("pathOrder");
const QString kParallelAngle = QStringLiteral("parallel_angle");
const QString kPositionOffset = QStringLiteral("position_offset");
const QString kRampingClear = QStringLiteral("Ramping_clear");

} // namespace

Pocket2DPath::Pocket2DPath() : Paths(kTypeCode) {}

QJsonObject Pocket2DPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    obj.insert(kEnableStartPosition, enablestartposition);
    obj.insert(kPathDirection, path_direction);
    obj.insert(kPocketStrategy, pocket_strategy);
    obj.insert(kDirection, direction);
    obj.insert(kSpiral, spiral);
    obj.insert(kPathOrder, pathOrder);
    obj.insert(kParallelAngle, parallel_angle);
    obj.insert(kPositionOffset, position_offset);
    obj.insert(kRampingClear, Ramping_clear.toJson());
    return obj;
}

void Pocket2DPath::fromJson(const QJsonObject &obj)
{
    Paths::fromJson(obj);
    enablestartposition = obj.value(kEnableStartPosition).toBool();
    spiral = obj.value(kSpiral).toBool();
    path_direction = obj.value(kPathDirection).toInt();
    pathOrder = obj.value(kPathOrder).toInt();
    pocket_strategy = obj.value(kPocketStrategy).toInt();
    direction = obj.value(kDirection).toInt();
    parallel_angle = obj.value(kParallelAngle).toDouble();
    position_offset = obj.value(kPositionOffset).toDouble();
    Ramping_clear.fromJson(obj.value(kRampingClear).toObject());
}
