/*
 * Saves and restores a Pocket3DScheme as JSON, the BaseScheme part first and then the four fields
 * listed here.
 */
#include "scheme/Pocket3DScheme.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<Pocket3DScheme> RecordFields::fields<Pocket3DScheme>()
{
    using R = Pocket3DScheme;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    // The pointer &R::stepmesh_face_selection_map means this struct's own map, since it hides the
    // inherited one. On reading, BaseScheme::fromJson runs on the same object before it.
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

void Pocket3DScheme::writeJson(RecordJson::ObjectWriter &out) const
{
    BaseScheme::writeJson(out);
    RecordFields::write(*this, out);
}

template <typename JsonObject> void Pocket3DScheme::readJson(const JsonObject &obj)
{
    BaseScheme::fromJson(obj);
    RecordFields::read(*this, obj);
}

void Pocket3DScheme::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void Pocket3DScheme::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
