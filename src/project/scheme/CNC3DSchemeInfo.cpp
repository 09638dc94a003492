#include "CNC3DSchemeInfo.h"

namespace {
constexpr QLatin1String kLstRoughPocket3DScheme = SchemeJson::key("lstRoughPocket3DScheme");
constexpr QLatin1String kLstFinePocket3DScheme = SchemeJson::key("lstFinePocket3DScheme");
constexpr QLatin1String kLstThread3DScheme = SchemeJson::key("lstThread3DScheme");
constexpr QLatin1String kLstDrill3DScheme = SchemeJson::key("lstDrill3DScheme");
constexpr QLatin1String kLstContour3DScheme = SchemeJson::key("lstContour3DScheme");
constexpr QLatin1String kLstChamfer3DScheme = SchemeJson::key("lstChamfer3DScheme");
} // namespace

QJsonObject CNC3DSchemeInfo::toJson() const
{
    QJsonObject obj;
    obj.insert(kLstRoughPocket3DScheme, SchemeJson::writeRecordList(lstRoughPocket3DScheme));
    obj.insert(kLstFinePocket3DScheme, SchemeJson::writeRecordList(lstFinePocket3DScheme));
    obj.insert(kLstThread3DScheme, SchemeJson::writeRecordList(lstThread3DScheme));
    obj.insert(kLstDrill3DScheme, SchemeJson::writeRecordList(lstDrill3DScheme));
    obj.insert(kLstContour3DScheme, SchemeJson::writeRecordList(lstContour3DScheme));
    obj.insert(kLstChamfer3DScheme, SchemeJson::writeRecordList(lstChamfer3DScheme));
    return obj;
}

void CNC3DSchemeInfo::fromJson(const QJsonObject &obj)
{
    using SchemeJson::readRecordList;
    lstRoughPocket3DScheme = readRecordList<Pocket3DScheme>(obj.value(kLstRoughPocket3DScheme));
    lstFinePocket3DScheme = readRecordList<Pocket3DScheme>(obj.value(kLstFinePocket3DScheme));
    lstThread3DScheme = readRecordList<Thread3DScheme>(obj.value(kLstThread3DScheme));
    lstDrill3DScheme = readRecordList<Drill3DScheme>(obj.value(kLstDrill3DScheme));
    lstContour3DScheme = readRecordList<Contour3DScheme>(obj.value(kLstContour3DScheme));
    lstChamfer3DScheme = readRecordList<Chamfer3DScheme>(obj.value(kLstChamfer3DScheme));
}
