#include <monitor/ProgramFile.h>

#include <QBuffer>
#include <QFile>
#include <QTextCodec>

#include <gtest/gtest.h>

namespace {

using monitor::TextCheck;

TextCheck check(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return monitor::checkTextProgram(buffer);
}

monitor::ProgramHeader header(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return monitor::parseProgramHeader(buffer);
}

TEST(ProgramFileTest, TextCheckTakesTextAndUtf16AndRefusesBinary)
{
    struct Case
    {
        QByteArray bytes;
        TextCheck expected;
    };
    const QByteArray utf16 = QTextCodec::codecForName("UTF-16LE")->fromUnicode(QStringLiteral("G0 X1\nG1 Y2\n"));
    const Case cases[] = {
        {QByteArray(), TextCheck::Text},
        {"G0 X1\r\nM30\n", TextCheck::Text},
        {QByteArray("\xEF\xBB\xBFG0\n"), TextCheck::Text},
        {QByteArray("\xFF\xFE\x01\x02", 4), TextCheck::Text},
        {utf16, TextCheck::Text},
        {QByteArray("G0\x01X1", 5), TextCheck::NotText},
        {QByteArray("\x00\x00\x00\x00", 4), TextCheck::NotText},
        // One zero among text is no UTF-16.
        {QByteArray("G0 X1\x00Y2\n", 10), TextCheck::NotText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(check(c.bytes), c.expected);
    }
    EXPECT_EQ(monitor::checkTextProgram(QStringLiteral("/nonexistent/file.nc")), TextCheck::CannotOpen);
}

TEST(ProgramFileTest, SampleModelsAreTextOrNot)
{
    const QString binary = QStringLiteral("/usr/share/opencascade/data/stl/TR12J_OCC.stl");
    const QString ascii = QStringLiteral("/usr/share/opencascade/data/stl/bearing.stl");
    if (!QFile::exists(binary) || !QFile::exists(ascii))
        GTEST_SKIP() << "occt-misc is not installed";
    EXPECT_EQ(monitor::checkTextProgram(binary), TextCheck::NotText);
    EXPECT_EQ(monitor::checkTextProgram(ascii), TextCheck::Text);
}

TEST(ProgramFileTest, HeaderRecordsFillTheJobData)
{
    const monitor::ProgramHeader h = header(";@FNK|BEGIN\n"
                                            ";@FNK|SCHEMA|version=1\n"
                                            ";@FNK|TOOL|number=1|name=Flat 3mm\n"
                                            ";@FNK|TOOL|name=no number\n"
                                            ";@FNK|TOOLPATH|number=4|tool_number=1|name=Pocket\n"
                                            ";@FNK|MATERIAL|uuid1=abc|uuid1=def\n"
                                            ";@FNK|MATERIAL|uuid1=later\n"
                                            ";@FNK|STOCK|length=120.5|width=80|height=x\n"
                                            ";@FNK|ORIGIN|id=7\n"
                                            ";@FNK|END\n"
                                            ";@FNK|TOOL|number=9|name=after end\n");
    EXPECT_EQ(h.toolNames.value(1), QStringLiteral("Flat 3mm"));
    EXPECT_EQ(h.toolNames.value(-1), QStringLiteral("no number"));
    EXPECT_FALSE(h.toolNames.contains(9));
    EXPECT_EQ(h.toolpaths.value(4).toolNumber, 1);
    EXPECT_EQ(h.toolpaths.value(4).name, QStringLiteral("Pocket"));
    EXPECT_EQ(h.materialId, QStringLiteral("abc"));
    EXPECT_DOUBLE_EQ(h.stockLength, 120.5);
    EXPECT_DOUBLE_EQ(h.stockWidth, 80);
    EXPECT_DOUBLE_EQ(h.stockHeight, 0);
    EXPECT_EQ(h.originIndex, 2);
}

TEST(ProgramFileTest, HeaderNeedsItsExactFirstLine)
{
    for (const char *text : {";@FNK|BEGIN \n;@FNK|ORIGIN|id=1\n", "G0 X0\n;@FNK|BEGIN\n;@FNK|ORIGIN|id=1\n"}) {
        const monitor::ProgramHeader h = header(text);
        EXPECT_EQ(h.originIndex, -1) << text;
        EXPECT_TRUE(h.toolNames.isEmpty());
    }
    struct Origin
    {
        const char *id;
        int index;
    };
    for (const Origin &o : {Origin{"0", 0}, Origin{"4", 4}, Origin{"5", 0}, Origin{"9", 4}, Origin{"10", -1},
                            Origin{"-1", -1}, Origin{"abc", -1}, Origin{"", -1}, Origin{"2x", -1}}) {
        const monitor::ProgramHeader h = header(QByteArray(";@FNK|BEGIN\r\n;@FNK|ORIGIN|id=") + o.id + "\r\n");
        EXPECT_EQ(h.originIndex, o.index) << o.id;
    }
}

} // namespace
