// Programs keep their rapid moves above the stock: after every tool change the tool rises to
// the clearance height before any XY move, and an operation whose clearance or retract height is
// not above the stock's top is refused. The programs are read back by the program's own reader,
// by the tests' interpreter and, where it is installed, by LinuxCNC's rs274.
#include "GcodeInterpreter.h"
#include "RapidChecks.h"
#include "Rs274Reader.h"
#include "ExportOperations.h"
#include "TestToolpaths.h"

#include <gcode/export/GcodeExport.h>
#include <gcode/text/GcodeError.h>
#include <project/PathType.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace safe_rapids_test {

using gcode::ExportOperation;
using gcode::ExportToolpath;
using gcode::RapidHeightProblem;
using gcodetest::milling;
using gcodetest::polyline;
using gcodetest::tool;

constexpr float kSafe = gcodetest::kSafeZ;

// A 2D pocket with two tools, a contour with a third, a 3D relief with a fourth, a knife with a
// fifth and the first tool again in a drilling: every writer a three-axis program uses, six
// tool changes in all.
std::vector<ExportOperation> sixToolChanges()
{
    std::vector<ExportOperation> ops;
    ExportOperation pocket =
        milling(PathType::kPocket2D, "Pocket", {tool(1, "Flat 3"), tool(2, "Flat 1")});
    pocket.toolpaths[0] = {polyline(gcodetest::pocketWithLiftsAndTabs())};
    pocket.toolpaths[1] = {polyline(gcodetest::pocketWithLiftsAndTabs())};
    ops.push_back(pocket);
    ExportOperation contour = milling(PathType::kContour2D, "Contour", {tool(3, "Flat 6")});
    contour.toolpaths[0] = {polyline(gcodetest::arcsBothWays())};
    ops.push_back(contour);
    ExportOperation relief = milling(PathType::kRelief3D, "Relief", {tool(4, "Ball 2")});
    relief.toolpaths[0] = {polyline(gcodetest::reliefWithSlopesAndWalls())};
    ops.push_back(relief);
    ExportOperation knife = milling(PathType::kTangentialCut, "Knife", {tool(5, "Blade")});
    knife.toolpaths[0] = {polyline(gcodetest::pocketWithLiftsAndTabs())};
    ops.push_back(knife);
    ExportOperation drill = milling(PathType::kDrill2D, "Drill", {tool(1, "Flat 3")});
    drill.toolpaths[0] = {polyline(gcodetest::pocketWithLiftsAndTabs())};
    ops.push_back(drill);
    return ops;
}

// The stock's top at 0, the rapids' floor.
gcode::ExportProject projectOnStock(bool arcFitting)
{
    gcode::ExportProject p;
    p.arcFitting = arcFitting;
    p.stockTop = 0.0;
    return p;
}

class SafeRapids : public ::testing::TestWithParam<bool>
{
protected:
    std::string program() const
    {
        const gcode::ExportResult r =
            gcode::exportProgram(projectOnStock(GetParam()), sixToolChanges());
        EXPECT_EQ(r.status, gcode::ExportStatus::Done);
        return r.text;
    }
};

TEST_P(SafeRapids, AfterEachToolChangeTheToolRisesBeforeItMovesInXY)
{
    const std::string text = program();
    using namespace gcodetest;
    EXPECT_EQ(expectSafeRapids(programReaderSteps(text), kSafe, 0.0, kHome, "the program's reader"),
              6);
    EXPECT_EQ(expectSafeRapids(interpreterSteps(text, kHome), kSafe, 0.0, kHome,
                               "the tests' interpreter"),
              6);
    // The tool-change block keeps its lines and adds the rise.
    EXPECT_NE(text.find("\n; T2-Flat 1\n\nT2 M6\nG0 Z15\n"), std::string::npos);
}

TEST_P(SafeRapids, LinuxCncReadsTheSameRapids)
{
    if (gcodetest::rs274::program().isEmpty())
        GTEST_SKIP() << "LinuxCNC's rs274 (Debian package linuxcnc-uspace) is not installed";
    const gcodetest::rs274::Reading reading = gcodetest::rs274::read(program());
    ASSERT_TRUE(reading.ran) << reading.error;
    EXPECT_EQ(reading.toolChanges, 6);
    EXPECT_EQ(gcodetest::expectSafeRapids(gcodetest::rs274Steps(reading), kSafe, 0.0,
                                          gcodetest::kHome, "rs274"),
              6);
}

INSTANTIATE_TEST_SUITE_P(ArcFitting, SafeRapids, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &arcs) {
                             return arcs.param ? "Arcs" : "Lines";
                         });

// A clearance or retract height at or below the stock's top is refused for a file, named by
// the operation and the height; the preview and a project without a known top are not.
TEST(SafeRapidHeights, HeightsAtOrBelowTheStockTopAreRefused)
{
    const struct
    {
        float safeZ, startZ;
        double top;
        std::vector<RapidHeightProblem::Height> low;
        const char *message;
    } rows[] = {
        {15, 5, 0.0, {}, nullptr},
        {15, 0, 0.0, {RapidHeightProblem::Height::Retract}, "its retract height (startZ 0.000 mm)"},
        {0,
         0,
         0.0,
         {RapidHeightProblem::Height::Clearance, RapidHeightProblem::Height::Retract},
         "its clearance height (safeZ 0.000 mm)"},
        {15, 5, 5.0, {RapidHeightProblem::Height::Retract}, "not above the stock top (5.000 mm)"},
        {15, 5.1f, 5.0, {}, nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.startZ);
        std::vector<ExportOperation> ops = sixToolChanges();
        for (ExportOperation &o : ops)
            o.startZ = 10.0f;
        ops[1].safeZ = row.safeZ;
        ops[1].startZ = row.startZ;
        gcode::ExportProject p = projectOnStock(false);
        p.stockTop = row.top;
        const std::vector<RapidHeightProblem> problems = gcode::rapidHeightProblems(p, ops);
        ASSERT_EQ(problems.size(), row.low.size());
        for (std::size_t k = 0; k < problems.size(); ++k) {
            EXPECT_EQ(problems[k].operation, 1u);
            EXPECT_EQ(problems[k].height, row.low[k]);
        }
        if (!row.message) {
            EXPECT_NO_THROW(gcode::exportProgram(p, ops));
            continue;
        }
        try {
            gcode::exportProgram(p, ops);
            ADD_FAILURE() << "exported";
        } catch (const GcodeError &e) {
            EXPECT_NE(std::string(e.what()).find("\"Contour\""), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(row.message), std::string::npos) << e.what();
        }
        gcode::ExportOptions preview;
        preview.mode = 1;
        EXPECT_NO_THROW(gcode::exportProgram(p, ops, preview));
        p.stockTop.reset();
        EXPECT_TRUE(gcode::rapidHeightProblems(p, ops).empty());
    }
}

// The laser and rotary operations measure their heights otherwise.
TEST(SafeRapidHeights, LaserAndRotaryOperationsAreLeftOut)
{
    std::vector<ExportOperation> ops;
    for (std::int32_t type : {PathType::kLaserVector, PathType::kLaserImage,
                              PathType::kRotationRelief, PathType::kRotation4D}) {
        ExportOperation o;
        o.type = type;
        o.safeZ = 0.0f;
        o.startZ = 0.0f;
        ops.push_back(o);
    }
    EXPECT_TRUE(gcode::rapidHeightProblems(projectOnStock(false), ops).empty());
}

// Rings of a rotary relief, each a full turn the same way on from the last, as the rotary
// passes make them: the A axis winds the other way, ring after ring.
gcodetest::TestPath woundRings(int rings)
{
    gcodetest::TestPath t;
    for (int ring = 0; ring < rings; ++ring)
        for (int step = 0; step <= 36; ++step) {
            const bool rapid = step == 0 || step == 36;
            const float r = rapid ? kSafe : 9.0f;
            const double degrees = -(double(step) * 10.0 + double(ring) * 360.0);
            const double radians = degrees * 3.14159265358979323846 / 180.0;
            t.append(
                {0.5f * float(ring), r * float(std::sin(radians)), r * float(std::cos(radians))},
                rapid ? gcodetest::kTravel : gcodetest::kCut);
            t.aAngles.push_back(std::int32_t(std::lround(degrees * 1000.0)));
        }
    return t;
}

// A rotary relief that winds A on over forty rings says in its header that it needs a
// continuous rotary axis, and at its end, the tool back at its clearance radius, turns A to the
// same angle within one turn: LinuxCNC's interpreter reads it so, the next operation starting
// from there.
TEST(RotaryUnwinding, WoundRingsEndWithinOneTurnAfterTheRetract)
{
    if (gcodetest::rs274::program().isEmpty())
        GTEST_SKIP() << "LinuxCNC's rs274 (Debian package linuxcnc-uspace) is not installed";
    ExportOperation rotary = milling(PathType::kRotationRelief, "Rotary", {tool(1, "Flat 6")});
    rotary.toolpaths[0] = {polyline(woundRings(40))};
    ExportOperation after = milling(PathType::kRotationRelief, "Again", {tool(2, "Ball 2")});
    after.toolpaths[0] = {polyline(woundRings(1))};
    gcode::ExportProject header = projectOnStock(false);
    header.stockTop.reset();
    const gcode::ExportResult r = gcode::exportProgram(header, {rotary, after});
    ASSERT_EQ(r.status, gcode::ExportStatus::Done);
    EXPECT_NE(r.text.find("continuous rotary axis"), std::string::npos);
    // Our controllers' rotary preset, unknown to rs274: its own preset does the same.
    std::string text = r.text;
    for (std::size_t at; (at = text.find("G92.4 A0 R0")) != std::string::npos;)
        text.replace(at, 11, "G92 A0");
    const gcodetest::rs274::Reading reading = gcodetest::rs274::read(text);
    ASSERT_TRUE(reading.ran) << reading.error;
    // The last motion of the first tool is its park; before it the unwinding, at the clearance
    // radius, after the retract.
    std::vector<gcodetest::rs274::Motion> first;
    for (const auto &m : reading.moves)
        if (m.tool == 1)
            first.push_back(m);
    ASSERT_GE(first.size(), 3u);
    double deepest = 0.0;
    for (const auto &m : first)
        deepest = std::min(deepest, m.a);
    EXPECT_LT(deepest, -360.0 * 39) << "the rings did not wind A";
    const auto &retract = first[first.size() - 3];
    const auto &unwind = first[first.size() - 2];
    const auto &park = first.back();
    EXPECT_NEAR(retract.to.z, kSafe, 1e-6);
    EXPECT_LT(retract.a, -360.0 * 39);
    EXPECT_EQ(unwind.kind, gcodetest::rs274::Kind::Traverse);
    EXPECT_NEAR(unwind.to.z, kSafe, 1e-6);
    EXPECT_NEAR(unwind.to.x, retract.to.x, 1e-6);
    EXPECT_LT(std::abs(unwind.a), 360.0);
    const double turns = (retract.a - unwind.a) / 360.0;
    EXPECT_NEAR(turns, std::round(turns), 1e-9) << "the unwound angle is not the same angle";
    EXPECT_LT(std::abs(park.a), 360.0);
}

} // namespace safe_rapids_test
