#include "Contour2DPath.h"

#include "../internal/JsonLists.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

namespace {

constexpr int kTypeCode = 1;

const QString kContourPosition = QStringLiteral("contourPosition");
const QString kOffset = QStringLiteral("offset");
const QString kWorkDirection = QStringLiteral("workDirection");
const QString kPathOrder = QStringLiteral("pathOrder");
const QString kRamping = QStringLiteral("ramping");
const QString kTab = QStringLiteral("tab");
const QString kSupportMeshesUuid = QStringLiteral("supportmeshesuuid");
const QString kGroupId = QStringLiteral("groupid");
const QString kEnableStartPosition = QStringLiteral("enablestartposition");
const QString kSupportTabList = QStringLiteral("support_tab_list");
const QString kUseHelix = QStringLiteral("useHelix");
const QString kHelixStartOffset = QStringLiteral("helixStartOffset");
const QString kUseHelixRetract = QStringLiteral("useHelixRetract");
const QString kRetractLayerDepth = QStringLiteral("retractLayerDepth");

} // namespace

Contour2DPath::Contour2DPath() : Paths(kTypeCode) {}

QJsonObject Contour2DPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    obj.insert(kContourPosition, contourPosition);
    obj.insert(kOffset, offset);
    obj.insert(kWorkDirection, workDirection);
    obj.insert(kPathOrder, pathOrder);
    obj.insert(kRamping, ramping.toJson());
    obj.insert(kTab, tab.toJson());
    obj.insert(kSupportMeshesUuid, JsonLists::utf8ToJson(supportmeshesuuid));
    obj.insert(kGroupId, groupid);
    obj.insert(kEnableStartPosition, enablestartposition);
    obj.insert(kSupportTabList, supportTabListToJson(support_tab_list));
    obj.insert(kUseHelix, useHelix);
    obj.insert(kHelixStartOffset, helixStartOffset);
    obj.insert(kUseHelixRetract, useHelixRetract);
    obj.insert(kRetractLayerDepth, retractLayerDepth);
    return obj;
}

void Contour2DPath::fromJson(const QJsonObject &obj)
{
    Paths::fromJson(obj);
    contourPosition = obj.value(kContourPosition).toInt();
    offset = obj.value(kOffset).toDouble();
    workDirection = obj.value(kWorkDirection).toInt();
    pathOrder = obj.value(kPathOrder).toInt();
    ramping.fromJson(obj.value(kRamping).toObject());
    tab.fromJson(obj.value(kTab).toObject());
    supportmeshesuuid = JsonLists::utf8FromJson<QList<std::string>>(obj.value(kSupportMeshesUuid));
    groupid = obj.value(kGroupId).toInt();
    enablestartposition = obj.value(kEnableStartPosition).toBool();
    // Replaced rather than appended to: a second read (reloading the type's
    // defaults into an open dialog's record) must not double every tab.
    support_tab_list = supportTabListFromJson(obj.value(kSupportTabList));
    useHelix = obj.value(kUseHelix).toBool();
    helixStartOffset = obj.value(kHelixStartOffset).toDouble();
    useHelixRetract = obj.value(kUseHelixRetract).toBool();
    retractLayerDepth = obj.value(kRetractLayerDepth).toDouble();
}
