#include "MaterialSpec.h"

QJsonObject MaterialSpec::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("materialSpecId"), materialSpecId);
    obj.insert(QStringLiteral("materialObjId"), materialObjId);
    obj.insert(QStringLiteral("materialName"), materialName);
    obj.insert(QStringLiteral("materialShape"), shape);
    obj.insert(QStringLiteral("length"), length);
    obj.insert(QStringLiteral("width"), width);
    obj.insert(QStringLiteral("height"), height);
    obj.insert(QStringLiteral("diameter"), diameter);
    obj.insert(QStringLiteral("gId"), gId);
    obj.insert(QStringLiteral("bfenrikoffical"), bfenrikoffical);
    return obj;
}

void MaterialSpec::fromJson(const QJsonObject &obj)
{
    materialSpecId = obj.value(QStringLiteral("materialSpecId")).toString();
    materialObjId = obj.value(QStringLiteral("materialObjId")).toString();
    materialName = obj.value(QStringLiteral("materialName")).toString();
    shape = obj.value(QStringLiteral("materialShape")).toString();
    length = obj.value(QStringLiteral("length")).toDouble();
    width = obj.value(QStringLiteral("width")).toDouble();
    height = obj.value(QStringLiteral("height")).toDouble();
    diameter = obj.value(QStringLiteral("diameter")).toDouble();
    gId = obj.value(QStringLiteral("gId")).toString();
    bfenrikoffical = obj.value(QStringLiteral("bfenrikoffical")).toBool();
}
