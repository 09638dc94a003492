/*
 * Maps a material to and from JSON through one field table that the writers and readers share.
 */
#include "MaterialObject.h"

#include "internal/RecordFields.h"

// materialInfoId is stored as a plain id, and nothing here checks that such a category exists. A
// member added to the struct also needs an entry here to be saved and loaded.
template <> FieldTable::Fields<MaterialObject> RecordFields::fields<MaterialObject>()
{
    using R = MaterialObject;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return {
        field<&R::materialId>(Key::materialId),
        field<&R::materialInfoId>(Key::materialInfoId),
        field<&R::materialSubcategoryName>(Key::materialSubcategoryName),
        field<&R::lastUpdateDate>(Key::lastUpdateDate),
        field<&R::bfenrikofficial>(Key::bfenrikofficial),
    };
}

QJsonObject MaterialObject::toJson() const
{
    QJsonObject obj;
    RecordFields::write(*this, obj);
    return obj;
}

void MaterialObject::writeJson(RecordJson::ObjectWriter &out) const
{
    RecordFields::write(*this, out);
}

void MaterialObject::fromJson(const QJsonObject &obj)
{
    RecordFields::read(*this, obj);
}

void MaterialObject::fromJson(const RecordJson::Object &obj)
{
    RecordFields::read(*this, obj);
}
