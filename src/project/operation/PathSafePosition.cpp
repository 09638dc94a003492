#include "operation/PathSafePosition.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<PathSafePosition> RecordFields::fields<PathSafePosition>()
{
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return {
        field<&PathSafePosition::safeZ>(Key::safeZ),
        field<&PathSafePosition::startX>(Key::startX),
        field<&PathSafePosition::startY>(Key::startY),
        field<&PathSafePosition::startZ>(Key::startZ),
    };
}

QJsonObject PathSafePosition::toJson() const
{
    QJsonObject obj;
    RecordFields::write(*this, obj);
    return obj;
}

void PathSafePosition::writeJson(RecordJson::ObjectWriter &out) const
{
    RecordFields::write(*this, out);
}

void PathSafePosition::fromJson(const QJsonObject &obj)
{
    RecordFields::read(*this, obj);
}

void PathSafePosition::fromJson(const RecordJson::Object &obj)
{
    RecordFields::read(*this, obj);
}
