/*
 * Runs the program file readers over programs built in memory: the check for text, the parser of
 * header records, and the single pass that joins the header, the events, the run scan and the MD5.
 * Two helpers wrap bytes in a buffer and hand back one result, so a test states bytes and what
 * they must give. The single pass is held against the separate readings of the same bytes, then
 * against fixed values, and last against a job already cancelled.
 */
#include <monitor/ProgramFile.h>

#include <platform/Job.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QTextCodec>

#include <gtest/gtest.h>

namespace {

using monitor::TextCheck;

// Takes the bytes by value because QBuffer works on the array it is pointed at and does not own
// it; the parameter outlives the buffer.
TextCheck check(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return monitor::checkTextProgram(buffer);
}

// Every call reads its own copy from the first byte, so the result does not depend on where
// another buffer stands.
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
    // ASCII characters in UTF-16LE carry a zero high byte (G is 47 00), so zero bytes by
    // themselves cannot mean binary.
    const QByteArray utf16 = QTextCodec::codecForName("UTF-16LE")->fromUnicode(QStringLiteral("G0 X1\nG1 Y2\n"));
    // Arrays holding a zero byte need their length given, since QByteArray would end a plain
    // literal at the first zero. FF FE at the front makes even 01 02 text, while a lone 01 between
    // ordinary letters is refused.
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
        // Hex keeps the zero and control bytes of a failing case readable.
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(check(c.bytes), c.expected);
    }
    // A file that cannot be opened has its own result, apart from one that was read and refused.
    EXPECT_EQ(monitor::checkTextProgram(QStringLiteral("/nonexistent/file.nc")), TextCheck::CannotOpen);
}

TEST(ProgramFileTest, SampleModelsAreTextOrNot)
{
    const QString binary = QStringLiteral("/usr/share/opencascade/data/stl/TR12J_OCC.stl");
    const QString ascii = QStringLiteral("/usr/share/opencascade/data/stl/bearing.stl");
    // Both samples are needed: without either one the test is skipped, not failed.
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
    // A tool record without a number is kept under -1.
    EXPECT_EQ(h.toolNames.value(-1), QStringLiteral("no number"));
    // Records after END are not read.
    EXPECT_FALSE(h.toolNames.contains(9));
    EXPECT_EQ(h.toolpaths.value(4).toolNumber, 1);
    EXPECT_EQ(h.toolpaths.value(4).name, QStringLiteral("Pocket"));
    // The first uuid1 wins, both within one record and over later records.
    EXPECT_EQ(h.materialId, QStringLiteral("abc"));
    EXPECT_DOUBLE_EQ(h.stockLength, 120.5);
    EXPECT_DOUBLE_EQ(h.stockWidth, 80);
    // A value that is no number leaves the field at 0.
    EXPECT_DOUBLE_EQ(h.stockHeight, 0);
    EXPECT_EQ(h.originIndex, 2);
}

TEST(ProgramFileTest, HeaderNeedsItsExactFirstLine)
{
    // One blank after BEGIN, or any line ahead of it, and the whole header is ignored: the origin
    // stays at -1.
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
    // Ids 0 to 4 are the index itself and 5 to 9 count from 0 again, so 9 gives 4. Anything
    // outside that range or not wholly a number, such as 2x, gives -1.
    for (const Origin &o : {Origin{"0", 0}, Origin{"4", 4}, Origin{"5", 0}, Origin{"9", 4}, Origin{"10", -1},
                            Origin{"-1", -1}, Origin{"abc", -1}, Origin{"", -1}, Origin{"2x", -1}}) {
        // Carriage returns before the line ends, unlike a trailing blank, do not spoil the first
        // line.
        const monitor::ProgramHeader h = header(QByteArray(";@FNK|BEGIN\r\n;@FNK|ORIGIN|id=") + o.id + "\r\n");
        EXPECT_EQ(h.originIndex, o.index) << o.id;
    }
}

// The one pass over a loaded program gives what each reading gives on its own, the MD5 of
// every byte even where the readings stop early, and hears a Stop.
TEST(ProgramFileTest, OnePassReadsWhatEachReadingReadsAndHashesTheWholeFile)
{
    // 71,694 bytes on one line, more than 64 KiB, with a feed after the comment: a reading that
    // broke it in pieces would number the later lines differently.
    const QByteArray longLine = "G1 X1 (" + QByteArray(70 * 1024, 'x') + ") F250\n";
    const QByteArray programs[] = {
        ";@FNK|BEGIN\n;@FNK|TOOL|number=2|name=Flat\n;@FNK|ORIGIN|id=7\n;@FNK|END\nG21 G90\nT2 M6\n"
        "M3 S9000\nG1 X5 F800\nM321\nG1 X6 F900\n",
        // The run scan stops at G53 and the events at M321, long before the end.
        "G21 G90\nM6 T1\nM3 S100\nM321\nG53 G0 X0\nG1 X1 F99999\nM6 T9\n",
        "G21\r\nG90\r\n" + longLine + "T3 M6\nG1 X2 F300\n",
        "",
        "no newline at the end G1 X1",
    };
    for (const QByteArray &text : programs) {
        SCOPED_TRACE(text.left(40).toStdString());
        QByteArray bytes = text;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        monitor::ProgramChecks checks;
        ASSERT_TRUE(monitor::readProgramChecks(buffer, checks));
        // The empty program has a hash too, the MD5 of no bytes, so an empty string never stands
        // for it.
        EXPECT_EQ(checks.md5.toStdString(),
                  QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().toStdString());

        const monitor::ProgramHeader alone = header(text);
        EXPECT_EQ(checks.header.toolNames, alone.toolNames);
        EXPECT_EQ(checks.header.originIndex, alone.originIndex);
        // The pass has moved the buffer on; without the rewind the events would be looked for from
        // there.
        ASSERT_TRUE(buffer.seek(0));
        const monitor::ProgramEvents events = monitor::scanProgramEvents(buffer);
        EXPECT_EQ(checks.events.toolChangeLine, events.toolChangeLine);
        EXPECT_EQ(checks.events.toolChangeTool, events.toolChangeTool);
        EXPECT_EQ(checks.events.spindleStartLine, events.spindleStartLine);
        EXPECT_EQ(checks.events.laserStartLine, events.laserStartLine);
        ASSERT_TRUE(buffer.seek(0));
        const monitor::ProgramRunScan scan = monitor::scanProgramRun(buffer);
        EXPECT_EQ(checks.runScan.unprovable, scan.unprovable);
        EXPECT_EQ(checks.runScan.unprovableLine, scan.unprovableLine);
        EXPECT_EQ(checks.runScan.maxFeed, scan.maxFeed);
        EXPECT_EQ(checks.runScan.maxFeedLine, scan.maxFeedLine);
        EXPECT_EQ(checks.runScan.maxToolLine, scan.maxToolLine);
        EXPECT_EQ(checks.runScan.unitsOpenLine, scan.unitsOpenLine);
    }
    {
        // Equal results could still be equally wrong, so the first program is also checked against
        // values counted by hand.
        QByteArray bytes = programs[0];
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        monitor::ProgramChecks checks;
        ASSERT_TRUE(monitor::readProgramChecks(buffer, checks));
        EXPECT_EQ(checks.header.toolNames.value(2).toStdString(), "Flat");
        EXPECT_EQ(checks.header.originIndex, 2);
        EXPECT_EQ(checks.events.toolChangeLine, 6);
        EXPECT_EQ(checks.events.laserStartLine, 9);
        EXPECT_EQ(checks.runScan.maxFeedLine, 10);
    }
    QByteArray many("G21 G90\n");
    for (int i = 0; i < 20000; ++i)
        many += "G1 X1 F300\n";
    QBuffer buffer(&many);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    InlineJobContext job;
    // Set before the read starts, so the outcome does not hang on timing; the 20,000 moves give
    // the read room to notice it before the end.
    job.cancelRequested = true;
    monitor::ProgramChecks checks;
    EXPECT_FALSE(monitor::readProgramChecks(buffer, checks, &job));
    // A stopped read leaves no hash of the part it had read.
    EXPECT_TRUE(checks.md5.isEmpty());
}

} // namespace
