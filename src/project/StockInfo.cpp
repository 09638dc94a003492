#include "StockInfo.h"

QJsonObject StockInfo::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("length"), length);
    obj.insert(QStringLiteral("width"), width);
    obj.insert(QStringLiteral("height"), height);
    obj.insert(QStringLiteral("diameter"), diameter);
    obj.insert(QStringLiteral("bUsingMaterialSize"), bUsingMaterialSize);
    obj.insert(QStringLiteral("StockShape"), StockShape);
    obj.insert(QStringLiteral("material"), material.toJson());
    obj.insert(QStringLiteral("materialobj"), materialobj.toJson());
    obj.insert(QStringLiteral("materialspec"), materialspec.toJson());
    return obj;
}

void StockInfo::fromJson(const QJsonObject &obj)
{
    StockShape = obj.value(QStringLiteral("StockShape")).toInt();
    length = obj.value(QStringLiteral("length")).toDouble();
    width = obj.value(QStringLiteral("width")).toDouble();
    height = obj.value(QStringLiteral("height")).toDouble();
    diameter = obj.value(QStringLiteral("diameter")).toDouble();
    bUsingMaterialSize = obj.value(QStringLiteral("bUsingMaterialSize")).toBool();
    // A missing member reads as an empty object, so its record becomes empty.
    material.fromJson(obj.value(QStringLiteral("material")).toObject());
    materialobj.fromJson(obj.value(QStringLiteral("materialobj")).toObject());
    materialspec.fromJson(obj.value(QStringLiteral("materialspec")).toObject());
}
