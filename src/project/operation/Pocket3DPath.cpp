#include "operation/Pocket3DPath.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<Pocket3DPath> RecordFields::fields<Pocket3DPath>()
{
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return FieldTable::join<Pocket3DPath>({
        // "enablestartpoition" and "finshing" are spelt so in every stored 3D pocket.
        {field<&Pocket3DPath::enablestartpoition>(Key::enablestartpoition)},
        clearing<Pocket3DPath>(),
        pocketOrder<Pocket3DPath>(),
        {
            field<&Pocket3DPath::toolcontainment>(Key::toolcontainment),
            field<&Pocket3DPath::radial_allowance>(Key::radial_allowance),
            field<&Pocket3DPath::axial_allowance>(Key::axial_allowance),
            field<&Pocket3DPath::finshing>(Key::finshing),
        },
    });
}

Pocket3DPath::Pocket3DPath() : Paths(PathType::kPocket3D) {}

Pocket3DPath::Pocket3DPath(ToBeRead read) : Paths(PathType::kPocket3D, read) {}

QJsonObject Pocket3DPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void Pocket3DPath::writeJson(RecordJson::ObjectWriter &out) const
{
    Paths::writeJson(out);
    RecordFields::write(*this, out);
}

template <typename JsonObject> void Pocket3DPath::readJson(const JsonObject &obj)
{
    RecordFields::readOperation(*this, obj);
}

void Pocket3DPath::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void Pocket3DPath::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
