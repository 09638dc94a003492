/*
 * Stores and loads a Drill3DScheme by running BaseScheme's JSON code first and then a field list
 * joined from drillMethod and the group that schemeHoleChoice supplies. Thread3DScheme uses the
 * same group, so a change to it alters both stored records.
 */
#include "scheme/Drill3DScheme.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<Drill3DScheme> RecordFields::fields<Drill3DScheme>()
{
    using R = Drill3DScheme;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return FieldTable::join<R>({
        {
            field<&R::drillMethod>(Key::drillMethod),
        },
        schemeHoleChoice<R>(),
    });
}

QJsonObject Drill3DScheme::toJson() const
{
    QJsonObject obj = BaseScheme::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void Drill3DScheme::writeJson(RecordJson::ObjectWriter &out) const
{
    BaseScheme::writeJson(out);
    RecordFields::write(*this, out);
}

// Only the two fromJson overloads below instantiate this template, one for each kind of JSON
// object.
template <typename JsonObject> void Drill3DScheme::readJson(const JsonObject &obj)
{
    BaseScheme::fromJson(obj);
    RecordFields::read(*this, obj);
}

void Drill3DScheme::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void Drill3DScheme::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
