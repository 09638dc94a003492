#include "ProjectData.h"

#include "DesignItem.h"
#include "Graphics.h"

#include <QDate>
#include <QJsonArray>

namespace {

namespace Key {
const QLatin1String strProjectName("strProjectName");
const QLatin1String nSaveDate("nSaveDate");
const QLatin1String emUnit("emUnit");
const QLatin1String machine("machine");
const QLatin1String emMachineType("emMachineType");
const QLatin1String b4DType("b4DType");
const QLatin1String bCurSchemeWidget("bCurSchemeWidget");
const QLatin1String nSchemePageIndex("nSchemePageIndex");
const QLatin1String strCNC3DSchemePageId("strCNC3DSchemePageId");
const QLatin1String emSchemeType("emSchemeType");
const QLatin1String strSchemeName("strSchemeName");
const QLatin1String vecClamDiameter("vecClamDiameter");
const QLatin1String lstClamDiameter("lstClamDiameter");
const QLatin1String emCurMachiningAngle("emCurMachiningAngle");
const QLatin1String emOriginPoint("emOriginPoint");
const QLatin1String arrPrjImage("arrPrjImage");
const QLatin1String stStockInfo("stStockInfo");
const QLatin1String stModelAutoProcess("stModelAutoProcess");
const QLatin1String stModelInfo("stModelInfo");
const QLatin1String em3DBasePosition("em3DBasePosition");
const QLatin1String em4DBasePosition("em4DBasePosition");
const QLatin1String dClampLength("dClampLength");
const QLatin1String bEnableTailTop("bEnableTailTop");
const QLatin1String SchemeInfo("SchemeInfo");
const QLatin1String SchemeInfo3DRelief("SchemeInfo3DRelief");
const QLatin1String SchemeInfo4DRelief("SchemeInfo4DRelief");
const QLatin1String SchemeInfo2DCNC("SchemeInfo2DCNC");
const QLatin1String SchemeInfo2DLaser("SchemeInfo2DLaser");
const QLatin1String SchemeInfo3DCNC("SchemeInfo3DCNC");
const QLatin1String SchemeInfoPCB("SchemeInfoPCB");
const QLatin1String lstCoordinate("lstCoordinate");
const QLatin1String lst3DModels("lst3DModels");
const QLatin1String bShow3DModels("bShow3DModels");
const QLatin1String nGraphihcessMaxNum("nGraphihcessMaxNum");
const QLatin1String nToolPathesMaxNum("nToolPathesMaxNum");
const QLatin1String bEnableArcFit("bEnableArcFit");
} // namespace Key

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
    obj.insert(Key::strProjectName, strProjectName);
    const QDate today = QDate::currentDate();
    nSaveDate = today.year() * 10000 + today.month() * 100 + today.day();
    obj.insert(Key::nSaveDate, nSaveDate);
    obj.insert(Key::emUnit, emUnit);
    obj.insert(Key::machine, machine.toJson());
    obj.insert(Key::emMachineType, emMachineType);
    obj.insert(Key::b4DType, b4DType);
    obj.insert(Key::bCurSchemeWidget, bCurSchemeWidget);
    obj.insert(Key::nSchemePageIndex, nSchemePageIndex);
    obj.insert(Key::strCNC3DSchemePageId, strCNC3DSchemePageId);
    obj.insert(Key::emSchemeType, emSchemeType);
    obj.insert(Key::strSchemeName, strSchemeName);

    QJsonArray codes;
    for (int code : qAsConst(vecClamDiameter))
        codes.append(code);
    obj.insert(Key::vecClamDiameter, codes);
    QJsonArray diameters;
    for (double diameter : qAsConst(lstClamDiameter))
        diameters.append(diameter);
    obj.insert(Key::lstClamDiameter, diameters);

    obj.insert(Key::emCurMachiningAngle, emCurMachiningAngle);
    obj.insert(Key::emOriginPoint, emOriginPoint);
    obj.insert(Key::arrPrjImage, arrPrjImage.isEmpty()
                                     ? QJsonValue(QJsonValue::Null)
                                     : QJsonValue(QString::fromLatin1(arrPrjImage.toBase64())));
    obj.insert(Key::stStockInfo, stStockInfo.toJson());
    obj.insert(Key::stModelAutoProcess, stModelAutoProcess.toJson());
    obj.insert(Key::stModelInfo, stModelInfo.toJson());
    obj.insert(Key::em3DBasePosition, em3DBasePosition);
    obj.insert(Key::em4DBasePosition, em4DBasePosition);
    obj.insert(Key::dClampLength, dClampLength);
    obj.insert(Key::bEnableTailTop, bEnableTailTop);

    // Only the group of the project's own kind is stored; the others stay empty.
    QJsonObject schemes;
    schemes.insert(Key::SchemeInfo3DRelief,
                   emSchemeType == Scheme3DRelief ? relief3DScheme.toJson() : QJsonObject());
    schemes.insert(Key::SchemeInfo4DRelief,
                   emSchemeType == Scheme4DRelief ? relief4DScheme.toJson() : QJsonObject());
    schemes.insert(Key::SchemeInfo2DCNC,
                   emSchemeType == Scheme2DCNC ? cnc2DScheme.toJson() : QJsonObject());
    schemes.insert(Key::SchemeInfo2DLaser,
                   emSchemeType == Scheme2DLaser ? laserScheme.toJson() : QJsonObject());
    schemes.insert(Key::SchemeInfo3DCNC,
                   emSchemeType == Scheme3DCNC ? cnc3DScheme.toJson() : QJsonObject());
    if (emSchemeType == SchemePCB)
        schemes.insert(Key::SchemeInfoPCB, pcbProject.toJson());
    obj.insert(Key::SchemeInfo, schemes);

    QJsonObject coordinates;
    for (const auto &entry : designItems) {
        if (entry.second)
            coordinates.insert(QString::number(entry.first), entry.second->toJson());
    }
    obj.insert(Key::lstCoordinate, coordinates);

    QJsonArray models;
    for (const auto &graphics : lst3DModels) {
        if (graphics)
            models.append(graphics->toJson());
    }
    obj.insert(Key::lst3DModels, models);

    obj.insert(Key::bShow3DModels, bShow3DModels);
    obj.insert(Key::nGraphihcessMaxNum, nGraphihcessMaxNum);
    obj.insert(Key::nToolPathesMaxNum, nToolPathesMaxNum);
    obj.insert(Key::bEnableArcFit, bEnableArcFit);
    return obj;
}

void ProjectData::fromJson(const QJsonObject &obj)
{
    // Every field is assigned: a missing key gives the empty value, not the
    // constructor default, so files of older versions read predictably.
    strProjectName = obj.value(Key::strProjectName).toString();
    nSaveDate = obj.value(Key::nSaveDate).toInt();
    emUnit = obj.value(Key::emUnit).toInt();
    machine.fromJson(obj.value(Key::machine).toObject());
    emMachineType = obj.value(Key::emMachineType).toInt();
    b4DType = obj.value(Key::b4DType).toBool();
    bCurSchemeWidget = obj.value(Key::bCurSchemeWidget).toBool();
    nSchemePageIndex = obj.value(Key::nSchemePageIndex).toInt();
    strCNC3DSchemePageId = obj.value(Key::strCNC3DSchemePageId).toString();
    emSchemeType = obj.value(Key::emSchemeType).toInt();
    strSchemeName = obj.value(Key::strSchemeName).toString();

    vecClamDiameter.clear();
    const QJsonArray codes = obj.value(Key::vecClamDiameter).toArray();
    for (const QJsonValue &code : codes)
        vecClamDiameter.append(code.toInt());
    lstClamDiameter.clear();
    const QJsonArray diameters = obj.value(Key::lstClamDiameter).toArray();
    for (const QJsonValue &diameter : diameters)
        lstClamDiameter.append(diameter.toDouble());

    emCurMachiningAngle = obj.value(Key::emCurMachiningAngle).toInt();
    emOriginPoint = obj.value(Key::emOriginPoint).toInt();
    arrPrjImage = QByteArray::fromBase64(obj.value(Key::arrPrjImage).toString().toUtf8());

    stStockInfo.fromJson(obj.value(Key::stStockInfo).toObject());
    stModelAutoProcess.fromJson(obj.value(Key::stModelAutoProcess).toObject());
    stModelInfo.fromJson(obj.value(Key::stModelInfo).toObject());
    em3DBasePosition = obj.value(Key::em3DBasePosition).toInt();
    em4DBasePosition = obj.value(Key::em4DBasePosition).toInt();
    dClampLength = obj.value(Key::dClampLength).toDouble();
    bEnableTailTop = obj.value(Key::bEnableTailTop).toBool();

    const QJsonObject schemes = obj.value(Key::SchemeInfo).toObject();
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
        cnc2DScheme.fromJson(schemes.value(Key::SchemeInfo2DCNC).toObject());
        break;
    case Scheme2DLaser:
        laserScheme.fromJson(schemes.value(Key::SchemeInfo2DLaser).toObject());
        break;
    case Scheme3DRelief:
        relief3DScheme.fromJson(schemes.value(Key::SchemeInfo3DRelief).toObject());
        break;
    case Scheme4DRelief:
        relief4DScheme.fromJson(schemes.value(Key::SchemeInfo4DRelief).toObject());
        break;
    case Scheme3DCNC:
        cnc3DScheme.fromJson(schemes.value(Key::SchemeInfo3DCNC).toObject());
        break;
    case SchemePCB:
        pcbProject.fromJson(schemes.value(Key::SchemeInfoPCB).toObject());
        break;
    default:
        break;
    }

    designItems.clear();
    const QJsonObject coordinates = obj.value(Key::lstCoordinate).toObject();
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
    const QJsonArray models = obj.value(Key::lst3DModels).toArray();
    for (const QJsonValue &model : models) {
        auto graphics = std::make_unique<Graphics>();
        graphics->fromJson(model.toObject());
        lst3DModels.push_back(std::move(graphics));
    }

    bShow3DModels = obj.value(Key::bShow3DModels).toBool();
    nGraphihcessMaxNum = obj.value(Key::nGraphihcessMaxNum).toInt();
    nToolPathesMaxNum = obj.value(Key::nToolPathesMaxNum).toInt();
    bEnableArcFit = obj.value(Key::bEnableArcFit).toBool();
}
