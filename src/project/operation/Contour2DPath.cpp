#include "operation/Contour2DPath.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<Contour2DPath> RecordFields::fields<Contour2DPath>()
{
    return contour2D<Contour2DPath>();
}

Contour2DPath::Contour2DPath() : Paths(PathType::kContour2D) {}

QJsonObject Contour2DPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void Contour2DPath::fromJson(const QJsonObject &obj)
{
    Paths::fromJson(obj);
    RecordFields::read(*this, obj);
}
