#include "Relief4DSchemeInfo.h"

#include "BaseScheme.h"

namespace {
constexpr QLatin1String kBEnableTailstock = SchemeJson::key("bEnableTailstock");
constexpr QLatin1String kBAutoTab = SchemeJson::key("bAutoTab");
constexpr QLatin1String kDDiameter1 = SchemeJson::key("dDiameter1");
constexpr QLatin1String kDDiameter2 = SchemeJson::key("dDiameter2");
constexpr QLatin1String kDLength = SchemeJson::key("dLength");
constexpr QLatin1String kLstRoughTools = SchemeJson::key("lstRoughTools");
constexpr QLatin1String kLstFineTools = SchemeJson::key("lstFineTools");
} // namespace

QJsonObject Relief4DSchemeInfo::toJson() const
{
    QJsonObject obj;
    obj.insert(kBEnableTailstock, bEnableTailstock);
    obj.insert(kBAutoTab, bAutoTab);
    obj.insert(SchemeKeys::kNSelectObjCount, nSelectObjCount);
    obj.insert(kDDiameter1, dDiameter1);
    obj.insert(kDDiameter2, dDiameter2);
    obj.insert(kDLength, dLength);
    obj.insert(SchemeKeys::kLstSelectMashID, SchemeJson::writeStringList(lstSelectMashID));
    obj.insert(kLstRoughTools, SchemeJson::writeToolList(lstRoughTools));
    obj.insert(kLstFineTools, SchemeJson::writeToolList(lstFineTools));
    return obj;
}

void Relief4DSchemeInfo::fromJson(const QJsonObject &obj)
{
    bEnableTailstock = obj.value(kBEnableTailstock).toBool();
    bAutoTab = obj.value(kBAutoTab).toBool();
    nSelectObjCount = obj.value(SchemeKeys::kNSelectObjCount).toInt();
    dDiameter1 = obj.value(kDDiameter1).toDouble();
    dDiameter2 = obj.value(kDDiameter2).toDouble();
    dLength = obj.value(kDLength).toDouble();
    lstSelectMashID = SchemeJson::readStringList(obj.value(SchemeKeys::kLstSelectMashID));
    lstRoughTools = SchemeJson::readToolList(obj.value(kLstRoughTools));
    lstFineTools = SchemeJson::readToolList(obj.value(kLstFineTools));
}
