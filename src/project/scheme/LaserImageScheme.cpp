#include "scheme/LaserImageScheme.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<LaserImageScheme> RecordFields::fields<LaserImageScheme>()
{
    return schemeLaser<LaserImageScheme>();
}

QJsonObject LaserImageScheme::toJson() const
{
    QJsonObject obj = BaseScheme::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void LaserImageScheme::fromJson(const QJsonObject &obj)
{
    BaseScheme::fromJson(obj);
    RecordFields::read(*this, obj);
}
