#include <monitor/ProgramRunScan.h>
#include <platform/Job.h>

#include <QBuffer>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Named: unity builds join this file with the other scan tests.
namespace runscantest {

using monitor::ProgramRunScan;
using Unprovable = ProgramRunScan::Unprovable;

ProgramRunScan scan(QByteArray text)
{
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    return monitor::scanProgramRun(buffer);
}

// Words in comments and program marks are no words; the rest is read as the machine reads it.
TEST(ProgramRunScan, ReadsWordsAsTheMachineDoes)
{
    struct Case
    {
        const char *name;
        const char *program;
        Unprovable unprovable;
        std::int64_t line;
        const char *word;
    };
    const Case cases[] = {
        {"comments and marks", "%\n(G53 G10 #1)\nG21 G90 ; G53\ng0x10y5 (T99)\n%\n", Unprovable::None, -1, ""},
        {"G53 without blanks", "G21 G90\ng53g0x1\n", Unprovable::Frame, 2, "G53"},
        {"leading zeros", "G21 G90\nG028\n", Unprovable::Frame, 2, "G028"},
        {"a second coordinate system", "G21 G90 G54\nG0 X1\nG55\n", Unprovable::Frame, 3, "G55"},
        {"the first system again", "G21 G90 G54\nG0 X1\nG54\n", Unprovable::None, -1, ""},
        {"G59.1", "G21 G90 G59.1\n", Unprovable::Frame, 1, "G59.1"},
        {"G49", "G21 G90\nG49\n", Unprovable::Frame, 2, "G49"},
        {"a subroutine", "G21 G90\nO100 sub\n", Unprovable::Programming, 2, "O100"},
        {"a block delete", "G21 G90\n/G0 X1\n", Unprovable::Programming, 2, "/"},
        {"a subprogram call", "G21 G90\nM98 P100\n", Unprovable::Programming, 2, "M98"},
        {"a letter without its number", "G21 G90\nG0 X\n", Unprovable::Programming, 2, "X"},
        // The machine's own routines may move it; the codes a written program carries do not.
        {"a routine of the machine", "G21 G90\nG0 X1\nM428\nG0 X2\n", Unprovable::Programming, 3, "M428"},
        {"a routine beside a move", "G21 G90\nG0 X1 M100.5\n", Unprovable::Programming, 2, "M100.5"},
        {"spindle, coolant, tool and laser", "G21 G90\nM3 S1000\nM8\nM7\nM9\nT2 M6\nM5\nM321\nM3\nM5\nM322\nM0\nM1\nM2\nM30\n",
         Unprovable::None, -1, ""},
        {"G95", "G21 G90\nG95 G1 X1 F0.1\n", Unprovable::FeedMode, 2, "G95"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRunScan s = scan(c.program);
        EXPECT_EQ(s.unprovable, c.unprovable);
        EXPECT_EQ(s.unprovableLine, c.line);
        EXPECT_EQ(s.unprovableWord.toStdString(), c.word);
    }
}

// Feeds in millimetres per minute after the units in force; the highest of each kind with its line.
TEST(ProgramRunScan, HighestFeedSpeedAndToolWithTheirLines)
{
    const ProgramRunScan s = scan("G21 G90\nG1 X1 F3000\nG20\nG1 X2 F200\nG21 F4000\nM3 S12000\nM3 S9000\n"
                                  "M6 T3\nM6 T7\nM6 T2\n");
    EXPECT_DOUBLE_EQ(s.maxFeed, 200 * 25.4);
    EXPECT_EQ(s.maxFeedLine, 4);
    EXPECT_DOUBLE_EQ(s.maxSpindle, 12000);
    EXPECT_EQ(s.maxSpindleLine, 6);
    EXPECT_DOUBLE_EQ(s.maxTool, 7);
    EXPECT_EQ(s.maxToolLine, 9);
    EXPECT_EQ(s.badToolLine, ProgramRunScan::kNever);
    EXPECT_EQ(scan("G21\nT1.5\n").badToolLine, 2);
    EXPECT_EQ(scan("G21\nT-1\n").badToolLine, 2);
    // A feed not above 0 and a spindle speed below 0 are named as the bad tool is.
    EXPECT_EQ(scan("G21\nG1 X1 F300\nG1 X2 F0\n").badFeedLine, 3);
    EXPECT_EQ(scan("G21\nG1 X1 F-5\n").badFeedLine, 2);
    EXPECT_EQ(scan("G21\nM3 S0\nM3 S-.6\n").badSpindleLine, 3);
    EXPECT_EQ(scan("G21\nM3 S0\nG1 X1 F300\n").badSpindleLine, ProgramRunScan::kNever);
    EXPECT_EQ(scan("G21\nM3 S0\nG1 X1 F300\n").badFeedLine, ProgramRunScan::kNever);
}

// Modes left to the machine, and relative moves before a position, per axis.
TEST(ProgramRunScan, NotesWhatStartsFromTheMachinesModesAndPosition)
{
    const ProgramRunScan open = scan("M3 S1000\nG0 X1\nG21\nG90 Y2\n");
    EXPECT_EQ(open.unitsOpenLine, 2);
    EXPECT_EQ(open.distanceOpenLine, 2);
    // A turn is a move the distance mode reads too.
    EXPECT_EQ(scan("G21\nG0 A10\n").distanceOpenLine, 2);
    const ProgramRunScan set = scan("G21 G90\nG0 X1\n");
    EXPECT_EQ(set.unitsOpenLine, ProgramRunScan::kNever);
    EXPECT_EQ(set.distanceOpenLine, ProgramRunScan::kNever);

    const ProgramRunScan relative = scan("G21 G91\nG0 X5 Y5\nG90 G0 X1\nG92 Z0\nG0 Z3\n");
    EXPECT_EQ(relative.relativeStartLine[0], 2);
    EXPECT_EQ(relative.absoluteAfterRelativeLine[0], 3);
    EXPECT_EQ(relative.relativeStartLine[1], 2);
    EXPECT_EQ(relative.absoluteAfterRelativeLine[1], ProgramRunScan::kNever);
    // G92 names Z where the machine stands: the later Z3 counts from there too.
    EXPECT_EQ(relative.relativeStartLine[2], 4);
    EXPECT_EQ(relative.absoluteAfterRelativeLine[2], ProgramRunScan::kNever);
    const ProgramRunScan shifted = scan("G21 G91\nG0 X5\nG92 X0\nG90 G0 X1\n");
    EXPECT_EQ(shifted.relativeStartLine[0], 2);
    EXPECT_EQ(shifted.absoluteAfterRelativeLine[0], ProgramRunScan::kNever);
    // A dwell's X is its time, no position.
    const ProgramRunScan dwell = scan("G21 G90\nG4 X2\nG91 G0 X5\n");
    EXPECT_EQ(dwell.relativeStartLine[0], 3);
    const ProgramRunScan placedFirst = scan("G21 G90\nG0 X0\nG91 G0 X5\n");
    EXPECT_EQ(placedFirst.relativeStartLine[0], ProgramRunScan::kNever);
}

// The application takes the user's locale, whose decimal mark may be a comma: a program's
// numbers keep their point whatever it is.
TEST(ProgramRunScan, ReadsDecimalPointsInAnyLocale)
{
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8"))
        GTEST_SKIP() << "no German locale";
    const ProgramRunScan s = scan("G21 G90\nG1 X1.5 F250.5\nM3 S1000.5\n");
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(s.unprovable, Unprovable::None) << s.unprovableWord.toStdString();
    EXPECT_DOUBLE_EQ(s.maxFeed, 250.5);
    EXPECT_DOUBLE_EQ(s.maxSpindle, 1000.5);
}

// A Stop ends the scan of a long program part way (the read then ends as stopped); without
// one the same text is read to its end.
TEST(ProgramRunScan, StopsWhenItsJobIsCancelled)
{
    QByteArray text("G21 G90\n");
    for (int i = 0; i < 20000; ++i)
        text += "G1 X1 F300\n";
    text += "G53 G0 X0\n";
    QBuffer buffer(&text);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    InlineJobContext job;
    EXPECT_EQ(monitor::scanProgramRun(buffer, &job).unprovable, Unprovable::Frame);
    ASSERT_TRUE(buffer.seek(0));
    job.cancelRequested = true;
    EXPECT_EQ(monitor::scanProgramRun(buffer, &job).unprovable, Unprovable::None);
}

// A program of A moves that climbs and then falls below its start by uneven steps, so that
// far more lines go higher, and then lower, than the scan keeps marks for; its places per
// line alongside.
struct Walk
{
    QByteArray text;
    std::vector<std::pair<std::int64_t, double>> places;
};

enum class WalkFrame
{
    Work,
    Relative,
    AfterG92
};

Walk walk(WalkFrame frame)
{
    Walk w;
    std::int64_t line = 0;
    const auto add = [&](const QByteArray &text) {
        w.text += text + '\n';
        ++line;
    };
    double place = 0;
    if (frame == WalkFrame::Relative) {
        add("G21 G91");
    } else {
        add("G21 G90");
    }
    if (frame == WalkFrame::AfterG92) {
        add("G0 A7");
        w.places.push_back({line, 7});
        add("G92 A0");
    }
    const double base = frame == WalkFrame::AfterG92 ? 7 : 0;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 18000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int r = int((seed >> 16) % 5);
        const int step = i < 6000 ? r - 1 : 1 - r;
        place += step;
        if (i % 3 == 0)
            add("G1 X1 F300");
        add("G1 A" + QByteArray::number(frame == WalkFrame::Relative ? step : place));
        w.places.push_back({line, base + place});
    }
    return w;
}

// The first line out is named whatever the scan dropped on the way: the lines between its
// kept marks are read again.
TEST(ProgramRunScan, NamesTheFirstLineTakingAPastEitherEnd)
{
    struct Case
    {
        const char *name;
        WalkFrame frame;
        ProgramRunScan::Reach ProgramRunScan::*reach;
    };
    const Case cases[] = {
        {"positions", WalkFrame::Work, &ProgramRunScan::aWork},
        {"moves relative to the start", WalkFrame::Relative, &ProgramRunScan::aFromStart},
        {"positions after a G92", WalkFrame::AfterG92, &ProgramRunScan::aWork},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Walk w = walk(c.frame);
        const ProgramRunScan s = scan(w.text);
        const ProgramRunScan::Reach &reach = s.*c.reach;
        ASSERT_EQ(s.unprovable, Unprovable::None) << s.unprovableWord.toStdString();
        // Else nothing would be read again.
        ASSERT_GT(reach.higher.stride, 1);
        ASSERT_GT(reach.lower.stride, 1);
        QBuffer program(&w.text);
        ASSERT_TRUE(program.open(QIODevice::ReadOnly));
        const double offset = 12.5;
        const auto firstOut = [&](double low, double high) {
            for (const auto &[line, place] : w.places) {
                if (place + offset < low || place + offset > high)
                    return line;
            }
            return ProgramRunScan::kNever;
        };
        const double top = reach.max + offset;
        const double bottom = reach.min + offset;
        std::vector<std::pair<double, double>> travels{{bottom - 1, top + 1}, {bottom, top}};
        for (int k = 0; k <= 40; ++k) {
            const double at = bottom + (top - bottom) * k / 40.0 + 0.5;
            travels.push_back({bottom - 1, at});
            travels.push_back({at, top + 1});
            travels.push_back({at - 300, at + 300});
        }
        for (const auto &[low, high] : travels) {
            SCOPED_TRACE(testing::Message() << "travel " << low << " to " << high);
            const std::int64_t expected = firstOut(low, high);
            EXPECT_EQ(monitor::firstLineLeaving(s, c.reach, offset, low, high, &program), expected);
            // Without the text the line named still leaves.
            const std::int64_t coarse =
                monitor::firstLineLeaving(s, c.reach, offset, low, high, nullptr);
            if (expected == ProgramRunScan::kNever) {
                EXPECT_EQ(coarse, ProgramRunScan::kNever);
            } else {
                EXPECT_GE(coarse, expected);
                const auto named = std::find_if(w.places.begin(), w.places.end(),
                                                [&](const auto &p) { return p.first == coarse; });
                ASSERT_NE(named, w.places.end());
                EXPECT_TRUE(named->second + offset < low || named->second + offset > high);
            }
        }
    }
}

// A long stretch without A after the dropped places is not read again: the check knows how
// many were dropped and stops after the last of them.
TEST(ProgramRunScan, ReadsAgainOnlyAsFarAsTheDroppedPlaces)
{
    QByteArray text("G21 G90\n");
    for (int a = 1; a <= 3000; ++a)
        text += "G1 A" + QByteArray::number(a) + '\n';
    const qint64 stretch = text.size();
    for (int i = 0; i < 200000; ++i)
        text += "G1 X1 F300\n";
    text += "G1 A5000\n";
    const std::int64_t last = 2 + 3000 + 200000;
    const ProgramRunScan s = scan(text);
    ASSERT_GT(s.aWork.higher.stride, 1);
    QBuffer program(&text);
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    struct Case
    {
        double high;
        std::int64_t line;
    };
    // Past 2999.5 first at A3000 on line 3001, and past 3000.5 only at the last line.
    for (const Case &c : {Case{2999.5, 3001}, Case{3000.5, last}, Case{10.5, 12}}) {
        SCOPED_TRACE(c.high);
        EXPECT_EQ(monitor::firstLineLeaving(s, &ProgramRunScan::aWork, 0, -1e9, c.high, &program),
                  c.line);
        EXPECT_LE(program.pos(), stretch);
    }
}

// A text changed since its scan gives no line before the one the scan saw leave, and never
// one inside the travel.
TEST(ProgramRunScan, AChangedTextLeavesTheLineTheScanFound)
{
    Walk w = walk(WalkFrame::Work);
    const ProgramRunScan s = scan(w.text);
    const double high = s.aWork.max - 20.5;
    const std::int64_t coarse =
        monitor::firstLineLeaving(s, &ProgramRunScan::aWork, 0, -1e9, high, nullptr);
    ASSERT_NE(coarse, ProgramRunScan::kNever);
    QByteArray flat;
    for (std::size_t i = 0; i < w.places.size() + 2000; ++i)
        flat += "G1 A0\n";
    QByteArray empty;
    for (QByteArray *text : {&flat, &empty}) {
        QBuffer program(text);
        ASSERT_TRUE(program.open(QIODevice::ReadOnly));
        EXPECT_EQ(monitor::firstLineLeaving(s, &ProgramRunScan::aWork, 0, -1e9, high, &program),
                  coarse);
    }
}

} // namespace runscantest
