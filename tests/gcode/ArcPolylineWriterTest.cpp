// The arc polyline writer: programs read back by the test interpreter follow the polyline, and
// the lines and state of small cases.
#include "GcodeInterpreter.h"
#include "TestToolpaths.h"

#include <gcode/writer/GcodeWriter.h>

#include <toolpath/ToolpathError.h>

#include <support/CaseName.h>

#include <gtest/gtest.h>

#include <glm/trigonometric.hpp>

#include <clocale>
#include <cmath>
#include <functional>
#include <locale>
#include <stdexcept>

namespace {

using gcodetest::Motion;
using gcodetest::asPolyline;
using gcodetest::TestPath;

using gcodetest::kCut;
using gcodetest::kHome;
using gcodetest::kTravel;

// Converts the path with asPolyline before writing. With last left at true the program ends with
// the final retract, so a caller that goes on with the same writer must pass false.
std::string writeFitted(gcode::GcodeWriter &w, const TestPath &pairs,
                        const toolpath::PathGenParams &p, bool last = true)
{
    return w.writeArcPath(asPolyline(pairs).geometry(), p, last);
}

struct PolylineCase
{
    const char *name;
    // A function rather than a finished path, so a case's points are built when its test runs, not
    // while the static table is set up.
    std::function<TestPath()> make;
};

// gtest finds this by argument-dependent lookup and prints the name for a failing case instead of
// the raw bytes of the struct.
void PrintTo(const PolylineCase &c, std::ostream *os) { *os << c.name; }

// A square ring at -1, a step down in place at its corner and the same ring at -2: the cut
// of the first ring is gathered for fitting when the step down comes.
TestPath ringsWithStepInPlace()
{
    gcodetest::PathBuilder b({0.0f, 0.0f, 2.0f});
    b.cut({0.0f, 0.0f, -1.0f});
    for (float z : {-1.0f, -2.0f}) {
        // On the first pass this repeats the plunge point, a move of no length. On the second the
        // ring has closed at (0, 0), so only z changes, from -1 to -2.
        b.cut({0.0f, 0.0f, z});
        for (glm::vec2 c : {glm::vec2(10, 0), glm::vec2(20, 0), glm::vec2(20, 20),
                            glm::vec2(0, 20), glm::vec2(0, 0)})
            b.cut({c.x, c.y, z});
    }
    b.travel({0.0f, 0.0f, 2.0f});
    return b.build();
}

// A circle that stops 0.003 mm short of its start: its ends meet once rounded to hundredths,
// and the arc between them must still be cut.
TestPath nearlyClosedCircle()
{
    gcodetest::PathBuilder b({10.0f, 0.0f, 2.0f});
    b.cut({10.0f, 0.0f, -1.0f});
    for (int step = 1; step <= 180; ++step) {
        // Steps 1 to 179 are 2 degrees apart and end at 358. The last stops 0.0003 rad before the
        // full turn, which at radius 10 is 0.003 mm, so its y of -0.003 rounds to zero and x to
        // 10.
        const double a = step < 180 ? glm::radians(2.0 * step) : 2.0 * M_PI - 0.0003;
        b.cut({float(10.0 * std::cos(a)), float(10.0 * std::sin(a)), -1.0f});
    }
    b.travel({10.0f, 0.0f, 2.0f});
    return b.build();
}

// The names become test names, so they must stay distinct: gtest refuses duplicates within a
// suite.
const PolylineCase kPolylines[] = {
    {"Nearly closed circle", nearlyClosedCircle},
    {"Pocket", gcodetest::pocketWithLiftsAndTabs},
    {"Relief", gcodetest::reliefWithSlopesAndWalls},
    {"Thread", gcodetest::threadHelix},
    {"Arcs", gcodetest::arcsBothWays},
    {"Step in place", ringsWithStepInPlace},
};

class ArcPolylineFollowsPath : public testing::TestWithParam<PolylineCase>
{
};

TEST_P(ArcPolylineFollowsPath, ReachesEveryCutWithArcsOfEqualRadii)
{
    const TestPath path = GetParam().make();
    gcode::GcodeWriter w;
    const std::string text = writeFitted(w, path, gcodetest::millingParams());
    const auto program = gcodetest::interpret(text, kHome);
    // Arcs are checked for equal end radii, feed moves for staying on the path (an arc turned
    // the wrong way leaves it), and every cutting vertex for being reached.
    const auto faults = gcodetest::followFaults(program, path);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(faults.empty()) << faults.front() << "\n" << text.substr(0, 4000);
}

std::string polylineCaseName(const testing::TestParamInfo<PolylineCase> &info)
{
    return fenrik::test::caseName(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(Paths, ArcPolylineFollowsPath, testing::ValuesIn(kPolylines),
                         polylineCaseName);

TEST(ArcPolylineWriter, FitsBothArcDirectionsWithFeed)
{
    gcode::GcodeWriter w;
    const std::string text = writeFitted(w, gcodetest::arcsBothWays(), gcodetest::millingParams());
    const auto program = gcodetest::interpret(text, kHome);
    int cw = 0, ccw = 0;
    for (const auto &m : program.moves) {
        if (m.motion == Motion::ArcCw) {
            ++cw;
            // The two circles are told apart at x = 20, with 0.01 of slack for rounded
            // coordinates. A clockwise arc is tested at its start and a counter-clockwise one at
            // its end, so an arc may touch x = 20 but not begin or finish well inside the other
            // circle.
            EXPECT_GT(m.from.x, 19.99) << "clockwise only about (30, 0)";
        } else if (m.motion == Motion::ArcCcw) {
            ++ccw;
            EXPECT_LT(m.to.x, 20.01) << "counter-clockwise only about (10, 0)";
        }
        if (m.cuts()) {
            EXPECT_GT(m.feed, 0.0);
        }
    }
    EXPECT_GE(cw, 1);
    EXPECT_GE(ccw, 1);
    EXPECT_LT(program.moves.size(), 40u) << "180 points should mostly become arcs";
}

TEST(ArcPolylineWriter, FirstToolpathPlungesFromTheRetractHeight)
{
    // The export starts with lastZ 0; a first cut at z 0 must still be plunged to.
    gcode::GcodeWriter w;
    const toolpath::PathGenParams p = gcodetest::millingParams();
    TestPath t;
    t.positions = {{5, 5, 0}, {15, 5, 0}, {15, 15, 0}};
    t.kinds = {kCut, kCut, kCut};
    const std::string text = w.writeArcPath(t.geometry(), p, true);
    // The approach stops at Z5, so the cut at z 0 is a real plunge at F300. F800 appears on the
    // first sideways cut and is left out of the next, where the feed is unchanged.
    EXPECT_EQ(text, "T1 M6\nS12000 M3\nG0 Z15\nG0 X0 Y0\nG0 Z5\n"
                    "G0 X5 Y5\nG1 Z0 F300\nG1 X15 Y5 F800\nG1 X15 Y15\nG0 Z15\n");
}

TEST(ArcPolylineWriter, WritesToolAndSpindleOnlyWhenTheyChange)
{
    const toolpath::PathGenParams p = gcodetest::millingParams();
    TestPath t;
    t.positions = {{0, 0, 5}, {5, 5, -1}, {6, 5, -1}};
    t.kinds = {kTravel, kCut, kCut};
    // One writer serves all four calls, so each expected start depends on the tool, speed and
    // height left by the call before; reordering the calls changes the results.
    gcode::GcodeWriter w;
    const std::string first = w.writeArcPath(t.geometry(), p, false);
    EXPECT_EQ(first.rfind("T1 M6\nS12000 M3\n", 0), 0u) << "no M5 before the first tool";
    // With last false the tool stays at the path's travel height of 5, which is why the next
    // program can open with a sideways rapid and no lift. The comparisons with rfind(..., 0) test
    // how the text begins.
    EXPECT_EQ(w.lastZ, 5.0f);
    const std::string same = w.writeArcPath(t.geometry(), p, false);
    EXPECT_EQ(same.rfind("G0 X0 Y0\n", 0), 0u) << same;
    toolpath::PathGenParams faster = p;
    faster.spindleSpeed = 15000.0f;
    EXPECT_EQ(w.writeArcPath(t.geometry(), faster, false).rfind("S15000 M3\nG0 X0 Y0\n", 0), 0u);
    toolpath::PathGenParams other = p;
    other.toolNumber = 2;
    // Both tool and speed differ from the previous call (tool 1 at 15000), so the spindle is
    // stopped before the change and then started again at 12000.
    const std::string change = w.writeArcPath(t.geometry(), other, true);
    EXPECT_EQ(change.rfind("M5\nT2 M6\nS12000 M3\n", 0), 0u) << change;
    EXPECT_EQ(change.substr(change.size() - 7), "G0 Z15\n");
    EXPECT_EQ(w.lastZ, 15.0f);
}

TEST(ArcPolylineWriter, PointModeRisesBeforeEveryMove)
{
    toolpath::PathGenParams p = gcodetest::millingParams();
    p.writeRawPoints = true;
    TestPath t;
    // The last two points are neighbouring cuts at z -3 with no travel between them, so the lift
    // from x = 20 to x = 30 has to come from the writer, not from the path.
    t.positions = {{0, 0, 5}, {10, 0, 5}, {10, 0, -3}, {10, 0, 5}, {20, 0, -3}, {30, 0, -3}};
    t.kinds = {kTravel, kTravel, kCut, kTravel, kCut, kCut};
    gcode::GcodeWriter w;
    const std::string text = w.writeArcPath(t.geometry(), p, true);
    const auto program = gcodetest::interpret(text, kHome);
    EXPECT_TRUE(program.faults.empty()) << program.faults.front();
    std::vector<double> holes;
    for (const auto &m : program.moves) {
        const bool sideways = m.to.x != m.from.x || m.to.y != m.from.y;
        if (sideways) {
            EXPECT_EQ(m.motion, Motion::Rapid) << "line " << m.line;
            EXPECT_GE(m.from.z, 5.0) << "line " << m.line;
        } else if (m.cuts() && m.to.z == -3.0) {
            // Only vertical feed moves ending at full depth count. The exact comparison works
            // because -3 has an exact binary value, and a hole drilled twice or out of order would
            // make the list differ.
            holes.push_back(m.to.x);
        }
    }
    EXPECT_EQ(holes, (std::vector<double>{10, 20, 30}));
}

TEST(ArcPolylineWriter, FailedWriteLeavesTheStateUntouched)
{
    TestPath t = asPolyline(gcodetest::arcsBothWays());
    // Leaves half as many kinds as positions, an inconsistent path that must be refused with
    // ToolpathError.
    t.kinds.resize(t.kinds.size() / 2);
    gcode::GcodeWriter w;
    // Copied before the call, so the checks below compare with the state the writer really had and
    // need no knowledge of its defaults.
    const gcode::GcodeWriter before = w;
    EXPECT_THROW(w.writeArcPath(t.geometry(), gcodetest::millingParams(), true), ToolpathError);
    EXPECT_EQ(w.currentTool, before.currentTool);
    EXPECT_EQ(w.lastS, before.lastS);
    EXPECT_EQ(w.lastZ, before.lastZ);
    EXPECT_EQ(w.lastX, before.lastX);
}

TEST(ArcPolylineWriter, WritesADotUnderACommaLocale)
{
    gcode::GcodeWriter reference;
    const std::string expected =
        writeFitted(reference, gcodetest::arcsBothWays(), gcodetest::millingParams());
    // Kept as a string because later setlocale calls may overwrite the buffer the returned pointer
    // refers to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale changes nothing, so the skip has no locale to restore. It also comes
    // before the std::locale constructor, which throws for an unknown name.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    // Sets the locale for C++ streams made from here on, besides the C locale used by the printf
    // family, so either way of formatting numbers would show a comma.
    const std::locale previous = std::locale::global(std::locale("de_DE.UTF-8"));
    gcode::GcodeWriter w;
    const std::string text = writeFitted(w, gcodetest::arcsBothWays(), gcodetest::millingParams());
    std::locale::global(previous);
    // Comes after the C++ restore, since std::locale::global with a named locale sets the C locale
    // too. Both are back before the checks, so later tests run under the original locale.
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.find(','), std::string::npos);
}

} // namespace
