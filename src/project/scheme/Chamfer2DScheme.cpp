#include "scheme/Chamfer2DScheme.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<Chamfer2DScheme> RecordFields::fields<Chamfer2DScheme>()
{
    using R = Chamfer2DScheme;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return FieldTable::join<R>({
        schemeDepth<R>(),
        {
            field<&R::contourPosition>(Key::contourPosition),
            field<&R::toolSelected, FieldTable::FreshRecord>(Key::toolSelected),
        },
    });
}

QJsonObject Chamfer2DScheme::toJson() const
{
    QJsonObject obj = BaseScheme::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void Chamfer2DScheme::writeJson(RecordJson::ObjectWriter &out) const
{
    BaseScheme::writeJson(out);
    RecordFields::write(*this, out);
}

template <typename JsonObject> void Chamfer2DScheme::readJson(const JsonObject &obj)
{
    BaseScheme::fromJson(obj);
    RecordFields::read(*this, obj);
}

void Chamfer2DScheme::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void Chamfer2DScheme::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
