#include "scheme/Pocket3DScheme.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<Pocket3DScheme> RecordFields::fields<Pocket3DScheme>()
{
    using R = Pocket3DScheme;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return {
        field<&R::cutterID>(Key::cutterID),
        field<&R::smallHoleCutterID>(Key::smallHoleCutterID),
        field<&R::minCornerRadius, Measure>(Key::minCornerRadius),
        field<&R::stepmesh_face_selection_map>(Key::stepmesh_face_selection_map),
    };
}

QJsonObject Pocket3DScheme::toJson() const
{
    QJsonObject obj = BaseScheme::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void Pocket3DScheme::fromJson(const QJsonObject &obj)
{
    BaseScheme::fromJson(obj);
    RecordFields::read(*this, obj);
}
