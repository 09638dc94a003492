/*
 * Keeps one JSON file of starting values per project kind and moves machine, collet codes and
 * stock between it and a ProjectData. applyTo picks the file by emSchemeType and takes over each
 * part that passes its checks, while saveFrom writes the same layout back. Machines and materials
 * are stored as a list index and ids and looked up in LibraryLists, so those lists must be filled
 * before applyTo or completeMachine can find anything. Apart from the files, the class code here
 * keeps no state between calls.
 */
#include "ProjectDefaultConfig.h"

#include "LibraryLists.h"
#include "ProjectData.h"
#include "internal/Log.h"
#include "internal/ProjectKeys.h"

#include <platform/AppDataPaths.h>
#include <platform/JsonFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The machine a project starts on when nothing chose one: the Fenrik Q7.
constexpr char kDefaultMachineId[] = "Q7";

// Linear search that returns the first match or null. The pointer refers into the list itself, so
// it is good only while the list is not modified. The member pointer lets one function serve
// records whose id fields have different names.
template <typename Record, typename Id>
const Record *findById(const QList<Record> &list, const QString &id, Id Record::*field)
{
    // An unset id means nothing was chosen, so it must not match a record whose own id happens to
    // be empty.
    if (id.isEmpty())
        return nullptr;
    for (const Record &record : list) {
        if (record.*field == id)
            return &record;
    }
    return nullptr;
}

} // namespace

// The object is built on the first call, and the language guarantees that this happens once even
// with several threads.
ProjectDefaultConfig &ProjectDefaultConfig::instance()
{
    static ProjectDefaultConfig config;
    return config;
}

// Kinds without a defaults file, such as SchemeNone, give an empty string, which ends both applyTo
// and saveFrom early.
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
    // Without this test an unknown kind would yield the bare folder path, which is not empty and
    // would pass the callers' check.
    if (name.isEmpty())
        return QString();
    return AppDataPaths::path(QStringLiteral("config/ProjectDefault/") + name);
}

// Called at the start of both applyTo and saveFrom. The result is ignored, since usually there is
// no such file left to remove.
void ProjectDefaultConfig::removeLegacyFile()
{
    QFile::remove(AppDataPaths::path(QStringLiteral("config/project_default_config.json")));
}

// Decides the layout of the stored stock: these kinds keep a shape and one size per shape, the
// others a single flat size.
bool ProjectDefaultConfig::isFourAxisKind(int schemeType)
{
    return schemeType == Scheme4DRelief || schemeType == SchemeCustom4D;
}

// Must cover the same range as the diameter table in ProjectData.cpp. Every code accepted here
// then has a diameter, and updateClampDiameters drops none of them.
bool ProjectDefaultConfig::isValidClampCode(int code)
{
    return code >= 0 && code <= 4;
}

bool ProjectDefaultConfig::isValidStockShape(int shape)
{
    return shape == 0 || shape == 1;
}

// A missing key, a text such as "10", zero and negative numbers all fail, so callers keep the
// value they already have.
bool ProjectDefaultConfig::isPositiveNumber(const QJsonObject &obj, const QString &key)
{
    const QJsonValue value = obj.value(key);
    return value.isDouble() && value.toDouble() > 0.0;
}

// Any shape other than 0 counts as square, the same rule that readStockSize and workblankToJson
// apply.
QString ProjectDefaultConfig::stockShapeKey(int shape)
{
    return shape != 0 ? QString(ProjectKeys::square) : QString(ProjectKeys::roundBar);
}

bool ProjectDefaultConfig::readFile(const QString &path, QJsonObject &obj)
{
    QFile file(path);
    // A missing file is normal when no defaults have been saved for this kind, so it returns false
    // without a warning. Open and parse failures are logged.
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
    // mkpath also creates missing parent folders, so the first save works where the config folder
    // does not exist yet.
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

// Sets the index and the machine record together so that they keep describing the same machine. An
// index outside the list leaves the project untouched. The stored index is a position, so
// reordering the machine list changes what saved defaults refer to.
bool ProjectDefaultConfig::setMachineType(int index, ProjectData &data)
{
    const QList<MachineInfo> &machines = LibraryLists::instance().machineTypes;
    if (index < 0 || index >= machines.size())
        return false;
    data.emMachineType = index;
    data.machine = machines.at(index);
    return true;
}

// Fills in a machine only when the project has none. Returns false, changing nothing, if one is
// already set or the list is empty.
bool ProjectDefaultConfig::completeMachine(ProjectData &data)
{
    const QList<MachineInfo> &machines = LibraryLists::instance().machineTypes;
    if (!data.machine.id.isEmpty() || machines.isEmpty())
        return false;
    // Stays 0 if the default id is not found, so the first machine in the list is used.
    int index = 0;
    for (int i = 0; i < machines.size(); ++i) {
        if (machines.at(i).g_ID == QLatin1String(kDefaultMachineId)) {
            index = i;
            break;
        }
    }
    return setMachineType(index, data);
}

// Keeps valid codes in file order, each once: [1, "2", 1, 7, 3] gives {1, 3}, because "2" is text,
// the second 1 is a repeat and 7 is out of range.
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

// Each dimension is taken over on its own, and a missing or non-positive one leaves the old value.
// stock.StockShape must be set before the call, since it decides which keys are read.
void ProjectDefaultConfig::readStockSize(const QJsonObject &size, StockInfo &stock)
{
    if (isPositiveNumber(size, ProjectKeys::length))
        stock.length = size.value(ProjectKeys::length).toDouble();
    if (stock.StockShape != 0) {
        if (isPositiveNumber(size, ProjectKeys::width))
            stock.width = size.value(ProjectKeys::width).toDouble();
        if (isPositiveNumber(size, ProjectKeys::height))
            stock.height = size.value(ProjectKeys::height).toDouble();
    } else if (isPositiveNumber(size, ProjectKeys::diameter)) {
        // A round bar also gets width and height equal to its diameter, so a diameter of 50 gives
        // a 50 by 50 cross-section to code that reads those two.
        const double diameter = size.value(ProjectKeys::diameter).toDouble();
        stock.diameter = diameter;
        stock.width = diameter;
        stock.height = diameter;
    }
}

// Tries the stored ids from the most specific to the least: size, then material, then category.
// The first level that resolves wins, and if none does, the stock keeps its material.
void ProjectDefaultConfig::applyMaterial(const QJsonObject &material, StockInfo &stock)
{
    const LibraryLists &lists = LibraryLists::instance();
    const QString sizeId = material.value(ProjectKeys::materialSpecId).toString();
    const QString objectId = material.value(ProjectKeys::materialObjId).toString();
    const QString infoId = material.value(ProjectKeys::materialInfoId).toString();

    // The "other" size belongs to no particular material, so it cannot lead to one and the stored
    // material id is used instead.
    if (!sizeId.isEmpty() && sizeId != QLatin1String(MaterialStockSize::kOtherId)) {
        const MaterialStockSize *sizeRecord =
            findById(lists.materialSpecs, sizeId, &MaterialStockSize::materialSpecId);
        // The parents come from the records, not from the stored ids. If the size resolves,
        // objectId and infoId play no part, even where they disagree with it.
        const MaterialObject *object =
            sizeRecord ? findById(lists.materials, sizeRecord->materialObjId, &MaterialObject::materialId) : nullptr;
        const MaterialInfo *info =
            object ? findById(lists.materialCategories, object->materialInfoId, &MaterialInfo::id)
                   : nullptr;
        // Assigned only once all three levels are found, so a broken link never leaves a new size
        // beside an old material.
        if (sizeRecord && object && info) {
            stock.materialspec = *sizeRecord;
            stock.materialobj = *object;
            stock.material = *info;
            return;
        }
    }
    // Reached when the size is unset, "other" or no longer in the library. The material still
    // brings its own category, and the size becomes the "other" entry.
    const MaterialObject *object = findById(lists.materials, objectId, &MaterialObject::materialId);
    const MaterialInfo *objectInfo =
        object ? findById(lists.materialCategories, object->materialInfoId, &MaterialInfo::id)
               : nullptr;
    if (object && objectInfo) {
        stock.materialobj = *object;
        stock.material = *objectInfo;
        stock.materialspec = MaterialStockSize();
        stock.materialspec = MaterialStockSize::other();
        return;
    }
    // Only the category is known, so material and size are cleared; the old ones could belong to a
    // different category.
    if (const MaterialInfo *info = findById(lists.materialCategories, infoId, &MaterialInfo::id)) {
        stock.material = *info;
        stock.materialobj = MaterialObject();
        stock.materialspec = MaterialStockSize();
    }
}

// Each part is independent: one that is missing or invalid leaves the project's own value, and the
// rest still apply. Returns true if at least one part was taken over, and false with the project
// unchanged when the kind has no file or it cannot be read.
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

    // A value that is not a number becomes -1, which setMachineType rejects.
    if (obj.contains(ProjectKeys::emMachineType) &&
        setMachineType(obj.value(ProjectKeys::emMachineType).toInt(-1), data))
        applied = true;

    const QJsonValue codes = obj.value(ProjectKeys::vecClamDiameter);
    if (codes.isArray()) {
        const QVector<int> valid = readClampCodes(codes.toArray());
        // A list with no usable code is ignored, so the project keeps its collets instead of
        // ending up with none.
        if (!valid.isEmpty()) {
            data.vecClamDiameter = valid;
            // Keeps lstClamDiameter in step with the codes just replaced.
            data.updateClampDiameters();
            applied = true;
        }
    }

    const QJsonObject workblank = obj.value(ProjectKeys::workblank).toObject();
    if (!workblank.isEmpty()) {
        StockInfo &stock = data.stStockInfo;
        applyMaterial(workblank.value(ProjectKeys::material).toObject(), stock);
        if (fourAxis) {
            // A missing or unknown shape falls back to 1, square.
            int shape = workblank.value(ProjectKeys::stockShape).toInt(1);
            if (!isValidStockShape(shape))
                shape = 1;
            // Has to be set before readStockSize, which chooses between width and height or
            // diameter by it. The size is then taken from the sub-object of this shape only.
            stock.StockShape = shape;
            readStockSize(workblank.value(ProjectKeys::size)
                              .toObject()
                              .value(stockShapeKey(shape))
                              .toObject(),
                          stock);
        } else {
            // Other kinds have square stock only, and their size object holds the dimensions
            // directly, with no level per shape.
            stock.StockShape = 1;
            readStockSize(workblank.value(ProjectKeys::size).toObject(), stock);
        }
        applied = true;
    }
    return applied;
}

// Writes the same keys that readStockSize looks for, so a saved size loads again as long as its
// numbers are positive.
QJsonObject ProjectDefaultConfig::stockSizeToJson(const StockInfo &stock, bool square)
{
    QJsonObject size;
    size.insert(ProjectKeys::length, stock.length);
    if (square) {
        size.insert(ProjectKeys::width, stock.width);
        size.insert(ProjectKeys::height, stock.height);
    } else {
        size.insert(ProjectKeys::diameter, stock.diameter);
    }
    return size;
}

// Stores ids only; names and other details come from the library again in applyMaterial.
QJsonObject ProjectDefaultConfig::materialToJson(const StockInfo &stock)
{
    QJsonObject material;
    material.insert(ProjectKeys::materialInfoId, stock.material.id);
    material.insert(ProjectKeys::materialObjId, stock.materialobj.materialId);
    material.insert(ProjectKeys::materialSpecId, stock.materialspec.materialSpecId);
    return material;
}

QJsonObject ProjectDefaultConfig::workblankToJson(const StockInfo &stock, const QJsonObject &existing,
                                                  bool fourAxis)
{
    QJsonObject workblank;
    workblank.insert(ProjectKeys::material, materialToJson(stock));
    if (fourAxis) {
        const bool square = stock.StockShape != 0;
        workblank.insert(ProjectKeys::stockShape, square ? 1 : 0);
        // Keep the size remembered for the other shape.
        QJsonObject size = existing.value(ProjectKeys::size).toObject();
        // Replaces the entry of the current shape alone. Saving a round bar over a file that holds
        // both shapes updates the round bar and leaves the square size as it was.
        size.insert(stockShapeKey(stock.StockShape), stockSizeToJson(stock, square));
        workblank.insert(ProjectKeys::size, size);
    } else {
        workblank.insert(ProjectKeys::size, stockSizeToJson(stock, true));
    }
    return workblank;
}

// Writes a complete new file for the project's kind. Returns false if the kind has no file or
// writing fails.
bool ProjectDefaultConfig::saveFrom(const ProjectData &data) const
{
    removeLegacyFile();
    const QString path = filePath(data.emSchemeType);
    if (path.isEmpty())
        return false;
    const bool fourAxis = isFourAxisKind(data.emSchemeType);
    QJsonObject existing;
    // Only four-axis kinds need the old content, to carry over the other shape's size. The result
    // is not checked because a missing file is fine: there is then no other size to keep.
    if (fourAxis)
        readFile(path, existing);

    QJsonObject obj;
    obj.insert(ProjectKeys::version, 1);
    obj.insert(ProjectKeys::emSchemeType, data.emSchemeType);
    obj.insert(ProjectKeys::emMachineType, data.emMachineType);
    QJsonArray codes;
    // Codes are written as they are; the range and duplicate checks happen when the file is read
    // back.
    for (int code : data.vecClamDiameter)
        codes.append(code);
    obj.insert(ProjectKeys::vecClamDiameter, codes);
    obj.insert(ProjectKeys::workblank,
               workblankToJson(data.stStockInfo, existing.value(ProjectKeys::workblank).toObject(),
                               fourAxis));
    return writeFile(path, obj);
}
