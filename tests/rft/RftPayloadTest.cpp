/*
 * Checks the payload rules that apply before a request is sent and after inventory data arrives.
 * RftInventoryAssembler takes packets one at a time through AddPacket and hands out the tag codes
 * once the set is complete; it reports problems through an error string. The RftCodec encoders and
 * the firmware check throw std::runtime_error instead, and the helper thrown turns that into text
 * to compare. Bad input is mostly made by building a valid packet or image and then changing one
 * detail, so each refusal has a single cause.
 */
#include "FakeRftDevice.h"

#include <rft/RftCodec.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using fenrik::test::u;
using fenrik::test::firmwareImage;
using fenrik::test::inventoryPacket;

// Returns the message of the refusal, or an empty string when the call went through. An accepted
// bad value therefore never equals the expected text. Other exception types are not caught and
// fail the test.
QString thrown(const std::function<void()> &call)
{
    try {
        call();
    } catch (const std::runtime_error &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// Makes a four-byte tag code that is easy to recognise: code(1) is 01 A1 A1 A1.
QByteArray code(int n) { return QByteArray(1, char(n)) + QByteArray(3, char(0xA0 + n)); }

TEST(RftInventory, AnEmptyInventoryCompletesWithNoTags)
{
    RftInventoryAssembler assembler;
    // Starts with an old entry to show that a completed inventory replaces the caller's list and
    // does not add to it.
    QStringList codes{QStringLiteral("stale")};
    QString error;
    EXPECT_TRUE(assembler.AddPacket(inventoryPacket(0, 0, 1, {}), codes, error));
    EXPECT_TRUE(codes.isEmpty());
    EXPECT_TRUE(error.isEmpty());
}

TEST(RftInventory, RefusesBadCountsAndBadTagLayouts)
{
    // Byte 7 of the eight-byte packet header holds the number of tags in this packet. This one
    // announces a single tag and really carries 33 bytes, so it is refused for its length and not
    // for missing data.
    QByteArray longTag = inventoryPacket(1, 0, 1, {});
    longTag[7] = 1;
    longTag.append(char(33)).append(QByteArray(33, 'x'));
    QByteArray extra = inventoryPacket(1, 0, 1, {code(1)});
    extra.append('!');
    QByteArray missing = inventoryPacket(2, 0, 1, {code(1)});
    // Announces two tags although only one follows, so the reader runs out where the second length
    // byte should be.
    missing[7] = 2;
    const struct
    {
        QByteArray body;
        const char *error;
    } cases[] = {
        {QByteArray(7, '\0'), "盘存响应正文长度不足"},
        {inventoryPacket(49, 0, 1, {}), "盘存数量字段无效"},
        {inventoryPacket(1, 0, 0, {}), "盘存数量字段无效"},
        {inventoryPacket(2, 2, 2, {}), "盘存数量字段无效"},
        {inventoryPacket(1, 0, 2, {}), "盘存数量字段无效"},
        {longTag, "标签编码长度无效"},
        {extra, "盘存分包含多余字节"},
        {missing, "缺少标签编码长度"},
    };
    for (const auto &c : cases) {
        RftInventoryAssembler assembler;
        QStringList codes;
        QString error;
        EXPECT_FALSE(assembler.AddPacket(c.body, codes, error));
        EXPECT_EQ(error, u(c.error)) << c.body.toHex().constData();
    }
}

// AddPacket returns false both while packets are still due and when it refuses one, so only the
// error text tells the two apart. That is why the test clears it between steps. A refused packet
// leaves the stored ones usable.
TEST(RftInventory, ReassemblesPacketsInPacketOrderWhateverTheArrival)
{
    RftInventoryAssembler assembler;
    QStringList codes;
    QString error;
    EXPECT_FALSE(assembler.AddPacket(inventoryPacket(3, 2, 3, {code(3)}), codes, error));
    EXPECT_FALSE(assembler.AddPacket(inventoryPacket(3, 0, 3, {code(1)}), codes, error));
    // An identical repeat is taken again; a different one is refused.
    EXPECT_FALSE(assembler.AddPacket(inventoryPacket(3, 0, 3, {code(1)}), codes, error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(assembler.AddPacket(inventoryPacket(3, 0, 3, {code(4)}), codes, error));
    EXPECT_EQ(error, u("重复盘存分包的内容不一致"));
    error.clear();
    EXPECT_TRUE(assembler.AddPacket(inventoryPacket(3, 1, 3, {code(2)}), codes, error));
    EXPECT_EQ(codes, (QStringList{QStringLiteral("01A1A1A1"), QStringLiteral("02A2A2A2"), QStringLiteral("03A3A3A3")}));
}

TEST(RftInventory, RefusesMixedMetadataAndDuplicateTags)
{
    RftInventoryAssembler mixed;
    QStringList codes;
    QString error;
    EXPECT_FALSE(mixed.AddPacket(inventoryPacket(2, 0, 2, {code(1)}), codes, error));
    // The packet count agrees with the first packet but the tag total changes from 2 to 3, which
    // is enough for a refusal.
    EXPECT_FALSE(mixed.AddPacket(inventoryPacket(3, 1, 2, {code(2)}), codes, error));
    EXPECT_EQ(error, u("盘存分包的元数据不一致"));

    RftInventoryAssembler duplicate;
    error.clear();
    EXPECT_FALSE(duplicate.AddPacket(inventoryPacket(2, 0, 2, {code(1)}), codes, error));
    // Each packet is valid alone. Only together do they show two tags announced and one distinct
    // code.
    EXPECT_FALSE(duplicate.AddPacket(inventoryPacket(2, 1, 2, {code(1)}), codes, error));
    EXPECT_EQ(error, u("盘存总数或标签唯一性校验失败"));
}

TEST(RftPayload, SerialsAreShortAsciiNames)
{
    const QString refusal = u("序列号须为 1～32 个英文字母、数字、下划线或连字符");
    EXPECT_EQ(RftCodec::EncodeSerial(QStringLiteral("RFT_ab-09")), QByteArray("RFT_ab-09"));
    EXPECT_EQ(RftCodec::EncodeSerial(QString(32, QLatin1Char('a'))).size(), 32);
    // The trailing line break matters because a regular expression ending in $ may match just
    // before it.
    for (const QString &bad : {QString(33, QLatin1Char('a')), QString(), QStringLiteral("A B"), u("Aé"),
                               QStringLiteral("AB\n")})
        EXPECT_EQ(thrown([&] { RftCodec::EncodeSerial(bad); }), refusal) << bad.toStdString();
}

TEST(RftPayload, WifiCredentialsFollowTheLengthRules)
{
    const QString refusal = u("网络名称编码后须为 1～32 字节；密码须为空或 8～63 字节，不能包含空字符");
    const QByteArray body = RftCodec::EncodeWifiCredentials(QString(32, QLatin1Char('n')), QString());
    // One length byte, 32 bytes of name, one length byte and no password: 1 + 32 + 1 + 0 = 34.
    EXPECT_EQ(body.size(), 34);
    EXPECT_EQ(body[0], char(32));
    EXPECT_EQ(body.back(), char(0));
    EXPECT_EQ(RftCodec::EncodeWifiCredentials(QStringLiteral("ab"), QStringLiteral("12345678")),
              QByteArray("\x02" "ab" "\x08" "12345678"));
    // Eleven characters take three bytes each in UTF-8, so the name is 33 bytes long; the limit
    // counts bytes, not characters.
    const QString elevenChinese = u("一二三四五六七八九十壹");
    const struct
    {
        QString name;
        QString password;
    } bad[] = {{QStringLiteral("n"), QString(7, QLatin1Char('p'))},
               {QStringLiteral("n"), QString(64, QLatin1Char('p'))},
               {elevenChinese, QString()},
               {QString(), QString()},
               {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QString()}};
    for (const auto &c : bad)
        EXPECT_EQ(thrown([&] { RftCodec::EncodeWifiCredentials(c.name, c.password); }), refusal);
}

TEST(RftPayload, Crc32IsZlibs)
{
    // This is the well-known check value of the CRC-32 that zlib uses.
    EXPECT_EQ(RftCodec::Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(RftCodec::Crc32({}), 0u);
}

TEST(RftPayload, FirmwareImagesAreCheckedBeforeAnyUpload)
{
    const QString sizeText = u("请选择适用于当前设备的应用固件文件，大小为 288 字节至 2 兆字节，不支持合并烧录文件");
    const QString projectText = u("固件项目名称与当前设备不匹配");
    EXPECT_EQ(RftCodec::CheckFirmwareImage(firmwareImage(288, "2.0.1")), QStringLiteral("2.0.1"));
    // 2097152 is 2 × 1024 × 1024: the upper limit itself is still allowed, one byte more is not.
    EXPECT_EQ(RftCodec::CheckFirmwareImage(firmwareImage(2097152)), QStringLiteral("1.2.3"));
    EXPECT_EQ(thrown([] { RftCodec::CheckFirmwareImage(firmwareImage(287)); }), sizeText);
    EXPECT_EQ(thrown([] { RftCodec::CheckFirmwareImage(firmwareImage(2097153)); }), sizeText);
    QByteArray merged = firmwareImage(4096);
    merged[12] = 0x02;
    EXPECT_EQ(thrown([&] { RftCodec::CheckFirmwareImage(merged); }), sizeText);
    QByteArray longer = firmwareImage(4096);
    // The project name fills bytes 80 to 86. A character in byte 87 makes it longer, so a name
    // that merely begins correctly is refused.
    longer[87] = 'X';
    EXPECT_EQ(thrown([&] { RftCodec::CheckFirmwareImage(longer); }), projectText);
    QByteArray lower = firmwareImage(4096);
    // The same name in lower case is refused, so the comparison respects case.
    lower.replace(80, 7, "v3-ariz");
    EXPECT_EQ(thrown([&] { RftCodec::CheckFirmwareImage(lower); }), projectText);
    QByteArray badVersion = firmwareImage(4096);
    badVersion[50] = char(0xC3);
    EXPECT_EQ(thrown([&] { RftCodec::CheckFirmwareImage(badVersion); }), u("固件描述包含无效字符"));
}

} // namespace
