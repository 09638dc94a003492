/*
 * Checks that loading accepts just a JSON object and that saving gives back what was stored. The
 * load cases start from a filled object, so a failed load that cleared or partly filled it would
 * show. The save tests use the loader to read their file back, then look at its permissions and at
 * a path that cannot be written.
 */
#include <platform/FileUtil.h>
#include <platform/JsonFile.h>

#include <support/QtPrinters.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct LoadCase
{
    const char *name;
    QByteArray contents; // null: no file at all
    bool loads;
};

class LoadJsonFile : public ::testing::TestWithParam<LoadCase>
{
};

TEST_P(LoadJsonFile, OnlyAnObjectDocumentLoads)
{
    const LoadCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.json"));
    // Null and empty differ here: QByteArray("") is not null and makes a file of zero bytes, while
    // QByteArray() makes none. Both must fail to load.
    if (!c.contents.isNull()) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.contents);
    }
    const QJsonObject before{{QStringLiteral("kept"), 1}};
    QJsonObject obj = before;
    EXPECT_EQ(loadJsonFile(path, obj), c.loads);
    if (c.loads)
        EXPECT_EQ(obj.value(QStringLiteral("name")).toString(), QStringLiteral("plate"));
    else
        EXPECT_EQ(obj, before) << "a file that does not load must leave the object alone";
}

// The array case is valid JSON and even holds the right name inside, but its top level is not an
// object, so it is refused.
INSTANTIATE_TEST_SUITE_P(
    Documents, LoadJsonFile,
    ::testing::Values(LoadCase{"object", R"({"name": "plate"})", true},
                      LoadCase{"truncated", R"({"name": "pla)", false},
                      LoadCase{"garbage", "\x01\x02 not json", false},
                      LoadCase{"array", R"([{"name": "plate"}])", false},
                      LoadCase{"empty", QByteArray(""), false},
                      LoadCase{"missing", QByteArray(), false}),
    [](const ::testing::TestParamInfo<LoadCase> &p) { return std::string(p.param.name); });

TEST(SaveJsonFile, WritesAnOwnerOnlyFileThatLoadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.json"));
    ASSERT_TRUE(saveJsonFile(QJsonObject{{QStringLiteral("name"), QStringLiteral("old")}}, path));
    // Saving over an existing file must replace it; the load below has to give plate and not old.
    ASSERT_TRUE(saveJsonFile(QJsonObject{{QStringLiteral("name"), QStringLiteral("plate")}}, path));
    QJsonObject back;
    ASSERT_TRUE(loadJsonFile(path, back));
    EXPECT_EQ(back.value(QStringLiteral("name")).toString(), QStringLiteral("plate"));
    // Just the group and other bits are compared, so the owner's own bits may vary with the
    // platform.
    const QFileDevice::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(path).permissions() & others, QFileDevice::Permissions());
}

TEST(SaveJsonFile, AFailedWriteIsReported)
{
    QTemporaryDir dir;
    // The missing folders are not created on the way; the failure comes back as false.
    EXPECT_FALSE(saveJsonFile(QJsonObject{{QStringLiteral("a"), 1}},
                              dir.filePath(QStringLiteral("no/such/folder/doc.json"))));
}

} // namespace
