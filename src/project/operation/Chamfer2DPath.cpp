/*
 * Ties the 2D chamfer record to its stored form through one field table, which both writers and
 * both readers go through. Writing puts out the base class's members first and this record's
 * fields after them, whereas reading is a single readOperation call.
 */
#include "operation/Chamfer2DPath.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<Chamfer2DPath> RecordFields::fields<Chamfer2DPath>()
{
    using FieldTable::field;
    // A member missing from this joined list is neither written nor read.
    return FieldTable::join<Chamfer2DPath>({
        chamfer<Chamfer2DPath>(),
        {field<&Chamfer2DPath::groupid>(ProjectKeys::groupid)},
    });
}

Chamfer2DPath::Chamfer2DPath() : Paths(PathType::kChamfer2D) {}

Chamfer2DPath::Chamfer2DPath(ToBeRead read) : Paths(PathType::kChamfer2D, read) {}

QJsonObject Chamfer2DPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void Chamfer2DPath::writeJson(RecordJson::ObjectWriter &out) const
{
    Paths::writeJson(out);
    RecordFields::write(*this, out);
}

// Defined in this file, so only the two fromJson overloads below can instantiate it.
template <typename JsonObject> void Chamfer2DPath::readJson(const JsonObject &obj)
{
    RecordFields::readOperation(*this, obj);
}

void Chamfer2DPath::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void Chamfer2DPath::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
