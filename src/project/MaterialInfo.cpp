#include "MaterialInfo.h"

QJsonObject MaterialInfo::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("id"), id);
    obj.insert(QStringLiteral("name"), name);
    obj.insert(QStringLiteral("metalDuty"), metalDuty);
    obj.insert(QStringLiteral("lastUpdateDate"), lastUpdateDate);
    return obj;
}

void MaterialInfo::fromJson(const QJsonObject &obj)
{
    id = obj.value(QStringLiteral("id")).toString();
    name = obj.value(QStringLiteral("name")).toString();
    metalDuty = obj.value(QStringLiteral("metalDuty")).toInt();
    lastUpdateDate = obj.value(QStringLiteral("lastUpdateDate")).toString();
}
