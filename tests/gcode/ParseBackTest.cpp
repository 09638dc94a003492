// Each writer's program, read back by the test interpreter, follows the toolpath it was given.
#include "GcodeInterpreter.h"
#include "TestToolpaths.h"

#include <gcode/writer/GcodeWriter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

namespace {

using gcodetest::TestPath;

// The writers are different member functions with the same shape of call, so each is wrapped in a
// std::function and one test body can run them all. The GcodeWriter belongs to the test, which
// passes in a fresh one for each case.
struct WriterCase
{
    const char *name;
    std::function<std::string(gcode::GcodeWriter &, const TestPath &, toolpath::PathGenParams)>
        write;
};

// The path is held as a function, so it is built inside the test that needs it. With thread set,
// WriterFollowsPath turns on helicalArcs with a pitch of 1.5; the other paths run with a pitch of
// 0.
struct PathCase
{
    const char *name;
    std::function<TestPath()> make;
    bool thread;
};

// The order matters: the LaserWriter suite picks entries 1 to 4 by index and expects at least 3
// arcs from entry 1. A row inserted before them would shift those cases to other writers.
const WriterCase kWriters[] = {
    {"Plain",
     [](gcode::GcodeWriter &w, const TestPath &t, toolpath::PathGenParams p) {
         return w.writeMillingPath(t.geometry(), p, true);
     }},
    {"Arcs",
     [](gcode::GcodeWriter &w, const TestPath &t, toolpath::PathGenParams p) {
         return w.writeFullPathArcs(t.geometry(), p, true);
     }},
    {"Modal",
     [](gcode::GcodeWriter &w, const TestPath &t, toolpath::PathGenParams p) {
         return w.writeModalPath(t.geometry(), p, true);
     }},
    {"FourAxis",
     [](gcode::GcodeWriter &w, const TestPath &t, toolpath::PathGenParams p) {
         return w.writeIndexedRotaryPath(t.geometry(), p, true);
     }},
    {"Knife",
     [](gcode::GcodeWriter &w, const TestPath &t, toolpath::PathGenParams p) {
         return w.writeTangentialKnifePath(t.geometry(), p, true);
     }},
};

const PathCase kPaths[] = {
    {"Pocket", gcodetest::pocketWithLiftsAndTabs, false},
    {"Relief", gcodetest::reliefWithSlopesAndWalls, false},
    {"Thread", gcodetest::threadHelix, true},
    {"Arcs", gcodetest::arcsBothWays, false},
};

// googletest finds these overloads by argument-dependent lookup and prints the case's name;
// without them it would dump the struct's bytes.
void PrintTo(const WriterCase &c, std::ostream *os) { *os << c.name; }
void PrintTo(const PathCase &c, std::ostream *os) { *os << c.name; }


class WriterFollowsPath : public testing::TestWithParam<std::tuple<WriterCase, PathCase>>
{
};

TEST_P(WriterFollowsPath, ReachesEveryCutAndStaysOnThePath)
{
    const auto &[writer, pathCase] = GetParam();
    const TestPath path = pathCase.make();
    toolpath::PathGenParams params = gcodetest::millingParams();
    params.helicalArcs = pathCase.thread;
    params.threadPitch = pathCase.thread ? 1.5 : 0.0;
    gcode::GcodeWriter writerState;
    const std::string text = writer.write(writerState, path, params);
    const gcodetest::Program program = gcodetest::interpret(text, gcodetest::kHome);
    const auto faults = gcodetest::followFaults(program, path);
    // The streamed operands are evaluated only when the expectation fails, so faults.front() is
    // not reached with an empty list.
    EXPECT_TRUE(faults.empty()) << faults.front() << "\n" << text.substr(0, 4000);
}

TEST(ArcPathWriter, WritesHelicesAsArcsWithZ)
{
    const TestPath path = gcodetest::threadHelix();
    toolpath::PathGenParams params = gcodetest::millingParams();
    params.helicalArcs = true;
    params.threadPitch = 1.5;
    gcode::GcodeWriter w;
    const auto program = gcodetest::interpret(w.writeFullPathArcs(path.geometry(), params, true));
    int helical = 0;
    for (const auto &m : program.moves) {
        // Each clockwise arc must end strictly lower than it starts, so a flat arc with the
        // descent put in a separate move fails here.
        if (m.motion == gcodetest::Motion::ArcCw) {
            ++helical;
            EXPECT_LT(m.to.z, m.from.z);
        }
        EXPECT_NE(m.motion, gcodetest::Motion::ArcCcw) << "the helix turns clockwise";
    }
    EXPECT_GE(helical, 6) << "three turns need at least two arcs a turn";
}

TEST(ArcPathWriter, WritesBothArcDirections)
{
    const TestPath path = gcodetest::arcsBothWays();
    gcode::GcodeWriter w;
    const auto program =
        gcodetest::interpret(w.writeFullPathArcs(path.geometry(), gcodetest::millingParams(), true));
    int cw = 0, ccw = 0;
    for (const auto &m : program.moves) {
        // Each comparison adds 0 or 1. At least one arc each way is asked for, so the writer may
        // split an arc into several.
        cw += m.motion == gcodetest::Motion::ArcCw;
        ccw += m.motion == gcodetest::Motion::ArcCcw;
    }
    EXPECT_GE(cw, 1);
    EXPECT_GE(ccw, 1);
}

// Laser strokes at several heights in one toolpath: a half circle, a straight run and another
// half circle, each lower than the one before; the step down comes in place, by a travel
// elsewhere, or inside a cutting run.
TestPath laserStrokesAtHeights()
{
    // Appends the upper half of a circle of radius 5 as 60 chords of 3 degrees, clockwise. The
    // start is not added: the path must already stand at (cx - 5, 0). With cx = 5, k = 30 gives
    // (5, 5) and k = 60 ends at (10, 0).
    auto halfCircle = [](gcodetest::PathBuilder &b, float cx, float z) {
        for (int k = 1; k <= 60; ++k) {
            const double angle = M_PI - M_PI * k / 60.0;
            b.cut({cx + 5.0f * static_cast<float>(std::cos(angle)),
                   5.0f * static_cast<float>(std::sin(angle)), z});
        }
    };
    gcodetest::PathBuilder b({0.0f, 0.0f, 0.0f});
    halfCircle(b, 5.0f, 0.0f);
    b.travel({10.0f, 0.0f, -1.0f});
    b.cut({20.0f, 0.0f, -1.0f});
    // X and Y repeat the point before, so this is a pure step down of 0.5 between two cuts, with
    // no travel to mark where the beam has to go off.
    b.cut({20.0f, 0.0f, -1.5f});
    b.cut({25.0f, 0.0f, -1.5f});
    b.travel({30.0f, 0.0f, -2.0f});
    halfCircle(b, 35.0f, -2.0f);
    b.travel({40.0f, 0.0f, -3.0f});
    halfCircle(b, 45.0f, -3.0f);
    return b.build();
}

struct LaserCase
{
    WriterCase writer;
    int minArcs; // the arc writer keeps the half circles as arcs
};

void PrintTo(const LaserCase &c, std::ostream *os) { *os << c.writer.name; }

class LaserWriter : public testing::TestWithParam<LaserCase>
{
};

TEST_P(LaserWriter, IsOffWhileTheHeightChanges)
{
    toolpath::PathGenParams params;
    params.toolType = -1;
    params.spindleSpeed = 0.6f;
    params.feedRate = 1000.0f;
    params.plungeFeedRate = 300.0f;
    gcode::GcodeWriter w;
    const std::string text = GetParam().writer.write(w, laserStrokesAtHeights(), params);
    const auto program = gcodetest::interpret(text);
    EXPECT_TRUE(program.faults.empty()) << text;
    // The set is compared whole at the end, so a stroke that was lost and a burn at an unexpected
    // height both fail. The heights must match exactly, with no tolerance.
    std::set<double> burnedHeights;
    int arcs = 0;
    for (const auto &m : program.moves) {
        EXPECT_FALSE(m.burns() && std::fabs(m.to.z - m.from.z) > 1e-6)
            << "line " << m.line << " changes Z with the beam on\n" << text;
        // A rapid does not burn, but a controller that is not in laser mode fires the beam
        // as set through it.
        EXPECT_FALSE(m.power > 0.0 && std::fabs(m.to.z - m.from.z) > 1e-6)
            << "line " << m.line << " changes Z with the power set\n" << text;
        if (m.burns()) {
            burnedHeights.insert(m.to.z);
            // A burning move that is not a straight feed counts as an arc; the three half circles
            // give the arc writer its minimum of 3.
            arcs += m.motion != gcodetest::Motion::Feed;
        }
    }
    // Every stroke still burns after the height changes.
    EXPECT_EQ(burnedHeights, (std::set<double>{0.0, -1.0, -1.5, -2.0, -3.0})) << text;
    EXPECT_GE(arcs, GetParam().minArcs) << text;
}

INSTANTIATE_TEST_SUITE_P(Writers, LaserWriter,
                         testing::Values(LaserCase{kWriters[1], 3}, LaserCase{kWriters[2], 0},
                                         LaserCase{kWriters[3], 0}, LaserCase{kWriters[4], 0}),
                         [](const testing::TestParamInfo<LaserCase> &laser) {
                             return std::string(laser.param.writer.name);
                         });

// Gives names such as Plain_Pocket. googletest accepts only letters, digits and underscores here
// and needs unique names, so the name fields of both tables must keep to that.
std::string caseName(const testing::TestParamInfo<WriterFollowsPath::ParamType> &info)
{
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Writers, WriterFollowsPath,
                         testing::Combine(testing::ValuesIn(kWriters), testing::ValuesIn(kPaths)),
                         caseName);

} // namespace
