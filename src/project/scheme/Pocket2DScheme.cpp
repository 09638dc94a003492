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

void Pocket2DScheme::fromJson(const QJsonObject &obj)
{
    BaseScheme::fromJson(obj);
    RecordFields::read(*this, obj);
}
