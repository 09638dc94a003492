#include "operation/LaserImagePath.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<LaserImagePath> RecordFields::fields<LaserImagePath>()
{
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return FieldTable::join<LaserImagePath>({
        laser<LaserImagePath>(),
        {
            field<&LaserImagePath::forward>(Key::forward),
            field<&LaserImagePath::branches>(Key::branches),
            field<&LaserImagePath::dpi>(Key::dpi),
        },
    });
}

LaserImagePath::LaserImagePath() : Paths(PathType::kLaserImage) {}

LaserImagePath::LaserImagePath(ToBeRead read) : Paths(PathType::kLaserImage, read) {}

QJsonObject LaserImagePath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void LaserImagePath::writeJson(RecordJson::ObjectWriter &out) const
{
    Paths::writeJson(out);
    RecordFields::write(*this, out);
}

template <typename JsonObject> void LaserImagePath::readJson(const JsonObject &obj)
{
    RecordFields::readOperation(*this, obj);
}

void LaserImagePath::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void LaserImagePath::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
