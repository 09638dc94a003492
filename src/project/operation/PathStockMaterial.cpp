#include "operation/PathStockMaterial.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<PathStockMaterial> RecordFields::fields<PathStockMaterial>()
{
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return {
        field<&PathStockMaterial::id>(Key::id),
        field<&PathStockMaterial::name>(Key::name),
        field<&PathStockMaterial::image, FieldTable::Base64>(Key::image),
    };
}

QJsonObject PathStockMaterial::toJson() const
{
    QJsonObject obj;
    RecordFields::write(*this, obj);
    return obj;
}

void PathStockMaterial::writeJson(RecordJson::ObjectWriter &out) const
{
    RecordFields::write(*this, out);
}

void PathStockMaterial::fromJson(const QJsonObject &obj)
{
    RecordFields::read(*this, obj);
}

void PathStockMaterial::fromJson(const RecordJson::Object &obj)
{
    RecordFields::read(*this, obj);
}
