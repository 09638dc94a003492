#include "DatabaseControl.h"

#include "LibraryDatabase.h"
#include "internal/Log.h"
#include "internal/Records.h"
#include "internal/WorkTables.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonValue>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>

namespace {

struct TableDefinition
{
    const char *name;
    const char *createSql;
    const char *createdText;
    const char *failedText;
};

// The library schema in creation order. Column order matters: the catalogue
// reads address t_MaterialCategory, t_MaterialList, t_MaterialSpecs and their
// customer twins by position, and the material read unites the two lists.
const TableDefinition kTables[] = {
    {"t_MachineType",
     "CREATE TABLE t_MachineType (machineID TEXT PRIMARY KEY NOT NULL, model TEXT, "
     "company TEXT, description TEXT, range_x REAL, range_y REAL, range_z REAL, "
     "range_A_Diameter REAL, range_A_Length REAL, isATC INTEGER, ATC_Number INTEGER, "
     "maxFeedRate REAL, maxRPM REAL, picture BLOB, g_ID TEXT, lastUpdateDate TEXT)",
     "MachineType Table created!", "Error: Fail to create MachineType table. "},
    {"t_MachineResourceFiles",
     "CREATE TABLE t_MachineResourceFiles (modelID TEXT PRIMARY KEY NOT NULL, "
     "machineID TEXT, modelName TEXT, modelFile TEXT, lastUpdateDate TEXT)",
     "MachineResourceFiles Table created!", "Error: Fail to create MachineResourceFiles table. "},
    {"t_MachineResourceParameters",
     "CREATE TABLE t_MachineResourceParameters (parameterID TEXT PRIMARY KEY NOT NULL, "
     "modelID TEXT, parameterName TEXT, x_parameterValue REAL, y_parameterValue REAL, "
     "z_parameterValue REAL, lastUpdateDate TEXT)",
     "MachineResourceParameters Table material created!",
     "Error: Fail to create MachineResourceParameters table. "},
    {"t_MaterialCategory",
     "CREATE TABLE t_MaterialCategory (materialCategoryID TEXT PRIMARY KEY NOT NULL, "
     "materialCategoryName TEXT, materialPic BLOB, metalDuty INTEGER, lastUpdateDate TEXT)",
     "MaterialCategory Table created!", "Error: Fail to create MaterialCategory table. "},
    {"t_MaterialList",
     "CREATE TABLE t_MaterialList (materialID TEXT PRIMARY KEY NOT NULL, "
     "materialCategoryID TEXT, materialSubcategoryName TEXT, lastUpdateDate TEXT)",
     "MaterialList Table created!", "Error: Fail to create MaterialList table. "},
    {"t_MaterialSpecs",
     "CREATE TABLE t_MaterialSpecs (materialSpecsID TEXT PRIMARY KEY NOT NULL, "
     "materialID TEXT, materialName TEXT, materialShape TEXT, length REAL, width REAL, "
     "height REAL, diameter REAL, g_ID TEXT)",
     "MaterialSpecs Table created!", "Error: Fail to create MaterialSpecs table. "},
    {"t_FenrikCutterGroup",
     "CREATE TABLE t_FenrikCutterGroup (cutterGroupid TEXT PRIMARY KEY NOT NULL, "
     "name TEXT, parentId TEXT, lastUpdateDate TEXT)",
     "FenrikCutterGroup Table created!", "Error: Fail to create FenrikCutterGroup table. "},
    {"t_CutterCategory",
     "CREATE TABLE t_CutterCategory (cutterCategoryId TEXT PRIMARY KEY NOT NULL, "
     "cutterCategoryName TEXT, cutterCategoryPic BLOB, lastUpdateDate TEXT)",
     "CutterCategory Table created!", "Error: Fail to create CutterCategory table. "},
    {"t_FenrikCutterList",
     "CREATE TABLE t_FenrikCutterList (cutterId TEXT PRIMARY KEY NOT NULL, groupId TEXT, "
     "cutterName TEXT, cutterNumber INTEGER, cutterCategoryId INTEGER, cutterDiameter REAL, "
     "cutterStickoutLength REAL, cutterShoulderLength REAL, cutterFluteLength REAL, "
     "cutterMaxDiameter REAL, cutterTipDiameter REAL, cutterCornerRadius REAL, "
     "cutterAngle REAL, cutterHalfAngle REAL, threadSpecification REAL, pitch REAL, "
     "threadAngle REAL, drillDiameter REAL, sellProduct INTEGER, metalDuty INTEGER, "
     "g_ID TEXT, lastUpdateDate TEXT)",
     "FenrikCutterList Table created!", "Error: Fail to create FenrikCutterList table. "},
    {"t_FenrikCutterProperties",
     "CREATE TABLE t_FenrikCutterProperties (propertiesId TEXT PRIMARY KEY NOT NULL, "
     "materialId TEXT, cutterID TEXT, spindleSpeed INTEGER, feedRate INTEGER, "
     "plungeFeedRate REAL, stepDown REAL, stepOver REAL, stepOverPercent REAL, "
     "coolant INTEGER)",
     "FenrikCutterProperties Table created!",
     "Error: Fail to create FenrikCutterProperties table. "},
    {"t_CalcCutterList", "CREATE TABLE t_CalcCutterList (cutterId TEXT, lastUpdateDate TEXT)",
     "CalcCutterList Table created!", "Error: Fail to create CalcCutterList table. "},
    {"t_CutterInventoryList",
     "CREATE TABLE t_CutterInventoryList (inventoryID TEXT PRIMARY KEY NOT NULL, "
     "cutterID TEXT, qty INTEGER, lastUpdateDate TEXT)",
     "CutterInventoryList Table created!", "Error: Fail to create CutterInventoryList table. "},
    {"t_SystemParameters",
     "CREATE TABLE t_SystemParameters (id TEXT PRIMARY KEY NOT NULL, fenrikLastUpdate TEXT, "
     "customerSyncUpdate TEXT, customerLastUpdate TEXT, dbVersion TEXT)",
     "SystemParameters Table created!", "Error: Fail to create SystemParameters table. "},
    {"t_SkuMapping",
     "CREATE TABLE t_SkuMapping (skuMappingID TEXT PRIMARY KEY NOT NULL, mappingDuty TEXT, "
     "g_ID TEXT, shopifyRegion TEXT, sku TEXT, url TEXT, removeFlag INTEGER, "
     "lastUpdateDate TEXT)",
     "SkuMapping Table created!", "Error: Fail to create SkuMapping table. "},
    {"t_DeletionQueue",
     "CREATE TABLE t_DeletionQueue (deletionQueueID TEXT PRIMARY KEY NOT NULL, "
     "tableName TEXT, pkColumn TEXT, pkValue TEXT, deletionDate TEXT)",
     "DeletionQueue Table created!", "Error: Fail to create DeletionQueue table. "},
    {"t_CustomerMaterialList",
     "CREATE TABLE t_CustomerMaterialList (materialID TEXT PRIMARY KEY NOT NULL, "
     "materialCategoryID TEXT, materialSubcategoryName TEXT, lastUpdateDate TEXT)",
     "CustomerMaterialList Table created!", "Error: Fail to create CustomerMaterialList table. "},
    {"t_CustomerMaterialSpecs",
     "CREATE TABLE t_CustomerMaterialSpecs (materialSpecsID TEXT PRIMARY KEY NOT NULL, "
     "materialID TEXT, materialName TEXT, materialShape TEXT, length REAL, width REAL, "
     "height REAL, diameter REAL, lastUpdateDate TEXT)",
     "CustomerMaterialSpecs Table created!", "Error: Fail to create CustomerMaterialSpecs table. "},
    {"t_CustomerCutterGroup",
     "CREATE TABLE t_CustomerCutterGroup (cutterGroupid TEXT PRIMARY KEY NOT NULL, "
     "name TEXT, parentId TEXT, lastUpdateDate TEXT)",
     "CustomerCutterGroup Table created!", "Error: Fail to create CustomerCutterGroup table. "},
    {"t_CustomCutterList",
     "CREATE TABLE t_CustomCutterList (cutterId TEXT PRIMARY KEY NOT NULL, groupId TEXT, "
     "cutterName TEXT, cutterNumber INTEGER, cutterCategoryId INTEGER, cutterDiameter REAL, "
     "cutterStickoutLength REAL, cutterShoulderLength REAL, cutterFluteLength REAL, "
     "cutterMaxDiameter REAL, cutterTipDiameter REAL, cutterCornerRadius REAL, "
     "cutterAngle REAL, cutterHalfAngle REAL, threadSpecification REAL, pitch REAL, "
     "threadAngle REAL, drillDiameter REAL, sellProduct INTEGER, metalDuty INTEGER, "
     "lastUpdateDate TEXT)",
     "CustomCutterList Table created!", "Error: Fail to create_CustomCutterList table. "},
    {"t_CustomerCutterProperties",
     "CREATE TABLE t_CustomerCutterProperties (propertiesId TEXT PRIMARY KEY NOT NULL, "
     "materialId TEXT, cutterID TEXT, spindleSpeed INTEGER, feedRate INTEGER, "
     "plungeFeedRate REAL, stepDown REAL, stepOver REAL, stepOverPercent REAL, "
     "coolant INTEGER, lastUpdateDate TEXT)",
     "CustomerCutterProperties Table created!",
     "Error: Fail to create CustomerCutterProperties table. "},
};

const char kSystemParametersTable[] = "t_SystemParameters";
// Every later write of the stamps is an UPDATE without WHERE, so the row must exist.
const char kSeedSystemParameters[] =
    "INSERT INTO t_SystemParameters (id, fenrikLastUpdate, customerSyncUpdate, "
    "customerLastUpdate, dbVersion) VALUES ('1', '', '', '', '')";
const char kSeedFailedText[] = "Error: Fail to insert SystemParameters row. ";

const char kMachineTypeTable[] = "t_MachineType";
const char kMaterialCategoryTable[] = "t_MaterialCategory";
const char kMaterialListTable[] = "t_MaterialList";
const char kMaterialSpecsTable[] = "t_MaterialSpecs";
const char kCustomerMaterialSpecsTable[] = "t_CustomerMaterialSpecs";

const char kSelectMachineTypes[] = "select * from t_MachineType;";
const char kSelectMaterialCategories[] = "select * from t_MaterialCategory;";
const char kSelectMaterials[] =
    "SELECT *,'t_MaterialList' AS source_table FROM t_MaterialList UNION ALL "
    "SELECT *,'t_CustomerMaterialList' AS source_table FROM t_CustomerMaterialList;";
const char kSelectMaterialSpecs[] = "SELECT * FROM t_MaterialSpecs;";
const char kSelectCustomerMaterialSpecs[] = "SELECT * FROM t_CustomerMaterialSpecs;";
const char kSelectSystemParameters[] = "SELECT * FROM t_SystemParameters";
const char kSourceTableColumn[] = "source_table";

const char kSelectAllFrom[] = "SELECT * FROM %1";
const char kQueryFailedForTable[] = "Query failed for table";
const char kUploadDatabase[] = "database";
const char kUploadTables[] = "tables";
const char kUploadTablesCount[] = "tablesCount";

enum class Select
{
    TableMissing,
    Failed,
    Ok
};

// Tests for `table` and runs `sql` on `query` when it is there.
Select selectFrom(const QSqlDatabase &db, const char *table, const char *sql, QSqlQuery &query)
{
    if (!hasTable(db, table))
        return Select::TableMissing;
    qCDebug(lcLibrary) << LibraryLogText::kContainsTables;
    query.setForwardOnly(true);
    if (!query.exec(QLatin1String(sql))) {
        logDatabaseError(LibraryLogText::kFailToSelect, query.lastError());
        return Select::Failed;
    }
    qCDebug(lcLibrary) << LibraryLogText::kSelectOk;
    return Select::Ok;
}

// NULL and absent columns read as an invalid QVariant, which converts to "", 0
// or an empty byte array.
QVariant at(const QSqlRecord &row, int index)
{
    return index < row.count() ? row.value(index) : QVariant();
}

MachineInfo machineFromRow(const QSqlRecord &row)
{
    MachineInfo machine;
    machine.id = namedValue(row, "machineID").toString();
    machine.model = namedValue(row, "model").toString();
    machine.company = namedValue(row, "company").toString();
    machine.description = namedValue(row, "description").toString();
    machine.range_x = namedValue(row, "range_x").toDouble();
    machine.range_y = namedValue(row, "range_y").toDouble();
    machine.range_z = namedValue(row, "range_z").toDouble();
    machine.range_A_Diameter = namedValue(row, "range_A_Diameter").toDouble();
    machine.range_A_Length = namedValue(row, "range_A_Length").toDouble();
    // The column is an INTEGER flag: any non-zero value means a tool changer.
    machine.isATC = namedValue(row, "isATC").toLongLong() != 0;
    machine.ATC_Number = namedValue(row, "ATC_Number").toInt();
    // Feed and speed limits are whole numbers in the maker's data.
    machine.maxFeedRate = namedValue(row, "maxFeedRate").toInt();
    machine.maxRPM = namedValue(row, "maxRPM").toInt();
    machine.picture = namedValue(row, "picture").toByteArray();
    machine.g_ID = namedValue(row, "g_ID").toString();
    machine.lastUpdateDate = namedValue(row, "lastUpdateDate").toString();
    return machine;
}

MaterialInfo categoryFromRow(const QSqlRecord &row)
{
    MaterialInfo category;
    category.id = at(row, 0).toString();
    category.name = at(row, 1).toString();
    category.materialPic = at(row, 2).toByteArray();
    category.metalDuty = at(row, 3).toInt();
    return category;
}

MaterialObject materialFromRow(const QSqlRecord &row)
{
    MaterialObject material;
    material.materialId = at(row, 0).toString();
    material.materialInfoId = at(row, 1).toString();
    material.materialSubcategoryName = at(row, 2).toString();
    material.lastUpdateDate = at(row, 3).toString();
    material.bfenrikofficial =
        namedValue(row, kSourceTableColumn).toString() == QLatin1String(kMaterialListTable);
    return material;
}

// The ninth column is g_ID in the official table but the row date in the
// user's, so only official rows take it.
MaterialStockSize stockSizeFromRow(const QSqlRecord &row, bool official)
{
    MaterialStockSize stockSize;
    stockSize.materialSpecId = at(row, 0).toString();
    stockSize.materialObjId = at(row, 1).toString();
    stockSize.materialName = at(row, 2).toString();
    stockSize.shape = at(row, 3).toString();
    stockSize.length = at(row, 4).toDouble();
    stockSize.width = at(row, 5).toDouble();
    stockSize.height = at(row, 6).toDouble();
    stockSize.diameter = at(row, 7).toDouble();
    if (official)
        stockSize.gId = at(row, 8).toString();
    stockSize.bfenrikoffical = official;
    return stockSize;
}

// Runs the common catalogue read on one table: the list is replaced only when
// the statement succeeds.
template <typename Record, typename FromRow>
Select replaceFrom(const QSqlDatabase &db, const char *table, const char *sql, QList<Record> &list,
                   FromRow fromRow)
{
    QSqlQuery query(db);
    const Select result = selectFrom(db, table, sql, query);
    if (result == Select::Ok) {
        list.clear();
        while (query.next())
            list.append(fromRow(query.record()));
    }
    return result;
}

// Every row of `table`; empty when the query fails (a missing work table too).
QJsonArray tableRowsToJson(const QSqlDatabase &db, const QString &table)
{
    QJsonArray rows;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const QString quoted = db.driver()->escapeIdentifier(table, QSqlDriver::TableName);
    if (!query.exec(QLatin1String(kSelectAllFrom).arg(quoted))) {
        qCWarning(lcLibrary) << kQueryFailedForTable << table << ":" << query.lastError().text();
        return rows;
    }
    while (query.next()) {
        const QSqlRecord record = query.record();
        QJsonObject row;
        for (int i = 0; i < record.count(); ++i) {
            const QVariant value = record.value(i);
            QJsonValue json;
            if (value.isNull())
                json = QJsonValue(QJsonValue::Null);
            else if (value.type() == QVariant::ByteArray)
                json = QString::fromLatin1(value.toByteArray().toBase64());
            else
                json = QJsonValue::fromVariant(value);
            row.insert(record.fieldName(i), json);
        }
        rows.append(row);
    }
    return rows;
}

} // namespace

DatabaseControl::DatabaseControl(const QString &name, QObject * /*apiClient*/)
    : connectionName(name)
{
    openDatabase();
}

DatabaseControl::~DatabaseControl() = default;

bool DatabaseControl::openDatabase()
{
    database = LibraryDatabase::connection(connectionName);
    return true;
}

void DatabaseControl::createOfficialTables()
{
    if (!LibraryDatabase::open(database))
        return;
    qCDebug(lcLibrary) << LibraryLogText::kConnected;

    for (const TableDefinition &table : kTables) {
        if (hasTable(database, table.name))
            continue;
        QSqlQuery query(database);
        if (!query.exec(QLatin1String(table.createSql))) {
            logDatabaseError(table.failedText, query.lastError());
            continue;
        }
        qCDebug(lcLibrary) << table.createdText;
        if (qstrcmp(table.name, kSystemParametersTable) == 0 &&
            !query.exec(QLatin1String(kSeedSystemParameters)))
            logDatabaseError(kSeedFailedText, query.lastError());
    }
    database.close();
}

bool DatabaseControl::openForRead(bool logConnected)
{
    if (!LibraryDatabase::open(database))
        return false;
    if (logConnected)
        qCDebug(lcLibrary) << LibraryLogText::kConnected;
    return true;
}

bool DatabaseControl::loadMachineTypes(QList<MachineInfo> &machineTypes)
{
    if (!openForRead(true))
        return false;
    if (replaceFrom(database, kMachineTypeTable, kSelectMachineTypes, machineTypes,
                    machineFromRow) == Select::Failed)
        return false;
    database.close();
    return true;
}

bool DatabaseControl::loadMaterialCategories(QList<MaterialInfo> &materialCategories)
{
    if (!openForRead(false))
        return false;
    if (replaceFrom(database, kMaterialCategoryTable, kSelectMaterialCategories, materialCategories,
                    categoryFromRow) == Select::Failed)
        return false;
    database.close();
    return true;
}

bool DatabaseControl::loadMaterials(QList<MaterialObject> &materials)
{
    if (!openForRead(true))
        return false;
    // Only the official table is tested; a missing user table fails the union.
    if (replaceFrom(database, kMaterialListTable, kSelectMaterials, materials, materialFromRow) ==
        Select::Failed)
        return false;
    database.close();
    return true;
}

bool DatabaseControl::loadMaterialSpecs(QList<MaterialStockSize> &materialSpecs)
{
    if (!openForRead(true))
        return false;
    const auto official = [](const QSqlRecord &row) { return stockSizeFromRow(row, true); };
    const Select officialResult =
        replaceFrom(database, kMaterialSpecsTable, kSelectMaterialSpecs, materialSpecs, official);
    if (officialResult == Select::Failed)
        return false;

    QSqlQuery query(database);
    const Select customerResult =
        selectFrom(database, kCustomerMaterialSpecsTable, kSelectCustomerMaterialSpecs, query);
    if (customerResult == Select::Failed)
        return false;
    if (customerResult == Select::Ok) {
        // Without the official table the list still holds the previous read;
        // drop its user entries so repeated reloads do not pile them up.
        if (officialResult == Select::TableMissing) {
            materialSpecs.erase(std::remove_if(materialSpecs.begin(), materialSpecs.end(),
                                               [](const MaterialStockSize &stockSize) {
                                                   return !stockSize.bfenrikoffical;
                                               }),
                                materialSpecs.end());
        }
        while (query.next())
            materialSpecs.append(stockSizeFromRow(query.record(), false));
    }
    query.finish();
    database.close();
    return true;
}

QString DatabaseControl::customerLastUpdate()
{
    return readStamp("customerLastUpdate");
}

QString DatabaseControl::officialLastUpdate()
{
    return readStamp("fenrikLastUpdate");
}

QString DatabaseControl::customerSyncUpdate()
{
    return readStamp("customerSyncUpdate");
}

QString DatabaseControl::officialVersion()
{
    return readStamp("dbVersion");
}

void DatabaseControl::requestStop()
{
    stopRequested = true;
}

QString DatabaseControl::readStamp(const char *column)
{
    if (!openForRead(true))
        return QString();
    QString stamp;
    {
        QSqlQuery query(database);
        query.setForwardOnly(true);
        if (!query.exec(QLatin1String(kSelectSystemParameters)))
            logDatabaseError(LibraryLogText::kFailToSelect, query.lastError());
        else if (query.first())
            stamp = namedValue(query.record(), column).toString();
    }
    database.close();
    return stamp;
}

QJsonObject DatabaseControl::onCustomerDatabaseReply(const QStringList &tableNames)
{
    if (!LibraryDatabase::open(database))
        return QJsonObject();
    QJsonObject tables;
    for (const QString &name : tableNames) {
        const QJsonArray rows =
            tableRowsToJson(database, QLatin1String(kWorkTablePrefix) + name);
        if (!rows.isEmpty())
            tables.insert(name, rows);
    }
    QJsonObject upload;
    // The file name only: the local folder layout is none of the service's business.
    upload.insert(QLatin1String(kUploadDatabase), QFileInfo(database.databaseName()).fileName());
    upload.insert(QLatin1String(kUploadTables), tables);
    upload.insert(QLatin1String(kUploadTablesCount), tableNames.size());
    database.close();
    return upload;
}
