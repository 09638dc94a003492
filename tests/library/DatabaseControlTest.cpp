/*
 * Checks the library database from its file and schema up to the catalogue lists and sync stamps
 * read out of it. DatabaseSchema tests start without tables and create what they need, while
 * CatalogueReads builds the schema in SetUp and shares one DatabaseControl made on first use. Rows
 * go in as plain SQL through the fixture and come back through the load methods, mostly compared
 * as lists of ids. Many lists hold a stale or kept entry before the load, which tells a replaced
 * list from one left alone. A LogCapture has to exist before the call whose messages are checked.
 */
#include "LibraryTestDb.h"

#include <library/DatabaseControl.h>
#include <library/LibraryDatabase.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

using fenrik::test::LibraryDbTest;
using fenrik::test::kLibraryCategory;
using fenrik::test::LogCapture;

namespace {

// The sequence matters: it is compared element by element with tablesInCreationOrder, and
// kCreatedLog follows it too. Only the test that creates tables up front sorts both sides first.
const QStringList kTableOrder = {"t_MachineType",
                                 "t_MachineResourceFiles",
                                 "t_MachineResourceParameters",
                                 "t_MaterialCategory",
                                 "t_MaterialList",
                                 "t_MaterialSpecs",
                                 "t_FenrikCutterGroup",
                                 "t_CutterCategory",
                                 "t_FenrikCutterList",
                                 "t_FenrikCutterProperties",
                                 "t_CalcCutterList",
                                 "t_CutterInventoryList",
                                 "t_SystemParameters",
                                 "t_SkuMapping",
                                 "t_DeletionQueue",
                                 "t_CustomerMaterialList",
                                 "t_CustomerMaterialSpecs",
                                 "t_CustomerCutterGroup",
                                 "t_CustomCutterList",
                                 "t_CustomerCutterProperties"};

// One connect line and one line for each of the twenty tables, 21 in all. The texts are matched
// exactly, so rewording a message, or creating the tables in another order, fails the test.
const QStringList kCreatedLog = {"connect database.",
                                 "MachineType Table created!",
                                 "MachineResourceFiles Table created!",
                                 "MachineResourceParameters Table material created!",
                                 "MaterialCategory Table created!",
                                 "MaterialList Table created!",
                                 "MaterialSpecs Table created!",
                                 "FenrikCutterGroup Table created!",
                                 "CutterCategory Table created!",
                                 "FenrikCutterList Table created!",
                                 "FenrikCutterProperties Table created!",
                                 "CalcCutterList Table created!",
                                 "CutterInventoryList Table created!",
                                 "SystemParameters Table created!",
                                 "SkuMapping Table created!",
                                 "DeletionQueue Table created!",
                                 "CustomerMaterialList Table created!",
                                 "CustomerMaterialSpecs Table created!",
                                 "CustomerCutterGroup Table created!",
                                 "CustomCutterList Table created!",
                                 "CustomerCutterProperties Table created!"};

// For messages with a fixed start and a variable end, such as the database's own reason for an
// error.
bool anyStartsWith(const QStringList &lines, const QString &prefix)
{
    for (const QString &line : lines) {
        if (line.startsWith(prefix))
            return true;
    }
    return false;
}

// Builds an entry with nothing but an id, to be put in a list before a load. Whether that id is
// still there afterwards shows if the load replaced the list. The next three helpers do the same
// for the other row types.
MachineInfo machineNamed(const QString &id)
{
    MachineInfo machine;
    machine.id = id;
    return machine;
}

MaterialInfo categoryNamed(const QString &id)
{
    MaterialInfo category;
    category.id = id;
    return category;
}

MaterialObject materialNamed(const QString &id)
{
    MaterialObject material;
    material.materialId = id;
    return material;
}

// Takes the origin as well, because loadMaterialSpecs may keep old official entries while it drops
// old user entries.
MaterialStockSize stockSizeNamed(const QString &id, bool official)
{
    MaterialStockSize stockSize;
    stockSize.materialSpecId = id;
    stockSize.bfenrikoffical = official;
    return stockSize;
}

// The ids overloads keep the list order, so a single comparison covers the number of entries,
// which ones they are and their sequence.
QStringList ids(const QList<MachineInfo> &list)
{
    QStringList out;
    for (const MachineInfo &m : list)
        out.append(m.id);
    return out;
}

QStringList ids(const QList<MaterialInfo> &list)
{
    QStringList out;
    for (const MaterialInfo &m : list)
        out.append(m.id);
    return out;
}

QStringList ids(const QList<MaterialObject> &list)
{
    QStringList out;
    for (const MaterialObject &m : list)
        out.append(m.materialId);
    return out;
}

QStringList ids(const QList<MaterialStockSize> &list)
{
    QStringList out;
    for (const MaterialStockSize &s : list)
        out.append(s.materialSpecId);
    return out;
}

} // namespace

// --- connection and schema -------------------------------------------------

using DatabaseSchema = LibraryDbTest;

TEST_F(DatabaseSchema, DatabaseFileLivesInAppDataFolder)
{
    EXPECT_EQ(LibraryDatabase::databasePath(),
              m_appData.appDataDir() + QStringLiteral("/fenrik_library.db"));
}

TEST_F(DatabaseSchema, ConstructorAddsConnectionOnceWithoutCreatingFile)
{
    const QString name = connectionName();
    const QString file = m_appData.appDataDir() + QStringLiteral("/fenrik_library.db");
    // If the name were registered already, the check after the constructor would pass without the
    // constructor having done anything.
    ASSERT_FALSE(QSqlDatabase::contains(name));
    {
        DatabaseControl first(name);
        EXPECT_TRUE(QSqlDatabase::contains(name));
        // A true result here is no sign of a file on disk: the check after this block expects
        // none, neither from the constructor nor from this call.
        EXPECT_TRUE(first.openDatabase());
    }
    EXPECT_FALSE(QFile::exists(file));
    // The registration outlives the object and is taken over by the next one.
    ASSERT_TRUE(QSqlDatabase::contains(name));
    // The count is compared before and after, so connections registered under other names do not
    // disturb the check.
    const int connections = QSqlDatabase::connectionNames().size();
    {
        DatabaseControl second(name);
        EXPECT_EQ(QSqlDatabase::connectionNames().size(), connections);
    }
    // Passing false looks the connection up without opening it, so asking for its file name has no
    // side effect.
    EXPECT_EQ(QSqlDatabase::database(name, false).databaseName(), file);
}

TEST_F(DatabaseSchema, CreatesTwentyTablesInOrderThenNothingOnSecondRun)
{
    // A fresh profile has no application data folder yet.
    ASSERT_FALSE(QDir(m_appData.appDataDir()).exists());
    const QString name = connectionName();
    {
        // Capture and control live in this block only, so the second run starts with a new object
        // and its messages are not mixed with the 21 lines of the first.
        LogCapture log({kLibraryCategory});
        DatabaseControl control(name);
        control.createOfficialTables();
        const QStringList lines = log.messagesIn(kLibraryCategory);
        EXPECT_EQ(lines, kCreatedLog);
    }
    EXPECT_EQ(tablesInCreationOrder(), kTableOrder);
    {
        LogCapture log({kLibraryCategory});
        DatabaseControl control(name);
        control.createOfficialTables();
        const QStringList lines = log.messagesIn(kLibraryCategory);
        // With all twenty tables present nothing is created, which leaves the connect line as the
        // only message.
        EXPECT_EQ(lines, QStringList{QStringLiteral("connect database.")});
    }
    EXPECT_EQ(tablesInCreationOrder(), kTableOrder);
    // The connection is expected to be closed again after createOfficialTables; it stays
    // registered, but no open handle to the file remains under this name.
    EXPECT_FALSE(QSqlDatabase::database(name, false).isOpen());
}

TEST_F(DatabaseSchema, PositionallyReadTablesKeepTheirColumnOrder)
{
    createSchema();
    // Shared by the official and the user's table because loadMaterials reads both through one
    // union, which needs the same number of columns and takes them by position.
    const QStringList material = {"materialID", "materialCategoryID", "materialSubcategoryName",
                                  "lastUpdateDate"};
    // Eight columns are common to both spec tables and only the ninth differs: g_ID in the
    // official one, lastUpdateDate in the user's. Code that reads column nine must know which
    // table the row came from.
    const QStringList specHead = {"materialSpecsID", "materialID", "materialName", "materialShape",
                                  "length",          "width",      "height",       "diameter"};
    const struct
    {
        const char *table;
        QStringList columns;
    } cases[] = {
        {"t_MaterialCategory",
         {"materialCategoryID", "materialCategoryName", "materialPic", "metalDuty",
          "lastUpdateDate"}},
        {"t_MaterialList", material},
        {"t_CustomerMaterialList", material},
        {"t_MaterialSpecs", specHead + QStringList{"g_ID"}},
        {"t_CustomerMaterialSpecs", specHead + QStringList{"lastUpdateDate"}},
        {"t_SystemParameters",
         {"id", "fenrikLastUpdate", "customerSyncUpdate", "customerLastUpdate", "dbVersion"}},
    };
    // The trace puts the table name into a failure message, as the cases share one check.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(columnsOf(QLatin1String(c.table)), c.columns);
    }
    // The key is required: a second row with the same id must be refused.
    EXPECT_TRUE(exec(QStringLiteral("INSERT INTO t_MaterialList (materialID) VALUES (?)"),
                     {QStringLiteral("m1")}));
    EXPECT_FALSE(exec(QStringLiteral("INSERT INTO t_MaterialList (materialID) VALUES (?)"),
                      {QStringLiteral("m1")}));
    // SQLite accepts NULL in a TEXT primary key unless the column is also NOT NULL, so this
    // refusal tests a different constraint from the duplicate above.
    EXPECT_FALSE(exec(QStringLiteral("INSERT INTO t_MaterialList (materialID) VALUES (NULL)")));
}

TEST_F(DatabaseSchema, NewDatabaseHasOneSystemParametersRowWithEmptyStamps)
{
    createSchema();
    // The second run finds the table in place and must not seed it again; one row per run would
    // make the count 2.
    createSchema();
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM t_SystemParameters")),
              QStringList{QStringLiteral("1")});
    // The stamps are empty texts, not NULL, so the stamp reads and updates
    // behave the same before the first sync.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM t_SystemParameters WHERE "
                                    "fenrikLastUpdate = '' AND customerSyncUpdate = '' AND "
                                    "customerLastUpdate = '' AND dbVersion = ''")),
              QStringList{QStringLiteral("1")});
    // The official and customer stamp updates have no WHERE clause: they must hit this row.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE t_SystemParameters SET customerLastUpdate = ?"),
                     {QStringLiteral("2024-05-01T08:30:00Z")}));
    // An UPDATE on a table without rows succeeds and changes nothing, so it is reading the stamp
    // back that proves a row was hit.
    DatabaseControl control(connectionName());
    EXPECT_EQ(control.customerLastUpdate(), QStringLiteral("2024-05-01T08:30:00Z"));
}

TEST_F(DatabaseSchema, ExistingTablesAreLeftAsTheyAre)
{
    // The table has a schema name but a foreign layout. Had the run replaced or altered it, the
    // foo column or the keep row would show it.
    ASSERT_TRUE(exec(QStringLiteral("CREATE TABLE t_MaterialList (foo TEXT)")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO t_MaterialList VALUES ('keep')")));
    // This table has the expected columns but no row, so the zero count below shows that seeding
    // is tied to creating the table and not to finding it empty.
    ASSERT_TRUE(exec(QStringLiteral(
        "CREATE TABLE t_SystemParameters (id TEXT PRIMARY KEY NOT NULL, fenrikLastUpdate TEXT, "
        "customerSyncUpdate TEXT, customerLastUpdate TEXT, dbVersion TEXT)")));

    LogCapture log({kLibraryCategory});
    createSchema();

    EXPECT_EQ(columnsOf(QStringLiteral("t_MaterialList")), QStringList{QStringLiteral("foo")});
    EXPECT_EQ(column(QStringLiteral("SELECT foo FROM t_MaterialList")),
              QStringList{QStringLiteral("keep")});
    // No row is seeded into a parameters table that already existed.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM t_SystemParameters")),
              QStringList{QStringLiteral("0")});
    // The two tables made by hand come first in creation order, so both lists are sorted and only
    // the set of names is compared.
    QStringList created = tablesInCreationOrder();
    std::sort(created.begin(), created.end());
    QStringList expected = kTableOrder;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(created, expected);
    const QStringList lines = log.messagesIn(kLibraryCategory);
    EXPECT_FALSE(lines.contains(QStringLiteral("MaterialList Table created!")));
    EXPECT_FALSE(lines.contains(QStringLiteral("SystemParameters Table created!")));
    // One connect line and 18 created lines, that is 20 tables less the 2 that existed. The exact
    // total also leaves no room for an error line.
    EXPECT_EQ(lines.size(), 1 + 18);
}

TEST_F(DatabaseSchema, FailedCreateIsLoggedAndTheRestIsStillCreated)
{
    // The table test is case-sensitive but SQLite names are not, so this
    // table blocks the creation of t_CustomerMaterialList.
    ASSERT_TRUE(exec(QStringLiteral("CREATE TABLE T_CUSTOMERMATERIALLIST (x TEXT)")));
    LogCapture log({kLibraryCategory});
    createSchema();
    const QStringList lines = log.messagesIn(kLibraryCategory);
    EXPECT_TRUE(anyStartsWith(
        lines, QStringLiteral("Error: Fail to create CustomerMaterialList table. ")));
    // This table is the last one in the creation order, so its line shows that the run went on
    // past the failure.
    EXPECT_TRUE(lines.contains(QStringLiteral("CustomerCutterProperties Table created!")));
    // Nineteen tables are created and the uppercase one counts as the twentieth.
    EXPECT_EQ(tablesInCreationOrder().size(), 20);
}

TEST_F(DatabaseSchema, DefaultConnectionOpensLibraryFileAndCreatesItsFolder)
{
    const QString defaultName = QLatin1String(QSqlDatabase::defaultConnection);
    // The default connection belongs to the whole process. It must be absent at the start, and the
    // last line removes it so that later tests with the same check can pass.
    ASSERT_FALSE(QSqlDatabase::contains(defaultName));
    EXPECT_TRUE(LibraryDatabase::openDefaultConnection());
    {
        // The handle stays inside this block because Qt warns about a connection still in use, and
        // invalidates its queries, when removeDatabase is called while a copy is alive.
        QSqlDatabase db = QSqlDatabase::database(defaultName, false);
        EXPECT_TRUE(db.isOpen());
        EXPECT_EQ(db.databaseName(), LibraryDatabase::databasePath());
        // Closing leaves the name registered, so the next call meets a connection that exists but
        // is closed.
        db.close();
    }
    EXPECT_TRUE(QFile::exists(LibraryDatabase::databasePath()));
    // Taken over, and opened again, on the next call.
    EXPECT_TRUE(LibraryDatabase::openDefaultConnection());
    EXPECT_TRUE(QSqlDatabase::database(defaultName, false).isOpen());
    // The temporary handle of the line above is gone by now, so no copy is in use when the name is
    // removed.
    QSqlDatabase::removeDatabase(defaultName);
}

TEST_F(DatabaseSchema, UnopenableDatabaseIsLoggedAndNothingIsCreated)
{
    blockDatabaseFolder();
    LogCapture log({kLibraryCategory});
    EXPECT_FALSE(LibraryDatabase::openDefaultConnection());
    // A failed open may still leave the default name registered, which would upset tests that
    // expect it to be absent. For an unknown name removeDatabase does nothing.
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    {
        DatabaseControl control(connectionName());
        control.createOfficialTables();
    }
    const QStringList lines = log.messagesIn(kLibraryCategory);
    // Two attempts give two lines, one from openDefaultConnection and one from
    // createOfficialTables. A single further line would fail here, so createOfficialTables has to
    // stop after the failed open and not report an error per table.
    ASSERT_EQ(lines.size(), 2);
    for (const QString &line : lines) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("Error: Failed to connect database.")))
            << line.toStdString();
        // The database's own reason follows the fixed text.
        EXPECT_GT(line.size(), int(qstrlen("Error: Failed to connect database.")));
    }
}

// --- catalogue reads -------------------------------------------------------

class CatalogueReads : public LibraryDbTest
{
protected:
    void SetUp() override { createSchema(); }

    // Creates the object on first use and then returns the same one, so repeated loads in a test
    // run on one DatabaseControl even if the test changes tables in between.
    DatabaseControl &control()
    {
        if (!m_control)
            m_control = std::make_unique<DatabaseControl>(connectionName());
        return *m_control;
    }

    void TearDown() override
    {
        // As a member the control would live until the fixture is destroyed, which GoogleTest does
        // after TearDown. Resetting it first makes sure it is gone before the base class cleans
        // up.
        m_control.reset();
        LibraryDbTest::TearDown();
    }

    // Serves both material tables, whose four columns have the same order: id, category, name,
    // date. The INSERT names no columns, so it depends on that layout. The table name is put in
    // with arg because SQL cannot bind an identifier. ASSERT_TRUE leaves only this helper, so the
    // calling test goes on after a failed insert.
    void insertMaterial(const char *table, const QString &id, const QString &name)
    {
        ASSERT_TRUE(
            exec(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?)").arg(QLatin1String(table)),
                 {id, QStringLiteral("cat-1"), name, QStringLiteral("2024-01-01")}));
    }

    // The last argument lands in g_ID for t_MaterialSpecs and in lastUpdateDate for
    // t_CustomerMaterialSpecs. The name is derived from the id, so u-1 is stored as Block u-1; the
    // other values are the same for each row.
    void insertSpec(const char *table, const QString &id, const QString &ninth)
    {
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                             .arg(QLatin1String(table)),
                         {id, QStringLiteral("mat-1"), QStringLiteral("Block ") + id,
                          QStringLiteral("R"), 100.5, 50.0, 20.0, 0.0, ninth}));
    }

private:
    std::unique_ptr<DatabaseControl> m_control;
};

TEST_F(CatalogueReads, MachineTypesAreReadByColumnName)
{
    // A table with its columns in another order still reads field by field.
    ASSERT_TRUE(exec(QStringLiteral("DROP TABLE t_MachineType")));
    // The date stands first and machineID last, so a reader that took column 0 for the id would
    // return 2024-03-01 instead of mt-1.
    ASSERT_TRUE(exec(QStringLiteral(
        "CREATE TABLE t_MachineType (lastUpdateDate TEXT, maxRPM REAL, g_ID TEXT, picture BLOB, "
        "maxFeedRate REAL, ATC_Number INTEGER, isATC INTEGER, range_A_Length REAL, "
        "range_A_Diameter REAL, range_z REAL, range_y REAL, range_x REAL, description TEXT, "
        "company TEXT, model TEXT, machineID TEXT PRIMARY KEY NOT NULL)")));
    // The length is needed because of the zero byte in the middle: without it the array would stop
    // after 4 of its 7 bytes.
    const QByteArray picture("\x89PNG\0\x01\xff", 7);
    ASSERT_TRUE(
        exec(QStringLiteral("INSERT INTO t_MachineType (machineID, model, company, description, "
                            "range_x, range_y, range_z, range_A_Diameter, range_A_Length, isATC, "
                            "ATC_Number, maxFeedRate, maxRPM, picture, g_ID, lastUpdateDate) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {"mt-1", "Q7 Pro", "Maker", "Desktop mill", 300.5, 200.25, 80.0, 120.0, 250.0, 1, 6,
              5000.0, 24000.0, picture, "G-77", "2024-03-01"}));

    // The old entry must be gone after the load; a load that appended would leave 2 entries
    // instead of 1.
    QList<MachineInfo> machines{machineNamed(QStringLiteral("stale"))};
    EXPECT_TRUE(control().loadMachineTypes(machines));
    ASSERT_EQ(machines.size(), 1);
    const MachineInfo &m = machines.first();
    EXPECT_EQ(m.id, QStringLiteral("mt-1"));
    EXPECT_EQ(m.model, QStringLiteral("Q7 Pro"));
    EXPECT_EQ(m.company, QStringLiteral("Maker"));
    EXPECT_EQ(m.description, QStringLiteral("Desktop mill"));
    EXPECT_DOUBLE_EQ(m.range_x, 300.5);
    EXPECT_DOUBLE_EQ(m.range_y, 200.25);
    EXPECT_DOUBLE_EQ(m.range_z, 80.0);
    EXPECT_DOUBLE_EQ(m.range_A_Diameter, 120.0);
    EXPECT_DOUBLE_EQ(m.range_A_Length, 250.0);
    EXPECT_TRUE(m.isATC);
    EXPECT_EQ(m.ATC_Number, 6);
    EXPECT_DOUBLE_EQ(m.maxFeedRate, 5000.0);
    EXPECT_DOUBLE_EQ(m.maxRPM, 24000.0);
    EXPECT_EQ(m.picture, picture);
    EXPECT_EQ(m.g_ID, QStringLiteral("G-77"));
    EXPECT_EQ(m.lastUpdateDate, QStringLiteral("2024-03-01"));
}

TEST_F(CatalogueReads, ToolChangerFlagIsSetByNonZeroValue)
{
    const struct
    {
        const char *id;
        QVariant stored;
        // The expected flag. The stored 2 must give true, so comparing with 1 would not be enough,
        // while NULL and the text 0 must give false.
        bool isATC;
    } cases[] = {
        {"zero", 0, false},          {"one", 1, true},        {"two", 2, true},
        {"null", QVariant(), false}, {"text-one", "1", true}, {"text-zero", "0", false},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO t_MachineType (machineID, isATC) "
                                        "VALUES (?, ?)"),
                         {QLatin1String(c.id), c.stored}));
    }
    QList<MachineInfo> machines;
    ASSERT_TRUE(control().loadMachineTypes(machines));
    ASSERT_EQ(machines.size(), int(std::size(cases)));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        // The row is searched by its id, so the test does not rest on the order in which the load
        // returns the machines.
        const auto it = std::find_if(machines.begin(), machines.end(), [&](const MachineInfo &m) {
            return m.id == QLatin1String(c.id);
        });
        // The iterator is dereferenced next, so an id that was not found has to end the test here.
        ASSERT_NE(it, machines.end());
        EXPECT_EQ(it->isATC, c.isATC);
    }
}

TEST_F(CatalogueReads, NullColumnsReadAsEmptyOrZero)
{
    // The first four inserts set nothing but the key, so what the checks below see is how each
    // load converts a column without a value.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO t_MachineType (machineID) VALUES ('m')")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO t_MaterialCategory (materialCategoryID) "
                                    "VALUES ('c')")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO t_MaterialList (materialID) VALUES ('o')")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO t_MaterialSpecs (materialSpecsID) "
                                    "VALUES ('s')")));
    // Text where a number is expected converts to 0 as well.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO t_CustomerMaterialSpecs (materialSpecsID, "
                                    "length) VALUES ('u', 'long')")));

    QList<MachineInfo> machines;
    QList<MaterialInfo> categories;
    QList<MaterialObject> materials;
    QList<MaterialStockSize> stockSizes;
    ASSERT_TRUE(control().loadMachineTypes(machines));
    ASSERT_TRUE(control().loadMaterialCategories(categories));
    ASSERT_TRUE(control().loadMaterials(materials));
    ASSERT_TRUE(control().loadMaterialSpecs(stockSizes));

    ASSERT_EQ(machines.size(), 1);
    EXPECT_TRUE(machines[0].model.isEmpty());
    EXPECT_TRUE(machines[0].picture.isEmpty());
    EXPECT_EQ(machines[0].range_x, 0.0);
    EXPECT_EQ(machines[0].maxRPM, 0.0);
    EXPECT_EQ(machines[0].ATC_Number, 0);
    EXPECT_FALSE(machines[0].isATC);

    ASSERT_EQ(categories.size(), 1);
    EXPECT_TRUE(categories[0].name.isEmpty());
    EXPECT_TRUE(categories[0].materialPic.isEmpty());
    EXPECT_EQ(categories[0].metalDuty, 0);

    ASSERT_EQ(materials.size(), 1);
    EXPECT_TRUE(materials[0].materialInfoId.isEmpty());
    EXPECT_TRUE(materials[0].materialSubcategoryName.isEmpty());
    // None of the four columns of t_MaterialList tells the origin, so the flag follows from the
    // table a row came from and is true even for a row that has only its id.
    EXPECT_TRUE(materials[0].bfenrikofficial);

    // Index 0 is the official row s and index 1 the user's row u, since official specs are listed
    // first.
    ASSERT_EQ(stockSizes.size(), 2);
    EXPECT_TRUE(stockSizes[0].shape.isEmpty());
    EXPECT_TRUE(stockSizes[0].gId.isEmpty());
    EXPECT_EQ(stockSizes[0].diameter, 0.0);
    EXPECT_EQ(stockSizes[1].length, 0.0);
}

TEST_F(CatalogueReads, CategoriesAreReadByPositionWithoutTheirDate)
{
    // Without the length, the leading zero byte would make this an empty array, no different from
    // the picture stored for Wood.
    const QByteArray picture("\0\x01\x02jpg", 6);
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO t_MaterialCategory VALUES (?, ?, ?, ?, ?)"),
                     {"c-wood", "Wood", QByteArray(), 0, "2024-01-01"}));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO t_MaterialCategory VALUES (?, ?, ?, ?, ?)"),
                     {"c-alu", "Aluminium", picture, 1, "2024-02-02"}));

    QList<MaterialInfo> categories{categoryNamed(QStringLiteral("stale"))};
    EXPECT_TRUE(control().loadMaterialCategories(categories));
    // The rows come in the order they were inserted; sorted by id or by name, c-alu would be
    // first.
    EXPECT_EQ(ids(categories), (QStringList{"c-wood", "c-alu"}));
    ASSERT_EQ(categories.size(), 2);
    EXPECT_EQ(categories[1].name, QStringLiteral("Aluminium"));
    EXPECT_EQ(categories[1].materialPic, picture);
    EXPECT_EQ(categories[1].metalDuty, 1);
    EXPECT_EQ(categories[0].metalDuty, 0);
    // The row holds 2024-02-02, but the load leaves the field empty, so callers cannot take a
    // category's date from this list.
    EXPECT_TRUE(categories[1].lastUpdateDate.isEmpty());
}

TEST_F(CatalogueReads, MaterialsListOfficialRowsBeforeTheUsersWithTheirOrigin)
{
    insertMaterial("t_MaterialList", QStringLiteral("m-oak"), QStringLiteral("Oak"));
    insertMaterial("t_MaterialList", QStringLiteral("m-pine"), QStringLiteral("Pine"));
    insertMaterial("t_CustomerMaterialList", QStringLiteral("u-cork"), QStringLiteral("Cork"));
    // The same id in both tables is listed twice, official first.
    insertMaterial("t_CustomerMaterialList", QStringLiteral("m-oak"), QStringLiteral("My oak"));

    QList<MaterialObject> materials{materialNamed(QStringLiteral("stale"))};
    EXPECT_TRUE(control().loadMaterials(materials));
    // Ids are not unique in this list. A search by id alone finds the official m-oak first, and it
    // takes bfenrikofficial to tell the user's entry from it.
    EXPECT_EQ(ids(materials), (QStringList{"m-oak", "m-pine", "u-cork", "m-oak"}));
    ASSERT_EQ(materials.size(), 4);
    const bool official[] = {true, true, false, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(materials[i].bfenrikofficial, official[i]) << i;
    EXPECT_EQ(materials[2].materialInfoId, QStringLiteral("cat-1"));
    EXPECT_EQ(materials[2].materialSubcategoryName, QStringLiteral("Cork"));
    EXPECT_EQ(materials[2].lastUpdateDate, QStringLiteral("2024-01-01"));
    EXPECT_EQ(materials[3].materialSubcategoryName, QStringLiteral("My oak"));
}

TEST_F(CatalogueReads, SpecsListOfficialRowsBeforeTheUsersAndOnlyOfficialCarryGId)
{
    insertSpec("t_MaterialSpecs", QStringLiteral("s-1"), QStringLiteral("G-1"));
    insertSpec("t_MaterialSpecs", QStringLiteral("s-2"), QStringLiteral("G-2"));
    // The ninth column of the user's table is the row date, not a product id.
    insertSpec("t_CustomerMaterialSpecs", QStringLiteral("u-1"),
               QStringLiteral("2024-05-01T08:30:00Z"));

    QList<MaterialStockSize> stockSizes{stockSizeNamed(QStringLiteral("stale"), true)};
    EXPECT_TRUE(control().loadMaterialSpecs(stockSizes));
    EXPECT_EQ(ids(stockSizes), (QStringList{"s-1", "s-2", "u-1"}));
    ASSERT_EQ(stockSizes.size(), 3);
    EXPECT_EQ(stockSizes[0].gId, QStringLiteral("G-1"));
    EXPECT_TRUE(stockSizes[0].bfenrikoffical);
    EXPECT_TRUE(stockSizes[1].bfenrikoffical);
    EXPECT_TRUE(stockSizes[2].gId.isEmpty());
    EXPECT_FALSE(stockSizes[2].bfenrikoffical);
    // These fields of a user's row show that the columns it shares with the official table are
    // read from the same places; only the ninth is handled differently.
    EXPECT_EQ(stockSizes[2].materialObjId, QStringLiteral("mat-1"));
    EXPECT_EQ(stockSizes[2].materialName, QStringLiteral("Block u-1"));
    EXPECT_EQ(stockSizes[2].shape, QStringLiteral("R"));
    EXPECT_DOUBLE_EQ(stockSizes[2].length, 100.5);
    EXPECT_DOUBLE_EQ(stockSizes[2].width, 50.0);
    EXPECT_DOUBLE_EQ(stockSizes[2].height, 20.0);
}

TEST_F(CatalogueReads, EmptyOfficialSpecsStillReplaceTheList)
{
    insertSpec("t_CustomerMaterialSpecs", QStringLiteral("u-1"), QString());
    // The old entry is marked official, the kind that survives when the official table is missing.
    // Here the table exists and merely has no rows, so the entry has to go.
    QList<MaterialStockSize> stockSizes{stockSizeNamed(QStringLiteral("stale"), true)};
    EXPECT_TRUE(control().loadMaterialSpecs(stockSizes));
    EXPECT_EQ(ids(stockSizes), QStringList{QStringLiteral("u-1")});
}

TEST_F(CatalogueReads, SpecsWithoutOfficialTableKeepOfficialEntriesAndRereadTheUsers)
{
    ASSERT_TRUE(exec(QStringLiteral("DROP TABLE t_MaterialSpecs")));
    insertSpec("t_CustomerMaterialSpecs", QStringLiteral("u-1"), QString());
    insertSpec("t_CustomerMaterialSpecs", QStringLiteral("u-2"), QString());

    // One old entry of each origin: o-old stays because there is no official table to replace it
    // from, while u-old goes because the user's table is read anew.
    QList<MaterialStockSize> stockSizes{stockSizeNamed(QStringLiteral("o-old"), true),
                                        stockSizeNamed(QStringLiteral("u-old"), false)};
    EXPECT_TRUE(control().loadMaterialSpecs(stockSizes));
    EXPECT_EQ(ids(stockSizes), (QStringList{"o-old", "u-1", "u-2"}));
    // A second read must not pile the user's rows up again.
    EXPECT_TRUE(control().loadMaterialSpecs(stockSizes));
    // Appending without first removing the user's entries would give o-old, u-1, u-2, u-1, u-2.
    EXPECT_EQ(ids(stockSizes), (QStringList{"o-old", "u-1", "u-2"}));
}

TEST_F(CatalogueReads, MissingTableKeepsTheListAndReportsSuccess)
{
    struct Case
    {
        const char *drop;
        // The loaders take different list types, so each is wrapped in this common form: the ids
        // left in the list go to the second argument, and the loader's own result is returned.
        std::function<bool(DatabaseControl &, QStringList &)> load;
    };
    const Case cases[] = {
        {"DROP TABLE t_MachineType",
         [](DatabaseControl &c, QStringList &out) {
             QList<MachineInfo> list{machineNamed(QStringLiteral("kept"))};
             const bool ok = c.loadMachineTypes(list);
             out = ids(list);
             return ok;
         }},
        {"DROP TABLE t_MaterialCategory",
         [](DatabaseControl &c, QStringList &out) {
             QList<MaterialInfo> list{categoryNamed(QStringLiteral("kept"))};
             const bool ok = c.loadMaterialCategories(list);
             out = ids(list);
             return ok;
         }},
        {"DROP TABLE t_MaterialList",
         [](DatabaseControl &c, QStringList &out) {
             QList<MaterialObject> list{materialNamed(QStringLiteral("kept"))};
             const bool ok = c.loadMaterials(list);
             out = ids(list);
             return ok;
         }},
        {"DROP TABLE t_MaterialSpecs; DROP TABLE t_CustomerMaterialSpecs",
         [](DatabaseControl &c, QStringList &out) {
             // Marked as the user's and still expected to stay: with both spec tables gone nothing
             // is reread, so the step that drops old user entries must not run either.
             QList<MaterialStockSize> list{stockSizeNamed(QStringLiteral("kept"), false)};
             const bool ok = c.loadMaterialSpecs(list);
             out = ids(list);
             return ok;
         }},
    };
    // This row must not turn up in any result. With t_MaterialList gone, loadMaterials leaves the
    // list alone instead of returning the user's materials by themselves.
    insertMaterial("t_CustomerMaterialList", QStringLiteral("u-1"), QStringLiteral("Cork"));
    // The drops add up, as the schema is not rebuilt between rounds; in the last round all five
    // tables named in the cases are gone.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.drop);
        // Qt's SQLite driver refuses several statements in one query, so the pair for the spec
        // tables is split and each part is run separately.
        for (const QString &statement : QString::fromLatin1(c.drop).split(QLatin1Char(';')))
            ASSERT_TRUE(exec(statement.trimmed()));
        LogCapture log({kLibraryCategory});
        QStringList out;
        // True means that nothing failed, not that rows were read; the unchanged list is the only
        // difference a caller can see.
        EXPECT_TRUE(c.load(control(), out));
        EXPECT_EQ(out, QStringList{QStringLiteral("kept")});
        const QStringList lines = log.messagesIn(kLibraryCategory);
        EXPECT_FALSE(lines.contains(QStringLiteral("contains tables.")));
    }
}

TEST_F(CatalogueReads, FailingMaterialStatementKeepsTheListAndReportsFailure)
{
    // Only the official table is tested for, so a missing user table, or one
    // the union cannot join, fails the statement.
    const char *const userTables[] = {
        nullptr,
        "CREATE TABLE t_CustomerMaterialList (materialID TEXT, name TEXT)",
    };
    // With an official row present, a load that fell back to the official table alone would put
    // m-oak in the list and fail the check below.
    insertMaterial("t_MaterialList", QStringLiteral("m-oak"), QStringLiteral("Oak"));
    // The null entry stands for no user table at all. The other has two columns against the four
    // of t_MaterialList, and SQL rejects a union of unequal column counts.
    for (const char *userTable : userTables) {
        SCOPED_TRACE(userTable ? userTable : "missing");
        // In the first round this drops the table made by the schema, in the second there is none
        // left, which IF EXISTS allows for.
        ASSERT_TRUE(exec(QStringLiteral("DROP TABLE IF EXISTS t_CustomerMaterialList")));
        if (userTable) {
            ASSERT_TRUE(exec(QLatin1String(userTable)));
        }
        LogCapture log({kLibraryCategory});
        QList<MaterialObject> materials{materialNamed(QStringLiteral("kept"))};
        EXPECT_FALSE(control().loadMaterials(materials));
        EXPECT_EQ(ids(materials), QStringList{QStringLiteral("kept")});
        const QStringList lines = log.messagesIn(kLibraryCategory);
        // Both spaces before the word table are part of the logged text, so the prefix has to keep
        // them.
        EXPECT_TRUE(anyStartsWith(lines, QStringLiteral("Error: Fail to select  table. ")));
    }
}

// Runs on DatabaseSchema, because CatalogueReads creates the database in SetUp, before the folder
// could be blocked.
TEST_F(DatabaseSchema, UnopenableDatabaseKeepsListsAndReportsFailure)
{
    blockDatabaseFolder();
    DatabaseControl control(connectionName());

    QList<MachineInfo> machines{machineNamed(QStringLiteral("kept"))};
    QList<MaterialInfo> categories{categoryNamed(QStringLiteral("kept"))};
    QList<MaterialObject> materials{materialNamed(QStringLiteral("kept"))};
    // A successful read of the user's table would drop an entry marked like this one, so its
    // survival shows that the open is settled before the list is touched.
    QList<MaterialStockSize> stockSizes{stockSizeNamed(QStringLiteral("kept"), false)};
    LogCapture log({kLibraryCategory});
    EXPECT_FALSE(control.loadMachineTypes(machines));
    EXPECT_FALSE(control.loadMaterialCategories(categories));
    EXPECT_FALSE(control.loadMaterials(materials));
    EXPECT_FALSE(control.loadMaterialSpecs(stockSizes));
    // The stamp readers have no separate error result. An empty text can mean a failed open, a
    // missing table, a missing row or a stamp that was never set.
    EXPECT_TRUE(control.customerLastUpdate().isEmpty());
    EXPECT_TRUE(control.officialLastUpdate().isEmpty());
    EXPECT_EQ(ids(machines), QStringList{QStringLiteral("kept")});
    EXPECT_EQ(ids(categories), QStringList{QStringLiteral("kept")});
    EXPECT_EQ(ids(materials), QStringList{QStringLiteral("kept")});
    EXPECT_EQ(ids(stockSizes), QStringList{QStringLiteral("kept")});
    const QStringList lines = log.messagesIn(kLibraryCategory);
    // Four loads and two stamp reads make six lines, one for each call, so none of them may go on
    // to its select and log a second error.
    EXPECT_EQ(lines.size(), 6);
    EXPECT_TRUE(anyStartsWith(lines, QStringLiteral("Error: Failed to connect database.")));
}

// --- library stamps --------------------------------------------------------

TEST_F(CatalogueReads, StampsComeFromTheFirstParametersRow)
{
    // Without a WHERE clause this sets the one row seeded by the schema. The two values differ, so
    // reading the wrong column would be noticed.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE t_SystemParameters SET fenrikLastUpdate = ?, "
                                    "customerLastUpdate = ?"),
                     {"2024-06-01T10:00:00Z", "2024-06-02T11:00:00Z"}));
    EXPECT_EQ(control().officialLastUpdate(), QStringLiteral("2024-06-01T10:00:00Z"));
    EXPECT_EQ(control().customerLastUpdate(), QStringLiteral("2024-06-02T11:00:00Z"));
}

TEST_F(CatalogueReads, StampsAreEmptyWithoutRowOrTable)
{
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM t_SystemParameters")));
    // QString() compares equal to any empty text, so this check does not tell a null string from
    // an empty one.
    EXPECT_EQ(control().customerLastUpdate(), QString());
    EXPECT_EQ(control().officialLastUpdate(), QString());

    ASSERT_TRUE(exec(QStringLiteral("DROP TABLE t_SystemParameters")));
    LogCapture log({kLibraryCategory});
    EXPECT_EQ(control().customerLastUpdate(), QString());
    const QStringList lines = log.messagesIn(kLibraryCategory);
    // For a stamp a missing table is a failed select and is logged, whereas the list loads report
    // success when their table is missing.
    EXPECT_TRUE(anyStartsWith(lines, QStringLiteral("Error: Fail to select  table. ")));
}
