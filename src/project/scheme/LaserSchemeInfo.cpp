/*
 * Converts the two laser record lists to and from JSON through one field list shared by both
 * writers and both readers. The struct has no base record, so toJson starts from an empty object
 * and the readers pass straight to RecordFields::read.
 */
#include "scheme/LaserSchemeInfo.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<LaserSchemeInfo> RecordFields::fields<LaserSchemeInfo>()
{
    using R = LaserSchemeInfo;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return {
        field<&R::lstLaserVectorScheme>(Key::lstLaserVectorScheme),
        field<&R::lstLaserImageScheme>(Key::lstLaserImageScheme),
    };
}

QJsonObject LaserSchemeInfo::toJson() const
{
    QJsonObject obj;
    RecordFields::write(*this, obj);
    return obj;
}

void LaserSchemeInfo::writeJson(RecordJson::ObjectWriter &out) const
{
    RecordFields::write(*this, out);
}

void LaserSchemeInfo::fromJson(const QJsonObject &obj)
{
    RecordFields::read(*this, obj);
}

void LaserSchemeInfo::fromJson(const RecordJson::Object &obj)
{
    RecordFields::read(*this, obj);
}
