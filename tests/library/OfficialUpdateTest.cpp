/*
 * Feeds JSON downloads to DatabaseControl::processData and checks what ends up in the library
 * tables. The fixture seeds one material and one machine, applies a download over a separately
 * named connection and reads the result back with SQL. Refused downloads are judged by comparing a
 * text dump of the database from before and after, accepted ones by the rows they leave. The last
 * test covers the update time and version, which are written by a call of their own.
 */
#include "LibraryTestDb.h"

#include <support/CaseName.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

namespace fenrik::test {
namespace {

// Malformed JSON, or a top level that is not an object, gives an empty object. An empty download
// is accepted, so a typo in a refusal case makes that test fail instead of passing unnoticed.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

class OfficialUpdateTest : public LibraryDbTest
{
protected:
    void SetUp() override
    {
        createSchema();
        // The tests rely on these values: the refusal test looks for 'Oak' in its dump, and the
        // partial row test expects 'c1' and 'd0' to survive.
        ASSERT_TRUE(exec("INSERT INTO t_MaterialList (materialID, materialCategoryID, "
                         "materialSubcategoryName, lastUpdateDate) VALUES ('m1', 'c1', 'Oak', 'd0')"));
        ASSERT_TRUE(exec("INSERT INTO t_MachineType (machineID, model) VALUES ('k1', 'Mill')"));
    }

    // Every table's schema and rows, in a stable order: equal dumps mean an
    // untouched file.
    QString dump()
    {
        QString text;
        for (const QString &table : column(QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
            text += column(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'")
                               .arg(table))
                        .join(QString()) +
                    QLatin1Char('\n');
            // For columns a and b this builds SELECT quote(a) || ',' || quote(b). quote() turns
            // NULL into the word NULL, where a bare NULL would blank the whole joined row, and it
            // puts text in single quotes.
            for (const QString &row :
                 column(QStringLiteral("SELECT quote(%1) FROM %2 ORDER BY rowid")
                            .arg(columnsOf(table).join(QStringLiteral(") || ',' || quote(")), table)))
                text += row + QLatin1Char('\n');
        }
        return text;
    }

    bool apply(const QJsonObject &download)
    {
        DatabaseControl control(connectionName(QStringLiteral("update")));
        // The spy records only what is emitted after it is attached, so it has to exist before
        // processData runs.
        QSignalSpy done(&control, &DatabaseControl::sigProcessOfficalTablesDataFinshed);
        const bool ok = control.processData(download);
        // Checked for every download: one signal on success, none on refusal.
        EXPECT_EQ(done.count(), ok ? 1 : 0);
        return ok;
    }
};

struct HostileCase
{
    const char *name;
    const char *json;
};

class OfficialUpdateRefusal : public OfficialUpdateTest,
                              public ::testing::WithParamInterface<HostileCase>
{
};

TEST_P(OfficialUpdateRefusal, LeavesTheFileUntouched)
{
    const QString before = dump();
    // Two empty dumps would also be equal, so first make sure the dump really holds the seeded
    // row.
    ASSERT_TRUE(before.contains(QStringLiteral("'Oak'")));
    EXPECT_FALSE(apply(parse(GetParam().json)));
    EXPECT_EQ(dump(), before);
}

// Each case carries a valid m2 row beside the bad part, so a download applied halfway would show
// in the dump. t_CustomCutterList is a table the tool store reads custom tools from, yet a
// download may not write to it.
INSTANTIATE_TEST_SUITE_P(
    Hostile, OfficialUpdateRefusal,
    ::testing::Values(
        HostileCase{"InjectedTableName",
                    R"({"t_MaterialList": [{"materialID": "m2"}],
                        "t_MaterialList;DROP TABLE t_MachineType": [{"materialID": "x"}]})"},
        HostileCase{"UnknownTable", R"({"t_CustomCutterList": [{"cutterId": "x"}],
                                        "t_MaterialList": [{"materialID": "m2"}]})"},
        HostileCase{"RowWithoutKey", R"({"t_MaterialList": [{"materialID": "m2"},
                                         {"materialSubcategoryName": "lost"}]})"},
        HostileCase{"RowNotAnObject", R"({"t_MaterialList": [{"materialID": "m2"}, 7]})"}),
    [](const ::testing::TestParamInfo<HostileCase> &param) { return caseName(param.param.name); });

// Unlike an unknown table, an unknown column does not refuse the download: the rest of its row is
// stored.
TEST_F(OfficialUpdateTest, InjectedColumnNameIsIgnored)
{
    ASSERT_TRUE(apply(parse(R"({"t_MaterialList": [{"materialID": "m2",
        "materialID) VALUES(1);--": "boom", "materialSubcategoryName": "Pine"}]})")));
    EXPECT_EQ(column("SELECT materialSubcategoryName FROM t_MaterialList WHERE materialID = 'm2'"),
              QStringList{"Pine"});
    EXPECT_EQ(column("SELECT count(*) FROM t_MachineType"), QStringList{"1"});
}

// The m1 row exists already and the download carries just its name, so replacing the row outright
// would lose c1 and d0. For new rows the missing columns become NULL.
TEST_F(OfficialUpdateTest, PartialRowsKeepColumnsTheyDoNotCarry)
{
    ASSERT_TRUE(apply(parse(R"({"t_MaterialList": [
        {"materialID": "m1", "materialSubcategoryName": "White oak"},
        {"materialID": "m3", "materialCategoryID": "c9", "materialSubcategoryName": "Ash"},
        {"materialID": "m4"}]})")));
    EXPECT_EQ(column("SELECT materialID || '|' || ifnull(materialCategoryID, 'NULL') || '|' || "
                     "ifnull(materialSubcategoryName, 'NULL') || '|' || ifnull(lastUpdateDate, 'NULL') "
                     "FROM t_MaterialList ORDER BY materialID"),
              (QStringList{"m1|c1|White oak|d0", "m3|c9|Ash|NULL", "m4|NULL|NULL|NULL"}));
}

TEST_F(OfficialUpdateTest, SameKeyTwiceOverwritesAndArraysBecomeJsonText)
{
    // The second row changes sku from A to B and adds url. A single result line also proves that
    // no second row was inserted.
    ASSERT_TRUE(apply(parse(R"({"t_SkuMapping": [
        {"skuMappingID": "s1", "sku": "A"},
        {"skuMappingID": "s1", "sku": "B", "url": [1, "x"]}]})")));
    EXPECT_EQ(column("SELECT sku || ' ' || url FROM t_SkuMapping"), QStringList{"B [1,\"x\"]"});
}

TEST_F(OfficialUpdateTest, PicturesArriveAsBase64AndAreStoredAsBytes)
{
    ASSERT_TRUE(apply(parse(R"({"t_MachineType": [{"machineID": "k2", "picture": "iVBORw0K"}]})")));
    // Eight base64 characters carry six bytes, so hex() gives twelve digits; storing the text
    // itself would give sixteen.
    EXPECT_EQ(column("SELECT hex(picture) FROM t_MachineType WHERE machineID = 'k2'"),
              QStringList{"89504E470D0A"});
}

TEST_F(OfficialUpdateTest, EmptyDownloadAndEmptyUnknownArraysCommit)
{
    EXPECT_TRUE(apply(QJsonObject()));
    // An unknown table name is tolerated while its array is empty; with a row in it the download
    // is refused. The count of 2 below is the seeded m1 plus m5.
    EXPECT_TRUE(apply(parse(R"({"t_Nope": [], "t_MaterialList": [{"materialID": "m5"}]})")));
    EXPECT_EQ(column("SELECT count(*) FROM t_MaterialList"), QStringList{"2"});
}

TEST_F(OfficialUpdateTest, StampsAreStored)
{
    DatabaseControl control(connectionName(QStringLiteral("stamp")));
    QSignalSpy done(&control, &DatabaseControl::sigUpdateOfficalTablesDataFinshed);
    control.processOfficalTimeAndVersion(QStringLiteral("2026-01-01T00:00:00Z"),
                                         QStringLiteral("v7"));
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(control.officialLastUpdate(), QStringLiteral("2026-01-01T00:00:00Z"));
    EXPECT_EQ(column("SELECT dbVersion FROM t_SystemParameters"), QStringList{"v7"});
}

} // namespace
} // namespace fenrik::test
