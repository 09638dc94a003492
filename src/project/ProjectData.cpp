#include "ProjectData.h"

#include "DesignItem.h"
#include "Graphics.h"
#include "internal/ProjectKeys.h"

#include <QDate>
#include <QJsonArray>

namespace {

// Collet codes 0..4 and their diameters in mm.
constexpr double kClampDiameters[] = {3.0, 3.175, 4.0, 6.0, 6.35};

} // namespace

ProjectData::ProjectData() = default;
ProjectData::~ProjectData() = default;
ProjectData::ProjectData(ProjectData &&other) noexcept = default;
ProjectData &ProjectData::operator=(ProjectData &&other) noexcept = default;

ProjectData::ProjectData(const ProjectData &other)
    : strProjectName(other.strProjectName), nSaveDate(other.nSaveDate), emUnit(other.emUnit),
      machine(other.machine), emMachineType(other.emMachineType), b4DType(other.b4DType),
      bCurSchemeWidget(other.bCurSchemeWidget), nSchemePageIndex(other.nSchemePageIndex),
      strCNC3DSchemePageId(other.strCNC3DSchemePageId), emSchemeType(other.emSchemeType),
      strSchemeName(other.strSchemeName), vecClamDiameter(other.vecClamDiameter),
      lstClamDiameter(other.lstClamDiameter), emCurMachiningAngle(other.emCurMachiningAngle),
      emOriginPoint(other.emOriginPoint), arrPrjImage(other.arrPrjImage),
      stStockInfo(other.stStockInfo), stModelAutoProcess(other.stModelAutoProcess),
      stModelInfo(other.stModelInfo), em3DBasePosition(other.em3DBasePosition),
      em4DBasePosition(other.em4DBasePosition), dClampLength(other.dClampLength),
      bEnableTailTop(other.bEnableTailTop), cnc2DScheme(other.cnc2DScheme),
      laserScheme(other.laserScheme), relief3DScheme(other.relief3DScheme),
      relief4DScheme(other.relief4DScheme), cnc3DScheme(other.cnc3DScheme),
      pcbProject(other.pcbProject), bShow3DModels(other.bShow3DModels),
      nGraphihcessMaxNum(other.nGraphihcessMaxNum), nToolPathesMaxNum(other.nToolPathesMaxNum),
      bEnableArcFit(other.bEnableArcFit)
{
    for (const auto &entry : other.designItems)
        designItems.emplace(entry.first, entry.second ? entry.second->clone() : nullptr);
    lst3DModels.reserve(other.lst3DModels.size());
    for (const auto &graphics : other.lst3DModels)
        lst3DModels.push_back(graphics ? std::make_unique<Graphics>(*graphics) : nullptr);
}

ProjectData &ProjectData::operator=(const ProjectData &other)
{
    if (this != &other) {
        ProjectData copy(other);
        *this = std::move(copy);
    }
    return *this;
}

double ProjectData::clampDiameterForCode(int code)
{
    if (code < 0 || code >= int(std::size(kClampDiameters)))
        return -1.0;
    return kClampDiameters[code];
}

void ProjectData::updateClampDiameters()
{
    lstClamDiameter.clear();
    for (int code : qAsConst(vecClamDiameter)) {
        const double diameter = clampDiameterForCode(code);
        if (diameter > 0.0)
            lstClamDiameter.append(diameter);
    }
}

QJsonObject ProjectData::toJson()
{
    QJsonObject obj;
    obj.insert(ProjectKeys::strProjectName, strProjectName);
    const QDate today = QDate::currentDate();
    nSaveDate = today.year() * 10000 + today.month() * 100 + today.day();
    obj.insert(ProjectKeys::nSaveDate, nSaveDate);
    obj.insert(ProjectKeys::emUnit, emUnit);
    obj.insert(ProjectKeys::machine, machine.toJson());
    obj.insert(ProjectKeys::emMachineType, emMachineType);
    obj.insert(ProjectKeys::b4DType, b4DType);
    obj.insert(ProjectKeys::bCurSchemeWidget, bCurSchemeWidget);
    obj.insert(ProjectKeys::nSchemePageIndex, nSchemePageIndex);
    obj.insert(ProjectKeys::strCNC3DSchemePageId, strCNC3DSchemePageId);
    obj.insert(ProjectKeys::emSchemeType, emSchemeType);
    obj.insert(ProjectKeys::strSchemeName, strSchemeName);

    QJsonArray codes;
    for (int code : qAsConst(vecClamDiameter))
        codes.append(code);
    obj.insert(ProjectKeys::vecClamDiameter, codes);
    QJsonArray diameters;
    for (double diameter : qAsConst(lstClamDiameter))
        diameters.append(diameter);
    obj.insert(ProjectKeys::lstClamDiameter, diameters);

    obj.insert(ProjectKeys::emCurMachiningAngle, emCurMachiningAngle);
    obj.insert(ProjectKeys::emOriginPoint, emOriginPoint);
    obj.insert(ProjectKeys::arrPrjImage,
               arrPrjImage.isEmpty() ? QJsonValue(QJsonValue::Null)
                                     : QJsonValue(QString::fromLatin1(arrPrjImage.toBase64())));
    obj.insert(ProjectKeys::stStockInfo, stStockInfo.toJson());
    obj.insert(ProjectKeys::stModelAutoProcess, stModelAutoProcess.toJson());
    obj.insert(ProjectKeys::stModelInfo, stModelInfo.toJson());
    obj.insert(ProjectKeys::em3DBasePosition, em3DBasePosition);
    obj.insert(ProjectKeys::em4DBasePosition, em4DBasePosition);
    obj.insert(ProjectKeys::dClampLength, dClampLength);
    obj.insert(ProjectKeys::bEnableTailTop, bEnableTailTop);

    // Only the group of the project's own kind is stored; the others stay empty.
    QJsonObject schemes;
    schemes.insert(ProjectKeys::SchemeInfo3DRelief,
                   emSchemeType == Scheme3DRelief ? relief3DScheme.toJson() : QJsonObject());
    schemes.insert(ProjectKeys::SchemeInfo4DRelief,
                   emSchemeType == Scheme4DRelief ? relief4DScheme.toJson() : QJsonObject());
    schemes.insert(ProjectKeys::SchemeInfo2DCNC,
                   emSchemeType == Scheme2DCNC ? cnc2DScheme.toJson() : QJsonObject());
    schemes.insert(ProjectKeys::SchemeInfo2DLaser,
                   emSchemeType == Scheme2DLaser ? laserScheme.toJson() : QJsonObject());
    schemes.insert(ProjectKeys::SchemeInfo3DCNC,
                   emSchemeType == Scheme3DCNC ? cnc3DScheme.toJson() : QJsonObject());
    if (emSchemeType == SchemePCB)
        schemes.insert(ProjectKeys::SchemeInfoPCB, pcbProject.toJson());
    obj.insert(ProjectKeys::SchemeInfo, schemes);

    QJsonObject coordinates;
    for (const auto &entry : designItems) {
        if (entry.second)
            coordinates.insert(QString::number(entry.first), entry.second->toJson());
    }
    obj.insert(ProjectKeys::lstCoordinate, coordinates);

    QJsonArray models;
    for (const auto &graphics : lst3DModels) {
        if (graphics)
            models.append(graphics->toJson());
    }
    obj.insert(ProjectKeys::lst3DModels, models);

    obj.insert(ProjectKeys::bShow3DModels, bShow3DModels);
    obj.insert(ProjectKeys::nGraphihcessMaxNum, nGraphihcessMaxNum);
    obj.insert(ProjectKeys::nToolPathesMaxNum, nToolPathesMaxNum);
    obj.insert(ProjectKeys::bEnableArcFit, bEnableArcFit);
    return obj;
}

void ProjectData::fromJson(const QJsonObject &obj)
{
    // Every field is assigned: a missing key gives the empty value, not the
    // constructor default, so files of older versions read predictably.
    strProjectName = obj.value(ProjectKeys::strProjectName).toString();
    nSaveDate = obj.value(ProjectKeys::nSaveDate).toInt();
    emUnit = obj.value(ProjectKeys::emUnit).toInt();
    machine.fromJson(obj.value(ProjectKeys::machine).toObject());
    emMachineType = obj.value(ProjectKeys::emMachineType).toInt();
    b4DType = obj.value(ProjectKeys::b4DType).toBool();
    bCurSchemeWidget = obj.value(ProjectKeys::bCurSchemeWidget).toBool();
    nSchemePageIndex = obj.value(ProjectKeys::nSchemePageIndex).toInt();
    strCNC3DSchemePageId = obj.value(ProjectKeys::strCNC3DSchemePageId).toString();
    emSchemeType = obj.value(ProjectKeys::emSchemeType).toInt();
    strSchemeName = obj.value(ProjectKeys::strSchemeName).toString();

    vecClamDiameter.clear();
    const QJsonArray codes = obj.value(ProjectKeys::vecClamDiameter).toArray();
    for (const QJsonValue &code : codes)
        vecClamDiameter.append(code.toInt());
    lstClamDiameter.clear();
    const QJsonArray diameters = obj.value(ProjectKeys::lstClamDiameter).toArray();
    for (const QJsonValue &diameter : diameters)
        lstClamDiameter.append(diameter.toDouble());

    emCurMachiningAngle = obj.value(ProjectKeys::emCurMachiningAngle).toInt();
    emOriginPoint = obj.value(ProjectKeys::emOriginPoint).toInt();
    arrPrjImage = QByteArray::fromBase64(obj.value(ProjectKeys::arrPrjImage).toString().toUtf8());

    stStockInfo.fromJson(obj.value(ProjectKeys::stStockInfo).toObject());
    stModelAutoProcess.fromJson(obj.value(ProjectKeys::stModelAutoProcess).toObject());
    stModelInfo.fromJson(obj.value(ProjectKeys::stModelInfo).toObject());
    em3DBasePosition = obj.value(ProjectKeys::em3DBasePosition).toInt();
    em4DBasePosition = obj.value(ProjectKeys::em4DBasePosition).toInt();
    dClampLength = obj.value(ProjectKeys::dClampLength).toDouble();
    bEnableTailTop = obj.value(ProjectKeys::bEnableTailTop).toBool();

    const QJsonObject schemes = obj.value(ProjectKeys::SchemeInfo).toObject();
    pcbProject = PcbProjectState();
    switch (emSchemeType) {
    case Scheme2DCNC:
    case Scheme2DLaser:
    case Scheme3DRelief:
    case Scheme4DRelief:
    case Scheme3DCNC:
    case SchemePCB:
        cnc2DScheme = CNC2DSchemeInfo();
        laserScheme = LaserSchemeInfo();
        relief3DScheme = Relief3DSchemeInfo();
        relief4DScheme = Relief4DSchemeInfo();
        cnc3DScheme = CNC3DSchemeInfo();
        break;
    default:
        // Kinds without a scheme group leave the groups in memory as they are.
        break;
    }
    switch (emSchemeType) {
    case Scheme2DCNC:
        cnc2DScheme.fromJson(schemes.value(ProjectKeys::SchemeInfo2DCNC).toObject());
        break;
    case Scheme2DLaser:
        laserScheme.fromJson(schemes.value(ProjectKeys::SchemeInfo2DLaser).toObject());
        break;
    case Scheme3DRelief:
        relief3DScheme.fromJson(schemes.value(ProjectKeys::SchemeInfo3DRelief).toObject());
        break;
    case Scheme4DRelief:
        relief4DScheme.fromJson(schemes.value(ProjectKeys::SchemeInfo4DRelief).toObject());
        break;
    case Scheme3DCNC:
        cnc3DScheme.fromJson(schemes.value(ProjectKeys::SchemeInfo3DCNC).toObject());
        break;
    case SchemePCB:
        pcbProject.fromJson(schemes.value(ProjectKeys::SchemeInfoPCB).toObject());
        break;
    default:
        break;
    }

    designItems.clear();
    const QJsonObject coordinates = obj.value(ProjectKeys::lstCoordinate).toObject();
    for (auto it = coordinates.constBegin(); it != coordinates.constEnd(); ++it) {
        bool ok = false;
        int key = it.key().toInt(&ok, 10);
        if (!ok)
            key = 0;
        auto item = std::make_unique<DesignItem>();
        item->fromJson(it.value().toObject());
        designItems[key] = std::move(item);
    }

    lst3DModels.clear();
    const QJsonArray models = obj.value(ProjectKeys::lst3DModels).toArray();
    for (const QJsonValue &model : models) {
        auto graphics = std::make_unique<Graphics>();
        graphics->fromJson(model.toObject());
        lst3DModels.push_back(std::move(graphics));
    }

    bShow3DModels = obj.value(ProjectKeys::bShow3DModels).toBool();
    nGraphihcessMaxNum = obj.value(ProjectKeys::nGraphihcessMaxNum).toInt();
    nToolPathesMaxNum = obj.value(ProjectKeys::nToolPathesMaxNum).toInt();
    bEnableArcFit = obj.value(ProjectKeys::bEnableArcFit).toBool();
}
