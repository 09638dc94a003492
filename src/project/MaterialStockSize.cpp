/*
 * Maps an offered stock size to and from JSON through one field table, and builds the entry for a
 * size outside the library's list.
 */
#include "MaterialStockSize.h"

#include "internal/RecordFields.h"

// The shape text passes through as it is; nothing here checks it against "R" or "C", or that the
// dimensions suit it.
template <> FieldTable::Fields<MaterialStockSize> RecordFields::fields<MaterialStockSize>()
{
    using R = MaterialStockSize;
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

QJsonObject MaterialStockSize::toJson() const
{
    QJsonObject obj;
    RecordFields::write(*this, obj);
    return obj;
}

void MaterialStockSize::writeJson(RecordJson::ObjectWriter &out) const
{
    RecordFields::write(*this, out);
}

void MaterialStockSize::fromJson(const QJsonObject &obj)
{
    RecordFields::read(*this, obj);
}

void MaterialStockSize::fromJson(const RecordJson::Object &obj)
{
    RecordFields::read(*this, obj);
}

// Only the id and the name are set, so the shape and material id are empty and the dimensions are
// 0 until the caller fills them in.
MaterialStockSize MaterialStockSize::other()
{
    MaterialStockSize size;
    size.materialSpecId = QLatin1String(kOtherId);
    size.materialName = QLatin1String(kOtherName);
    return size;
}
