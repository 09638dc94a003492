#include "RotationVReliefPath.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

constexpr int kTypeCode = 15;

const QLatin1String kEnableStartPosition("enablestartposition");
const QLatin1String kMachiningAllowance("machining_allowance");
const QLatin1String kFinishing("finishing");
const QLatin1String kBounding("bounding");
const QLatin1String kBoundOffset("bound_offset");
const QLatin1String kPocketStrategy("pocket_strategy");
const QLatin1String kDirection("direction");
const QLatin1String kParallelAngle("parallel_angle");
const QLatin1String kPathDirection("path_direction");
const QLatin1String kToolContainment("toolcontainment");
const QLatin1String kRampingClear("Ramping_clear");
const QLatin1String kReliefDirection("reliefdirection");

} // namespace

RotationVReliefPath::RotationVReliefPath() : Paths(kTypeCode) {}

QJsonObject RotationVReliefPath::toJson() const
{
    QJsonArray allowances;
    for (double value : machining_allowance)
        allowances.append(value);
    QJsonArray finishingFlags;
    for (bool value : finishing)
        finishingFlags.append(value);

    QJsonObject obj = Paths::toJson();
    obj.insert(kEnableStartPosition, enablestartposition);
    obj.insert(kMachiningAllowance, allowances);
    obj.insert(kFinishing, finishingFlags);
    obj.insert(kBounding, bounding);
    obj.insert(kBoundOffset, static_cast<double>(bound_offset));
    obj.insert(kPocketStrategy, pocket_strategy);
    obj.insert(kDirection, direction);
    obj.insert(kParallelAngle, parallel_angle);
    obj.insert(kPathDirection, path_direction);
    obj.insert(kToolContainment, toolcontainment);
    obj.insert(kRampingClear, Ramping_clear.toJson());
    obj.insert(kReliefDirection, reliefdirection);
    return obj;
}

void RotationVReliefPath::fromJson(const QJsonObject &obj)
{
    Paths::fromJson(obj);
    enablestartposition = obj.value(kEnableStartPosition).toBool();

    machining_allowance.clear();
    const QJsonArray allowances = obj.value(kMachiningAllowance).toArray();
    for (const QJsonValue &value : allowances)
        machining_allowance.append(value.toDouble());
    finishing.clear();
    const QJsonArray finishingFlags = obj.value(kFinishing).toArray();
    for (const QJsonValue &value : finishingFlags)
        finishing.append(value.toBool());

    bounding = obj.value(kBounding).toInt();
    bound_offset = static_cast<float>(obj.value(kBoundOffset).toDouble());
    pocket_strategy = obj.value(kPocketStrategy).toInt();
    direction = obj.value(kDirection).toInt();
    parallel_angle = obj.value(kParallelAngle).toDouble();
    path_direction = obj.value(kPathDirection).toInt();
    toolcontainment = obj.value(kToolContainment).toInt();
    Ramping_clear.fromJson(obj.value(kRampingClear).toObject());
    reliefdirection = obj.value(kReliefDirection).toInt();
}

std::unique_ptr<Paths> RotationVReliefPath::duplicate() const
{
    return std::unique_ptr<Paths>(new RotationVReliefPath(*this));
}
