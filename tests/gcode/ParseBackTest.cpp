// Each writer's program, read back by the test interpreter, follows the toolpath it was given.
#include "GcodeInterpreter.h"
#include "TestToolpaths.h"

#include <gcode/writer/GcodeWriter.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using gcodetest::TestPath;

struct WriterCase
{
    const char *name;
    std::function<std::string(gcode::GcodeWriter &, const TestPath &, toolpath::PathGenParams)>
        write;
};

struct PathCase
{
    const char *name;
    std::function<TestPath()> make;
    bool thread;
};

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
        cw += m.motion == gcodetest::Motion::ArcCw;
        ccw += m.motion == gcodetest::Motion::ArcCcw;
    }
    EXPECT_GE(cw, 1);
    EXPECT_GE(ccw, 1);
}

std::string caseName(const testing::TestParamInfo<WriterFollowsPath::ParamType> &info)
{
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Writers, WriterFollowsPath,
                         testing::Combine(testing::ValuesIn(kWriters), testing::ValuesIn(kPaths)),
                         caseName);

} // namespace
