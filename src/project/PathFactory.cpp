// Which record class a stored operation object describes, and making it.

#include "Paths.h"
#include "operation/Chamfer2DPath.h"
#include "operation/Chamfer3DPath.h"
#include "operation/Contour2DPath.h"
#include "operation/Contour3DPath.h"
#include "operation/Drill2DPath.h"
#include "operation/Drill3DPath.h"
#include "operation/LaserImagePath.h"
#include "operation/LaserVectorPath.h"
#include "operation/Pocket2DPath.h"
#include "operation/Pocket3DPath.h"
#include "operation/Relief3DPath.h"
#include "operation/RotationReliefPath.h"
#include "operation/RotationV4DPath.h"
#include "operation/RotationVReliefPath.h"
#include "operation/TangentialCutPath.h"
#include "operation/Thread2DPath.h"
#include "operation/Thread3DPath.h"
#include "operation/VCarvePath.h"
#include "operation/VToolPath.h"
#include "internal/ProjectKeys.h"
#include "internal/RecordJson.h"

#include <QJsonValue>

#include <array>

namespace {

// A record about to be read whole takes its stored id instead of drawing one.
enum class Made
{
    // Uses the record's default constructor, for a new operation that has no stored id.
    Fresh,
    ToBeRead
};

using Maker = std::unique_ptr<Paths> (*)(Made);

// One instance per record class gives them all the same signature, so the table below can hold
// them as plain function pointers.
template <typename Record> std::unique_ptr<Paths> make(Made made)
{
    if (made == Made::ToBeRead)
        return std::make_unique<Record>(Paths::ToBeRead());
    return std::make_unique<Record>();
}

// The name and maker of a record class sit together, so the reported name and the class created
// come from the same entry.
struct Kind
{
    const char *name;
    Maker maker;
};

// Record class per type code; the shared code 15 is resolved by the stored keys.
const std::array<Kind, Paths::kLastType + 1> kKinds = {{
    {"Pocket2DPath", &make<Pocket2DPath>},
    {"Contour2DPath", &make<Contour2DPath>},
    {"Drill2DPath", &make<Drill2DPath>},
    {"LaserImagePath", &make<LaserImagePath>},
    {"LaserVectorPath", &make<LaserVectorPath>},
    {"VCarvePath", &make<VCarvePath>},
    {"Relief3DPath", &make<Relief3DPath>},
    {"Pocket3DPath", &make<Pocket3DPath>},
    {"Contour3DPath", &make<Contour3DPath>},
    {"Thread2DPath", &make<Thread2DPath>},
    {"Drill3DPath", &make<Drill3DPath>},
    {"RotationReliefPath", &make<RotationReliefPath>},
    {"Thread3DPath", &make<Thread3DPath>},
    {"Chamfer2DPath", &make<Chamfer2DPath>},
    {"Chamfer3DPath", &make<Chamfer3DPath>},
    {"RotationV4DPath", &make<RotationV4DPath>},
    {"VToolPath", &make<VToolPath>},
    {"TangentialCutPath", &make<TangentialCutPath>},
}};
// Kept outside the table because its type code is already taken there by RotationV4DPath.
const Kind kRotationVRelief = {"RotationVReliefPath", &make<RotationVReliefPath>};

// The code whose value equals the stored "type", or -1. Only JSON numbers
// count, so "3" (a string) or 2.5 name no kind.
template <typename JsonObject> int storedTypeCode(const JsonObject &obj)
{
    const auto value = obj.value(ProjectKeys::type);
    if (!value.isDouble())
        return -1;
    const double number = value.toDouble();
    for (int code = Paths::kFirstType; code <= Paths::kLastType; ++code) {
        // Comparing as doubles avoids casting a stored number first: 2.5 would truncate to 2 and
        // pass as a known code, and a huge value would not fit an int.
        if (number == code)
            return code;
    }
    return -1;
}

template <typename JsonObject> const Kind *kindForJson(const JsonObject &obj)
{
    const int code = storedTypeCode(obj);
    if (code < 0)
        return nullptr;
    // The relief class is chosen only when the V4D flag is not true and a pocket strategy key is
    // present. With the flag true, or with neither key, the record falls through to
    // RotationV4DPath.
    if (code == PathType::kRotation4D && !obj.value(ProjectKeys::rotationV4D).toBool() &&
        obj.contains(ProjectKeys::pocket_strategy))
        return &kRotationVRelief;
    // The code doubles as the index, so the table must stay in type code order.
    return &kKinds[std::size_t(code)];
}

} // namespace

bool Paths::isKnownType(int type)
{
    return type >= kFirstType && type <= kLastType;
}

QString Paths::kindNameForJson(const QJsonObject &obj)
{
    const Kind *kind = kindForJson(obj);
    // An empty name means the stored type matches no known kind.
    return kind ? QString::fromLatin1(kind->name) : QString();
}

namespace {

// Returns null for an unknown kind, so callers must check the result before using it. Otherwise
// the record is made without a new id and filled from the same object that chose its class.
template <typename JsonObject> std::unique_ptr<Paths> createRecord(const JsonObject &obj)
{
    const Kind *kind = kindForJson(obj);
    if (!kind)
        return nullptr;
    std::unique_ptr<Paths> record = kind->maker(Made::ToBeRead);
    record->fromJson(obj);
    return record;
}

} // namespace

std::unique_ptr<Paths> Paths::createFromJson(const QJsonObject &obj)
{
    return createRecord(obj);
}

std::unique_ptr<Paths> Paths::createFromJson(const RecordJson::Object &obj)
{
    return createRecord(obj);
}

// With no stored keys to look at, the shared four-axis code gives RotationV4DPath here;
// RotationVReliefPath is reached only through createFromJson. An unknown type gives null.
std::unique_ptr<Paths> Paths::createForType(int type)
{
    if (!isKnownType(type))
        return nullptr;
    return kKinds[std::size_t(type)].maker(Made::Fresh);
}
