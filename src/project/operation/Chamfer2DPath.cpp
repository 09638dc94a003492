#include "operation/Chamfer2DPath.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<Chamfer2DPath> RecordFields::fields<Chamfer2DPath>()
{
    using FieldTable::field;
    return FieldTable::join<Chamfer2DPath>({
        chamfer<Chamfer2DPath>(),
        {field<&Chamfer2DPath::groupid>(ProjectKeys::groupid)},
    });
}

Chamfer2DPath::Chamfer2DPath() : Paths(PathType::kChamfer2D) {}

QJsonObject Chamfer2DPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void Chamfer2DPath::fromJson(const QJsonObject &obj)
{
    Paths::fromJson(obj);
    RecordFields::read(*this, obj);
}
