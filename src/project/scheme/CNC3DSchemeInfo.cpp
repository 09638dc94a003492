#include "scheme/CNC3DSchemeInfo.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<CNC3DSchemeInfo> RecordFields::fields<CNC3DSchemeInfo>()
{
    using R = CNC3DSchemeInfo;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return {
        field<&R::lstRoughPocket3DScheme>(Key::lstRoughPocket3DScheme),
        field<&R::lstFinePocket3DScheme>(Key::lstFinePocket3DScheme),
        field<&R::lstThread3DScheme>(Key::lstThread3DScheme),
        field<&R::lstDrill3DScheme>(Key::lstDrill3DScheme),
        field<&R::lstContour3DScheme>(Key::lstContour3DScheme),
        field<&R::lstChamfer3DScheme>(Key::lstChamfer3DScheme),
    };
}

QJsonObject CNC3DSchemeInfo::toJson() const
{
    QJsonObject obj;
    RecordFields::write(*this, obj);
    return obj;
}

void CNC3DSchemeInfo::writeJson(RecordJson::ObjectWriter &out) const
{
    RecordFields::write(*this, out);
}

void CNC3DSchemeInfo::fromJson(const QJsonObject &obj)
{
    RecordFields::read(*this, obj);
}

void CNC3DSchemeInfo::fromJson(const RecordJson::Object &obj)
{
    RecordFields::read(*this, obj);
}
