#include <tridexel/TriDexelCutting.h>
#include <tridexel/TriDexelError.h>
#include <tridexel/TriDexelProgram.h>
#include <tridexel/TriDexelStock.h>

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <random>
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

// The list rebuilt interval by interval: what a cut leaves, for any list.
bool subtractByRebuilding(DexelIntervals &list, double t0, double t1)
{
    if (!std::isfinite(t0) || !std::isfinite(t1) || t0 >= t1)
        return false;
    DexelIntervals next;
    bool hit = false;
    for (const auto &[s, e] : list) {
        if (t0 >= e || t1 <= s) {
            next.emplace_back(s, e);
            continue;
        }
        hit = true;
        if (t0 > s)
            next.emplace_back(s, std::min(t0, e));
        if (t1 < e)
            next.emplace_back(std::max(s, t1), e);
    }
    list = next;
    return hit;
}

// Sorted lists with touching and empty intervals, and unsorted ones, cut anywhere: the list
// changed in place is the list rebuilt.
TEST(TriDexelCutting, SubtractIntervalLeavesWhatRebuildingTheListLeaves)
{
    std::mt19937 random(7);
    const auto at = [&] { return double(int(random() % 41) - 20) / 2; };
    int splits = 0, merges = 0;
    for (int round = 0; round < 20000; ++round) {
        DexelIntervals list;
        for (std::size_t n = random() % 5; n > 0; --n) {
            const double a = at(), b = at();
            list.emplace_back(std::min(a, b), std::max(a, b));
        }
        if (random() % 4 != 0)
            std::sort(list.begin(), list.end());
        const double t0 = at(), t1 = random() % 8 == 0 ? t0 : at();
        DexelIntervals expected = list;
        const bool hit = subtractByRebuilding(expected, t0, t1);
        DexelIntervals changed = list;
        ASSERT_EQ(subtractDexelInterval(changed, t0, t1), hit);
        ASSERT_EQ(changed, expected) << round;
        splits += expected.size() > list.size() ? 1 : 0;
        merges += expected.size() + 1 < list.size() ? 1 : 0;
    }
    EXPECT_GT(splits, 100);
    EXPECT_GT(merges, 100);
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

// A quaternion of any length turns a vector, and a cylinder's box, as its unit one does: a
// turn of 0.8 rad about X, against the rotation matrix written out by hand.
TEST(TriDexelGeometry, AQuaternionOfAnyLengthTurnsAsItsUnitQuaternion)
{
    const double angle = 0.8, c = std::cos(angle), s = std::sin(angle);
    const Vec3 v{1, 2, 3};
    const Vec3 expected{1, c * 2 - s * 3, s * 2 + c * 3};
    for (const double scale : {1.0, 3.5, 0.02}) {
        const Quat q{scale * std::cos(angle / 2), scale * std::sin(angle / 2), 0, 0};
        const Vec3 r = rotateByQuaternion(q, v);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(r[i], expected[i], 1e-12) << scale;
        // The box of a cylinder of radius 1 from z = 0 to 4 turned the same way.
        const TriDexelBox box = cylinderBoxInPose(1, 0, 4, {0, 0, 0}, q, 0);
        EXPECT_NEAR(box.min[1], -c - 4 * s, 1e-12) << scale;
        EXPECT_NEAR(box.max[1], c, 1e-12) << scale;
        EXPECT_NEAR(box.min[2], -s, 1e-12) << scale;
        EXPECT_NEAR(box.max[2], s + 4 * c, 1e-12) << scale;
    }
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

// The widened cutter of the sweep taken out of every dexel of its box in rows [firstRow,
// endRow), part by part, each dexel through the exact ray tests.
std::optional<TriDexelBox> cutEveryDexel(const TriDexelStock &stock, DexelGrid &grid,
                                         const TriDexelSweep &sweep, std::uint64_t firstRow,
                                         std::uint64_t endRow)
{
    const TriDexelCutterParams &c = sweep.cutter;
    const CutterShape shape = cutterShapeOf(c);
    const double a = c.taperHalfAngle * M_PI / 180;
    const double s = c.kind == 2 || c.kind == 3 ? std::tan(a) : 1.0;
    double hBall = 0;
    if (shape.kind == TaperedBallEnd)
        hBall =
            shape.variant == 2 ? shape.tipDiameter / 2 : (1 - std::sin(a)) * shape.tipDiameter / 2;
    const double rh = cutterRadiusAt(shape, hBall);
    const double zc = s > 0 ? (c.radius - rh) / s + hBall : INFINITY;
    const double b = sweep.motionBound, L = c.fluteLength;
    const std::size_t ca = grid.axis == 0 ? 1 : 0, ra = grid.axis == 2 ? 1 : 2;
    const auto [c0, c1] = cellRangeWide(grid.cell, sweep.cutterBox.min[ca], sweep.cutterBox.max[ca],
                                        grid.uMin, grid.nu);
    const auto [r0, r1] = cellRangeWide(grid.cell, sweep.cutterBox.min[ra], sweep.cutterBox.max[ra],
                                        grid.vMin, grid.nv);
    Vec3 axis{}, stepU{}, stepV{};
    axis[grid.axis] = 1;
    stepU[ca] = grid.cell;
    stepV[ra] = grid.cell;
    const Vec3 d = rotateByQuaternion(sweep.inverseRotation, axis);
    const Vec3 p00 = dexelBasePoint(grid, 0, 0);
    const Vec3 o00 = rotateByQuaternion(
        sweep.inverseRotation,
        {p00[0] - sweep.position[0], p00[1] - sweep.position[1], p00[2] - sweep.position[2]});
    const Vec3 du = rotateByQuaternion(sweep.inverseRotation, stepU);
    const Vec3 dv = rotateByQuaternion(sweep.inverseRotation, stepV);
    std::optional<TriDexelBox> changed;
    for (std::uint64_t iv = std::max(firstRow, r0); iv < std::min(endRow, r1); ++iv) {
        for (std::uint64_t iu = c0; iu < c1; ++iu) {
            DexelIntervals &list = grid.dexels[iu + iv * grid.nu];
            const double fu = double(iu), fv = double(iv);
            const Vec3 o{o00[0] + fu * du[0] + fv * dv[0], o00[1] + fu * du[1] + fv * dv[1],
                         o00[2] + fu * du[2] + fv * dv[2]};
            std::vector<std::optional<RayRange>> parts;
            if (c.kind == 1) {
                parts.push_back(rayCylinderRange(o, d, c.radius + b, -b, L + b));
            } else if (c.kind == 0) {
                parts.push_back(raySphereRange(o, d, {0, 0, c.radius}, c.radius + b));
                parts.push_back(rayCylinderRange(o, d, c.radius + b, c.radius - b, L + b));
            } else {
                if (c.kind == 2) {
                    const auto ball = raySphereRange(o, d, {0, 0, c.tipRadius}, c.tipRadius + b);
                    const auto cyl =
                        rayCylinderRange(o, d, c.tipRadius + b, -b, std::min(L, hBall) + b);
                    if (ball && cyl)
                        parts.push_back(
                            std::max(ball->first, cyl->first) < std::min(ball->second, cyl->second)
                                ? std::optional<RayRange>({std::max(ball->first, cyl->first),
                                                           std::min(ball->second, cyl->second)})
                                : std::nullopt);
                }
                if (std::min(L, zc) > hBall)
                    parts.push_back(rayConeRange(o, d, rh - s * hBall + (1 + s) * b, s, hBall - b,
                                                 std::min(L, zc) + b));
                if (L > zc)
                    parts.push_back(rayCylinderRange(o, d, c.radius + b, zc - b, L + b));
            }
            for (const auto &part : parts) {
                if (!part || list.empty())
                    continue;
                double t0 = part->first, t1 = part->second;
                if (std::fabs(d[2]) < 1e-14) {
                    if (o[2] < -sweep.axialBound)
                        continue;
                } else if (d[2] > 0) {
                    t0 = std::max(t0, (-sweep.axialBound - o[2]) / d[2]);
                } else {
                    t1 = std::min(t1, (-sweep.axialBound - o[2]) / d[2]);
                }
                double lo = INFINITY, hi = -INFINITY;
                for (const auto &[is, ie] : list) {
                    if (std::max(is, t0) < std::min(ie, t1)) {
                        lo = std::min(lo, std::max(is, t0));
                        hi = std::max(hi, std::min(ie, t1));
                    }
                }
                if (t0 >= t1)
                    continue;
                if (stock.dirtyBlocks.empty()) {
                    subtractDexelInterval(list, t0, t1);
                } else if (lo < hi && subtractDexelInterval(list, t0, t1)) {
                    Vec3 p0 = dexelBasePoint(grid, iu, iv), p1 = p0;
                    p0[grid.axis] += lo;
                    p1[grid.axis] += hi;
                    unionBox(changed, TriDexelBox{{std::min(p0[0], p1[0]), std::min(p0[1], p1[1]),
                                                   std::min(p0[2], p1[2])},
                                                  {std::max(p0[0], p1[0]), std::max(p0[1], p1[1]),
                                                   std::max(p0[2], p1[2])}});
                }
            }
        }
    }
    return changed;
}

// Sweeps of every cutter kind, turned every way (about the bar's axis, along a grid's rays or
// nearly so, and about any axis), cut one after another into the bands of the three grids of
// a bar: each dexel is left as cutting every dexel of the sweep's box leaves it, to the bit,
// and so is the box of what was removed.
TEST(TriDexelCutting, ATurnedSweepCutsAsCuttingEveryDexelOfItsBoxDoes)
{
    std::mt19937 random(11);
    const auto uniform = [&](double lo, double hi) {
        return lo + (hi - lo) * double(random() % 1000001) / 1e6;
    };
    TriDexelLoadOptions blocks;
    blocks.reuseMeshBlocks = true;
    const TriDexelBox bar{{-6, -8, -8}, {6, 8, 8}};
    for (const bool blockMode : {false, true}) {
        SCOPED_TRACE(blockMode);
        TriDexelStock fast(bar, 0.25, true, blockMode ? blocks : TriDexelLoadOptions{});
        TriDexelStock every = fast;
        const TriDexelStock uncut = fast;
        ASSERT_EQ(!fast.dirtyBlocks.empty(), blockMode);
        for (int k = 0; k < 120; ++k) {
            TriDexelSweep sw;
            sw.cutting = true;
            sw.cutter.kind = int(random() % 4);
            sw.cutter.radius = uniform(0.5, 2.5);
            sw.cutter.tipRadius = sw.cutter.kind == 2 ? uniform(0.05, sw.cutter.radius) : 0;
            sw.cutter.taperHalfAngle = sw.cutter.kind >= 2 ? uniform(3, 30) : 0;
            sw.cutter.taperFromCorner = random() % 2 == 0;
            sw.cutter.fluteLength = uniform(1, 40);
            double ax = 1, ay = 0, az = 0, turn = uniform(-M_PI, M_PI);
            if (k % 4 == 1) {
                // Along one of the grids' rays, to within nothing or a hair.
                ax = random() % 2;
                ay = 1 - ax;
                turn = double(random() % 4) * M_PI / 2 + (random() % 2 ? uniform(-1e-7, 1e-7) : 0);
            } else if (k % 4 >= 2) {
                ax = uniform(-1, 1);
                ay = uniform(-1, 1);
                az = uniform(-1, 1);
            }
            const double n = std::sqrt(ax * ax + ay * ay + az * az);
            const Quat q{std::cos(turn / 2), std::sin(turn / 2) * ax / n,
                         std::sin(turn / 2) * ay / n, std::sin(turn / 2) * az / n};
            sw.rotation = q;
            sw.inverseRotation = {q[0], -q[1], -q[2], -q[3]};
            sw.position = {uniform(-7, 7), uniform(-9, 9), uniform(-9, 9)};
            sw.motionBound = random() % 3 == 0 ? 0 : uniform(0, 0.3);
            sw.axialBound = uniform(0, sw.motionBound);
            sw.cutterBox = cylinderBoxInPose(sw.cutter.radius, 0, sw.cutter.fluteLength,
                                             sw.position, q, sw.motionBound);
            for (int g = 0; g < 3; ++g) {
                DexelGrid &a = g == 0 ? fast.gridX : g == 1 ? fast.gridY : fast.gridZ;
                DexelGrid &b = g == 0 ? every.gridX : g == 1 ? every.gridY : every.gridZ;
                for (std::uint64_t row = 0; row < a.nv; row += 16) {
                    const std::uint64_t end = std::min<std::uint64_t>(row + 16, a.nv);
                    const auto cut = cutSweepIntoBand(fast, a, sw, row, end);
                    const auto reference = cutEveryDexel(every, b, sw, row, end);
                    ASSERT_EQ(cut.has_value(), reference.has_value()) << k << " " << g;
                    if (cut) {
                        EXPECT_EQ(cut->min, reference->min);
                        EXPECT_EQ(cut->max, reference->max);
                    }
                }
                ASSERT_EQ(a.dexels, b.dexels) << k << " " << g;
            }
        }
        // The sweeps left the bar in pieces.
        for (const DexelGrid *g : {&fast.gridX, &fast.gridY, &fast.gridZ}) {
            const DexelGrid &before = g == &fast.gridX   ? uncut.gridX
                                      : g == &fast.gridY ? uncut.gridY
                                                         : uncut.gridZ;
            std::size_t split = 0, changed = 0;
            for (std::size_t i = 0; i < g->dexels.size(); ++i) {
                split += g->dexels[i].size() > 1 ? 1 : 0;
                changed += g->dexels[i] != before.dexels[i] ? 1 : 0;
            }
            EXPECT_GT(split, 100u);
            EXPECT_GT(changed, g->dexels.size() / 4);
        }
    }
}

// Sweeps one after another with cutters that differ in one value each: every sweep cuts with
// its own cutter's shape, as the brute force works it out afresh for each.
TEST(TriDexelCutting, EachSweepCutsWithItsOwnCutterWhenCuttersDifferInOneValue)
{
    TriDexelCutterParams base;
    base.kind = 2;
    base.radius = 1.6;
    base.tipRadius = 0.3;
    base.taperHalfAngle = 12;
    base.fluteLength = 30;
    const std::vector<TriDexelCutterParams> cutters = [&] {
        std::vector<TriDexelCutterParams> list(7, base);
        list[1].taperHalfAngle = 20;
        list[2].tipRadius = 0.8;
        list[3].radius = 2.2;
        list[4].taperFromCorner = true;
        list[5].kind = 3;
        list[6].fluteLength = 4;
        return list;
    }();
    TriDexelStock fast({{-6, -8, -8}, {6, 8, 8}}, 0.25, true, {});
    TriDexelStock every = fast;
    const TriDexelStock uncut = fast;
    for (int k = 0; k < 28; ++k) {
        TriDexelSweep sw;
        sw.cutting = true;
        sw.cutter = cutters[std::size_t(k % 7)];
        const double turn = 0.23 * k;
        const Quat q{std::cos(turn / 2), std::sin(turn / 2), 0, 0};
        sw.rotation = q;
        sw.inverseRotation = {q[0], -q[1], -q[2], -q[3]};
        // The tip a little inside the bar's surface, turning about its axis.
        sw.position = {-5 + 0.35 * k, 5.5 * std::sin(turn), -5.5 * std::cos(turn)};
        sw.motionBound = 0.05;
        sw.axialBound = 0.05;
        sw.cutterBox = cylinderBoxInPose(sw.cutter.radius, 0, sw.cutter.fluteLength, sw.position, q,
                                         sw.motionBound);
        for (int g = 0; g < 3; ++g) {
            DexelGrid &a = g == 0 ? fast.gridX : g == 1 ? fast.gridY : fast.gridZ;
            DexelGrid &b = g == 0 ? every.gridX : g == 1 ? every.gridY : every.gridZ;
            cutSweepIntoBand(fast, a, sw, 0, a.nv);
            cutEveryDexel(every, b, sw, 0, b.nv);
            ASSERT_EQ(a.dexels, b.dexels) << k << " " << g;
        }
    }
    EXPECT_NE(fast.gridX.dexels, uncut.gridX.dexels);
    EXPECT_NE(fast.gridY.dexels, uncut.gridY.dexels);
    EXPECT_NE(fast.gridZ.dexels, uncut.gridZ.dexels);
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
