#include "ModelAutoProcess.h"

QJsonObject ModelAutoProcess::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("bAutoScale"), bAutoScale);
    obj.insert(QStringLiteral("bAutoRotate"), bAutoRotate);
    obj.insert(QStringLiteral("bAutoAlign"), bAutoAlign);
    obj.insert(QStringLiteral("bAutoAlign2D"), bAutoAlign2D);
    return obj;
}

void ModelAutoProcess::fromJson(const QJsonObject &obj)
{
    bAutoScale = obj.value(QStringLiteral("bAutoScale")).toBool();
    bAutoRotate = obj.value(QStringLiteral("bAutoRotate")).toBool();
    bAutoAlign = obj.value(QStringLiteral("bAutoAlign")).toBool();
    bAutoAlign2D = obj.value(QStringLiteral("bAutoAlign2D")).toBool();
}
