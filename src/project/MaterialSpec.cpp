/*
 * Maps a stock size record to and from JSON through one field table, and builds the entry that
 * stands for a size of the user's own.
 */
#include "MaterialSpec.h"

#include "internal/RecordFields.h"

// The shape member is stored under the materialShape key, so the member and key names differ here.
template <> FieldTable::Fields<MaterialSpec> RecordFields::fields<MaterialSpec>()
{
    using R = MaterialSpec;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return {
        field<&R::materialSpecId>(Key::materialSpecId),
        field<&R::materialObjId>(Key::materialObjId),
        field<&R::materialName>(Key::materialName),
        field<&R::shape>(Key::materialShape),
        field<&R::length>(Key::length),
        field<&R::width>(Key::width),
        field<&R::height>(Key::height),
        field<&R::diameter>(Key::diameter),
        field<&R::gId>(Key::gId),
        field<&R::bfenrikoffical>(Key::bfenrikoffical),
    };
}

QJsonObject MaterialSpec::toJson() const
{
    QJsonObject obj;
    RecordFields::write(*this, obj);
    return obj;
}

void MaterialSpec::writeJson(RecordJson::ObjectWriter &out) const
{
    RecordFields::write(*this, out);
}

void MaterialSpec::fromJson(const QJsonObject &obj)
{
    RecordFields::read(*this, obj);
}

void MaterialSpec::fromJson(const RecordJson::Object &obj)
{
    RecordFields::read(*this, obj);
}

// Only the id and the name are set; the other members keep their defaults, so the caller supplies
// the shape and dimensions.
MaterialSpec MaterialSpec::other()
{
    MaterialSpec size;
    size.materialSpecId = QLatin1String(kOtherId);
    size.materialName = QLatin1String(kOtherName);
    return size;
}
