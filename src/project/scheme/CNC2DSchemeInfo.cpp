#include "scheme/CNC2DSchemeInfo.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<CNC2DSchemeInfo> RecordFields::fields<CNC2DSchemeInfo>()
{
    using R = CNC2DSchemeInfo;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return {
        field<&R::lstPocket2DScheme>(Key::lstPocket2DScheme),
        field<&R::lstThread2DScheme>(Key::lstThread2DScheme),
        field<&R::lstDrill2DScheme>(Key::lstDrill2DScheme),
        field<&R::lstContour2DScheme>(Key::lstContour2DScheme),
        field<&R::lstChamfer2DScheme>(Key::lstChamfer2DScheme),
    };
}

QJsonObject CNC2DSchemeInfo::toJson() const
{
    QJsonObject obj;
    RecordFields::write(*this, obj);
    return obj;
}

void CNC2DSchemeInfo::writeJson(RecordJson::ObjectWriter &out) const
{
    RecordFields::write(*this, out);
}

void CNC2DSchemeInfo::fromJson(const QJsonObject &obj)
{
    RecordFields::read(*this, obj);
}

void CNC2DSchemeInfo::fromJson(const RecordJson::Object &obj)
{
    RecordFields::read(*this, obj);
}
