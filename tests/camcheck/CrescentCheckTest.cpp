// Offset clearing of a ring whose hole lies off its middle, as a user draws one: two circles
// off the work frame's origin, the hole moved off the outer circle's centre at an angle, so
// that the ring is a crescent, wide on one side and narrow on the other. The inner rings of the
// clearing close around the hole on the wide side only and end in two tips by the narrow one.
// The exported program, read back by rs274 (else by the tests' own interpreter), is held
// against Boost.Geometry: the discs the tool sweeps below the top stay out of the hole's island
// and inside the outer circle, and the discs at the final depth cover all of the ring that a
// disc of the tool reaches from inside it.

#include "ClearingRoad.h"

#include <cam/PassRules.h>
#include <project/PathType.h>
#include <workarea/OperationAnswers.h>

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/strategies/cartesian/area.hpp>

#include <QByteArray>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace camcheck {
namespace {

struct Crescent
{
    const char *name;
    double x, y;     // the outer circle's centre
    double outer;    // its radius
    double hole;     // the hole's radius
    double shift;    // from the outer circle's centre to the hole's
    double turn;     // degrees, the direction of that shift
    double tool;     // diameter of the end mill
    double stepOver; // percent of it
    bool arcFitting = false;
};

void PrintTo(const Crescent &c, std::ostream *os)
{
    *os << c.name;
}

// The narrow side under, just over and well over the tool's width (whether the first ring
// closes round the hole or ends in tips too), with step-overs up to half the tool.
const Crescent kCrescents[] = {
    {"NarrowSideUnderTheTool", 27.3, -11.8, 20.0, 10.0, 8.0, 37.0, 3.0, 50.0},
    {"NarrowSideAboutTheTool", -23.1, 18.4, 15.0, 6.0, 5.5, -121.0, 3.0, 40.0},
    {"NarrowSideOverTheTool", 12.6, 14.2, 25.0, 12.0, 6.0, 203.0, 4.0, 45.0},
    {"SmallToolArcFitted", -31.9, -25.1, 12.0, 5.0, 4.5, 71.0, 2.0, 50.0, true},
    // Steps past the tool's radius: where a ring's two sides close in below twice the step
    // the next ring ends in tips, and between them lies more than either reaches.
    {"ThreeQuarterStep", -23.1, 18.4, 15.0, 6.0, 5.5, -121.0, 3.0, 75.0},
    {"SixTenthsStep", 27.3, -11.8, 20.0, 10.0, 8.0, 37.0, 3.0, 60.0},
    {"SixtyFivePercentStep", 27.3, -11.8, 20.0, 10.0, 6.4, 37.0, 3.0, 65.0},
    {"NineTenthsStep", 12.6, 14.2, 25.0, 12.0, 6.0, 203.0, 4.0, 90.0},
    {"WholeToolStep", 5.2, -8.9, 22.0, 9.0, 7.5, 158.0, 3.0, 100.0},
    {"ThreeQuarterStepArcFitted", -31.9, -25.1, 12.0, 5.0, 4.5, 71.0, 2.0, 75.0, true},
};

// The two circles as DXF CIRCLE entities, as a drawing program saves them.
QByteArray crescentDxf(const Crescent &c)
{
    const double a = c.turn * M_PI / 180.0;
    const double circles[][3] = {
        {c.x, c.y, c.outer}, {c.x + c.shift * std::cos(a), c.y + c.shift * std::sin(a), c.hole}};
    QByteArray dxf = "0\nSECTION\n2\nENTITIES\n";
    for (const auto &k : circles)
        dxf += "0\nCIRCLE\n8\n0\n10\n" + QByteArray::number(k[0], 'g', 17) + "\n20\n" +
               QByteArray::number(k[1], 'g', 17) + "\n30\n0\n40\n" +
               QByteArray::number(k[2], 'g', 17) + "\n";
    dxf += "0\nENDSEC\n0\nEOF\n";
    return dxf;
}

Region disc(const Drawing::Circle &k)
{
    Polygon p;
    for (int i = 0; i <= 2880; ++i) {
        const double a = -2.0 * M_PI * i / 2880;
        p.outer().emplace_back(k.x + k.r * std::cos(a), k.y + k.r * std::sin(a));
    }
    return Region{p};
}

class CrescentClearing : public ClearingCheck, public ::testing::WithParamInterface<Crescent>
{
};

TEST_P(CrescentClearing, KeepsOutOfTheIslandAndClearsTheTips)
{
    const Crescent &c = GetParam();
    const QString path = writeDrawing(crescentDxf(c));
    const Drawing drawing = readDrawing(path.toStdString());
    ASSERT_EQ(drawing.circles.size(), 2u);
    const Region fill = evenOddFill(drawing.rings);
    ASSERT_EQ(fill.size(), 1u);
    ASSERT_EQ(fill.front().inners().size(), 1u) << "the hole lies inside the outer circle";

    const Program program = clearOnTheRoad(path, {c.name, c.tool, c.stepOver, c.arcFitting});
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(program.readerFaults.empty()) << program.readerFaults.front();

    // The outer circle is what the tool may cut in, the hole's disc the island it must not.
    const Drawing::Circle &outer =
        drawing.circles[0].r > drawing.circles[1].r ? drawing.circles[0] : drawing.circles[1];
    const Drawing::Circle &hole =
        drawing.circles[0].r > drawing.circles[1].r ? drawing.circles[1] : drawing.circles[0];
    const Region allowed = disc(outer), island = disc(hole);
    Cutter cutter;
    cutter.radius = cutter.tipRadius = c.tool / 2.0;
    const Faults f = checkProgram(program, cutter, &allowed, &island, nullptr);

    // What the discs at the final depth leave of what a disc can reach: only slivers of the
    // chords the circles and the arcs are written with.
    const Region uncovered = uncoveredReach(program, fill, cutter.radius, f.lowestZ);
    const double widest = bgref::widestPiece(uncovered);
    std::printf("[camcheck] %s: %zu cutting moves, at worst %.4f mm into the island and %.4f mm "
                "out of the circle, deepest cut %.4f, %.5f mm2 left uncovered, widest piece "
                "%.5f mm\n",
                c.name, f.cuttingMoves, f.worstIntoPart, f.worstOutside, f.lowestZ,
                boost::geometry::area(uncovered), widest);
    EXPECT_GT(f.cuttingMoves, 0u);
    EXPECT_EQ(f.movesIntoPart, 0u)
        << "up to " << f.deepestIntoPart << " mm into the island, first " << f.firstIntoPart << "\n"
        << f.faultLines;
    EXPECT_EQ(f.movesOutsideRegion, 0u)
        << "up to " << f.deepestOutside << " mm out of the circle, first " << f.firstOutside << "\n"
        << f.faultLines;
    EXPECT_EQ(f.rapidsBelowTop, 0u) << f.firstRapid;
    EXPECT_NEAR(f.lowestZ, -kDepth, 0.01);
    EXPECT_LT(widest, kWidestCusp) << boost::geometry::area(uncovered) << " mm2 of the reach left:"
                                  << bgref::piecesWhere(uncovered, 1e-4);
    // A feed across a few microns is one the machine's planner stops on, over and over along a
    // ring: none is written.
    const std::string tiny = tinyFeeds(program);
    EXPECT_TRUE(tiny.empty()) << "feeds under " << kTinyFeed << " mm:\n" << tiny;
}

INSTANTIATE_TEST_SUITE_P(OffCentreHole, CrescentClearing, ::testing::ValuesIn(kCrescents),
                         [](const ::testing::TestParamInfo<Crescent> &param) {
                             return std::string(param.param.name);
                         });

// Rows more than a tool apart leave a strip between each pair: the job refuses such steps,
// for rows and rings alike, with the reason; a whole tool apart still clears the reach.
struct WideStep
{
    const char *name;
    void (*strategy)(Paths &);
    double stepOver; // percent of the tool
    bool refused;
};

void PrintTo(const WideStep &w, std::ostream *os)
{
    *os << w.name;
}

const WideStep kWideSteps[] = {
    {"RingsAWholeToolApart", pocketOffset, 100.0, false},
    {"RingsJustPastTheTool", pocketOffset, 101.0, true},
    {"RingsHalfPastTheTool", pocketOffset, 150.0, true},
    {"RowsAWholeToolApart", pocketParallel, 100.0, false},
    {"RowsJustPastTheTool", pocketParallel, 101.0, true},
    {"RowsHalfPastTheTool", pocketParallel, 150.0, true},
};

class WideStepClearing : public ClearingCheck, public ::testing::WithParamInterface<WideStep>
{
};

TEST_P(WideStepClearing, RefusesStepsPastTheToolAndClearsUpToIt)
{
    const WideStep &w = GetParam();
    const Crescent c{w.name, 5.2, -8.9, 22.0, 9.0, 7.5, 158.0, 3.0, w.stepOver};
    const QString path = writeDrawing(crescentDxf(c));
    const Drawing drawing = readDrawing(path.toStdString());
    const Region fill = evenOddFill(drawing.rings);
    ASSERT_EQ(fill.size(), 1u);

    Clearing clearing{c.name, c.tool, c.stepOver};
    clearing.strategy = w.strategy;
    std::int32_t answer = 0;
    const Program program = clearOnTheRoad(path, clearing, &answer);
    ASSERT_FALSE(HasFailure());
    const std::int32_t stepOverRefused =
        OperationAnswers::kValueRefusedBase - std::int32_t(cam::RequestValue::StepOver);
    const QString reason = OperationAnswers::jobResultMessage(PathType::kPocket2D, answer);
    std::printf("[camcheck] %s: answer %d %s\n", w.name, int(answer), qPrintable(reason));
    if (w.refused) {
        EXPECT_EQ(answer, stepOverRefused);
        EXPECT_TRUE(reason.contains(QStringLiteral("100%"))) << reason.toStdString();
    } else {
        EXPECT_EQ(answer, 0) << reason.toStdString();
    }
    if (answer != 0)
        return;
    // Whatever is calculated must clear what a disc of the tool reaches.
    ASSERT_TRUE(program.readerFaults.empty()) << program.readerFaults.front();
    Cutter cutter;
    cutter.radius = cutter.tipRadius = c.tool / 2.0;
    const Region allowed = disc(drawing.circles[0].r > drawing.circles[1].r ? drawing.circles[0]
                                                                            : drawing.circles[1]);
    const Faults f = checkProgram(program, cutter, &allowed, nullptr, nullptr);
    const Region uncovered = uncoveredReach(program, fill, cutter.radius, f.lowestZ);
    EXPECT_GT(f.cuttingMoves, 0u);
    EXPECT_LT(bgref::widestPiece(uncovered), kWidestCusp)
        << boost::geometry::area(uncovered) << " mm2 of the reach left:"
        << bgref::piecesWhere(uncovered, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(StepOver, WideStepClearing, ::testing::ValuesIn(kWideSteps),
                         [](const ::testing::TestParamInfo<WideStep> &param) {
                             return std::string(param.param.name);
                         });

} // namespace
} // namespace camcheck
