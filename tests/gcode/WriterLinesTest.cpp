// Exact lines of the writers for small toolpaths, the order of their opening blocks and what
// they do to the export state.
#include "GcodeInterpreter.h"
#include "TestToolpaths.h"

#include <gcode/text/GcodeError.h>
#include <gcode/writer/GcodeWriter.h>
#include <gcode/writer/internal/RotaryThinning.h>

#include <toolpath/ToolpathError.h>

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace {

using gcodetest::TestPath;

using gcodetest::kCut;
using gcodetest::kTravel;

// Points in machining order, one colour each.
TestPath pointPath(std::initializer_list<std::pair<glm::vec3, bool>> points)
{
    TestPath t;
    for (const auto &[p, cutting] : points) {
        t.append(p, cutting ? kCut : kTravel);
        t.retractBefore.push_back(0);
        t.knifeAngles.push_back(0.0);
    }
    return t;
}

std::string joined(std::initializer_list<const char *> lines)
{
    std::string text;
    for (const char *line : lines)
        text += std::string(line) + "\n";
    return text;
}

toolpath::PathGenParams flatEndParams()
{
    toolpath::PathGenParams p;
    p.toolNumber = 1;
    p.toolName = "Flat End";
    p.safeZ = 15.0f;
    p.startZ = 5.0f;
    p.stepDown = 1.5f;
    p.feedRate = 800.0f;
    p.plungeFeedRate = 300.0f;
    p.spindleSpeed = 12000.0f;
    return p;
}

TEST(PlainPathWriter, WritesToolChangeRetractsAndPlunges)
{
    const TestPath t = pointPath({{{0, 0, -1}, true}, {{10, 0, -1}, true}, {{10, 0, 2}, false},
                                  {{20, 0, 2}, false}, {{20, 0, -1}, true}});
    gcode::GcodeWriter w;
    EXPECT_EQ(w.writeMillingPath(t.geometry(), flatEndParams(), false),
              joined({"", "; T1-Flat End", "", "T1 M6", "G0 Z15", "G0 X0 Y0", "S12000 M3", "G0 Z15",
                      "G0 Z5", "G1 Z-1 F300", "G1 X10 Y0 F800", "G0 Z2", "G0 Z5", "G0 X20 Y0",
                      "G1 Z2 F1000", "G1 Z-1 F300", "G0 Z5"}));
    EXPECT_EQ(w.currentTool, 1);
    EXPECT_EQ(w.lastZ, 5.0f);
}

TEST(PlainPathWriter, WritesLaserPassesAtFallingHeights)
{
    const TestPath t = pointPath({{{0, 0, 0}, false}, {{10, 0, 0}, true}, {{10, 10, 0}, true}});
    toolpath::PathGenParams p;
    p.toolType = -1;
    p.passCount = 2;
    p.passZStep = 0.5;
    p.feedRate = 1000.0f;
    p.spindleSpeed = 0.5f;
    gcode::GcodeWriter w;
    EXPECT_EQ(w.writeMillingPath(t.geometry(), p, false),
              joined({"M321", "G0 Z0", "M3", "G0 X0 Y0", "G1 X10 Y0 S0.5 F1000", "G1 X10 Y10",
                      "G1 S0", "G0 X0 Y0", "G0 Z-0.5 F100", "G1 X10 Y0 S0.5 F1000",
                      "G1 X10 Y10", "G1 S0"}));
    // Laser mode stays on; the next milling toolpath leaves it first.
    const std::string milling = w.writeMillingPath(t.geometry(), flatEndParams(), true);
    EXPECT_EQ(milling.rfind("M5\nM322\n\n; T1-Flat End\n", 0), 0u) << milling;
}

TEST(ModalPathWriter, WritesChangedAxesLiftsAndFastApproach)
{
    const TestPath t = pointPath({{{0, 0, -1.5f}, true}, {{10, 0, -1.5f}, true},
                                  {{10, 5, -1.5f}, true}, {{10, 5, 3}, false},
                                  {{20, 5, 3}, false}, {{20, 5, -1.5f}, true}});
    toolpath::PathGenParams p = flatEndParams();
    p.toolName = "Flat 3.175";
    p.feedRate = 1500.0f;
    p.stepDown = 1.0f;
    p.endDepth = 1.5f;
    const std::string body = joined({"G0 X0 Y0", "S12000 M3", "G0 Z15", "G0 Z5", "G1 Z-1.5 F300",
                                     "G1 X10 F1500", "G1 Y5", "G0 Z3", "G0 Z5"});
    const std::string head = joined({"", "; T1-Flat 3.175", "", "T1 M6", "G0 Z15"});
    gcode::GcodeWriter w;
    EXPECT_EQ(w.writeModalPath(t.geometry(), p, false),
              head + body + joined({"G0 X20 Y5", "G1 Z0.5 F1000", "G1 Z-1.5 F300", "G0 Z5"}));

    // The knife writes its angle first and leaves out the unchanged Y of the lift; the first
    // angle carries the feed, as no feed is in force yet.
    gcode::GcodeWriter knife;
    EXPECT_EQ(knife.writeTangentialKnifePath(t.geometry(), p, false),
              head + "G1 C0 F1500\n" + body
                  + joined({"G0 X20", "G1 Z0.5 F1000", "G1 Z-1.5 F300", "G0 Z5"}));

    // Four-axis: the part turns at the safe height, with a feed.
    TestPath turned = t;
    gcode::ToolpathGeometry g = turned.geometry();
    g.rotationAngle = 30.0;
    gcode::GcodeWriter indexed;
    EXPECT_EQ(indexed.writeIndexedRotaryPath(g, p, false),
              head + "G0 Z15\nG1 A30 F1500 \n" + body
                  + joined({"G0 X20 Y5", "G1 Z0.5 F1000", "G1 Z-1.5 F300", "G0 Z5"}));

    // A laser toolpath after the milling one.
    const TestPath laserPath = pointPath({{{0, 0, 0}, false}, {{5, 0, 0}, true}, {{5, 5, 0}, true},
                                          {{5, 5, 0}, false}, {{10, 10, 0}, false},
                                          {{20, 10, 0}, true}});
    toolpath::PathGenParams laser;
    laser.toolType = -1;
    laser.spindleSpeed = 0.8f;
    laser.feedRate = 1000.0f;
    laser.plungeFeedRate = 300.0f;
    EXPECT_EQ(w.writeModalPath(laserPath.geometry(), laser, false),
              joined({"M321", "G0 Z0", "G1 S0", "M3", "G0 X0 Y0", "G0 Z0 F300", "G1 X5 Y0 S0.8 F1000",
                      "G1 X5 Y5", "G1 S0", "G0 X10 Y10", "G1 X20 Y10 S0.8 F1000", "G1 S0"}));
}

TEST(FourAxisWriter, RapidsOnlyAboveTheEntryOfItsOwnToolpath)
{
    toolpath::PathGenParams p = gcodetest::millingParams();
    gcode::GcodeWriter w;
    w.entryDepth = -10.0f; // left by an earlier, deeper toolpath
    // Starts with a travel: no entry depth of its own, so every cut is a feed move.
    const TestPath t = pointPath({{{0, 0, 2}, false}, {{0, 0, -3}, true}, {{10, 0, -3}, true},
                                  {{10, 10, -2}, true}});
    const auto program = gcodetest::interpret(w.writeIndexedRotaryPath(t.geometry(), p, false),
                                              {0.0, 0.0, 50.0});
    for (const auto &m : program.moves) {
        if (m.to.z <= -2.0) {
            EXPECT_TRUE(m.cuts()) << "line " << m.line << " moves through material at rapid";
        }
    }
    EXPECT_TRUE(program.faults.empty());

    // Entering at -5 in its own toolpath, a move up to -3.9 is in the air.
    const TestPath own = pointPath({{{0, 0, -5}, true}, {{10, 0, -3.9f}, true},
                                    {{20, 0, -4}, true}});
    gcode::GcodeWriter fresh;
    const std::string text = fresh.writeIndexedRotaryPath(own.geometry(), p, false);
    EXPECT_NE(text.find("G0 X10 Z-3.9\n"), std::string::npos) << text;
    EXPECT_NE(text.find("G1 X20 Z-4"), std::string::npos) << text;
}

TEST(WriterBlocks, OpenInOrderAndNeverFeedWithoutAFeed)
{
    toolpath::PathGenParams p = gcodetest::millingParams();
    p.coolant = true;
    p.enableStartPosition = true;
    p.startX = 3.0f;
    p.startY = 4.0f;
    p.pathAngle = 0.0;
    const TestPath t = gcodetest::arcsBothWays();
    gcode::GcodeWriter w;
    w.laserStarted = true;
    w.currentTool = 2;
    const std::string text = w.writeFullPathArcs(t.geometry(), p, false);
    EXPECT_EQ(text.rfind(joined({"M5", "M322", "M5", "", "; T1-Flat", "", "T1 M6", "G0 Z15",
                                 "M7", "G0 Z17", "G92.4 A0 R0", "G0 X3 Y4", "S12000 M3", "G0 Z15"}),
                         0),
              0u)
        << text;
    EXPECT_EQ(text.substr(text.size() - 9), "G0 Z5\nM9\n");

    // Every writer, first in its export, feeds only once a feed is in force.
    using Write = std::string (gcode::GcodeWriter::*)(const gcode::ToolpathGeometry &,
                                                      const toolpath::PathGenParams &, bool);
    for (Write write : {&gcode::GcodeWriter::writeMillingPath, &gcode::GcodeWriter::writeFullPathArcs,
                        &gcode::GcodeWriter::writeModalPath,
                        &gcode::GcodeWriter::writeIndexedRotaryPath,
                        &gcode::GcodeWriter::writeTangentialKnifePath}) {
        const TestPath pocket = gcodetest::pocketWithLiftsAndTabs();
        gcode::GcodeWriter first;
        const auto program = gcodetest::interpret((first.*write)(pocket.geometry(),
                                                                 gcodetest::millingParams(), true));
        EXPECT_TRUE(program.faults.empty()) << program.faults.front();
    }
}

TEST(WriterBlocks, ToolNameCannotBreakOutOfItsComment)
{
    toolpath::PathGenParams p = gcodetest::millingParams();
    p.toolName = "Ball\nG0 Z-50\r\x85X\xc2\x85Y\xe2\x80\xa8Z";
    gcode::GcodeWriter w;
    const TestPath t = gcodetest::arcsBothWays();
    const std::string text = w.writeMillingPath(t.geometry(), p, true);
    const auto lines = gcodetest::splitLines(text);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "; T1-Ball G0 Z-50 \x85X Y Z");
    EXPECT_TRUE(gcodetest::interpret(text).faults.empty());
}

TEST(WriterBlocks, FailingWriterLeavesTheStateUntouched)
{
    TestPath t = gcodetest::pocketWithLiftsAndTabs();
    t.kinds.resize(t.kinds.size() - 3);
    gcode::GcodeWriter w;
    w.laserStarted = true;
    const gcode::GcodeWriter before = w;
    EXPECT_THROW(w.writeMillingPath(t.geometry(), gcodetest::millingParams(), false),
                 ToolpathError);
    EXPECT_THROW(w.writeModalPath(t.geometry(), gcodetest::millingParams(), false), ToolpathError);
    EXPECT_THROW(w.writeFullPathArcs(t.geometry(), gcodetest::millingParams(), false),
                 ToolpathError);
    EXPECT_EQ(w.currentTool, before.currentTool);
    EXPECT_TRUE(w.laserStarted);
    EXPECT_EQ(w.lastZ, before.lastZ);

    // Positions that are no list of segment pairs cannot be fitted.
    TestPath odd = gcodetest::arcsBothWays();
    odd.positions.pop_back();
    odd.kinds.pop_back();
    EXPECT_THROW(w.writeFullPathArcs(odd.geometry(), gcodetest::millingParams(), false),
                 GcodeError);
}

TEST(RotaryPathWriter, WritesSignedAnglesAndParksBeyondTheGrid)
{
    // Points on a radius of 12.5 about the X axis, turning from -90 to 0 degrees.
    TestPath t;
    const int angles[] = {-90000, -60000, -30000, 0};
    for (int k = 0; k < 4; ++k) {
        t.positions.push_back({static_cast<float>(k), 0.0f, 12.5f});
        t.kinds.push_back(kCut);
        t.aAngles.push_back(angles[k]);
    }
    toolpath::PathGenParams p = gcodetest::millingParams();
    p.feedRate = 800.0f;
    gcode::GcodeWriter w;
    w.gridSize = {300.0f, 60.0f, 80.0f};
    const std::string text = w.writeRotaryPath(t.geometry(), p);
    EXPECT_NE(text.find("G0 A-90\n"), std::string::npos) << text;
    EXPECT_NE(text.find("G1 X1 A-60 F800 \n"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 14), "G0 Z15\nG0 Y55\n");
}

// Move lines as the rotary writer keeps them, from their printed form ("G0 X1 Z15").
std::vector<gcode::RotaryMove> rotaryMoves(std::initializer_list<const char *> texts)
{
    std::vector<gcode::RotaryMove> moves;
    for (const char *text : texts) {
        gcode::RotaryMove m;
        std::istringstream in(text);
        std::string word;
        in >> word;
        m.rapid = word == "G0";
        while (in >> word) {
            const double value = std::stod(word.substr(1));
            switch (word[0]) {
            case 'X': m.words |= gcode::RotaryMove::X; m.x = value; break;
            case 'Z': m.words |= gcode::RotaryMove::Z; m.z = value; break;
            case 'A': m.words |= gcode::RotaryMove::A; m.a = value; break;
            default: m.words |= gcode::RotaryMove::F; m.f = value; break;
            }
        }
        moves.push_back(m);
    }
    return moves;
}

std::string printed(const std::vector<gcode::RotaryMove> &moves)
{
    std::string text;
    for (const gcode::RotaryMove &m : moves)
        gcode::appendRotaryMove(text, m);
    return text;
}

TEST(RotaryPathWriter, PrintsKeptMovesWordByWord)
{
    EXPECT_EQ(printed(rotaryMoves({"G0 X1.5 Z15", "G1 Z-0.25 F300", "G1 X2 A-90 F400", "G1 A360"})),
              "G0 X1.5 Z15 \nG1 Z-0.25 F300 \nG1 X2 A-90 F400 \nG1 A360 \n");
}

TEST(RotaryPathWriter, ThinsOnlyRapidRunsThatStayHigh)
{
    // Seven rapids at the safe height keep the first two and last two.
    auto moves = rotaryMoves({"G0 X1 Z15", "G0 X2", "G0 X3", "G0 X4", "G0 X5", "G0 X6", "G0 X7"});
    gcode::thinRapidRuns(moves, 15.0, 15.0);
    EXPECT_EQ(printed(moves), printed(rotaryMoves({"G0 X1 Z15", "G0 X2", "G0 X6", "G0 X7"})));
    // Rapids without Z at a low height are moves at that height, not at the safe one.
    const auto low = rotaryMoves({"G0 X1", "G0 X2", "G0 X3", "G0 X4", "G0 X5"});
    moves = low;
    gcode::thinRapidRuns(moves, 15.0, 2.0);
    EXPECT_EQ(printed(moves), printed(low));
    // A cut in the run breaks it.
    const auto broken = rotaryMoves({"G0 X1", "G0 X2", "G1 X3", "G0 X4", "G0 X5"});
    moves = broken;
    gcode::thinRapidRuns(moves, 15.0, 15.0);
    EXPECT_EQ(printed(moves), printed(broken));
}

TEST(RotaryPathWriter, ThinsPureXMovesOnlyInsideMonotonicRuns)
{
    // Each decides on the lines as they stood, so X3 goes although X2, its neighbour, goes too.
    auto moves = rotaryMoves({"G1 X1", "G1 X2", "G1 X3", "G1 X4"});
    gcode::thinPureXMoves(moves);
    EXPECT_EQ(printed(moves), printed(rotaryMoves({"G1 X1", "G1 X4"})));
    // A turn back, a rapid and a line with another word break the runs.
    moves = rotaryMoves({"G1 X1", "G1 X2", "G1 X3", "G1 X2.5", "G0 X3", "G1 X4", "G1 X5 A9",
                         "G1 X6"});
    gcode::thinPureXMoves(moves);
    EXPECT_EQ(printed(moves), printed(rotaryMoves({"G1 X1", "G1 X3", "G1 X2.5", "G0 X3", "G1 X4",
                                                   "G1 X5 A9", "G1 X6"})));
}

TEST(RotaryPathWriter, ThinsClearanceMovesOnlyAtTheSafeHeight)
{
    // X and A moves within 1 mm once a Z at the safe height is in force.
    const auto low = rotaryMoves({"G1 Z14", "G1 X1", "G1 X1.5 A9", "G1 X2", "G1 Z15", "G1 X3",
                                  "G1 X3.5 A18", "G1 X4", "G1 X6", "G1 X7"});
    auto moves = low;
    gcode::thinClearanceMoves(moves, 15.0);
    EXPECT_EQ(printed(moves), printed(rotaryMoves({"G1 Z14", "G1 X1", "G1 X1.5 A9", "G1 X2",
                                                   "G1 Z15", "G1 X3", "G1 X4", "G1 X6",
                                                   "G1 X7"})));
}

} // namespace
