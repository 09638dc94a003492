#include "operation/LaserVectorPath.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<LaserVectorPath> RecordFields::fields<LaserVectorPath>()
{
    using FieldTable::Absent;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return FieldTable::join<LaserVectorPath>({
        laser<LaserVectorPath>(),
        {
            field<&LaserVectorPath::lasermode>(Key::lasermode),
            // Without the key the value stays (or comes from the older key below).
            field<&LaserVectorPath::fIndentDistance>(Key::fIndentDistance, Absent::KeepMember),
            field<&LaserVectorPath::linesperinch>(Key::linesperinch),
        },
    });
}

LaserVectorPath::LaserVectorPath() : Paths(PathType::kLaserVector) {}

LaserVectorPath::LaserVectorPath(ToBeRead read) : Paths(PathType::kLaserVector, read) {}

QJsonObject LaserVectorPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void LaserVectorPath::writeJson(RecordJson::ObjectWriter &out) const
{
    Paths::writeJson(out);
    RecordFields::write(*this, out);
}

template <typename JsonObject> void LaserVectorPath::readJson(const JsonObject &obj)
{
    RecordFields::readOperation(*this, obj);
    // Misspelt key of older files, a flag there: read as 1 mm when true.
    if (!obj.contains(ProjectKeys::fIndentDistance) && obj.contains(ProjectKeys::indentdisatance))
        fIndentDistance = obj.value(ProjectKeys::indentdisatance).toBool() ? 1.0f : 0.0f;
}

void LaserVectorPath::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void LaserVectorPath::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
