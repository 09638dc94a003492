#include "RotationReliefPath.h"

#include "../internal/JsonLists.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

namespace {

constexpr int kTypeCode = 11;

const QString kEnableStartPosition = QStringLiteral("enablestartposition");
const QString kMachiningAllowance = QStringLiteral("machining_allowance");
const QString kLstSideAllowance = QStringLiteral("lstSideAllowance");
const QString kFinishing = QStringLiteral("finishing");
const QString kBounding = QStringLiteral("bounding");
const QString kBoundOffset = QStringLiteral("bound_offset");
const QString kRampingClear = QStringLiteral("Ramping_clear");
const QString kReliefDirection = QStringLiteral("reliefdirection");
const QString kHaveTailTop = QStringLiteral("haveTailTop");
const QString kIsSquareStockShape = QStringLiteral("bIsSquareStockShape");

} // namespace

RotationReliefPath::RotationReliefPath() : Paths(kTypeCode) {}

QJsonObject RotationReliefPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    obj.insert(kEnableStartPosition, enablestartposition);
    obj.insert(kMachiningAllowance, JsonLists::valuesToJson(machining_allowance));
    obj.insert(kLstSideAllowance, JsonLists::valuesToJson(lstSideAllowance));
    obj.insert(kFinishing, JsonLists::valuesToJson(finishing));
    obj.insert(kBounding, bounding);
    obj.insert(kBoundOffset, static_cast<double>(bound_offset));
    obj.insert(kRampingClear, Ramping_clear.toJson());
    obj.insert(kReliefDirection, reliefdirection);
    obj.insert(kHaveTailTop, haveTailTop);
    obj.insert(kIsSquareStockShape, bIsSquareStockShape);
    return obj;
}

void RotationReliefPath::fromJson(const QJsonObject &obj)
{
    Paths::fromJson(obj);
    enablestartposition = obj.value(kEnableStartPosition).toBool();
    machining_allowance = JsonLists::doublesFromJson(obj.value(kMachiningAllowance));
    lstSideAllowance = JsonLists::doublesFromJson(obj.value(kLstSideAllowance));
    finishing = JsonLists::boolsFromJson(obj.value(kFinishing));
    bounding = obj.value(kBounding).toInt();
    bound_offset = static_cast<float>(obj.value(kBoundOffset).toDouble());
    Ramping_clear.fromJson(obj.value(kRampingClear).toObject());
    reliefdirection = obj.value(kReliefDirection).toInt();
    haveTailTop = obj.value(kHaveTailTop).toBool();
    if (obj.contains(kIsSquareStockShape))
        bIsSquareStockShape = obj.value(kIsSquareStockShape).toBool();
}
