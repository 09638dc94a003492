/*
 * Checks how MaterialStore saves and deletes the user's materials and stock sizes, and what it
 * records along the way. Saves stamp the time of the change, and deletes leave entries in
 * t_DeletionQueue. The tests call the store through m_db, then read the tables over the side
 * connection, so they see only what has reached the database file.
 */
#include "LibraryTestDb.h"

#include <library/MaterialStore.h>

namespace fenrik::test {
namespace {

using MaterialStoreTest = LibraryStoreTest;

TEST_F(MaterialStoreTest, AddRenameAndSpecsCarryTheJournalTime)
{
    ASSERT_TRUE(MaterialStore::saveMaterial(m_db, "{m}", "wood", "Board", true));
    ASSERT_TRUE(MaterialStore::saveMaterial(m_db, "{m}", "wood", "Plank", false));
    // The last argument tells adding from changing. Changing an id that has no row reports failure
    // and adds nothing.
    EXPECT_FALSE(MaterialStore::saveMaterial(m_db, "{none}", "wood", "Ghost", false));
    MaterialStore::StockSize stock{"{s}", "{m}", "Offcut", "R", 100, 50, 18, 0};
    ASSERT_TRUE(MaterialStore::saveStockSize(m_db, stock, true));
    stock.length = 120;
    ASSERT_TRUE(MaterialStore::saveStockSize(m_db, stock, false));
    // The stamp is 20 characters long, as in 2020-01-01T00:00:00Z, so the name and the length join
    // to "Plank20". A single result also shows that the rename changed the row instead of adding
    // one.
    EXPECT_EQ(column("SELECT materialSubcategoryName || length(lastUpdateDate) FROM "
                     "t_CustomerMaterialList"),
              QStringList{"Plank20"});
    EXPECT_EQ(column("SELECT length FROM t_CustomerMaterialSpecs"), QStringList{"120"});
    EXPECT_EQ(column("SELECT length(customerLastUpdate) FROM t_SystemParameters"), QStringList{"20"});
}

TEST_F(MaterialStoreTest, DeletingAMaterialQueuesItAndEachCuttingDataRow)
{
    ASSERT_TRUE(MaterialStore::saveMaterial(m_db, "{m}", "wood", "Board", true));
    ASSERT_TRUE(MaterialStore::saveStockSize(m_db, {"{s}", "{m}", "Offcut", "R", 1, 1, 1, 0}, true));
    // 'p3' shares tool 't1' with 'p1' but belongs to another material, so it must survive the
    // delete.
    ASSERT_TRUE(exec("INSERT INTO t_CustomerCutterProperties (propertiesId, materialId, cutterID) "
                     "VALUES ('p1', '{m}', 't1'), ('p2', '{m}', 't2'), ('p3', 'other', 't1')"));
    ASSERT_TRUE(MaterialStore::deleteMaterial(m_db, "{m}"));
    // Cutting data is queued before the material itself. The stock size is deleted as well but
    // gets no entry in the queue.
    EXPECT_EQ(column("SELECT tableName || '/' || pkValue FROM t_DeletionQueue ORDER BY rowid"),
              (QStringList{"t_CustomerCutterProperties/p1", "t_CustomerCutterProperties/p2",
                           "t_CustomerMaterialList/{m}"}));
    EXPECT_EQ(column("SELECT propertiesId FROM t_CustomerCutterProperties"), QStringList{"p3"});
    EXPECT_EQ(column("SELECT count(*) FROM t_CustomerMaterialSpecs"), QStringList{"0"});
}

TEST_F(MaterialStoreTest, FailedCuttingDataDeleteKeepsTheMaterial)
{
    ASSERT_TRUE(MaterialStore::saveMaterial(m_db, "{m}", "wood", "Board", true));
    ASSERT_TRUE(exec("INSERT INTO t_CustomerCutterProperties (propertiesId, materialId, cutterID) "
                     "VALUES ('p1', '{m}', 't1')"));
    // The trigger makes SQLite abort each delete of cutting data, which forces a failure partway
    // through deleteMaterial.
    ASSERT_TRUE(exec("CREATE TRIGGER refuse BEFORE DELETE ON t_CustomerCutterProperties "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_FALSE(MaterialStore::deleteMaterial(m_db, "{m}"));
    EXPECT_EQ(column("SELECT count(*) FROM t_CustomerMaterialList"), QStringList{"1"});
    // A failed delete must leave no queue entry, since the rows it would name still exist.
    EXPECT_EQ(column("SELECT count(*) FROM t_DeletionQueue"), QStringList{"0"});
}

TEST_F(MaterialStoreTest, DeletingASpecQueuesIt)
{
    ASSERT_TRUE(MaterialStore::saveStockSize(m_db, {"{s}", "{m}", "Offcut", "C", 0, 0, 10, 30}, true));
    EXPECT_TRUE(MaterialStore::deleteStockSize(m_db, "{s}"));
    // The second delete finds no row and reports failure, and the queue still holds just the one
    // entry from the first.
    EXPECT_FALSE(MaterialStore::deleteStockSize(m_db, "{s}"));
    EXPECT_EQ(column("SELECT pkColumn FROM t_DeletionQueue"), QStringList{"materialSpecsID"});
}

} // namespace
} // namespace fenrik::test
