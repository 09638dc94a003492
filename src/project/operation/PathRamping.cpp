#include "operation/PathRamping.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<PathRamping> RecordFields::fields<PathRamping>()
{
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return {
        field<&PathRamping::useRamping>(Key::useRamping),
        // Qt's toInt() gives 0 for a number with a fraction, as the file format wants.
        field<&PathRamping::rampingType>(Key::rampingType),
        field<&PathRamping::angle>(Key::angle),
        field<&PathRamping::rampingZ>(Key::rampingZ),
        field<&PathRamping::rampingdistance>(Key::rampingdistance),
    };
}

QJsonObject PathRamping::toJson() const
{
    QJsonObject obj;
    RecordFields::write(*this, obj);
    return obj;
}

void PathRamping::writeJson(RecordJson::ObjectWriter &out) const
{
    RecordFields::write(*this, out);
}

void PathRamping::fromJson(const QJsonObject &obj)
{
    RecordFields::read(*this, obj);
}

void PathRamping::fromJson(const RecordJson::Object &obj)
{
    RecordFields::read(*this, obj);
}
