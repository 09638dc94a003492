#include "scheme/Contour3DScheme.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<Contour3DScheme> RecordFields::fields<Contour3DScheme>()
{
    using R = Contour3DScheme;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return FieldTable::join<R>({
        schemeDepth<R>(),
        {
            field<&R::bAddSupportTab>(Key::bAddSupportTab),
            field<&R::cutThrough, FieldTable::TrueWhenAbsent>(Key::cutThrough),
        },
        schemeModelChoice<R>(),
    });
}

QJsonObject Contour3DScheme::toJson() const
{
    QJsonObject obj = BaseScheme::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void Contour3DScheme::writeJson(RecordJson::ObjectWriter &out) const
{
    BaseScheme::writeJson(out);
    RecordFields::write(*this, out);
}

template <typename JsonObject> void Contour3DScheme::readJson(const JsonObject &obj)
{
    BaseScheme::fromJson(obj);
    RecordFields::read(*this, obj);
}

void Contour3DScheme::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void Contour3DScheme::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
