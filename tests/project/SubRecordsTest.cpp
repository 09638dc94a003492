#include <project/MachineInfo.h>
#include <project/ModelInfo.h>
#include <project/StockInfo.h>

#include <support/JsonCompare.h>
#include <support/QtPrinters.h>

#include <gtest/gtest.h>

#include <cmath>

using fenrik::test::jsonEqual;

TEST(StockInfo, DefaultWritesBlockOfHundredByHundredByTwenty)
{
    const QJsonObject obj = StockInfo().toJson();
    EXPECT_EQ(obj.value("StockShape").toInt(), 1);
    EXPECT_EQ(obj.value("length").toDouble(), 100.0);
    EXPECT_EQ(obj.value("width").toDouble(), 100.0);
    EXPECT_EQ(obj.value("height").toDouble(), 20.0);
    EXPECT_EQ(obj.value("diameter").toDouble(), 50.0);
    EXPECT_FALSE(obj.value("bUsingMaterialSize").toBool(true));
    EXPECT_EQ(obj.value("material").toObject().value("metalDuty"), QJsonValue(0));
    EXPECT_EQ(obj.value("materialobj").toObject().value("bfenrikofficial"), QJsonValue(true));
    EXPECT_EQ(obj.value("materialspec").toObject().value("bfenrikoffical"), QJsonValue(false));
}

TEST(StockInfo, RoundTripsStockSizeEntryAndSizeFlag)
{
    StockInfo stock;
    stock.bUsingMaterialSize = true;
    stock.StockShape = 0;
    stock.materialspec.shape = "C";
    stock.materialspec.materialSpecId = "board-1";
    stock.materialspec.diameter = 25.4;
    stock.materialobj.materialSubcategoryName = "Walnut";
    stock.material.metalDuty = 1;

    StockInfo read;
    read.fromJson(stock.toJson());
    EXPECT_TRUE(jsonEqual(stock.toJson(), read.toJson()));
    EXPECT_TRUE(read.bUsingMaterialSize);
    EXPECT_EQ(read.materialspec.shape, "C");
}

TEST(StockInfo, MissingMaterialObjectReadsAsUserEntry)
{
    QJsonObject obj = StockInfo().toJson();
    obj.remove("materialobj");
    StockInfo read;
    read.fromJson(obj);
    EXPECT_FALSE(read.materialobj.bfenrikofficial);
}

TEST(ModelInfo, FloatSurvivesWideningToDouble)
{
    ModelInfo info;
    info.modelLength = 0.1f;
    info.requiredCutDepth = 12.345f;
    const QJsonObject obj = info.toJson();
    EXPECT_EQ(obj.value("modelLength").toDouble(), double(0.1f));
    ModelInfo read;
    read.fromJson(obj);
    EXPECT_EQ(read.modelLength, 0.1f);
    EXPECT_EQ(read.requiredCutDepth, 12.345f);
}

// One limit for the speed a tool section shows and a program commands: the machine's own
// when it has a lower one, never above what the section takes.
TEST(MachineInfo, SpindleSpeedsAreHeldToTheMachinesLimit)
{
    const struct
    {
        double maxRPM;
        int rpm;
        int limit;
        int held;
    } rows[] = {
        {0.0, 23500, 20000, 20000},   {12000.0, 23500, 12000, 12000},
        {30000.0, 23500, 20000, 20000}, {std::nan(""), 18000, 20000, 18000},
        {12000.0, 9000, 12000, 9000}, {0.0, 0, 20000, 1},
        {-5.0, -3, 20000, 1},
    };
    for (const auto &row : rows) {
        MachineInfo machine;
        machine.maxRPM = row.maxRPM;
        EXPECT_EQ(machine.spindleSpeedLimit(), row.limit) << row.maxRPM;
        EXPECT_EQ(machine.spindleSpeedWithin(row.rpm), row.held) << row.maxRPM << " " << row.rpm;
    }
}

TEST(MachineInfo, PictureStaysInMemoryButIsNotWritten)
{
    MachineInfo machine;
    machine.model = "Q7";
    machine.picture = QByteArray("\x89PNG", 4);
    const QJsonObject obj = machine.toJson();
    EXPECT_FALSE(obj.contains("picture"));
    EXPECT_EQ(obj.size(), 15);

    MachineInfo read;
    read.picture = QByteArray("keep");
    read.fromJson(obj);
    EXPECT_EQ(read.picture, QByteArray("keep"));
    EXPECT_EQ(read.model, "Q7");
}
