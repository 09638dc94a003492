#include <tridexel/TriDexelCutting.h>
#include <tridexel/TriDexelError.h>
#include <tridexel/TriDexelProgram.h>
#include <tridexel/TriDexelStock.h>

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace tridexel;

TriDexelBox box(Vec3 min, Vec3 max)
{
    return TriDexelBox{min, max};
}

TEST(TriDexelStockGrid, BoxGridsAndTheirPartialLastColumn)
{
    const TriDexelStock s(box({0, 0, 0}, {10, 10, 5}), 3, false, {});
    EXPECT_EQ(s.gridZ.nu, 4u);
    EXPECT_EQ(s.gridZ.nv, 4u);
    EXPECT_EQ(s.gridX.nu, 4u);
    EXPECT_EQ(s.gridX.nv, 2u);
    EXPECT_TRUE(s.gridZ.dexels[3].empty());
    ASSERT_EQ(s.gridZ.dexels[0].size(), 1u);
    EXPECT_EQ(s.gridZ.dexels[0][0], (std::pair<double, double>{0, 5}));
    const TriDexelStock flat(box({0, 0, 0}, {10, 10, 0}), 1, false, {});
    EXPECT_EQ(flat.gridX.nv, 1u);
}

TEST(TriDexelStockGrid, CylinderDexelsHoldTheirChord)
{
    const TriDexelStock s(box({0, -5, -5}, {100, 5, 5}), 1, true, {});
    // The Z dexel at (50.5, 2.5).
    const DexelIntervals &z = s.gridZ.dexels[50 + 7 * s.gridZ.nu];
    ASSERT_EQ(z.size(), 1u);
    EXPECT_NEAR(z[0].first, -std::sqrt(18.75), 1e-12);
    EXPECT_NEAR(z[0].second, std::sqrt(18.75), 1e-12);
    // X dexels: (y, z) = (4.5, 4.5) lies outside the radius, (0.5, 4.5) inside.
    EXPECT_TRUE(s.gridX.dexels[9 + 9 * s.gridX.nu].empty());
    ASSERT_EQ(s.gridX.dexels[5 + 9 * s.gridX.nu].size(), 1u);
    EXPECT_EQ(s.gridX.dexels[5 + 9 * s.gridX.nu][0], (std::pair<double, double>{0, 100}));
}

TEST(TriDexelStockGrid, SizesFromTheProgramAreBoundedBeforeAllocating)
{
    EXPECT_THROW(TriDexelStock(box({0, 0, 0}, {1e6, 1e6, 10}), 0.2, false, {}), TriDexelError);
    EXPECT_THROW(TriDexelStock(box({0, 0, 0}, {INFINITY, 1, 1}), 0.2, false, {}), TriDexelError);
    // Few dexels, but a mesher lattice of 5e8 samples.
    EXPECT_THROW(TriDexelStock(box({0, 0, 0}, {800, 800, 800}), 1, false, {}), TriDexelError);
}

TEST(TriDexelStockGrid, TagRanges)
{
    TagList l;
    EXPECT_TRUE(markTagRange(l, 1, 2, 1));
    EXPECT_EQ(l, (TagList{{1.f, 1u}, {2.f, 0u}}));
    EXPECT_TRUE(markTagRange(l, 1.5, 3, 2));
    EXPECT_EQ(l, (TagList{{1.f, 1u}, {1.5f, 3u}, {2.f, 2u}, {3.f, 0u}}));
    EXPECT_FALSE(markTagRange(l, 1, 2, 1));
    EXPECT_EQ(tagsAt(l, 1.7f), 3u);
    EXPECT_EQ(tagsAt(l, 0.5f), 0u);
}

TEST(TriDexelStockGrid, DirtyBlocksNearTheChange)
{
    TriDexelLoadOptions o;
    o.blockMeshing = true;
    TriDexelStock s(box({0, 0, 0}, {20, 20, 20}), 0.2, false, o);
    ASSERT_EQ(s.blocksX, 4u);
    std::fill(s.dirtyBlocks.begin(), s.dirtyBlocks.end(), 0);
    markDirtyBlocks(s, box({-50, 0, 0}, {-40, 1, 1}));
    EXPECT_EQ(std::count(s.dirtyBlocks.begin(), s.dirtyBlocks.end(), 1), 0);
    markDirtyBlocks(s, box({10, 10, 10}, {10, 10, 10}));
    EXPECT_EQ(std::count(s.dirtyBlocks.begin(), s.dirtyBlocks.end(), 1), 1);
}

TEST(TriDexelStockGrid, FootprintCapsules)
{
    FootprintGrid f;
    f.maxX = f.maxY = 10;
    f.nx = f.ny = 100;
    f.cell = 0.1f;
    f.cells.assign(100 * 100, 0);
    stampFootprintCapsule(f, {5, 5, 0}, {5, 5, 0}, 0);
    EXPECT_EQ(std::count(f.cells.begin(), f.cells.end(), 1), 0);
    stampFootprintCapsule(f, {5, 5, 0}, {5, 5, 0}, 1);
    const auto disc = std::count(f.cells.begin(), f.cells.end(), 1);
    EXPECT_NEAR(double(disc) * 0.01, M_PI, 0.1);
}

TEST(TriDexelCutting, SubtractInterval)
{
    DexelIntervals l{{0, 1}, {5, 6}};
    EXPECT_FALSE(subtractDexelInterval(l, 2, 4));
    EXPECT_EQ(l.size(), 2u);
    DexelIntervals one{{0, 1}};
    EXPECT_FALSE(subtractDexelInterval(one, 1, 2));
    EXPECT_TRUE(subtractDexelInterval(one, 0, 10));
    EXPECT_TRUE(one.empty());
    DexelIntervals split{{-5, 20}};
    EXPECT_TRUE(subtractDexelInterval(split, 0, 10));
    EXPECT_EQ(split, (DexelIntervals{{-5, 0}, {10, 20}}));
}

TEST(TriDexelCutting, RotationHelpers)
{
    const Quat q{std::cos(0.3), std::sin(0.3), 0, 0};
    const Quat minus{-q[0], -q[1], -q[2], -q[3]};
    for (double t : {0.0, 0.3, 1.0}) {
        const Quat r = interpolateRotation(q, minus, t);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(r[i], q[i], 1e-12);
    }
    const Vec3 v = rotateByQuaternion({0, 0, 0, 0}, {1, 2, 3});
    EXPECT_EQ(v, (Vec3{1, 2, 3}));
}

TriDexelSweep flatSweep(double radius, double bound)
{
    TriDexelSweep s;
    s.cutter.kind = 1;
    s.cutter.radius = radius;
    s.cutter.fluteLength = 10;
    s.motionBound = bound;
    s.axialBound = 0;
    s.cutting = true;
    s.cutterBox = cylinderBoxInPose(radius, 0, 10, {0, 0, 0}, {1, 0, 0, 0}, bound);
    return s;
}

TEST(TriDexelCutting, FlatSweepRemovesItsCylinder)
{
    TriDexelStock s(box({-10, -10, -5}, {10, 10, 20}), 0.5, false, {});
    const TriDexelSweep sw = flatSweep(3, 0.2);
    cutSweepIntoBand(s, s.gridZ, sw, 0, s.gridZ.nv);
    for (std::uint64_t iy = 0; iy < s.gridZ.nv; ++iy) {
        for (std::uint64_t ix = 0; ix < s.gridZ.nu; ++ix) {
            const Vec3 p = dexelBasePoint(s.gridZ, ix, iy);
            const DexelIntervals &d = s.gridZ.dexels[ix + iy * s.gridZ.nu];
            if (std::hypot(p[0], p[1]) <= 3.2 - 1e-9) {
                EXPECT_EQ(d, (DexelIntervals{{-5, 0}, {10.2, 20}}));
            } else if (std::hypot(p[0], p[1]) > 3.2 + 1e-9) {
                EXPECT_EQ(d, (DexelIntervals{{-5, 20}}));
            }
        }
    }
}

TEST(TriDexelCutting, BallSweepCutsSphereAndShank)
{
    TriDexelStock s(box({-5, -5, -5}, {5, 5, 20}), 0.5, false, {});
    TriDexelSweep sw = flatSweep(2, 0);
    sw.cutter.kind = 0;
    cutSweepIntoBand(s, s.gridZ, sw, 0, s.gridZ.nv);
    // The dexel at (1.25, 0.25) lies at distance ~1.2748 from the axis.
    const Vec3 p = dexelBasePoint(s.gridZ, 12, 10);
    const double d = std::hypot(p[0], p[1]);
    const DexelIntervals &l = s.gridZ.dexels[12 + 10 * s.gridZ.nu];
    ASSERT_EQ(l.size(), 2u);
    EXPECT_NEAR(l[0].second, 2 - std::sqrt(4 - d * d), 1e-12);
    EXPECT_NEAR(l[1].first, 10, 1e-12);
}

TEST(TriDexelCutting, ShortMovesMakeOneSweepAndRapidsNone)
{
    // Through the results: a move of 0.49 h cut with one sweep at its midpoint leaves the same
    // stock as that sweep alone.
    TriDexelProgram p;
    p.defaultCutter.radius = 1;
    p.defaultCutter.fluteLength = 5;
    TriDexelMove m;
    m.startPosition = {0, 0, 0};
    m.endPosition = {0.49 * 0.5, 0, 0};
    p.moves.push_back(m);
    TriDexelMove rapid = m;
    rapid.kind = 1;
    rapid.startPosition = {-3, -3, -1};
    rapid.endPosition = {3, 3, -1};
    p.moves.push_back(rapid);
    TriDexelStock cut(box({-4, -4, -2}, {4, 4, 2}), 0.5, false, {});
    cutTriDexelMoves(cut, p, 0, 99);
    TriDexelStock one(box({-4, -4, -2}, {4, 4, 2}), 0.5, false, {});
    TriDexelSweep sw;
    sw.cutter = p.defaultCutter;
    sw.cutting = true;
    sw.position = {0.49 * 0.25, 0, 0};
    sw.motionBound = 0.49 * 0.25;
    sw.axialBound = 0;
    sw.cutterBox = cylinderBoxInPose(1, 0, 5, sw.position, {1, 0, 0, 0}, sw.motionBound);
    for (DexelGrid *g : {&one.gridX, &one.gridY, &one.gridZ})
        cutSweepIntoBand(one, *g, sw, 0, g->nv);
    EXPECT_EQ(cut.gridZ.dexels, one.gridZ.dexels);
    EXPECT_EQ(cut.gridX.dexels, one.gridX.dexels);
    EXPECT_EQ(cut.gridY.dexels, one.gridY.dexels);
}

// Everything a cut leaves in the stock, to the byte.
bool sameStock(const TriDexelStock &a, const TriDexelStock &b)
{
    const auto sameTags = [](const AssemblyTagGrid &x, const AssemblyTagGrid &y) {
        return x.nx == y.nx && x.ny == y.ny && x.lists == y.lists;
    };
    return a.gridX.dexels == b.gridX.dexels && a.gridY.dexels == b.gridY.dexels &&
           a.gridZ.dexels == b.gridZ.dexels && a.dirtyBlocks == b.dirtyBlocks &&
           a.topFaceFootprint.has_value() == b.topFaceFootprint.has_value() &&
           (!a.topFaceFootprint || a.topFaceFootprint->cells == b.topFaceFootprint->cells) &&
           sameTags(a.assemblyTags, b.assemblyTags) && a.hasAssemblyTags == b.hasAssemblyTags &&
           a.assemblyTagsStale == b.assemblyTagsStale &&
           a.removedRegionStale == b.removedRegionStale;
}

// Plunges, slots crossing each other, a shank wider than the flutes that meets the walls and
// rapids through the stock: every kind of mark a cut leaves.
const char kCrossingSlots[] =
    ";@FNK|STOCK|id=cuboid|length=30|width=30|height=10\n"
    ";@FNK|TOOL|number=1|type=Flat End|diameter=3|flutelength=3|handlediameter=6\n"
    ";@FNK|TOOL|number=2|type=Ball End|diameter=4|flutelength=12\n"
    "T1 G0 X4 Y6 Z2\nG1 Z-5\nG1 X26\nG1 Y24\nG0 Z2\nG0 X4 Y26\nG1 Z-2\nG1 X26 Y4\n"
    "G0 Z2\nT2 G0 X6 Y4\nG1 Z-4\nG1 X15 Y15 Z-6\nG1 X24 Y26\nG0 X2 Y2 Z-1\nG0 Z2\n";

// The worker cuts a chunk in slices and ends it early at a pause; neither the slicing, nor
// where the chunks fall, nor the thread count may change the stock.
TEST(TriDexelCutting, AnySlicingChunkingOrThreadCountLeavesTheSameStock)
{
    TriDexelLoadOptions o;
    o.trackTopFace = true;
    o.trackAssemblyTags = true;
    o.blockMeshing = true;
    const TriDexelProgram p = parseTriDexelProgram(kCrossingSlots, o);
    const std::uint64_t n = p.moves.size();
    const auto fresh = [&] { return TriDexelStock({p.stockMin, p.stockMax}, 0.25, false, o); };
    const int before = omp_get_max_threads();
    omp_set_num_threads(8);
    TriDexelStock whole = fresh();
    cutTriDexelMoves(whole, p, 0, n);
    ASSERT_TRUE(whole.hasAssemblyTags);
    ASSERT_NE(std::count(whole.topFaceFootprint->cells.begin(),
                         whole.topFaceFootprint->cells.end(), 1),
              0);

    omp_set_num_threads(1);
    TriDexelStock byMove = fresh();
    for (std::uint64_t m = 0; m < n; ++m)
        cutTriDexelMoves(byMove, p, m, m + 1);
    EXPECT_TRUE(sameStock(whole, byMove));
    omp_set_num_threads(3);
    TriDexelStock uneven = fresh();
    for (std::uint64_t m = 0; m < n; m += 5)
        cutTriDexelMoves(uneven, p, m, m + 5);
    EXPECT_TRUE(sameStock(whole, uneven));

    // Slices of every move, of a few moves and of the whole range, each run through to the end.
    for (const double cells : {0.0, 4e5, 1e12}) {
        SCOPED_TRACE(cells);
        TriDexelStock sliced = fresh();
        std::uint64_t asked = 0;
        EXPECT_EQ(cutTriDexelMovesInSlices(sliced, p, 0, n, cells,
                                           [&](std::uint64_t) {
                                               ++asked;
                                               return false;
                                           }),
                  n);
        EXPECT_EQ(asked == 1, cells == 1e12);
        EXPECT_EQ(asked == n, cells == 0.0);
        EXPECT_TRUE(sameStock(whole, sliced));
    }

    // Stopped after each slice and taken up again where it stopped.
    omp_set_num_threads(8);
    TriDexelStock resumed = fresh();
    std::vector<std::uint64_t> stops;
    for (std::uint64_t at = 0; at < n;) {
        const std::uint64_t reached = cutTriDexelMovesInSlices(
            resumed, p, at, n, 0.0, [](std::uint64_t) { return true; });
        ASSERT_GT(reached, at);
        stops.push_back(reached);
        at = reached;
    }
    omp_set_num_threads(before);
    EXPECT_EQ(stops.size(), n);
    EXPECT_TRUE(sameStock(whole, resumed));

    // The comparison sees one cell of difference.
    resumed.gridZ.dexels[resumed.gridZ.dexels.size() / 2].clear();
    EXPECT_FALSE(sameStock(whole, resumed));
}

} // namespace

namespace {

using namespace tridexel;

double distanceToSegment(double x, double y, const Vec3 &a, const Vec3 &b)
{
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double length = dx * dx + dy * dy;
    const double t =
        length > 0 ? std::clamp(((x - a[0]) * dx + (y - a[1]) * dy) / length, 0.0, 1.0) : 0.0;
    return std::hypot(x - (a[0] + t * dx), y - (a[1] + t * dy));
}

// A 40 x 30 x 10 stock whose program zero is the stock's centre (the ORIGIN record is the
// scene's stock centre), cut 3 mm deep along an L by a 4 mm flat end mill: the preview's stock
// lies where the records put it, and every Z dexel of it is cut exactly where the tool's
// swept cylinder passes, as a brute force over the dexel centres finds it.
TEST(TriDexelPreviewStock, AnOriginAtTheStockCentreCutsWhereTheToolPasses)
{
    const char *const program = ";@FNK|BEGIN\n"
                                ";@FNK|STOCK|id=cuboid|length=40|width=30|height=10\n"
                                ";@FNK|ORIGIN|id=7|type_name=center|x=0|y=0|z=0\n"
                                ";@FNK|TOOL|number=1|type=Flat End|diameter=4|flutelength=20\n"
                                ";@FNK|END\n"
                                "G90 G21\nT1 M6\nG0 Z8\nG0 X-15 Y-5\nG1 Z2 F300\n"
                                "G1 X15 Y-5 F900\nG1 X15 Y8\nG0 Z8\n";
    const TriDexelProgram p = parseTriDexelProgram(program, triDexelPreviewOptions());
    EXPECT_EQ(p.stockMin, (Vec3{-20, -15, -5}));
    EXPECT_EQ(p.stockMax, (Vec3{20, 15, 5}));
    TriDexelStock stock(TriDexelBox{p.stockMin, p.stockMax}, 0.5, false, triDexelPreviewOptions());
    cutTriDexelMoves(stock, p, 0, p.moves.size());

    const std::vector<std::pair<Vec3, Vec3>> cuts = {{{-15, -5, 2}, {15, -5, 2}},
                                                     {{15, -5, 2}, {15, 8, 2}}};
    const double radius = 2.0;
    const DexelGrid &grid = stock.gridZ;
    int cut = 0, kept = 0;
    for (std::uint64_t iv = 0; iv < grid.nv; ++iv) {
        for (std::uint64_t iu = 0; iu < grid.nu; ++iu) {
            const Vec3 at = dexelBasePoint(grid, iu, iv);
            double nearest = 1e9;
            for (const auto &[a, b] : cuts)
                nearest = std::min(nearest, distanceToSegment(at[0], at[1], a, b));
            // The cutter's rim: a dexel this close may go either way with the sweep's bounds.
            if (std::abs(nearest - radius) < 0.05)
                continue;
            const DexelIntervals &d = grid.dexels[iu + iv * grid.nu];
            if (nearest < radius) {
                ++cut;
                EXPECT_EQ(d, (DexelIntervals{{-5, 2}})) << at[0] << ", " << at[1];
            } else {
                ++kept;
                EXPECT_EQ(d, (DexelIntervals{{-5, 5}})) << at[0] << ", " << at[1];
            }
        }
    }
    // The L of a 4 mm cutter over 30 + 13 mm, and the rest of the stock.
    EXPECT_GT(cut, 600);
    EXPECT_GT(kept, 3000);
}

} // namespace

namespace {

using namespace tridexel;

// A short four-axis program on a 20 mm bar, 30 mm long, by a 4 mm ball end mill: a plunge, a
// groove around a third of a turn, a helix over half a turn and a shallower pass back.
const char *const kRotaryProgram = ";@FNK|STOCK|id=cylinder|length=30|diameter=20\n"
                                   ";@FNK|TOOL|number=1|type=Ball End|diameter=4|flutelength=20\n"
                                   "G90 G21\nT1\nG0 X6 Y0 Z14 A0\nG1 Z7 F600\nG1 A120\n"
                                   "G1 X24 A300\nG1 Z8.5\nG1 X14 A200\nG0 Z14\n";
constexpr double kBarRadius = 10.0;
constexpr double kBall = 2.0;

struct MachinePose
{
    double x, y, z, a;
};

// The cutting moves of kRotaryProgram as the machine runs them, written out by hand.
const std::vector<std::pair<MachinePose, MachinePose>> kRotaryCuts = {
    {{6, 0, 14, 0}, {6, 0, 7, 0}},
    {{6, 0, 7, 0}, {6, 0, 7, 120}},
    {{6, 0, 7, 120}, {24, 0, 7, 300}},
    {{24, 0, 7, 300}, {24, 0, 8.5, 300}},
    {{24, 0, 8.5, 300}, {14, 0, 8.5, 200}},
};

// The tool swept along each move, sampled every 0.02 mm and 0.1 degree: the machine pose of each
// sample, for a point of the bar turned by A about +X (right hand) into the machine frame, where
// the ball's centre stands kBall above the tip and the shank runs up +Z.
std::vector<MachinePose> sampledRotaryPoses(double angleSense)
{
    std::vector<MachinePose> poses;
    for (const auto &[a, b] : kRotaryCuts) {
        const double length = std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
        const double arc = std::fabs(b.a - a.a);
        const int n = std::max(1, int(std::ceil(std::max(length / 0.02, arc / 0.1))));
        for (int i = 0; i <= n; ++i) {
            const double t = double(i) / n;
            poses.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                             angleSense * (a.a + (b.a - a.a) * t)});
        }
    }
    return poses;
}

bool insideSweptTool(const std::vector<MachinePose> &poses, double x, double y, double z)
{
    for (const MachinePose &p : poses) {
        const double dx = x - p.x;
        if (std::fabs(dx) > kBall)
            continue;
        const double c = std::cos(p.a * M_PI / 180), s = std::sin(p.a * M_PI / 180);
        const double my = y * c - z * s - p.y;
        const double mz = y * s + z * c - p.z;
        if (mz < 0 || dx * dx + my * my > kBall * kBall)
            continue;
        if (mz >= kBall || dx * dx + my * my + (mz - kBall) * (mz - kBall) <= kBall * kBall)
            return true;
    }
    return false;
}

// The bar's remaining radius along the half ray from (x, v, 0) (or (x, 0, v)) outwards along
// +w or -w: where its outermost material lies, scanned from the bar's skin in 0.05 mm steps;
// |v| when the half ray holds none.
double bruteRemainingRadius(const std::vector<MachinePose> &all, std::uint32_t axis, double x,
                            double v, double sense)
{
    std::vector<MachinePose> poses;
    for (const MachinePose &p : all)
        if (std::fabs(p.x - x) <= kBall)
            poses.push_back(p);
    const double top = std::sqrt(std::max(0.0, kBarRadius * kBarRadius - v * v));
    for (double w = top; w >= 0; w -= 0.05) {
        const double along = sense * w;
        const bool cut = axis == 2 ? insideSweptTool(poses, x, v, along)
                                   : insideSweptTool(poses, x, along, v);
        if (!cut)
            return std::hypot(v, w);
    }
    return std::fabs(v);
}

double dexelRemainingRadius(const DexelIntervals &material, double v, double sense)
{
    double w = 0;
    for (const auto &[from, to] : material)
        w = std::max({w, sense * from, sense * to});
    return std::hypot(v, w);
}

// The simulated bar's remaining radius where the rays of its Y and Z grids leave it, on five
// rows of each grid (twenty angles about the bar's axis) at every X column, against the brute
// force over the program's moves; a ray grazing the tool's rim (the reference moves by more
// than a cell half a cell to either side) is left out.
int rotaryRadiusMismatches(const TriDexelStock &stock, double angleSense, int &checked, int &cut)
{
    const std::vector<MachinePose> poses = sampledRotaryPoses(angleSense);
    const double tolerance = stock.cellSize;
    int wrong = 0;
    checked = cut = 0;
    for (const DexelGrid *grid : {&stock.gridY, &stock.gridZ}) {
        for (const double wanted : {-6.0, -3.0, 0.0, 3.0, 6.0}) {
            std::uint64_t row = 0;
            for (std::uint64_t iv = 0; iv < grid->nv; ++iv)
                if (std::fabs(grid->vMin + (iv + 0.5) * grid->cell - wanted) <
                    std::fabs(grid->vMin + (row + 0.5) * grid->cell - wanted))
                    row = iv;
            for (std::uint64_t iu = 0; iu < grid->nu; ++iu) {
                const Vec3 at = dexelBasePoint(*grid, iu, row);
                const double v = grid->axis == 2 ? at[1] : at[2];
                for (const double sense : {1.0, -1.0}) {
                    const double reference =
                        bruteRemainingRadius(poses, grid->axis, at[0], v, sense);
                    const double lower =
                        bruteRemainingRadius(poses, grid->axis, at[0] - grid->cell / 2, v, sense);
                    const double upper =
                        bruteRemainingRadius(poses, grid->axis, at[0] + grid->cell / 2, v, sense);
                    if (std::max({reference, lower, upper}) - std::min({reference, lower, upper}) >
                        tolerance)
                        continue;
                    ++checked;
                    if (reference < kBarRadius - 0.5)
                        ++cut;
                    const double simulated =
                        dexelRemainingRadius(grid->dexels[iu + row * grid->nu], v, sense);
                    if (std::fabs(simulated - reference) > tolerance + 0.05) {
                        ++wrong;
                        if (angleSense > 0)
                            ADD_FAILURE() << "axis " << grid->axis << " x " << at[0] << " v " << v
                                          << " sense " << sense << ": simulated " << simulated
                                          << ", reference " << reference;
                    }
                }
            }
        }
    }
    return wrong;
}

// The four-axis program cut into the bar as the preview's stock: what remains of its radius
// matches the tool swept along the moves with A turning the bar about +X, and the same check
// sees the bar turned the other way.
TEST(TriDexelRotaryStock, TheBarsRemainingRadiusIsTheToolSweptAlongTheTurningMoves)
{
    const TriDexelProgram p = parseTriDexelProgram(kRotaryProgram, TriDexelLoadOptions());
    ASSERT_TRUE(p.cylinderStock);
    EXPECT_EQ(p.stockMin, (Vec3{0, -10, -10}));
    EXPECT_EQ(p.stockMax, (Vec3{30, 10, 10}));
    TriDexelStock stock(TriDexelBox{p.stockMin, p.stockMax}, 0.5, true, TriDexelLoadOptions());
    cutTriDexelMoves(stock, p, 0, p.moves.size());

    int checked = 0, cut = 0;
    EXPECT_EQ(rotaryRadiusMismatches(stock, 1.0, checked, cut), 0);
    // Twenty half rays at each of the 60 columns, most of them clear of a rim; the groove, the
    // helix and the pass back cross about a tenth of them, the uncut bar keeps its radius.
    EXPECT_GT(checked, 1000);
    EXPECT_GT(cut, 90);

    // The reference with the bar turned the wrong way disagrees wherever the cuts lie.
    int wrongChecked = 0, wrongCut = 0;
    EXPECT_GT(rotaryRadiusMismatches(stock, -1.0, wrongChecked, wrongCut), 150);
}

} // namespace
