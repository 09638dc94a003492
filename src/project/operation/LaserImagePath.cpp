#include "LaserImagePath.h"

#include <QJsonValue>

namespace {
const QLatin1String kSpeed("speed");
const QLatin1String kLaserPower("laserpower");
const QLatin1String kForward("forward");
const QLatin1String kBranches("branches");
const QLatin1String kBidirectional("bidirectional");
// Misspelt key of older files.
const QLatin1String kBidirectionalOld("bidirecttional");
const QLatin1String kLineInterval("lineinterval");
const QLatin1String kDpi("dpi");
const QLatin1String kScanAngle("scanangle");
const QLatin1String kZOffset("zoffset");
const QLatin1String kPassesNum("passesnum");
constexpr int kTypeCode = 3;

float toFloat(const QJsonValue &value)
{
    return static_cast<float>(value.toDouble());
}
} // namespace

LaserImagePath::LaserImagePath() : Paths(kTypeCode) {}

QJsonObject LaserImagePath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    obj.insert(kSpeed, static_cast<double>(speed));
    obj.insert(kLaserPower, static_cast<double>(laserpower));
    obj.insert(kForward, forward);
    obj.insert(kBranches, branches);
    obj.insert(kBidirectional, bidirectional);
    obj.insert(kLineInterval, static_cast<double>(lineinterval));
    obj.insert(kDpi, dpi);
    obj.insert(kScanAngle, scanangle);
    obj.insert(kZOffset, static_cast<double>(zoffset));
    obj.insert(kPassesNum, passesnum);
    return obj;
}

void LaserImagePath::fromJson(const QJsonObject &obj)
{
    Paths::fromJson(obj);
    speed = toFloat(obj.value(kSpeed));
    laserpower = toFloat(obj.value(kLaserPower));
    forward = obj.value(kForward).toBool();
    branches = obj.value(kBranches).toBool();
    // The current key is read last so that it wins over the old one.
    if (obj.contains(kBidirectionalOld))
        bidirectional = obj.value(kBidirectionalOld).toBool();
    if (obj.contains(kBidirectional))
        bidirectional = obj.value(kBidirectional).toBool();
    lineinterval = toFloat(obj.value(kLineInterval));
    dpi = obj.value(kDpi).toInt();
    scanangle = obj.value(kScanAngle).toInt();
    zoffset = toFloat(obj.value(kZOffset));
    passesnum = obj.value(kPassesNum).toInt();
}
