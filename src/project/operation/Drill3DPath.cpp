#include "operation/Drill3DPath.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<Drill3DPath> RecordFields::fields<Drill3DPath>()
{
    using FieldTable::field;
    return FieldTable::join<Drill3DPath>({
        {field<&Drill3DPath::offset>(ProjectKeys::offset)},
        drill<Drill3DPath>(),
    });
}

Drill3DPath::Drill3DPath() : Paths(PathType::kDrill3D) {}

Drill3DPath::Drill3DPath(ToBeRead read) : Paths(PathType::kDrill3D, read) {}

QJsonObject Drill3DPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void Drill3DPath::writeJson(RecordJson::ObjectWriter &out) const
{
    Paths::writeJson(out);
    RecordFields::write(*this, out);
}

template <typename JsonObject> void Drill3DPath::readJson(const JsonObject &obj)
{
    RecordFields::readOperation(*this, obj);
}

void Drill3DPath::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void Drill3DPath::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
