#include "operation/RotationReliefPath.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<RotationReliefPath> RecordFields::fields<RotationReliefPath>()
{
    using FieldTable::Absent;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return FieldTable::join<RotationReliefPath>({
        relief<RotationReliefPath>(),
        {
            field<&RotationReliefPath::lstSideAllowance>(Key::lstSideAllowance),
            field<&RotationReliefPath::Ramping_clear>(Key::Ramping_clear),
            field<&RotationReliefPath::haveTailTop>(Key::haveTailTop),
            // Without its key the shape stays what the four-axis stock gave.
            field<&RotationReliefPath::bIsSquareStockShape>(Key::bIsSquareStockShape,
                                                            Absent::KeepMember),
        },
    });
}

RotationReliefPath::RotationReliefPath() : Paths(PathType::kRotationRelief) {}

RotationReliefPath::RotationReliefPath(ToBeRead read) : Paths(PathType::kRotationRelief, read) {}

QJsonObject RotationReliefPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void RotationReliefPath::writeJson(RecordJson::ObjectWriter &out) const
{
    Paths::writeJson(out);
    RecordFields::write(*this, out);
}

template <typename JsonObject> void RotationReliefPath::readJson(const JsonObject &obj)
{
    RecordFields::readOperation(*this, obj);
}

void RotationReliefPath::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void RotationReliefPath::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
