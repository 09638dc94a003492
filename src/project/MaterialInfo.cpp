/*
 * Maps a material category to and from JSON; both writers and both readers use one field table, so
 * the two JSON forms carry the same members.
 */
#include "MaterialInfo.h"

#include "internal/RecordFields.h"

// materialPic has no entry, so a category rebuilt from JSON gets no picture from it.
template <> FieldTable::Fields<MaterialInfo> RecordFields::fields<MaterialInfo>()
{
    using R = MaterialInfo;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return {
        field<&R::id>(Key::id),
        field<&R::name>(Key::name),
        field<&R::metalDuty>(Key::metalDuty),
        field<&R::lastUpdateDate>(Key::lastUpdateDate),
    };
}

QJsonObject MaterialInfo::toJson() const
{
    QJsonObject obj;
    RecordFields::write(*this, obj);
    return obj;
}

void MaterialInfo::writeJson(RecordJson::ObjectWriter &out) const
{
    RecordFields::write(*this, out);
}

void MaterialInfo::fromJson(const QJsonObject &obj)
{
    RecordFields::read(*this, obj);
}

void MaterialInfo::fromJson(const RecordJson::Object &obj)
{
    RecordFields::read(*this, obj);
}
