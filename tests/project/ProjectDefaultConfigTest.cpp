/*
 * Checks how project defaults are read from a JSON file into a ProjectData and written back from
 * one. The fixture fills the shared LibraryLists with small machine and material tables. Tests
 * then put a defaults file in the temporary app data folder, or save one, and compare the
 * resulting fields. Expected values come from three places: the file, those tables, and the
 * starting values of ProjectData, which show through wherever an entry is rejected. The last tests
 * cover failures: broken JSON, a write cut short and a target path that is a folder.
 */
#include <project/LibraryLists.h>
#include <project/ProjectData.h>
#include <project/ProjectDefaultConfig.h>

#include "ProjectTestSupport.h"

#include <support/DiskFaults.h>
#include <support/JsonCompare.h>
#include <support/QtPrinters.h>
#include <support/TempAppData.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

MachineInfo machine(const QString &id)
{
    MachineInfo m;
    m.id = id;
    m.model = id + "-model";
    return m;
}

} // namespace

// GoogleTest builds a new fixture object for every test, so both members are constructed before
// SetUp touches the global lists and destroyed after the test body ends.
class ProjectDefaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lists belong to a singleton, so assigning whole lists, not appending, gives each
        // test the same content. Order matters for machines: index 0 is m0 and index 1 is m1.
        LibraryLists &lists = LibraryLists::instance();
        lists.machineTypes = {machine("m0"), machine("m1")};
        MaterialInfo wood;
        wood.id = "cat-wood";
        wood.name = "Wood";
        MaterialInfo metal;
        metal.id = "cat-metal";
        lists.materialCategories = {wood, metal};
        MaterialObject oak;
        oak.materialId = "oak";
        oak.materialInfoId = "cat-wood";
        // This material exists, but its category id is in no list, so resolving it succeeds at the
        // material step and fails at the category step.
        MaterialObject orphan;
        orphan.materialId = "orphan";
        orphan.materialInfoId = "cat-gone";
        lists.materials = {oak, orphan};
        MaterialStockSize board;
        board.materialSpecId = "oak-board";
        board.materialObjId = "oak";
        board.materialName = "Oak board";
        // The same kind of dangling link one level up: the stock size is listed, but the material
        // it refers to is not.
        MaterialStockSize lost;
        lost.materialSpecId = "lost-board";
        lost.materialObjId = "not-there";
        lists.materialSpecs = {board, lost};
    }

    // The kind selects the file name, so the file lands where applyTo looks for that kind. The
    // returned path lets a test read the file back later.
    QString writeDefaults(int kind, const QJsonObject &obj)
    {
        return appData.writeFile("config/ProjectDefault/" + ProjectDefaultConfig::fileName(kind),
                                 QJsonDocument(obj).toJson());
    }
    // A file that is missing or does not parse yields an empty object, so the caller's comparisons
    // of expected values fail instead of the helper.
    static QJsonObject readJson(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    // Everything except the kind keeps its starting value, which the tests rely on when they check
    // that a rejected entry changed nothing.
    static ProjectData project(int kind)
    {
        ProjectData data;
        data.emSchemeType = kind;
        return data;
    }

    fenrik::test::TempAppData appData;
    fenrik::test::LibraryListsGuard listsGuard;
};

TEST_F(ProjectDefaults, KindsWithoutFileDoNothing)
{
    for (int kind : {-1, 6, 99}) {
        ProjectData data = project(kind);
        EXPECT_TRUE(ProjectDefaultConfig::filePath(kind).isEmpty());
        EXPECT_FALSE(ProjectDefaultConfig::instance().applyTo(data));
        EXPECT_FALSE(ProjectDefaultConfig::instance().saveFrom(data));
    }
    // Kinds are not a contiguous range: 6 has no file, yet 40 does.
    EXPECT_TRUE(ProjectDefaultConfig::filePath(40).endsWith("config/ProjectDefault/default_custom_4d.json"));
}

TEST_F(ProjectDefaults, MachineIndexMustBeInRange)
{
    // Two machines are listed, so valid indexes are 0 and 1; -1 and 2 sit just outside either end.
    // The index is the file's only entry, so rejecting it makes applyTo return false.
    for (int index : {-1, 2}) {
        writeDefaults(0, {{"emMachineType", index}});
        ProjectData data = project(0);
        EXPECT_FALSE(ProjectDefaultConfig::instance().applyTo(data)) << index;
        EXPECT_EQ(data.emMachineType, 0);
    }
    writeDefaults(0, {{"emMachineType", 1}});
    ProjectData data = project(0);
    EXPECT_TRUE(ProjectDefaultConfig::instance().applyTo(data));
    EXPECT_EQ(data.emMachineType, 1);
    // The index alone is stored in the file; the machine record is looked up from the list, so
    // both fields must change together.
    EXPECT_EQ(data.machine.id, "m1");
}

TEST_F(ProjectDefaults, ColletCodesAreFilteredAndDeduplicated)
{
    // The second 1 and the unknown code 7 disappear, and 4 appears once although the array holds
    // it as both text and number. The diameters follow the surviving codes in order: 1 gives 3.175
    // and 4 gives 6.35.
    writeDefaults(0, {{"vecClamDiameter", QJsonArray{1, 1, 7, "4", 4}}});
    ProjectData data = project(0);
    EXPECT_TRUE(ProjectDefaultConfig::instance().applyTo(data));
    EXPECT_EQ(data.vecClamDiameter, (QVector<int>{1, 4}));
    EXPECT_EQ(data.lstClamDiameter, (QList<double>{3.175, 6.35}));

    // An empty array and one without a usable code count as no setting at all, so the starting
    // selection of code 1 stays instead of being emptied.
    for (const QJsonArray &codes : {QJsonArray{}, QJsonArray{9, "x", -1}}) {
        writeDefaults(0, {{"vecClamDiameter", codes}});
        ProjectData unchanged = project(0);
        EXPECT_FALSE(ProjectDefaultConfig::instance().applyTo(unchanged));
        EXPECT_EQ(unchanged.vecClamDiameter, QVector<int>{1});
    }
}

TEST_F(ProjectDefaults, WorkblankSizeAndShape)
{
    // An empty workblank changes nothing, shape included.
    writeDefaults(0, {{"workblank", QJsonObject()}});
    ProjectData data = project(0);
    data.stStockInfo.StockShape = 0;
    EXPECT_FALSE(ProjectDefaultConfig::instance().applyTo(data));
    EXPECT_EQ(data.stStockInfo.StockShape, 0);

    // Without "material" the size still applies and 2D kinds become square.
    writeDefaults(0, {{"workblank", QJsonObject{{"size", QJsonObject{{"length", 150}, {"width", 60}, {"height", -3}}}}}});
    // The marker id shows that a workblank without material data leaves the current material
    // alone.
    data.stStockInfo.material.id = "keep";
    EXPECT_TRUE(ProjectDefaultConfig::instance().applyTo(data));
    EXPECT_EQ(data.stStockInfo.StockShape, 1);
    EXPECT_EQ(data.stStockInfo.length, 150.0);
    EXPECT_EQ(data.stStockInfo.width, 60.0);
    EXPECT_EQ(data.stStockInfo.height, 20.0);
    EXPECT_EQ(data.stStockInfo.material.id, "keep");
}

TEST_F(ProjectDefaults, FourAxisShapes)
{
    // Four-axis files hold one size block per shape, and stockShape decides which block is used.
    // Both blocks are present here, so picking the wrong one would show up in the numbers.
    const QJsonObject sizes{{"roundBar", QJsonObject{{"length", 0}, {"diameter", 30}}},
                            {"square", QJsonObject{{"length", 90}, {"width", 40}, {"height", 41}}}};
    writeDefaults(3, {{"workblank", QJsonObject{{"stockShape", 0}, {"size", sizes}}}});
    ProjectData round = project(3);
    EXPECT_TRUE(ProjectDefaultConfig::instance().applyTo(round));
    EXPECT_EQ(round.stStockInfo.StockShape, 0);
    EXPECT_EQ(round.stStockInfo.length, 100.0); // 0 is not a length
    EXPECT_EQ(round.stStockInfo.diameter, 30.0);
    // A round bar has no width or height of its own in the file; both are set from the diameter,
    // here 30.
    EXPECT_EQ(round.stStockInfo.width, 30.0);
    EXPECT_EQ(round.stStockInfo.height, 30.0);

    // A shape code other than the known ones falls back to square (1), so the length is 90 from
    // the square block and not the round bar's.
    writeDefaults(3, {{"workblank", QJsonObject{{"stockShape", 5}, {"size", sizes}}}});
    ProjectData square = project(3);
    EXPECT_TRUE(ProjectDefaultConfig::instance().applyTo(square));
    EXPECT_EQ(square.stStockInfo.StockShape, 1);
    EXPECT_EQ(square.stStockInfo.length, 90.0);
    EXPECT_EQ(square.stStockInfo.width, 40.0);
}

TEST_F(ProjectDefaults, MaterialResolutionFallsBackStepByStep)
{
    struct Case {
        const char *specId, *object, *info;
        const char *expectSpec, *expectObject, *expectInfo;
    };
    // Rows run from the most specific id to none. A known spec decides its material and category,
    // overriding the other two ids. A spec whose material is gone gives way to the object id and
    // becomes other_id. When the object's category is gone too, only the category id is used, and
    // spec and object are cleared. If nothing resolves, all three old values stay.
    const Case cases[] = {
        {"oak-board", "x", "x", "oak-board", "oak", "cat-wood"},
        {"other_id", "oak", "x", "other_id", "oak", "cat-wood"},
        {"lost-board", "oak", "x", "other_id", "oak", "cat-wood"},
        {"", "orphan", "cat-metal", "", "", "cat-metal"},
        {"nope", "nope", "nope", "was-board", "was-object", "was-info"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.specId);
        StockInfo stock;
        // Non-empty starting ids make "left unchanged" distinguishable from "cleared": row four
        // expects empty strings, row five expects these.
        stock.materialspec.materialSpecId = "was-board";
        stock.materialobj.materialId = "was-object";
        stock.material.id = "was-info";
        ProjectDefaultConfig::applyMaterial(
            {{"materialSpecId", c.specId}, {"materialObjId", c.object}, {"materialInfoId", c.info}}, stock);
        EXPECT_EQ(stock.materialspec.materialSpecId, c.expectSpec);
        EXPECT_EQ(stock.materialobj.materialId, c.expectObject);
        EXPECT_EQ(stock.material.id, c.expectInfo);
    }
    // The id other_id matches no listed stock size, yet it is accepted together with a known
    // material and gets the fixed name "other".
    StockInfo other;
    ProjectDefaultConfig::applyMaterial({{"materialSpecId", "other_id"}, {"materialObjId", "oak"}}, other);
    EXPECT_EQ(other.materialspec.materialName, "other");
}

TEST_F(ProjectDefaults, SavingFourAxisKeepsTheOtherShapesSize)
{
    // The file starts with a square size only, so the later save of a round bar has to merge into
    // it instead of replacing it.
    const QString path = writeDefaults(3, {{"workblank", QJsonObject{{"size", QJsonObject{
        {"square", QJsonObject{{"length", 90}, {"width", 40}, {"height", 41}}}}}}}});
    ProjectData data = project(3);
    data.stStockInfo.StockShape = 0;
    data.stStockInfo.length = 120;
    data.stStockInfo.diameter = 33;
    ASSERT_TRUE(ProjectDefaultConfig::instance().saveFrom(data));
    const QJsonObject written = readJson(path);
    const QJsonObject workblank = written.value("workblank").toObject();
    // The fallback of -1 keeps a missing key from passing as shape 0.
    EXPECT_EQ(workblank.value("stockShape").toInt(-1), 0);
    EXPECT_TRUE(fenrik::test::jsonEqual(QJsonObject{{"length", 120.0}, {"diameter", 33.0}},
                                        workblank.value("size").toObject().value("roundBar")));
    EXPECT_EQ(workblank.value("size").toObject().value("square").toObject().value("width").toInt(), 40);
    EXPECT_EQ(written.value("version").toInt(), 1);
}

TEST_F(ProjectDefaults, Saving2DWritesSquareSizeOnlyAndRoundTrips)
{
    ProjectData data = project(0);
    data.emMachineType = 1;
    data.vecClamDiameter = {0, 3};
    data.stStockInfo.length = 111;
    data.stStockInfo.width = 77;
    data.stStockInfo.height = 9;
    // Only the spec id is set; the category cat-wood expected after reloading is reached through
    // oak-board and then oak.
    data.stStockInfo.materialspec.materialSpecId = "oak-board";
    ASSERT_TRUE(ProjectDefaultConfig::instance().saveFrom(data));
    const QJsonObject workblank = readJson(ProjectDefaultConfig::filePath(0)).value("workblank").toObject();
    EXPECT_FALSE(workblank.contains("stockShape"));
    // QJsonObject returns its keys sorted, hence the alphabetical list. An exact match also proves
    // that no per-shape blocks were written.
    EXPECT_EQ(workblank.value("size").toObject().keys(), (QStringList{"height", "length", "width"}));

    ProjectData fresh = project(0);
    EXPECT_TRUE(ProjectDefaultConfig::instance().applyTo(fresh));
    EXPECT_EQ(fresh.machine.id, "m1");
    EXPECT_EQ(fresh.vecClamDiameter, (QVector<int>{0, 3}));
    EXPECT_EQ(fresh.stStockInfo.width, 77.0);
    EXPECT_EQ(fresh.stStockInfo.material.id, "cat-wood");
}

TEST_F(ProjectDefaults, LegacyFileIsRemovedAndBrokenFilesAreRefused)
{
    const QString legacy = appData.writeFile("config/project_default_config.json", "{}");
    const QString path = appData.writeFile("config/ProjectDefault/default_2d_cnc.json", "{ not json");
    ProjectData data = project(0);
    // The old-location file is gone after this call even though the current defaults could not be
    // parsed and nothing was applied.
    EXPECT_FALSE(ProjectDefaultConfig::instance().applyTo(data));
    EXPECT_FALSE(QFile::exists(legacy));
    QJsonObject obj;
    EXPECT_FALSE(ProjectDefaultConfig::readFile(path, obj));
    EXPECT_FALSE(ProjectDefaultConfig::readFile(path + ".missing", obj));
}

// The write of the defaults file itself fails part-way (the file size limit
// stands in for a full disk): the previous defaults must survive whole.
TEST_F(ProjectDefaults, FailedWriteKeepsPreviousFile)
{
    const QString path = writeDefaults(0, {{"emMachineType", 1}});
    const QByteArray before = fenrik::test::readAll(path);
    ASSERT_FALSE(before.isEmpty());
    // The note alone is 4096 characters, well over the 512-byte limit set below, while the earlier
    // file is far smaller.
    const QJsonObject larger{{"emMachineType", 0}, {"note", QString(4096, QLatin1Char('x'))}};

    // Starts as true so that only a reported failure from writeFile can satisfy the check. The
    // inner block ends the limit's lifetime before the files are read again.
    bool written = true;
    {
        const fenrik::test::FileSizeLimit limit(512);
        if (!limit.valid())
            GTEST_SKIP() << "cannot lower the file size limit";
        written = ProjectDefaultConfig::writeFile(path, larger);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(fenrik::test::readAll(path), before);
    // Hidden entries are listed too, so a leftover temporary file with a leading dot would also be
    // caught.
    EXPECT_EQ(QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden),
              QStringList{ProjectDefaultConfig::fileName(0)})
        << "no temporary file left behind";

    // A folder cannot be replaced by the new file: the write fails cleanly.
    const QString blocked = appData.appDataDir() + "/config/ProjectDefault/blocked";
    // The inner folder makes the target non-empty, and its survival shows that the failed write
    // removed nothing.
    QDir().mkpath(blocked + "/inner");
    EXPECT_FALSE(ProjectDefaultConfig::writeFile(blocked, {{"x", 1}}));
    EXPECT_TRUE(QFileInfo(blocked + "/inner").isDir());
}
