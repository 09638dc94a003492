/*
 * Checks the text that starts a job, as PathHelper appends it to gcodeLines, and the debug file
 * that dumpGCodeLines writes into a folder. The header tests compare whole lines, including number
 * formatting, and require that a refused call leaves the lines as they were. The dump tests work
 * in temporary folders and read the file back as raw bytes, so line ends count too. They also
 * cover permissions, replacement of an earlier dump, a missing folder and a link in the file's
 * place.
 */
#include <toolpath/ToolpathError.h>
#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/path/GcodeDump.h>
#include <toolpath/path/PathHelper.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace gcodedump {

using Lines = std::vector<std::string>;
using toolpath::PathHelper;

// The marker text keeps a file that can't be opened apart from an empty one, which matters where
// an empty dump is expected.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(ToolChangeHeader, OpensTheJobWithFiveLines)
{
    PathHelper helper;
    // Argument order is tool, spindle speed, safe height, start x, start y, start height. The safe
    // height is written before the sideways move and the start height after it, so the tool
    // travels across while raised.
    helper.appendToolChangeHeader(3, 12000, 20.0f, -5.5f, 7.25f, 2.0f);
    EXPECT_EQ(helper.gcodeLines,
              (Lines{"T3 M6", "S12000 M3", "G0 Z20", "G0 X-5.5 Y7.25", "G0 Z2"}));
}

TEST(ToolChangeHeader, WritesHeightsAsADefaultStream)
{
    struct Case
    {
        float z;
        const char *line;
    };
    // Default stream formatting keeps six significant digits: 123456 fits and stays plain, while
    // 2345678 is rounded to 2.34568e+06. Small values switch to an exponent below 0.0001, and
    // negative zero keeps its sign.
    const Case cases[] = {
        {0.1f, "G0 Z0.1"},          {2345678.0f, "G0 Z2.34568e+06"},
        {-0.0f, "G0 Z-0"},          {123456.0f, "G0 Z123456"},
        {0.0001f, "G0 Z0.0001"},    {0.00001f, "G0 Z1e-05"},
        {-1.5e-7f, "G0 Z-1.5e-07"}, {12.5f, "G0 Z12.5"},
    };
    for (const Case &c : cases) {
        PathHelper helper;
        helper.appendToolChangeHeader(1, 1000, c.z, 0.0f, 0.0f, 1.0f);
        ASSERT_EQ(helper.gcodeLines.size(), 5u);
        EXPECT_EQ(helper.gcodeLines[2], c.line) << c.line;
    }
}

TEST(ToolChangeHeader, TakesTheRequestsValuesAndTruncatesTheSpindleSpeed)
{
    PathHelper helper;
    toolpath::PathGenParams params;
    helper.appendToolChangeHeader(params);
    EXPECT_EQ(helper.gcodeLines, (Lines{"T0 M6", "S1000 M3", "G0 Z15", "G0 X0 Y0", "G0 Z15"}));

    // Truncation gives 999, where rounding would give 1000.
    params.spindleSpeed = 999.99f;
    params.toolNumber = 2;
    helper.appendToolChangeHeader(params);
    ASSERT_EQ(helper.gcodeLines.size(), 10u);
    EXPECT_EQ(helper.gcodeLines[0], "T0 M6"); // the first header stays in front
    EXPECT_EQ(helper.gcodeLines[5], "T2 M6");
    EXPECT_EQ(helper.gcodeLines[6], "S999 M3");
}

TEST(ToolChangeHeader, RefusesValuesNoMachineShouldGetAndAppendsNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char *name;
        int tool;
        int rpm;
        float safeZ, x, y, startZ;
    };
    const Case cases[] = {
        {"negative tool", -1, 1000, 15, 0, 0, 15},   {"negative spindle", 1, -5, 15, 0, 0, 15},
        {"safe height NaN", 1, 1000, nan, 0, 0, 15}, {"start x infinite", 1, 1000, 15, inf, 0, 15},
        {"start y NaN", 1, 1000, 15, 0, nan, 15},    {"start height -inf", 1, 1000, 15, 0, 0, -inf},
    };
    for (const Case &c : cases) {
        PathHelper helper;
        // A line already present shows that validation comes before the first append; a header cut
        // off halfway would change the list.
        helper.gcodeLines = {"(kept)"};
        EXPECT_THROW(helper.appendToolChangeHeader(c.tool, c.rpm, c.safeZ, c.x, c.y, c.startZ),
                     ToolpathError)
            << c.name;
        EXPECT_EQ(helper.gcodeLines, Lines{"(kept)"}) << c.name;
    }
    toolpath::PathGenParams params;
    // The speed is a float here and is written as an integer. 3e9 exceeds the largest 32-bit int,
    // 2147483647, and converting such a value, NaN or infinity to int is undefined, so the range
    // check has to precede the cast.
    for (const float rpm : {nan, inf, -1.0f, 3e9f}) {
        params.spindleSpeed = rpm;
        PathHelper helper;
        EXPECT_THROW(helper.appendToolChangeHeader(params), ToolpathError) << rpm;
        EXPECT_TRUE(helper.gcodeLines.empty());
    }
}

TEST(GcodeDump, WritesOneLineEachWithUnixEndsForTheOwnerOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = toolpath::dumpGCodeLines({"A", "B"}, dir.path().toStdString());
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).fileName(), "gcode_debug.txt");
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).absolutePath(),
              QDir(dir.path()).absolutePath());
    EXPECT_EQ(readBytes(QString::fromStdString(path)), QByteArray("A\nB\n"));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions mode = QFile::permissions(QString::fromStdString(path));
    EXPECT_TRUE(mode & QFileDevice::ReadOwner);
    // No group or other bit may be set, whatever the umask of the process running the test.
    EXPECT_FALSE(mode & others);

    // A second dump replaces the first whole; no lines give an empty file.
    toolpath::dumpGCodeLines({}, dir.path().toStdString());
    EXPECT_EQ(readBytes(QString::fromStdString(path)), QByteArray());
}

TEST(GcodeDump, MissingFolderIsAnErrorAndCreatesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.path() + "/no/such";
    EXPECT_THROW(toolpath::dumpGCodeLines({"A"}, missing.toStdString()), ToolpathError);
    // Looks at the topmost missing folder, so a partly created path would be noticed too.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/no"));
    EXPECT_THROW(toolpath::dumpGCodeLines({"A"}, ""), ToolpathError);
}

TEST(GcodeDump, LeavesALinkAtTheNameAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.path() + "/elsewhere.txt";
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    ASSERT_TRUE(QFile::link(target, dir.path() + "/gcode_debug.txt"));
    EXPECT_THROW(toolpath::dumpGCodeLines({"A"}, dir.path().toStdString()), ToolpathError);
    // The exception alone would not prove that the target was left untouched; opening through the
    // link for writing could have emptied it first.
    EXPECT_EQ(readBytes(target), QByteArray("keep"));
}

} // namespace gcodedump
