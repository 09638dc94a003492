#include "ProjectDefaultConfig.h"

#include "AppDataPaths.h"
#include "JsonFile.h"
#include "LibraryLists.h"
#include "ProjectData.h"
#include "internal/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

namespace Key {
const QLatin1String version("version");
const QLatin1String emSchemeType("emSchemeType");
const QLatin1String emMachineType("emMachineType");
const QLatin1String vecClamDiameter("vecClamDiameter");
const QLatin1String workblank("workblank");
const QLatin1String material("material");
const QLatin1String materialInfoId("materialInfoId");
const QLatin1String materialObjId("materialObjId");
const QLatin1String materialSpecId("materialSpecId");
const QLatin1String stockShape("stockShape");
const QLatin1String size("size");
const QLatin1String length("length");
const QLatin1String width("width");
const QLatin1String height("height");
const QLatin1String diameter("diameter");
const QLatin1String square("square");
const QLatin1String roundBar("roundBar");
} // namespace Key

const QLatin1String kOtherSpecId("other_id");
const QLatin1String kOtherSpecName("other");

template <typename Record, typename Id>
const Record *findById(const QList<Record> &list, const QString &id, Id Record::*field)
{
    if (id.isEmpty())
        return nullptr;
    for (const Record &record : list) {
        if (record.*field == id)
            return &record;
    }
    return nullptr;
}

} // namespace

ProjectDefaultConfig &ProjectDefaultConfig::instance()
{
    static ProjectDefaultConfig config;
    return config;
}

QString ProjectDefaultConfig::fileName(int schemeType)
{
    switch (schemeType) {
    case Scheme2DCNC:
        return QStringLiteral("default_2d_cnc.json");
    case Scheme2DLaser:
        return QStringLiteral("default_2d_laser.json");
    case Scheme3DRelief:
        return QStringLiteral("default_3d_relief.json");
    case Scheme4DRelief:
        return QStringLiteral("default_4axis_relief.json");
    case Scheme3DCNC:
        return QStringLiteral("default_3d_cnc.json");
    case SchemePCB:
        return QStringLiteral("default_pcb.json");
    case SchemeCustom3D:
        return QStringLiteral("default_custom_3d.json");
    case SchemeCustom4D:
        return QStringLiteral("default_custom_4d.json");
    default:
        return QString();
    }
}

QString ProjectDefaultConfig::filePath(int schemeType)
{
    const QString name = fileName(schemeType);
    if (name.isEmpty())
        return QString();
    return AppDataPaths::path(QStringLiteral("config/ProjectDefault/") + name);
}

void ProjectDefaultConfig::removeLegacyFile()
{
    QFile::remove(AppDataPaths::path(QStringLiteral("config/project_default_config.json")));
}

bool ProjectDefaultConfig::isFourAxisKind(int schemeType)
{
    return schemeType == Scheme4DRelief || schemeType == SchemeCustom4D;
}

bool ProjectDefaultConfig::isValidClampCode(int code)
{
    return code >= 0 && code <= 4;
}

bool ProjectDefaultConfig::isValidStockShape(int shape)
{
    return shape == 0 || shape == 1;
}

bool ProjectDefaultConfig::isPositiveNumber(const QJsonObject &obj, const QString &key)
{
    const QJsonValue value = obj.value(key);
    return value.isDouble() && value.toDouble() > 0.0;
}

QString ProjectDefaultConfig::stockShapeKey(int shape)
{
    return shape != 0 ? QString(Key::square) : QString(Key::roundBar);
}

bool ProjectDefaultConfig::readFile(const QString &path, QJsonObject &obj)
{
    QFile file(path);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(lcProject) << "Open project default config failed:" << file.errorString();
        return false;
    }
    QString error;
    if (!parseJsonObject(file.readAll(), obj, &error)) {
        qCWarning(lcProject) << "Parse project default config failed:" << error;
        return false;
    }
    return true;
}

bool ProjectDefaultConfig::writeFile(const QString &path, const QJsonObject &obj)
{
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir(dir).exists() && !QDir().mkpath(dir)) {
        qCWarning(lcProject) << "Create project default config dir failed:" << dir;
        return false;
    }
    QString error;
    if (!writeJsonFileAtomic(path, obj, &error)) {
        qCWarning(lcProject) << "Open project default config for write failed:" << error;
        return false;
    }
    return true;
}

bool ProjectDefaultConfig::setMachineType(int index, ProjectData &data)
{
    const QList<MachineInfo> &machines = LibraryLists::instance().machineTypes;
    if (index < 0 || index >= machines.size())
        return false;
    data.emMachineType = index;
    data.machine = machines.at(index);
    return true;
}

QVector<int> ProjectDefaultConfig::readClampCodes(const QJsonArray &codes)
{
    QVector<int> result;
    for (const QJsonValue &value : codes) {
        if (!value.isDouble())
            continue;
        const int code = value.toInt();
        if (isValidClampCode(code) && !result.contains(code))
            result.append(code);
    }
    return result;
}

void ProjectDefaultConfig::readStockSize(const QJsonObject &size, StockInfo &stock)
{
    if (isPositiveNumber(size, Key::length))
        stock.length = size.value(Key::length).toDouble();
    if (stock.StockShape != 0) {
        if (isPositiveNumber(size, Key::width))
            stock.width = size.value(Key::width).toDouble();
        if (isPositiveNumber(size, Key::height))
            stock.height = size.value(Key::height).toDouble();
    } else if (isPositiveNumber(size, Key::diameter)) {
        const double diameter = size.value(Key::diameter).toDouble();
        stock.diameter = diameter;
        stock.width = diameter;
        stock.height = diameter;
    }
}

void ProjectDefaultConfig::applyMaterial(const QJsonObject &material, StockInfo &stock)
{
    const LibraryLists &lists = LibraryLists::instance();
    const QString specId = material.value(Key::materialSpecId).toString();
    const QString objectId = material.value(Key::materialObjId).toString();
    const QString infoId = material.value(Key::materialInfoId).toString();

    if (!specId.isEmpty() && specId != kOtherSpecId) {
        const MaterialSpec *specRecord = findById(lists.materialSpecs, specId, &MaterialSpec::materialSpecId);
        const MaterialObject *object =
            specRecord ? findById(lists.materials, specRecord->materialObjId, &MaterialObject::materialId) : nullptr;
        const MaterialInfo *info =
            object ? findById(lists.materialCategories, object->materialInfoId, &MaterialInfo::id)
                   : nullptr;
        if (specRecord && object && info) {
            stock.materialspec = *specRecord;
            stock.materialobj = *object;
            stock.material = *info;
            return;
        }
    }
    const MaterialObject *object = findById(lists.materials, objectId, &MaterialObject::materialId);
    const MaterialInfo *objectInfo =
        object ? findById(lists.materialCategories, object->materialInfoId, &MaterialInfo::id)
               : nullptr;
    if (object && objectInfo) {
        stock.materialobj = *object;
        stock.material = *objectInfo;
        stock.materialspec = MaterialSpec();
        stock.materialspec.materialSpecId = kOtherSpecId;
        stock.materialspec.materialName = kOtherSpecName;
        return;
    }
    if (const MaterialInfo *info = findById(lists.materialCategories, infoId, &MaterialInfo::id)) {
        stock.material = *info;
        stock.materialobj = MaterialObject();
        stock.materialspec = MaterialSpec();
    }
}

bool ProjectDefaultConfig::applyTo(ProjectData &data) const
{
    removeLegacyFile();
    const QString path = filePath(data.emSchemeType);
    if (path.isEmpty())
        return false;
    QJsonObject obj;
    if (!readFile(path, obj))
        return false;
    const bool fourAxis = isFourAxisKind(data.emSchemeType);
    bool applied = false;

    if (obj.contains(Key::emMachineType) && setMachineType(obj.value(Key::emMachineType).toInt(-1), data))
        applied = true;

    const QJsonValue codes = obj.value(Key::vecClamDiameter);
    if (codes.isArray()) {
        const QVector<int> valid = readClampCodes(codes.toArray());
        if (!valid.isEmpty()) {
            data.vecClamDiameter = valid;
            data.updateClampDiameters();
            applied = true;
        }
    }

    const QJsonObject workblank = obj.value(Key::workblank).toObject();
    if (!workblank.isEmpty()) {
        StockInfo &stock = data.stStockInfo;
        applyMaterial(workblank.value(Key::material).toObject(), stock);
        if (fourAxis) {
            int shape = workblank.value(Key::stockShape).toInt(1);
            if (!isValidStockShape(shape))
                shape = 1;
            stock.StockShape = shape;
            readStockSize(workblank.value(Key::size).toObject().value(stockShapeKey(shape)).toObject(),
                          stock);
        } else {
            stock.StockShape = 1;
            readStockSize(workblank.value(Key::size).toObject(), stock);
        }
        applied = true;
    }
    return applied;
}

QJsonObject ProjectDefaultConfig::stockSizeToJson(const StockInfo &stock, bool square)
{
    QJsonObject size;
    size.insert(Key::length, stock.length);
    if (square) {
        size.insert(Key::width, stock.width);
        size.insert(Key::height, stock.height);
    } else {
        size.insert(Key::diameter, stock.diameter);
    }
    return size;
}

QJsonObject ProjectDefaultConfig::materialToJson(const StockInfo &stock)
{
    QJsonObject material;
    material.insert(Key::materialInfoId, stock.material.id);
    material.insert(Key::materialObjId, stock.materialobj.materialId);
    material.insert(Key::materialSpecId, stock.materialspec.materialSpecId);
    return material;
}

QJsonObject ProjectDefaultConfig::workblankToJson(const StockInfo &stock, const QJsonObject &existing,
                                                  bool fourAxis)
{
    QJsonObject workblank;
    workblank.insert(Key::material, materialToJson(stock));
    if (fourAxis) {
        const bool square = stock.StockShape != 0;
        workblank.insert(Key::stockShape, square ? 1 : 0);
        // Keep the size remembered for the other shape.
        QJsonObject size = existing.value(Key::size).toObject();
        size.insert(stockShapeKey(stock.StockShape), stockSizeToJson(stock, square));
        workblank.insert(Key::size, size);
    } else {
        workblank.insert(Key::size, stockSizeToJson(stock, true));
    }
    return workblank;
}

bool ProjectDefaultConfig::saveFrom(const ProjectData &data) const
{
    removeLegacyFile();
    const QString path = filePath(data.emSchemeType);
    if (path.isEmpty())
        return false;
    const bool fourAxis = isFourAxisKind(data.emSchemeType);
    QJsonObject existing;
    if (fourAxis)
        readFile(path, existing);

    QJsonObject obj;
    obj.insert(Key::version, 1);
    obj.insert(Key::emSchemeType, data.emSchemeType);
    obj.insert(Key::emMachineType, data.emMachineType);
    QJsonArray codes;
    for (int code : data.vecClamDiameter)
        codes.append(code);
    obj.insert(Key::vecClamDiameter, codes);
    obj.insert(Key::workblank,
               workblankToJson(data.stStockInfo, existing.value(Key::workblank).toObject(), fourAxis));
    return writeFile(path, obj);
}
