#include "Thread3DScheme.h"

namespace {
constexpr QLatin1String kBEnableDrilling = SchemeJson::key("bEnableDrilling");
constexpr QLatin1String kBDrillMethod = SchemeJson::key("bDrillMethod");
constexpr QLatin1String kSameDiameter = SchemeJson::key("sameDiameter");
constexpr QLatin1String kSameDepth = SchemeJson::key("sameDepth");
constexpr QLatin1String kCutterID = SchemeJson::key("cutterID");
constexpr QLatin1String kDrillID = SchemeJson::key("drillID");
} // namespace

QJsonObject Thread3DScheme::toJson() const
{
    QJsonObject obj = BaseScheme::toJson();
    obj.insert(kBEnableDrilling, bEnableDrilling);
    obj.insert(kBDrillMethod, bDrillMethod);
    obj.insert(kSameDiameter, sameDiameter);
    obj.insert(kSameDepth, sameDepth);
    obj.insert(kCutterID, cutterID);
    obj.insert(kDrillID, drillID.trimmed());
    obj.insert(SchemeKeys::kStepmeshFaceSelectionMap,
               faceSelectionMapToJson(stepmesh_face_selection_map));
    return obj;
}

void Thread3DScheme::fromJson(const QJsonObject &obj)
{
    BaseScheme::fromJson(obj);
    // Drilling is on unless the record says false in so many words.
    bEnableDrilling = obj.value(kBEnableDrilling).toBool(true);
    bDrillMethod = obj.value(kBDrillMethod).toBool();
    sameDiameter = obj.value(kSameDiameter).toBool();
    sameDepth = obj.value(kSameDepth).toBool();
    cutterID = obj.value(kCutterID).toString();
    drillID = obj.value(kDrillID).toString().trimmed();
    stepmesh_face_selection_map =
        faceSelectionMapFromJson(obj.value(SchemeKeys::kStepmeshFaceSelectionMap));
}
