/*
 * Stores and loads a Thread2DScheme as JSON, the BaseScheme part first and then one joined field
 * list. The thread's own fields sit between the schemeDepth and schemeMeasures groups that
 * Pocket2DScheme also uses.
 */
#include "scheme/Thread2DScheme.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<Thread2DScheme> RecordFields::fields<Thread2DScheme>()
{
    using R = Thread2DScheme;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    // The pilot-hole fields are listed whatever isSetUpToolPath holds, and the two tools have
    // separate keys, so neither can overwrite the other.
    return FieldTable::join<R>({
        schemeDepth<R>(),
        {
            field<&R::inSide>(Key::inSide),
            field<&R::toolSelected, FieldTable::FreshRecord>(Key::toolSelected),
            field<&R::isSetUpToolPath>(Key::isSetUpToolPath),
            field<&R::openingMethod>(Key::openingMethod),
            field<&R::toolSelectedDrill, FieldTable::FreshRecord>(Key::toolSelectedDrill),
            field<&R::sameDiameter>(Key::sameDiameter),
            field<&R::minDiameter>(Key::minDiameter),
        },
        schemeMeasures<R>(),
    });
}

QJsonObject Thread2DScheme::toJson() const
{
    QJsonObject obj = BaseScheme::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void Thread2DScheme::writeJson(RecordJson::ObjectWriter &out) const
{
    BaseScheme::writeJson(out);
    RecordFields::write(*this, out);
}

template <typename JsonObject> void Thread2DScheme::readJson(const JsonObject &obj)
{
    BaseScheme::fromJson(obj);
    RecordFields::read(*this, obj);
}

void Thread2DScheme::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void Thread2DScheme::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
