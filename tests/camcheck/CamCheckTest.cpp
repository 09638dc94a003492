// Every 2D operation kind on real drawings, as the user gets it: the drawing imported into the
// work area, the operation calculated by the controller and exported to a program file, the
// file read back by the tests' own interpreter and checked with Boost.Geometry against the
// drawing as read here (not by the program's importer): no footprint of the tool below the
// stock top enters what must stay or leaves what may be cut beyond 0.01 mm, no rapid runs
// below the stock top, the reachable area is cleared and the depths are the ones set.
// Drawings come from librecad-data and openscad-testing-data; a missing one skips its cases.

#include "DrawingCase.h"
#include "DrawingRings.h"
#include "Drawings.h"
#include "SweptCheck.h"

#include "../workarea/ControllerFixture.h"
#include "../workarea/ExportOnJob.h"

#include <project/operation/Chamfer2DPath.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Drill2DPath.h>
#include <project/operation/PathRamping.h>
#include <project/operation/Pocket2DPath.h>
#include <project/operation/Thread2DPath.h>
#include <project/operation/VToolPath.h>
#include <project/operation/PathTabs.h>
#include <project/StockInfo.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>

#include <boost/geometry/geometries/segment.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <support/BoostDistance.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace camcheck {
namespace {

// Tabs spread evenly around each outline, this many.
std::function<void(Paths &)> evenTabs(int count, double height)
{
    return [count, height](Paths &r) {
        PathTabs tabs;
        tabs.setSupportTabs(1);
        tabs.setTabsShape(1);
        tabs.setTabsLayout(1);
        tabs.setTabsWidth(4.0);
        tabs.setTabsHeight(height);
        tabs.tabsAutoNums = count;
        static_cast<Contour2DPath &>(r).setTabs(tabs);
    };
}

const Case kCases[] = {
    {"PocketParallel", kManyHoles, Kind::Pocket, Rule::InsideFill, pocketParallel, true},
    {"PocketParallelRamped", kManyHoles, Kind::Pocket, Rule::InsideFill,
     [](Paths &r) {
         pocketParallel(r);
         static_cast<Pocket2DPath &>(r).setRamping(ramp(1, 4.0));
     },
     true},
    {"PocketOffsetRamped", kManyHoles, Kind::Pocket, Rule::InsideFill,
     [](Paths &r) {
         pocketOffset(r);
         static_cast<Pocket2DPath &>(r).setRamping(ramp(1, 4.0));
     },
     true},
    {"PocketOffsetHelix", kEllipse, Kind::Pocket, Rule::InsideFill,
     [](Paths &r) {
         pocketOffset(r);
         static_cast<Pocket2DPath &>(r).spiral = true;
     },
     true},
    {"PocketRoundIslands", kRoundIslands, Kind::Pocket, Rule::InsideFill, pocketOffset, true},
    {"PocketTouchingHoles", kTouchingHoles, Kind::Pocket, Rule::InsideFill, pocketParallel, true},
    {"ContourOutside", kManyHoles, Kind::ContourOutside, Rule::OutsideFill, nullptr},
    {"ContourOutsideRamped", kManyHoles, Kind::ContourOutside, Rule::OutsideFill,
     [](Paths &r) { static_cast<Contour2DPath &>(r).setRamping(ramp(1, 4.0)); }},
    {"ContourOutsideTabs", kTouchingHoles, Kind::ContourOutside, Rule::OutsideFill,
     [](Paths &r) {
         PathTabs tabs;
         tabs.setSupportTabs(1);
         tabs.setTabsWidth(4.0);
         tabs.setTabsHeight(1.0);
         static_cast<Contour2DPath &>(r).setTabs(tabs);
     }},
    // The feeds from one outline's ring to the next stayed at the tabs' height, across the part.
    {"ContourOutsideSixTabs", kManyHoles, Kind::ContourOutside, Rule::OutsideFill, evenTabs(6, 0.5),
     false, nullptr, false, 2.0, 2.0},
    {"ContourOutsideTwoTabs", kManyHoles, Kind::ContourOutside, Rule::OutsideFill, evenTabs(2, 0.5),
     false, nullptr, false, 2.0, 2.0},
    {"ContourOutsideSixTabsArcFitted", kManyHoles, Kind::ContourOutside, Rule::OutsideFill,
     evenTabs(6, 0.5), false, nullptr, true, 2.0, 2.0},
    // Fitted arcs bowed across the sharp corners of the outline into its wall.
    {"PocketConcaveArcFitted", kConcave, Kind::Pocket, Rule::InsideFill, pocketOffset, true,
     nullptr, true, 3.0, 6.0},
    {"PocketManyHolesArcFitted", kManyHoles, Kind::Pocket, Rule::InsideFill, pocketParallel, true,
     nullptr, true},
    {"ContourOutsideArcFitted", kConcave, Kind::ContourOutside, Rule::OutsideFill, nullptr, false,
     nullptr, true, 3.0, 6.0},
    {"ContourInsideHelix", kManyHoles, Kind::ContourInside, Rule::InsideFill,
     [](Paths &r) { static_cast<Contour2DPath &>(r).useHelix = true; }},
    {"ContourInsideRoundIslands", kRoundIslands, Kind::ContourInside, Rule::InsideFill, nullptr},
    {"ContourOn", kTouchingHoles, Kind::ContourOn, Rule::NearLines, nullptr},
    {"ContourBowTie", kBowTie, Kind::ContourOutside, Rule::Refused, nullptr},
    {"PocketBowTie", kBowTie, Kind::Pocket, Rule::Refused, pocketOffset},
    {"DrillPecked", kManyHoles, Kind::Drill, Rule::InCircles,
     [](Paths &r) {
         auto &d = static_cast<Drill2DPath &>(r);
         d.setRetractPosition(1);
         d.setRetractDistance(0.5);
     }},
    {"Chamfer", kTouchingHoles, Kind::Chamfer, Rule::NearLines, nullptr},
    {"Thread", kTouchingHoles, Kind::Thread, Rule::InCircles, nullptr},
    {"VCarveSharp", kManyHoles, Kind::VCarve, Rule::InsideFill, nullptr},
    {"VCarveFlatTip", kManyHoles, Kind::VCarve, Rule::InsideFill,
     [](Paths &r) { r.getTools().front()->setTipDiameter(0.4); }},
    // The islands split the circle into two regions that meet only where they touch.
    {"VCarveTouchingIslands", kTangentCircles, Kind::VCarve, Rule::InsideFill, nullptr},
    {"VCarveTouchingIslandsFlatTip", kTangentCircles, Kind::VCarve, Rule::InsideFill,
     [](Paths &r) { r.getTools().front()->setTipDiameter(0.4); }},
    // Layers 8 mm apart: the first clears a flat floor inside its band with the bit alone, whose
    // tip is a hair.
    {"VCarveLayeredHairTip", kManyHoles, Kind::VCarve, Rule::InsideFill,
     [](Paths &r) {
         Tool *bit = r.getTools().front();
         bit->setTipDiameter(0.01);
         bit->setStepDown(8.0);
     }},
};

class CamCheck : public DrawingCheck, public ::testing::WithParamInterface<Case>
{
};

TEST_P(CamCheck, CutsOnlyWhereItMay)
{
    const Case &c = GetParam();
    if (!QFileInfo::exists(QString::fromUtf8(c.drawing)))
        GTEST_SKIP() << c.drawing << " is not installed";
    cutsOnlyWhereItMay(c, QString::fromUtf8(c.drawing), readDrawing(c.drawing));
}

INSTANTIATE_TEST_SUITE_P(Drawings, CamCheck, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &param) {
                             return std::string(param.param.name);
                         });

// A V-tool without Max Depth follows the outline's middle as deep as the outline is wide: the
// 40 mm circle of the round islands would take a 60 degree bit 34.6 mm down, past both limits
// below and past the limit the other case holds to. It stops where the stock ends or the bit's
// flutes do, whichever comes first, clears a flat floor there and says so. A wider circle only
// widens the floor cleared at the limit, which costs the most and is not what is checked.
struct DeepCarve
{
    const char *name;
    double stockBottom; // mm below the work frame's zero
    double flute;       // the bit's flute length, mm
};

void PrintTo(const DeepCarve &c, std::ostream *os)
{
    *os << c.name;
}

const DeepCarve kDeepCarves[] = {
    {"StockBottom", 18.0, 30.0},
    {"FluteLength", 60.0, 10.0},
};

class VToolDepth : public controllertest::ControllerTest,
                   public ::testing::WithParamInterface<DeepCarve>
{
};

TEST_P(VToolDepth, StopsAtTheStockOrTheFlutes)
{
    const DeepCarve &c = GetParam();
    if (!QFileInfo::exists(QString::fromUtf8(kRoundIslands)))
        GTEST_SKIP() << kRoundIslands << " is not installed";
    // The circle 40 mm wide about the middle (one of 20 mm lies in it, not chosen).
    const Drawing drawing = readDrawing(kRoundIslands);
    Mesh *outer = nullptr;
    for (Mesh *shape : importShapes(QString::fromUtf8(kRoundIslands)))
        if (isDrawnCircle(*shape, drawing) &&
            std::fabs(shape->worldBoundingBox().size().x - 40.0f) < 0.5f)
            outer = shape;
    ASSERT_NE(outer, nullptr);
    stockDownTo(*manager, c.stockBottom);
    QStringList warnings;
    controller->warn = [&warnings](const QString &, const QString &text) { warnings << text; };

    VToolPath record;
    record.setPathName(QString::fromUtf8(c.name));
    depths(record, 1.0); // Max Depth unticked: the end depth does not bound a V-tool
    std::unique_ptr<Tool> bit = vBit(60.0, 4);
    bit->setFluteLength(c.flute);
    bit->setStepDown(6.0);
    record.addTool(bit.release());
    record.setSelectedMeshes({outer->id});
    ASSERT_EQ(calculateOnJob(record), 0);
    record.setPathState(1);
    QTemporaryDir dir;
    const QString path = dir.filePath("program.nc");
    QString error;
    ASSERT_TRUE(controllertest::exportFileOnJob({&record}, path, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Program program = readProgram(file.readAll().toStdString());
    ASSERT_TRUE(program.readerFaults.empty()) << program.readerFaults.front();
    double lowest = 0.0;
    std::size_t cuts = 0;
    for (const Program::Cut &m : program.moves)
        if (!m.rapid) {
            lowest = std::min({lowest, m.z0, m.z1});
            ++cuts;
        }
    const double allowed = std::min(c.stockBottom, c.flute);
    std::printf("[camcheck] V-tool %s: %zu moves, deepest cut %.4f, allowed %.4f\n", c.name,
                cuts, lowest, -allowed);
    // Down to the limit, a flat floor there, and not a hair below.
    EXPECT_NEAR(lowest, -allowed, 1e-3);
    ASSERT_EQ(warnings.size(), 1) << warnings.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(warnings.front().contains(QString::number(allowed)))
        << warnings.front().toStdString();
}

INSTANTIATE_TEST_SUITE_P(RoundIslands, VToolDepth, ::testing::ValuesIn(kDeepCarves),
                         [](const ::testing::TestParamInfo<DeepCarve> &param) {
                             return std::string(param.param.name);
                         });

// V-carving to the depth the cone sets: at every point of the program, (distance to the outline
// minus the flat tip's radius) / tan(half angle), and no depth where the outline is narrower
// than the tip. The outline is the one the carving is given, the imported shapes; distances to
// it come from Boost.Geometry.
struct Carve
{
    const char *name;
    const char *drawing;
    double angle; // included, degrees
    double tip;   // diameter of the flat tip, mm
};

void PrintTo(const Carve &c, std::ostream *os)
{
    *os << c.name;
}

const Carve kCarves[] = {
    {"ManyHolesSharp", kManyHoles, 60.0, 0.0},
    {"ManyHolesFlatTip", kManyHoles, 90.0, 0.4},
    {"Block10Sharp", kBlock10, 90.0, 0.0},
    {"Block10FlatTip", kBlock10, 60.0, 0.4},
    {"Block21FlatTip", kBlock21, 90.0, 0.8},
    {"BoxWithHolesSharp", kBoxWithHoles, 60.0, 0.0},
    {"TangentCirclesSharp", kTangentCircles, 90.0, 0.0},
    {"TangentCirclesFlatTip", kTangentCircles, 60.0, 0.4},
    {"BoxWithHolesFlatTip", kBoxWithHoles, 90.0, 0.4},
    // A tip this small still carves: the point is nearly sharp.
    {"ManyHolesHairTip", kManyHoles, 90.0, 0.01},
};

// The outlines' segments, indexed for the distance from many points.
class Outline
{
public:
    explicit Outline(const std::vector<Mesh *> &shapes)
    {
        std::vector<bg::model::segment<Point>> segments;
        for (const Mesh *shape : shapes) {
            const std::vector<glm::vec3> &points = shape->geometry->position.values;
            // Closed: the last point joins the first again.
            for (std::size_t i = 0; i < points.size(); ++i) {
                const glm::vec4 a = shape->worldMatrix * glm::vec4(points[i], 1.0f);
                const glm::vec4 b =
                    shape->worldMatrix * glm::vec4(points[(i + 1) % points.size()], 1.0f);
                segments.emplace_back(Point(a.x, a.y), Point(b.x, b.y));
            }
        }
        m_index = decltype(m_index)(segments.begin(), segments.end());
    }
    double distance(const Point &p) const
    {
        auto it = m_index.qbegin(bg::index::nearest(p, 1));
        return it == m_index.qend() ? 0.0 : bg::distance(p, *it);
    }

private:
    bg::index::rtree<bg::model::segment<Point>, bg::index::quadratic<16>> m_index;
};

class VCarveDepth : public controllertest::ControllerTest,
                    public ::testing::WithParamInterface<Carve>
{
};

TEST_P(VCarveDepth, FollowsTheConeWithItsTip)
{
    const Carve &c = GetParam();
    if (!QFileInfo::exists(QString::fromUtf8(c.drawing)))
        GTEST_SKIP() << c.drawing << " is not installed";
    // The shapes the carving takes: those whose ends meet within its closure tolerance.
    std::vector<Mesh *> shapes;
    for (Mesh *shape : importShapes(QString::fromUtf8(c.drawing))) {
        const std::vector<glm::vec3> &p = shape->geometry->position.values;
        if (p.size() > 2 && std::fabs(p.front().x - p.back().x) <= 0.1f &&
            std::fabs(p.front().y - p.back().y) <= 0.1f)
            shapes.push_back(shape);
    }
    ASSERT_FALSE(shapes.empty());
    std::vector<std::string> uuids;
    for (const Mesh *shape : shapes)
        uuids.push_back(shape->id);

    // One layer deeper than any cone reaches: no flat floor, every point on the medial axis.
    constexpr double kDeep = 200.0;
    VToolPath record;
    record.setPathName(QString::fromUtf8(c.name));
    depths(record, kDeep);
    std::unique_ptr<Tool> bit = vBit(c.angle, 4);
    bit->setDiameter(600.0);
    bit->setTipDiameter(c.tip);
    bit->setStepDown(kDeep);
    bit->setFluteLength(kDeep);
    stockDownTo(*manager, kDeep);
    record.addTool(bit.release());
    record.setSelectedMeshes(uuids);
    ASSERT_EQ(calculateOnJob(record), 0);
    record.setPathState(1);
    QTemporaryDir dir;
    const QString path = dir.filePath("program.nc");
    QString error;
    ASSERT_TRUE(controllertest::exportFileOnJob({&record}, path, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Program program = readProgram(file.readAll().toStdString());
    ASSERT_TRUE(program.readerFaults.empty()) << program.readerFaults.front();

    const Outline outline(shapes);
    const double t = std::tan(c.angle / 2.0 * M_PI / 180.0);
    const double half = 0.5 * std::pow(10.0, -program.decimals);
    // The writer's rounding of Z, and of X and Y through the cone's flank.
    const double tolerance = kTolerance + half + half * std::sqrt(2.0) / t;
    std::size_t checked = 0, off = 0;
    double deepest = 0.0, shallowest = 0.0;
    std::string first;
    for (std::size_t i = 0; i < program.moves.size(); ++i) {
        const Program::Cut &m = program.moves[i];
        // The points the program writes: the ends of its lines.
        if (m.rapid || m.z1 > 1e-4 ||
            (i + 1 < program.moves.size() && program.moves[i + 1].line == m.line))
            continue;
        const double expected = std::max(0.0, outline.distance(m.to) - c.tip / 2.0) / t;
        const double miss = -m.z1 - expected;
        ++checked;
        deepest = std::max(deepest, miss);
        shallowest = std::min(shallowest, miss);
        if (std::fabs(miss) > tolerance && off++ == 0)
            first =
                program.line(std::size_t(m.line)) + " expected Z" + std::to_string(-expected);
    }
    std::printf("[camcheck] %s: %zu points, %zu off, depth error %.4f to %.4f mm, tolerance "
                "%.4f\n",
                c.name, checked, off, shallowest, deepest, tolerance);
    EXPECT_GT(checked, 100u);
    EXPECT_EQ(off, 0u) << "too deep by up to " << deepest << " mm, too shallow by up to "
                       << -shallowest << " mm; first " << first;
}

INSTANTIATE_TEST_SUITE_P(Drawings, VCarveDepth, ::testing::ValuesIn(kCarves),
                         [](const ::testing::TestParamInfo<Carve> &param) {
                             return std::string(param.param.name);
                         });

} // namespace
} // namespace camcheck
