/*
 * Maps the model's size and required cut depth to and from JSON through one shared field table.
 */
#include "ModelInfo.h"

#include "internal/RecordFields.h"

// The members are floats, so a size such as 0.1 appears in JSON as about 0.100000001 after
// widening, and reading narrows it again.
template <> FieldTable::Fields<ModelInfo> RecordFields::fields<ModelInfo>()
{
    using R = ModelInfo;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return {
        field<&R::modelLength>(Key::modelLength),
        field<&R::modelWidth>(Key::modelWidth),
        field<&R::modelHeight>(Key::modelHeight),
        field<&R::requiredCutDepth>(Key::requiredCutDepth),
    };
}

QJsonObject ModelInfo::toJson() const
{
    QJsonObject obj;
    RecordFields::write(*this, obj);
    return obj;
}

void ModelInfo::writeJson(RecordJson::ObjectWriter &out) const
{
    RecordFields::write(*this, out);
}

void ModelInfo::fromJson(const QJsonObject &obj)
{
    RecordFields::read(*this, obj);
}

void ModelInfo::fromJson(const RecordJson::Object &obj)
{
    RecordFields::read(*this, obj);
}
