#include "SupportTabInfo.h"

#include <QString>

#include <cstddef>

namespace {

const QString kShape = QStringLiteral("shape");
const QString kType = QStringLiteral("type");
const QString kDistancenum = QStringLiteral("distancenum");
const QString kLength = QStringLiteral("length");
const QString kWidth = QStringLiteral("width");
const QString kPositionx = QStringLiteral("positionx");
const QString kPositiony = QStringLiteral("positiony");
const QString kPositionz = QStringLiteral("positionz");
const QString kIdmesh = QStringLiteral("idmesh");
const QString kMeshUuid = QStringLiteral("mesh_uuid");
const QString kLinesegStartx = QStringLiteral("lineseg_startx");
const QString kLinesegStarty = QStringLiteral("lineseg_starty");
const QString kLinesegStartz = QStringLiteral("lineseg_startz");
const QString kLinesegEndx = QStringLiteral("lineseg_endx");
const QString kLinesegEndy = QStringLiteral("lineseg_endy");
const QString kLinesegEndz = QStringLiteral("lineseg_endz");
const QString kIntersectPointx = QStringLiteral("intersect_pointx");
const QString kIntersectPointy = QStringLiteral("intersect_pointy");
const QString kIntersectPointz = QStringLiteral("intersect_pointz");
const QString kNormalx = QStringLiteral("normalx");
const QString kNormaly = QStringLiteral("normaly");
const QString kNormalz = QStringLiteral("normalz");

// The float fields with their keys, so that writer and reader cannot drift apart.
struct FloatField
{
    const QString &key;
    float SupportTabInfo::*field;
};

const FloatField kFloatFields[] = {
    {kLength, &SupportTabInfo::length},
    {kWidth, &SupportTabInfo::width},
    {kPositionx, &SupportTabInfo::positionx},
    {kPositiony, &SupportTabInfo::positiony},
    {kPositionz, &SupportTabInfo::positionz},
    {kLinesegStartx, &SupportTabInfo::lineseg_startx},
    {kLinesegStarty, &SupportTabInfo::lineseg_starty},
    {kLinesegStartz, &SupportTabInfo::lineseg_startz},
    {kLinesegEndx, &SupportTabInfo::lineseg_endx},
    {kLinesegEndy, &SupportTabInfo::lineseg_endy},
    {kLinesegEndz, &SupportTabInfo::lineseg_endz},
    {kIntersectPointx, &SupportTabInfo::intersect_pointx},
    {kIntersectPointy, &SupportTabInfo::intersect_pointy},
    {kIntersectPointz, &SupportTabInfo::intersect_pointz},
    {kNormalx, &SupportTabInfo::normalx},
    {kNormaly, &SupportTabInfo::normaly},
    {kNormalz, &SupportTabInfo::normalz},
};

} // namespace

QJsonObject SupportTabInfo::toJson() const
{
    QJsonObject obj;
    obj.insert(kShape, shape);
    obj.insert(kType, type);
    obj.insert(kDistancenum, distancenum);
    for (const FloatField &f : kFloatFields)
        obj.insert(f.key, static_cast<double>(this->*f.field));
    obj.insert(kIdmesh, QString::fromStdString(idmesh));
    obj.insert(kMeshUuid, QString::fromStdString(mesh_uuid));
    return obj;
}

void SupportTabInfo::fromJson(const QJsonObject &obj)
{
    shape = obj.value(kShape).toInt();
    type = obj.value(kType).toInt();
    distancenum = obj.value(kDistancenum).toDouble();
    for (const FloatField &f : kFloatFields)
        this->*f.field = static_cast<float>(obj.value(f.key).toDouble());
    idmesh = obj.value(kIdmesh).toString().toStdString();
    mesh_uuid = obj.value(kMeshUuid).toString().toStdString();
}

QJsonArray supportTabListToJson(const std::vector<SupportTabInfo> &tabs)
{
    QJsonArray array;
    for (const SupportTabInfo &tab : tabs)
        array.append(tab.toJson());
    return array;
}

std::vector<SupportTabInfo> supportTabListFromJson(const QJsonValue &value)
{
    std::vector<SupportTabInfo> tabs;
    const QJsonArray array = value.toArray();
    tabs.reserve(static_cast<std::size_t>(array.size()));
    for (const QJsonValue &element : array) {
        SupportTabInfo tab;
        tab.fromJson(element.toObject());
        tabs.push_back(tab);
    }
    return tabs;
}
