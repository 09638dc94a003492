#include "scheme/LaserVectorScheme.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<LaserVectorScheme> RecordFields::fields<LaserVectorScheme>()
{
    using R = LaserVectorScheme;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return FieldTable::join<R>({
        schemeLaser<R>(),
        {
            field<&R::autoSelectObj>(Key::autoSelectObj),
            field<&R::laserMode>(Key::laserMode),
        },
    });
}

QJsonObject LaserVectorScheme::toJson() const
{
    QJsonObject obj = BaseScheme::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void LaserVectorScheme::fromJson(const QJsonObject &obj)
{
    BaseScheme::fromJson(obj);
    RecordFields::read(*this, obj);
}
