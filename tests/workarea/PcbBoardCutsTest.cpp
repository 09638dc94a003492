// Boards cut as the pages plan them, judged by the programs written to disk against gerbv's
// raster of the same files and against the drawn geometry: a copper pour with clearance rings
// round a row of pads, written the way KiCad writes a pour (one region whose outline runs in to
// each ring and back), leaves every pad on an island of its own; no cut of the isolation comes
// nearer to the copper than the tool's edge once the program's rounding is counted.

#include "BoardProgramsFixture.h"
#include "RasterGrid.h"
#include "SweptRaster.h"

#include "../gcode/GcodeInterpreter.h"

#include <project/ProjectManager.h>
#include <support/GerbvRaster.h>
#include <support/KicadPlot.h>

#include <pcb/GerberGeometryBuilder.h>
#include <pcb/PcbFabricationFile.h>
#include <pcb/PcbFabricationReader.h>
#include <toolpath/fitting/ArcGeometry.h>

#include <boost/geometry/algorithms/distance.hpp>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>

#include <sys/resource.h>

namespace controllertest {
namespace {

namespace bg = boost::geometry;
using fenrik::test::bgref::Point;
using fenrik::test::bgref::Polygon;

// A row of oblong pads (2.4 x 1.6 mm, as a DIP footprint's) in a pour on a 30 x 20 mm board,
// the pour kept 0.508 mm off them: the pads' rings run into one another, so the pour has one
// hole round the whole row.
struct PourBoard
{
    std::vector<glm::dvec2> pads;
    double padHalfLength = 0.4; // the centre line's half length along x
    double padRadius = 0.8;
    double clearance = 0.508;
    glm::dvec2 low{2.0, 2.0}, high{28.0, 18.0}; // the pour's box
    double slit = 0.0; // a slit of this width 3 mm down into the pour from its top at x 6
    std::vector<fenrik::test::bgref::Line> holes; // clockwise, from the lowest point

    explicit PourBoard(int columns = 1, double keepOff = 0.508) : clearance(keepOff)
    {
        high.x = 14.0 + 6.0 * columns;
        for (int c = 0; c < columns; ++c) {
            std::vector<glm::dvec2> row;
            for (int k = 0; k < 5; ++k)
                row.emplace_back(15.0 + 6.0 * c, 5.0 + 2.54 * k);
            addRow(row);
        }
    }
    void addRow(const std::vector<glm::dvec2> &row)
    {
        pads.insert(pads.end(), row.begin(), row.end());
        fenrik::test::bgref::Region oblongs;
        for (const glm::dvec2 &pad : row) {
            Polygon oblong;
            for (int k = 0; k <= 64; ++k) {
                const double a = M_PI / 2 - 2 * M_PI * double(k % 64) / 64;
                const double end = std::cos(a) >= 0 ? padHalfLength : -padHalfLength;
                oblong.outer().emplace_back(pad.x + end + padRadius * std::cos(a),
                                            pad.y + padRadius * std::sin(a));
            }
            bg::correct(oblong);
            oblongs.push_back(oblong);
        }
        fenrik::test::bgref::Region rings;
        fenrik::test::bgref::buffer(oblongs, rings, clearance, 64);
        EXPECT_EQ(rings.size(), 1u) << "the pads' rings do not meet";
        const auto &ring = rings.front().outer();
        std::size_t first = 0;
        for (std::size_t i = 0; i + 1 < ring.size(); ++i)
            if (ring[i].y() < ring[first].y() - 1e-9)
                first = i;
        fenrik::test::bgref::Line hole;
        for (std::size_t i = 0; i + 1 < ring.size(); ++i)
            hole.push_back(ring[(first + i) % (ring.size() - 1)]);
        hole.push_back(hole.front());
        holes.push_back(hole);
    }
    // The pour as one region, as KiCad writes it: its outline runs along its foot and, below
    // each hole, in to the hole's lowest point, round the hole and back out along the same line.
    QByteArray gerber() const
    {
        QByteArray text = "%FSLAX46Y46*%\n%MOMM*%\n%LPD*%\n%ADD10O,2.4X1.6*%\nG36*\n";
        const auto at = [](double x, double y, const char *op) {
            return QStringLiteral("X%1Y%2%3*\n")
                .arg(std::llround(x * 1e6))
                .arg(std::llround(y * 1e6))
                .arg(op)
                .toLatin1();
        };
        text += at(low.x, low.y, "D02");
        for (const fenrik::test::bgref::Line &hole : holes) {
            const double bridge = hole.front().x();
            text += at(bridge, low.y, "D01");
            for (const Point &p : hole)
                text += at(p.x(), p.y(), "D01");
            text += at(bridge, low.y, "D01");
        }
        text += at(high.x, low.y, "D01") + at(high.x, high.y, "D01");
        if (slit > 0.0)
            text += at(6.0 + slit / 2, high.y, "D01") + at(6.0 + slit / 2, high.y - 3.0, "D01") +
                    at(6.0 - slit / 2, high.y - 3.0, "D01") + at(6.0 - slit / 2, high.y, "D01");
        text += at(low.x, high.y, "D01") + at(low.x, low.y, "D01") + "G37*\nD10*\n";
        for (const glm::dvec2 &pad : pads)
            text += at(pad.x, pad.y, "D03");
        return text + "M02*\n";
    }
    // The pour with its hole, for Boost.Geometry.
    Polygon pour() const
    {
        Polygon polygon;
        for (const glm::dvec2 &c :
             {low, glm::dvec2(high.x, low.y), high, glm::dvec2(low.x, high.y)})
            polygon.outer().emplace_back(c.x, c.y);
        polygon.outer().emplace_back(low.x, low.y);
        for (const fenrik::test::bgref::Line &hole : holes)
            polygon.inners().emplace_back(hole.begin(), hole.end());
        bg::correct(polygon);
        return polygon;
    }
    // How far p lies outside the copper as drawn (negative inside a pad, 0 in the pour).
    double clearanceAt(const glm::dvec2 &p, const Polygon &pour) const
    {
        double nearest = bg::distance(Point(p.x, p.y), pour);
        for (const glm::dvec2 &pad : pads) {
            const double x = std::clamp(p.x, pad.x - padHalfLength, pad.x + padHalfLength);
            nearest = std::min(nearest, glm::length(p - glm::dvec2(x, pad.y)) - padRadius);
        }
        return nearest;
    }
};

class PcbBoardCuts : public PcbBoardPrograms
{
protected:
    // Each tool's discs along its cuts near the window painted over gerbv's raster of it, the
    // engraving bit's as wide as it cuts at the copper's depth; none when gerbv cannot draw it.
    std::optional<SweptRaster> sweptByTools(const Program &program, const QStringList &ids,
                                            const QString &copper,
                                            const fenrik::test::RasterWindow &window, double turned,
                                            QString *error);
    // The copper of the side machined with these tools alone, the first the strategy's tool.
    void copperTools(int side, const QStringList &ids)
    {
        for (PcbLayerStrategy &s : manager->projectData().pcbProject.layerStrategies)
            if (s.layerType == PcbLayerType::Copper && int(s.executionSide) == side) {
                s.toolId = ids.front();
                s.parameters.insert(QStringLiteral("copperToolIds"),
                                    QJsonArray::fromStringList(ids));
            }
    }
};

// The engraving bit's half cut at the copper's 0.05 mm depth.
const double kEngravingRadius = (0.1 + 2 * 0.05 * std::tan(10.0 * M_PI / 180.0)) / 2;

std::optional<SweptRaster> PcbBoardCuts::sweptByTools(const Program &program,
                                                      const QStringList &ids, const QString &copper,
                                                      const fenrik::test::RasterWindow &window,
                                                      double turned, QString *error)
{
    // One raster of the copper; each tool's discs are painted over it.
    std::optional<SweptRaster> raster = gerbvCopper(copper, window, 2000, error);
    if (!raster)
        return std::nullopt;
    for (const QString &id : ids) {
        Tool tool;
        if (!library.findTool(id, tool)) {
            ADD_FAILURE() << "no tool " << id.toStdString();
            return std::nullopt;
        }
        const double radius = tool.getToolType() == PcbToolType::Engraving ? kEngravingRadius
                                                                           : tool.getDiameter() / 2;
        sweepDiscs(*raster,
                   samplesNear(cutsBelowTop(program.text, turned, tool.getToolNumber()), 0.005,
                               window, 1.0),
                   radius);
    }
    return raster;
}

// The discs painted row by row mark just the pixels whose centres lie within the radius of a
// cut, as testing every pixel does: at the window's edges, off the window and for discs smaller
// than a pixel too.
TEST(SweptRasterDiscs, MarkThePixelsWithinTheRadiusOfEachCut)
{
    SweptRaster raster;
    raster.window = {-1.0, 2.0, 4.0, 5.5};
    raster.pixel = 0.0127;
    const int width = int(std::lround(5.0 / raster.pixel)), height = int(3.5 / raster.pixel);
    raster.copper = {width, height, std::vector<char>(std::size_t(width) * height, 0)};
    raster.swept = raster.copper;
    const std::vector<glm::dvec2> cuts{{0.0, 3.0},       {-1.2, 2.1},   {4.05, 5.45},
                                       {1.5464, 4.2236}, {3.9999, 2.0}, {-2.0, 3.0},
                                       {1.0, 7.0},       {2.2, 4.4},    {0.7, 5.5}};
    for (double radius : {0.004, 0.0063, 0.0588, 0.5, 1.1}) {
        SCOPED_TRACE(radius);
        std::fill(raster.swept.cells.begin(), raster.swept.cells.end(), char(0));
        sweepDiscs(raster, cuts, radius);
        long marked = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                bool within = false;
                for (const glm::dvec2 &c : cuts)
                    within = within || glm::length(raster.centreOf(x, y) - c) <= radius;
                ASSERT_EQ(raster.swept.at(x, y) != 0, within) << "pixel " << x << ", " << y;
                marked += within ? 1 : 0;
            }
        EXPECT_GT(marked, 0);
    }
}

struct PourCase
{
    const char *name;
    bool bottom;   // the pour on the Bottom of a two-sided board, else a one-sided Top
    int columns;   // rows of pads side by side
    bool withCorn; // the 1 mm corn bit first, as the copper card recommends
};

class PcbPourClearance : public PcbBoardCuts, public ::testing::WithParamInterface<PourCase>
{
};

// Each pad of the row stays on an island of its own in gerbv's raster once the isolation's
// discs are painted over it, and no disc reaches the copper. Before, the pocket of the ring
// around each pad cut only its left half, the side the pour's outline comes in from, and
// every pad stayed joined to the pour on its right.
TEST_P(PcbPourClearance, EveryPadIsPartedFromThePourAllRound)
{
    const PourCase &c = GetParam();
    const PourBoard board(c.columns);
    const double width = board.high.x + 2.0;
    const QString copper = write(c.bottom ? "pour-B_Cu.gbr" : "pour-F_Cu.gbr", board.gerber());
    const QString edge =
        write("pour-Edge_Cuts.gbr", edgeGerber({{0, 0}, {width, 0}, {width, 20}, {0, 20}}));
    QStringList files{copper, edge};
    if (c.bottom)
        files << write("pour-F_Cu.gbr", padsGerber({{6, 10}, {24, 10}}));
    ASSERT_TRUE(workflow->importFiles(files));
    planBoard();
    const int side = c.bottom ? 2 : 1;
    copperTools(side, c.withCorn ? QStringList{QStringLiteral("corn-1.0"), QStringLiteral("E-1")}
                                 : QStringList{QStringLiteral("E-1")});
    const std::vector<Program> programs = generateAndExport();
    const Program *program = programOf(programs, side, PathType::kPocket2D);
    ASSERT_TRUE(program);
    expectMachineTakes(*program);
    const double turned = c.bottom ? frameX(1) - frameX(0) : 0.0;
    // Each tool's discs: the engraving bit's, and the corn bit's (tool 21) 1 mm ones.
    const std::vector<glm::dvec2> cuts = samples(cutsBelowTop(program->text, turned, 30), 0.005);
    ASSERT_FALSE(cuts.empty());
    QString error;
    std::optional<SweptRaster> raster =
        sweepOverGerbv(copper, {0.5, 0.5, width - 0.5, 19.5}, cuts, kEngravingRadius, 2000, &error);
    if (!raster)
        GTEST_SKIP() << "gerbv cannot raster the copper here: " << error.toStdString();
    if (c.withCorn) {
        const std::vector<glm::dvec2> corn = samples(cutsBelowTop(program->text, turned, 21), 0.01);
        EXPECT_FALSE(corn.empty()) << "the corn bit clears nothing";
        sweepDiscs(*raster, corn, 0.5);
    }
    EXPECT_EQ(raster->copperCut(), 0);
    const std::vector<int> pieces = raster->pieces();
    const int pour = pieces[raster->indexOf({5.0, 5.0})];
    for (const glm::dvec2 &pad : board.pads) {
        EXPECT_NE(pieces[raster->indexOf(pad)], pour)
            << "the pad at " << pad.x << ", " << pad.y << " stays joined to the pour";
        // Both halves of its ring are cut through.
        for (double half : {-1.0, 1.0}) {
            const glm::dvec2 across =
                pad + glm::dvec2(half * (board.padHalfLength + board.padRadius + 0.254), 0.0);
            EXPECT_TRUE(raster->swept.cells[raster->indexOf(across)])
                << "the ring round " << pad.x << ", " << pad.y << " is uncut at x " << across.x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sides, PcbPourClearance,
                         ::testing::Values(PourCase{"OneSidedTop", false, 1, false},
                                           PourCase{"TwoSidedBottom", true, 1, false},
                                           PourCase{"ManyRowsTop", false, 8, false},
                                           PourCase{"TwoSidedBottomCornFirst", true, 1, true},
                                           PourCase{"OneSidedTopCornFirst", false, 1, true}),
                         [](const auto &info) { return std::string(info.param.name); });

struct MarginCase
{
    const char *name;
    const char *tool;
    double radius;  // its half cut at the copper's depth
    double keepOff; // the pour's clearance
};

class PcbIsolationMargin : public PcbBoardCuts, public ::testing::WithParamInterface<MarginCase>
{
};

// Every point the written isolation cuts along keeps the tool's edge off the copper as the
// Gerber draws it, after the program's rounding to 0.01 mm. Before, the pocket ran at the bare
// radius and the rounding put cuts up to 6 micrometres into pads and the pour.
TEST_P(PcbIsolationMargin, TheWrittenIsolationKeepsTheToolEdgeOffTheCopper)
{
    const MarginCase &c = GetParam();
    const PourBoard board(1, c.keepOff);
    const QString copper = write("margin-F_Cu.gbr", board.gerber());
    const QString edge =
        write("margin-Edge_Cuts.gbr", edgeGerber({{0, 0}, {30, 0}, {30, 20}, {0, 20}}));
    ASSERT_TRUE(workflow->importFiles({copper, edge}));
    planBoard();
    copperTools(1, {QString::fromLatin1(c.tool)});
    const std::vector<Program> programs = generateAndExport();
    const Program *program = programOf(programs, 1, PathType::kPocket2D);
    ASSERT_TRUE(program);
    const Polygon pour = board.pour();
    double nearest = 1e9;
    glm::dvec2 where(0.0);
    for (const glm::dvec2 &p : samples(cutsBelowTop(program->text, 0.0), 0.01)) {
        const double d = board.clearanceAt(p, pour);
        if (d < nearest) {
            nearest = d;
            where = p;
        }
    }
    EXPECT_GE(nearest, c.radius) << "the tool's edge is " << (c.radius - nearest) * 1000.0
                                 << " micrometres into the copper at " << where.x << ", "
                                 << where.y;
}

INSTANTIATE_TEST_SUITE_P(Tools, PcbIsolationMargin,
                         ::testing::Values(MarginCase{"EngravingBit", "E-1", kEngravingRadius,
                                                      0.508},
                                           MarginCase{"FlatMill", "tool-40", 0.25, 0.8}),
                         [](const auto &info) { return std::string(info.param.name); });

// What a bit of the radius leaves uncut of what it can reach in the raster: the pixels within
// its radius of a place its centre fits, a pixel clear of gerbv's copper, that no disc covers.
struct WallLeft
{
    double widest = 0.0; // the farthest of them from the copper (mm)
    glm::dvec2 at{0.0};
    long pixels = 0;
    long reached = 0; // the pixels it can reach
};

// toCopper is the squared distance in pixels from each pixel to gerbv's copper; only pixels
// inside the box are judged (copper beyond the raster's window is not in it).
WallLeft wallLeft(const SweptRaster &raster, const std::vector<double> &toCopper, double radius,
                  const fenrik::test::RasterWindow &inside)
{
    const double fits = radius / raster.pixel + 1.0;
    raster::Grid centres{raster.copper.width, raster.copper.height,
                         std::vector<char>(raster.copper.cells.size(), 0)};
    for (std::size_t i = 0; i < centres.cells.size(); ++i)
        centres.cells[i] = toCopper[i] >= fits * fits;
    const std::vector<double> toCentre = raster::squaredDistances(centres);
    const double within = radius / raster.pixel;
    WallLeft out;
    for (int y = 0; y < raster.copper.height; ++y)
        for (int x = 0; x < raster.copper.width; ++x) {
            const glm::dvec2 c = raster.centreOf(x, y);
            if (c.x < inside.minX || c.x > inside.maxX || c.y < inside.minY || c.y > inside.maxY)
                continue;
            const std::size_t i =
                std::size_t(y) * std::size_t(raster.copper.width) + std::size_t(x);
            if (raster.copper.cells[i] || toCentre[i] > within * within)
                continue;
            ++out.reached;
            if (raster.swept.cells[i])
                continue;
            ++out.pixels;
            // From the pixel's centre to the copper's edge, half a pixel short of its centre.
            const double off = (std::sqrt(toCopper[i]) - 0.5) * raster.pixel;
            if (off > out.widest) {
                out.widest = off;
                out.at = c;
            }
        }
    return out;
}

// KiCad's demo board as its plotter writes it, its Bottom cut with the tools the copper card
// recommends: round the DIP pads at x 190.5 no disc reaches gerbv's copper, the copper gerbv
// draws in separate pieces stays apart once the discs are painted over it, and the clearance
// round each pad is cut on both sides. Before, a pour's hole merged from tiles came out partly
// filled, no cut entered the right half of those pads' clearance, and nine pads stayed joined
// to the pour.
TEST_F(PcbBoardCuts, KicadDemoBottomCopperIsIsolatedRoundItsDipPads)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gerbv")).isEmpty())
        GTEST_SKIP() << "gerbv is not installed";
    QString why;
    const auto plotted = fenrik::test::plotKicadLayers(
        fenrik::test::kicadPicProgrammer(),
        {QStringLiteral("B_Cu"), QStringLiteral("F_Cu"), QStringLiteral("Edge_Cuts")}, dir.path(),
        &why);
    if (!plotted)
        GTEST_SKIP() << why.toStdString();
    const QString copper = plotted->value(QStringLiteral("B_Cu"));
    ASSERT_TRUE(workflow->importFiles(plotted->values()));
    planBoard();
    // The Bottom's card analyses its copper once the Bottom is shown.
    ASSERT_TRUE(activatePcbSide(*ProjectManager::instance(), 2, controller));
    const PcbCopperToolRecommendation chosen =
        recommendCopperToolsForSide(*manager, 2, library.officialGroups, true, scene);
    ASSERT_TRUE(chosen.ok) << chosen.message.toStdString();
    ASSERT_TRUE(chosen.toolIds.contains(QStringLiteral("E-1")))
        << chosen.toolIds.join(' ').toStdString();
    copperTools(2, chosen.toolIds);
    const std::vector<Program> programs = generateAndExport();
    const Program *program = programOf(programs, 2, PathType::kPocket2D);
    ASSERT_TRUE(program);
    expectMachineTakes(*program);
    const double turned = frameX(1) - frameX(0);

    // The pads' column (ovals 2.8 x 1.6 mm, 0.508 mm clear of the pour) and a window round it.
    const std::vector<glm::dvec2> pads{
        {190.5, -91.44}, {190.5, -93.98}, {190.5, -96.52}, {190.5, -99.06}};
    const double padHalfWidth = 1.4;
    const fenrik::test::RasterWindow window{186.0, -102.0, 195.0, -88.0};
    // Each recommended tool's discs over gerbv's raster: the engraving bit's and the corn bit's.
    QString error;
    const std::optional<SweptRaster> raster =
        sweptByTools(*program, chosen.toolIds, copper, window, turned, &error);
    if (!raster && !error.isEmpty())
        GTEST_SKIP() << "gerbv cannot raster the copper here: " << error.toStdString();
    ASSERT_TRUE(raster);
    EXPECT_EQ(raster->copperCut(), 0);
    // The bit cuts out to the copper wherever it reaches, within a pixel and the hundredth a
    // program keeps to its drawing: its rings keep no wider a radius than it cuts.
    const WallLeft wall =
        wallLeft(*raster, raster::squaredDistances(raster->copper), kEngravingRadius,
                 {window.minX + 0.3, window.minY + 0.3, window.maxX - 0.3, window.maxY - 0.3});
    EXPECT_GT(wall.reached, 0);
    EXPECT_LE(wall.widest, raster->pixel + 2.0 * toolpath::kArcPathTolerance)
        << "a wall of " << wall.widest * 1000.0 << " micrometres is left on the copper at "
        << wall.at.x << ", " << wall.at.y << " (" << wall.pixels << " pixels)";

    // Every piece of what the tools leave holds copper of one of gerbv's pieces at most.
    int nets = 0;
    const std::map<std::pair<int, int>, glm::dvec2> shorted = joinedPieces(*raster, nets);
    const std::vector<int> left = raster->pieces();
    EXPECT_GT(nets, int(pads.size()));
    for (const auto &[pair, at] : shorted)
        ADD_FAILURE() << "copper pieces " << pair.first << " and " << pair.second << " of " << nets
                      << " are joined, one of them at " << at.x << ", " << at.y;
    for (const glm::dvec2 &pad : pads) {
        EXPECT_NE(left[raster->indexOf(pad)], left[raster->indexOf({187.0, -95.0})])
            << "the pad at " << pad.x << ", " << pad.y << " stays joined to the pour";
        for (double half : {-1.0, 1.0}) {
            const glm::dvec2 across = pad + glm::dvec2(half * (padHalfWidth + 0.254), 0.0);
            EXPECT_TRUE(raster->swept.cells[raster->indexOf(across)])
                << "the clearance round " << pad.x << ", " << pad.y << " is uncut at x "
                << across.x;
        }
    }
}

// The lowest height a program's cutting moves reach.
double lowestCut(const Program &program)
{
    double lowest = 1e9;
    for (const gcodetest::Move &m : gcodetest::interpret(program.text).moves)
        if (m.cuts())
            lowest = std::min(lowest, m.to.z);
    return lowest;
}

// The holes are drilled until the drill's full diameter leaves the board's underside, and the
// outline cut below it, on both sides of a two-sided board. Before, both stopped at the board's
// thickness: a 118 degree point left the hole's exit short of its diameter by the length of the
// cone, and the outline left a skin under the cut.
TEST_F(PcbBoardCuts, HolesAndOutlineCutThroughTheBoard)
{
    const QString top = write("through-F_Cu.gbr", padsGerber({{8, 8}, {22, 12}}));
    const QString edge =
        write("through-Edge_Cuts.gbr", edgeGerber({{0, 0}, {30, 0}, {30, 20}, {0, 20}}));
    // The Excellon file's tool is the hole's diameter.
    const QString holes = write("through-PTH.drl", holesExcellon({{8, 8}, {22, 12}}));
    const double hole = 0.8;
    const double board = manager->projectData().stStockInfo.height;
    ASSERT_TRUE(workflow->importFiles({top, edge, holes}));
    planBoard();
    for (PcbDrillGroup &g : manager->projectData().pcbProject.drillGroups)
        g.toolId = QStringLiteral("drill-0.8");
    const std::vector<Program> programs = generateAndExport();
    const Program *drill = programOf(programs, 1, PathType::kDrill2D);
    const Program *outline = programOf(programs, 1, PathType::kContour2D);
    ASSERT_TRUE(drill);
    ASSERT_TRUE(outline);
    expectMachineTakes(*drill);
    expectMachineTakes(*outline);
    // A 118 degree point reaches its full diameter this far above its tip.
    const double cone = hole / 2 / std::tan(59.0 * M_PI / 180.0);
    EXPECT_LT(lowestCut(*drill), -(board + cone)) << "the hole's exit is short of its diameter";
    EXPECT_LT(lowestCut(*outline), -board - 0.05) << "the outline leaves a skin";
    // And no deeper than the spoil board takes.
    EXPECT_GT(lowestCut(*drill), -(board + 2.0));
    EXPECT_GT(lowestCut(*outline), -(board + 2.0));
}

// A slot as wide as the corn bit that cuts it, of each kind an Excellon file has: one pass along
// the slot's centre line, end to end, through the board, where the file puts the slot. Before,
// each went to a Hole Pocket with the same mill, whose job generated nothing, and the export
// said the operation had no calculated toolpath.
TEST_F(PcbBoardCuts, ASlotAsWideAsItsMillIsCutAlongItsCentreLine)
{
    struct Slot
    {
        double width;
        glm::dvec2 a, b;
    };
    const std::vector<Slot> wanted{{1.0, {8, 6}, {14, 6}}, {1.5, {8, 14}, {20, 14}}};
    const QString top = write("slot-F_Cu.gbr", padsGerber({{24, 6}}));
    const QString edge =
        write("slot-Edge_Cuts.gbr", edgeGerber({{0, 0}, {30, 0}, {30, 20}, {0, 20}}));
    // A drilled slot (G85) of 1.0 mm and a routed one (M15 to M16) of 1.5 mm.
    const QString drill = write("slot-NPTH.drl", "M48\nMETRIC,TZ\nT1C1.0\nT2C1.5\n%\nT1\n"
                                                 "X8.0Y6.0G85X14.0Y6.0\nT2\nG00X8.0Y14.0\n"
                                                 "M15\nG01X20.0Y14.0\nM16\nG05\nM30\n");
    const double board = manager->projectData().stStockInfo.height;
    ASSERT_TRUE(workflow->importFiles({top, edge, drill}));
    planBoard();
    for (PcbDrillGroup &g : manager->projectData().pcbProject.drillGroups)
        g.toolId =
            g.nominalToolDiameterMm < 1.2 ? QStringLiteral("corn-1.0") : QStringLiteral("corn-1.5");
    const std::vector<Program> programs = generateAndExport();
    for (const Slot &slot : wanted) {
        SCOPED_TRACE(slot.width);
        // The program of the mill as wide as the slot.
        const int number = slot.width < 1.2 ? 21 : 22;
        const Program *cut = nullptr;
        for (const Program &p : programs)
            if (p.side == 1 && !p.name.contains("Outline") && !p.name.contains("Copper"))
                for (const auto &m : p.reading.moves)
                    if (m.tool == number && m.kind != gcodetest::rs274::Kind::Traverse)
                        cut = &p;
        ASSERT_TRUE(cut) << "no program cuts the slot";
        expectMachineTakes(*cut);
        fenrik::test::bgref::Line centre{{slot.a.x, slot.a.y}, {slot.b.x, slot.b.y}};
        double off = 0.0, toA = 1e9, toB = 1e9, lowest = 1e9;
        for (const gcodetest::Move &m : gcodetest::interpret(cut->text).moves) {
            if (!m.cuts() || m.to.z > -board)
                continue;
            lowest = std::min(lowest, m.to.z);
            const glm::dvec2 p(m.to.x, m.to.y);
            if (glm::length(p - (slot.a + slot.b) * 0.5) > glm::length(slot.b - slot.a))
                continue; // the other slot's
            off = std::max(off, bg::distance(Point(p.x, p.y), centre));
            toA = std::min(toA, glm::length(p - slot.a));
            toB = std::min(toB, glm::length(p - slot.b));
        }
        EXPECT_LT(lowest, -board) << "the slot is not cut through";
        EXPECT_LT(off, 0.01) << "a cut leaves the slot's centre line";
        EXPECT_LT(toA, 0.01) << "the cut stops short of the slot's end";
        EXPECT_LT(toB, 0.01) << "the cut stops short of the slot's end";
    }
}

// The narrowest gap between different copper in gerbv's raster of a layer (mm): each piece of
// connected copper a net, the gap the least distance from one to another, edge to edge.
std::optional<double> narrowestNetGap(const QString &gerber,
                                      const fenrik::test::RasterWindow &window, int dpi)
{
    QString error;
    const std::optional<SweptRaster> raster = sweepOverGerbv(gerber, window, {}, 0.0, dpi, &error);
    if (!raster)
        return std::nullopt;
    int count = 0;
    const std::vector<int> nets = raster::components(raster->copper, count);
    double nearest = 1e30;
    for (int net = 1; net <= count; ++net) {
        raster::Grid one{raster->copper.width, raster->copper.height,
                         std::vector<char>(raster->copper.cells.size(), 0)};
        for (std::size_t i = 0; i < nets.size(); ++i)
            one.cells[i] = nets[i] == net;
        const std::vector<double> d = raster::squaredDistances(one);
        for (std::size_t i = 0; i < nets.size(); ++i)
            if (nets[i] != 0 && nets[i] != net)
                nearest = std::min(nearest, d[i]);
    }
    // Pixel centres on either side of the gap: the gap is a pixel less.
    return (std::sqrt(nearest) - 1.0) * raster->pixel;
}

// The copper analysis measures the gaps between nets, as gerbv's raster of the layer has them,
// and the engraving bit that parts them is recommended without a warning. Before, a slit
// 0.02 mm wide cut into the pour (copper of one net on both sides) was taken for the
// narrowest gap, and no engraving tool isolated every copper feature.
TEST_F(PcbBoardCuts, TheCopperAnalysisMeasuresTheGapsBetweenNets)
{
    PourBoard board;
    board.slit = 0.02;
    const QString copper = write("nets-F_Cu.gbr", board.gerber());
    const QString edge =
        write("nets-Edge_Cuts.gbr", edgeGerber({{0, 0}, {30, 0}, {30, 20}, {0, 20}}));
    ASSERT_TRUE(workflow->importFiles({copper, edge}));
    const std::optional<double> reference = narrowestNetGap(copper, {0.5, 0.5, 29.5, 19.5}, 2000);
    if (!reference)
        GTEST_SKIP() << "gerbv cannot raster the copper here";
    EXPECT_NEAR(*reference, board.clearance, 0.02) << "gerbv's raster reads another board";
    const PcbClearanceResult gaps = analyzeCopperClearance(*manager, 1, 1.0, 0.0, scene);
    ASSERT_TRUE(gaps.ok) << gaps.message.toStdString();
    EXPECT_NEAR(gaps.minimumWidth, *reference, 0.02)
        << "narrowest gap at " << gaps.minimumLocation.x << ", " << gaps.minimumLocation.y;
    const PcbCopperToolRecommendation chosen =
        recommendCopperToolsForSide(*manager, 1, library.officialGroups, true, scene);
    EXPECT_TRUE(chosen.ok) << chosen.message.toStdString();
    EXPECT_TRUE(chosen.toolIds.contains(QStringLiteral("E-1")))
        << chosen.toolIds.join(' ').toStdString();
    EXPECT_TRUE(chosen.isolationVerified) << chosen.warning.toStdString();
    EXPECT_TRUE(chosen.warning.isEmpty()) << chosen.warning.toStdString();
}

// A Gerber layer of plain strokes and flashes (modal coordinates, no regions) cut down to the
// strokes whose segment and the flashes whose point come within `box` (mm): the copper inside
// the box is the whole layer's, each kept stroke whole. The header and apertures are kept.
QByteArray cropGerber(const QByteArray &layer, const fenrik::test::RasterWindow &box)
{
    static const QRegularExpression format(QStringLiteral(R"(%FS[LTD]?A?X(\d)(\d)Y\d\d\*%)"));
    const QRegularExpressionMatch fs = format.match(QString::fromLatin1(layer));
    const int decimals = fs.hasMatch() ? fs.captured(2).toInt() : 3;
    const double toMm = (layer.contains("%MOMM*%") ? 1.0 : 25.4) / std::pow(10.0, decimals);
    static const QRegularExpression command(
        QStringLiteral(R"(^(?:X(-?\d+))?(?:Y(-?\d+))?D0*(\d+)\*$)"));
    QByteArray out;
    long x = 0, y = 0;
    QByteArray aperture, written;
    const auto meets = [&](double x0, double y0, double x1, double y1) {
        return std::max(x0, x1) >= box.minX && std::min(x0, x1) <= box.maxX &&
               std::max(y0, y1) >= box.minY && std::min(y0, y1) <= box.maxY;
    };
    const auto at = [](long px, long py, const char *op) {
        return QByteArray("X") + QByteArray::number(qlonglong(px)) + "Y" +
               QByteArray::number(qlonglong(py)) + op + "*\n";
    };
    for (const QByteArray &raw : layer.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('%')) {
            out += line + '\n';
            continue;
        }
        const QRegularExpressionMatch m = command.match(QString::fromLatin1(line));
        if (!m.hasMatch())
            continue;
        const int code = m.captured(3).toInt();
        const long fromX = x, fromY = y;
        if (!m.captured(1).isEmpty())
            x = m.captured(1).toLong();
        if (!m.captured(2).isEmpty())
            y = m.captured(2).toLong();
        if (code >= 10) {
            aperture = "D" + QByteArray::number(code) + "*\n";
            continue;
        }
        const bool kept = code == 1 ? meets(fromX * toMm, fromY * toMm, x * toMm, y * toMm)
                          : code == 3 ? meets(x * toMm, y * toMm, x * toMm, y * toMm)
                                      : false;
        if (!kept)
            continue;
        if (written != aperture)
            out += aperture;
        written = aperture;
        out += code == 1 ? at(fromX, fromY, "D02") + at(x, y, "D01") : at(x, y, "D03");
    }
    return out + "M02*\n";
}

// The middle of gerbv's ekf2 inner layer l1 (0.006 inch tracks between pads) on a board whose
// edge is drawn 1.5 mm round its copper, cut with the tools the copper card recommends: the
// pocket is calculated and written, and in gerbv's raster of the board's middle no disc reaches
// the copper and every place the engraving bit passes between copper is cut.
TEST_F(PcbBoardCuts, Ekf2InnerLayerIsIsolatedWithTheRecommendedBit)
{
    const QString layer = QStringLiteral("/usr/share/doc/gerbv/examples/ekf2/l1.grb");
    if (!QFile::exists(layer))
        GTEST_SKIP() << "gerbv's examples are not installed";
    if (QStandardPaths::findExecutable(QStringLiteral("gerbv")).isEmpty())
        GTEST_SKIP() << "gerbv is not installed";
    const auto boxOf = [](const QString &file) {
        PcbFabricationFile read;
        EXPECT_TRUE(readPcbFabricationFile(read, file));
        fenrik::test::RasterWindow box;
        for (const FabricationShape &shape : buildLayerShapes(read))
            for (const ShapePoint &p : shape.points) {
                box.minX = std::min(box.minX, double(p.x));
                box.maxX = std::max(box.maxX, double(p.x));
                box.minY = std::min(box.minY, double(p.y));
                box.maxY = std::max(box.maxY, double(p.y));
            }
        return box;
    };
    const fenrik::test::RasterWindow whole = boxOf(layer);
    ASSERT_LT(whole.minX, whole.maxX);
    // Only the board's middle is held against gerbv's raster, and pocketing the whole
    // 200 x 140 mm layer took most of a CPU-minute: the layer is cut down to what comes within
    // 4 mm of the middle, past the widest aperture's reach, so the middle's copper is the layer's.
    const double cx = (whole.minX + whole.maxX) / 2, cy = (whole.minY + whole.maxY) / 2;
    const fenrik::test::RasterWindow window{cx - 10.0, cy - 10.0, cx + 10.0, cy + 10.0};
    QFile full(layer);
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    const QString copper = write(
        "ekf2-l1-middle.grb",
        cropGerber(full.readAll(), {window.minX - 4.0, window.minY - 4.0, window.maxX + 4.0,
                                    window.maxY + 4.0}));
    const fenrik::test::RasterWindow box = boxOf(copper);
    ASSERT_LT(box.minX, window.minX);
    ASSERT_GT(box.maxX, window.maxX);
    ASSERT_LT(box.minY, window.minY);
    ASSERT_GT(box.maxY, window.maxY);
    const double m = 1.5;
    const QString edge = write("ekf2-Edge_Cuts.gbr", edgeGerber({{box.minX - m, box.minY - m},
                                                                 {box.maxX + m, box.minY - m},
                                                                 {box.maxX + m, box.maxY + m},
                                                                 {box.minX - m, box.maxY + m}}));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(workflow->importFiles({copper, edge}));
    RecordProperty("read_ms", int(clock.restart()));
    // Its name tells nothing: the layer is taken for the Top's copper on the mapping page.
    const QList<PcbSource> sources = manager->projectData().pcbProject.sources;
    for (const PcbSource &source : sources)
        if (source.originalFilePath == copper)
            workflow->applySourceMapping(source.sourceId, int(PcbSourceSide::Top),
                                         int(PcbLayerType::Copper));
    planBoard();
    const PcbCopperToolRecommendation chosen =
        recommendCopperToolsForSide(*manager, 1, library.officialGroups, true, scene);
    RecordProperty("check_ms", int(clock.restart()));
    ASSERT_TRUE(chosen.ok) << chosen.message.toStdString();
    ASSERT_TRUE(chosen.toolIds.contains(QStringLiteral("E-1")))
        << chosen.toolIds.join(' ').toStdString();
    copperTools(1, chosen.toolIds);
    const std::vector<Program> programs = generateAndExport();
    RecordProperty("calculate_export_ms", int(clock.restart()));
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        RecordProperty("road_peak_rss_mb", int(usage.ru_maxrss / 1024));
    const Program *program = programOf(programs, 1, PathType::kPocket2D);
    ASSERT_TRUE(program);
    expectMachineTakes(*program);

    // The board's middle in gerbv's raster.
    QString error;
    const std::optional<SweptRaster> raster =
        sweptByTools(*program, chosen.toolIds, copper, window, 0.0, &error);
    if (!raster && !error.isEmpty())
        GTEST_SKIP() << "gerbv cannot raster the copper here: " << error.toStdString();
    ASSERT_TRUE(raster);
    EXPECT_EQ(raster->copperCut(), 0);
    // Wherever the bit's centre keeps its cut and a margin off gerbv's copper, it has been:
    // what is left uncut lies between copper closer than the bit passes.
    const double reach = kEngravingRadius + 0.045;
    const std::vector<double> toCopper = raster::squaredDistances(raster->copper);
    long missed = 0, free = 0;
    glm::dvec2 firstMissed;
    for (int y = 0; y < raster->copper.height; ++y)
        for (int x = 0; x < raster->copper.width; ++x) {
            const glm::dvec2 c = raster->centreOf(x, y);
            // Copper beyond the window is not in its raster.
            if (c.x < window.minX + 0.3 || c.x > window.maxX - 0.3 || c.y < window.minY + 0.3 ||
                c.y > window.maxY - 0.3)
                continue;
            const std::size_t i =
                std::size_t(y) * std::size_t(raster->copper.width) + std::size_t(x);
            if (std::sqrt(toCopper[i]) * raster->pixel < reach)
                continue;
            ++free;
            if (!raster->swept.cells[i] && missed++ == 0)
                firstMissed = c;
        }
    EXPECT_GT(free, 0);
    EXPECT_EQ(missed, 0) << "uncut where the bit passes, first at " << firstMissed.x << ", "
                         << firstMissed.y;
    // Along every wall the bit reaches, its cut comes to the copper within a raster pixel and
    // the hundredth a program keeps to its drawing (the fitted arcs' half and the offsets' and
    // the writer's rounding's half): rings that keep a wider radius than the bit cuts leave a
    // wall of stock on the copper that the margin above hides.
    const fenrik::test::RasterWindow inner{window.minX + 0.3, window.minY + 0.3,
                                           window.maxX - 0.3, window.maxY - 0.3};
    const WallLeft wall = wallLeft(*raster, toCopper, kEngravingRadius, inner);
    RecordProperty("wall_left_um", int(std::lround(wall.widest * 1000.0)));
    EXPECT_GT(wall.reached, free);
    EXPECT_LE(wall.widest, raster->pixel + 2.0 * toolpath::kArcPathTolerance)
        << "a wall of " << wall.widest * 1000.0 << " micrometres is left on the copper at "
        << wall.at.x << ", " << wall.at.y << " (" << wall.pixels << " pixels)";
    // Copper left joined is told on the copper card.
    int nets = 0;
    const std::map<std::pair<int, int>, glm::dvec2> shorted = joinedPieces(*raster, nets);
    RecordProperty("pieces_joined", int(shorted.size()));
    if (!shorted.empty())
        EXPECT_FALSE(chosen.warning.isEmpty()) << "copper left joined without a word";
}

} // namespace
} // namespace controllertest
