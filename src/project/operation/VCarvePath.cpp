#include "VCarvePath.h"

#include <QJsonValue>

namespace {

constexpr int kTypeCode = 5;

const QLatin1String kEnableClear("enableclear");
const QLatin1String kPathDirection("path_direction");
const QLatin1String kPocketStrategy("pocket_strategy");
const QLatin1String kDirection("direction");
const QLatin1String kPathOrder("pathOrder");
const QLatin1String kParallelAngle("parallel_angle");
const QLatin1String kPositionOffset("position_offset");
const QLatin1String kRampingClear("Ramping_clear");
const QLatin1String kMaxDepth("maxDepth");

} // namespace

VCarvePath::VCarvePath() : Paths(kTypeCode) {}

QJsonObject VCarvePath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    obj.insert(kEnableClear, enableclear);
    obj.insert(kPathDirection, path_direction);
    obj.insert(kPocketStrategy, pocket_strategy);
    obj.insert(kDirection, direction);
    obj.insert(kPathOrder, pathOrder);
    obj.insert(kParallelAngle, parallel_angle);
    obj.insert(kPositionOffset, position_offset);
    obj.insert(kRampingClear, Ramping_clear.toJson());
    obj.insert(kMaxDepth, maxDepth);
    return obj;
}

void VCarvePath::fromJson(const QJsonObject &obj)
{
    Paths::fromJson(obj);
    enableclear = obj.value(kEnableClear).toBool();
    path_direction = obj.value(kPathDirection).toInt();
    pathOrder = obj.value(kPathOrder).toInt();
    pocket_strategy = obj.value(kPocketStrategy).toInt();
    direction = obj.value(kDirection).toInt();
    parallel_angle = obj.value(kParallelAngle).toDouble();
    position_offset = obj.value(kPositionOffset).toDouble();
    Ramping_clear.fromJson(obj.value(kRampingClear).toObject());
    maxDepth = obj.value(kMaxDepth).toDouble();
}

std::unique_ptr<Paths> VCarvePath::duplicate() const
{
    return std::unique_ptr<Paths>(new VCarvePath(*this));
}
