/*
 * Checks the JSON object that onCustomerDatabaseReply builds from work tables, which are named
 * like the customer tables with temp_ in front. The tests create and fill such tables by SQL where
 * they need them, run the upload through a fresh DatabaseControl on the fixture's connection and
 * inspect the members. Under tables there is one array of row objects for a work table with rows,
 * while tablesCount follows the length of the requested list. The last test blocks the database
 * folder instead and expects no members.
 */
#include "LibraryTestDb.h"

#include <library/DatabaseControl.h>
#include <library/LibraryDatabase.h>

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using fenrik::test::LibraryDbTest;
using fenrik::test::kLibraryCategory;
using fenrik::test::LogCapture;

namespace {

// Six names, which is the tablesCount expected below whatever the work tables hold; a change in
// length here changes that number too.
const QStringList kCustomerTables = {"t_DeletionQueue",         "t_CustomerMaterialList",
                                     "t_CustomerMaterialSpecs", "t_CustomerCutterGroup",
                                     "t_CustomCutterList",      "t_CustomerCutterProperties"};

class CustomerUploadTest : public LibraryDbTest
{
protected:
    void SetUp() override { createSchema(); }

    // A work table of `table` with its columns and no rows, as the download step makes it.
    void makeWorkTable(const QString &table)
    {
        // SQLite copies no primary key or NOT NULL with CREATE TABLE AS, so a work table takes
        // rows that the customer table would refuse.
        ASSERT_TRUE(exec(QStringLiteral("CREATE TABLE temp_%1 AS SELECT * FROM %1 WHERE 1=0")
                             .arg(table)));
    }

    QJsonObject upload(const QStringList &tables = kCustomerTables)
    {
        DatabaseControl control(connectionName());
        return control.onCustomerDatabaseReply(tables);
    }
};

TEST_F(CustomerUploadTest, CarriesTheRowsOfNonEmptyWorkTablesOnly)
{
    // Of the six requested names, two get rows, t_DeletionQueue stays empty and three have no work
    // table, so both ways of being left out are covered.
    makeWorkTable("t_CustomCutterList");
    makeWorkTable("t_CustomerCutterGroup");
    makeWorkTable("t_DeletionQueue");
    ASSERT_TRUE(exec("INSERT INTO temp_t_CustomCutterList (cutterId, groupId, cutterName, "
                     "cutterNumber, cutterDiameter) VALUES (?, ?, ?, ?, ?)",
                     {"c1", "g1", "Flat 3", 7, 3.175}));
    ASSERT_TRUE(exec("INSERT INTO temp_t_CustomCutterList (cutterId, cutterName) VALUES (?, ?)",
                     {"c2", "Ball 6"}));
    ASSERT_TRUE(exec("INSERT INTO temp_t_CustomerCutterGroup (cutterGroupid, name) VALUES (?, ?)",
                     {"g1", "Mine"}));
    // Rows of the customer tables themselves are not part of the upload.
    ASSERT_TRUE(exec("INSERT INTO t_CustomerMaterialList (materialID) VALUES ('m1')"));

    const QJsonObject result = upload();

    // The file name, never the local path.
    EXPECT_EQ(result.value("database").toString(), QStringLiteral("fenrik_library.db"));
    EXPECT_EQ(result.value("tablesCount").toInt(), 6);
    const QJsonObject tables = result.value("tables").toObject();
    // QJsonObject keeps its keys sorted, and the capital C after t_Custom sorts before the e, so
    // this order differs from the requested one.
    EXPECT_EQ(tables.keys(), (QStringList{"t_CustomCutterList", "t_CustomerCutterGroup"}));

    const QJsonArray tools = tables.value("t_CustomCutterList").toArray();
    ASSERT_EQ(tools.size(), 2);
    const QJsonObject first = tools.at(0).toObject();
    EXPECT_EQ(first.value("cutterId"), QJsonValue("c1"));
    EXPECT_EQ(first.value("groupId"), QJsonValue("g1"));
    EXPECT_EQ(first.value("cutterNumber"), QJsonValue(7));
    EXPECT_DOUBLE_EQ(first.value("cutterDiameter").toDouble(), 3.175);
    // Every column is present; unset ones are null.
    EXPECT_EQ(first.size(), columnsOf("t_CustomCutterList").size());
    EXPECT_TRUE(first.value("cutterAngle").isNull());
    EXPECT_TRUE(tools.at(1).toObject().value("groupId").isNull());
    EXPECT_EQ(tools.at(1).toObject().value("cutterName"), QJsonValue("Ball 6"));
}

TEST_F(CustomerUploadTest, BlobColumnsTravelAsBase64)
{
    ASSERT_TRUE(exec("CREATE TABLE temp_t_Pictures (id TEXT, picture BLOB)"));
    // The explicit length 4 keeps the leading zero byte from ending the array at once.
    ASSERT_TRUE(exec("INSERT INTO temp_t_Pictures (id, picture) VALUES (?, ?)",
                     {"p1", QByteArray("\x00\x01\xfe\xff", 4)}));

    const QJsonObject row = upload({"t_Pictures"})
                                .value("tables")
                                .toObject()
                                .value("t_Pictures")
                                .toArray()
                                .at(0)
                                .toObject();
    // The bytes 00 01 fe give AAH+ and the single ff gives /w==.
    EXPECT_EQ(row.value("picture"), QJsonValue("AAH+/w=="));
    EXPECT_EQ(row.value("id"), QJsonValue("p1"));
}

TEST_F(CustomerUploadTest, MissingWorkTablesGiveNoMembersButStillCount)
{
    LogCapture log({kLibraryCategory});
    const QJsonObject result = upload();

    EXPECT_TRUE(result.value("tables").isObject());
    EXPECT_TRUE(result.value("tables").toObject().isEmpty());
    EXPECT_EQ(result.value("tablesCount").toInt(), 6);
    const QStringList lines = log.messagesIn(kLibraryCategory);
    EXPECT_TRUE(lines.join('\n').contains("Query failed for table"))
        << lines.join('\n').toStdString();
}

using UnopenableUploadTest = LibraryDbTest;

// Built on the plain base fixture, because CustomerUploadTest creates the schema in SetUp, before
// the folder could be blocked.
TEST_F(UnopenableUploadTest, GivesAnEmptyObject)
{
    blockDatabaseFolder();
    LogCapture log({kLibraryCategory});
    DatabaseControl control(connectionName());
    // Even the tables member is absent, so a caller can tell a failed open from an upload without
    // rows.
    EXPECT_TRUE(control.onCustomerDatabaseReply(kCustomerTables).isEmpty());
    const QStringList lines = log.messagesIn(kLibraryCategory);
    EXPECT_TRUE(lines.join('\n').contains("Error: Failed to connect database."));
}

} // namespace
