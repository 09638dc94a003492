/*
 * Checks how a program is scanned for its first tool change, spindle start and laser start, and
 * how that result decides whether a run may begin with the mounted tool. Program text goes through
 * scan(), which yields line numbers and a tool number, and checkTool() combines these with the
 * mounted tool into pass, a question or a refusal. The last test runs both steps on a real
 * post-processor file, if it is installed.
 */
#include <monitor/ProgramEvents.h>

#include <machine/CNCStatus.h>

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using monitor::ProgramEvents;
using monitor::ToolCheck;

// Takes the text by value because QBuffer works on a modifiable array that must live as long as
// the buffer does.
ProgramEvents scan(QByteArray text)
{
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    return monitor::scanProgramEvents(buffer);
}

TEST(ToolCheckTest, EventsAreReadAsTheMachineReadsWords)
{
    struct Case
    {
        const char *program;
        // Lines count from 1, and -1 means that the event does not occur.
        std::int64_t toolLine;
        int tool;
        std::int64_t spindleLine;
        std::int64_t laserLine;
    };
    const Case cases[] = {
        {"G0 X0\nM6 T2\nM3 S1000\n", 2, 2, 3, -1},
        {"T 3 M6\nm03 s100\n", 1, 3, 2, -1},
        {"T5\nG0 X1\nM06\nM4 S10\n", 3, 5, 4, -1},
        // M30, M05 and M0 are no spindle starts; M331.1 is no laser start.
        {"M0\nM05\nM331.1\nM30\n", -1, -1, -1, -1},
        {"(M3 in a comment)\nG0 X1 ; M6 T4\nM321\nM3\n", -1, -1, 4, 3},
        {"M6\n", 1, -1, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program);
        const ProgramEvents e = scan(c.program);
        EXPECT_EQ(e.toolChangeLine, c.toolLine);
        EXPECT_EQ(e.toolChangeTool, c.tool);
        EXPECT_EQ(e.spindleStartLine, c.spindleLine);
        EXPECT_EQ(e.laserStartLine, c.laserLine);
    }
}

TEST(ToolCheckTest, SpindleOrLaserProgramsNeverStartWithAnUnsuitableToolUnasked)
{
    const ProgramEvents toolFirst = scan("M6 T2\nM3 S1000\n");
    const ProgramEvents spindleFirst = scan("G0 X0\nM3 S1000\nG1 X5 F100\n");
    const ProgramEvents laserFirst = scan("M321\nG1 X5 F100\n");
    const ProgramEvents movesOnly = scan("G0 X0\nG1 X5 F100\n");
    struct Case
    {
        const ProgramEvents *events;
        int tool;
        ToolCheck expected;
    };
    // What comes first in the program decides. After a leading tool change to 2, a mounted 2 asks
    // and a mounted 5 passes. Without a change, a numbered tool asks and the special ones are
    // refused, except the laser module for a laser program.
    const Case cases[] = {
        {&toolFirst, 2, ToolCheck::ConfirmSameTool},
        {&toolFirst, 5, ToolCheck::Pass},
        {&toolFirst, SpecialTool::Probe, ToolCheck::Pass},
        {&spindleFirst, 3, ToolCheck::ConfirmMountedTool},
        {&spindleFirst, SpecialTool::Empty, ToolCheck::Refused},
        {&spindleFirst, SpecialTool::Probe, ToolCheck::Refused},
        {&spindleFirst, SpecialTool::LaserModule, ToolCheck::Refused},
        {&spindleFirst, SpecialTool::WiredProbe, ToolCheck::Refused},
        {&movesOnly, SpecialTool::Empty, ToolCheck::Refused},
        {&movesOnly, 1, ToolCheck::ConfirmMountedTool},
        {&laserFirst, SpecialTool::LaserModule, ToolCheck::ConfirmLaser},
        {&laserFirst, 3, ToolCheck::Refused},
        {&laserFirst, SpecialTool::Empty, ToolCheck::Refused},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        EXPECT_EQ(monitor::checkTool(*c.events, c.tool), c.expected);
    }
}

// A FreeCAD post-processor output: "M6 T2" then "M3 S0.00".
TEST(ToolCheckTest, FreeCadProgram)
{
    QFile file(QStringLiteral("/usr/share/freecad/Mod/Path/PathTests/test_linuxcnc_00.ngc"));
    if (!file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "freecad-common is not installed";
    const QByteArray text = file.readAll();
    const ProgramEvents events = scan(text);
    EXPECT_EQ(events.toolChangeTool, 2);
    EXPECT_EQ(monitor::checkTool(events, 2), ToolCheck::ConfirmSameTool);
    EXPECT_EQ(monitor::checkTool(events, 1), ToolCheck::Pass);

    QByteArray withoutChange = text;
    // With the tool change gone the spindle start comes first, so the probes, the laser module and
    // an empty spindle must now be refused.
    withoutChange.replace("M6 T2\n", "");
    const ProgramEvents spindle = scan(withoutChange);
    for (int tool : {SpecialTool::WiredProbe, SpecialTool::Probe, SpecialTool::LaserModule, SpecialTool::Empty})
        EXPECT_EQ(monitor::checkTool(spindle, tool), ToolCheck::Refused) << tool;
}

} // namespace
