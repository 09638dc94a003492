#include "PathSafePosition.h"

#include <QJsonValue>
#include <QLatin1String>

namespace {

const QLatin1String kKeySafeZ("safeZ");
const QLatin1String kKeyStartX("startX");
const QLatin1String kKeyStartY("startY");
const QLatin1String kKeyStartZ("startZ");

} // namespace

QJsonObject PathSafePosition::toJson() const
{
    QJsonObject obj;
    obj.insert(kKeySafeZ, safeZ);
    obj.insert(kKeyStartX, startX);
    obj.insert(kKeyStartY, startY);
    obj.insert(kKeyStartZ, startZ);
    return obj;
}

void PathSafePosition::fromJson(const QJsonObject &obj)
{
    safeZ = obj.value(kKeySafeZ).toDouble();
    startX = obj.value(kKeyStartX).toDouble();
    startY = obj.value(kKeyStartY).toDouble();
    startZ = obj.value(kKeyStartZ).toDouble();
}
