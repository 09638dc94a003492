#include "scheme/Chamfer3DScheme.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<Chamfer3DScheme> RecordFields::fields<Chamfer3DScheme>()
{
    using R = Chamfer3DScheme;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return FieldTable::join<R>({
        {
            field<&R::bChamferDir>(Key::bChamferDir),
            field<&R::alreadyChamfer>(Key::alreadyChamfer),
        },
        schemeModelChoice<R>(),
    });
}

QJsonObject Chamfer3DScheme::toJson() const
{
    QJsonObject obj = BaseScheme::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void Chamfer3DScheme::writeJson(RecordJson::ObjectWriter &out) const
{
    BaseScheme::writeJson(out);
    RecordFields::write(*this, out);
}

template <typename JsonObject> void Chamfer3DScheme::readJson(const JsonObject &obj)
{
    BaseScheme::fromJson(obj);
    RecordFields::read(*this, obj);
}

void Chamfer3DScheme::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void Chamfer3DScheme::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
