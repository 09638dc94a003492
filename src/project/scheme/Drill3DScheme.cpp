#include "Drill3DScheme.h"

namespace {
constexpr QLatin1String kCutterID = SchemeJson::key("cutterID");
constexpr QLatin1String kDrillMethod = SchemeJson::key("drillMethod");
constexpr QLatin1String kSameDiameter = SchemeJson::key("sameDiameter");
constexpr QLatin1String kSameDepth = SchemeJson::key("sameDepth");
} // namespace

QJsonObject Drill3DScheme::toJson() const
{
    QJsonObject obj = BaseScheme::toJson();
    obj.insert(kCutterID, cutterID);
    obj.insert(kDrillMethod, drillMethod);
    obj.insert(kSameDiameter, sameDiameter);
    obj.insert(kSameDepth, sameDepth);
    obj.insert(SchemeKeys::kStepmeshFaceSelectionMap,
               faceSelectionMapToJson(stepmesh_face_selection_map));
    return obj;
}

void Drill3DScheme::fromJson(const QJsonObject &obj)
{
    BaseScheme::fromJson(obj);
    cutterID = obj.value(kCutterID).toString();
    drillMethod = obj.value(kDrillMethod).toString();
    sameDiameter = obj.value(kSameDiameter).toBool();
    sameDepth = obj.value(kSameDepth).toBool();
    stepmesh_face_selection_map =
        faceSelectionMapFromJson(obj.value(SchemeKeys::kStepmeshFaceSelectionMap));
}
