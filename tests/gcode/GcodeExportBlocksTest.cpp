// The export writing blocks of meshes ahead on the shared workers: the program, its errors and its
// Stop must be those of the export mesh by mesh on the calling thread.
#include "ExportOperations.h"
#include "TestToolpaths.h"

#include <gcode/export/GcodeExport.h>
#include <gcode/text/GcodeError.h>
#include <project/PathType.h>
#include <toolpath/ToolpathError.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using gcode::ExportOperation;
using gcode::ExportToolpath;
using gcodetest::TestPath;
using gcodetest::knifePocket;
using gcodetest::milling;
using gcodetest::polyline;
using gcodetest::project;
using gcodetest::rotaryTurn;
using gcodetest::severalOperations;
using gcodetest::StoppingJob;
using gcodetest::tool;

// Meshes whose writer state runs on from one to the next: tools of other feeds taking turns,
// empty meshes that write nothing but hand the state on, laser passes between cuts, drilling,
// a thread, 3D reliefs, rotary turns and knife cuts, the last ending at the safe height.
std::vector<ExportOperation> meshesHandingOnTheirState()
{
    const ExportToolpath empty = polyline(TestPath());
    const ExportToolpath pocket = polyline(gcodetest::pocketWithLiftsAndTabs());
    const ExportToolpath arcs = polyline(gcodetest::arcsBothWays());
    const ExportToolpath relief = polyline(gcodetest::reliefWithSlopesAndWalls());
    gcode::ExportTool slow = tool(2, "Ball");
    slow.feedRate = 450;
    slow.plungeFeedRate = 120;
    slow.spindleSpeed = 9000;

    std::vector<ExportOperation> ops;
    ExportOperation first = milling(PathType::kPocket2D, "Pocket", {tool(1, "Flat"), slow});
    first.toolpaths[0] = {pocket, empty, arcs, empty, empty, relief, pocket};
    first.toolpaths[1] = {arcs, empty, pocket, relief, arcs};
    ops.push_back(first);

    ExportOperation laser = severalOperations()[1];
    laser.toolpaths[0] = {arcs, empty, pocket};
    ops.push_back(laser);

    ExportOperation drill = milling(PathType::kDrill2D, "Drill", {slow});
    drill.toolpaths[0] = {pocket, empty, pocket};
    ops.push_back(drill);

    ExportOperation thread = milling(PathType::kThread2D, "Thread", {tool(1, "Flat")});
    thread.threadPitch = 1.0;
    thread.toolpaths[0] = {polyline(gcodetest::threadHelix()), empty,
                           polyline(gcodetest::threadHelix())};
    ops.push_back(thread);

    ExportOperation carved = milling(PathType::kPocket3D, "Carved", {slow});
    carved.toolpaths[0] = {relief, empty, relief, relief};
    ops.push_back(carved);

    ExportOperation rotary = milling(PathType::kRotationRelief, "Rotary", {tool(3, "Long")});
    rotary.toolpaths[0] = {polyline(rotaryTurn()), polyline(rotaryTurn())};
    ops.push_back(rotary);

    ExportOperation knife = milling(PathType::kTangentialCut, "Knife", {tool(4, "Blade")});
    knife.toolpaths[0] = {polyline(knifePocket()), empty, polyline(knifePocket())};
    ops.push_back(knife);

    ExportOperation last = milling(PathType::kContour2D, "Contour", {tool(1, "Flat"), slow});
    last.toolpaths[0] = {arcs, pocket};
    last.toolpaths[1] = {pocket, empty};
    ops.push_back(last);
    return ops;
}

// Where two programs first differ, with a line of each.
std::string firstDifference(const std::string &a, const std::string &b)
{
    const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    const std::size_t offset = std::size_t(at.first - a.begin());
    const std::size_t line = std::size_t(std::count(a.begin(), at.first, '\n')) + 1;
    const auto lineOf = [offset](const std::string &text) {
        const std::size_t begin = text.rfind('\n', offset == 0 ? 0 : offset - 1);
        const std::size_t from = begin == std::string::npos ? 0 : begin + 1;
        return text.substr(from, text.find('\n', from) - from);
    };
    return "line " + std::to_string(line) + ": \"" + lineOf(a) + "\" against \"" + lineOf(b) + "\"";
}

} // namespace

// Blocks of meshes written ahead on helpers, of sizes that cut the programs everywhere, give the
// program written mesh by mesh on the calling thread.
TEST(GcodeExport, ProgramWrittenInBlocksOnHelpersIsTheSerialOne)
{
    const struct
    {
        const char *name;
        std::vector<ExportOperation> ops;
        bool manyBlocks; // cut into more blocks than one by the small sizes
    } programs[] = {{"every writer", severalOperations(), false},
                    {"meshes handing on their state", meshesHandingOnTheirState(), true}};
    for (const auto &program : programs) {
        for (const bool arcs : {false, true}) {
            SCOPED_TRACE(std::string(program.name) + (arcs ? ", arc fitting" : ""));
            gcode::ExportOptions options;
            options.threads = 1;
            const gcode::ExportResult serial =
                gcode::exportProgram(project(arcs), program.ops, options);
            ASSERT_EQ(serial.status, gcode::ExportStatus::Done);
            std::size_t takenAfterTheFirst = 0;
            for (const std::size_t points : {8u, 30u, 60u, 100u, 250u, 1000u, 100000u}) {
                for (const unsigned threads : {2u, 5u}) {
                    SCOPED_TRACE("blocks of " + std::to_string(points) + " points on " +
                                 std::to_string(threads) + " threads");
                    options.threads = threads;
                    options.blockPoints = points;
                    const gcode::ExportResult blocks =
                        gcode::exportProgram(project(arcs), program.ops, options);
                    ASSERT_EQ(blocks.status, gcode::ExportStatus::Done);
                    EXPECT_TRUE(blocks.text == serial.text)
                        << firstDifference(blocks.text, serial.text);
                    // The first block starts where the writer does and is always taken.
                    if (blocks.blocksTaken > 0)
                        takenAfterTheFirst += blocks.blocksTaken - 1;
                }
            }
            // Writing ahead is of no use unless the guessed starts meet the writer's state.
            if (program.manyBlocks)
                EXPECT_GT(takenAfterTheFirst, 0u);
        }
    }
}

// Meshes of tens of thousands of points each, a board's larger cuts: a block after one of them
// starts where that mesh leaves the writer, so none is written twice.
TEST(GcodeExport, BlocksAfterMidSizeMeshesAreTaken)
{
    ExportOperation pocket = milling(PathType::kPocket2D, "Pockets", {tool(1, "Flat")});
    // Toolpath points, two a move.
    for (const int size : {12000, 25000, 18000, 30000, 10000, 22000, 15000, 28000, 20000}) {
        gcodetest::PathBuilder zigzag({0.0f, 0.0f, 5.0f});
        for (int k = 0; k < size / 2 - 1; ++k)
            zigzag.cut({float(k % 100), float(k / 100) * 0.1f, -1.0f - float(size % 7)});
        zigzag.travel({0.0f, 0.0f, 5.0f});
        pocket.toolpaths[0].push_back(polyline(zigzag.build()));
    }
    const std::vector<ExportOperation> ops{pocket};
    for (const bool arcs : {false, true}) {
        SCOPED_TRACE(arcs ? "arc fitting" : "straight moves");
        gcode::ExportOptions options;
        options.threads = 1;
        const gcode::ExportResult serial = gcode::exportProgram(project(arcs), ops, options);
        ASSERT_EQ(serial.status, gcode::ExportStatus::Done);
        options.threads = 4;
        const gcode::ExportResult blocks = gcode::exportProgram(project(arcs), ops, options);
        ASSERT_EQ(blocks.status, gcode::ExportStatus::Done);
        EXPECT_TRUE(blocks.text == serial.text) << firstDifference(blocks.text, serial.text);
        EXPECT_GT(blocks.blocksTaken, 1u);
        EXPECT_EQ(blocks.blocksRewritten, 0u);
    }
}

// A writer error in a block written ahead comes out where the serial export meets it; a Stop
// before it leaves no program.
TEST(GcodeExport, BlocksWrittenAheadKeepTheSerialErrorsAndStop)
{
    std::vector<ExportOperation> ops = meshesHandingOnTheirState();
    TestPath shortKinds = gcodetest::pocketWithLiftsAndTabs();
    shortKinds.kinds.pop_back();
    ops[4].toolpaths[0].push_back(polyline(shortKinds));
    // A tool the operation does not have, met after the bad mesh.
    ops[6].toolpaths[3] = {polyline(gcodetest::arcsBothWays())};
    gcode::ExportOptions options;
    options.threads = 4;
    options.blockPoints = 1000;
    EXPECT_THROW(gcode::exportProgram(project(false), ops, options), ToolpathError);
    ops[4].toolpaths[0].pop_back();
    EXPECT_THROW(gcode::exportProgram(project(false), ops, options), GcodeError);

    ops = meshesHandingOnTheirState();
    StoppingJob stopped(5);
    options.job = &stopped;
    const gcode::ExportResult r = gcode::exportProgram(project(false), ops, options);
    EXPECT_EQ(r.status, gcode::ExportStatus::Cancelled);
    EXPECT_TRUE(r.text.empty());
    EXPECT_EQ(stopped.fractions.size(), 5u);
}

// A Stop asked while one large toolpath is written ends the export inside it.
TEST(GcodeExport, StopReachesIntoALargeToolpath)
{
    gcodetest::PathBuilder zigzag({0.0f, 0.0f, 5.0f});
    for (int k = 0; k < 60000; ++k)
        zigzag.cut({float(k % 100), float(k / 100) * 0.1f, -1.0f});
    ExportOperation pocket = milling(PathType::kPocket2D, "Large", {tool(1, "Flat")});
    pocket.toolpaths[0] = {polyline(zigzag.build())};
    const std::vector<ExportOperation> ops{pocket};

    gcode::ExportOptions options;
    StoppingJob whole(-1);
    options.job = &whole;
    ASSERT_EQ(gcode::exportProgram(project(false), ops, options).status, gcode::ExportStatus::Done);
    ASSERT_EQ(whole.fractions.size(), 1u);
    // Its one report comes before it is written: the Stop is there once it has begun.
    StoppingJob stopped(1);
    options.job = &stopped;
    const gcode::ExportResult r = gcode::exportProgram(project(false), ops, options);
    EXPECT_EQ(r.status, gcode::ExportStatus::Cancelled);
    EXPECT_TRUE(r.text.empty());
}
