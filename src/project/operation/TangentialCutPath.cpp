/*
 * Saves and loads a tangential cut by adding the shared 2D contour fields to the base record. The
 * same table serves writing and reading for both JSON back ends.
 */
#include "operation/TangentialCutPath.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<TangentialCutPath> RecordFields::fields<TangentialCutPath>()
{
    // Nothing is added to the shared contour table, so a new member of this class is not stored
    // until an entry for it is joined in here.
    return contour2D<TangentialCutPath>();
}

TangentialCutPath::TangentialCutPath() : Paths(PathType::kTangentialCut) {}

TangentialCutPath::TangentialCutPath(ToBeRead read) : Paths(PathType::kTangentialCut, read) {}

QJsonObject TangentialCutPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void TangentialCutPath::writeJson(RecordJson::ObjectWriter &out) const
{
    Paths::writeJson(out);
    RecordFields::write(*this, out);
}

template <typename JsonObject> void TangentialCutPath::readJson(const JsonObject &obj)
{
    RecordFields::readOperation(*this, obj);
}

void TangentialCutPath::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void TangentialCutPath::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}

std::unique_ptr<Paths> TangentialCutPath::duplicate() const
{
    return std::unique_ptr<Paths>(new TangentialCutPath(*this));
}
