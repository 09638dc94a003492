#include "LaserVectorScheme.h"

namespace {
constexpr QLatin1String kSpeed = SchemeJson::key("speed");
constexpr QLatin1String kPower = SchemeJson::key("power");
constexpr QLatin1String kAutoSelectObj = SchemeJson::key("autoSelectObj");
constexpr QLatin1String kLaserMode = SchemeJson::key("laserMode");
} // namespace

QJsonObject LaserVectorScheme::toJson() const
{
    QJsonObject obj = BaseScheme::toJson();
    obj.insert(kSpeed, speed);
    obj.insert(kPower, power);
    obj.insert(kAutoSelectObj, autoSelectObj);
    obj.insert(kLaserMode, laserMode);
    return obj;
}

void LaserVectorScheme::fromJson(const QJsonObject &obj)
{
    BaseScheme::fromJson(obj);
    speed = obj.value(kSpeed).toDouble();
    power = obj.value(kPower).toDouble();
    autoSelectObj = obj.value(kAutoSelectObj).toBool();
    laserMode = obj.value(kLaserMode).toInt();
}
