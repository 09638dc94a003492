#include "SampleProject.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/Paths.h>
#include <project/ProjectData.h>

#include <support/JsonCompare.h>
#include <support/QtPrinters.h>

#include <QDate>
#include <QJsonArray>

#include <gtest/gtest.h>

using fenrik::test::jsonEqual;

namespace {

const QStringList kGroupKeys = {"SchemeInfo3DRelief", "SchemeInfo4DRelief", "SchemeInfo2DCNC",
                                "SchemeInfo2DLaser", "SchemeInfo3DCNC"};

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
    EXPECT_EQ(obj.value("vecClamDiameter").toArray(), QJsonArray{1});
    EXPECT_TRUE(obj.value("lstClamDiameter").toArray().isEmpty());
    EXPECT_TRUE(obj.value("bCurSchemeWidget").toBool());
    EXPECT_TRUE(obj.value("bEnableTailTop").toBool());
    EXPECT_TRUE(obj.value("bShow3DModels").toBool());
    EXPECT_TRUE(obj.value("arrPrjImage").isNull());
    const QJsonObject schemes = obj.value("SchemeInfo").toObject();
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
    EXPECT_EQ(data.nSaveDate, todayNumber());
}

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
    for (const auto &entry : data.designItems) {
        const QJsonArray stored =
            items.value(QString::number(entry.first)).toObject().value("path").toArray();
        const QList<Paths *> records = entry.second->getPathList();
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
    EXPECT_TRUE(jsonEqual(first, read.toJson()));
    EXPECT_EQ(read.designItems.size(), 4u);
    EXPECT_EQ(first.value("SchemeInfo").toObject().value("SchemeInfo2DCNC").toObject()
                  .value("lstPocket2DScheme").toArray().size(),
              1);
}

namespace {

// A "SchemeInfo" object whose five groups all hold something.
QJsonObject allGroups()
{
    const QJsonObject record{{"nSelectObjCount", 1}, {"lstSelectMashID", QJsonArray{"m"}}};
    return QJsonObject{
        {"SchemeInfo2DCNC", QJsonObject{{"lstPocket2DScheme", QJsonArray{record}}}},
        {"SchemeInfo2DLaser", QJsonObject{{"lstLaserVectorScheme", QJsonArray{record}}}},
        {"SchemeInfo3DRelief", QJsonObject{{"lstRoughScheme", QJsonArray{record}}}},
        {"SchemeInfo4DRelief", QJsonObject{{"bEnableTailstock", false}, {"dLength", 5.0}}},
        {"SchemeInfo3DCNC", QJsonObject{{"lstDrill3DScheme", QJsonArray{record}}}},
        {"SchemeInfoPCB", QJsonObject{{"schemaVersion", 1}, {"boardMode", 2}}},
    };
}

// Which groups differ from a default-constructed record.
QStringList filledGroups(const ProjectData &data)
{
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
    struct Case {
        int kind;
        QStringList filledAfterRead;
    };
    QStringList all = kGroupKeys;
    std::sort(all.begin(), all.end());
    const Case cases[] = {
        {0, {"SchemeInfo2DCNC"}},   {1, {"SchemeInfo2DLaser"}}, {2, {"SchemeInfo3DRelief"}},
        {3, {"SchemeInfo4DRelief"}}, {4, {"SchemeInfo3DCNC"}},  {5, {}},
        {30, all},                   {40, all},                 {-1, all},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // Start with every group filled in memory.
        ProjectData data;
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
        ASSERT_EQ(before, all);

        data.fromJson(QJsonObject{{"emSchemeType", c.kind}, {"SchemeInfo", allGroups()}});
        QStringList expected = c.filledAfterRead;
        std::sort(expected.begin(), expected.end());
        QStringList filled = filledGroups(data);
        std::sort(filled.begin(), filled.end());
        EXPECT_EQ(filled, expected);
        EXPECT_EQ(data.pcbProject.toJson().value("boardMode").toInt(), c.kind == 5 ? 2 : 0);

        const QJsonObject written = data.toJson().value("SchemeInfo").toObject();
        EXPECT_EQ(written.contains("SchemeInfoPCB"), c.kind == 5);
        for (const QString &key : kGroupKeys) {
            const bool own = c.filledAfterRead.size() == 1 && c.filledAfterRead.first() == key;
            EXPECT_EQ(!written.value(key).toObject().isEmpty(), own) << key.toStdString();
        }
    }
}

TEST(ProjectData, DesignItemKeysParseAsDecimalIntegers)
{
    const QJsonObject item{{"name", "x"}};
    ProjectData data;
    data.fromJson(QJsonObject{{"lstCoordinate", QJsonObject{{"0", item}, {"2", item}}}});
    ASSERT_EQ(data.designItems.size(), 2u);
    EXPECT_EQ(data.designItems.count(0), 1u);
    EXPECT_EQ(data.designItems.count(2), 1u);

    data.fromJson(QJsonObject{{"lstCoordinate", QJsonObject{{"abc", item}}}});
    ASSERT_EQ(data.designItems.size(), 1u);
    EXPECT_EQ(data.designItems.count(0), 1u);
}

TEST(ProjectData, PictureTravelsAsBase64)
{
    ProjectData data;
    data.arrPrjImage = QByteArray("\x00\x01\xfe\xff", 4);
    const QJsonObject obj = data.toJson();
    EXPECT_EQ(obj.value("arrPrjImage").toString(), "AAH+/w==");
    ProjectData read;
    read.fromJson(obj);
    EXPECT_EQ(read.arrPrjImage, data.arrPrjImage);

    data.arrPrjImage.clear();
    EXPECT_TRUE(data.toJson().value("arrPrjImage").isNull());
}

TEST(ProjectData, CopiesAreIndependent)
{
    auto original = std::make_unique<ProjectData>();
    fenrik::test::loadSampleProject(*original, 2, 3);
    const QJsonObject before = original->toJson();

    ProjectData copy(*original);
    ProjectData assigned;
    assigned = *original;
    ASSERT_NE(copy.designItems.at(0).get(), original->designItems.at(0).get());
    ASSERT_NE(copy.lst3DModels.front().get(), original->lst3DModels.front().get());

    // Destroying the source must not touch the copies' items.
    original.reset();
    EXPECT_TRUE(jsonEqual(before, copy.toJson(), {"nSaveDate"}));
    EXPECT_TRUE(jsonEqual(before, assigned.toJson(), {"nSaveDate"}));
}

TEST(ProjectData, ClampDiametersFollowCodes)
{
    ProjectData data;
    data.vecClamDiameter = {0, 1, 2, 3, 4, 7, -1};
    data.updateClampDiameters();
    EXPECT_EQ(data.lstClamDiameter, (QList<double>{3.0, 3.175, 4.0, 6.0, 6.35}));
}
