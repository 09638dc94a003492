#include "operation/VCarvePath.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<VCarvePath> RecordFields::fields<VCarvePath>()
{
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return FieldTable::join<VCarvePath>({
        {field<&VCarvePath::enableclear>(Key::enableclear)},
        clearing<VCarvePath>(),
        pocketOrder<VCarvePath>(),
        {field<&VCarvePath::maxDepth>(Key::maxDepth)},
    });
}

VCarvePath::VCarvePath() : Paths(PathType::kVCarve) {}

VCarvePath::VCarvePath(ToBeRead read) : Paths(PathType::kVCarve, read) {}

QJsonObject VCarvePath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void VCarvePath::writeJson(RecordJson::ObjectWriter &out) const
{
    Paths::writeJson(out);
    RecordFields::write(*this, out);
}

template <typename JsonObject> void VCarvePath::readJson(const JsonObject &obj)
{
    RecordFields::readOperation(*this, obj);
}

void VCarvePath::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void VCarvePath::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}

std::unique_ptr<Paths> VCarvePath::duplicate() const
{
    return std::unique_ptr<Paths>(new VCarvePath(*this));
}
