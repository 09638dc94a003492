// The in-program dexel simulator: its volume, the tool solids and their cuts, the program
// loader, the simulator's stepping, and its final stock against the tri-dexel simulation of
// the same exported programs.
#include "../../stocksim/GeneratedPrograms.h"

#include <simulation/dexel/CompressedVolume.h>
#include <simulation/dexel/DexelProgram.h>
#include <simulation/dexel/DexelSimulator.h>
#include <simulation/dexel/DexelTools.h>

#include <tridexel/TriDexelCutting.h>
#include <tridexel/TriDexelProgram.h>
#include <tridexel/TriDexelStock.h>

#include <gtest/gtest.h>

#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

using namespace DexelNS;

DexelColumn columnOf(std::initializer_list<std::array<float, 2>> intervals)
{
    DexelColumn c;
    for (const auto &[lo, hi] : intervals)
        c.append(lo, hi);
    return c;
}

std::vector<std::array<float, 2>> intervalsOf(const DexelColumn &c)
{
    return {c.intervals.begin(), c.intervals.begin() + c.count};
}

// The whole loaded program at once (perTick 0), or as the view plays it, perTick moves a tick.
void playToTheEnd(DexelSimulator &sim, int perTick)
{
    if (perTick == 0) {
        sim.runAll();
        return;
    }
    sim.playing = true;
    while (sim.playing)
        sim.step(perTick);
}

TEST(CompressedVolume, FreshColumnsHoldTheWholeStock)
{
    CompressedVolume v(3, 2, 50);
    ASSERT_EQ(v.columns.size(), 6u);
    for (const DexelColumn &c : v.columns)
        EXPECT_EQ(intervalsOf(c), (std::vector<std::array<float, 2>>{{0, 50}}));
    EXPECT_EQ(v.column(-1, 0), nullptr);
    EXPECT_EQ(v.column(3, 0), nullptr);
    EXPECT_EQ(v.column(2, 1), &v.columns.back());
    EXPECT_EQ(v.columns[0].segment(0), (std::pair<float, float>{50, 0}));
    EXPECT_EQ(v.columns[0].segment(1), (std::pair<float, float>{0, 0}));
    EXPECT_EQ(DexelColumn{}.top(), 0.0f);

    *v.column(1, 0) = columnOf({{0, 10}, {20, 30}});
    EXPECT_TRUE(v.isSolid(1.5f, 0.5f, 10));
    EXPECT_TRUE(v.isSolid(1.5f, 0.5f, 20));
    EXPECT_FALSE(v.isSolid(1.5f, 0.5f, 15));
    // Left of the grid is outside it, not in column 0.
    EXPECT_FALSE(v.isSolid(-0.5f, 0.5f, 5));
    EXPECT_FALSE(v.isSolid(-1.5f, 0.5f, 5));

    DexelColumn full;
    for (int k = 0; k < kDexelSegments; ++k)
        full.append(float(2 * k), float(2 * k + 1));
    const DexelColumn before = full;
    full.append(100, 101);
    EXPECT_EQ(intervalsOf(full), intervalsOf(before));
}

TEST(SubtractDexelInterval, KeepsOnlyMaterialAndNeverLosesAPiece)
{
    struct Case
    {
        DexelColumn column;
        DexelColumn cut;
        float z;
        std::vector<std::array<float, 2>> expected;
    };
    const Case cases[] = {
        // A cut from a piece's bottom leaves no piece of no length behind.
        {columnOf({{5, 9}}), columnOf({{5, 7}}), 0, {{7, 9}}},
        {columnOf({{0, 10}}), columnOf({{2, 3}}), 1, {{0, 3}, {4, 10}}},
        {columnOf({{0, 10}}), columnOf({{-5, 20}}), 0, {}},
        {columnOf({{0, 4}, {6, 10}}), columnOf({{3, 7}}), 0, {{0, 3}, {7, 10}}},
        {columnOf({{0, 4}, {6, 10}}),
         columnOf({{1, 2}, {8, 9}}),
         0,
         {{0, 1}, {2, 4}, {6, 8}, {9, 10}}},
        {columnOf({{0, 4}}), columnOf({{5, 7}}), 0, {{0, 4}}},
    };
    for (const Case &c : cases) {
        DexelColumn column = c.column;
        subtractDexelInterval(column, c.cut, c.z);
        EXPECT_EQ(intervalsOf(column), c.expected);
    }

    // A full column split once more closes its narrowest gap instead of dropping its top.
    DexelColumn full;
    for (int k = 0; k < kDexelSegments; ++k)
        full.append(float(10 * k), float(10 * k + 8));
    full.intervals[4][0] = 39.5f; // the gap 38..39.5 is the narrowest
    subtractDexelInterval(full, columnOf({{112, 116}}), 0);
    ASSERT_EQ(full.count, kDexelSegments);
    EXPECT_EQ(full.intervals[3], (std::array<float, 2>{30, 48}));
    EXPECT_EQ(full.intervals[10], (std::array<float, 2>{110, 112}));
    EXPECT_EQ(full.intervals[11], (std::array<float, 2>{116, 118}));
}

TEST(DexelTools, FlatAndBallEndsSitWhereTheyShould)
{
    ToolCylinder flat(1.0, 5.0);
    flat.setPose(0, 0, 0, 0);
    flat.buildFootprint();
    const DexelColumn *centre = flat.footprintCell(0, 0);
    ASSERT_TRUE(centre && centre->count == 1);
    EXPECT_NEAR(centre->intervals[0][0], 0.0f, 1e-3);
    EXPECT_NEAR(centre->intervals[0][1], 50.0f, 1e-3) << "as long as its flutes";
    // Outside the radius nothing is cut.
    const DexelColumn *outside = flat.footprintCell(11, 0);
    EXPECT_TRUE(!outside || outside->count == 0);

    ToolSphere ball(1.0, 5.0);
    ball.setPose(0, 0, 0, 0);
    ball.buildFootprint();
    // The tip is the position: the ball's lowest point, and one radius further out a radius up.
    EXPECT_NEAR(ball.footprintCell(0, 0)->intervals[0][0], 0.0f, 1e-3);
    EXPECT_NEAR(ball.footprintCell(10, 0)->intervals[0][0], 10.0f, 1e-3);
    EXPECT_NEAR(ball.footprintCell(6, 8)->intervals[0][0], 10.0f, 1e-3);
    EXPECT_NEAR(ball.footprintCell(6, 0)->intervals[0][0], 2.0f, 0.02f) << "within the chords";

    ToolSphere empty(1.0, 0.0);
    empty.setPose(0, 0, 0, 0);
    empty.buildFootprint();
    for (const DexelColumn &c : empty.footprint())
        EXPECT_EQ(c.count, 0);
}

TEST(DexelTools, RefusesToolsWithoutRadius)
{
    EXPECT_THROW(ToolSphere(0.0, 5.0), std::invalid_argument);
    EXPECT_THROW(ToolCylinder(-1.0, 5.0), std::invalid_argument);
    EXPECT_THROW(ToolPyramid(0.0, 5.0, 0.0f), std::invalid_argument);
    EXPECT_THROW(ToolSphere(std::nan(""), 5.0), std::invalid_argument);
    EXPECT_THROW(makeToolSolid(SimToolSpec{}), std::invalid_argument);
}

TEST(DexelTools, EachToolKeepsItsOwnLastAngle)
{
    ToolCylinder a(1.0, 5.0);
    ToolCylinder b(1.0, 5.0);
    a.setPose(0, 0, 0, 30);
    a.buildFootprint();
    b.setPose(0, 0, 0, 0);
    b.buildFootprint();
    // b turned to the angle a was last given: its footprint must still follow.
    b.setPose(0, 0, 0, 30);
    EXPECT_TRUE(b.dirty());
    b.buildFootprint();
    EXPECT_EQ(b.minY, a.minY);
    EXPECT_EQ(b.maxY, a.maxY);
    b.setPose(5, 5, 5, 30);
    EXPECT_FALSE(b.dirty());
}

TEST(DexelTools, CutsOffTheVolumeEdgeSkipThoseCells)
{
    CompressedVolume v(10, 10, 100);
    ToolCylinder flat(0.5, 10.0);
    flat.setPose(0, 0, 0, 0);
    flat.buildFootprint();
    flat.cutAt(v, -0.5f, 5.5f, 50.0f);
    // Cells left of the grid cut nothing; those over column 0 cut it from 50 up.
    EXPECT_EQ(intervalsOf(*v.column(0, 5)), (std::vector<std::array<float, 2>>{{0, 50}}));
    EXPECT_EQ(intervalsOf(*v.column(9, 5)), (std::vector<std::array<float, 2>>{{0, 100}}));
}

// Placements gathered as floors per column leave the stock byte for byte as cutAt one after
// another does: upright tools from above, placements whose tops dip into the stock, turned
// and upside-down solids between them, tips off the grid or not finite, on all rows at once
// or band by band over one floor. So do turned solids whose stamps hold only the grids met so
// far, made as their placements come.
TEST(PlacementCutter, CutsTheStockAsEachPlacementInTurn)
{
    // How a turned solid's twin gains the grids its placements read: by itself, from a
    // class-mate's stamp that has the grid every other time and lacks it otherwise, or never
    // past its first, the cut then taking the whole stamp for the others.
    enum class Growth
    {
        None,
        Alone,
        FromMate,
        FirstOnly
    };
    struct Solid
    {
        std::function<std::unique_ptr<Tool>()> make;
        float angle = 0.0f;
        Growth growth = Growth::None;
        std::unique_ptr<Tool> tool;
        std::unique_ptr<Tool> twin;
        std::unique_ptr<Tool> mate;
    };
    std::vector<Solid> solids;
    const auto add = [&](auto make, float angle, Growth growth = Growth::None) {
        solids.emplace_back();
        solids.back().make = make;
        solids.back().angle = angle;
        solids.back().growth = growth;
    };
    add([] { return std::make_unique<ToolCylinder>(1.0, 3.0); }, 0.0f);
    add([] { return std::make_unique<ToolSphere>(1.5, 2.0); }, 0.0f);
    add([] { return std::make_unique<ToolPyramid>(0.3, 4.0, 1.2f); }, 0.0f);
    add([] { return std::make_unique<ToolTaperedBall>(0.4, 5.0, 1.0f, 10.0f); }, 0.0f);
    add([] { return std::make_unique<ToolSphere>(1.0, 3.0); }, 30.0f, Growth::Alone);
    add([] { return std::make_unique<ToolCylinder>(1.0, 3.0); }, 180.0f);
    add([] { return std::make_unique<ToolCylinder>(0.8, 3.0); }, 330.0f, Growth::FromMate);
    add([] { return std::make_unique<ToolSphere>(1.0, 3.0); }, 210.0f, Growth::FirstOnly);
    add([] { return std::make_unique<ToolTaperedBall>(0.4, 4.0, 1.0f, 10.0f); }, 123.4f,
        Growth::FromMate);
    for (Solid &s : solids) {
        s.tool = s.make();
        s.tool->setPose(0, 0, 0, s.angle);
        s.tool->buildFootprint();
        if (s.growth == Growth::None)
            continue;
        s.twin = s.make();
        s.twin->setPose(0, 0, 0, s.angle);
        // Of the class, a stamp of no grids yet.
        s.mate = s.make();
        s.mate->setPose(0, 0, 0, 180.0f - s.angle);
        s.mate->buildFootprint(nullptr, 0);
        ASSERT_EQ(s.mate->classAngle(), s.tool->classAngle());
    }
    ASSERT_TRUE(solids[0].tool->lowersFloor(80.0f, 100.0f));
    ASSERT_FALSE(solids[0].tool->lowersFloor(60.0f, 100.0f)) << "its top would stay in the stock";
    ASSERT_FALSE(solids[4].tool->lowersFloor(200.0f, 100.0f)) << "turned";
    ASSERT_FALSE(solids[5].tool->lowersFloor(200.0f, 100.0f)) << "upside down";

    struct Placement
    {
        std::size_t solid;
        float x, y, z;
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<float> across(-15.0f, 135.0f), along(-15.0f, 105.0f);
    std::uniform_real_distribution<float> height(30.0f, 110.0f);
    std::vector<Placement> placements;
    for (int i = 0; i < 400; ++i) {
        // Mostly upright tools, in runs, so floors gather over several placements.
        const std::size_t solid =
            i % 40 < 30 ? std::size_t(i / 40 % 4) : std::size_t(i % int(solids.size()));
        placements.push_back({solid, across(random), along(random), height(random)});
    }
    placements.push_back({0, 40.0f, 40.0f, std::numeric_limits<float>::quiet_NaN()});
    placements.push_back({1, 40.0f, 40.0f, std::numeric_limits<float>::infinity()});
    placements.push_back({1, 1e30f, 40.0f, 70.0f});

    CompressedVolume each(120, 90, 100);
    for (const Placement &p : placements)
        solids[p.solid].tool->cutAt(each, p.x, p.y, p.z);
    std::size_t split = 0;
    for (const DexelColumn &c : each.columns)
        split += c.count > 1 ? 1 : 0;
    ASSERT_GT(split, 10u) << "some columns hold several pieces";

    const float inf = std::numeric_limits<float>::infinity();
    for (const int band : {90, 8, 7}) {
        CompressedVolume gathered(120, 90, 100);
        std::vector<float> floor(gathered.columns.size(), inf);
        std::vector<PlacementCutter> cutters;
        for (int row = 0; row < gathered.height; row += band)
            cutters.emplace_back(gathered, floor.data(), row, row + band);
        for (const Placement &p : placements)
            for (PlacementCutter &cutter : cutters)
                cutter.cut(*solids[p.solid].tool, p.x, p.y, p.z);
        for (PlacementCutter &cutter : cutters)
            cutter.flush();
        EXPECT_EQ(std::memcmp(gathered.columns.data(), each.columns.data(),
                              each.columns.size() * sizeof(DexelColumn)),
                  0)
            << "bands of " << band << " rows";
        EXPECT_TRUE(std::all_of(floor.begin(), floor.end(), [&](float f) { return f == inf; }))
            << "bands of " << band << " rows";
    }

    for (const int band : {90, 7}) {
        CompressedVolume gathered(120, 90, 100);
        std::vector<float> floor(gathered.columns.size(), inf);
        std::vector<PlacementCutter> cutters;
        for (int row = 0; row < gathered.height; row += band)
            cutters.emplace_back(gathered, floor.data(), row, row + band);
        int met = 0;
        for (const Placement &p : placements) {
            Solid &s = solids[p.solid];
            const std::uint32_t grid = s.growth == Growth::None ? 0 : s.twin->stampGridAt(p.x, p.y);
            if (s.growth == Growth::Alone)
                s.twin->buildFootprint(nullptr, grid);
            if (s.growth == Growth::FromMate) {
                if (met++ % 2 == 0)
                    s.mate->buildFootprint(nullptr, grid);
                s.twin->buildFootprint(s.mate.get(), grid);
            }
            if (s.growth == Growth::FirstOnly && s.twin->needsBuild())
                s.twin->buildFootprint(nullptr, grid);
            const Tool &tool = s.growth == Growth::None ? *s.tool : *s.twin;
            for (PlacementCutter &cutter : cutters)
                cutter.cut(tool, p.x, p.y, p.z);
        }
        for (PlacementCutter &cutter : cutters)
            cutter.flush();
        EXPECT_EQ(std::memcmp(gathered.columns.data(), each.columns.data(),
                              each.columns.size() * sizeof(DexelColumn)),
                  0)
            << "grids as met, bands of " << band << " rows";
    }
    for (const Solid &s : solids)
        if (s.twin) {
            EXPECT_TRUE(s.twin->needsBuild(stocksim::SolidStamp::kAllGrids))
                << s.angle << ": made only some grids";
            // Each grid made before it was read, but for the twin that stops growing.
            EXPECT_EQ(s.twin->wholeStampCuts() > 0, s.growth == Growth::FirstOnly) << s.angle;
        }
}

// A solid cut comes after the floors gathered before it: in a column of twelve pieces, the
// floor first takes the top piece, so the split the solid then makes fits, where the other
// way round the split would be merged away to keep within the twelve.
TEST(PlacementCutter, ASolidCutWaitsForTheFloorsBeforeIt)
{
    const auto stock = [] {
        CompressedVolume v(20, 40, 100);
        DexelColumn &c = *v.column(10, 10);
        c.clear();
        for (int i = 0; i < 11; ++i)
            c.append(8.0f * float(i), 8.0f * float(i) + 4.0f);
        c.append(88.0f, 100.0f);
        return v;
    };
    ToolCylinder upright(0.3, 3.0);
    upright.setPose(0, 0, 0, 0);
    upright.buildFootprint();
    // Lying along -Y through the column, a thin bar at the height of its sixth piece.
    ToolCylinder lying(0.15, 3.0);
    lying.setPose(0, 0, 0, 90);
    lying.buildFootprint();
    ASSERT_TRUE(upright.lowersFloor(86.0f, 100.0f));

    CompressedVolume each = stock();
    upright.cutAt(each, 10.5f, 10.5f, 86.0f);
    lying.cutAt(each, 10.5f, 20.5f, 42.0f);
    const DexelColumn &column = *each.column(10, 10);
    ASSERT_EQ(column.count, 12);
    EXPECT_LT(column.top(), 86.0f);

    CompressedVolume gathered = stock();
    std::vector<float> floor(gathered.columns.size(), std::numeric_limits<float>::infinity());
    PlacementCutter cutter(gathered, floor.data(), 0, gathered.height);
    cutter.cut(upright, 10.5f, 10.5f, 86.0f);
    cutter.cut(lying, 10.5f, 20.5f, 42.0f);
    cutter.flush();
    EXPECT_EQ(intervalsOf(*gathered.column(10, 10)), intervalsOf(column));
    EXPECT_EQ(std::memcmp(gathered.columns.data(), each.columns.data(),
                          each.columns.size() * sizeof(DexelColumn)),
              0);
}

// The simulator's stock is its moves cut by its own solids one after another, on one thread
// tick by tick and on several at once: a ball whose top dips into the stock on the deep pass
// and clears it on the shallow ones.
TEST(DexelSimulator, CutsAsItsSolidsPlacedMoveByMove)
{
    std::string text = ";@FNK|BEGIN\n;@FNK|STOCK|id=cuboid|length=60|width=40|height=10\n"
                       ";@FNK|TOOL|number=2|type=Ball Nose|diameter=6|flutelength=6\n"
                       ";@FNK|END\nG21 G90\nT2 M6\nM3 S12000\nG0 Z5\nG0 X8 Y8\n";
    for (const char *depth : {"-1", "-7", "-2"}) {
        text += std::string("G1 Z") + depth + " F250\n";
        for (int ring = 0; ring < 6; ++ring) {
            const std::string a = std::to_string(8 + 2 * ring);
            const std::string right = std::to_string(52 - 2 * ring);
            const std::string top = std::to_string(32 - 2 * ring);
            text += "G1 X" + a + " Y" + a + "\nG1 X" + right + "\nG1 Y" + top + "\nG1 X" + a +
                    "\nG1 Y" + a + "\n";
        }
    }
    for (const int perTick : {0, 200}) {
        DexelSimulator sim;
        sim.threadCap = perTick == 0 ? 4 : 1;
        sim.load(text, true);
        playToTheEnd(sim, perTick);
        const CompressedVolume &v = *sim.volume();
        CompressedVolume each(v.width, v.height, v.topZ);
        const Tool &ball = *sim.toolCache().at(2).at(0.0f);
        for (const SimMove &m : sim.moves())
            ball.cutAt(each, float(m.x), float(m.y), float(m.z));
        std::size_t split = 0;
        for (const DexelColumn &c : each.columns)
            split += c.count > 1 ? 1 : 0;
        ASSERT_GT(split, 100u) << "the deep pass leaves stock over the ball";
        EXPECT_EQ(std::memcmp(v.columns.data(), each.columns.data(),
                              each.columns.size() * sizeof(DexelColumn)),
                  0)
            << perTick << " moves a tick";
    }
}

const char kSlot[] = ";@FNK|STOCK|id=cuboid|length=50|width=50|height=20\n"
                     ";@FNK|TOOL|number=1|type=Flat End|diameter=4|flutelength=20\n"
                     "T1 M3 S10000\nG0 X5 Y25 Z5\nG1 Z-5 F500\nG1 X15\n";

TEST(DexelProgram, DensifiesCutsInCellsFromTheStockCorner)
{
    Box3 box;
    const SimProgram p = loadProgramText(kSlot, box);
    EXPECT_EQ(box.min, glm::vec3(0, 0, -20));
    EXPECT_EQ(box.max, glm::vec3(50, 50, 0));
    ASSERT_EQ(p.tools.count(1), 1u);
    // The plunge from where the rapid left the tool, then the 10 mm slot, at 0.4 mm steps
    // (the 2 mm radius leaves 0.01 mm between two) with both ends: 1 + 24 + 1 + 24 + 1
    // points, a millimetre up.
    ASSERT_EQ(p.moves.size(), 51u);
    const auto at = [&](std::size_t i) {
        return std::array<double, 3>{p.moves[i].x, p.moves[i].y, p.moves[i].z};
    };
    EXPECT_EQ(at(0), (std::array<double, 3>{50, 250, 260}));
    EXPECT_EQ(at(25), (std::array<double, 3>{50, 250, 160}));
    EXPECT_NEAR(p.moves[26].x, 54.0, 1e-4);
    EXPECT_EQ(at(50), (std::array<double, 3>{150, 250, 160}));
    // No gap longer than the step: the last one of a cut is as long as the others.
    for (std::size_t i = 1; i < p.moves.size(); ++i)
        EXPECT_NEAR(std::hypot(p.moves[i].x - p.moves[i - 1].x, p.moves[i].z - p.moves[i - 1].z),
                    4.0, 1e-3)
            << i;
    for (const SimMove &m : p.moves)
        EXPECT_EQ(m.cut, 1.0f);
}

TEST(DexelProgram, RotaryAnglesWrapAndTurnsAreSplit)
{
    Box3 box;
    const SimProgram p =
        loadProgramText("M3 S1000\nG1 X0 Y0 Z5 A10 F100\nG1 X1 A200\nG1 A-30\n", box);
    EXPECT_TRUE(p.fourAxis);
    ASSERT_FALSE(p.moves.empty());
    bool wrapped = false;
    for (const SimMove &m : p.moves) {
        EXPECT_GE(m.a, 0.0);
        EXPECT_LT(m.a, 360.0);
        wrapped = wrapped || std::abs(m.a - 330.0) < 1e-3;
    }
    EXPECT_TRUE(wrapped);
    // 10 -> 200 degrees went through the angles between.
    EXPECT_GT(p.moves.size(), 180u);
}

// A cut that turns A across a whole turn goes the short way: the tool's angle between its
// ends stays within the degrees it turns, however the angles wrap.
TEST(DexelProgram, ACutAcrossAWholeTurnTurnsTheToolTheShortWay)
{
    for (const char *turn :
         {"G1 X0 Y0 Z5 A359 F100\nG1 X2 A361\n", "G1 X0 Y0 Z5 A1 F100\nG1 X2 A-1\n",
          "G1 X0 Y0 Z5 A-1079.5 F100\nG1 X2 A-1080.5\n"}) {
        Box3 box;
        const SimProgram p = loadProgramText(std::string("M3 S1000\n") + turn, box);
        ASSERT_GT(p.moves.size(), 10u) << turn;
        for (const SimMove &m : p.moves) {
            const double fromZero = std::min(m.a, 360.0 - m.a);
            EXPECT_LE(fromZero, 1.0 + 1e-6) << turn << " at " << m.a;
        }
    }
}

// A turns the stock about X by the right-hand rule: at A90 the part's +Y side faces the tool
// above the axis, so a tip 5 mm above the axis lies 5 mm out along the part's +Y (at A-90, its
// -Y), and the tool leaves the tip outwards along that radius.
TEST(DexelProgram, RotaryMovesLieWhereTheTurnedStockMeetsTheTool)
{
    struct Case
    {
        const char *a;
        double y, z;
    };
    for (const Case c : {Case{"90", 5.0, 0.0}, Case{"-90", -5.0, 0.0}, Case{"180", 0.0, -5.0},
                         Case{"30", 2.5, 4.330127}}) {
        Box3 box;
        const SimProgram p = loadProgramText(
            std::string("M3 S1000\nG1 X0 Y0 Z5 A0 F100\nG1 X20 A") + c.a + "\n", box);
        ASSERT_TRUE(p.fourAxis);
        ASSERT_GE(p.moves.size(), 2u);
        const SimMove &first = p.moves.front();
        const SimMove &last = p.moves.back();
        // Cells are a tenth of a millimetre; the first point lies at (0, 0, 5) of the part.
        EXPECT_NEAR((last.y - first.y) / 10.0, c.y - 0.0, 1e-3) << "A" << c.a;
        EXPECT_NEAR((last.z - first.z) / 10.0, c.z - 5.0, 1e-3) << "A" << c.a;
        const std::unique_ptr<Tool> tool = makeToolSolid(kDefaultSimTool);
        tool->setPose(0, 0, 0, float(last.a));
        EXPECT_NEAR(tool->axis()[1], c.y / 5.0, 1e-3) << "A" << c.a;
        EXPECT_NEAR(tool->axis()[2], c.z / 5.0, 1e-3) << "A" << c.a;
    }
}

// A rotary program's stock lies in the scene where its frame line puts the program's frame:
// here the export's own turn (program Y to the scene's -Z, Z to Y) and 25 mm along X. A flat
// end plunged at A90 leaves its notch on the part's +Y side (the turned stock's face under
// the tool), which the scene sees at -Z.
TEST(DexelSimulator, ARotaryStockLiesWhereItsFrameLinePutsIt)
{
    const std::string text =
        ";@FNK|TRIDEXEL_TRANSFORM|m00=1|m01=0|m02=0|m03=0|m10=0|m11=0|m12=-1|m13=0|m20=0|"
        "m21=1|m22=0|m23=0|m30=-25|m31=0|m32=0|m33=1\n"
        ";@FNK|TRIDEXEL_STOCK|minx=0|maxx=50|miny=-10|maxy=10|minz=-10|maxz=10\n"
        ";@FNK|TOOL|number=1|type=Flat End|diameter=2|flutelength=30\n"
        "T1 M3 S1000\nG0 X10 Y0 Z12 A90\nG1 Z8 F100\nG0 Z12\n";
    DexelSimulator sim;
    sim.load(text, true);
    sim.runAll();
    const CompressedVolume &v = *sim.volume();
    ASSERT_TRUE(v.fourAxis);
    const glm::mat4 scene = glm::make_mat4(v.sceneFromVolume.data());
    // The middle of the stock is the scene's (0, 0, 0), within the volume's spare cells.
    const std::array<float, 3> middle = sim.volumeCentre();
    EXPECT_NEAR(middle[0], 0.0f, 0.15f);
    EXPECT_NEAR(middle[1], 0.0f, 0.15f);
    EXPECT_NEAR(middle[2], 0.0f, 0.15f);
    // The removed cells' middle in the scene: the notch in the part's frame is x 9..11,
    // y 8..10.2 (the stock's face and the volume's two spare rows), z -1..1, whose middle
    // (10, 9.1, 0) the frame puts at (-15, 0, -9.1).
    glm::dvec3 sum(0.0);
    double removed = 0;
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x) {
            for (int z = 0; z < int(v.topZ); ++z) {
                if (v.isSolid(float(x) + 0.5f, float(y) + 0.5f, float(z) + 0.5f))
                    continue;
                const glm::vec4 at =
                    scene * glm::vec4(kDexelCell * glm::vec3(x + 0.5f, y + 0.5f, z + 0.5f), 1.0f);
                sum += glm::dvec3(at);
                removed += 1;
            }
        }
    ASSERT_GT(removed, 1000.0);
    const glm::dvec3 notch = sum / removed;
    EXPECT_NEAR(notch.x, -15.0, 0.1);
    EXPECT_NEAR(notch.y, 0.0, 0.1);
    EXPECT_NEAR(notch.z, -9.1, 0.1);
}

// A rotary program on a round bar starts from the bar, not from the box around it: the
// columns hold the bar's chords about the program's axis, and its volume is the cylinder's.
TEST(DexelSimulator, ARotaryProgramOnARoundBarStartsFromTheBar)
{
    const std::string text =
        ";@FNK|STOCK|id=cylinder|length=50|width=20|height=20|diameter=20\n"
        ";@FNK|TRIDEXEL_STOCK|minx=0|maxx=50|miny=-10|maxy=10|minz=-10|maxz=10\n"
        ";@FNK|TOOL|number=1|type=Flat End|diameter=2|flutelength=30\n"
        "T1 M3 S1000\nG0 X10 Y0 Z12 A90\nG1 Z11 F100\nG0 Z12\n";
    DexelSimulator sim;
    sim.load(text, true);
    const CompressedVolume &v = *sim.volume();
    // Row j's middle is 0.1 (j + 0.5) - 10 mm off the axis, which is 100 cells up.
    struct Row
    {
        int j;
        float half; // cells
    };
    for (const Row r : {Row{99, 99.99f}, Row{180, 59.33f}, Row{199, 9.99f}}) {
        const double y = 0.1 * (r.j + 0.5) - 10.0;
        const float half = float(std::sqrt(100.0 - y * y) * 10.0);
        const DexelColumn &c = *v.column(25, r.j);
        ASSERT_EQ(c.count, 1) << r.j;
        EXPECT_NEAR(c.intervals[0][0], 100.0f - half, 1e-3f) << r.j;
        EXPECT_NEAR(c.intervals[0][1], 100.0f + half, 1e-3f) << r.j;
        EXPECT_NEAR(half, r.half, 0.5f) << r.j;
    }
    double volume = 0;
    for (const DexelColumn &c : v.columns)
        for (int k = 0; k < c.count; ++k)
            volume += c.intervals[std::size_t(k)][1] - c.intervals[std::size_t(k)][0];
    volume *= 1e-3;
    // 50.2 mm of columns along the bar.
    const double bar = M_PI * 100.0 * 50.2;
    EXPECT_NEAR(volume, bar, 0.005 * bar);
}

// A tapered ball nose's diameter is its shank's: its 0.5 mm ball plunged 3 mm leaves the stock
// a millimetre off its axis standing (the cone is 0.72 mm wide there), where a ball of the
// shank's 3 mm radius would take it down to -2.83. The four-axis programs name it otherwise.
TEST(DexelSimulator, ATaperedBallCutsWithItsBallAndCone)
{
    for (const char *type : {"Tapered Ball Nose", "Tapered Ball End"}) {
        const std::string text =
            std::string(";@FNK|STOCK|id=cuboid|length=50|width=50|height=20\n"
                        ";@FNK|TOOL|number=1|type=") +
            type +
            "|diameter=6|tipdiameter=1|cornerradius=0.5|halfAngle=5|flutelength=20\n"
            "T1 M3 S10000\nG0 X25 Y25 Z5\nG1 Z-3 F500\nG0 Z5\n";
        DexelSimulator sim;
        sim.load(text, true);
        sim.runAll();
        const CompressedVolume &v = *sim.volume();
        // Columns are a tenth of a millimetre; the stock's top (z 0) is at 210.
        EXPECT_NEAR(v.column(260, 250)->top(), 210.0f, 0.01f) << type;
        EXPECT_NEAR(v.column(250, 260)->top(), 210.0f, 0.01f) << type;
        // 0.3 mm off the axis the ball reaches 2.9 mm down.
        EXPECT_NEAR(v.column(253, 250)->top(), 181.0f, 1.0f) << type;
        EXPECT_NEAR(v.column(250, 250)->top(), 180.0f, 1.0f) << type;
    }
}

TEST(DexelSimulator, StepsCutEveryMoveUpToTheLast)
{
    DexelSimulator sim;
    sim.load(kSlot, true);
    const int count = int(sim.moves().size());
    ASSERT_EQ(count, 51);
    // One solid per tool and angle the moves use.
    ASSERT_EQ(sim.toolCache().size(), 1u);
    EXPECT_EQ(sim.toolCache().at(1).size(), 1u);
    EXPECT_EQ(sim.volume()->topZ, 210.0f);

    // Only the last move, at x 150, reaches this column with its 2 mm radius. Read through
    // volume() each time, as every reader of the stock does.
    const auto endTop = [&] { return sim.volume()->column(168, 250)->top(); };
    sim.stepOnce(count - 3);
    EXPECT_EQ(sim.nextMove(), count - 3);
    EXPECT_EQ(endTop(), 210.0f);
    // One move per tick, as a slow replay runs: the tick that ends at the last move cuts it.
    sim.playing = true;
    for (int tick = 0; sim.playing && tick < 10; ++tick)
        sim.step(1);
    EXPECT_EQ(sim.nextMove(), count);
    EXPECT_FALSE(sim.playing);
    EXPECT_EQ(sim.currentLine(), sim.moves().back().line);
    // The last move cut too: the slot reaches its end at its depth.
    EXPECT_NEAR(endTop(), 160.0f, 0.01f);
    EXPECT_NEAR(sim.volume()->column(172, 250)->top(), 210.0f, 0.01f);
}

TEST(DexelSimulator, RendersItsStockOnEitherPathAndNothingForAnEmptyViewport)
{
    DexelSimulator sim;
    sim.load(kSlot, true);
    sim.runAll();
    // Straight down from 40 mm over the stock's middle; the stock's top is at z 0.
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -25, -25, -40, 1};
    const float half = 30.0f;
    const float n = 1.0f, f = 100.0f;
    const float projection[16] = {
        1 / half, 0, 0, 0, 0, 1 / half, 0, 0, 0, 0, -2 / (f - n), 0, 0, 0, -(f + n) / (f - n), 1};
    sim.renderFrame(view, projection, 0, 480);
    EXPECT_EQ(sim.frame(), nullptr);
    for (const bool cpu : {true, false}) {
        sim.cpuRender = cpu;
        sim.renderFrame(view, projection, 640, 480);
        ASSERT_TRUE(sim.frame());
        EXPECT_EQ(sim.frame()->width, 512);
        EXPECT_EQ(sim.frame()->height, 384);
        const SimFrame &frame = *sim.frame();
        // The middle sees the uncut top, 40 mm (400 cells) from the eye, 39 mm from the near
        // plane the device measures from.
        EXPECT_NEAR(frame.depth[std::size_t(frame.height / 2) * std::size_t(frame.width) +
                                std::size_t(frame.width / 2)],
                    cpu ? 400.0f : 390.0f, 1.5f)
            << (cpu ? "cpu" : "gpu");
    }
}

TEST(DexelSimulator, DrawsTheProjectPictureOnItsStockAndDropsItWhenItGoes)
{
    DexelSimulator sim;
    sim.load(kSlot, true);
    QImage red(8, 8, QImage::Format_RGB888);
    red.fill(QColor(255, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "PNG"));
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -25, -25, -40, 1};
    const float half = 30.0f, n = 1.0f, f = 100.0f;
    const float projection[16] = {
        1 / half, 0, 0, 0, 0, 1 / half, 0, 0, 0, 0, -2 / (f - n), 0, 0, 0, -(f + n) / (f - n), 1};
    const auto middleColour = [&] {
        const SimFrame &frame = *sim.frame();
        const std::size_t p =
            std::size_t(frame.height / 2) * std::size_t(frame.width) + std::size_t(frame.width / 2);
        return std::array<float, 3>{frame.color[4 * p], frame.color[4 * p + 1],
                                    frame.color[4 * p + 2]};
    };
    sim.setStockTextureImage(std::vector<std::uint8_t>(png.begin(), png.end()));
    ASSERT_TRUE(sim.renderFrame(view, projection, 640, 480));
    EXPECT_EQ(sim.stockTexture().width, 8);
    EXPECT_NEAR(middleColour()[0], 1.0f, 1e-3);
    EXPECT_NEAR(middleColour()[1], 0.0f, 1e-3);
    // Without a picture the stock is white again, on the same volume.
    sim.setStockTextureImage({});
    ASSERT_TRUE(sim.renderFrame(view, projection, 640, 480));
    EXPECT_NEAR(middleColour()[1], 1.0f, 1e-3);
}

TEST(DexelSimulator, DisplayToolAndUnknownTypes)
{
    DexelSimulator sim;
    sim.setTool(3, 20, 1);
    EXPECT_EQ(sim.displayTool().type(), 1);
    EXPECT_EQ(sim.displayTool().radius(), 3.0);
    sim.setTool(3, 20, 0);
    EXPECT_EQ(sim.displayTool().type(), 0);
    EXPECT_THROW(sim.setTool(1, 1, 7), std::runtime_error);
    EXPECT_THROW(sim.setTool(0, 1, 1), std::invalid_argument);
}

SimCamera cameraLookingDown(float eyeX)
{
    SimCamera c;
    c.view = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -eyeX, -25, -40, 1};
    const float half = 30.0f;
    const float n = 1.0f, f = 100.0f;
    c.projection = {1 / half,           0, 0, 0, 0, 1 / half, 0, 0, 0, 0, -2 / (f - n), 0, 0, 0,
                    -(f + n) / (f - n), 1};
    c.viewportWidth = 640;
    c.viewportHeight = 480;
    return c;
}

TEST(RenderPacing, StopsCameraMovesAndTheTickRhythm)
{
    RenderPacing pacing;
    const SimCamera still = cameraLookingDown(25);
    std::vector<int> renderedTicks;
    const auto tick = [&](bool playing, int n, const SimCamera &c) {
        if (pacing.due(playing, n, c))
            renderedTicks.push_back(pacing.frameCounter());
    };
    // The first tick has no camera to compare with; then every 4th while playing.
    for (int t = 1; t <= 8; ++t)
        tick(true, 1, still);
    EXPECT_EQ(renderedTicks, (std::vector<int>{1, 4, 8}));
    // A camera move renders at once, a change below the tolerance does not.
    renderedTicks.clear();
    tick(true, 1, cameraLookingDown(26));
    SimCamera nudged = cameraLookingDown(26);
    nudged.view[12] += 5e-5f;
    tick(true, 1, nudged);
    EXPECT_EQ(renderedTicks, (std::vector<int>{9}));
    // The tick that stops playing renders; at rest (or playing with n 0) every 12th.
    renderedTicks.clear();
    tick(false, 1, nudged);
    for (int t = 12; t <= 24; ++t)
        tick(false, 1, nudged);
    for (int t = 25; t <= 36; ++t)
        tick(true, 0, nudged);
    EXPECT_EQ(renderedTicks, (std::vector<int>{11, 12, 24, 36}));
}

TEST(DexelSimulator, TicksRenderWithTheViewCameraAtTheirPace)
{
    renderPacing().reset();
    DexelSimulator sim;
    sim.cpuRender = true;
    sim.load(kSlot, true);
    EXPECT_EQ(sim.cameraAspect(), 0.0f);
    sim.playing = true;
    sim.step(1);
    EXPECT_EQ(sim.framesRendered(), 0) << "no camera yet";
    renderPacing().reset();

    sim.setCamera(cameraLookingDown(25));
    EXPECT_FLOAT_EQ(sim.cameraAspect(), 0.75f);
    for (int t = 1; t <= 4; ++t)
        sim.step(1);
    // Tick 1 (a new camera) and tick 4.
    EXPECT_EQ(sim.framesRendered(), 2);
    ASSERT_TRUE(sim.frame());
    // Half the viewport while playing.
    EXPECT_EQ(sim.frame()->width, 500);
    // Finishing the program renders its last frame at 0.8 of the viewport.
    sim.step(int(sim.moves().size()));
    EXPECT_FALSE(sim.playing);
    EXPECT_EQ(sim.framesRendered(), 3);
    EXPECT_EQ(sim.frame()->width, 512);

    // The stock's middle: 50 x 50 mm from the program box corner, its cut-free top at 0.
    const CompressedVolume &v = *sim.volume();
    const std::array<float, 3> centre = sim.volumeCentre();
    EXPECT_NEAR(centre[0], v.origin[0] + float(v.width) * 0.05f, 1e-4);
    EXPECT_NEAR(centre[1], v.origin[1] + float(v.height) * 0.05f, 1e-4);
    EXPECT_NEAR(centre[2], v.origin[2] + v.topZ * 0.05f, 1e-4);
    sim.gridSize = {100, 80, 20};
    EXPECT_NEAR(sim.volumeCentre()[0], centre[0] - 50.0f, 1e-4);
    EXPECT_NEAR(sim.volumeCentre()[2], centre[2] + 10.0f, 1e-4);

    int switched = 0;
    sim.orthographicCamera = [&switched] { ++switched; };
    sim.reset();
    EXPECT_EQ(switched, 1) << "the view's camera turns orthographic too";
    EXPECT_EQ(sim.volume(), nullptr);
    EXPECT_EQ(sim.volumeCentre(), (std::array<float, 3>{0, 0, 0}));
    EXPECT_FALSE(sim.camera().perspective);
    // Without a volume a tick still paces but draws nothing.
    const int before = sim.framesRendered();
    for (int t = 0; t < 13; ++t)
        sim.step(1);
    EXPECT_EQ(sim.framesRendered(), before);
}

// Threads cut bands of rows each, every column still in program order, and make the solids of
// a four-axis program's angles side by side, a quarter-turn class each: the stock comes out
// byte for byte as one thread cuts it, at once or tick by tick.
TEST(DexelSimulator, ThreadsCutTheSameStockAsOne)
{
    // A flat end turned twelve degrees a move round the bar while it moves along it: solids of
    // every quadrant, mirrored from one another.
    std::string rotary = ";@FNK|TOOL|number=1|type=Flat End|diameter=6|flutelength=8\n"
                         "T1 M3 S1000\nG0 X0 Y0 Z12 A0\n";
    for (int i = 0; i <= 30; ++i)
        rotary +=
            "G1 X" + std::to_string(i * 0.6) + " Y0 Z8 A" + std::to_string(12 * i) + " F500\n";
    for (const std::string &text : {stocksimtest::combinedProgram(), rotary}) {
        const auto stockOf = [&](int threads, int perTick) {
            DexelSimulator sim;
            sim.threadCap = threads;
            // The rotary stock's 182 columns from the scene box's left end.
            sim.gridSize = {18.2f, 0, 0};
            sim.load(text, true);
            playToTheEnd(sim, perTick);
            return sim.volume()->columns;
        };
        const std::vector<DexelColumn> one = stockOf(1, 0);
        const auto same = [&](const std::vector<DexelColumn> &other) {
            return other.size() == one.size() &&
                   std::memcmp(other.data(), one.data(), one.size() * sizeof(DexelColumn)) == 0;
        };
        const float top = one.front().top();
        std::size_t cut = 0;
        for (const DexelColumn &c : one)
            cut += c.count != 1 || c.top() < top ? 1 : 0;
        ASSERT_GT(cut, 1000u);
        EXPECT_TRUE(same(stockOf(4, 0)));
        EXPECT_TRUE(same(stockOf(3, 200)));
        EXPECT_TRUE(same(stockOf(1, 200)));
    }
}

// Where the process cannot start another thread (its data may not grow by a thread's stack)
// the replay cuts on the threads it has, here its own, instead of ending the process.
void cutWithoutRoomForThreads()
{
    // One angle, one stamp: a slot along the bar, cut in bands of rows on the team.
    const std::string text = ";@FNK|TOOL|number=1|type=Flat End|diameter=6|flutelength=8\n"
                             "T1 M3 S1000\nG0 X0 Y0 Z12 A0\nG1 Z8 F500\nG1 X18\n"
                             "G1 Y-2 Z12\nG1 X0 Y2\n";
    const auto cut = [&](DexelSimulator &sim) {
        sim.threadCap = 8;
        sim.load(text, true);
    };
    std::vector<DexelColumn> first;
    {
        DexelSimulator sim;
        cut(sim);
        sim.runAll();
        first = sim.volume()->columns;
    }
    DexelSimulator sim;
    cut(sim);
    QFile status(QStringLiteral("/proc/self/status"));
    std::size_t held = 0;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmData:"))
                held = std::size_t(line.mid(7).trimmed().split(' ').value(0).toULongLong()) * 1024;
    // Room for the stamps, not for a thread's 8 MB stack.
    const rlim_t limit = rlim_t(held) + (rlim_t(6) << 20);
    const rlimit data{limit, limit};
    bool ok = held > 0 && setrlimit(RLIMIT_DATA, &data) == 0;
    try {
        sim.runAll();
        ok = ok && first.size() == sim.volume()->columns.size() &&
             std::memcmp(first.data(), sim.volume()->columns.data(),
                         first.size() * sizeof(DexelColumn)) == 0;
        std::fprintf(stderr, "same stock: %d\n", int(ok));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        ok = false;
    }
    std::fflush(stderr);
    std::_Exit(ok ? 0 : 1);
}

TEST(DexelSimulator, CutsOnTheThreadsItHasWhenNoMoreCanStart)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(cutWithoutRoomForThreads(), ::testing::ExitedWithCode(0), "");
}

// Past their budget the stamps of solids the latest moves did not use are dropped and made
// again when met: the stock is the same, and only the latest tick's stamps are kept.
TEST(DexelSimulator, StampsPastTheirBudgetAreMadeAgainWhenMet)
{
    std::string text = ";@FNK|TOOL|number=1|type=Flat End|diameter=6|flutelength=8\n"
                       "T1 M3 S1000\nG0 X0 Y0 Z12 A0\n";
    // There and back: the way back meets the angles of the way there again.
    for (int i = 0; i <= 40; ++i)
        text += "G1 X" + std::to_string((i <= 20 ? i : 40 - i) * 0.6) + " Y0 Z8 A" +
                std::to_string(3 * (i <= 20 ? i : 40 - i)) + " F500\n";
    const auto run = [&](std::size_t budget, std::size_t *mostKept) {
        DexelSimulator sim;
        sim.stampBudget = budget;
        sim.gridSize = {12.2f, 0, 0};
        sim.load(text, true);
        sim.playing = true;
        while (sim.playing) {
            sim.step(3);
            *mostKept = std::max(*mostKept, sim.stampBytes());
        }
        return sim.volume()->columns;
    };
    std::size_t all = 0, few = 0;
    const std::vector<DexelColumn> kept = run(std::size_t(1) << 30, &all);
    const std::vector<DexelColumn> remade = run(1, &few);
    float top = 0;
    for (const DexelColumn &c : kept)
        top = std::max(top, c.top());
    const auto cutColumns = std::count_if(kept.begin(), kept.end(), [&](const DexelColumn &c) {
        return c.count != 1 || c.top() < top;
    });
    ASSERT_GT(cutColumns, 1000);
    ASSERT_EQ(kept.size(), remade.size());
    EXPECT_EQ(std::memcmp(kept.data(), remade.data(), kept.size() * sizeof(DexelColumn)), 0);
    // Every angle's stamp against the three or so of one tick.
    EXPECT_GT(all, 5 * few);
    EXPECT_GT(few, 0u);
}

// Turned for the A axis, the body lies along (0, -sin a, cos a) from the tip.
TEST(DexelTools, ATurnedToolLiesAlongItsAxis)
{
    ToolCylinder flat(1.0, 5.0);
    flat.setPose(0, 0, 0, 90);
    flat.buildFootprint();
    for (const int y : {-2, -25, -48}) {
        const DexelColumn *c = flat.footprintCell(0, y);
        ASSERT_TRUE(c && c->count == 1) << y;
        EXPECT_NEAR(c->intervals[0][0], -10.0f, 1e-3) << y;
        EXPECT_NEAR(c->intervals[0][1], 10.0f, 1e-3) << y;
    }
    const DexelColumn *side = flat.footprintCell(6, -25);
    ASSERT_TRUE(side && side->count == 1);
    EXPECT_NEAR(side->intervals[0][1], 8.0f, 1e-3);
    for (const auto &[x, y] : {std::pair{0, 3}, std::pair{0, -53}, std::pair{11, -25}}) {
        const DexelColumn *c = flat.footprintCell(x, y);
        EXPECT_TRUE(!c || c->count == 0) << x << ", " << y;
    }
}

// The solids of angles a quarter-turn class apart (a, 180 - a, 180 + a, 360 - a) are mirrors
// of one another: one sharing the stamp of any of them cuts byte for byte what one made
// afresh does, and the body lies along (0, -sin a, cos a) in every quadrant.
TEST(DexelTools, SolidsOfAQuarterTurnClassCutAsTheirMirrors)
{
    const auto cut = [](const Tool &tool) {
        CompressedVolume v(120, 120, 120);
        tool.cutAt(v, 60.3f, 59.8f, 60.1f);
        return v.columns;
    };
    for (const float base : {30.0f, 56.6f, 90.0f}) {
        const std::vector<float> turns = {base, 180.0f - base, 180.0f + base, 360.0f - base};
        for (const float angle : turns) {
            ToolSphere made(1.5, 4.0);
            made.setPose(0, 0, 0, angle);
            made.buildFootprint();
            EXPECT_FLOAT_EQ(made.classAngle(), base) << angle;
            const std::vector<DexelColumn> own = cut(made);
            // The tip and a point up the body are cut, the point as far the other way is not.
            const double a = double(angle) * M_PI / 180.0;
            const auto stockAt = [&](double along) {
                const int y = int(std::floor(59.8 - along * std::sin(a)));
                const float z = float(60.1 + along * std::cos(a));
                const DexelColumn &c = own[std::size_t(y * 120 + 60)];
                for (int k = 0; k < c.count; ++k)
                    if (z >= c.intervals[std::size_t(k)][0] && z <= c.intervals[std::size_t(k)][1])
                        return true;
                return false;
            };
            EXPECT_FALSE(stockAt(30.0)) << angle;
            EXPECT_TRUE(stockAt(-30.0)) << angle;
            for (const float other : turns) {
                ToolSphere source(1.5, 4.0);
                source.setPose(0, 0, 0, other);
                source.buildFootprint();
                ToolSphere mirrored(1.5, 4.0);
                mirrored.setPose(0, 0, 0, angle);
                mirrored.buildFootprint(&source);
                EXPECT_EQ(mirrored.stampKey(), source.stampKey()) << angle << " from " << other;
                const std::vector<DexelColumn> theirs = cut(mirrored);
                EXPECT_EQ(std::memcmp(theirs.data(), own.data(), own.size() * sizeof(DexelColumn)),
                          0)
                    << angle << " from " << other;
            }
        }
    }
}

// Cuts at the four angles of one class hold one stamp between them, counted once.
TEST(DexelSimulator, AQuarterTurnClassHoldsOneStamp)
{
    std::string text = ";@FNK|TOOL|number=1|type=Flat End|diameter=6|flutelength=8\n"
                       "T1 M3 S1000\n";
    for (const char *a : {"30", "150", "210", "330"})
        text += std::string("G0 X0 Y0 Z12 A") + a + "\nG1 Z8 F500\nG1 X2\n";
    DexelSimulator sim;
    sim.gridSize = {4.2f, 0, 0};
    sim.load(text, true);
    sim.runAll();
    const auto &angles = sim.toolCache().at(1);
    ASSERT_EQ(angles.size(), 4u);
    const Tool &first = *angles.begin()->second;
    ASSERT_NE(first.stampKey(), nullptr);
    for (const auto &[angle, solid] : angles)
        EXPECT_EQ(solid->stampKey(), first.stampKey()) << angle;
    EXPECT_EQ(sim.stampBytes(), first.stampBytes());
}

// A turned solid's stamp holds the grids its placements read, made before they cut, and not
// the others: the stock is the same as every placement cut with the whole stamp.
TEST(DexelSimulator, ATurnedSolidMakesTheGridsItsPlacementsRead)
{
    std::string text = ";@FNK|TOOL|number=1|type=Flat End|diameter=6|flutelength=8\n"
                       "T1 M3 S1000\nG0 X0 Y0 Z12 A0\n";
    // Every quadrant, a few moves per angle along the bar, some across it.
    for (int i = 0; i <= 48; ++i)
        text += "G1 X" + std::to_string(i * 0.25) + " Y" + std::to_string(i % 3 * 0.35) + " Z8 A" +
                std::to_string(15 * (i / 2)) + " F500\n";
    for (const int perTick : {0, 5}) {
        DexelSimulator sim;
        sim.gridSize = {12.2f, 0, 0};
        sim.load(text, true);
        const std::vector<DexelColumn> fresh = sim.volume()->columns;
        playToTheEnd(sim, perTick);
        const auto &angles = sim.toolCache().at(1);
        const auto solidOf = [&](const SimMove &m) {
            return angles.at(float(std::fmod(m.a, 360.0))).get();
        };
        std::size_t turned = 0;
        for (const SimMove &m : sim.moves()) {
            const Tool *tool = solidOf(m);
            EXPECT_FALSE(tool->needsBuild(tool->stampGridAt(float(m.x), float(m.y))))
                << m.a << " at " << m.x << ", " << m.y;
            EXPECT_EQ(tool->wholeStampCuts(), 0u) << m.a;
            if (tool->classAngle() != 0.0f) {
                ++turned;
                EXPECT_TRUE(tool->needsBuild(stocksim::SolidStamp::kAllGrids)) << m.a;
            }
        }
        ASSERT_GT(turned, 0u);
        CompressedVolume whole = *sim.volume();
        whole.columns = fresh;
        for (const SimMove &m : sim.moves()) {
            Tool *tool = angles.at(float(std::fmod(m.a, 360.0))).get();
            tool->buildFootprint();
            tool->cutAt(whole, float(m.x), float(m.y), float(m.z));
        }
        std::size_t cut = 0;
        for (std::size_t i = 0; i < fresh.size(); ++i)
            cut += std::memcmp(&fresh[i], &whole.columns[i], sizeof(DexelColumn)) != 0 ? 1 : 0;
        ASSERT_GT(cut, 500u);
        EXPECT_EQ(std::memcmp(whole.columns.data(), sim.volume()->columns.data(),
                              fresh.size() * sizeof(DexelColumn)),
                  0)
            << perTick;
    }
}

// Material of the dexel simulator's stock inside the stock box against the tri-dexel stock of
// the same program, within one tri-dexel cell per column the cut reached, as the tri-dexel
// simulation is held against the milling library's.
struct Case
{
    const char *name;
    std::function<std::string()> program;
};

class DexelSimulatorAgainstTriDexel : public testing::TestWithParam<Case>
{
};

TEST_P(DexelSimulatorAgainstTriDexel, SameMaterialWithinACellPerColumn)
{
    const std::string text = GetParam().program();
    DexelSimulator sim;
    sim.load(text, true);
    sim.runAll();
    const CompressedVolume &v = *sim.volume();
    // Three-axis stocks reach a millimetre below the program box.
    const float lift = 10.0f;
    const int nx = int(std::lround(stocksimtest::kStockLength / kDexelCell));
    const int ny = int(std::lround(stocksimtest::kStockWidth / kDexelCell));
    double dexel = 0;
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) {
            const DexelColumn &c = *v.column(x, y);
            for (int k = 0; k < c.count; ++k)
                dexel += std::max(0.0f, c.intervals[std::size_t(k)][1] -
                                            std::max(c.intervals[std::size_t(k)][0], lift));
        }
    const double cell = double(kDexelCell);
    dexel *= cell * cell * cell;

    const double h = 0.2;
    const tridexel::TriDexelProgram p = tridexel::parseTriDexelProgram(text, {});
    tridexel::TriDexelStock stock({p.stockMin, p.stockMax}, h, p.cylinderStock, {});
    tridexel::cutTriDexelMoves(stock, p, 0, p.moves.size());
    double tri = 0;
    for (const tridexel::DexelIntervals &d : stock.gridZ.dexels)
        for (const auto &[s, e] : d)
            tri += e - s;
    tri *= stock.gridZ.cell * stock.gridZ.cell;
    std::size_t cut = 0;
    for (const tridexel::DexelGrid *g : {&stock.gridX, &stock.gridY, &stock.gridZ}) {
        const double full = g->wMax - g->wMin;
        for (const tridexel::DexelIntervals &d : g->dexels) {
            double material = 0;
            for (const auto &[s, e] : d)
                material += e - s;
            if (!d.empty() && material < full - 1e-9)
                ++cut;
        }
    }
    ASSERT_GT(cut, 0u);
    EXPECT_NEAR(dexel, tri, double(cut) * h * h * h) << cut << " cut columns";
}

INSTANTIATE_TEST_SUITE_P(ExportedPrograms, DexelSimulatorAgainstTriDexel,
                         testing::Values(Case{"pocket", stocksimtest::pocketProgram},
                                         Case{"contour", stocksimtest::contourProgram},
                                         Case{"drilling", stocksimtest::drillingProgram},
                                         Case{"finishing", stocksimtest::finishingProgram},
                                         Case{"combined", stocksimtest::combinedProgram}),
                         [](const testing::TestParamInfo<Case> &param) {
                             return std::string(param.param.name);
                         });

// The simulator's stock against the brute force the milling library's own cut is held to:
// every column's top at or above where the round tool grown by half a cell's diagonal sweeps
// and at or below where the tool shrunk by as much does, and the material removed within 1 %
// of what the exact tool sweeps. A chain of spheres sampled at whole cells from the tool
// position, each column taking the cell its corner lies in, leaves the contour's groove too
// shallow by that and fails it.
class DexelSimulatorAgainstSweptTool : public testing::TestWithParam<Case>
{
};

TEST_P(DexelSimulatorAgainstSweptTool, EveryColumnLiesWithinHalfACellDiagonalOfTheSweptTool)
{
    const std::string text = GetParam().program();
    DexelSimulator sim;
    sim.load(text, true);
    sim.runAll();
    const CompressedVolume &v = *sim.volume();
    const gcode::CNC cnc = stocksimtest::readProgram(text);
    const double cell = double(kDexelCell);
    const std::uint64_t nx = std::uint64_t(std::lround(stocksimtest::kStockLength / cell));
    const std::uint64_t ny = std::uint64_t(std::lround(stocksimtest::kStockWidth / cell));
    ASSERT_GE(std::uint64_t(v.width), nx);
    ASSERT_GE(std::uint64_t(v.height), ny);
    const double stockTop = stocksimtest::kStockHeight;
    const double reach = std::sqrt(0.5) * cell;
    const std::vector<double> exact = stocksimtest::offsetToolTops(cnc, nx, ny, cell, stockTop, 0);
    const std::vector<double> grown =
        stocksimtest::offsetToolTops(cnc, nx, ny, cell, stockTop, reach);
    const std::vector<double> shrunk =
        stocksimtest::offsetToolTops(cnc, nx, ny, cell, stockTop, -reach);
    // The brute force samples the path every eighth of a cell.
    constexpr double kSlack = 0.007;
    // The simulator's stock reaches a millimetre below the stock's bottom.
    constexpr float kLift = 10.0f;
    long below = 0, above = 0;
    double deepest = 0, highest = 0, removed = 0, removedExact = 0, offExact = 0;
    long within = 0;
    std::string first;
    for (std::uint64_t y = 0; y < ny; ++y)
        for (std::uint64_t x = 0; x < nx; ++x) {
            const std::size_t k = std::size_t(y * nx + x);
            const DexelColumn &c = *v.column(int(x), int(y));
            const double top = std::max(0.0, double(c.top() - kLift) * cell);
            removed += stockTop - top;
            removedExact += stockTop - exact[k];
            offExact = std::max(offExact, std::fabs(top - exact[k]));
            within += std::fabs(top - exact[k]) <= 0.01 ? 1 : 0;
            const auto note = [&](const char *what, double reference) {
                if (first.empty())
                    first = "column (" + std::to_string(x) + ", " + std::to_string(y) + "): top " +
                            std::to_string(top) + ", exact " + std::to_string(exact[k]) + ", " +
                            what + " " + std::to_string(reference);
            };
            if (top < grown[k] - kSlack) {
                ++below;
                deepest = std::max(deepest, grown[k] - top);
                note("grown tool", grown[k]);
            }
            if (top > shrunk[k] + kSlack) {
                ++above;
                highest = std::max(highest, top - shrunk[k]);
                note("shrunk tool", shrunk[k]);
            }
        }
    removed *= cell * cell;
    removedExact *= cell * cell;
    RecordProperty("removed_mm3", std::to_string(removed));
    RecordProperty("exact_mm3", std::to_string(removedExact));
    RecordProperty("most_off_exact_mm", std::to_string(offExact));
    RecordProperty("within_0_01_mm", std::to_string(double(within) / double(nx * ny)));
    RecordProperty("below_grown", std::to_string(below));
    RecordProperty("above_shrunk", std::to_string(above));
    ASSERT_GT(removedExact, 100.0) << "the program cuts";
    EXPECT_EQ(below, 0) << "deepest " << deepest << " mm below the grown tool; " << first;
    EXPECT_EQ(above, 0) << "highest " << highest << " mm above the shrunk tool; " << first;
    EXPECT_NEAR(removed, removedExact, 0.01 * removedExact);
}

INSTANTIATE_TEST_SUITE_P(ExportedPrograms, DexelSimulatorAgainstSweptTool,
                         testing::Values(Case{"pocket", stocksimtest::pocketProgram},
                                         Case{"contour", stocksimtest::contourProgram},
                                         Case{"finishing", stocksimtest::finishingProgram}),
                         [](const testing::TestParamInfo<Case> &param) {
                             return std::string(param.param.name);
                         });

} // namespace
