#include "LibraryTestDb.h"

#include <library/LibraryListsReload.h>
#include <library/StarterLibrary.h>
#include <library/ToolStore.h>

#include <pcb/PcbCopperToolRecommendation.h>
#include <pcb/PcbHoleGroups.h>
#include <pcb/PcbToolRules.h>

#include <project/LibraryLists.h>
#include <project/MachineInfo.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <cmath>

namespace fenrik::test {
namespace {

// What the program assumes of a desktop machine when it knows nothing better.
constexpr int kMinSpindle = 8000;
constexpr int kMaxSpindle = 24000;
constexpr int kMaxFeed = 3000;

class StarterLibraryTest : public LibraryDbTest
{
protected:
    void SetUp() override { createSchema(); }

    void TearDown() override
    {
        forgetDialogState();
        LibraryDbTest::TearDown();
    }

    bool install(const QJsonObject &reply)
    {
        return StarterLibrary::install(connectionName(QStringLiteral("starter")), reply);
    }

    // The shipped set relabelled as `version`, with the first tool renamed to `toolName`.
    static QJsonObject shippedAs(const QString &version, const QString &toolName)
    {
        QJsonObject reply = StarterLibrary::bundled();
        QJsonObject metadata = reply.value(QStringLiteral("metadata")).toObject();
        metadata.insert(QStringLiteral("version"), version);
        reply.insert(QStringLiteral("metadata"), metadata);
        QJsonObject data = reply.value(QStringLiteral("data")).toObject();
        QJsonArray tools = data.value(QStringLiteral("t_FenrikCutterList")).toArray();
        QJsonObject first = tools.at(0).toObject();
        first.insert(QStringLiteral("cutterName"), toolName);
        tools.replace(0, first);
        data.insert(QStringLiteral("t_FenrikCutterList"), tools);
        reply.insert(QStringLiteral("data"), data);
        return reply;
    }

    static QString firstToolId()
    {
        return StarterLibrary::bundled()
            .value(QStringLiteral("data"))
            .toObject()
            .value(QStringLiteral("t_FenrikCutterList"))
            .toArray()
            .at(0)
            .toObject()
            .value(QStringLiteral("cutterId"))
            .toString();
    }

    QString firstToolName()
    {
        return column(
                   QStringLiteral("SELECT cutterName FROM t_FenrikCutterList WHERE cutterId = '%1'")
                       .arg(firstToolId()))
            .value(0);
    }

    QString stamp(const char *columnName)
    {
        return column(QStringLiteral("SELECT %1 FROM t_SystemParameters")
                          .arg(QLatin1String(columnName)))
            .value(0);
    }

    void addUserData()
    {
        ASSERT_TRUE(exec("INSERT INTO t_CustomerMaterialList (materialID, materialCategoryID, "
                         "materialSubcategoryName, lastUpdateDate) VALUES "
                         "('mine', 'x', 'My walnut', '2026-01-01T00:00:00Z')"));
        ASSERT_TRUE(
            exec("INSERT INTO t_CustomerCutterProperties (propertiesId, materialId, cutterID, "
                 "spindleSpeed, feedRate, lastUpdateDate) VALUES "
                 "('p-mine', ?, 'my-tool', 9000, 700, '2026-01-01T00:00:00Z')",
                 {column("SELECT materialID FROM t_MaterialList LIMIT 1").value(0)}));
    }

    QStringList userRows()
    {
        return column("SELECT materialID || materialSubcategoryName || lastUpdateDate FROM "
                      "t_CustomerMaterialList") +
               column("SELECT propertiesId || materialId || spindleSpeed || feedRate FROM "
                      "t_CustomerCutterProperties");
    }
};

TEST_F(StarterLibraryTest, FillsAFreshProfileWithEveryToolKindAndMaterial)
{
    EXPECT_FALSE(StarterLibrary::bundled().value(QStringLiteral("source")).toArray().isEmpty())
        << "the data file names its sources";
    ASSERT_TRUE(install(StarterLibrary::bundled()));

    // Tool type codes: 0 ball, 1 flat, 2 V-bit, 4 bull nose, 5 drill.
    for (const char *type : {"0", "1", "2", "4", "5"})
        EXPECT_GE(column(QStringLiteral("SELECT COUNT(*) FROM t_FenrikCutterList WHERE "
                                        "cutterCategoryId = %1")
                             .arg(QLatin1String(type)))
                      .value(0)
                      .toInt(),
                  3)
            << "type " << type;
    EXPECT_EQ(column("SELECT DISTINCT CAST(cutterAngle AS INTEGER) FROM t_FenrikCutterList WHERE "
                     "cutterCategoryId = 2 ORDER BY 1"),
              (QStringList{"30", "60", "90"}));
    EXPECT_EQ(column("SELECT COUNT(*) FROM t_FenrikCutterList WHERE cutterCategoryId = 4 AND "
                     "(cutterCornerRadius <= 0 OR cutterCornerRadius * 2 >= cutterMaxDiameter)"),
              QStringList{"0"});
    EXPECT_EQ(
        column("SELECT COUNT(*) FROM t_FenrikCutterList WHERE "
               "abs(cutterMaxDiameter - 3.175) < 0.001 OR abs(cutterMaxDiameter - 6.35) < 0.001")
                .value(0)
                .toInt() > 0,
        true)
        << "inch sizes";
    const QStringList materials =
        column("SELECT materialSubcategoryName FROM t_MaterialList ORDER BY 1");
    for (const char *name :
         {"Softwood", "Hardwood", "MDF", "Plywood", "Acrylic", "Aluminium", "Brass", "FR4"})
        EXPECT_TRUE(materials.contains(QLatin1String(name))) << name;
    // Every material belongs to a listed category, so the dialogs show it.
    EXPECT_EQ(column("SELECT COUNT(*) FROM t_MaterialList WHERE materialCategoryID NOT IN "
                     "(SELECT materialCategoryID FROM t_MaterialCategory)"),
              QStringList{"0"});

    // Every tool has cutting data for every material, and none is missing.
    EXPECT_EQ(column("SELECT COUNT(*) FROM t_FenrikCutterList t CROSS JOIN t_MaterialList m "
                     "WHERE NOT EXISTS (SELECT 1 FROM t_FenrikCutterProperties p WHERE "
                     "p.cutterID = t.cutterId AND p.materialId = m.materialID)"),
              QStringList{"0"});
    EXPECT_EQ(column("SELECT COUNT(*) FROM t_FenrikCutterProperties p WHERE NOT EXISTS "
                     "(SELECT 1 FROM t_FenrikCutterList t WHERE t.cutterId = p.cutterID)"),
              QStringList{"0"});

    // Values a desktop machine can run, read back as the tool library reads them.
    QList<ToolGroup> official;
    QList<ToolGroup> custom;
    {
        QSqlDatabase db = LibraryDatabase::connection(connectionName(QStringLiteral("tools")));
        ASSERT_TRUE(LibraryDatabase::open(db));
        ToolStore::loadGroupLists(db, official, custom);
        db.close();
    }
    int tools = 0;
    for (const ToolGroup &group : official) {
        for (const Tool &tool : group.getTools()) {
            ++tools;
            const std::string name = tool.getToolName().toStdString();
            EXPECT_GT(tool.getDiameter(), 0) << name;
            EXPECT_GE(tool.getFluteLength(), tool.getDiameter() * 0.5) << name;
            const QList<ToolMaterialProperty> entries = tool.getMaterialParams();
            EXPECT_EQ(entries.size(), materials.size()) << name;
            for (const ToolMaterialProperty &entry : entries) {
                const std::string what = name + " / " + entry.materialSubcategoryName.toStdString();
                EXPECT_GE(entry.spindleSpeed, kMinSpindle) << what;
                EXPECT_LE(entry.spindleSpeed, kMaxSpindle) << what;
                EXPECT_GT(entry.feedRate, 0) << what;
                EXPECT_LE(entry.feedRate, kMaxFeed) << what;
                EXPECT_GT(entry.plungeFeedRate, 0) << what;
                EXPECT_LE(entry.plungeFeedRate, entry.feedRate) << what;
                EXPECT_GT(entry.stepDown, 0) << what;
                EXPECT_LE(entry.stepDown, tool.getDiameter()) << what;
                EXPECT_GT(entry.stepOverPercent, 0) << what;
                EXPECT_LE(entry.stepOverPercent, 100) << what;
                // The width a tool cuts: an engraving bit's is its flat tip.
                const double width = tool.getToolType() == PcbToolType::Engraving
                                         ? tool.getTipDiameter()
                                         : tool.getDiameter();
                EXPECT_NEAR(entry.stepOver, entry.stepOverPercent / 100 * width, 0.01) << what;
            }
        }
    }
    EXPECT_EQ(QString::number(tools), column("SELECT COUNT(*) FROM t_FenrikCutterList").value(0));

    // The catalogue the dialogs read holds the materials, and the machines a new project takes
    // in the order of the set-up form's device rows, each with its id for the program's header
    // and a feed limit.
    reloadLibraryLists(connectionName(QStringLiteral("lists")));
    EXPECT_EQ(LibraryLists::instance().materials.size(), materials.size());
    EXPECT_FALSE(LibraryLists::instance().materialCategories.isEmpty());
    const QList<MachineInfo> machines = LibraryLists::instance().machineTypes;
    QStringList models;
    for (const MachineInfo &m : machines) {
        models << m.model + '/' + m.g_ID;
        EXPECT_FALSE(m.id.isEmpty());
        EXPECT_GT(m.maxFeedRate, 0.0) << m.model.toStdString();
        EXPECT_LE(m.maxFeedRate, 5000.0) << m.model.toStdString();
        EXPECT_EQ(m.maxRPM, double(kSpindleSpeedLimit)) << m.model.toStdString();
    }
    EXPECT_EQ(models, QStringList({"Sorvika/Q5", "Sorvika Vela/QV5", "FENRIK Q7/Q7"}));

    // The version is recorded; the update time stays empty, so the first
    // update still asks for everything.
    EXPECT_TRUE(stamp("dbVersion").startsWith(QLatin1String(StarterLibrary::kVersionPrefix)));
    EXPECT_EQ(stamp("fenrikLastUpdate"), QString());
}

// A new account can machine a board with the shipped set alone, in every language the set is
// named in: its copper with an engraving bit, every hole a board file names from 0.25 to
// 6 mm with the tool its hole group asks for (a small hole only with a drill of its size to
// 0.1 mm, a larger one with a corn bit no wider than the hole), its solder mask openings with
// the remover, its outline with the 1 mm corn and its dowel pins with the 2 mm drill.
TEST_F(StarterLibraryTest, GivesABoardAToolForItsCopperEveryHoleAndItsOutline)
{
    const QString connection = connectionName(QStringLiteral("starter"));
    for (const QString &language : {QString(), QStringLiteral("zh_CN"), QStringLiteral("zh_TW")}) {
        SCOPED_TRACE(language.isEmpty() ? "en" : language.toStdString());
        ASSERT_TRUE(StarterLibrary::prepareBundled(connection, language));
        PcbToolLibrary library;
        {
            QSqlDatabase db = LibraryDatabase::connection(connectionName(QStringLiteral("tools")));
            ASSERT_TRUE(LibraryDatabase::open(db));
            ToolStore::loadGroupLists(db, library.officialGroups, library.customGroups);
            db.close();
        }
        const QList<ToolGroup> groups = library.groups();
        const QList<Tool> engraving = collectPcbToolsOfKind(groups, PcbToolKind::CopperEngraving);
        ASSERT_GE(engraving.size(), 2);
        for (const Tool &tool : engraving) {
            // Narrow enough for a board's usual 0.2 mm gaps at the default copper depth.
            const double width = pcbCuttingWidthAtDepth(tool, 0.05);
            EXPECT_TRUE(std::isfinite(width)) << tool.getToolName().toStdString();
            EXPECT_LT(width, 0.4) << tool.getToolName().toStdString();
        }
        // The solder mask openings with the remover, which the copper's bits do not count.
        const QString remover = recommendedPcbToolId(library, PcbToolKind::SolderMask, 0);
        EXPECT_FALSE(remover.isEmpty());
        for (const Tool &tool : engraving)
            EXPECT_NE(tool.getId(), remover) << tool.getToolName().toStdString();
        EXPECT_FALSE(recommendedPcbToolId(library, PcbToolKind::OutlineCorn, 0).isEmpty());
        EXPECT_FALSE(recommendedPcbToolId(library, PcbToolKind::DowelPinDrill, 0).isEmpty());
        for (const double width : {0.6, 1.0, 1.5})
            EXPECT_FALSE(recommendedCornToolIdForWidth(library, width).isEmpty()) << width;
        for (int hundredths = 25; hundredths <= 600; ++hundredths) {
            const double size = hundredths / 100.0;
            const PcbHoleGroupDraft group = PcbHoleGroupDraft::forHoleSize({1, size});
            ASSERT_FALSE(group.groupKey.isEmpty()) << size;
            const QString toolId = recommendedPcbToolId(
                library,
                group.roundedSmallHoleGroup ? PcbToolKind::HoleDrill : PcbToolKind::HoleCorn,
                group.nominalToolDiameterMm);
            PcbDrillFeature hole;
            hole.featureType = PcbDrillFeatureType::RoundHole;
            hole.featureSizeMm = size;
            hole.objectReference.graphicsId = 1;
            const PcbHoleToolMatch match =
                PcbToolCandidate::fromToolId(library, toolId).match(hole);
            EXPECT_NE(match, PcbHoleToolMatch::None)
                << size << " mm in " << group.groupKey.toStdString();
            if (group.roundedSmallHoleGroup)
                EXPECT_EQ(match, PcbHoleToolMatch::ExactDrill) << size;
        }
    }
}

// The library keeps one name per entry: the starter stores the interface language's.
TEST_F(StarterLibraryTest, StoresNamesInTheInterfaceLanguage)
{
    const QJsonObject reply = StarterLibrary::bundled();
    const QJsonObject names = reply.value(QStringLiteral("names")).toObject();
    EXPECT_EQ(names.keys(), (QStringList{"zh_CN", "zh_TW"}));
    // Every shown name has its translation in every language.
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    for (const QString &language : names.keys()) {
        const QJsonObject table = names.value(language).toObject();
        for (const QString &tableName : data.keys()) {
            for (const QJsonValue &row : data.value(tableName).toArray()) {
                for (const char *column : {"materialCategoryName", "materialSubcategoryName",
                                           "materialName", "name", "cutterName"}) {
                    const QString name = row.toObject().value(QLatin1String(column)).toString();
                    if (!name.isEmpty()) {
                        EXPECT_TRUE(table.value(name).isString())
                            << language.toStdString() << ": " << name.toStdString();
                    }
                }
            }
        }
    }

    ASSERT_TRUE(StarterLibrary::install(connectionName(QStringLiteral("starter")), reply,
                                        QStringLiteral("zh_CN")));
    const QStringList materials = column("SELECT materialSubcategoryName FROM t_MaterialList");
    EXPECT_TRUE(materials.contains(QStringLiteral("\u8f6f\u6728"))) << "softwood";
    EXPECT_FALSE(materials.contains(QStringLiteral("Softwood")));
    EXPECT_EQ(column("SELECT COUNT(*) FROM t_FenrikCutterList WHERE cutterName LIKE 'Flat End%'"),
              QStringList{"0"});
    // Keys and values are the same as in English.
    EXPECT_EQ(column("SELECT COUNT(*) FROM t_FenrikCutterProperties").value(0).toInt(),
              data.value(QStringLiteral("t_FenrikCutterProperties")).toArray().size());
}

// A language chosen after the start that installed the set names its rows at the next start;
// names the user gave stay, and so do rows an update brought.
TEST_F(StarterLibraryTest, ALaterLanguageNamesTheStarterRows)
{
    const QString connection = connectionName(QStringLiteral("starter"));
    ASSERT_TRUE(StarterLibrary::prepareBundled(connection, QString()));
    ASSERT_TRUE(column("SELECT name FROM t_FenrikCutterGroup").contains("Flat End Mills"));
    // The user's own name for a tool.
    ASSERT_TRUE(exec("UPDATE t_FenrikCutterList SET cutterName = 'My 1 mm' "
                     "WHERE cutterId = 'fenrik-starter-tool-flat-1'"));

    ASSERT_TRUE(StarterLibrary::prepareBundled(connection, QStringLiteral("zh_CN")));
    const QStringList groups = column("SELECT name FROM t_FenrikCutterGroup");
    EXPECT_TRUE(groups.contains(QStringLiteral("\u5e73\u5e95\u94e3\u5200"))) << "flat end mills";
    EXPECT_FALSE(groups.contains(QStringLiteral("Flat End Mills")));
    EXPECT_TRUE(column("SELECT materialCategoryName FROM t_MaterialCategory")
                    .contains(QStringLiteral("\u6728\u6750")))
        << "wood";
    EXPECT_TRUE(column("SELECT materialName FROM t_MaterialSpecs")
                    .contains(QStringLiteral("\u8986\u94dc\u677f 160x100x1.6")))
        << "copper clad board";
    EXPECT_EQ(column("SELECT cutterName FROM t_FenrikCutterList "
                     "WHERE cutterId = 'fenrik-starter-tool-flat-1'"),
              QStringList{"My 1 mm"});
    EXPECT_EQ(column("SELECT cutterName FROM t_FenrikCutterList "
                     "WHERE cutterId = 'fenrik-starter-tool-flat-2'"),
              QStringList{QStringLiteral("\u5e73\u5e95\u94e3\u5200 2 mm")});

    // From one translation to another, and back to English.
    ASSERT_TRUE(StarterLibrary::prepareBundled(connection, QStringLiteral("zh_TW")));
    EXPECT_TRUE(column("SELECT name FROM t_FenrikCutterGroup")
                    .contains(QStringLiteral("\u5e73\u5e95\u9291\u5200")));
    ASSERT_TRUE(StarterLibrary::prepareBundled(connection, QString()));
    EXPECT_TRUE(column("SELECT name FROM t_FenrikCutterGroup").contains("Flat End Mills"));
    EXPECT_EQ(column("SELECT cutterName FROM t_FenrikCutterList "
                     "WHERE cutterId = 'fenrik-starter-tool-flat-1'"),
              QStringList{"My 1 mm"});
}

TEST_F(StarterLibraryTest, AnUpdateWinsOverTheStarter)
{
    ASSERT_TRUE(install(StarterLibrary::bundled()));
    const QString shipped = firstToolName();
    ASSERT_FALSE(shipped.isEmpty());

    {
        DatabaseControl update(connectionName(QStringLiteral("update")));
        QJsonObject row{{QStringLiteral("cutterId"), firstToolId()},
                        {QStringLiteral("cutterName"), QStringLiteral("Updated")}};
        ASSERT_TRUE(update.processData(
            QJsonObject{{QStringLiteral("t_FenrikCutterList"), QJsonArray{row}}}));
        update.processOfficalTimeAndVersion(QStringLiteral("2027-01-01T00:00:00Z"),
                                            QStringLiteral("3.1"));
    }
    // Neither a restart nor a later program version with a newer starter undoes it.
    EXPECT_FALSE(install(StarterLibrary::bundled()));
    EXPECT_FALSE(
        install(shippedAs(QStringLiteral("starter-999"), QStringLiteral("Newer starter"))));
    EXPECT_EQ(firstToolName(), QStringLiteral("Updated"));
    EXPECT_EQ(stamp("dbVersion"), QStringLiteral("3.1"));
    EXPECT_EQ(stamp("fenrikLastUpdate"), QStringLiteral("2027-01-01T00:00:00Z"));
}

TEST_F(StarterLibraryTest, FillsEmptyTablesLeftByAnUpdateAndKeepsItsStamps)
{
    {
        DatabaseControl update(connectionName(QStringLiteral("update")));
        update.processOfficalTimeAndVersion(QStringLiteral("2027-01-01T00:00:00Z"),
                                            QStringLiteral("3.1"));
    }
    EXPECT_TRUE(install(StarterLibrary::bundled()));
    EXPECT_FALSE(firstToolName().isEmpty());
    EXPECT_EQ(stamp("dbVersion"), QStringLiteral("3.1"));
    EXPECT_EQ(stamp("fenrikLastUpdate"), QStringLiteral("2027-01-01T00:00:00Z"));
}

TEST_F(StarterLibraryTest, NewerStarterReplacesOlderOneAndKeepsUserData)
{
    ASSERT_TRUE(install(StarterLibrary::bundled()));
    addUserData();
    const QStringList mine = userRows();
    ASSERT_EQ(mine.size(), 2);

    // The same version again writes nothing.
    EXPECT_FALSE(install(shippedAs(StarterLibrary::bundled()
                                       .value(QStringLiteral("metadata"))
                                       .toObject()
                                       .value(QStringLiteral("version"))
                                       .toString(),
                                   QStringLiteral("Same version"))));
    EXPECT_NE(firstToolName(), QStringLiteral("Same version"));

    EXPECT_TRUE(install(shippedAs(QStringLiteral("starter-999"), QStringLiteral("Newer starter"))));
    EXPECT_EQ(firstToolName(), QStringLiteral("Newer starter"));
    EXPECT_EQ(stamp("dbVersion"), QStringLiteral("starter-999"));
    EXPECT_EQ(userRows(), mine);
    EXPECT_EQ(column("SELECT COUNT(*) FROM t_DeletionQueue"), QStringList{"0"});
}

TEST_F(StarterLibraryTest, RefusesASetThatIsNotAStarter)
{
    // An update reply is not a starter: it would block every later starter.
    EXPECT_FALSE(install(shippedAs(QStringLiteral("3.1"), QStringLiteral("Not a starter"))));
    EXPECT_FALSE(install(QJsonObject()));
    EXPECT_EQ(column("SELECT COUNT(*) FROM t_FenrikCutterList"), QStringList{"0"});
    EXPECT_EQ(stamp("dbVersion"), QString());
}

} // namespace
} // namespace fenrik::test
