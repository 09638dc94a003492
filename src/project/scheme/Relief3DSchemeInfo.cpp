/*
 * Converts the three relief record lists to and from JSON through a single field list. Each
 * element is a plain BaseScheme and the struct itself has no base, so there is no base step and no
 * shared readJson, just direct calls to RecordFields.
 */
#include "scheme/Relief3DSchemeInfo.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<Relief3DSchemeInfo> RecordFields::fields<Relief3DSchemeInfo>()
{
    using R = Relief3DSchemeInfo;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return {
        field<&R::lstRoughScheme>(Key::lstRoughScheme),
        field<&R::lstFineScheme>(Key::lstFineScheme),
        field<&R::lstContourScheme>(Key::lstContourScheme),
    };
}

QJsonObject Relief3DSchemeInfo::toJson() const
{
    QJsonObject obj;
    RecordFields::write(*this, obj);
    return obj;
}

void Relief3DSchemeInfo::writeJson(RecordJson::ObjectWriter &out) const
{
    RecordFields::write(*this, out);
}

void Relief3DSchemeInfo::fromJson(const QJsonObject &obj)
{
    RecordFields::read(*this, obj);
}

void Relief3DSchemeInfo::fromJson(const RecordJson::Object &obj)
{
    RecordFields::read(*this, obj);
}
