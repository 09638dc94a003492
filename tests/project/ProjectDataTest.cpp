/*
 * Pins how a project record is turned into JSON and back: defaults, save date, scheme groups,
 * design item keys, picture, clamp sizes, copying and the file format. Most cases fill a
 * ProjectData by hand, from the sample or from a hand-written file, pass it through fromJson and
 * toJson, and compare the fields or the JSON. The last two tests hold the second route,
 * settingsDocument for writing and RecordJson for reading, against Qt's own JSON classes. The
 * tests share no mutable state. Helpers in unnamed namespaces build the inputs and report which
 * scheme groups are filled.
 */
#include "SampleProject.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/Paths.h>
#include <project/ProjectData.h>
#include <project/Tool.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Pocket2DPath.h>
#include <project/internal/RecordJson.h>

#include <support/JsonCompare.h>
#include <support/QtPrinters.h>
#include <support/TestData.h>

#include <QColor>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using fenrik::test::jsonEqual;

namespace {

// The five groups that are written as objects even when they hold nothing. SchemeInfoPCB is left
// out because it follows another rule: its key appears just for kind 5. The list is not in
// alphabetical order, so a test that compares it must sort a copy first.
const QStringList kGroupKeys = {"SchemeInfo3DRelief", "SchemeInfo4DRelief", "SchemeInfo2DCNC",
                                "SchemeInfo2DLaser", "SchemeInfo3DCNC"};

// Packs the date into decimal digits as year, month, day, so later dates give larger numbers. 14
// March 2025 becomes 2025 * 10000 + 3 * 100 + 14 = 20250314, the form nSaveDate has in the
// hand-written project too.
int todayNumber()
{
    const QDate d = QDate::currentDate();
    return d.year() * 10000 + d.month() * 100 + d.day();
}

} // namespace

TEST(ProjectData, FreshRecordWritesItsDefaults)
{
    ProjectData data;
    const QJsonObject obj = data.toJson();
    EXPECT_EQ(obj.value("emSchemeType").toInt(), -1);
    EXPECT_EQ(obj.value("nSchemePageIndex").toInt(), -1);
    // The default code list holds code 1 while the diameter list is still empty. Writing therefore
    // does not translate codes into diameters; that takes a call to updateClampDiameters.
    EXPECT_EQ(obj.value("vecClamDiameter").toArray(), QJsonArray{1});
    EXPECT_TRUE(obj.value("lstClamDiameter").toArray().isEmpty());
    EXPECT_TRUE(obj.value("bCurSchemeWidget").toBool());
    EXPECT_TRUE(obj.value("bEnableTailTop").toBool());
    EXPECT_TRUE(obj.value("bShow3DModels").toBool());
    EXPECT_TRUE(obj.value("arrPrjImage").isNull());
    const QJsonObject schemes = obj.value("SchemeInfo").toObject();
    // An unused group is an empty object, not a missing key, so the count stays at five for a
    // record that has no kind yet.
    EXPECT_EQ(schemes.size(), 5);
    for (const QString &key : kGroupKeys)
        EXPECT_TRUE(schemes.value(key).toObject().isEmpty()) << key.toStdString();
    EXPECT_FALSE(schemes.contains("SchemeInfoPCB"));
}

TEST(ProjectData, WritingStampsTodaysDate)
{
    ProjectData data;
    const QJsonObject obj = data.toJson();
    EXPECT_EQ(obj.value("nSaveDate").toInt(), todayNumber());
    // toJson changes the record as well as describing it: the stamp also lands in the member. Code
    // that compares two written records must expect the date to be that of the writing, not of the
    // reading.
    EXPECT_EQ(data.nSaveDate, todayNumber());
}

// A key that is missing still overwrites its field. The page index goes from -1 to 0, the flags
// from true to false and the clamp codes from {1} to an empty list, so fromJson on a partial
// object is not a way to update a few fields.
TEST(ProjectData, EmptyObjectReadsEmptyValuesNotConstructorDefaults)
{
    ProjectData data;
    data.fromJson(QJsonObject());
    EXPECT_EQ(data.emSchemeType, 0);
    EXPECT_EQ(data.nSchemePageIndex, 0);
    EXPECT_FALSE(data.bCurSchemeWidget);
    EXPECT_FALSE(data.bEnableTailTop);
    EXPECT_FALSE(data.bShow3DModels);
    EXPECT_TRUE(data.vecClamDiameter.isEmpty());
    EXPECT_TRUE(data.designItems.empty());
    EXPECT_TRUE(data.arrPrjImage.isEmpty());
}

TEST(ProjectData, SampleProjectRoundTripsWithoutLoss)
{
    ProjectData data;
    fenrik::test::loadSampleProject(data, 4, 18);
    // Every operation record holds the depths the sample gives it.
    const QJsonObject items =
        fenrik::test::sampleProjectJson(4, 18).value("lstCoordinate").toObject();
    // Checks the loaded records against the source JSON before the round trip. A value lost in the
    // first load would be missing from both written forms, and comparing those two alone would
    // still succeed.
    for (const auto &entry : data.designItems) {
        // The map key is an integer in memory and a decimal string in the file, so it is turned
        // back into text to find the matching item.
        const QJsonArray stored =
            items.value(QString::number(entry.first)).toObject().value("path").toArray();
        const QList<Paths *> records = entry.second->getPathList();
        // Stops here on a count mismatch, because the loop below pairs the two lists by index.
        ASSERT_EQ(records.size(), stored.size());
        for (int i = 0; i < records.size(); ++i) {
            EXPECT_TRUE(
                jsonEqual(stored.at(i).toObject().value("depth"), records.at(i)->depth().toJson()))
                << records.at(i)->getId();
        }
    }
    const QJsonObject first = data.toJson();

    ProjectData read;
    read.fromJson(first);
    // No key is excluded from the comparison, not even nSaveDate, since both sides are stamped
    // when written.
    EXPECT_TRUE(jsonEqual(first, read.toJson()));
    EXPECT_EQ(read.designItems.size(), 4u);
    // Makes sure the comparison above had a filled scheme group to work on; two empty groups would
    // have been equal as well.
    EXPECT_EQ(first.value("SchemeInfo").toObject().value("SchemeInfo2DCNC").toObject()
                  .value("lstPocket2DScheme").toArray().size(),
              1);
}

namespace {

// A "SchemeInfo" object whose five groups all hold something.
QJsonObject allGroups()
{
    // One small record serves four of the groups. A count of 1 and one mesh id are enough to make
    // its group differ from a default one.
    const QJsonObject record{{"nSelectObjCount", 1}, {"lstSelectMashID", QJsonArray{"m"}}};
    // The 4D relief group is filled through plain values, as the others are through a list of
    // records. The PCB entry comes on top of the five and is checked through pcbProject instead of
    // filledGroups.
    return QJsonObject{
        {"SchemeInfo2DCNC", QJsonObject{{"lstPocket2DScheme", QJsonArray{record}}}},
        {"SchemeInfo2DLaser", QJsonObject{{"lstLaserVectorScheme", QJsonArray{record}}}},
        {"SchemeInfo3DRelief", QJsonObject{{"lstRoughScheme", QJsonArray{record}}}},
        {"SchemeInfo4DRelief", QJsonObject{{"bEnableTailstock", false}, {"dLength", 5.0}}},
        {"SchemeInfo3DCNC", QJsonObject{{"lstDrill3DScheme", QJsonArray{record}}}},
        {"SchemeInfoPCB", QJsonObject{{"schemaVersion", 1}, {"boardMode", "SingleBottom"}}},
    };
}

// Which groups differ from a default-constructed record.
QStringList filledGroups(const ProjectData &data)
{
    // Compares the JSON of each group with that of a fresh record, so a group counts as filled as
    // soon as one written value differs. The names come out in the order of the checks below,
    // which is why callers sort them before comparing. pcbProject is not looked at.
    const ProjectData fresh;
    QStringList filled;
    if (data.cnc2DScheme.toJson() != fresh.cnc2DScheme.toJson())
        filled << "SchemeInfo2DCNC";
    if (data.laserScheme.toJson() != fresh.laserScheme.toJson())
        filled << "SchemeInfo2DLaser";
    if (data.relief3DScheme.toJson() != fresh.relief3DScheme.toJson())
        filled << "SchemeInfo3DRelief";
    if (data.relief4DScheme.toJson() != fresh.relief4DScheme.toJson())
        filled << "SchemeInfo4DRelief";
    if (data.cnc3DScheme.toJson() != fresh.cnc3DScheme.toJson())
        filled << "SchemeInfo3DCNC";
    return filled;
}

} // namespace

// Each kind stores only its own scheme group; reading restores that one and
// resets the others, while kinds without a group leave memory alone.
TEST(ProjectData, SchemeGroupFollowsProjectKind)
{
    // filledAfterRead does double duty: it lists the groups expected in memory after reading and,
    // when it holds exactly one name, the group expected to be written.
    struct Case {
        int kind;
        QStringList filledAfterRead;
    };
    QStringList all = kGroupKeys;
    std::sort(all.begin(), all.end());
    // Kinds 0 to 4 own one group each. Kind 5 belongs to the PCB project, so the five others end
    // up reset. Kinds 30, 40 and -1 own none, so what was in memory before the read is still there
    // after it.
    const Case cases[] = {
        {0, {"SchemeInfo2DCNC"}},   {1, {"SchemeInfo2DLaser"}}, {2, {"SchemeInfo3DRelief"}},
        {3, {"SchemeInfo4DRelief"}}, {4, {"SchemeInfo3DCNC"}},  {5, {}},
        {30, all},                   {40, all},                 {-1, all},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // Start with every group filled in memory.
        ProjectData data;
        // A single read fills one group and resets the others, so it can never produce a record
        // with all five filled. Each group is read into a record of its own kind and then copied
        // over.
        for (int kind : {0, 1, 2, 3, 4}) {
            ProjectData part;
            part.fromJson(QJsonObject{{"emSchemeType", kind}, {"SchemeInfo", allGroups()}});
            switch (kind) {
            case 0: data.cnc2DScheme = part.cnc2DScheme; break;
            case 1: data.laserScheme = part.laserScheme; break;
            case 2: data.relief3DScheme = part.relief3DScheme; break;
            case 3: data.relief4DScheme = part.relief4DScheme; break;
            case 4: data.cnc3DScheme = part.cnc3DScheme; break;
            }
        }
        QStringList before = filledGroups(data);
        std::sort(before.begin(), before.end());
        // Without this check a group that never got filled would later look as if the read had
        // reset it.
        ASSERT_EQ(before, all);

        // The input offers all six groups whatever the kind, so the outcome depends on
        // emSchemeType and not on which keys are present.
        data.fromJson(QJsonObject{{"emSchemeType", c.kind}, {"SchemeInfo", allGroups()}});
        QStringList expected = c.filledAfterRead;
        std::sort(expected.begin(), expected.end());
        QStringList filled = filledGroups(data);
        std::sort(filled.begin(), filled.end());
        EXPECT_EQ(filled, expected);
        // The PCB part was never filled in this record, so "Unknown" means that the read left the
        // offered "SingleBottom" alone.
        EXPECT_EQ(data.pcbProject.toJson().value("boardMode").toString(),
                  c.kind == 5 ? "SingleBottom" : "Unknown");

        const QJsonObject written = data.toJson().value("SchemeInfo").toObject();
        EXPECT_EQ(written.contains("SchemeInfoPCB"), c.kind == 5);
        for (const QString &key : kGroupKeys) {
            // The size check matters twice. For kind 30 the list holds all five names and first()
            // would be SchemeInfo2DCNC, yet nothing is to be written. For kind 5 the list is empty
            // and first() must not be called.
            const bool own = c.filledAfterRead.size() == 1 && c.filledAfterRead.first() == key;
            EXPECT_EQ(!written.value(key).toObject().isEmpty(), own) << key.toStdString();
        }
    }
}

TEST(ProjectData, DesignItemKeysParseAsDecimalIntegers)
{
    const QJsonObject item{{"name", "x"}};
    ProjectData data;
    // Keys 0 and 2 leave a gap on purpose: an item is stored under the number its key names, not
    // under its position.
    data.fromJson(QJsonObject{{"lstCoordinate", QJsonObject{{"0", item}, {"2", item}}}});
    ASSERT_EQ(data.designItems.size(), 2u);
    EXPECT_EQ(data.designItems.count(0), 1u);
    EXPECT_EQ(data.designItems.count(2), 1u);

    // A key that is not a number ends up as 0. The second read also replaces the earlier items
    // instead of adding to them, since the item under 2 is gone and the size is 1.
    data.fromJson(QJsonObject{{"lstCoordinate", QJsonObject{{"abc", item}}}});
    ASSERT_EQ(data.designItems.size(), 1u);
    EXPECT_EQ(data.designItems.count(0), 1u);
}

TEST(ProjectData, PictureTravelsAsBase64)
{
    ProjectData data;
    // The length is passed because the first byte is zero and would otherwise end the string at
    // once. In base64, 00 01 fe gives AAH+ and the single ff gives /w==, so the expected text
    // covers both special characters of the standard alphabet and the padding.
    data.arrPrjImage = QByteArray("\x00\x01\xfe\xff", 4);
    const QJsonObject obj = data.toJson();
    EXPECT_EQ(obj.value("arrPrjImage").toString(), "AAH+/w==");
    ProjectData read;
    read.fromJson(obj);
    EXPECT_EQ(read.arrPrjImage, data.arrPrjImage);

    // An empty picture is written as null rather than as an empty string, the same as in a fresh
    // record.
    data.arrPrjImage.clear();
    EXPECT_TRUE(data.toJson().value("arrPrjImage").isNull());
}

TEST(ProjectData, CopiesAreIndependent)
{
    // Held by pointer so that the source can be destroyed in the middle of the test while the
    // copies live on.
    auto original = std::make_unique<ProjectData>();
    fenrik::test::loadSampleProject(*original, 2, 3);
    const QJsonObject before = original->toJson();

    ProjectData copy(*original);
    ProjectData assigned;
    assigned = *original;
    // Equal output after the source is gone would not rule out items with shared ownership, so the
    // addresses are compared while both records exist. A change to an item of the copy must not
    // reach the source.
    ASSERT_NE(copy.designItems.at(0).get(), original->designItems.at(0).get());
    ASSERT_NE(copy.lst3DModels.front().get(), original->lst3DModels.front().get());

    // Destroying the source must not touch the copies' items.
    original.reset();
    // The save date is ignored because each toJson call stamps it anew; the rest must match what
    // the source wrote before it was destroyed.
    EXPECT_TRUE(jsonEqual(before, copy.toJson(), {"nSaveDate"}));
    EXPECT_TRUE(jsonEqual(before, assigned.toJson(), {"nSaveDate"}));
}

TEST(ProjectData, ClampDiametersFollowCodes)
{
    ProjectData data;
    data.vecClamDiameter = {0, 1, 2, 3, 4, 7, -1};
    data.updateClampDiameters();
    // Codes 0 to 4 map to these five diameters in order; 7 and -1 are dropped without a
    // placeholder. The result can thus be shorter than the code list, and an index into one need
    // not fit the other. The extra parentheses keep the macro from splitting its argument at the
    // commas inside the braces.
    EXPECT_EQ(data.lstClamDiameter, (QList<double>{3.0, 3.175, 4.0, 6.0, 6.35}));
}

namespace {

// A project file written by hand from the file format, not by this program.
QJsonObject handWrittenProject()
{
    // The file lies outside the test data folder, so the path climbs out of it and cleanPath folds
    // the ".." away.
    const QString path = QDir::cleanPath(fenrik::test::testDataPath(
        QStringLiteral("../project/data/projects/bracket-2d-milling.json")));
    QFile file(path);
    // The fatal ASSERT macros need a function that returns void, so failures here are recorded and
    // the function carries on. An unreadable or broken file then gives an empty object.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return doc.object();
}

} // namespace

// Pins the file format itself: every value of a hand-written project lands in
// the field it names.
TEST(ProjectData, ReadsAHandWrittenProjectFieldByField)
{
    const QJsonObject stored = handWrittenProject();
    // Ends the test early if the file could not be loaded, instead of reporting a failure for each
    // field below.
    ASSERT_FALSE(stored.isEmpty());
    ProjectData data;
    data.fromJson(stored);

    EXPECT_EQ(data.strProjectName, "Bracket");
    // Reading keeps the date of the file; the stamp is applied on writing, so this check has to
    // come before any toJson call.
    EXPECT_EQ(data.nSaveDate, 20250314);
    EXPECT_EQ(data.emUnit, 0);
    EXPECT_EQ(data.machine.id, "machine-q7");
    EXPECT_EQ(data.machine.model, "Q7 Pro");
    EXPECT_EQ(data.machine.company, "Fenrik");
    EXPECT_EQ(data.machine.description, "Desktop mill");
    // Exact comparison of doubles works here because the decimal text in the file and the literal
    // in the code round to the same double.
    EXPECT_EQ(data.machine.range_x, 310.0);
    EXPECT_EQ(data.machine.range_y, 300.5);
    EXPECT_EQ(data.machine.range_z, 120.0);
    EXPECT_EQ(data.machine.range_A_Diameter, 0.0);
    EXPECT_EQ(data.machine.range_A_Length, 0.0);
    EXPECT_TRUE(data.machine.isATC);
    EXPECT_EQ(data.machine.ATC_Number, 6);
    EXPECT_EQ(data.machine.maxFeedRate, 5000.0);
    EXPECT_EQ(data.machine.maxRPM, 24000.0);
    EXPECT_EQ(data.machine.g_ID, "g-q7");
    EXPECT_EQ(data.machine.lastUpdateDate, "2025-01-02");
    EXPECT_TRUE(data.machine.picture.isEmpty());
    EXPECT_EQ(data.emMachineType, 2);
    EXPECT_FALSE(data.b4DType);
    // The constructor sets this flag to true, so false shows that the read has replaced the
    // default. The same goes for bEnableTailTop and bShow3DModels further down.
    EXPECT_FALSE(data.bCurSchemeWidget);
    EXPECT_EQ(data.nSchemePageIndex, 3);
    EXPECT_EQ(data.strCNC3DSchemePageId, "page-rough");
    // This value decides which scheme group is read, so the checks on cnc2DScheme below depend on
    // it.
    EXPECT_EQ(data.emSchemeType, Scheme2DCNC);
    EXPECT_EQ(data.strSchemeName, "Sign plate");
    EXPECT_EQ(data.vecClamDiameter, (QVector<int>{1, 3}));
    // These agree with the code table: code 1 stands for 3.175 and code 3 for 6.0.
    EXPECT_EQ(data.lstClamDiameter, (QList<double>{3.175, 6.0}));
    EXPECT_EQ(data.emCurMachiningAngle, 1);
    EXPECT_EQ(data.emOriginPoint, 2);
    EXPECT_EQ(data.arrPrjImage, QByteArray("\x89PNG\r\n\x1a\n", 8));

    const StockInfo &stock = data.stStockInfo;
    EXPECT_EQ(stock.StockShape, 1);
    EXPECT_EQ(stock.length, 150.0);
    EXPECT_EQ(stock.width, 90.0);
    EXPECT_EQ(stock.height, 12.5);
    EXPECT_EQ(stock.diameter, 50.0);
    EXPECT_TRUE(stock.bUsingMaterialSize);
    EXPECT_EQ(stock.material.id, "mat-cat-wood");
    EXPECT_EQ(stock.material.name, "Wood");
    EXPECT_EQ(stock.material.metalDuty, 0);
    EXPECT_EQ(stock.material.lastUpdateDate, "2025-01-01");
    EXPECT_EQ(stock.materialobj.materialId, "oak");
    EXPECT_EQ(stock.materialobj.materialInfoId, "mat-cat-wood");
    EXPECT_EQ(stock.materialobj.materialSubcategoryName, "Oak");
    // The material object and the material spec spell this flag differently. The file gives them
    // opposite values, so mixing up the two records would fail one of the checks.
    EXPECT_FALSE(stock.materialobj.bfenrikofficial);
    EXPECT_EQ(stock.materialobj.lastUpdateDate, "2025-01-03");
    EXPECT_EQ(stock.materialspec.materialSpecId, "oak-12");
    EXPECT_EQ(stock.materialspec.materialObjId, "oak");
    EXPECT_EQ(stock.materialspec.materialName, "Oak board 12 mm");
    EXPECT_EQ(stock.materialspec.shape, "R");
    EXPECT_EQ(stock.materialspec.length, 600.0);
    EXPECT_EQ(stock.materialspec.width, 300.0);
    EXPECT_EQ(stock.materialspec.height, 12.5);
    EXPECT_EQ(stock.materialspec.diameter, 0.0);
    EXPECT_EQ(stock.materialspec.gId, "g-oak-12");
    EXPECT_TRUE(stock.materialspec.bfenrikoffical);

    EXPECT_TRUE(data.stModelAutoProcess.bAutoScale);
    EXPECT_FALSE(data.stModelAutoProcess.bAutoRotate);
    EXPECT_TRUE(data.stModelAutoProcess.bAutoAlign);
    EXPECT_FALSE(data.stModelAutoProcess.bAutoAlign2D);
    // The float literals in this test, such as 120.5 and 80.25, have an exact binary form, so the
    // comparison does not depend on whether a value passed through float or double.
    EXPECT_EQ(data.stModelInfo.modelLength, 120.5f);
    EXPECT_EQ(data.stModelInfo.modelWidth, 80.25f);
    EXPECT_EQ(data.stModelInfo.modelHeight, 10.0f);
    EXPECT_EQ(data.stModelInfo.requiredCutDepth, 6.5f);
    EXPECT_EQ(data.em3DBasePosition, 1);
    EXPECT_EQ(data.em4DBasePosition, 2);
    EXPECT_EQ(data.dClampLength, 35.5);
    EXPECT_FALSE(data.bEnableTailTop);
    EXPECT_FALSE(data.bShow3DModels);
    EXPECT_EQ(data.nGraphihcessMaxNum, 5);
    EXPECT_EQ(data.nToolPathesMaxNum, 2);
    EXPECT_TRUE(data.bEnableArcFit);

    // The scheme group of the project's kind.
    const CNC2DSchemeInfo &scheme = data.cnc2DScheme;
    // front() on an empty vector is undefined, so the size is asserted before the reference is
    // taken. The same pattern guards the other lists in this test.
    ASSERT_EQ(scheme.lstPocket2DScheme.size(), 1u);
    const Pocket2DScheme &pocketScheme = scheme.lstPocket2DScheme.front();
    EXPECT_EQ(pocketScheme.nSelectObjCount, 1);
    EXPECT_EQ(pocketScheme.lstSelectMashID, std::vector<std::string>{"{mesh-logo}"});
    EXPECT_EQ(pocketScheme.stepmesh_face_selection_map,
              (FaceSelectionMap{{"{mesh-logo}", {2, 5}}}));
    ASSERT_EQ(pocketScheme.lstTools.size(), 1);
    EXPECT_EQ(pocketScheme.lstTools.first().getId(), "{tool-flat-3}");
    EXPECT_EQ(pocketScheme.lstTools.first().getToolName(), "Flat 3 mm");
    EXPECT_EQ(pocketScheme.lstTools.first().getToolNumber(), 3);
    EXPECT_EQ(pocketScheme.lstTools.first().getDiameter(), 3.0);
    EXPECT_EQ(pocketScheme.startDepth, 0.5);
    EXPECT_EQ(pocketScheme.endDepth, 4.0);
    EXPECT_TRUE(pocketScheme.sameSize);
    EXPECT_EQ(pocketScheme.minCornerRadius, 1.5f);
    EXPECT_EQ(pocketScheme.minLineSpacing, 2.0f);
    ASSERT_EQ(scheme.lstDrill2DScheme.size(), 1u);
    const Drill2DScheme &drillScheme = scheme.lstDrill2DScheme.front();
    EXPECT_EQ(drillScheme.nSelectObjCount, 4);
    EXPECT_EQ(drillScheme.lstSelectMashID.size(), 4u);
    // A drill scheme can have an empty tool list and still name a tool: it sits in toolSelected,
    // checked below.
    EXPECT_TRUE(drillScheme.lstTools.isEmpty());
    EXPECT_EQ(drillScheme.machiningModel, 0);
    EXPECT_EQ(drillScheme.tipDepth, 2.5);
    EXPECT_TRUE(drillScheme.sameDiameter);
    EXPECT_EQ(drillScheme.minDiameter, 3.2);
    EXPECT_EQ(drillScheme.toolSelected.getId(), "{tool-drill-3}");
    EXPECT_EQ(drillScheme.toolSelected.getToolType(), 5);
    EXPECT_EQ(drillScheme.toolSelected.getDiameter(), 3.2);
    EXPECT_EQ(drillScheme.toolSelected.getMetalDuty(), 1) << "older files spell it matelDuty";
    EXPECT_TRUE(scheme.lstThread2DScheme.empty());
    EXPECT_TRUE(scheme.lstContour2DScheme.empty());
    EXPECT_TRUE(scheme.lstChamfer2DScheme.empty());

    ASSERT_EQ(data.lst3DModels.size(), 1u);
    const Graphics &models = *data.lst3DModels.front();
    EXPECT_EQ(models.getName(), "Fixture");
    EXPECT_EQ(models.getId(), 9);
    EXPECT_EQ(models.getType(), 2);
    // The top byte is alpha: 0x80112233 is red 0x11, green 0x22, blue 0x33 at alpha 0x80. fromRgba
    // is needed here, as the QColor constructor that takes the same number would ignore the alpha.
    // The layer colour further down is opaque.
    EXPECT_EQ(models.getColor(), QColor::fromRgba(0x80112233));
    EXPECT_FALSE(models.getActiveState());
    EXPECT_TRUE(models.getShowState());
    EXPECT_EQ(models.getListMeshesUuids(), std::vector<std::string>{"{mesh-fixture}"});

    // The one machining side and its layer.
    ASSERT_EQ(data.designItems.size(), 1u);
    // The side is stored under key 1, not at position 0, so at(1) below looks up the key. It is
    // the same number as the side's own id.
    ASSERT_EQ(data.designItems.count(1), 1u);
    const DesignItem &side = *data.designItems.at(1);
    EXPECT_EQ(side.getName(), "Top");
    EXPECT_EQ(side.getOriginPoint(), 2);
    EXPECT_EQ(side.getFileName(), "bracket.dxf");
    EXPECT_EQ(side.getId(), 1);
    EXPECT_TRUE(side.getGraphicsShow());
    EXPECT_FALSE(side.getPathsShow());
    EXPECT_TRUE(side.getActive());
    EXPECT_EQ(side.getUuid(), "{node-top}");
    ASSERT_EQ(side.getGraphicsList().size(), 1);
    const Graphics &layer = *side.getGraphicsList().first();
    EXPECT_EQ(layer.getName(), "Outline");
    EXPECT_EQ(layer.getId(), 4);
    EXPECT_EQ(layer.getType(), 1);
    EXPECT_EQ(layer.getColor(), QColor(0xff, 0x80, 0x00));
    EXPECT_TRUE(layer.getActiveState());
    EXPECT_TRUE(layer.getShowState());
    EXPECT_EQ(layer.getListMeshesUuids(),
              (std::vector<std::string>{"{mesh-outline}", "{mesh-logo}"}));

    const QList<Paths *> records = side.getPathList();
    // The list holds base class pointers. The casts below check that reading built the right class
    // for each record: Pocket2DPath for type 0 and Contour2DPath for type 1.
    ASSERT_EQ(records.size(), 2);

    // A 2D pocket, every key given.
    const auto *pocket = dynamic_cast<const Pocket2DPath *>(records.at(0));
    // A record of another class makes the cast yield null, which must stop the test before the
    // pointer is used.
    ASSERT_NE(pocket, nullptr);
    EXPECT_EQ(pocket->getId(), "{op-pocket}");
    EXPECT_EQ(pocket->getType(), 0);
    EXPECT_EQ(pocket->getPathName(), "[T3]2D Pocket");
    EXPECT_TRUE(pocket->getShowState());
    EXPECT_EQ(pocket->depth().getStartDepth(), 0.5);
    EXPECT_EQ(pocket->depth().getEndDepth(), 4.0);
    EXPECT_TRUE(pocket->depth().getEnablelastlayer());
    EXPECT_EQ(pocket->depth().getFinishStepDown(), 0.2);
    EXPECT_EQ(pocket->getSafePosition().getSafeZ(), 5.0);
    EXPECT_EQ(pocket->getSafePosition().getStartX(), 1.0);
    EXPECT_EQ(pocket->getSafePosition().getStartY(), 2.0);
    EXPECT_EQ(pocket->getSafePosition().getStartZ(), 10.0);
    EXPECT_EQ(pocket->getSelectedMeshes(), std::vector<std::string>{"{mesh-logo}"});
    EXPECT_EQ(pocket->getSelectObjCount(), 1);
    EXPECT_EQ(pocket->getPathState(), 1);
    EXPECT_EQ(pocket->getPathAngle(), 0.0);
    EXPECT_EQ(pocket->getProcessingTime(), 245.5);
    EXPECT_EQ(pocket->getGcodeMeshUuidMap(),
              (std::map<int, std::vector<std::string>>{{0, {"{preview-pocket}"}}}));
    EXPECT_EQ(pocket->getStepMeshFaceSelectionMap(), (FaceSelectionMap{{"{mesh-logo}", {2, 5}}}));
    EXPECT_TRUE(pocket->getEnableStartPosition());
    EXPECT_TRUE(pocket->spiral);
    EXPECT_EQ(pocket->getPathDirection(), 1);
    EXPECT_EQ(pocket->getPocketStrategy(), 0);
    EXPECT_EQ(pocket->getDirection(), 3);
    EXPECT_EQ(pocket->getParallelAngle(), 45.0);
    EXPECT_EQ(pocket->getPositionOffset(), 0.1);
    EXPECT_EQ(pocket->getPathOrder(), 2);
    EXPECT_TRUE(pocket->getRamping().getUseRamping());
    EXPECT_EQ(pocket->getRamping().getRampingType(), 0);
    EXPECT_EQ(pocket->getRamping().getAngle(), 5.0);
    EXPECT_EQ(pocket->getRamping().getRampingZ(), 1.0);
    EXPECT_EQ(pocket->getRamping().getRampingdistance(), 8.0);

    // Its tool, every key given.
    ASSERT_EQ(pocket->getTools().size(), 1);
    // The operation hands out its tools by pointer, while a scheme's lstTools holds Tool objects.
    // Both places describe the same cutter here, with equal id, name, number and diameter, but
    // each is read from its own part of the file.
    const Tool &tool = *pocket->getTools().first();
    EXPECT_EQ(tool.getId(), "{tool-flat-3}");
    EXPECT_EQ(tool.getgID(), "g-flat-3");
    EXPECT_EQ(tool.getToolName(), "Flat 3 mm");
    EXPECT_EQ(tool.getGroupId(), "group-flat");
    EXPECT_EQ(tool.getToolNumber(), 3);
    EXPECT_EQ(tool.getToolType(), 1);
    EXPECT_EQ(tool.getStepOver(), 45.0);
    // Fits the two neighbouring values: 45 percent of the 3.0 diameter is 1.35.
    EXPECT_EQ(tool.getStepOverMM(), 1.35);
    EXPECT_EQ(tool.getSpindleSpeed(), 18000);
    EXPECT_EQ(tool.getFeedrate(), 900);
    EXPECT_EQ(tool.getPlungeFeedrate(), 300);
    EXPECT_EQ(tool.getMaterialPropertyId(), "prop-oak-3");
    EXPECT_EQ(tool.getStepDown(), 1.0);
    EXPECT_EQ(tool.getDiameter(), 3.0);
    EXPECT_EQ(tool.getAngle(), 0.0);
    EXPECT_EQ(tool.getTipDiameter(), 0.0);
    EXPECT_EQ(tool.getHalfAngle(), 0.0);
    EXPECT_EQ(tool.getCornerRadius(), 0.0);
    EXPECT_EQ(tool.getCoolant(), 1);
    EXPECT_EQ(tool.getHandleDiameter(), 3.175);
    EXPECT_EQ(tool.getStickoutLength(), 15.0);
    EXPECT_EQ(tool.getShoulderLength(), 13.0);
    EXPECT_EQ(tool.getFluteLength(), 8.0);
    EXPECT_EQ(tool.getThreadAngle(), 60.0);
    EXPECT_EQ(tool.getMetalDuty(), 0);
    EXPECT_EQ(tool.getThreadSpecification(), 3.0);
    EXPECT_EQ(tool.getPitch(), 0.5);
    EXPECT_EQ(tool.getDrillDiameter(), 2.5);

    // A 2D contour with a hand-placed tab.
    const auto *contour = dynamic_cast<const Contour2DPath *>(records.at(1));
    ASSERT_NE(contour, nullptr);
    EXPECT_EQ(contour->getId(), "{op-outline}");
    EXPECT_EQ(contour->getType(), 1);
    EXPECT_EQ(contour->getPathName(), "[T3]2D Contour");
    EXPECT_FALSE(contour->getShowState());
    EXPECT_EQ(contour->depth().getStartDepth(), 0.0);
    EXPECT_EQ(contour->depth().getEndDepth(), 12.5);
    EXPECT_FALSE(contour->depth().getEnablelastlayer());
    EXPECT_EQ(contour->getSafePosition().getSafeZ(), 5.0);
    ASSERT_EQ(contour->getTools().size(), 1);
    EXPECT_EQ(contour->getTools().first()->getToolNumber(), 3);
    EXPECT_EQ(contour->getSelectedMeshes(), std::vector<std::string>{"{mesh-outline}"});
    EXPECT_EQ(contour->getPathState(), 0);
    // A negative angle has to survive the read unchanged; the pocket above has 0.0.
    EXPECT_EQ(contour->getPathAngle(), -1.0);
    EXPECT_EQ(contour->getProcessingTime(), 3120.0);
    EXPECT_TRUE(contour->getGcodeMeshUuidMap().empty());
    EXPECT_TRUE(contour->getStepMeshFaceSelectionMap().empty());
    EXPECT_EQ(contour->getContourPosition(), 0);
    EXPECT_EQ(contour->getOffset(), 0.05);
    EXPECT_EQ(contour->getWorkDirection(), 1);
    EXPECT_EQ(contour->getPathOrder(), 0);
    EXPECT_FALSE(contour->getRamping().getUseRamping());
    // The ramping type is kept even though ramping is switched off, so turning an option off does
    // not discard its settings.
    EXPECT_EQ(contour->getRamping().getRampingType(), 1);
    const PathTabs tabs = contour->getTabs();
    EXPECT_EQ(tabs.getSupportTabs(), 1);
    EXPECT_EQ(tabs.getTabsShape(), 0);
    EXPECT_EQ(tabs.getTabsLayout(), 1);
    EXPECT_EQ(tabs.getTabsDistance(), 40.0);
    EXPECT_EQ(tabs.getTabsWidth(), 4.0);
    EXPECT_EQ(tabs.getTabsHeight(), 1.5);
    EXPECT_EQ(tabs.tabsAutoNums, 4);
    EXPECT_EQ(contour->getSupportMeshesUuid(), QList<std::string>{"{mesh-outline}"});
    EXPECT_EQ(contour->getGroupId(), 2);
    EXPECT_FALSE(contour->getEnableStartPosition());
    EXPECT_TRUE(contour->useHelix);
    EXPECT_EQ(contour->helixStartOffset, 0.5);
    EXPECT_FALSE(contour->useHelixRetract);
    EXPECT_EQ(contour->retractLayerDepth, 2.0);
    // Kept in a local vector so that the reference to its first element stays valid for the checks
    // below, even if the getter returns a temporary.
    const std::vector<SupportTabInfo> placed = contour->getSupportTabList();
    ASSERT_EQ(placed.size(), 1u);
    const SupportTabInfo &tab = placed.front();
    EXPECT_EQ(tab.shape, 1);
    EXPECT_EQ(tab.type, 0);
    EXPECT_EQ(tab.distancenum, 0.0);
    EXPECT_EQ(tab.length, 4.0f);
    EXPECT_EQ(tab.width, 1.5f);
    // The numbers of the tab fit together: x = 10 is the middle of the segment from 0 to 20, and z
    // = -12.5 is the contour's end depth below zero.
    EXPECT_EQ(tab.positionx, 10.0f);
    EXPECT_EQ(tab.positiony, 0.0f);
    EXPECT_EQ(tab.positionz, -12.5f);
    EXPECT_EQ(tab.idmesh, "tab-marker-1");
    EXPECT_EQ(tab.mesh_uuid, "{mesh-outline}");
    EXPECT_EQ(tab.lineseg_startx, 0.0f);
    EXPECT_EQ(tab.lineseg_endx, 20.0f);
    EXPECT_EQ(tab.intersect_pointx, 10.0f);
    EXPECT_EQ(tab.normaly, -1.0f);
}

namespace {

// Builds the reference bytes: the record's JSON under the key "project", in Qt's indented layout.
// The record is taken by non-const reference because toJson also stamps its save date.
QByteArray settingsThroughQt(ProjectData &data)
{
    QJsonObject document;
    document.insert(QStringLiteral("project"), data.toJson());
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

} // namespace

// The settings file written by the record writer holds QJsonDocument's bytes, for the
// hand-written project, the sample, a project of each kind and a large one, whose design items
// are written on several threads at once.
TEST(ProjectData, SettingsDocumentHoldsTheBytesOfQJsonDocument)
{
    {
        ProjectData data;
        // The first argument sets the number of design items; 200 of them make this the large
        // project. Pieces joined in the wrong order would show up as differing bytes.
        fenrik::test::loadSampleProject(data, 200, 5);
        EXPECT_EQ(data.settingsDocument(), settingsThroughQt(data));
    }
    {
        ProjectData data;
        data.fromJson(handWrittenProject());
        EXPECT_EQ(data.settingsDocument(), settingsThroughQt(data));
    }
    for (int kind : {-1, 0, 1, 2, 3, 4, 5, 30, 40}) {
        SCOPED_TRACE(kind);
        ProjectData data;
        fenrik::test::loadSampleProject(data, 3, 4);
        // The kind is changed after loading, so the same record in memory is written with a
        // different scheme group each time, including kinds that own no group.
        data.emSchemeType = kind;
        EXPECT_EQ(data.settingsDocument(), settingsThroughQt(data));
    }
    // A record straight from the constructor covers the null picture and the empty lists and
    // objects, whose layout must match Qt's as well.
    ProjectData empty;
    EXPECT_EQ(empty.settingsDocument(), settingsThroughQt(empty));
}

// Old files still open: a project read from the bytes of a file holds what it holds read
// through QJsonDocument.
TEST(ProjectData, ReadsFromParsedBytesAsFromTheObject)
{
    const QJsonObject handWritten = handWrittenProject();
    ProjectData sample;
    fenrik::test::loadSampleProject(sample, 3, 4);
    // Unlike the hand-written file, these bytes hold the project one level down, under "project".
    const QByteArray sampleBytes = sample.settingsDocument();
    // The hand-written file as it stands too: its keys are not in our order.
    QFile file(QDir::cleanPath(fenrik::test::testDataPath(
        QStringLiteral("../project/data/projects/bracket-2d-milling.json"))));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray asWritten = file.readAll();
    // The four inputs differ in layout, not just in content: indented, compact, wrapped by the
    // settings writer, and the raw file. The first two have passed through QJsonObject, which
    // sorts its keys, so the raw bytes are the ones that test another key order.
    for (const QByteArray &bytes :
         {QJsonDocument(handWritten).toJson(), QJsonDocument(handWritten).toJson(QJsonDocument::Compact), sampleBytes, asWritten}) {
        const QJsonObject object = QJsonDocument::fromJson(bytes).object();
        // Accepts both shapes: the inner object if there is a "project" key, otherwise the top
        // level itself. The RecordJson side below makes the same choice, so both readers start
        // from the same object.
        const QJsonObject project = object.contains(QStringLiteral("project"))
                                        ? object.value(QStringLiteral("project")).toObject()
                                        : object;
        ProjectData fromObject;
        fromObject.fromJson(project);
        const auto doc = RecordJson::Document::parse(bytes);
        // A failed parse must end the test here, before doc is dereferenced.
        ASSERT_TRUE(doc);
        const RecordJson::Object root = doc->root();
        ProjectData fromBytes;
        fromBytes.fromJson(root.contains(QLatin1String("project"))
                               ? root.value(QLatin1String("project")).toObject()
                               : root);
        // Comparing the written form covers every value the writer puts out without listing
        // fields. What is not written, such as a scheme group of another kind, is not compared.
        EXPECT_EQ(fromBytes.settingsDocument(), fromObject.settingsDocument());
    }
}
