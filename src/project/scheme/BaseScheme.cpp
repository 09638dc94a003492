#include "scheme/BaseScheme.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<BaseScheme> RecordFields::fields<BaseScheme>()
{
    using R = BaseScheme;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return {
        field<&R::nSelectObjCount>(Key::nSelectObjCount),
        field<&R::lstSelectMashID>(Key::lstSelectMashID),
        field<&R::stepmesh_face_selection_map>(Key::stepmesh_face_selection_map),
        field<&R::lstTools>(Key::lstTools),
    };
}

QJsonObject BaseScheme::toJson() const
{
    QJsonObject obj;
    RecordFields::write(*this, obj);
    return obj;
}

void BaseScheme::writeJson(RecordJson::ObjectWriter &out) const
{
    RecordFields::write(*this, out);
}

void BaseScheme::fromJson(const QJsonObject &obj)
{
    RecordFields::read(*this, obj);
}

void BaseScheme::fromJson(const RecordJson::Object &obj)
{
    RecordFields::read(*this, obj);
}

void RecordFields::Measure::read(const QJsonValue &value, float &member)
{
    member = value.isUndefined() ? kSchemeNoValue : static_cast<float>(value.toDouble());
}
