#include "scheme/Contour2DScheme.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<Contour2DScheme> RecordFields::fields<Contour2DScheme>()
{
    using R = Contour2DScheme;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return FieldTable::join<R>({
        schemeDepth<R>(),
        {
            field<&R::enableTab>(Key::enableTab),
            field<&R::cutThrough, FieldTable::TrueWhenAbsent>(Key::cutThrough),
            field<&R::contourPosition>(Key::contourPosition),
        },
        schemeMeasures<R>(),
    });
}

QJsonObject Contour2DScheme::toJson() const
{
    QJsonObject obj = BaseScheme::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void Contour2DScheme::writeJson(RecordJson::ObjectWriter &out) const
{
    BaseScheme::writeJson(out);
    RecordFields::write(*this, out);
}

template <typename JsonObject> void Contour2DScheme::readJson(const JsonObject &obj)
{
    BaseScheme::fromJson(obj);
    RecordFields::read(*this, obj);
}

void Contour2DScheme::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void Contour2DScheme::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
