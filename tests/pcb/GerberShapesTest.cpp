// Layer shapes of hand-written Gerber files: each copper area is worked out by hand from the
// file's own figures (circles, rectangles, strokes with round ends) and compared with the
// area of the assembled polygons.

#include "PcbTestSupport.h"

#include <pcb/PcbFabricationReader.h>
#include <pcb/PcbReadError.h>
#include <platform/Job.h>

#include <support/CaseName.h>
#include <support/TestData.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

using pcbtest::area;
using pcbtest::gerber;
using pcbtest::kPi;

namespace {

struct AreaCase
{
    const char *name;
    std::string text;
    double area;
    double tolerance;
};

std::string square10()
{
    return "G36*X0Y0D02*X10000000Y0D01*X10000000Y10000000D01*X0Y10000000D01*X0Y0D01*G37*";
}

} // namespace

TEST(GerberShapes, CopperAreasMatchHandComputedFigures)
{
    const AreaCase cases[] = {
        {"circle flash", gerber("%ADD10C,1.0*%", "D10*X0Y0D03*"), kPi / 4.0, 0.0035},
        {"rectangle flash", gerber("%ADD10R,2X1*%", "D10*X5000000Y5000000D03*"), 2.0, 3e-4},
        {"obround flash", gerber("%ADD10O,2X1*%", "D10*X0Y0D03*"), 1.0 + kPi / 4.0, 0.001},
        {"tall obround flash", gerber("%ADD10O,1X3*%", "D10*X0Y0D03*"), 2.0 + kPi / 4.0, 0.001},
        {"hexagon flash", gerber("%ADD10P,1.0X6*%", "D10*X0Y0D03*"),
         3.0 * std::sqrt(3.0) / 2.0 * 0.25, 3e-4},
        {"linear stroke", gerber("%ADD10C,0.5*%", "D10*X0Y0D02*G01X10000000Y0D01*"),
         10.0 * 0.5 + kPi * 0.0625, 0.002},
        {"two touching strokes overlap once",
         gerber("%ADD10C,0.5*%", "D10*X0Y0D02*X10000000Y0D01*X10000000Y5000000D01*"),
         // Two capsules of radius 0.25 sharing the disc at the corner.
         7.4375 + 1.25 * kPi * 0.0625, 0.004},
        {"quarter arc multi quadrant",
         gerber("%ADD10C,0.2*%", "D10*G75*X5000000Y0D02*G03X0Y5000000I-5000000J0D01*"),
         kPi / 2.0 * 5.0 * 0.2 + kPi * 0.01, 0.002},
        {"quarter arc single quadrant",
         gerber("%ADD10C,0.2*%", "D10*G74*X5000000Y0D02*G03X0Y5000000I5000000J0D01*"),
         kPi / 2.0 * 5.0 * 0.2 + kPi * 0.01, 0.002},
        {"clockwise quarter arc single quadrant",
         gerber("%ADD10C,0.2*%", "D10*G74*X0Y5000000D02*G02X5000000Y0I0J5000000D01*"),
         kPi / 2.0 * 5.0 * 0.2 + kPi * 0.01, 0.002},
        {"full circle ring",
         gerber("%ADD10C,0.2*%", "D10*G75*X5000000Y0D02*G03X5000000Y0I-5000000J0D01*"),
         2.0 * kPi * 5.0 * 0.2, 0.003},
        {"square region", gerber("", square10()), 100.0, 3e-4},
        {"half disc region",
         gerber("", "G75*G36*X-5000000Y0D02*X5000000Y0D01*G03X-5000000Y0I-5000000J0D01*G37*"),
         kPi * 25.0 / 2.0, 0.02},
        {"inch region",
         "%FSLAX24Y24*%%MOIN*%G36*X0Y0D02*X1000Y0D01*X1000Y1000D01*X0Y1000D01*"
         "X0Y0D01*G37*M02*",
         2.54 * 2.54, 3e-4},
        {"inch stroke width in inches",
         "%FSLAX24Y24*%%MOIN*%%ADD10C,0.1*%D10*X0Y0D02*X10000Y0D01*M02*",
         25.4 * 2.54 + kPi * 1.27 * 1.27, 0.01},
        {"clear over dark makes a hole",
         gerber("%ADD10R,2X2*%", square10() + "%LPC*%D10*X5000000Y5000000D03*"), 96.0, 3e-4},
        {"dark over clear fills it again",
         gerber("%ADD10R,2X2*%",
                square10() + "%LPC*%D10*X5000000Y5000000D03*%LPD*%X5000000Y5000000D03*"),
         100.0, 3e-4},
        {"clear before dark leaves the dark whole",
         gerber("%ADD10R,2X2*%", "%LPC*%D10*X5000000Y5000000D03*%LPD*%" + square10()), 100.0, 3e-4},
        {"clear flash over nothing is no copper",
         gerber("%ADD10R,2X2*%", "%LPC*%D10*X5000000Y5000000D03*"), 0.0, 1e-9},
        {"macro centre line rotated", gerber("%AMR*21,1,4,1,0,0,90*%%ADD10R*%", "D10*X0Y0D03*"),
         4.0, 3e-4},
        {"macro vector line has square ends",
         gerber("%AMV*20,1,1,0,0,4,0,0*%%ADD10V*%", "D10*X0Y0D03*"), 4.0, 3e-4},
        {"macro circle and outline",
         gerber("%AMCO*1,1,2,10,0*4,1,3,0,0,4,0,0,3,0,0,0*%%ADD10CO*%", "D10*X0Y0D03*"), kPi + 6.0,
         0.007},
        {"macro with an unsupported primitive draws the rest",
         gerber("%AMM5*5,1,6,0,0,1,0*21,1,2,2,0,0,0*%%ADD10M5*%", "D10*X0Y0D03*"), 4.0, 3e-4},
    };
    for (const AreaCase &c : cases) {
        SCOPED_TRACE(fenrik::test::caseName(c.name));
        EXPECT_NEAR(area(c.text), c.area, c.tolerance);
    }
}

TEST(GerberShapes, LargeArcsFollowTheChordTolerance)
{
    // A full circle of radius 100 mm: 5-degree chords would lose about 40 mm².
    const std::string text =
        gerber("", "G75*G36*X100000000Y0D02*G03X100000000Y0I-100000000J0D01*G37*");
    EXPECT_NEAR(area(text), kPi * 1e4, 0.6);
    for (const FabricationShape &shape : pcbtest::shapes(text)) {
        for (const ShapePoint &p : shape.points)
            EXPECT_NEAR(std::hypot(p.x, p.y), 100.0, 1e-4);
    }
}

TEST(GerberShapes, DrawAfterPolarityChangeKeepsItsWidth)
{
    // LPC then a draw with no new D code: the pen stays, so the clear stroke cuts a slot.
    const std::string text =
        gerber("%ADD10C,1*%",
               square10() + "%LPC*%D10*X2000000Y5000000D02*%LPD*%%LPC*%X8000000Y5000000D01*");
    EXPECT_NEAR(area(text), 100.0 - (6.0 + kPi / 4.0), 0.003);
}

TEST(GerberShapes, OutlineSegmentsJoinIntoOneChain)
{
    const std::string text = gerber("%ADD10C,0.1*%", "D10*X10000000Y0D02*X10000000Y10000000D01*"
                                                     "X0Y0D02*X10000000Y0D01*"
                                                     "X0Y0D02*X0Y10000000D01*"
                                                     "X10000000Y10000000D02*X0Y10000000D01*");
    const auto shapes = pcbtest::shapes(text, ".gko");
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].points.size(), 5u);
    EXPECT_NEAR(std::fabs(shapesArea(shapes)), 100.0, 1e-6);
}

TEST(GerberShapes, BuildersOnSeparateThreadsDoNotMix)
{
    const PcbFabricationFile a = pcbtest::read(gerber("%ADD10C,1*%", "D10*X0Y0D03*"));
    const PcbFabricationFile b = pcbtest::read(gerber("", square10()));
    double areaA = 0.0;
    double areaB = 0.0;
    std::thread first([&] {
        for (int k = 0; k < 50; ++k)
            areaA += shapesArea(buildLayerShapes(a));
    });
    std::thread second([&] {
        for (int k = 0; k < 50; ++k)
            areaB += shapesArea(buildLayerShapes(b));
    });
    first.join();
    second.join();
    EXPECT_NEAR(areaA / 50.0, kPi / 4.0, 0.0035);
    EXPECT_NEAR(areaB / 50.0, 100.0, 3e-4);
}

TEST(GerberShapes, ABuilderUsedAgainTakesTheNewLayersApertures)
{
    // The same D code (aperture 0) in both files: a 1 mm circle, then a 2 mm square.
    const PcbFabricationFile round = pcbtest::read(gerber("%ADD10C,1*%", "D10*X0Y0D03*"));
    const PcbFabricationFile square = pcbtest::read(gerber("%ADD10R,2X2*%", "D10*X0Y0D03*"));
    GerberGeometryBuilder builder;
    EXPECT_NEAR(shapesArea(buildLayerShapes(round, builder)), kPi / 4.0, 0.001);
    EXPECT_NEAR(shapesArea(buildLayerShapes(square, builder)), 4.0, 1e-6);
    builder.reset();
    builder.attach(round.layer());
    builder.applyOperation(0.0, 0.0, 0.0, 0.0, 0, 3, 1, false);
    builder.attach(square.layer());
    builder.applyOperation(5.0, 0.0, 0.0, 0.0, 0, 3, 1, false);
    EXPECT_NEAR(shapesArea(builder.assembleShapes(false, false, -1)), kPi / 4.0 + 4.0, 0.001);
}

TEST(GerberShapes, ZeroWidthApertureLeavesNoTraceAndKeepsThePoint)
{
    const std::string text =
        gerber("%ADD10C,0*%%ADD11C,1*%", "D11*X0Y0D02*D10*X5000000Y5000000D01*D11*X10000000Y0D01*");
    EXPECT_NEAR(area(text), 10.0 + kPi / 4.0, 0.005);
}

TEST(GerberShapes, PointBudgetBoundsWhatAFewBytesCanAskFor)
{
    // A 2 m flash: thousands of points from four bytes of file.
    const PcbFabricationFile file = pcbtest::read(gerber("%ADD10C,2000*%", "D10*X0Y0D03*D03*D03*"));
    GerberGeometryBuilder builder;
    builder.setPointBudget(5000);
    EXPECT_THROW(buildLayerShapes(file, builder), PcbReadError);
    builder.setPointBudget(GerberGeometryBuilder::kDefaultPointBudget);
    EXPECT_NEAR(shapesArea(buildLayerShapes(file, builder)), kPi * 1e6, 5.0);
}

TEST(GerberShapes, ArcsJoinedToTheirQuadrantCodeAreDrawn)
{
    // A silk circle written the way some CAD tools join codes: G75 and G03 in one statement.
    const std::string text =
        gerber("%ADD10C,0.2*%", "D10*X5000000Y0D02*G75G03I-5000000J0X5000000Y0D01*G01*");
    EXPECT_NEAR(area(text), 2.0 * kPi * 5.0 * 0.2, 0.003);
}

TEST(GerberShapes, ReplayDefaultsOfTheFormat)
{
    const AreaCase cases[] = {
        // Before any D02 the current point is the origin.
        {"first draw starts at the origin", gerber("%ADD10C,0.5*%", "D10*X10000000Y0D01*"),
         10.0 * 0.5 + kPi * 0.0625, 0.002},
        // Without G74/G75 the offsets are unsigned and the arc at most a quarter turn: the
        // centre is the origin, not (10, 0).
        {"arcs are single-quadrant until G75",
         gerber("%ADD10C,0.2*%", "D10*X5000000Y0D02*G03X0Y5000000I5000000J0D01*"),
         kPi / 2.0 * 5.0 * 0.2 + kPi * 0.01, 0.002},
    };
    for (const AreaCase &c : cases) {
        SCOPED_TRACE(fenrik::test::caseName(c.name));
        EXPECT_NEAR(area(c.text), c.area, c.tolerance);
    }
}

TEST(GerberShapes, DrawsWithoutAnApertureAreNotFilled)
{
    struct Case
    {
        const char *name;
        std::string text;
        const char *construct;
    };
    const std::string square = "X0Y0D02*X10000Y0D01*X10000Y10000D01*X0Y10000D01*X0Y0D01*M02*";
    const Case cases[] = {
        // An RS-274D file read without its aperture table.
        {"undefined aperture", "%FSLAX24Y24*%%MOIN*%G54D10*" + square, "undefined aperture"},
        {"no aperture selected", "%FSLAX24Y24*%%MOIN*%" + square, "draw without an aperture"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(fenrik::test::caseName(c.name));
        const PcbFabricationFile file = pcbtest::read(c.text);
        EXPECT_EQ(file.layers.at(0).unsupportedConstructs, std::vector<std::string>{c.construct});
        EXPECT_NEAR(shapesArea(buildLayerShapes(file)), 0.0, 1e-9);
    }
}

namespace {

// Area of the band |y| <= h of a disc of radius r.
double discBand(double r, double h)
{
    return 2.0 * (h * std::sqrt(r * r - h * h) + r * r * std::asin(h / r));
}

} // namespace

TEST(GerberShapes, NonCircularAperturesSweepTheirOutline)
{
    const AreaCase cases[] = {
        // Along an axis a rectangle sweeps a rectangle: square ends, not round ones.
        {"rectangle along x", gerber("%ADD10R,1X2*%", "D10*X0Y0D02*X10000000Y0D01*"), 22.0, 3e-4},
        // Diagonally it sweeps a hexagon: the square plus the length times its width across
        // the direction (0.8 + 0.6).
        {"rectangle diagonally", gerber("%ADD10R,1X1*%", "D10*X0Y0D02*X3000000Y4000000D01*"),
         1.0 + 5.0 * 1.4, 3e-4},
        // A macro aperture sweeps its shape, never a width taken from its primitive code.
        {"macro square", gerber("%AMSQ*21,1,1,1,0,0,0*%%ADD10SQ*%", "D10*X0Y0D02*X10000000Y0D01*"),
         11.0, 3e-4},
        // Two squares apart: each sweeps its own band.
        {"macro of two squares",
         gerber("%AMTWO*21,1,1,1,-2,0,0*21,1,1,1,2,0,0*%%ADD10TWO*%",
                "D10*X0Y0D02*X0Y10000000D01*"),
         22.0, 3e-4},
        {"obround along its length", gerber("%ADD10O,2X1*%", "D10*X0Y0D02*X5000000Y0D01*"),
         5.0 + 1.0 + kPi / 4.0, 0.002},
        // A hole belongs to flashes: the draw sweeps the whole rectangle.
        {"holed rectangle", gerber("%ADD10R,1X1X0.5*%", "D10*X0Y0D02*X10000000Y0D01*"), 11.0, 3e-4},
    };
    for (const AreaCase &c : cases) {
        SCOPED_TRACE(fenrik::test::caseName(c.name));
        EXPECT_NEAR(area(c.text), c.area, c.tolerance);
    }
}

TEST(GerberShapes, ApertureHolesAreCut)
{
    const AreaCase cases[] = {
        {"circle", gerber("%ADD10C,1X0.5*%", "D10*X0Y0D03*"), kPi * (0.25 - 0.0625), 0.004},
        {"rectangle", gerber("%ADD10R,2X1X0.5*%", "D10*X0Y0D03*"), 2.0 - kPi * 0.0625, 0.002},
        {"obround", gerber("%ADD10O,2X1X0.5*%", "D10*X0Y0D03*"), 1.0 + kPi * (0.25 - 0.0625),
         0.004},
        {"polygon", gerber("%ADD10P,1X4X0X0.5*%", "D10*X0Y0D03*"), 0.5 - kPi * 0.0625, 0.002},
        // The hole belongs to the flash: a draw is a plain round stroke.
        {"draw with a holed circle", gerber("%ADD10C,0.5X0.3*%", "D10*X0Y0D02*X10000000Y0D01*"),
         10.0 * 0.5 + kPi * 0.0625, 0.002},
        // Copper flashed over the hole of another flash fills it.
        {"flash over a hole", gerber("%ADD10C,1X0.5*%%ADD11C,0.6*%", "D10*X0Y0D03*D11*X0Y0D03*"),
         kPi * 0.25, 0.004},
    };
    for (const AreaCase &c : cases) {
        SCOPED_TRACE(fenrik::test::caseName(c.name));
        EXPECT_NEAR(area(c.text), c.area, c.tolerance);
    }
}

TEST(GerberShapes, MacroPrimitivesExposureAndArithmeticAreDrawn)
{
    const double thermal = kPi * (0.25 - 0.16) - 2.0 * (discBand(0.5, 0.05) - discBand(0.4, 0.05));
    const AreaCase cases[] = {
        {"thermal", gerber("%AMT*7,0,0,1,0.8,0.1,0*%%ADD10T*%", "D10*X0Y0D03*"), thermal, 0.002},
        // Rotation turns the gaps but keeps the area.
        {"rotated thermal", gerber("%AMT*7,0,0,1,0.8,0.1,45*%%ADD10T*%", "D10*X0Y0D03*"), thermal,
         0.002},
        {"polygon", gerber("%AMP*5,1,6,0,0,1,0*%%ADD10P*%", "D10*X0Y0D03*"),
         3.0 * std::sqrt(3.0) / 2.0 * 0.25, 3e-4},
        {"exposure off cuts", gerber("%AMOFF*1,1,2,0,0*1,0,1,0,0*%%ADD10OFF*%", "D10*X0Y0D03*"),
         kPi * 0.75, 0.005},
        {"exposure off alone draws nothing",
         gerber("%AMOFF*1,0,1,0,0*%%ADD10OFF*%", "D10*X0Y0D03*"), 0.0, 1e-9},
        {"lower-left line", gerber("%AMLL*22,1,2,1,0,0,0*%%ADD10LL*%", "D10*X0Y0D03*"), 2.0, 3e-4},
        {"old vector line", gerber("%AMV*2,1,1,0,0,4,0,0*%%ADD10V*%", "D10*X0Y0D03*"), 4.0, 3e-4},
        // Two rings of 0.1 at radii 1 and 0.8, no cross hair.
        {"moire rings", gerber("%AMM*6,0,0,2,0.1,0.1,2,0,0,0*%%ADD10M*%", "D10*X0Y0D03*"),
         kPi * (1.0 - 0.81 + 0.64 - 0.49), 0.006},
        // A 2 by 1 outline whose last vertex does not repeat the start: it closes back to
        // the start, as gerbv draws it, and keeps all four corners.
        {"outline left open", gerber("%AMO*4,1,3,0,0,0,1,2,1,2,0,0*%%ADD10O*%", "D10*X0Y0D03*"),
         2.0, 1e-9},
        {"outline closed", gerber("%AMO*4,1,4,0,0,0,1,2,1,2,0,0,0,0*%%ADD10O*%", "D10*X0Y0D03*"),
         2.0, 1e-9},
        // $3 = 2 x $1 = 3 and ($2 + 1) / 2 = 1.
        {"variables and arithmetic",
         gerber("%AMV*$3=$1x2*21,1,$3,($2+1)/2,0,0,0*%%ADD10V,1.5X1*%", "D10*X0Y0D03*"), 3.0, 3e-4},
        // Arithmetic past the range of a file's numbers leaves that primitive out.
        {"primitive beyond the range",
         gerber("%AMB*1,1,1,0,0*1,1,99999x99999,0,0*%%ADD10B*%", "D10*X0Y0D03*"), kPi * 0.25,
         0.005},
    };
    for (const AreaCase &c : cases) {
        SCOPED_TRACE(fenrik::test::caseName(c.name));
        const PcbFabricationFile file = pcbtest::read(c.text);
        EXPECT_TRUE(file.layers.at(0).unsupportedConstructs.empty());
        EXPECT_NEAR(shapesArea(buildLayerShapes(file)), c.area, c.tolerance);
    }
}

TEST(GerberShapes, StepAndRepeatDrawsEveryCopy)
{
    // A 1 mm disc repeated 2 by 3, 5 mm apart across and 4 mm up; the block closes before
    // the last flash, which is drawn once.
    const std::string text = gerber("%ADD10C,1*%", "%SRX2Y3I5.0J4.0*%D10*X0Y0D03*%SR*%"
                                                   "X20000000Y0D03*");
    const PcbFabricationFile file = pcbtest::read(text);
    EXPECT_TRUE(file.layers.at(0).unsupportedConstructs.empty());
    const std::vector<FabricationShape> shapes = buildLayerShapes(file);
    EXPECT_NEAR(shapesArea(shapes), 7.0 * kPi / 4.0, 0.02);
    float maxY = 0.0f;
    for (const FabricationShape &shape : shapes)
        for (const ShapePoint &p : shape.points)
            maxY = std::max(maxY, p.y);
    EXPECT_NEAR(maxY, 8.5f, 1e-3f);
}

TEST(GerberShapes, StepAndRepeatWithoutAStepDrawsOneCopy)
{
    // A pad and a track from it. Copies a zero step lays on one another add nothing to the
    // image; along a stepped axis (10 mm, past the block's 5 mm) each copy is drawn.
    const std::string apertures = "%ADD10C,0.5*%%ADD11R,1X0.5*%";
    const std::string block = "D11*X0Y0D03*D10*X4000000Y3000000D01*%SR*%";
    GerberGeometryBuilder builder;
    const PcbFabricationFile single = pcbtest::read(gerber(apertures, block));
    const double singleArea = shapesArea(buildLayerShapes(single, builder));
    const std::size_t singleShapes = builder.shapes().size();
    ASSERT_GT(singleArea, 0.0);
    struct Case
    {
        const char *repeat;
        int copies;
    };
    const Case cases[] = {
        {"%SRX6Y6*%", 1},        {"%SRX6Y6I0J0*%", 1},       {"%SRX3Y6I10.0J0*%", 3},
        {"%SRX6Y2I0J10.0*%", 2}, {"%SRX2Y3I10.0J10.0*%", 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.repeat);
        const PcbFabricationFile file = pcbtest::read(gerber(apertures, c.repeat + block));
        EXPECT_TRUE(file.layers.at(0).unsupportedConstructs.empty());
        EXPECT_NEAR(shapesArea(buildLayerShapes(file, builder)), c.copies * singleArea, 1e-3);
        EXPECT_EQ(builder.shapes().size(), c.copies * singleShapes);
    }

    // A file that stacked 36 by 36 copies of a wide track ran the merge for minutes: its
    // replay with one copy makes under a thousand points, with all of them over ten thousand.
    PcbFabricationFile stacked;
    ASSERT_TRUE(readPcbFabricationFile(
        stacked,
        fenrik::test::testDataPath(QStringLiteral("fuzz/gerber_reader/stacked_step_repeat.gbr"))));
    builder.setPointBudget(2000);
    EXPECT_NO_THROW(buildLayerShapes(stacked, builder));
}

namespace {

// Whether the rings are alike: the same number of points, each within a micrometre of a
// point of the other.
bool sameRing(const FabricationShape &a, const FabricationShape &b)
{
    return a.clear == b.clear && a.points.size() == b.points.size() &&
           std::all_of(a.points.begin(), a.points.end(), [&](const ShapePoint &p) {
               return std::any_of(b.points.begin(), b.points.end(), [&](const ShapePoint &q) {
                   return std::hypot(p.x - q.x, p.y - q.y) < 1e-3;
               });
           });
}

// Every shape of a alike one of b, and as many of each.
void expectSameShapes(const std::vector<FabricationShape> &a,
                      const std::vector<FabricationShape> &b)
{
    ASSERT_EQ(a.size(), b.size());
    EXPECT_NEAR(shapesArea(a), shapesArea(b), 1e-9);
    for (std::size_t s = 0; s < a.size(); ++s)
        EXPECT_TRUE(
            std::any_of(b.begin(), b.end(),
                        [&](const FabricationShape &other) { return sameRing(a[s], other); }))
            << "shape " << s;
}

} // namespace

TEST(GerberShapes, CopiesStackedOnOneSpotMergeLikeOneCopy)
{
    // Copies of a pad and of a circle crossing it, all flashed on the same two spots, with a
    // pad of their own among each, and maybe a hole cut after and the circles again: one union over
    // every copy ran for minutes, and whatever way the merge takes, they come out as one copy of
    // each. Cut out of a wide pad, with a long stroke among them that widens their bounds, the
    // copies took as long.
    const std::string apertures =
        "%ADD10R,2X1*%%ADD11C,1*%%ADD12R,0.4X0.4*%%ADD13C,0.2*%%ADD14R,12X12*%";
    const auto body = [](int copies, bool hole, bool cut) {
        // Each of the two pads of their own amid the copies and after them, sticking out of
        // their edge.
        std::string text;
        if (cut)
            text += "D14*X500000Y0D03*%LPC*%D13*X-5000000Y0D02*X5000000Y0D01*";
        const auto copiesWith = [&](const char *copy, const char *own) {
            for (int k = 0; k < copies; ++k)
                text += (k == copies / 2 ? std::string(own) : std::string()) + copy;
            text += own;
        };
        copiesWith("D10*X0Y0D03*", "D12*X0Y450000D03*");
        copiesWith("D11*X1000000Y0D03*", "D12*X1500000Y0D03*");
        // The hole, and the circle's copies over again after it.
        if (hole) {
            text += "%LPC*%D13*X-500000Y0D03*%LPD*%";
            copiesWith("D11*X1000000Y0D03*", "D12*X1500000Y0D03*");
        }
        return text;
    };
    struct Case
    {
        int copies;
        bool hole;
        bool clusters;
        bool cut;
    };
    const Case cases[] = {{300, false, true, false},  {300, true, true, false},
                          {300, false, false, false}, {300, true, false, false},
                          {1000, false, true, false}, {1000, true, false, false},
                          {300, false, true, true},   {300, false, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.copies << (c.hole ? " hole" : "") << (c.clusters ? "" : " one set")
                     << (c.cut ? " cut out" : ""));
        GerberGeometryBuilder builder;
        builder.setMergeClusters(c.clusters);
        const std::vector<FabricationShape> one =
            buildLayerShapes(pcbtest::read(gerber(apertures, body(1, c.hole, c.cut))), builder);
        ASSERT_EQ(one.size(), c.hole || c.cut ? 2u : 1u);
        expectSameShapes(
            buildLayerShapes(pcbtest::read(gerber(apertures, body(c.copies, c.hole, c.cut))),
                             builder),
            one);
    }

    // The seed of a thousand copies of each, as a file.
    PcbFabricationFile stacked;
    ASSERT_TRUE(readPcbFabricationFile(stacked, fenrik::test::testDataPath(QStringLiteral(
                                                    "fuzz/gerber_reader/stacked_flashes.gbr"))));
    GerberGeometryBuilder builder;
    const std::vector<FabricationShape> shapes = buildLayerShapes(stacked, builder);
    ASSERT_EQ(shapes.size(), 1u);
    // The pad's 2 by 1 and the circle's half outside it.
    EXPECT_NEAR(shapesArea(shapes), 2.0 + kPi / 8.0, 2e-3);
}

namespace {

// Records progress and asks to stop once it has seen the given number of reports (never when
// negative), or once it has been told a fraction of at least stopAt.
class StoppingContext : public JobContext
{
public:
    explicit StoppingContext(int stopAfter, double stopAt = 2.0)
        : stopAfter_(stopAfter), stopAt_(stopAt)
    {
    }
    bool cancelled() const override
    {
        return (stopAfter_ >= 0 && int(reports.size()) >= stopAfter_) ||
               (!reports.empty() && reports.back() >= stopAt_);
    }
    void progress(double fraction, const QString & = QString()) override
    {
        reports.push_back(fraction);
    }
    std::vector<double> reports;

private:
    int stopAfter_;
    double stopAt_;
};

} // namespace

TEST(GerberShapes, BuildReportsProgressAndStopsWhenCancelled)
{
    std::string body = "D10*";
    for (int k = 0; k < 10000; ++k)
        body += "X" + std::to_string(k % 100 * 2000000) + "Y" + std::to_string(k / 100 * 2000000) +
                "D03*";
    const PcbFabricationFile file = pcbtest::read(gerber("%ADD10C,1*%", body));

    StoppingContext watching(-1);
    GerberGeometryBuilder builder;
    EXPECT_NEAR(shapesArea(buildLayerShapes(file, builder, &watching)), 10000 * kPi / 4.0, 40.0);
    ASSERT_GE(watching.reports.size(), 3u);
    EXPECT_TRUE(std::is_sorted(watching.reports.begin(), watching.reports.end()));
    EXPECT_GE(watching.reports.front(), 0.0);
    EXPECT_LE(watching.reports.back(), 1.0);

    StoppingContext stopping(1);
    EXPECT_THROW(buildLayerShapes(file, builder, &stopping), JobCancelled);
    EXPECT_EQ(stopping.reports.size(), 1u);
}

namespace {

constexpr int kSteppedDiscPoints = 4000;

// A disc whose rim steps between radius 10 and 9.5 at every point (many local minima, the
// shape that made one merge quadratic), a hole cut through its middle, a track across the
// rim and a pad of its own.
PcbFabricationFile steppedDisc()
{
    constexpr int kPoints = kSteppedDiscPoints;
    std::string body = "G36*";
    for (int k = 0; k <= kPoints; ++k) {
        const double a = 2.0 * kPi * (k % kPoints) / kPoints;
        const double r = k % 2 ? 10.0 : 9.5;
        body += "X" + std::to_string(std::llround(r * std::cos(a) * 1e6)) + "Y" +
                std::to_string(std::llround(r * std::sin(a) * 1e6)) + (k == 0 ? "D02*" : "D01*");
    }
    body += "G37*%LPC*%D11*X0Y0D03*%LPD*%D10*X-15000000Y1000000D02*X15000000Y1000000D01*"
            "D11*X30000000Y0D03*";
    return pcbtest::read(gerber("%ADD10C,0.5*%%ADD11R,4X4*%", body));
}

} // namespace

TEST(GerberShapes, LargeMergesInSlabsGiveTheSameCopper)
{
    // The stepped disc merged whole and in slabs of a few hundred points.
    constexpr int kPoints = kSteppedDiscPoints;
    const PcbFabricationFile file = steppedDisc();
    const double disc = kPoints * 0.5 * 10.0 * 9.5 * std::sin(2.0 * kPi / kPoints);
    GerberGeometryBuilder whole;
    whole.setMergeSlabPoints(std::size_t(1) << 30);
    const std::vector<FabricationShape> reference = buildLayerShapes(file, whole);
    const double referenceArea = shapesArea(reference);
    // The disc less its hole plus the pad, and the track where it runs outside the disc.
    EXPECT_GT(referenceArea, disc);
    EXPECT_LT(referenceArea, disc + 16.0);
    GerberGeometryBuilder slabbed;
    // Cells of 60 points: the disc is cut into its parts per cell.
    slabbed.setMergeSlabPoints(60);
    slabbed.setMergeTileCrossing(0.0);
    const std::vector<FabricationShape> pieces = buildLayerShapes(file, slabbed);
    EXPECT_NEAR(shapesArea(pieces), referenceArea, 1e-3);
    // Joined again: the disc with its hole and the pad, no seams along the cuts.
    EXPECT_EQ(pieces.size(), reference.size());
}

TEST(GerberShapes, ATiledMergeStopsInEveryStageWhenCancelled)
{
    // The stepped disc on cells of 60 points: the merge's stages (row cuts, cells, joins)
    // run on the workers and the calling thread, which checks in between its own tasks.
    const PcbFabricationFile file = steppedDisc();
    GerberGeometryBuilder builder;
    builder.setMergeSlabPoints(60);
    builder.setMergeTileCrossing(0.0);
    StoppingContext watching(-1);
    const double area = shapesArea(buildLayerShapes(file, builder, &watching));
    std::vector<double> fractions = watching.reports;
    fractions.erase(std::unique(fractions.begin(), fractions.end()), fractions.end());
    // Some of the checks fall in the cells' stage (at its start at least: on a loaded machine
    // the workers may take every cell before this thread does).
    ASSERT_TRUE(std::any_of(fractions.begin(), fractions.end(),
                            [](double f) { return f >= 0.6 && f < 0.85; }));
    // Every stage up to the last joins checks again after a cancel, and stops there.
    for (double at : fractions) {
        if (at >= 0.9)
            break;
        SCOPED_TRACE(at);
        StoppingContext stopping(-1, at);
        EXPECT_THROW(buildLayerShapes(file, builder, &stopping), JobCancelled);
        ASSERT_FALSE(stopping.reports.empty());
        EXPECT_GE(stopping.reports.back(), at);
        EXPECT_TRUE(std::all_of(stopping.reports.begin(), stopping.reports.end() - 1,
                                [at](double f) { return f < at; }));
    }
    // A cancelled build leaves the builder as good as new.
    EXPECT_EQ(shapesArea(buildLayerShapes(file, builder)), area);
}
