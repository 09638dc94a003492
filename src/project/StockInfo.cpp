/*
 * Converts the stock record to and from JSON, with one field table serving both directions and
 * both JSON interfaces, so the four methods only forward to RecordFields.
 */
#include "StockInfo.h"

#include "internal/RecordFields.h"

// A new member is stored only once it has a row here. Renaming a member leaves the format alone;
// changing its key does not.
template <> FieldTable::Fields<StockInfo> RecordFields::fields<StockInfo>()
{
    using R = StockInfo;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return {
        field<&R::StockShape>(Key::StockShape),
        field<&R::length>(Key::length),
        field<&R::width>(Key::width),
        field<&R::height>(Key::height),
        field<&R::diameter>(Key::diameter),
        field<&R::bUsingMaterialSize>(Key::bUsingMaterialSize),
        field<&R::material>(Key::material),
        field<&R::materialobj>(Key::materialobj),
        field<&R::materialspec>(Key::materialspec),
    };
}

QJsonObject StockInfo::toJson() const
{
    QJsonObject obj;
    RecordFields::write(*this, obj);
    return obj;
}

void StockInfo::writeJson(RecordJson::ObjectWriter &out) const
{
    RecordFields::write(*this, out);
}

void StockInfo::fromJson(const QJsonObject &obj)
{
    RecordFields::read(*this, obj);
}

void StockInfo::fromJson(const RecordJson::Object &obj)
{
    RecordFields::read(*this, obj);
}
