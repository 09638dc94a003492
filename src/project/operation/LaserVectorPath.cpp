#include "LaserVectorPath.h"

#include <QJsonValue>

namespace {
const QLatin1String kSpeed("speed");
const QLatin1String kLaserPower("laserpower");
const QLatin1String kLaserMode("lasermode");
const QLatin1String kIndentDistance("fIndentDistance");
// Misspelt key of older files; a flag there, read as 1 mm when true.
const QLatin1String kIndentDistanceOld("indentdisatance");
const QLatin1String kBidirectional("bidirectional");
// Misspelt key of older files.
const QLatin1String kBidirectionalOld("bidirecttional");
const QLatin1String kLineInterval("lineinterval");
const QLatin1String kLinesPerInch("linesperinch");
const QLatin1String kScanAngle("scanangle");
const QLatin1String kZOffset("zoffset");
const QLatin1String kPassesNum("passesnum");
constexpr int kTypeCode = 4;

float toFloat(const QJsonValue &value)
{
    return static_cast<float>(value.toDouble());
}
} // namespace

LaserVectorPath::LaserVectorPath() : Paths(kTypeCode) {}

QJsonObject LaserVectorPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    obj.insert(kSpeed, static_cast<double>(speed));
    obj.insert(kLaserPower, static_cast<double>(laserpower));
    obj.insert(kLaserMode, lasermode);
    obj.insert(kIndentDistance, static_cast<double>(fIndentDistance));
    obj.insert(kBidirectional, bidirectional);
    obj.insert(kLineInterval, static_cast<double>(lineinterval));
    obj.insert(kLinesPerInch, linesperinch);
    obj.insert(kScanAngle, scanangle);
    obj.insert(kZOffset, static_cast<double>(zoffset));
    obj.insert(kPassesNum, passesnum);
    return obj;
}

void LaserVectorPath::fromJson(const QJsonObject &obj)
{
    Paths::fromJson(obj);
    speed = toFloat(obj.value(kSpeed));
    laserpower = toFloat(obj.value(kLaserPower));
    lasermode = obj.value(kLaserMode).toInt();
    // The current key is read last so that it wins over the old one.
    if (obj.contains(kIndentDistanceOld))
        fIndentDistance = obj.value(kIndentDistanceOld).toBool() ? 1.0f : 0.0f;
    if (obj.contains(kIndentDistance))
        fIndentDistance = toFloat(obj.value(kIndentDistance));
    if (obj.contains(kBidirectionalOld))
        bidirectional = obj.value(kBidirectionalOld).toBool();
    if (obj.contains(kBidirectional))
        bidirectional = obj.value(kBidirectional).toBool();
    lineinterval = toFloat(obj.value(kLineInterval));
    linesperinch = obj.value(kLinesPerInch).toInt();
    scanangle = obj.value(kScanAngle).toInt();
    zoffset = toFloat(obj.value(kZOffset));
    passesnum = obj.value(kPassesNum).toInt();
}
