/*
 * Checks how a tool footprint, or the path swept between two successive footprints, lowers the
 * cells of a height map. Stamper keeps the tool table, last position, dirty rectangle and rotary
 * layout between calls, so a second call cuts the whole segment from the first. Columns and rows
 * are in cells while heights are passed in millimetres and stored as ten units per millimetre. The
 * early tests cover single stamps and seam handling with hand-worked values. The last test replays
 * part of a real program and compares the map with a densely sampled sweep.
 */
#include <render/heightmap/HeightMap.h>
#include <render/heightmap/ToolStamp.h>

#include <gcode/reader/CNC.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

using namespace voxelpreview;

namespace {

// The diameter is in cells but the tip diameter is in millimetres: a tip of 0.2 is 2 cells across,
// a flat of radius 1 cell.
PreviewTool tool(int type, double diameterCells, float tipMm = 0.0f, double angle = 0.0)
{
    PreviewTool t;
    t.type = type;
    t.diameter = diameterCells;
    t.tipDiameter = tipMm;
    t.taperAngle = angle;
    return t;
}

// A flat map at `level`, no walls.
std::unique_ptr<HeightMap> flatMapOf(int w, int h, float level)
{
    auto map = std::make_unique<HeightMap>(w, h, 0);
    // Assigning over the existing size changes the heights but keeps the cell count chosen by the
    // constructor.
    map->cells.assign(map->cells.size(), level);
    return map;
}

// The state must outlive a call, because the stamp joins the new position to the last one. Use a
// new Stamper where a test needs an isolated footprint.
struct Stamper
{
    explicit Stamper(std::vector<PreviewTool> t) : tools(std::move(t)) {}
    std::vector<PreviewTool> tools;
    StampState state;
    DirtyRect dirty;
    RotaryLayout layout;
    void operator()(HeightMap &m, int c, int r, float z, int t = 0, bool fast = false)
    {
        stampTool(m, tools, state, dirty, layout, fast, c, r, z, t);
    }
};

TEST(ToolStamp, SingleStampsFollowTheProfiles)
{
    struct Case
    {
        PreviewTool t;
        float z;
        double (*expected)(double d);
    };
    // Heights are ten times z. The ball at z = 1 is 10 at its centre and 20 at its rim, d = 10.
    // The 45 degree cutter is flat out to d = 1 and then rises one unit per cell, so d = 5 gives
    // 4.
    const Case cases[] = {
        {tool(0, 20), 1.0f, [](double d) { return 10 + 10 - std::sqrt(100 - d * d); }},
        {tool(1, 20), 1.0f, [](double) { return 10.0; }},
        {tool(5, 20), -0.5f, [](double) { return -5.0; }},
        {tool(3, 20, 0.2f, 45.0), 0.0f, [](double d) { return d <= 1 ? 0.0 : d - 1; }},
    };
    for (const Case &k : cases) {
        auto held = flatMapOf(41, 41, 50.0f);
        HeightMap &map = *held;
        Stamper s({k.t});
        s(map, 20, 20, k.z);
        for (int r = 0; r < 41; ++r)
            for (int c = 0; c < 41; ++c) {
                const double d = std::hypot(c - 20, r - 20);
                const float v = map.cells[std::size_t(c + r * 41)];
                // Cells beyond the 10-cell radius must keep the initial 50 exactly. Inside it the
                // tolerance covers the rounding of the profile, and min keeps the expectation from
                // rising above the stock.
                if (d > 10)
                    EXPECT_EQ(v, 50.0f) << c << "," << r;
                else
                    EXPECT_NEAR(v, std::min(50.0, k.expected(d)), 1e-4) << c << "," << r;
            }
        EXPECT_TRUE(s.dirty.present);
        // The rectangle is the centre plus or minus the radius: 20 - 10 and 20 + 10.
        EXPECT_EQ(s.dirty.minColumn, 10);
        EXPECT_EQ(s.dirty.maxRow, 30);
    }
}

TEST(ToolStamp, NeverRaisesACellAndUnknownToolsCutNothing)
{
    auto held = flatMapOf(30, 30, 50.0f);
        HeightMap &map = *held;
    // This cell is already deeper than the stamp, which cuts to 20. It must stay at -40 while its
    // neighbour drops from 50 to 20.
    map.set(15, 15, -40.0f);
    Stamper s({tool(1, 10), tool(7, 10)});
    s(map, 15, 15, 2.0f);
    EXPECT_EQ(map.at(15, 15), -40.0f);
    EXPECT_EQ(map.at(16, 15), 20.0f);
    const std::vector<float> before = map.cells;
    // Index 1 is in the table but has the unknown type 7; the next two calls use indices outside
    // the table. The whole map is compared, so a single changed cell fails the test.
    s(map, 5, 5, -3.0f, 1);
    s(map, 5, 5, -3.0f, 2);  // beyond the table
    s(map, 5, 5, -3.0f, -1);
    EXPECT_EQ(map.cells, before);
}

TEST(ToolStamp, FreshStateCutsNoGrooveFromTheCorner)
{
    auto held = flatMapOf(200, 200, 0.0f);
        HeightMap &map = *held;
    Stamper s({tool(1, 10)});
    s(map, 150, 150, -1.0f);
    // Cell (75, 75) lies halfway between the grid origin and the stamp. It would be cut if a fresh
    // state were taken as a last position of (0, 0).
    EXPECT_EQ(map.at(75, 75), 0.0f);
    EXPECT_EQ(map.at(150, 150), -10.0f);
    EXPECT_EQ(s.dirty.minColumn, 145);
    // A stamp wholly off the grid leaves the upload alone.
    DirtyRect before = s.dirty;
    // The off-grid stamp must not stretch the rectangle towards column 500.
    s(map, 500, 500, -1.0f, 0, true);
    EXPECT_EQ(s.dirty.minColumn, before.minColumn);
    EXPECT_EQ(s.dirty.maxColumn, before.maxColumn);
}

TEST(ToolStamp, ThreeAxisMovesHaveNoSeam)
{
    auto held = flatMapOf(20, 1000, 0.0f);
        HeightMap &map = *held;
    Stamper s({tool(1, 4)});
    s(map, 10, 900, -1.0f);
    // The rows are 800 apart on a grid of 1000, so a wrapped path would be the shorter one and
    // would pass row 990. The cut through row 500 shows that the direct path was taken.
    s(map, 10, 100, -1.0f);
    EXPECT_EQ(map.at(10, 500), -10.0f);
    EXPECT_EQ(map.at(10, 990), 0.0f);
}

TEST(ToolStamp, FourAxisMovesCrossTheSeamTheShortWay)
{
    for (bool rising : {false, true}) {
        const int H = 400;
        auto held = flatMapOf(20, H, 100.0f);
        HeightMap &map = *held;
        Stamper s({tool(1, 4)});
        s.layout = {true, H};
        // Rows are given in the cross-section (y cells, z mm from the axis); set the
        // stamp's position directly on the unrolled grid instead.
        s.state.hasLast = true;
        s.state.column = 10;
        // The two rows are 392 apart directly but only 8 apart across the seam. Both directions
        // are tried because the sign of the wrap differs.
        s.state.row = rising ? 3 : H - 5;
        const int target = rising ? H - 5 : 3;
        // Angle of the target row, at radius 5 mm: z = 5 cos, y = 5 sin.
        const float angle = (target + 0.5f) / H * 6.2831855f;
        // The cross-section takes y in cells, so 5 mm becomes 50, while z stays in millimetres.
        const int y = int(std::lround(50.0 * std::sin(angle)));
        const float z = float(5.0 * std::cos(angle));
        int c = 10, r = y;
        float h = z;
        // Converts c, r and h in place. Rounding y to a whole cell shifts the angle slightly, so
        // the row may miss the target by up to two.
        toRotary(s.layout, c, r, h);
        ASSERT_LE(std::abs(r - target), 2);
        s(map, 10, y, z);
        EXPECT_LT(map.at(10, H - 1), 100.0f);
        EXPECT_LT(map.at(10, 0), 100.0f);
        // The row opposite the seam is touched only if the move goes the long way round.
        EXPECT_EQ(map.at(10, H / 2), 100.0f) << rising;
    }
}

// Every cell's height is the lowest point of the tool over positions sampled every 0.1 cell
// along each move (the tip at the move's end height), worked out without the stamp's
// segment geometry. Cells within a sample step of the tool's rim are left out; the ball's
// steep flank near the rim allows the tolerance.
void checkAgainstSweep(const std::vector<std::array<float, 3>> &moves, const PreviewTool &t,
                       float tolerance)
{
    const int W = 320, H = 320;
    auto held = flatMapOf(W, H, 0.0f);
    HeightMap &map = *held;
    Stamper s({t});
    std::vector<std::array<int, 2>> cells;
    for (const auto &m : moves) {
        // The reference reuses these truncated cells instead of the original coordinates;
        // otherwise the two results would differ by up to a cell in position.
        const int c = int(m[0] * 10.0f), r = int(m[1] * 10.0f);
        s(map, c, r, m[2]);
        cells.push_back({c, r});
    }
    const double radius = t.diameter / 2;
    const int R = int(std::ceil(radius)) + 1;
    std::vector<float> reference(std::size_t(W) * H, 0.0f);
    std::vector<char> rim(reference.size(), 0);
    // Nearest sample of the current move per cell, and the move it belongs to.
    std::vector<double> nearest(reference.size(), 1e9);
    std::vector<int> nearestMove(reference.size(), -1);
    std::vector<std::size_t> touched;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        touched.clear();
        // The first move has no predecessor, so it runs from its own cell to itself and stands for
        // a single stamp.
        const auto from = cells[i == 0 ? 0 : i - 1], to = cells[i];
        const double len = std::hypot(to[0] - from[0], to[1] - from[1]);
        // At least one step, so that a move of zero length does not divide by zero below.
        const int samples = std::max(1, int(std::ceil(len / 0.1)));
        const double Z = moves[i][2] * 10.0;
        for (int k = 0; k <= samples; ++k) {
            const double f = double(k) / samples;
            const double px = from[0] + f * (to[0] - from[0]), py = from[1] + f * (to[1] - from[1]);
            for (int row = std::max(0, int(py) - R); row <= std::min(H - 1, int(py) + R); ++row)
                for (int col = std::max(0, int(px) - R); col <= std::min(W - 1, int(px) + R); ++col) {
                    const double d = std::hypot(col - px, row - py);
                    const std::size_t at = std::size_t(col + row * W);
                    // The distance is reset the first time a move reaches a cell. This avoids
                    // clearing the whole grid for each move and keeps distances of earlier moves
                    // out.
                    if (nearestMove[at] != int(i)) {
                        nearestMove[at] = int(i);
                        nearest[at] = d;
                        touched.push_back(at);
                    }
                    nearest[at] = std::min(nearest[at], d);
                    // The distance is recorded before this test, so cells just outside the radius
                    // are known to the rim check too.
                    if (d > radius)
                        continue;
                    const double z =
                        t.type == 0 ? Z + radius - std::sqrt(radius * radius - d * d) : Z;
                    reference[at] = std::min<float>(reference[at], float(z));
                }
        }
        // Samples are at most 0.1 cell apart, so the nearest one is at most 0.05 from the true
        // closest point. The margin of 0.06 covers that, leaving out cells where sampling could
        // decide wrongly between cut and uncut.
        for (std::size_t at : touched)
            if (std::abs(nearest[at] - radius) < 0.06)
                rim[at] = 1;
    }
    int compared = 0, cut = 0;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        if (rim[i])
            continue;
        ++compared;
        if (reference[i] < 0)
            ++cut;
        ASSERT_NEAR(map.cells[i], reference[i], tolerance) << "cell " << i % W << "," << i / W;
    }
    // Guards against passing with nothing tested: enough cells must be cut, and the rim must not
    // exclude most of the grid.
    EXPECT_GT(cut, 2000);
    EXPECT_GT(compared, W * H / 2);
}

TEST(ToolStamp, StampedProgramEqualsTheSweptTool)
{
    const char *root = std::getenv("FENRIK_SOURCE_DIR");
    if (!root)
        GTEST_SKIP() << "FENRIK_SOURCE_DIR unset";
    std::ifstream in(std::string(root) + "/tests/data/gcode/golden/milling.nc");
    ASSERT_TRUE(in);
    gcode::CNC cnc;
    gcode::parseCncProgram(cnc, in, "milling.nc");
    ASSERT_GT(cnc.moves.size(), 40u);
    // The program's first cuts, from its first move near the stock top, 5 mm into the grid.
    std::vector<std::array<float, 3>> moves;
    for (std::size_t i = 0; i < cnc.moves.size() && moves.size() < 150; ++i) {
        // The height limit applies only until the first move is taken. Later moves above 0.5 are
        // kept, as dropping them would join positions that the program does not join.
        const auto &p = cnc.localPosition(cnc.moves[i]);
        if (moves.empty() && p[2] > 0.5f)
            continue;
        moves.push_back({p[0] + 5.0f, p[1] + 5.0f, p[2]});
    }
    // The flat cutter has one height across its footprint, so it can be compared tightly. The
    // ball's height depends on the sampled distance and needs the wider tolerance.
    checkAgainstSweep(moves, tool(1, 30), 1e-4f);
    checkAgainstSweep(moves, tool(0, 30), 0.6f);
}

} // namespace
