#include "PathRamping.h"

#include <QJsonValue>
#include <QLatin1String>

namespace {

const QLatin1String kKeyUseRamping("useRamping");
const QLatin1String kKeyRampingType("rampingType");
const QLatin1String kKeyAngle("angle");
const QLatin1String kKeyRampingZ("rampingZ");
const QLatin1String kKeyRampingDistance("rampingdistance");

} // namespace

QJsonObject PathRamping::toJson() const
{
    QJsonObject obj;
    obj.insert(kKeyUseRamping, useRamping);
    obj.insert(kKeyRampingType, rampingType);
    obj.insert(kKeyAngle, angle);
    obj.insert(kKeyRampingZ, rampingZ);
    obj.insert(kKeyRampingDistance, rampingdistance);
    return obj;
}

void PathRamping::fromJson(const QJsonObject &obj)
{
    useRamping = obj.value(kKeyUseRamping).toBool();
    // Qt's toInt() gives 0 for a number with a fraction, as the file format wants.
    rampingType = obj.value(kKeyRampingType).toInt();
    angle = obj.value(kKeyAngle).toDouble();
    rampingZ = obj.value(kKeyRampingZ).toDouble();
    rampingdistance = obj.value(kKeyRampingDistance).toDouble();
}
