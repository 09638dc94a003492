#include "LaserImageScheme.h"

namespace {
constexpr QLatin1String kSpeed = SchemeJson::key("speed");
constexpr QLatin1String kPower = SchemeJson::key("power");
} // namespace

QJsonObject LaserImageScheme::toJson() const
{
    QJsonObject obj = BaseScheme::toJson();
    obj.insert(kSpeed, speed);
    obj.insert(kPower, power);
    return obj;
}

void LaserImageScheme::fromJson(const QJsonObject &obj)
{
    BaseScheme::fromJson(obj);
    speed = obj.value(kSpeed).toDouble();
    power = obj.value(kPower).toDouble();
}
