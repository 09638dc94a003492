#include "Chamfer3DPath.h"

#include "../internal/JsonLists.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {
const QLatin1String kChamferTipOffset("chamferTipOffset");
const QLatin1String kAlreadyChamfer("alreadyChamfer");
const QLatin1String kChamferClearance("chamferClearance");
const QLatin1String kContourPosition("contourPosition");
const QLatin1String kWorkDirection("workDirection");
const QLatin1String kPathOrder("pathOrder");
const QLatin1String kEnableStartPosition("bEnableStartPosition");
const QLatin1String kContourMeshIds("lstContourMeshID");
const QLatin1String kModelMeshIds("lstModelMeshID");
const QLatin1String kModelObjCount("nModelObjCount");
const QLatin1String kSelectModel("selectModel");
constexpr int kTypeCode = 14;

} // namespace

Chamfer3DPath::Chamfer3DPath() : Paths(kTypeCode) {}

Chamfer3DPath::Chamfer3DPath(const Chamfer3DPath &other)
    : Paths(other), chamferTipOffset(other.chamferTipOffset), alreadyChamfer(other.alreadyChamfer),
      chamferClearance(other.chamferClearance), selectModel(other.selectModel),
      appliedFromDialog(false), sceneNameLists(other.sceneNameLists),
      contourPosition(other.contourPosition), workDirection(other.workDirection),
      pathOrder(other.pathOrder), bEnableStartPosition(other.bEnableStartPosition),
      lstContourMeshID(other.lstContourMeshID), lstModelMeshID(other.lstModelMeshID),
      nModelObjCount(other.nModelObjCount), chooseType(other.chooseType)
{
}

void Chamfer3DPath::setContourMeshIds(const std::vector<std::string> &value)
{
    if (&value != &lstContourMeshID)
        lstContourMeshID = value;
}

void Chamfer3DPath::setModelMeshIds(const std::vector<std::string> &value)
{
    if (&value != &lstModelMeshID)
        lstModelMeshID = value;
}

QJsonObject Chamfer3DPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    obj.insert(kChamferTipOffset, chamferTipOffset);
    obj.insert(kAlreadyChamfer, alreadyChamfer);
    obj.insert(kChamferClearance, chamferClearance);
    obj.insert(kContourPosition, contourPosition);
    obj.insert(kWorkDirection, workDirection);
    obj.insert(kPathOrder, pathOrder);
    obj.insert(kEnableStartPosition, bEnableStartPosition);
    obj.insert(kContourMeshIds, JsonLists::utf8ToJson(lstContourMeshID));
    obj.insert(kModelMeshIds, JsonLists::utf8ToJson(lstModelMeshID));
    obj.insert(kModelObjCount, nModelObjCount);
    obj.insert(kSelectModel, selectModel);
    return obj;
}

void Chamfer3DPath::fromJson(const QJsonObject &obj)
{
    Paths::fromJson(obj);
    chamferTipOffset = obj.value(kChamferTipOffset).toDouble();
    alreadyChamfer = obj.value(kAlreadyChamfer).toBool();
    chamferClearance = obj.value(kChamferClearance).toDouble();
    contourPosition = obj.value(kContourPosition).toInt();
    workDirection = obj.value(kWorkDirection).toInt();
    pathOrder = obj.value(kPathOrder).toInt();
    bEnableStartPosition = obj.value(kEnableStartPosition).toBool();
    lstContourMeshID = JsonLists::utf8FromJson(obj.value(kContourMeshIds));
    lstModelMeshID = JsonLists::utf8FromJson(obj.value(kModelMeshIds));
    nModelObjCount = obj.value(kModelObjCount).toInt();
    selectModel = obj.value(kSelectModel).toBool();
}
