#include "operation/Pocket2DPath.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<Pocket2DPath> RecordFields::fields<Pocket2DPath>()
{
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return FieldTable::join<Pocket2DPath>({
        {
            field<&Pocket2DPath::enablestartposition>(Key::enablestartposition),
            field<&Pocket2DPath::spiral>(Key::spiral),
        },
        clearing<Pocket2DPath>(),
        pocketOrder<Pocket2DPath>(),
    });
}

Pocket2DPath::Pocket2DPath() : Paths(PathType::kPocket2D) {}

Pocket2DPath::Pocket2DPath(ToBeRead read) : Paths(PathType::kPocket2D, read) {}

QJsonObject Pocket2DPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void Pocket2DPath::writeJson(RecordJson::ObjectWriter &out) const
{
    Paths::writeJson(out);
    RecordFields::write(*this, out);
}

template <typename JsonObject> void Pocket2DPath::readJson(const JsonObject &obj)
{
    RecordFields::readOperation(*this, obj);
}

void Pocket2DPath::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void Pocket2DPath::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
