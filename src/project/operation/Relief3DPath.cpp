#include "Relief3DPath.h"

#include "../internal/JsonLists.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

namespace {

constexpr int kTypeCode = 6;

const QString kEnableStartPosition = QStringLiteral("enablestartposition");
const QString kMachiningAllowance = QStringLiteral("machining_allowance");
const QString kLstSideAllowance = QStringLiteral("lstSideAllowance");
const QString kFinishing = QStringLiteral("finishing");
const QString kBounding = QStringLiteral("bounding");
const QString kBoundOffset = QStringLiteral("bound_offset");
const QString kPocketStrategy = QStringLiteral("pocket_strategy");
const QString kDirection = QStringLiteral("direction");
const QString kParallelAngle = QStringLiteral("parallel_angle");
const QString kPathDirection = QStringLiteral("path_direction");
const QString kToolContainment = QStringLiteral("toolcontainment");
const QString kRampingClear = QStringLiteral("Ramping_clear");
const QString kReliefDirection = QStringLiteral("reliefdirection");

} // namespace

Relief3DPath::Relief3DPath() : Paths(kTypeCode) {}

QJsonObject Relief3DPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    obj.insert(kEnableStartPosition, enablestartposition);
    obj.insert(kMachiningAllowance, JsonLists::valuesToJson(machining_allowance));
    obj.insert(kLstSideAllowance, JsonLists::valuesToJson(lstSideAllowance));
    obj.insert(kFinishing, JsonLists::valuesToJson(finishing));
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

void Relief3DPath::fromJson(const QJsonObject &obj)
{
    Paths::fromJson(obj);
    enablestartposition = obj.value(kEnableStartPosition).toBool();
    machining_allowance = JsonLists::doublesFromJson(obj.value(kMachiningAllowance));
    lstSideAllowance = JsonLists::doublesFromJson(obj.value(kLstSideAllowance));
    finishing = JsonLists::boolsFromJson(obj.value(kFinishing));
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
