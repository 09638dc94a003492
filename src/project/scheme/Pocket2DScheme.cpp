/*
 * Writes and reads the JSON of a Pocket2DScheme, taking the BaseScheme part first and its own
 * fields second. The list puts sameSize between the schemeDepth and schemeMeasures groups, both
 * also used by Thread2DScheme, so editing either group changes two kinds of stored record.
 */
#include "scheme/Pocket2DScheme.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<Pocket2DScheme> RecordFields::fields<Pocket2DScheme>()
{
    using R = Pocket2DScheme;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return FieldTable::join<R>({
        schemeDepth<R>(),
        {
            field<&R::sameSize>(Key::sameSize),
        },
        schemeMeasures<R>(),
    });
}

QJsonObject Pocket2DScheme::toJson() const
{
    QJsonObject obj = BaseScheme::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void Pocket2DScheme::writeJson(RecordJson::ObjectWriter &out) const
{
    BaseScheme::writeJson(out);
    RecordFields::write(*this, out);
}

template <typename JsonObject> void Pocket2DScheme::readJson(const JsonObject &obj)
{
    BaseScheme::fromJson(obj);
    RecordFields::read(*this, obj);
}

void Pocket2DScheme::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void Pocket2DScheme::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
