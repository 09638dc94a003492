/*
 * Turns a LaserVectorScheme into JSON and back, with the BaseScheme part ahead of the fields
 * listed here. The list joins the schemeLaser group, shared with LaserImageScheme, to the two
 * fields that only the vector record has.
 */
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

void LaserVectorScheme::writeJson(RecordJson::ObjectWriter &out) const
{
    BaseScheme::writeJson(out);
    RecordFields::write(*this, out);
}

// Defined here and not in the header, so other source files go through the fromJson overloads.
template <typename JsonObject> void LaserVectorScheme::readJson(const JsonObject &obj)
{
    BaseScheme::fromJson(obj);
    RecordFields::read(*this, obj);
}

void LaserVectorScheme::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void LaserVectorScheme::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
