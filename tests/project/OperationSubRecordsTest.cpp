/*
 * Checks how the small value groups inside an operation record (depth, safe position, ramping,
 * tabs, stock and stock material) are read from and written to JSON. The tests fill an object, let
 * fromJson() overwrite it and compare getters or toJson() with the expected values. The common
 * rule is lenient reading: a missing or mistyped value becomes zero, false or empty instead of an
 * error or a leftover. Stock is the exception, since its rotary values fall back to the three-axis
 * ones and its two flags are accepted only together and with a large enough size.
 */
#include <project/operation/PathDepth.h>
#include <project/operation/PathRamping.h>
#include <project/operation/PathSafePosition.h>
#include <project/operation/PathStock.h>
#include <project/operation/PathStockMaterial.h>
#include <project/operation/PathTabs.h>

#include <support/JsonCompare.h>
#include <support/QtPrinters.h>

#include <QJsonArray>

#include <gtest/gtest.h>

using fenrik::test::jsonEqual;

// Each object first gets a value that is not zero, so the test shows that absent keys overwrite
// what was held. Every key is still written afterwards, zeros included.
TEST(OperationSubRecords, EmptyObjectReadsZerosAndWritesEveryKey)
{
    PathDepth depth;
    depth.setEndDepth(-3.0);
    depth.setEnablelastlayer(true);
    depth.fromJson(QJsonObject());
    EXPECT_TRUE(jsonEqual(QJsonObject{{"startDepth", 0.0},
                                      {"endDepth", 0.0},
                                      {"enablelastlayer", false},
                                      {"finishStepDown", 0.0}},
                          depth.toJson()));

    PathSafePosition safe;
    safe.setSafeZ(9.0);
    safe.fromJson(QJsonObject());
    EXPECT_TRUE(
        jsonEqual(QJsonObject{{"safeZ", 0.0}, {"startX", 0.0}, {"startY", 0.0}, {"startZ", 0.0}},
                  safe.toJson()));

    PathRamping ramping;
    ramping.setUseRamping(true);
    ramping.setRampingType(1);
    ramping.fromJson(QJsonObject());
    EXPECT_TRUE(jsonEqual(QJsonObject{{"useRamping", false},
                                      {"rampingType", 0},
                                      {"angle", 0.0},
                                      {"rampingZ", 0.0},
                                      {"rampingdistance", 0.0}},
                          ramping.toJson()));
}

// The getter checks add something to the round trip: if reading and writing both used the same
// wrong key for a field, the JSON would still match but the getter would not.
TEST(OperationSubRecords, ValuesRoundTripUnderTheirKeys)
{
    const QJsonObject depthJson{{"startDepth", 0.5},
                                {"endDepth", -4.0},
                                {"enablelastlayer", true},
                                {"finishStepDown", 0.1}};
    PathDepth depth;
    depth.fromJson(depthJson);
    EXPECT_EQ(depth.getEndDepth(), -4.0);
    EXPECT_TRUE(jsonEqual(depthJson, depth.toJson()));

    const QJsonObject safeJson{
        {"safeZ", 15.0}, {"startX", -1.0}, {"startY", 2.0}, {"startZ", 30.0}};
    PathSafePosition safe;
    safe.fromJson(safeJson);
    EXPECT_EQ(safe.getStartZ(), 30.0);
    EXPECT_TRUE(jsonEqual(safeJson, safe.toJson()));

    const QJsonObject rampingJson{{"useRamping", true},
                                  {"rampingType", 1},
                                  {"angle", 3.5},
                                  {"rampingZ", 2.0},
                                  {"rampingdistance", 8.0}};
    PathRamping ramping;
    ramping.fromJson(rampingJson);
    EXPECT_EQ(ramping.getRampingType(), 1);
    EXPECT_TRUE(jsonEqual(rampingJson, ramping.toJson()));

    const QJsonObject tabsJson{{"supportTabs", 2},     {"tabsShape", 1},   {"tabsLayout", 1},
                               {"tabsDistance", 40.0}, {"tabsWidth", 5.0}, {"tabsHeight", 1.5},
                               {"tabsAutoNums", 4}};
    PathTabs tabs;
    tabs.fromJson(tabsJson);
    EXPECT_EQ(tabs.getSupportTabs(), 2);
    EXPECT_TRUE(jsonEqual(tabsJson, tabs.toJson()));
}

// No conversion between JSON types takes place: the text "5" is not read as 5, nor the number 1 as
// true.
TEST(OperationSubRecords, MistypedValuesReadAsZero)
{
    PathDepth depth;
    depth.fromJson(QJsonObject{{"startDepth", "5"}, {"enablelastlayer", 1}});
    EXPECT_EQ(depth.getStartDepth(), 0.0);
    EXPECT_FALSE(depth.getEnablelastlayer());

    PathRamping ramping;
    // QJsonValue::toInt() gives its default of 0 for a number with a fraction, so 1.5 does not
    // become 1.
    ramping.fromJson(QJsonObject{{"rampingType", 1.5}, {"useRamping", "true"}});
    EXPECT_EQ(ramping.getRampingType(), 0);
    EXPECT_FALSE(ramping.getUseRamping());
}

TEST(OperationSubRecords, TabCountIsTruncatedTowardZero)
{
    struct Case
    {
        // An undefined value stands for an absent key.
        QJsonValue stored;
        int count;
    };
    const Case cases[] = {
        {3.7, 3}, {4.9, 4},  {-2.9, -2}, {QJsonValue(QJsonValue::Undefined), 0},
        {"4", 0}, {1e20, 0}, // no int holds it
    };
    for (const Case &c : cases) {
        PathTabs tabs;
        // No case expects 11, so a count that was left untouched cannot pass.
        tabs.tabsAutoNums = 11;
        tabs.fromJson(c.stored.isUndefined() ? QJsonObject()
                                             : QJsonObject{{"tabsAutoNums", c.stored}});
        EXPECT_EQ(tabs.tabsAutoNums, c.count) << c.stored.toVariant().toString().toStdString();
        // What is written is the truncated whole number, so 3.7 is stored as 3 the next time.
        EXPECT_EQ(tabs.toJson().value("tabsAutoNums"), QJsonValue(c.count));
    }

    // The mode is a plain int: a fraction is not truncated like the count.
    PathTabs tabs;
    tabs.fromJson(QJsonObject{{"supportTabs", 1.5}});
    EXPECT_EQ(tabs.getSupportTabs(), 0);
    // The mode is still written as a number after a value that could not be read.
    EXPECT_TRUE(tabs.toJson().value("supportTabs").isDouble());
}

TEST(PathStockMaterial, EmptyImageIsWrittenAsNull)
{
    PathStockMaterial material;
    material.setId("m-1");
    const QJsonObject written = material.toJson();
    EXPECT_TRUE(written.value("image").isNull());
    EXPECT_EQ(written.value("id"), QJsonValue("m-1"));

    PathStockMaterial read;
    // Reading null has to clear the old bytes, otherwise one material would show the picture of
    // another.
    read.setImage("stale");
    read.fromJson(written);
    EXPECT_TRUE(read.getImage().isEmpty());
}

TEST(PathStockMaterial, ImageBytesRoundTripAsBase64)
{
    // All 256 byte values are used, so a zero byte that ended the data early or a detour through a
    // text encoding would show.
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(static_cast<char>(i));
    PathStockMaterial material;
    material.setImage(bytes);
    const QJsonObject written = material.toJson();
    EXPECT_EQ(written.value("image").toString(), QString::fromLatin1(bytes.toBase64()));

    PathStockMaterial read;
    read.fromJson(written);
    EXPECT_EQ(read.getImage(), bytes);
}

TEST(PathStockMaterial, LenientReading)
{
    PathStockMaterial onlyName;
    onlyName.setId("stale");
    // Absent keys clear the id and leave the image empty; only the given name survives.
    onlyName.fromJson(QJsonObject{{"name", "Oak"}});
    EXPECT_EQ(onlyName.getId(), QString());
    EXPECT_EQ(onlyName.getName(), QStringLiteral("Oak"));
    EXPECT_TRUE(onlyName.getImage().isEmpty());

    // Characters outside the alphabet are skipped, not an error.
    PathStockMaterial malformed;
    // Without the exclamation mark and the line break, QUJD remains, which is base64 for ABC. The
    // numeric id is mistyped and reads as empty.
    malformed.fromJson(QJsonObject{{"image", "QU!JD\n"}, {"id", 4}});
    EXPECT_EQ(malformed.getImage(), QByteArray("ABC"));
    EXPECT_EQ(malformed.getId(), QString());
}

TEST(PathStock, FileWithoutRotaryKeysTakesTheThreeAxisValues)
{
    PathStockMaterial oak;
    oak.setId("oak");
    oak.setImage("png");
    PathStock stock;
    // Both flags are set opposite to the expected result, so the test shows that reading resets
    // them and does not just leave them.
    stock.setProcessing4DType(true);
    stock.setSquareStockShape(false);
    stock.fromJson(QJsonObject{
        {"length", 100}, {"width", 50}, {"height", 20}, {"unit", 1}, {"material", oak.toJson()}});

    EXPECT_EQ(stock.getLength4d(), 100.0);
    EXPECT_EQ(stock.getWidth4d(), 50.0);
    EXPECT_EQ(stock.getHeight4d(), 20.0);
    EXPECT_FALSE(stock.getProcessing4DType());
    EXPECT_TRUE(stock.getSquareStockShape());
    // The fallback covers the material with its image too, not only the three sizes.
    EXPECT_EQ(stock.getMaterial4d().getId(), QStringLiteral("oak"));
    EXPECT_EQ(stock.getMaterial4d().getImage(), QByteArray("png"));
    EXPECT_EQ(stock.getUnit(), 1);
}

TEST(PathStock, RotaryFlagsNeedBothKeysAndASizeOfAtLeastOneHundredthMm)
{
    struct Case
    {
        const char *name;
        QJsonObject stored;
        bool processing4D;
        bool square;
    };
    // The zeros are spelled out because an absent rotary size would be taken from the three-axis
    // one.
    const QJsonObject zeros{{"length4d", 0}, {"width4d", 0}, {"height4d", 0}};
    // Takes the object by value, so the shared `flags` and `zeros` stay unchanged from case to
    // case.
    auto with = [](QJsonObject obj, const QJsonObject &more) {
        for (auto it = more.begin(); it != more.end(); ++it)
            obj.insert(it.key(), it.value());
        return obj;
    };
    // The reverse of what a refused pair reads as (false and true), so accepted and refused cases
    // differ in both flags.
    const QJsonObject flags{{"bProcessing4DType", true}, {"bSquareStockShape", false}};
    // One size that reaches the limit is enough. The two threshold cases require the size to stay
    // in double precision: 0.0099999998 is above the widened float limit and 0.0099999997 is below
    // it, yet rounded to float both would equal the limit. With a single flag, a length of 60 does
    // not help, and both flags take their fallback.
    const Case cases[] = {
        {"both flags, all sizes 0", with(flags, zeros), false, false},
        {"0.01 in one size", with(with(flags, zeros), {{"length4d", 0.01}}), true, false},
        // 0.01 in single precision is 0.0099999997764825820922851562.
        {"just above the float threshold", with(with(flags, zeros), {{"width4d", 0.0099999998}}),
         true, false},
        {"just below it", with(with(flags, zeros), {{"height4d", 0.0099999997}}), false, false},
        {"rotary sizes from the three-axis ones",
         with(flags, {{"length", 80}, {"width", 0}, {"height", 0}}), true, false},
        {"only bProcessing4DType", QJsonObject{{"bProcessing4DType", true}, {"length4d", 60}},
         false, true},
        {"only bSquareStockShape", QJsonObject{{"bSquareStockShape", false}, {"length4d", 60}},
         false, true},
    };
    for (const Case &c : cases) {
        PathStock stock;
        stock.fromJson(c.stored);
        EXPECT_EQ(stock.getProcessing4DType(), c.processing4D) << c.name;
        EXPECT_EQ(stock.getSquareStockShape(), c.square) << c.name;
    }
}

TEST(PathStock, WritesBothStocksAndNeverTheMaterialCode)
{
    PathStock stock;
    stock.setLength(100);
    stock.setDiameter(30);
    stock.setRoundBarlength(120);
    stock.setProcessing4DType(true);
    stock.setLength4d(90);
    // The code lives only in memory: `expected` has no key for it, so writing it would count as a
    // difference.
    stock.setMaterialCode(17);
    PathStockMaterial walnut;
    walnut.setName("Walnut");
    stock.setMaterial4d(walnut);

    const QJsonObject written = stock.toJson();
    // "bSquareStockShape" is false here because a new stock starts that way, whereas reading an
    // object without the flags gives true.
    const QJsonObject expected{
        {"length", 100.0},
        {"width", 0.0},
        {"height", 0.0},
        {"unit", 0},
        {"material", PathStockMaterial().toJson()},
        {"diameter", 30.0},
        {"roundBarlength", 120.0},
        {"bProcessing4DType", true},
        {"bSquareStockShape", false},
        {"material4d", walnut.toJson()},
        {"length4d", 90.0},
        {"width4d", 0.0},
        {"height4d", 0.0},
    };
    EXPECT_TRUE(jsonEqual(expected, written));

    PathStock read;
    read.setMaterialCode(5);
    read.fromJson(written);
    // Since the code is not in the JSON, reading leaves the held 5 alone instead of setting it to
    // zero.
    EXPECT_EQ(read.getMaterialCode(), 5);
    // The flags survive because both keys are present and the rotary length of 90 is well above
    // the limit.
    EXPECT_TRUE(jsonEqual(written, read.toJson()));
}
