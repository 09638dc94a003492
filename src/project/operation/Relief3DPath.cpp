#include "operation/Relief3DPath.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<Relief3DPath> RecordFields::fields<Relief3DPath>()
{
    using FieldTable::field;
    return FieldTable::join<Relief3DPath>({
        relief<Relief3DPath>(),
        {field<&Relief3DPath::lstSideAllowance>(ProjectKeys::lstSideAllowance)},
        clearing<Relief3DPath>(),
        {field<&Relief3DPath::toolcontainment>(ProjectKeys::toolcontainment)},
    });
}

Relief3DPath::Relief3DPath() : Paths(PathType::kRelief3D) {}

Relief3DPath::Relief3DPath(ToBeRead read) : Paths(PathType::kRelief3D, read) {}

QJsonObject Relief3DPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void Relief3DPath::writeJson(RecordJson::ObjectWriter &out) const
{
    Paths::writeJson(out);
    RecordFields::write(*this, out);
}

template <typename JsonObject> void Relief3DPath::readJson(const JsonObject &obj)
{
    RecordFields::readOperation(*this, obj);
}

void Relief3DPath::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void Relief3DPath::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
