#include "LaserSchemeInfo.h"

namespace {
constexpr QLatin1String kLstLaserVectorScheme = SchemeJson::key("lstLaserVectorScheme");
constexpr QLatin1String kLstLaserImageScheme = SchemeJson::key("lstLaserImageScheme");
} // namespace

QJsonObject LaserSchemeInfo::toJson() const
{
    QJsonObject obj;
    obj.insert(kLstLaserVectorScheme, SchemeJson::writeRecordList(lstLaserVectorScheme));
    obj.insert(kLstLaserImageScheme, SchemeJson::writeRecordList(lstLaserImageScheme));
    return obj;
}

void LaserSchemeInfo::fromJson(const QJsonObject &obj)
{
    lstLaserVectorScheme =
        SchemeJson::readRecordList<LaserVectorScheme>(obj.value(kLstLaserVectorScheme));
    lstLaserImageScheme =
        SchemeJson::readRecordList<LaserImageScheme>(obj.value(kLstLaserImageScheme));
}
