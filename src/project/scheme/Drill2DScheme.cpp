/*
 * Maps a Drill2DScheme to and from JSON through one field list that the two writers and the shared
 * reader work from. The BaseScheme part is handled first, then the fields listed here go into or
 * come from the same object.
 */
#include "scheme/Drill2DScheme.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<Drill2DScheme> RecordFields::fields<Drill2DScheme>()
{
    using R = Drill2DScheme;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return {
        field<&R::machiningModel>(Key::machiningModel),
        field<&R::tipDepth>(Key::tipDepth),
        field<&R::sameDiameter>(Key::sameDiameter),
        field<&R::minDiameter>(Key::minDiameter),
        field<&R::toolSelected, FieldTable::FreshRecord>(Key::toolSelected),
    };
}

QJsonObject Drill2DScheme::toJson() const
{
    QJsonObject obj = BaseScheme::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void Drill2DScheme::writeJson(RecordJson::ObjectWriter &out) const
{
    BaseScheme::writeJson(out);
    RecordFields::write(*this, out);
}

// The BaseScheme:: prefix matters: a plain fromJson(obj) would pick this struct's own overload and
// recurse.
template <typename JsonObject> void Drill2DScheme::readJson(const JsonObject &obj)
{
    BaseScheme::fromJson(obj);
    RecordFields::read(*this, obj);
}

void Drill2DScheme::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void Drill2DScheme::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
