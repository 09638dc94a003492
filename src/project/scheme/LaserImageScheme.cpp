/*
 * Gives a LaserImageScheme its JSON form: the BaseScheme part, then the field list of schemeLaser.
 * LaserVectorScheme builds on that list too, so an image-only field belongs in a join here and not
 * in the helper.
 */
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

void LaserImageScheme::writeJson(RecordJson::ObjectWriter &out) const
{
    BaseScheme::writeJson(out);
    RecordFields::write(*this, out);
}

template <typename JsonObject> void LaserImageScheme::readJson(const JsonObject &obj)
{
    BaseScheme::fromJson(obj);
    RecordFields::read(*this, obj);
}

void LaserImageScheme::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void LaserImageScheme::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
