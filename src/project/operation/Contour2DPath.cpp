#include "operation/Contour2DPath.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<Contour2DPath> RecordFields::fields<Contour2DPath>()
{
    return contour2D<Contour2DPath>();
}

Contour2DPath::Contour2DPath() : Paths(PathType::kContour2D) {}

Contour2DPath::Contour2DPath(ToBeRead read) : Paths(PathType::kContour2D, read) {}

QJsonObject Contour2DPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void Contour2DPath::writeJson(RecordJson::ObjectWriter &out) const
{
    Paths::writeJson(out);
    RecordFields::write(*this, out);
}

template <typename JsonObject> void Contour2DPath::readJson(const JsonObject &obj)
{
    RecordFields::readOperation(*this, obj);
}

void Contour2DPath::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void Contour2DPath::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
