#include "operation/PathDepth.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<PathDepth> RecordFields::fields<PathDepth>()
{
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return {
        field<&PathDepth::startDepth>(Key::startDepth),
        field<&PathDepth::endDepth>(Key::endDepth),
        field<&PathDepth::enablelastlayer>(Key::enablelastlayer),
        field<&PathDepth::finishStepDown>(Key::finishStepDown),
    };
}

QJsonObject PathDepth::toJson() const
{
    QJsonObject obj;
    RecordFields::write(*this, obj);
    return obj;
}

void PathDepth::writeJson(RecordJson::ObjectWriter &out) const
{
    RecordFields::write(*this, out);
}

void PathDepth::fromJson(const QJsonObject &obj)
{
    RecordFields::read(*this, obj);
}

void PathDepth::fromJson(const RecordJson::Object &obj)
{
    RecordFields::read(*this, obj);
}
