/*
 * Converts holding tabs to and from JSON, one at a time or as a list. A single field table drives
 * both directions and both JSON back ends, so a tab written here is read back under the same keys.
 * A tab has no base record, so its object holds the table's keys and nothing else.
 */
#include "operation/SupportTabInfo.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<SupportTabInfo> RecordFields::fields<SupportTabInfo>()
{
    using FieldTable::field;
    namespace Key = ProjectKeys;
    // Each row ties a member to its key. A member without a row is lost on saving, and a row with
    // the wrong key still compiles, so check the pairs when editing the x, y and z runs.
    return {
        field<&SupportTabInfo::shape>(Key::shape),
        field<&SupportTabInfo::type>(Key::type),
        field<&SupportTabInfo::distancenum>(Key::distancenum),
        field<&SupportTabInfo::length>(Key::length),
        field<&SupportTabInfo::width>(Key::width),
        field<&SupportTabInfo::positionx>(Key::positionx),
        field<&SupportTabInfo::positiony>(Key::positiony),
        field<&SupportTabInfo::positionz>(Key::positionz),
        field<&SupportTabInfo::lineseg_startx>(Key::lineseg_startx),
        field<&SupportTabInfo::lineseg_starty>(Key::lineseg_starty),
        field<&SupportTabInfo::lineseg_startz>(Key::lineseg_startz),
        field<&SupportTabInfo::lineseg_endx>(Key::lineseg_endx),
        field<&SupportTabInfo::lineseg_endy>(Key::lineseg_endy),
        field<&SupportTabInfo::lineseg_endz>(Key::lineseg_endz),
        field<&SupportTabInfo::intersect_pointx>(Key::intersect_pointx),
        field<&SupportTabInfo::intersect_pointy>(Key::intersect_pointy),
        field<&SupportTabInfo::intersect_pointz>(Key::intersect_pointz),
        field<&SupportTabInfo::normalx>(Key::normalx),
        field<&SupportTabInfo::normaly>(Key::normaly),
        field<&SupportTabInfo::normalz>(Key::normalz),
        field<&SupportTabInfo::idmesh>(Key::idmesh),
        field<&SupportTabInfo::mesh_uuid>(Key::mesh_uuid),
    };
}

QJsonObject SupportTabInfo::toJson() const
{
    QJsonObject obj;
    RecordFields::write(*this, obj);
    return obj;
}

void SupportTabInfo::writeJson(RecordJson::ObjectWriter &out) const
{
    RecordFields::write(*this, out);
}

void SupportTabInfo::fromJson(const QJsonObject &obj)
{
    RecordFields::read(*this, obj);
}

void SupportTabInfo::fromJson(const RecordJson::Object &obj)
{
    RecordFields::read(*this, obj);
}

QJsonArray supportTabListToJson(const std::vector<SupportTabInfo> &tabs)
{
    // The conversion yields a generic JSON value, which toArray() unwraps; an empty vector gives
    // an empty array.
    return FieldTable::toValue(tabs).toArray();
}

std::vector<SupportTabInfo> supportTabListFromJson(const QJsonValue &value)
{
    // Starts empty, so a value that yields no tabs returns an empty list.
    std::vector<SupportTabInfo> tabs;
    FieldTable::fromValue(value, tabs);
    return tabs;
}
