#include "Thread3DPath.h"

#include <QJsonValue>

namespace {
// Keys of the thread records, spelt as stored in project files.
const QLatin1String kEnableClear("enableclear");
const QLatin1String kDirection("direction");
const QLatin1String kPathOrder("pathOrder");
const QLatin1String kLuoJu("luoJu");
const QLatin1String kHangJu("hangJu");
const QLatin1String kJiaJiao("jiaJiao");
const QLatin1String kHoleScrew("holeScrew");
const QLatin1String kGuiGe("guiGe");
const QLatin1String kZuoXuan("zuoXuan");
const QLatin1String kSetStartXYZ("setStartXYZ");
const QLatin1String kFenCengJiaGong("fenCengJiaGong");
const QLatin1String kChongfuJiaGong("ChongfuJiaGong");
const QLatin1String kInSide("inSide");
const QLatin1String kThreadDiameter("threadDiameter");
const QLatin1String kFencengshu("fencengshu");
const QLatin1String kOffset("offset");
const QLatin1String kOffsetXY("offsetXY");
constexpr int kTypeCode = 12;
} // namespace

Thread3DPath::Thread3DPath() : Paths(kTypeCode) {}

QJsonObject Thread3DPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    obj.insert(kEnableClear, enableclear);
    obj.insert(kDirection, direction);
    obj.insert(kPathOrder, pathOrder);
    obj.insert(kLuoJu, luoJu);
    obj.insert(kHangJu, hangJu);
    obj.insert(kJiaJiao, jiaJiao);
    obj.insert(kHoleScrew, holeScrew);
    obj.insert(kGuiGe, guiGe);
    obj.insert(kZuoXuan, zuoXuan);
    obj.insert(kSetStartXYZ, setStartXYZ);
    obj.insert(kFenCengJiaGong, fenCengJiaGong);
    obj.insert(kChongfuJiaGong, ChongfuJiaGong);
    obj.insert(kInSide, inSide);
    obj.insert(kThreadDiameter, threadDiameter);
    obj.insert(kFencengshu, fencengshu);
    obj.insert(kOffset, offset);
    obj.insert(kOffsetXY, offsetXY);
    return obj;
}

void Thread3DPath::fromJson(const QJsonObject &obj)
{
    Paths::fromJson(obj);
    enableclear = obj.value(kEnableClear).toBool();
    pathOrder = obj.value(kPathOrder).toInt();
    direction = obj.value(kDirection).toInt();
    luoJu = obj.value(kLuoJu).toDouble();
    hangJu = obj.value(kHangJu).toDouble();
    jiaJiao = obj.value(kJiaJiao).toDouble();
    holeScrew = obj.value(kHoleScrew).toDouble();
    guiGe = obj.value(kGuiGe).toString();
    zuoXuan = obj.value(kZuoXuan).toBool();
    setStartXYZ = obj.value(kSetStartXYZ).toBool();
    fenCengJiaGong = obj.value(kFenCengJiaGong).toBool();
    ChongfuJiaGong = obj.value(kChongfuJiaGong).toBool();
    fencengshu = obj.value(kFencengshu).toInt();
    inSide = obj.value(kInSide).toBool();
    threadDiameter = obj.value(kThreadDiameter).toDouble();
    offset = obj.value(kOffset).toDouble();
    offsetXY = obj.value(kOffsetXY).toDouble();
}
