#include "Chamfer3DScheme.h"

namespace {
constexpr QLatin1String kBChamferDir = SchemeJson::key("bChamferDir");
constexpr QLatin1String kNModelObjCount = SchemeJson::key("nModelObjCount");
constexpr QLatin1String kNChooseType = SchemeJson::key("nChooseType");
constexpr QLatin1String kSelectModel = SchemeJson::key("selectModel");
constexpr QLatin1String kAlreadyChamfer = SchemeJson::key("alreadyChamfer");
constexpr QLatin1String kLstModelMeshID = SchemeJson::key("lstModelMeshID");
constexpr QLatin1String kLstContourMeshID = SchemeJson::key("lstContourMeshID");
constexpr QLatin1String kCutterID = SchemeJson::key("cutterID");
} // namespace

QJsonObject Chamfer3DScheme::toJson() const
{
    QJsonObject obj = BaseScheme::toJson();
    obj.insert(kBChamferDir, bChamferDir);
    obj.insert(kNModelObjCount, nModelObjCount);
    obj.insert(kNChooseType, nChooseType);
    obj.insert(kSelectModel, selectModel);
    obj.insert(kAlreadyChamfer, alreadyChamfer);
    obj.insert(kLstModelMeshID, SchemeJson::writeStringList(lstModelMeshID));
    obj.insert(kLstContourMeshID, SchemeJson::writeStringList(lstContourMeshID));
    obj.insert(SchemeKeys::kStepmeshFaceSelectionMap,
               faceSelectionMapToJson(stepmesh_face_selection_map));
    obj.insert(kCutterID, cutterID);
    return obj;
}

void Chamfer3DScheme::fromJson(const QJsonObject &obj)
{
    BaseScheme::fromJson(obj);
    bChamferDir = obj.value(kBChamferDir).toBool();
    nModelObjCount = obj.value(kNModelObjCount).toInt();
    nChooseType = obj.value(kNChooseType).toInt();
    selectModel = obj.value(kSelectModel).toBool();
    alreadyChamfer = obj.value(kAlreadyChamfer).toBool();
    lstModelMeshID = SchemeJson::readStringList(obj.value(kLstModelMeshID));
    lstContourMeshID = SchemeJson::readStringList(obj.value(kLstContourMeshID));
    stepmesh_face_selection_map =
        faceSelectionMapFromJson(obj.value(SchemeKeys::kStepmeshFaceSelectionMap));
    cutterID = obj.value(kCutterID).toString();
}
