#include "Pocket3DScheme.h"

namespace {
constexpr QLatin1String kCutterID = SchemeJson::key("cutterID");
constexpr QLatin1String kSmallHoleCutterID = SchemeJson::key("smallHoleCutterID");
constexpr QLatin1String kMinCornerRadius = SchemeJson::key("minCornerRadius");
} // namespace

QJsonObject Pocket3DScheme::toJson() const
{
    QJsonObject obj = BaseScheme::toJson();
    obj.insert(kCutterID, cutterID);
    obj.insert(kSmallHoleCutterID, smallHoleCutterID);
    obj.insert(kMinCornerRadius, static_cast<double>(minCornerRadius));
    obj.insert(SchemeKeys::kStepmeshFaceSelectionMap,
               faceSelectionMapToJson(stepmesh_face_selection_map));
    return obj;
}

void Pocket3DScheme::fromJson(const QJsonObject &obj)
{
    BaseScheme::fromJson(obj);
    cutterID = obj.value(kCutterID).toString();
    smallHoleCutterID = obj.value(kSmallHoleCutterID).toString();
    minCornerRadius = SchemeJson::readMeasure(obj, kMinCornerRadius);
    stepmesh_face_selection_map =
        faceSelectionMapFromJson(obj.value(SchemeKeys::kStepmeshFaceSelectionMap));
}
