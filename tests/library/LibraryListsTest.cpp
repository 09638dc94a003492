/*
 * Checks how reloadLibraryLists fills the process-wide LibraryLists object from the library
 * database. Tests seed the tables through the side connection, often put a "stale" entry in each
 * list, reload under a connection name and compare the ids found afterwards. A stale entry that is
 * gone shows that its list was replaced, and one that remains shows that the list was left alone.
 * Because the lists outlive each test, the fixture empties them on both sides.
 */
#include "LibraryTestDb.h"

#include <library/LibraryListsReload.h>
#include <project/LibraryLists.h>

#include <QSqlDatabase>

#include <gtest/gtest.h>

using fenrik::test::LibraryDbTest;

namespace {

// Holds only the ids, in list order, so comparing two snapshots also catches duplicates and a
// changed order.
struct Snapshot
{
    QStringList machines;
    QStringList categories;
    QStringList materials;
    QStringList stockSizes;
};

Snapshot snapshot()
{
    const LibraryLists &lists = LibraryLists::instance();
    Snapshot s;
    for (const MachineInfo &m : lists.machineTypes)
        s.machines.append(m.id);
    for (const MaterialInfo &c : lists.materialCategories)
        s.categories.append(c.id);
    for (const MaterialObject &m : lists.materials)
        s.materials.append(m.materialId);
    for (const MaterialStockSize &sp : lists.materialSpecs)
        s.stockSizes.append(sp.materialSpecId);
    return s;
}

// Assigns whole lists instead of appending, so each holds exactly one entry whatever was there
// before. Call it after seeding and right before the reload under test.
void fillWithStaleEntries()
{
    LibraryLists &lists = LibraryLists::instance();
    MachineInfo machine;
    machine.id = QStringLiteral("stale");
    MaterialInfo category;
    category.id = QStringLiteral("stale");
    MaterialObject material;
    material.materialId = QStringLiteral("stale");
    MaterialStockSize stockSize;
    stockSize.materialSpecId = QStringLiteral("stale");
    stockSize.bfenrikoffical = true;
    lists.machineTypes = {machine};
    lists.materialCategories = {category};
    lists.materials = {material};
    lists.materialSpecs = {stockSize};
}

void clearLists()
{
    LibraryLists &lists = LibraryLists::instance();
    lists.machineTypes.clear();
    lists.materialCategories.clear();
    lists.materials.clear();
    lists.materialSpecs.clear();
}

const QStringList kStale{QStringLiteral("stale")};

// The lists are process-wide: every test starts and ends with them empty.
class LibraryListsReload : public LibraryDbTest
{
protected:
    void SetUp() override { clearLists(); }
    // Overriding TearDown hides the base version, which removes the connections, so it has to be
    // called here explicitly.
    void TearDown() override
    {
        clearLists();
        LibraryDbTest::TearDown();
    }

    // One row in each catalogue table, plus a user's material and stock size.
    void seedCatalogue()
    {
        createSchema();
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO t_MachineType (machineID, maxRPM) "
                                        "VALUES ('mt-1', 24000.0)")));
        // This insert and the ones below name no columns, so their values must match the number
        // and order of the columns in the schema. A new column in one of these tables means a new
        // value here.
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO t_MaterialCategory VALUES "
                                        "('c-1', 'Wood', NULL, 0, '2024-01-01')")));
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO t_MaterialList VALUES "
                                        "('m-1', 'c-1', 'Oak', '2024-01-01')")));
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO t_CustomerMaterialList VALUES "
                                        "('u-1', 'c-1', 'Cork', '2024-01-02')")));
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO t_MaterialSpecs VALUES "
                                        "('s-1', 'm-1', 'Board', 'R', 100, 50, 10, 0, 'G-1')")));
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO t_CustomerMaterialSpecs VALUES "
                                        "('us-1', 'u-1', 'Rod', 'C', 80, 0, 0, 12, '2024')")));
    }
};

// The append goes through one call and the size is read through another. The expected 1 relies on
// SetUp having emptied the list.
TEST_F(LibraryListsReload, InstanceIsOneSharedObject)
{
    EXPECT_EQ(&LibraryLists::instance(), &LibraryLists::instance());
    LibraryLists::instance().materials.append(MaterialObject());
    EXPECT_EQ(LibraryLists::instance().materials.size(), 1);
}

TEST_F(LibraryListsReload, FillsAllFourListsInOneReload)
{
    seedCatalogue();
    fillWithStaleEntries();
    reloadLibraryLists(connectionName());

    const Snapshot s = snapshot();
    EXPECT_EQ(s.machines, QStringList{QStringLiteral("mt-1")});
    EXPECT_EQ(s.categories, QStringList{QStringLiteral("c-1")});
    // The official rows come first and the user's rows follow, for materials and stock sizes
    // alike. The checks on index 1 below rely on this to reach the user's entries.
    EXPECT_EQ(s.materials, (QStringList{"m-1", "u-1"}));
    EXPECT_EQ(s.stockSizes, (QStringList{"s-1", "us-1"}));
    const LibraryLists &lists = LibraryLists::instance();
    EXPECT_DOUBLE_EQ(lists.machineTypes[0].maxRPM, 24000.0);
    EXPECT_FALSE(lists.materials[1].bfenrikofficial);
    EXPECT_FALSE(lists.materialSpecs[1].bfenrikoffical);
    // The reload leaves its connection registered but closed.
    EXPECT_FALSE(QSqlDatabase::database(connectionName(), false).isOpen());
}

// One broken table per case: its list keeps the stale entry, the others reload.
struct BrokenTableCase
{
    const char *name;
    const char *statement;
    // Names the Snapshot field that must stay stale, so one test body can serve every list.
    QStringList Snapshot::*keptList;
};

// GoogleTest finds this function through the argument's namespace and prints the case by its name.
void PrintTo(const BrokenTableCase &c, std::ostream *os)
{
    *os << c.name;
}

// Takes the parameter from WithParamInterface because the fixture already derives from Test, and
// TestWithParam would add a second Test base.
class LibraryListsBrokenTable : public LibraryListsReload,
                                public ::testing::WithParamInterface<BrokenTableCase>
{
};

TEST_P(LibraryListsBrokenTable, KeepsThatListAndReloadsTheOthers)
{
    const BrokenTableCase &c = GetParam();
    seedCatalogue();
    // The table can be dropped only after seeding, which creates it and fills it.
    ASSERT_TRUE(exec(QLatin1String(c.statement)));
    fillWithStaleEntries();
    reloadLibraryLists(connectionName());

    const Snapshot s = snapshot();
    Snapshot expected;
    expected.machines = QStringList{QStringLiteral("mt-1")};
    expected.categories = QStringList{QStringLiteral("c-1")};
    expected.materials = QStringList{"m-1", "u-1"};
    expected.stockSizes = QStringList{"s-1", "us-1"};
    // Starts from a full reload and swaps one field. With keptList at &Snapshot::machines,
    // expected.machines becomes {"stale"} while the other three keep the seeded ids.
    expected.*(c.keptList) = kStale;
    EXPECT_EQ(s.machines, expected.machines);
    EXPECT_EQ(s.categories, expected.categories);
    EXPECT_EQ(s.materials, expected.materials);
    EXPECT_EQ(s.stockSizes, expected.stockSizes);
}

// Materials come from two tables, and losing either one keeps the old list. With
// t_CustomerMaterialList dropped, 'm-1' could still be read, yet the result is "stale" and not a
// half-filled list.
INSTANTIATE_TEST_SUITE_P(
    Tables, LibraryListsBrokenTable,
    ::testing::Values(
        BrokenTableCase{"MissingMachineTypes", "DROP TABLE t_MachineType", &Snapshot::machines},
        BrokenTableCase{"MissingCategories", "DROP TABLE t_MaterialCategory",
                        &Snapshot::categories},
        BrokenTableCase{"MissingMaterials", "DROP TABLE t_MaterialList", &Snapshot::materials},
        BrokenTableCase{"FailingMaterials", "DROP TABLE t_CustomerMaterialList",
                        &Snapshot::materials}),
    [](const ::testing::TestParamInfo<BrokenTableCase> &param) {
        return std::string(param.param.name);
    });

// The reloads alternate between two connection names while rows change in between, so each result
// has to come from the file as it is at that moment.
TEST_F(LibraryListsReload, TwoConnectionNamesShareTheSameFile)
{
    seedCatalogue();
    const QString mainWindow = connectionName(QStringLiteral("main"));
    const QString homePage = connectionName(QStringLiteral("home"));

    reloadLibraryLists(mainWindow);
    EXPECT_EQ(snapshot().materials, (QStringList{"m-1", "u-1"}));

    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO t_CustomerMaterialList VALUES "
                                    "('u-2', 'c-1', 'Felt', '2024-01-03')")));
    reloadLibraryLists(homePage);
    EXPECT_EQ(snapshot().materials, (QStringList{"m-1", "u-1", "u-2"}));

    ASSERT_TRUE(QSqlDatabase::contains(mainWindow));
    ASSERT_TRUE(QSqlDatabase::contains(homePage));
    // Passing false asks for the connection without opening it; by default QSqlDatabase::database
    // opens a closed one.
    EXPECT_EQ(QSqlDatabase::database(mainWindow, false).databaseName(),
              QSqlDatabase::database(homePage, false).databaseName());

    // The first name is taken over again and sees the latest rows.
    ASSERT_TRUE(
        exec(QStringLiteral("DELETE FROM t_CustomerMaterialList WHERE materialID = 'u-1'")));
    reloadLibraryLists(mainWindow);
    // 'u-1' is gone and 'u-2', added before the other name's reload, is present, so the list is
    // rebuilt and not merged.
    EXPECT_EQ(snapshot().materials, (QStringList{"m-1", "u-2"}));
}

TEST_F(LibraryListsReload, RepeatedReloadsDoNotDuplicateEntries)
{
    seedCatalogue();
    // Unlike materials, stock sizes still load when their official table is missing: the user's
    // 'us-1' arrives alone. Two reloads must not list it twice.
    ASSERT_TRUE(exec(QStringLiteral("DROP TABLE t_MaterialSpecs")));
    reloadLibraryLists(connectionName());
    reloadLibraryLists(connectionName());
    const Snapshot s = snapshot();
    EXPECT_EQ(s.materials, (QStringList{"m-1", "u-1"}));
    EXPECT_EQ(s.stockSizes, QStringList{QStringLiteral("us-1")});
}

// Without a database no list can be read, so all four keep their stale entry and none is emptied.
TEST_F(LibraryListsReload, UnopenableDatabaseLeavesAllListsUntouched)
{
    // Has to come before anything that creates the data folder, because a plain file takes the
    // folder's place. That is why no schema is made here.
    blockDatabaseFolder();
    fillWithStaleEntries();
    reloadLibraryLists(connectionName());
    const Snapshot s = snapshot();
    EXPECT_EQ(s.machines, kStale);
    EXPECT_EQ(s.categories, kStale);
    EXPECT_EQ(s.materials, kStale);
    EXPECT_EQ(s.stockSizes, kStale);
}

} // namespace
