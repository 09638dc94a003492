/*
 * Converts the single four-axis relief record to and from JSON, with both writers and both readers
 * driven by one field list.
 */
#include "scheme/Relief4DSchemeInfo.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<Relief4DSchemeInfo> RecordFields::fields<Relief4DSchemeInfo>()
{
    using R = Relief4DSchemeInfo;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    // The two flags are listed without a read rule, unlike bEnableDrilling in Thread3DScheme. A
    // stored record without bAutoTab therefore ends up with false, although a newly made struct
    // holds true.
    return {
        field<&R::bEnableTailstock>(Key::bEnableTailstock),
        field<&R::bAutoTab>(Key::bAutoTab),
        field<&R::nSelectObjCount>(Key::nSelectObjCount),
        field<&R::dDiameter1>(Key::dDiameter1),
        field<&R::dDiameter2>(Key::dDiameter2),
        field<&R::dLength>(Key::dLength),
        field<&R::lstSelectMashID>(Key::lstSelectMashID),
        field<&R::lstRoughTools>(Key::lstRoughTools),
        field<&R::lstFineTools>(Key::lstFineTools),
    };
}

QJsonObject Relief4DSchemeInfo::toJson() const
{
    QJsonObject obj;
    RecordFields::write(*this, obj);
    return obj;
}

void Relief4DSchemeInfo::writeJson(RecordJson::ObjectWriter &out) const
{
    RecordFields::write(*this, out);
}

void Relief4DSchemeInfo::fromJson(const QJsonObject &obj)
{
    RecordFields::read(*this, obj);
}

void Relief4DSchemeInfo::fromJson(const RecordJson::Object &obj)
{
    RecordFields::read(*this, obj);
}
