#include "operation/Drill2DPath.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<Drill2DPath> RecordFields::fields<Drill2DPath>()
{
    return drill<Drill2DPath>();
}

Drill2DPath::Drill2DPath() : Paths(PathType::kDrill2D) {}

Drill2DPath::Drill2DPath(ToBeRead read) : Paths(PathType::kDrill2D, read) {}

QJsonObject Drill2DPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void Drill2DPath::writeJson(RecordJson::ObjectWriter &out) const
{
    Paths::writeJson(out);
    RecordFields::write(*this, out);
}

template <typename JsonObject> void Drill2DPath::readJson(const JsonObject &obj)
{
    RecordFields::readOperation(*this, obj);
}

void Drill2DPath::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void Drill2DPath::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
