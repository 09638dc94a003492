#include "TangentialCutPath.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

namespace {

constexpr int kTypeCode = 17;

const QLatin1String kContourPosition("contourPosition");
const QLatin1String kEnableStartPosition("enablestartposition");
const QLatin1String kWorkDirection("workDirection");
const QLatin1String kPathOrder("pathOrder");
const QLatin1String kRamping("ramping");
const QLatin1String kTab("tab");
const QLatin1String kOffset("offset");
const QLatin1String kUseHelix("useHelix");
const QLatin1String kUseHelixRetract("useHelixRetract");
const QLatin1String kHelixStartOffset("helixStartOffset");
const QLatin1String kRetractLayerDepth("retractLayerDepth");
const QLatin1String kSupportMeshesUuid("supportmeshesuuid");
const QLatin1String kGroupId("groupid");
const QLatin1String kSupportTabList("support_tab_list");

} // namespace

TangentialCutPath::TangentialCutPath() : Paths(kTypeCode) {}

QJsonObject TangentialCutPath::toJson() const
{
    QJsonArray meshIds;
    for (const std::string &meshId : supportmeshesuuid)
        meshIds.append(QString::fromStdString(meshId));

    QJsonObject obj = Paths::toJson();
    obj.insert(kContourPosition, contourPosition);
    obj.insert(kEnableStartPosition, enablestartposition);
    obj.insert(kWorkDirection, workDirection);
    obj.insert(kPathOrder, pathOrder);
    obj.insert(kRamping, ramping.toJson());
    obj.insert(kTab, tab.toJson());
    obj.insert(kOffset, offset);
    obj.insert(kUseHelix, useHelix);
    obj.insert(kUseHelixRetract, useHelixRetract);
    obj.insert(kHelixStartOffset, helixStartOffset);
    obj.insert(kRetractLayerDepth, retractLayerDepth);
    obj.insert(kSupportMeshesUuid, meshIds);
    obj.insert(kGroupId, groupid);
    obj.insert(kSupportTabList, supportTabListToJson(support_tab_list));
    return obj;
}

void TangentialCutPath::fromJson(const QJsonObject &obj)
{
    Paths::fromJson(obj);
    contourPosition = obj.value(kContourPosition).toInt();
    enablestartposition = obj.value(kEnableStartPosition).toBool();
    workDirection = obj.value(kWorkDirection).toInt();
    pathOrder = obj.value(kPathOrder).toInt();
    ramping.fromJson(obj.value(kRamping).toObject());
    tab.fromJson(obj.value(kTab).toObject());
    offset = obj.value(kOffset).toDouble();

    supportmeshesuuid.clear();
    const QJsonArray meshIds = obj.value(kSupportMeshesUuid).toArray();
    for (const QJsonValue &meshId : meshIds)
        supportmeshesuuid.append(meshId.toString().toStdString());

    groupid = obj.value(kGroupId).toInt();
    useHelix = obj.value(kUseHelix).toBool();
    useHelixRetract = obj.value(kUseHelixRetract).toBool();
    helixStartOffset = obj.value(kHelixStartOffset).toDouble();
    retractLayerDepth = obj.value(kRetractLayerDepth).toDouble();
    // The stored tabs replace the held ones: appending would multiply them
    // whenever a filled record is read again (a default file, Paths::clone()).
    support_tab_list = supportTabListFromJson(obj.value(kSupportTabList));
}

std::unique_ptr<Paths> TangentialCutPath::duplicate() const
{
    return std::unique_ptr<Paths>(new TangentialCutPath(*this));
}
