/*
 * Runs groups, tools, cutting data and materials out of a library database and back in.
 * ExchangeStore::collect gathers the contents for a list of groups, and ExchangeStore::import
 * writes such contents under a chosen parent, where an empty parent means the top level. The tests
 * seed rows with plain SQL on the side connection, call the store through m_db, and check the
 * resulting tables with SQL again. Imported groups and tools get new ids, so the checks join
 * tables and compare names instead.
 */
#include "LibraryTestDb.h"

#include <library/ExchangeStore.h>

namespace fenrik::test {
namespace {

// The seed has one official and one user material, each used by a tool in a different group, and a
// third tool with an empty group id.
class ExchangeStoreTest : public LibraryStoreTest
{
protected:
    void SetUp() override
    {
        createSchema();
        ASSERT_TRUE(exec("INSERT INTO t_MaterialList (materialID, materialCategoryID, "
                         "materialSubcategoryName) VALUES ('oak', 'wood', 'Oak')"));
        ASSERT_TRUE(exec("INSERT INTO t_CustomerMaterialList (materialID, materialCategoryID, "
                         "materialSubcategoryName) VALUES ('mine', 'wood', 'My board')"));
        ASSERT_TRUE(exec("INSERT INTO t_CustomerCutterGroup (cutterGroupid, name, parentId) VALUES "
                         "('c1', 'Top', NULL), ('c2', 'Sub', 'c1')"));
        ASSERT_TRUE(exec("INSERT INTO t_CustomCutterList (cutterId, groupId, cutterName, cutterNumber, "
                         "cutterCategoryId, cutterDiameter, cutterMaxDiameter) VALUES "
                         "('u1', 'c1', 'Flat', 1, 1, 6, 6), ('u2', 'c2', 'Ball', 2, 0, 3.175, 3), "
                         "('u3', '', 'Loose', 3, 1, 4, 4)"));
        ASSERT_TRUE(exec("INSERT INTO t_CustomerCutterProperties (propertiesId, materialId, cutterID, "
                         "feedRate, stepOver, lastUpdateDate) VALUES ('p1', 'oak', 'u1', 1000, 1.5, "
                         "'2020-01-01T00:00:00Z'), ('p2', 'mine', 'u2', 500, 0.5, '2020-01-01T00:00:00Z')"));
        // Replaces the base SetUp, so both the schema and the store connection have to be set up
        // here, with the rows in between.
        openStore();
    }
};

TEST_F(ExchangeStoreTest, ExportThenImportOnAFreshLibraryGivesTheSameGroups)
{
    const auto exported = ExchangeStore::collect(
        m_db, {{"c1", "Top", ""}, {"c2", "Sub", "c1"}});
    // Going through the bytes makes the import work from what a file really carries, not from the
    // collected object.
    const auto file = ExchangeFile::read(ExchangeFile::write(exported));
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->materials.keys(), (QList<QString>{"mine", "oak"}));
    EXPECT_FALSE(file->materials.value("mine").official);
    EXPECT_TRUE(file->materials.value("oak").official);

    // A fresh library: nothing but the schema and the official material.
    for (const char *table : {"t_CustomerCutterGroup", "t_CustomCutterList",
                              "t_CustomerCutterProperties", "t_CustomerMaterialList"})
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));
    // A deletion of the same material is still queued; bringing the material back has to take this
    // entry out again.
    ASSERT_TRUE(exec("INSERT INTO t_DeletionQueue VALUES ('{q}', 't_CustomerMaterialList', "
                     "'materialID', 'mine', '2020-01-01T00:00:00Z')"));

    const auto result = ExchangeStore::import(m_db, *file, QString());
    // Only 'mine' is restored, because the official table still holds 'oak'.
    EXPECT_EQ(result.restoredMaterials, 1);
    ASSERT_EQ(result.groups.size(), 2);
    // The self join turns the new parent ids into names. A group without a parent finds no match
    // and shows '-', which gives "Top<-".
    EXPECT_EQ(column("SELECT g.name || '<' || ifnull(p.name, '-') FROM t_CustomerCutterGroup g "
                     "LEFT JOIN t_CustomerCutterGroup p ON g.parentId = p.cutterGroupid ORDER BY g.rowid"),
              (QStringList{"Top<-", "Sub<Top"}));
    // Each string follows one tool to its group and its cutting data. The diameter seeded as 6
    // comes back as the text 6.0, because SQLite writes a real number with a decimal point.
    EXPECT_EQ(column("SELECT g.name || ':' || t.cutterName || ':' || t.cutterDiameter || ':' || "
                     "p.materialId || ':' || p.feedRate || ':' || p.stepOver FROM t_CustomCutterList t "
                     "JOIN t_CustomerCutterGroup g ON t.groupId = g.cutterGroupid JOIN "
                     "t_CustomerCutterProperties p ON p.cutterID = t.cutterId ORDER BY t.rowid"),
              (QStringList{"Top:Flat:6.0:oak:1000:1.5", "Sub:Ball:3.175:mine:500:0.5"}));
    EXPECT_EQ(column("SELECT count(*) FROM t_DeletionQueue"), QStringList{"0"});
    // Imported rows are stamped now, not with the file's old dates.
    EXPECT_EQ(column("SELECT count(*) FROM t_CustomerCutterProperties WHERE lastUpdateDate LIKE '2020%'"),
              QStringList{"0"});
    EXPECT_EQ(column("SELECT count(*) FROM t_CustomCutterList WHERE cutterId IN ('u1', 'u2')"),
              QStringList{"0"});
}

// An empty group id stands for the root. In SQL a comparison with '' is not true for NULL, so a
// tool stored with a NULL group is added beside the one stored with an empty string.
TEST_F(ExchangeStoreTest, RootExportCarriesToolsWithoutGroup)
{
    ASSERT_TRUE(exec("INSERT INTO t_CustomCutterList (cutterId, groupId, cutterName) VALUES "
                     "('u4', NULL, 'Null group')"));
    const auto exported = ExchangeStore::collect(m_db, {{"", "Custom Tools", ""}});
    ASSERT_EQ(exported.groups.size(), 1);
    QStringList names;
    for (const Tool &tool : exported.groups[0].getTools())
        names.append(tool.getToolName());
    EXPECT_EQ(names, (QStringList{"Loose", "Null group"}));
}

TEST_F(ExchangeStoreTest, ImportingTwiceMakesTwoCopiesAndRestoresNoMaterialAgain)
{
    // Collected once, before either import, so the second import gets the same contents and not
    // the first copy as well.
    const auto file = ExchangeStore::collect(m_db, {{"c2", "Sub", "c1"}});
    const auto first = ExchangeStore::import(m_db, file, QStringLiteral("c1"));
    const auto second = ExchangeStore::import(m_db, file, QStringLiteral("c1"));
    // The user material 'mine' is still in its table, so there is nothing to bring back.
    EXPECT_EQ(first.restoredMaterials, 0);
    ASSERT_EQ(first.groups.size(), 1);
    ASSERT_EQ(second.groups.size(), 1);
    EXPECT_NE(first.groups[0].id, second.groups[0].id);
    // The seeded group 'c2' is already a child of 'c1', and the two copies make three.
    EXPECT_EQ(column("SELECT count(*) FROM t_CustomerCutterGroup WHERE parentId = 'c1'"),
              QStringList{"3"});
}

} // namespace
} // namespace fenrik::test
