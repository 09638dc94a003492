/*
 * Checks how library tools are read from the database, looked up, filtered by shank diameter and
 * given the cutting values of a material. The applyLibraryToolDefaults tests work on tools built
 * in memory. The ToolStoreTest fixture fills official and customer tables with a few groups, tools
 * and entries, some of which exist to be filtered out. Its tests mostly load them with
 * ToolStore::loadGroupLists into an official and a custom list, then query those lists or go back
 * to the database for a single tool.
 */
#include "LibraryTestDb.h"

#include <library/ToolDefaults.h>
#include <library/ToolStore.h>

namespace fenrik::test {
namespace {

// Only the id, material and feed vary; the tests below expect the fixed values as written here.
// The plunge feed is an integer half, so 200 gives 100 and 1 gives 0.
CutterProperties entry(const QString &id, const QString &material, int feed)
{
    CutterProperties p;
    p.propertiesId = id;
    p.materialId = material;
    p.materialSubcategoryName = material + QStringLiteral(" name");
    p.feedRate = feed;
    p.plungeFeedRate = feed / 2;
    p.spindleSpeed = 10000;
    p.stepDown = 0.5;
    p.stepOverPercent = 40;
    p.stepOver = 1.2;
    p.coolant = 1;
    return p;
}

// Both p2 and p3 are for alu. The feed of 200 and the property id p2 show that the earlier one
// wins, and that all values come from the same entry.
TEST(ApplyLibraryToolDefaults, TakesFirstEntryOfTheMaterial)
{
    Tool tool;
    tool.setFeedrate(7);
    tool.setMaterialParams(
        {entry("p1", "wood", 100), entry("p2", "alu", 200), entry("p3", "alu", 300)});
    applyLibraryToolDefaults(tool, QStringLiteral("alu"));
    EXPECT_EQ(tool.getFeedrate(), 200);
    EXPECT_EQ(tool.getPlungeFeedrate(), 100);
    EXPECT_EQ(tool.getSpindleSpeed(), 10000);
    // getStepOver() is the percentage, getStepOverMM() the distance, so swapping the two fields
    // would be caught here.
    EXPECT_DOUBLE_EQ(tool.getStepOver(), 40);
    EXPECT_DOUBLE_EQ(tool.getStepOverMM(), 1.2);
    EXPECT_DOUBLE_EQ(tool.getStepDown(), 0.5);
    EXPECT_EQ(tool.getCoolant(), 1);
    EXPECT_EQ(tool.getMaterialName(), QStringLiteral("alu name"));
    EXPECT_EQ(tool.getMaterialPropertyId(), QStringLiteral("p2"));
}

TEST(ApplyLibraryToolDefaults, LeavesToolAloneWithoutMatchingEntry)
{
    Tool tool;
    // The 7 and "keep" are markers: wood is the only entry, so asking for alu must not touch them.
    // An empty material id below matches nothing either.
    tool.setFeedrate(7);
    tool.setMaterialPropertyId(QStringLiteral("keep"));
    tool.setMaterialParams({entry("p1", "wood", 100)});
    applyLibraryToolDefaults(tool, QStringLiteral("alu"));
    EXPECT_EQ(tool.getFeedrate(), 7);
    EXPECT_EQ(tool.getMaterialPropertyId(), QStringLiteral("keep"));
    applyLibraryToolDefaults(tool, QString());
    EXPECT_EQ(tool.getFeedrate(), 7);
}

class ToolStoreTest : public LibraryStoreTest
{
protected:
    void SetUp() override
    {
        createSchema();
        ASSERT_TRUE(exec("INSERT INTO t_MaterialList (materialID, materialSubcategoryName, "
                         "lastUpdateDate) VALUES ('wood', 'Wood', 'd1'), ('alu', 'Alu', 'd2')"));
        ASSERT_TRUE(exec("INSERT INTO t_CustomerMaterialList (materialID, "
                         "materialSubcategoryName) VALUES ('mine', 'Mine')"));
        ASSERT_TRUE(exec("INSERT INTO t_FenrikCutterGroup (cutterGroupid, name, parentId) "
                         "VALUES ('g1', 'Flat', ''), ('g2', 'Sub', 'g1')"));
        // cutterDiameter is read back as the handle diameter and cutterMaxDiameter as the cutting
        // diameter, so t1 has a 3.175 shank and cuts 3. The shank of t3 is off by 0.0000001 to
        // show that the diameter filter has no tolerance.
        ASSERT_TRUE(exec("INSERT INTO t_FenrikCutterList (cutterId, groupId, cutterName, "
                         "cutterCategoryId, cutterDiameter, cutterMaxDiameter) VALUES "
                         "('t1', 'g1', 'Flat 3', 0, 3.175, 3), "
                         "('t2', 'g2', 'Ball 6', 1, 6, 6), "
                         "('t3', 'g1', 'Odd', 0, 3.1750001, 2)"));
        // No material row has the id 'ghost', so p2 has nothing to join. p4 gives t3 a wood entry,
        // which leaves its shank as the only reason to drop it from a wood query.
        ASSERT_TRUE(exec("INSERT INTO t_FenrikCutterProperties (propertiesId, materialId, "
                         "cutterID, feedRate, stepOverPercent, stepOver) VALUES "
                         "('p1', 'wood', 't1', 1000, 40, 1.2), "
                         "('p2', 'ghost', 't1', 5, 1, 1), "
                         "('p3', 'alu', 't1', 300, 10, 0.3), "
                         "('p4', 'wood', 't3', 900, 40, 0.8)"));
        ASSERT_TRUE(exec("INSERT INTO t_CustomerCutterGroup (cutterGroupid, name, parentId) "
                         "VALUES ('c1', 'Mine', '')"));
        ASSERT_TRUE(exec("INSERT INTO t_CustomCutterList (cutterId, groupId, cutterName, "
                         "cutterDiameter) VALUES ('u1', 'c1', 'My tool', 3.175)"));
        // One entry uses a customer material and one an official material, so loading has to look
        // in both material tables for a custom tool.
        ASSERT_TRUE(exec("INSERT INTO t_CustomerCutterProperties (propertiesId, materialId, "
                         "cutterID, feedRate, lastUpdateDate) VALUES "
                         "('q1', 'mine', 'u1', 111, 'own'), ('q2', 'wood', 'u1', 222, 'own2')"));
        // Rows added through exec() after this point must still be visible through m_db; the
        // database fallback test depends on it.
        openStore();
    }
};

TEST_F(ToolStoreTest, LoadsGroupsWithOwnToolsAndKnownMaterialsOnly)
{
    QList<ToolGroup> official;
    QList<ToolGroup> custom;
    ToolStore::loadGroupLists(m_db, official, custom);
    ASSERT_EQ(official.size(), 2);
    EXPECT_EQ(official[0].getId(), QStringLiteral("g1"));
    EXPECT_EQ(official[1].getParentId(), QStringLiteral("g1"));
    ASSERT_EQ(official[0].getTools().size(), 2);
    EXPECT_EQ(official[1].getTools().size(), 1); // a subgroup's tools stay in the subgroup
    const Tool t1 = official[0].getTools()[0];
    EXPECT_DOUBLE_EQ(t1.getHandleDiameter(), 3.175);
    EXPECT_DOUBLE_EQ(t1.getDiameter(), 3);
    const auto params = t1.getMaterialParams();
    ASSERT_EQ(params.size(), 2); // the 'ghost' material is dropped
    EXPECT_EQ(params[0].propertiesId, QStringLiteral("p1"));
    EXPECT_EQ(params[0].materialSubcategoryName, QStringLiteral("Wood"));
    // p1 was inserted without a date, so d1 comes from the wood material row. The custom entry
    // below shows the opposite case: its material has no date and 'own' is the entry's.
    EXPECT_EQ(params[0].lastUpdateDate, QStringLiteral("d1"));

    ASSERT_EQ(custom.size(), 1);
    const auto customParams = custom[0].getTools()[0].getMaterialParams();
    ASSERT_EQ(customParams.size(), 2); // customer and official materials both join
    EXPECT_EQ(customParams[0].materialSubcategoryName, QStringLiteral("Mine"));
    EXPECT_EQ(customParams[0].lastUpdateDate, QStringLiteral("own"));
}

TEST_F(ToolStoreTest, MissingGroupTableKeepsTheList)
{
    ASSERT_TRUE(exec("DROP TABLE t_CustomerCutterGroup"));
    QList<ToolGroup> official;
    // The list starts with one blank group as a marker. When the table cannot be read the list
    // must keep it, neither cleared nor filled, while the official groups still load.
    QList<ToolGroup> custom{ToolGroup()};
    ToolStore::loadGroupLists(m_db, official, custom);
    EXPECT_EQ(official.size(), 2);
    EXPECT_EQ(custom.size(), 1);
}

TEST_F(ToolStoreTest, FindsOfficialBeforeCustomAndFallsBackToDatabase)
{
    QList<ToolGroup> official;
    QList<ToolGroup> custom;
    ToolStore::loadGroupLists(m_db, official, custom);

    // The lists are a snapshot: u1 is found because it was there when they were loaded, while u2,
    // inserted later, is not.
    Tool found;
    EXPECT_TRUE(ToolStore::findInGroups(official, custom, QStringLiteral("u1"), found));
    EXPECT_EQ(found.getToolName(), QStringLiteral("My tool"));

    // Added after the lists were read: only the database has it.
    ASSERT_TRUE(exec("INSERT INTO t_CustomCutterList (cutterId, groupId, cutterName) VALUES "
                     "('u2', 'c1', 'Imported')"));
    ASSERT_TRUE(exec("INSERT INTO t_CustomerCutterProperties (propertiesId, materialId, cutterID, "
                     "feedRate, stepOver) VALUES ('q3', 'alu', 'u2', 444, 0.7)"));
    Tool imported;
    EXPECT_FALSE(ToolStore::findInGroups(official, custom, QStringLiteral("u2"), imported));
    // The last argument picks the material whose entry is applied, so the feed of 444 and the 0.7
    // step-over come from q3.
    ASSERT_TRUE(
        ToolStore::loadToolFromDatabase(m_db, QStringLiteral("u2"), imported, QStringLiteral("alu")));
    EXPECT_EQ(imported.getToolName(), QStringLiteral("Imported"));
    EXPECT_EQ(imported.getFeedrate(), 444);
    EXPECT_DOUBLE_EQ(imported.getStepOverMM(), 0.7);
}

TEST_F(ToolStoreTest, UnknownIdLeavesTheCallersToolUnchanged)
{
    Tool mine;
    mine.setId(QStringLiteral("x"));
    mine.setFeedrate(55);
    // The entry is for wood, the material asked for below, with a feed of 1. If a failed load
    // still applied defaults to the caller's tool, its feed would turn from 55 to 1.
    mine.setMaterialParams({entry("p", "wood", 1)});
    EXPECT_FALSE(
        ToolStore::loadToolFromDatabase(m_db, QStringLiteral("nope"), mine, QStringLiteral("wood")));
    EXPECT_EQ(mine.getId(), QStringLiteral("x"));
    EXPECT_EQ(mine.getFeedrate(), 55);
    EXPECT_EQ(mine.getMaterialParams().size(), 1);
}

TEST_F(ToolStoreTest, ToolsByDiametersMatchesShankExactlyAndNeedsMaterial)
{
    QList<ToolGroup> official;
    QList<ToolGroup> custom;
    ToolStore::loadGroupLists(m_db, official, custom);

    // The first material decides which tools are kept, the second whose values they get. Official
    // tools come before custom ones: t1 takes 1000 from p1 and u1 takes 222 from q2.
    const QList<Tool> wood = ToolStore::toolsByDiameters(official, custom, {3.175},
                                                         QStringLiteral("wood"), QStringLiteral("wood"));
    ASSERT_EQ(wood.size(), 2); // t1 and u1; t3's shank is 3.1750001
    EXPECT_EQ(wood[0].getId(), QStringLiteral("t1"));
    EXPECT_EQ(wood[1].getId(), QStringLiteral("u1"));
    EXPECT_EQ(wood[0].getFeedrate(), 1000);
    EXPECT_EQ(wood[1].getFeedrate(), 222);

    // Filter by one material, apply another's values.
    const QList<Tool> mixed = ToolStore::toolsByDiameters(
        official, custom, {3.175}, QStringLiteral("alu"), QStringLiteral("wood"));
    // Only t1 has an alu entry, so u1 drops out. Its feed is the wood value of 1000 and not the
    // 300 of its alu entry p3.
    ASSERT_EQ(mixed.size(), 1);
    EXPECT_EQ(mixed[0].getFeedrate(), 1000);

    // An empty material or an empty diameter list means no tools, not an unfiltered list.
    EXPECT_TRUE(ToolStore::toolsByDiameters(official, custom, {3.175}, QString(), QString()).isEmpty());
    EXPECT_TRUE(
        ToolStore::toolsByDiameters(official, custom, {}, QStringLiteral("wood"), QString()).isEmpty());
}

} // namespace
} // namespace fenrik::test
