#include "Pocket3DPath.h"

#include "../internal/JsonLists.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

namespace {

constexpr int kTypeCode = 7;

// "enablestartpoition" and "finshing" are spelt so in every stored 3D pocket.
const QString kEnableStartPoition = QStringLiteral("enablestartpoition");
const QString kPathDirection = QStringLiteral("path_direction");
const QString kPocketStrategy = QStringLiteral("pocket_strategy");
const QString kDirection = QStringLiteral("direction");
const QString kPathOrder = QStringLiteral("pathOrder");
const QString kToolContainment = QStringLiteral("toolcontainment");
const QString kParallelAngle = QStringLiteral("parallel_angle");
const QString kPositionOffset = QStringLiteral("position_offset");
const QString kRampingClear = QStringLiteral("Ramping_clear");
const QString kRadialAllowance = QStringLiteral("radial_allowance");
const QString kAxialAllowance = QStringLiteral("axial_allowance");
const QString kFinshing = QStringLiteral("finshing");

} // namespace

Pocket3DPath::Pocket3DPath() : Paths(kTypeCode) {}

QJsonObject Pocket3DPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    obj.insert(kEnableStartPoition, enablestartpoition);
    obj.insert(kPathDirection, path_direction);
    obj.insert(kPocketStrategy, pocket_strategy);
    obj.insert(kDirection, direction);
    obj.insert(kPathOrder, pathOrder);
    obj.insert(kToolContainment, toolcontainment);
    obj.insert(kParallelAngle, parallel_angle);
    obj.insert(kPositionOffset, position_offset);
    obj.insert(kRampingClear, Ramping_clear.toJson());
    obj.insert(kRadialAllowance, JsonLists::valuesToJson(radial_allowance));
    obj.insert(kAxialAllowance, JsonLists::valuesToJson(axial_allowance));
    obj.insert(kFinshing, JsonLists::valuesToJson(finshing));
    return obj;
}

void Pocket3DPath::fromJson(const QJsonObject &obj)
{
    Paths::fromJson(obj);
    enablestartpoition = obj.value(kEnableStartPoition).toBool();
    path_direction = obj.value(kPathDirection).toInt();
    pathOrder = obj.value(kPathOrder).toInt();
    pocket_strategy = obj.value(kPocketStrategy).toInt();
    direction = obj.value(kDirection).toInt();
    toolcontainment = obj.value(kToolContainment).toInt();
    parallel_angle = obj.value(kParallelAngle).toDouble();
    position_offset = obj.value(kPositionOffset).toDouble();
    Ramping_clear.fromJson(obj.value(kRampingClear).toObject());
    radial_allowance = JsonLists::floatsFromJson(obj.value(kRadialAllowance));
    axial_allowance = JsonLists::floatsFromJson(obj.value(kAxialAllowance));
    finshing = JsonLists::boolsFromJson(obj.value(kFinshing));
}
