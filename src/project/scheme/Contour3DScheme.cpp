#include "Contour3DScheme.h"

namespace {
constexpr QLatin1String kStartDepth = SchemeJson::key("startDepth");
constexpr QLatin1String kEndDepth = SchemeJson::key("endDepth");
constexpr QLatin1String kBAddSupportTab = SchemeJson::key("bAddSupportTab");
constexpr QLatin1String kCutThrough = SchemeJson::key("cutThrough");
constexpr QLatin1String kNModelObjCount = SchemeJson::key("nModelObjCount");
constexpr QLatin1String kNChooseType = SchemeJson::key("nChooseType");
constexpr QLatin1String kSelectModel = SchemeJson::key("selectModel");
constexpr QLatin1String kLstModelMeshID = SchemeJson::key("lstModelMeshID");
constexpr QLatin1String kLstContourMeshID = SchemeJson::key("lstContourMeshID");
constexpr QLatin1String kCutterID = SchemeJson::key("cutterID");
} // namespace

QJsonObject Contour3DScheme::toJson() const
{
    QJsonObject obj = BaseScheme::toJson();
    obj.insert(kStartDepth, startDepth);
    obj.insert(kEndDepth, endDepth);
    obj.insert(kBAddSupportTab, bAddSupportTab);
    obj.insert(kCutThrough, cutThrough);
    obj.insert(kNModelObjCount, nModelObjCount);
    obj.insert(kNChooseType, nChooseType);
    obj.insert(kSelectModel, selectModel);
    obj.insert(kLstModelMeshID, SchemeJson::writeStringList(lstModelMeshID));
    obj.insert(kLstContourMeshID, SchemeJson::writeStringList(lstContourMeshID));
    obj.insert(SchemeKeys::kStepmeshFaceSelectionMap,
               faceSelectionMapToJson(stepmesh_face_selection_map));
    obj.insert(kCutterID, cutterID);
    return obj;
}

void Contour3DScheme::fromJson(const QJsonObject &obj)
{
    BaseScheme::fromJson(obj);
    startDepth = obj.value(kStartDepth).toDouble();
    endDepth = obj.value(kEndDepth).toDouble();
    bAddSupportTab = obj.value(kBAddSupportTab).toBool();
    cutThrough = obj.contains(kCutThrough) ? obj.value(kCutThrough).toBool() : true;
    nModelObjCount = obj.value(kNModelObjCount).toInt();
    nChooseType = obj.value(kNChooseType).toInt();
    selectModel = obj.value(kSelectModel).toBool();
    lstModelMeshID = SchemeJson::readStringList(obj.value(kLstModelMeshID));
    lstContourMeshID = SchemeJson::readStringList(obj.value(kLstContourMeshID));
    stepmesh_face_selection_map =
        faceSelectionMapFromJson(obj.value(SchemeKeys::kStepmeshFaceSelectionMap));
    cutterID = obj.value(kCutterID).toString();
}
