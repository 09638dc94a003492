#include "Relief3DSchemeInfo.h"

namespace {
constexpr QLatin1String kLstRoughScheme = SchemeJson::key("lstRoughScheme");
constexpr QLatin1String kLstFineScheme = SchemeJson::key("lstFineScheme");
constexpr QLatin1String kLstContourScheme = SchemeJson::key("lstContourScheme");
} // namespace

QJsonObject Relief3DSchemeInfo::toJson() const
{
    QJsonObject obj;
    obj.insert(kLstRoughScheme, SchemeJson::writeRecordList(lstRoughScheme));
    obj.insert(kLstFineScheme, SchemeJson::writeRecordList(lstFineScheme));
    obj.insert(kLstContourScheme, SchemeJson::writeRecordList(lstContourScheme));
    return obj;
}

void Relief3DSchemeInfo::fromJson(const QJsonObject &obj)
{
    lstRoughScheme = SchemeJson::readRecordList<BaseScheme>(obj.value(kLstRoughScheme));
    lstFineScheme = SchemeJson::readRecordList<BaseScheme>(obj.value(kLstFineScheme));
    lstContourScheme = SchemeJson::readRecordList<BaseScheme>(obj.value(kLstContourScheme));
}
