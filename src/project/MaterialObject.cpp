#include "MaterialObject.h"

QJsonObject MaterialObject::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("materialId"), materialId);
    obj.insert(QStringLiteral("materialInfoId"), materialInfoId);
    obj.insert(QStringLiteral("materialSubcategoryName"), materialSubcategoryName);
    obj.insert(QStringLiteral("bfenrikofficial"), bfenrikofficial);
    obj.insert(QStringLiteral("lastUpdateDate"), lastUpdateDate);
    return obj;
}

void MaterialObject::fromJson(const QJsonObject &obj)
{
    materialId = obj.value(QStringLiteral("materialId")).toString();
    materialInfoId = obj.value(QStringLiteral("materialInfoId")).toString();
    materialSubcategoryName = obj.value(QStringLiteral("materialSubcategoryName")).toString();
    lastUpdateDate = obj.value(QStringLiteral("lastUpdateDate")).toString();
    bfenrikofficial = obj.value(QStringLiteral("bfenrikofficial")).toBool();
}
