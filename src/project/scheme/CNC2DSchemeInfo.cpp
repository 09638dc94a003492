#include "CNC2DSchemeInfo.h"

namespace {
constexpr QLatin1String kLstPocket2DScheme = SchemeJson::key("lstPocket2DScheme");
constexpr QLatin1String kLstThread2DScheme = SchemeJson::key("lstThread2DScheme");
constexpr QLatin1String kLstDrill2DScheme = SchemeJson::key("lstDrill2DScheme");
constexpr QLatin1String kLstContour2DScheme = SchemeJson::key("lstContour2DScheme");
constexpr QLatin1String kLstChamfer2DScheme = SchemeJson::key("lstChamfer2DScheme");
} // namespace

QJsonObject CNC2DSchemeInfo::toJson() const
{
    QJsonObject obj;
    obj.insert(kLstPocket2DScheme, SchemeJson::writeRecordList(lstPocket2DScheme));
    obj.insert(kLstThread2DScheme, SchemeJson::writeRecordList(lstThread2DScheme));
    obj.insert(kLstDrill2DScheme, SchemeJson::writeRecordList(lstDrill2DScheme));
    obj.insert(kLstContour2DScheme, SchemeJson::writeRecordList(lstContour2DScheme));
    obj.insert(kLstChamfer2DScheme, SchemeJson::writeRecordList(lstChamfer2DScheme));
    return obj;
}

void CNC2DSchemeInfo::fromJson(const QJsonObject &obj)
{
    lstPocket2DScheme = SchemeJson::readRecordList<Pocket2DScheme>(obj.value(kLstPocket2DScheme));
    lstThread2DScheme = SchemeJson::readRecordList<Thread2DScheme>(obj.value(kLstThread2DScheme));
    lstDrill2DScheme = SchemeJson::readRecordList<Drill2DScheme>(obj.value(kLstDrill2DScheme));
    lstContour2DScheme =
        SchemeJson::readRecordList<Contour2DScheme>(obj.value(kLstContour2DScheme));
    lstChamfer2DScheme =
        SchemeJson::readRecordList<Chamfer2DScheme>(obj.value(kLstChamfer2DScheme));
}
