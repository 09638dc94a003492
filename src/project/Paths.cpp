#include "Paths.h"

#include <QJsonValue>

#include <array>

namespace {

const QString kKeyId = QStringLiteral("id");
const QString kKeyType = QStringLiteral("type");
const QString kKeyRotationV4D = QStringLiteral("rotationV4D");
const QString kKeyPocketStrategy = QStringLiteral("pocket_strategy");

const char *const kRotationV4DPath = "RotationV4DPath";
const char *const kRotationVReliefPath = "RotationVReliefPath";
constexpr int kSharedRotationType = 15;

// Record kind per type code; the shared code 15 is resolved by kindNameForJson().
const std::array<const char *, Paths::kLastType + 1> kKindNames = {
    "Pocket2DPath",    "Contour2DPath",     "Drill2DPath",   "LaserImagePath",
    "LaserVectorPath", "VCarvePath",        "Relief3DPath",  "Pocket3DPath",
    "Contour3DPath",   "Thread2DPath",      "Drill3DPath",   "RotationReliefPath",
    "Thread3DPath",    "Chamfer2DPath",     "Chamfer3DPath", kRotationV4DPath,
    "VToolPath",       "TangentialCutPath",
};

// The code whose value equals the stored "type", or -1. Only JSON numbers count,
// so "3" (a string) or 2.5 name no kind.
int storedTypeCode(const QJsonObject &obj)
{
    const QJsonValue value = obj.value(kKeyType);
    if (!value.isDouble())
        return -1;
    const double number = value.toDouble();
    for (int code = Paths::kFirstType; code <= Paths::kLastType; ++code) {
        if (number == code)
            return code;
    }
    return -1;
}

} // namespace

Paths::~Paths() = default;

QJsonObject Paths::toJson() const
{
    QJsonObject obj = objStored;
    obj.insert(kKeyId, QString::fromStdString(id));
    obj.insert(kKeyType, type);
    return obj;
}

void Paths::fromJson(const QJsonObject &obj)
{
    objStored = obj;
    id = obj.value(kKeyId).toString().toUtf8().toStdString();
    type = obj.value(kKeyType).toInt();
}

std::unique_ptr<Paths> Paths::clone() const
{
    return std::unique_ptr<Paths>(new Paths(*this));
}

int Paths::getType() const
{
    return type;
}

std::string Paths::getId() const
{
    return id;
}

void Paths::setId(std::string newId)
{
    id = std::move(newId);
}

bool Paths::isKnownType(int code)
{
    return code >= kFirstType && code <= kLastType;
}

QString Paths::kindNameForJson(const QJsonObject &obj)
{
    const int code = storedTypeCode(obj);
    if (code < 0)
        return {};
    if (code == kSharedRotationType) {
        if (obj.value(kKeyRotationV4D).toBool())
            return QString::fromLatin1(kRotationV4DPath);
        if (obj.contains(kKeyPocketStrategy))
            return QString::fromLatin1(kRotationVReliefPath);
        return QString::fromLatin1(kRotationV4DPath);
    }
    return QString::fromLatin1(kKindNames[static_cast<std::size_t>(code)]);
}

std::unique_ptr<Paths> Paths::createFromJson(const QJsonObject &obj)
{
    // Every kind is the generic record for now; the per-kind classes will be
    // chosen here by kindNameForJson().
    if (kindNameForJson(obj).isEmpty())
        return nullptr;
    auto record = std::make_unique<Paths>();
    record->fromJson(obj);
    return record;
}
