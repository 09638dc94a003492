#include "ModelInfo.h"

QJsonObject ModelInfo::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("modelLength"), double(modelLength));
    obj.insert(QStringLiteral("modelWidth"), double(modelWidth));
    obj.insert(QStringLiteral("modelHeight"), double(modelHeight));
    obj.insert(QStringLiteral("requiredCutDepth"), double(requiredCutDepth));
    return obj;
}

void ModelInfo::fromJson(const QJsonObject &obj)
{
    modelLength = float(obj.value(QStringLiteral("modelLength")).toDouble());
    modelWidth = float(obj.value(QStringLiteral("modelWidth")).toDouble());
    modelHeight = float(obj.value(QStringLiteral("modelHeight")).toDouble());
    requiredCutDepth = float(obj.value(QStringLiteral("requiredCutDepth")).toDouble());
}
