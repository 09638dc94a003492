/*
 * Saves and loads the rotary relief parameters through one field table that serves both JSON
 * writers and both readers. Writing puts the base record out first and then adds the table's
 * fields; reading goes through RecordFields::readOperation().
 */
#include "operation/RotationVReliefPath.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<RotationVReliefPath> RecordFields::fields<RotationVReliefPath>()
{
    using FieldTable::field;
    // Joins the shared relief and clearing groups with the one field listed here. A new stored
    // member needs an entry in one of these parts, or it is neither written nor read.
    return FieldTable::join<RotationVReliefPath>({
        relief<RotationVReliefPath>(),
        clearing<RotationVReliefPath>(),
        {field<&RotationVReliefPath::toolcontainment>(ProjectKeys::toolcontainment)},
    });
}

RotationVReliefPath::RotationVReliefPath() : Paths(PathType::kRotation4D) {}

RotationVReliefPath::RotationVReliefPath(ToBeRead read) : Paths(PathType::kRotation4D, read) {}

QJsonObject RotationVReliefPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void RotationVReliefPath::writeJson(RecordJson::ObjectWriter &out) const
{
    Paths::writeJson(out);
    RecordFields::write(*this, out);
}

template <typename JsonObject> void RotationVReliefPath::readJson(const JsonObject &obj)
{
    RecordFields::readOperation(*this, obj);
}

void RotationVReliefPath::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void RotationVReliefPath::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}

std::unique_ptr<Paths> RotationVReliefPath::duplicate() const
{
    return std::unique_ptr<Paths>(new RotationVReliefPath(*this));
}
