/*
 * Maps a machine type to and from JSON through one field table, and limits spindle speeds to what
 * the machine can run.
 */
#include "MachineInfo.h"

#include "internal/RecordFields.h"

#include <algorithm>
#include <cmath>

// The picture has no entry, which is what keeps it out of the JSON.
template <> FieldTable::Fields<MachineInfo> RecordFields::fields<MachineInfo>()
{
    using R = MachineInfo;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return {
        field<&R::id>(Key::id),
        field<&R::model>(Key::model),
        field<&R::company>(Key::company),
        field<&R::description>(Key::description),
        field<&R::range_x>(Key::range_x),
        field<&R::range_y>(Key::range_y),
        field<&R::range_z>(Key::range_z),
        field<&R::range_A_Diameter>(Key::range_A_Diameter),
        field<&R::range_A_Length>(Key::range_A_Length),
        field<&R::isATC>(Key::isATC),
        field<&R::ATC_Number>(Key::ATC_Number),
        field<&R::maxFeedRate>(Key::maxFeedRate),
        field<&R::maxRPM>(Key::maxRPM),
        field<&R::g_ID>(Key::g_ID),
        field<&R::lastUpdateDate>(Key::lastUpdateDate),
    };
}

QJsonObject MachineInfo::toJson() const
{
    QJsonObject obj;
    RecordFields::write(*this, obj);
    return obj;
}

void MachineInfo::writeJson(RecordJson::ObjectWriter &out) const
{
    RecordFields::write(*this, out);
}

void MachineInfo::fromJson(const QJsonObject &obj)
{
    RecordFields::read(*this, obj);
}

void MachineInfo::fromJson(const RecordJson::Object &obj)
{
    RecordFields::read(*this, obj);
}

int MachineInfo::spindleSpeedLimit() const
{
    // The range test comes before the cast, so the result is at least 1 and fits an int: 12000.7
    // gives 12000, while 0, NaN or 24000 give 20000.
    if (std::isfinite(maxRPM) && maxRPM >= 1.0 && maxRPM < double(kSpindleSpeedLimit))
        return int(maxRPM);
    return kSpindleSpeedLimit;
}

int MachineInfo::spindleSpeedWithin(int rpm) const
{
    // std::clamp needs its lower bound not above the upper one, which holds because the limit is
    // never below 1.
    return std::clamp(rpm, 1, spindleSpeedLimit());
}
