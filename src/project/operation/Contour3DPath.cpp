#include "Contour3DPath.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

namespace {

constexpr int kTypeCode = 8;

const QString kEndOffset = QStringLiteral("endOffset");
const QString kIsShowStrategy2 = QStringLiteral("isShowStrategy2");
const QString kPocketStrategy = QStringLiteral("pocketStrategy");
const QString kDirection = QStringLiteral("direction");
const QString kParallelAngle = QStringLiteral("parallelAngle");
const QString kEnableStartPosition = QStringLiteral("bEnableStartPosition");
const QString kContourPosition = QStringLiteral("contourPosition");
const QString kPositionOffset = QStringLiteral("position_offset");
const QString kWorkDirection = QStringLiteral("workDirection");
const QString kPathOrder = QStringLiteral("pathOrder");
const QString kRamping = QStringLiteral("ramping");
const QString kTab = QStringLiteral("tab");
const QString kSupportMeshesUuid = QStringLiteral("supportmeshesuuid");
const QString kGroupId = QStringLiteral("groupid");
const QString kModelObjCount = QStringLiteral("nModelObjCount");
const QString kContourMeshIds = QStringLiteral("lstContourMeshID");
const QString kModelMeshIds = QStringLiteral("lstModelMeshID");
const QString kSelectModel = QStringLiteral("selectModel");
const QString kSupportTabList = QStringLiteral("support_tab_list");
const QString kKeepModelOpaque = QStringLiteral("keepModelOpaque");
const QString kOuterContourOnly = QStringLiteral("outerContourOnly");
const QString kInnerContourOnly = QStringLiteral("innerContourOnly");
const QString kSmallHoleInnerContourOnly = QStringLiteral("smallHoleInnerContourOnly");
// Older name of the small-hole flag, still read from earlier files.
const QString kFineHoleInnerContourOnly = QStringLiteral("fineHoleInnerContourOnly");
const QString kUseHelix = QStringLiteral("useHelix");
const QString kHelixStartOffset = QStringLiteral("helixStartOffset");
const QString kUseHelixRetract = QStringLiteral("useHelixRetract");
const QString kRetractLayerDepth = QStringLiteral("retractLayerDepth");

template <typename List> QJsonArray textsToJson(const List &list)
{
    QJsonArray array;
    for (const std::string &text : list)
        array.append(QString::fromStdString(text));
    return array;
}

template <typename List> List textsFromJson(const QJsonValue &value)
{
    List list;
    for (const QJsonValue &element : value.toArray())
        list.push_back(element.toString().toStdString());
    return list;
}

} // namespace

Contour3DPath::Contour3DPath() : Paths(kTypeCode) {}

Contour3DPath::Contour3DPath(const Contour3DPath &other)
    : Paths(other), isShowStrategy2(other.isShowStrategy2),
      bEnableStartPosition(other.bEnableStartPosition), appliedFromDialog(false),
      selectModel(other.selectModel), tabScratch(other.tabScratch),
      keepModelOpaque(other.keepModelOpaque), outerContourOnly(other.outerContourOnly),
      innerContourOnly(other.innerContourOnly),
      smallHoleInnerContourOnly(other.smallHoleInnerContourOnly), useHelix(other.useHelix),
      helixStartOffset(other.helixStartOffset), useHelixRetract(other.useHelixRetract),
      retractLayerDepth(other.retractLayerDepth), endOffset(other.endOffset),
      pocketStrategy(other.pocketStrategy), direction(other.direction),
      parallelAngle(other.parallelAngle), contourPosition(other.contourPosition),
      position_offset(other.position_offset), workDirection(other.workDirection),
      pathOrder(other.pathOrder), ramping(other.ramping), tab(other.tab),
      supportmeshesuuid(other.supportmeshesuuid), groupid(other.groupid),
      chooseType(other.chooseType), nModelObjCount(other.nModelObjCount),
      lstContourMeshID(other.lstContourMeshID), lstModelMeshID(other.lstModelMeshID),
      support_tab_list(other.support_tab_list)
{
}

QJsonObject Contour3DPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    obj.insert(kEndOffset, endOffset);
    obj.insert(kIsShowStrategy2, isShowStrategy2);
    obj.insert(kPocketStrategy, pocketStrategy);
    obj.insert(kDirection, direction);
    obj.insert(kParallelAngle, parallelAngle);
    obj.insert(kEnableStartPosition, bEnableStartPosition);
    obj.insert(kContourPosition, contourPosition);
    obj.insert(kPositionOffset, position_offset);
    obj.insert(kWorkDirection, workDirection);
    obj.insert(kPathOrder, pathOrder);
    obj.insert(kRamping, ramping.toJson());
    obj.insert(kTab, tab.toJson());
    obj.insert(kSupportMeshesUuid, textsToJson(supportmeshesuuid));
    obj.insert(kGroupId, groupid);
    obj.insert(kModelObjCount, nModelObjCount);
    obj.insert(kContourMeshIds, textsToJson(lstContourMeshID));
    obj.insert(kModelMeshIds, textsToJson(lstModelMeshID));
    obj.insert(kSelectModel, selectModel);
    obj.insert(kSupportTabList, supportTabListToJson(support_tab_list));
    obj.insert(kKeepModelOpaque, keepModelOpaque);
    obj.insert(kOuterContourOnly, outerContourOnly);
    obj.insert(kInnerContourOnly, innerContourOnly);
    obj.insert(kSmallHoleInnerContourOnly, smallHoleInnerContourOnly);
    obj.insert(kUseHelix, useHelix);
    obj.insert(kHelixStartOffset, helixStartOffset);
    obj.insert(kUseHelixRetract, useHelixRetract);
    obj.insert(kRetractLayerDepth, retractLayerDepth);
    return obj;
}

void Contour3DPath::fromJson(const QJsonObject &obj)
{
    Paths::fromJson(obj);
    endOffset = obj.value(kEndOffset).toDouble();
    isShowStrategy2 = obj.value(kIsShowStrategy2).toBool();
    pocketStrategy = obj.value(kPocketStrategy).toInt();
    direction = obj.value(kDirection).toInt();
    parallelAngle = obj.value(kParallelAngle).toDouble();
    bEnableStartPosition = obj.value(kEnableStartPosition).toBool();
    contourPosition = obj.value(kContourPosition).toInt();
    position_offset = obj.value(kPositionOffset).toDouble();
    workDirection = obj.value(kWorkDirection).toInt();
    pathOrder = obj.value(kPathOrder).toInt();
    ramping.fromJson(obj.value(kRamping).toObject());
    tab.fromJson(obj.value(kTab).toObject());
    supportmeshesuuid = textsFromJson<QList<std::string>>(obj.value(kSupportMeshesUuid));
    groupid = obj.value(kGroupId).toInt();
    nModelObjCount = obj.value(kModelObjCount).toInt();
    lstContourMeshID = textsFromJson<std::vector<std::string>>(obj.value(kContourMeshIds));
    lstModelMeshID = textsFromJson<std::vector<std::string>>(obj.value(kModelMeshIds));
    selectModel = obj.value(kSelectModel).toBool();
    // Replaced rather than appended to: a second read must not double every tab.
    support_tab_list = supportTabListFromJson(obj.value(kSupportTabList));
    keepModelOpaque = obj.value(kKeepModelOpaque).toBool();
    outerContourOnly = obj.value(kOuterContourOnly).toBool();
    innerContourOnly = obj.value(kInnerContourOnly).toBool();
    smallHoleInnerContourOnly = obj.contains(kSmallHoleInnerContourOnly)
                                    ? obj.value(kSmallHoleInnerContourOnly).toBool()
                                    : obj.value(kFineHoleInnerContourOnly).toBool();
    useHelix = obj.value(kUseHelix).toBool();
    helixStartOffset = obj.value(kHelixStartOffset).toDouble();
    useHelixRetract = obj.value(kUseHelixRetract).toBool();
    retractLayerDepth = obj.value(kRetractLayerDepth).toDouble();
}
