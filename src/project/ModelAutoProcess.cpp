/*
 * Maps the automatic import switches to and from JSON, with one field table serving both writers
 * and both readers.
 */
#include "ModelAutoProcess.h"

#include "internal/RecordFields.h"

// Each switch has its own key and is stored independently. A new switch needs an entry here, or
// its setting is lost on save.
template <> FieldTable::Fields<ModelAutoProcess> RecordFields::fields<ModelAutoProcess>()
{
    using R = ModelAutoProcess;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return {
        field<&R::bAutoScale>(Key::bAutoScale),
        field<&R::bAutoRotate>(Key::bAutoRotate),
        field<&R::bAutoAlign>(Key::bAutoAlign),
        field<&R::bAutoAlign2D>(Key::bAutoAlign2D),
    };
}

QJsonObject ModelAutoProcess::toJson() const
{
    QJsonObject obj;
    RecordFields::write(*this, obj);
    return obj;
}

void ModelAutoProcess::writeJson(RecordJson::ObjectWriter &out) const
{
    RecordFields::write(*this, out);
}

void ModelAutoProcess::fromJson(const QJsonObject &obj)
{
    RecordFields::read(*this, obj);
}

void ModelAutoProcess::fromJson(const RecordJson::Object &obj)
{
    RecordFields::read(*this, obj);
}
