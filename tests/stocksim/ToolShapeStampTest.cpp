// Tools other than flat ends and whole balls cut what they sweep: V-bits, engraving bits with a
// flat tip and tapered balls, through the height field and through the column cut that moves
// with a shank or holder near the stock take, and, placed once, tilted for the rotary axis or
// standing on their heads for the bottom side. The references are brute force over the tool
// as its profile draws it: the swept underside at every column centre, and single points
// tested against the revolved profile, each with the tool grown and shrunk by the bound.

#include <stocksim/ToolSweep.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace stocksim;

constexpr float kCell = 0.1f;
constexpr float kStockSide = 12.0f;
constexpr float kStockTop = 6.0f;
constexpr double kInf = std::numeric_limits<double>::infinity();

gcode::CncTool toolOf(const char *type, float diameter, float tip, float halfAngle, float corner,
                      float flutes)
{
    gcode::CncTool tool;
    tool.number = 1;
    tool.type = type;
    tool.diameter = diameter;
    tool.tipDiameter = tip;
    tool.halfAngle = halfAngle;
    tool.cornerRadius = corner;
    tool.fluteLength = flutes;
    tool.buildToolProfile();
    return tool;
}

// The underside of the profile at distance rho from the axis, above the tip: the first
// height at which the profile's radius reaches rho; +inf beyond its widest.
double profileUnderside(const gcode::CncTool &tool, double rho)
{
    const std::vector<float> &r = tool.cuttingRadii;
    const std::vector<float> &h = tool.cuttingHeights;
    if (rho <= r[0])
        return h[0];
    for (std::size_t i = 1; i < r.size(); ++i)
        if (r[i] >= rho) {
            if (r[i] == r[i - 1])
                return h[i - 1];
            return h[i - 1] + (h[i] - h[i - 1]) * (rho - r[i - 1]) / (r[i] - r[i - 1]);
        }
    return kInf;
}

// The underside of the tool grown (by > 0) or shrunk (by < 0) by |by| in every direction,
// as a table over rho: in the plane through the axis, the lowest point of the disc of that
// radius about the underside, or the lowest place whose disc lies wholly inside.
class UndersideTable
{
public:
    UndersideTable(const gcode::CncTool &tool, double by) : m_widest(tool.cuttingRadii.back())
    {
        const double d = std::fabs(by);
        m_heights.resize(std::size_t((m_widest + d) / kStep) + 2, kInf);
        for (std::size_t i = 0; i < m_heights.size(); ++i) {
            const double rho = double(i) * kStep;
            if (d == 0.0) {
                m_heights[i] = profileUnderside(tool, rho);
                continue;
            }
            if (by < 0.0 && rho + d > m_widest)
                continue;
            double best = by > 0.0 ? kInf : -kInf;
            constexpr int kSamples = 96;
            for (int k = 0; k <= kSamples; ++k) {
                const double u = rho - d + 2.0 * d * k / kSamples;
                const double under = profileUnderside(tool, std::fabs(u));
                if (!std::isfinite(under))
                    continue;
                const double rise = std::sqrt(std::max(0.0, d * d - (u - rho) * (u - rho)));
                best = by > 0.0 ? std::min(best, under - rise) : std::max(best, under + rise);
            }
            m_heights[i] = best;
        }
    }
    double reach() const { return double(m_heights.size() - 2) * kStep; }
    double at(double rho) const
    {
        const double f = rho / kStep;
        const std::size_t i = std::size_t(f);
        if (i + 1 >= m_heights.size())
            return kInf;
        const double a = m_heights[i], b = m_heights[i + 1];
        if (!std::isfinite(a) || !std::isfinite(b))
            return std::isfinite(a) && std::isfinite(b) ? a : std::max(a, b);
        return a + (b - a) * (f - double(i));
    }

private:
    static constexpr double kStep = 0.0005;
    double m_widest;
    std::vector<double> m_heights;
};

gcode::CncMove cut(float x, float y, float z, const char *word = "G1")
{
    gcode::CncMove m;
    m.command = gcode::motionOfWord(word).value();
    m.position = {x, y, z};
    return m;
}

// The cuts' run: tool 1 in toolpath 1 on every line.
std::vector<gcode::CncRun> cutRuns()
{
    gcode::CncRun run;
    run.toolNumber = 1;
    run.toolpathNumber = 1;
    return {run};
}

// A straight cut, a diagonal ramp, and a polygon of a circle, 0.6 to 1.6 mm deep.
std::vector<gcode::CncMove> program()
{
    std::vector<gcode::CncMove> moves{cut(2, 2, 10, "G0"), cut(2, 2, 5.2f), cut(10, 2.7f, 5.2f),
                                      cut(3, 9.5f, 4.4f)};
    for (int i = 0; i <= 40; ++i) {
        const double a = 2.0 * M_PI * i / 40;
        moves.push_back(cut(float(7.0 + 2.3 * std::cos(a)), float(6.5 + 2.3 * std::sin(a)),
                            float(4.6 + 0.2 * std::sin(3 * a))));
    }
    return moves;
}

CompressData stockWith(const gcode::CncTool &tool, Vec3 axis)
{
    CompressData data(CompressVolume(kStockSide, kStockSide, kStockTop, kCell, false));
    data.cuttingToolMaps[1][0] = buildToolMap(tool, kCell, kRadialSegments, axis);
    return data;
}

// As a map that stands for no known tool is cut: by the neighbour rule of its columns.
void forgetSolid(CompressData &data)
{
    for (auto &[number, maps] : data.cuttingToolMaps)
        for (auto &[key, map] : maps) {
            map.solidRadii.clear();
            map.solidHeights.clear();
        }
}

// The top of every column after the moves by brute force, the tool grown or shrunk by `by`:
// every point of each cut, every 1/16 of a cell, lowers each column whose centre it reaches.
std::vector<double> sweptTops(const gcode::CncTool &tool, const std::vector<gcode::CncMove> &moves,
                              std::uint64_t nx, std::uint64_t ny, double by)
{
    const UndersideTable table(tool, by);
    const double reach = table.reach();
    std::vector<double> top(nx * ny, kStockTop);
    for (std::size_t i = 1; i < moves.size(); ++i) {
        if (moves[i].command == gcode::CncMotion::G0)
            continue;
        const Vec3 a = moves[i - 1].position, b = moves[i].position;
        const double length =
            std::hypot(double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]);
        const long n = std::max(1L, long(std::ceil(length / (kCell / 16.0))));
        for (long k = 0; k <= n; ++k) {
            const double t = double(k) / double(n);
            const double px = a[0] + t * (b[0] - a[0]), py = a[1] + t * (b[1] - a[1]),
                         pz = a[2] + t * (b[2] - a[2]);
            const long x0 = std::max(0L, long(std::floor((px - reach) / kCell)));
            const long x1 = std::min(long(nx) - 1, long(std::floor((px + reach) / kCell)));
            const long y0 = std::max(0L, long(std::floor((py - reach) / kCell)));
            const long y1 = std::min(long(ny) - 1, long(std::floor((py + reach) / kCell)));
            for (long y = y0; y <= y1; ++y)
                for (long x = x0; x <= x1; ++x) {
                    const double ex = (x + 0.5) * kCell - px, ey = (y + 0.5) * kCell - py;
                    const double h = pz + table.at(std::sqrt(ex * ex + ey * ey));
                    double &column = top[std::size_t(y) * nx + std::size_t(x)];
                    column = std::min(column, std::max(h, 0.0));
                }
        }
    }
    return top;
}

struct Misses
{
    long below = 0, above = 0;
    double deepest = 0, highest = 0;
};

// Every column's top between the grown tool's swept surface and the shrunk one's.
Misses compareTops(const CompressVolume &v, const std::vector<double> &grown,
                   const std::vector<double> &shrunk)
{
    // The brute force's own samples: a 1/32 cell off the path on a flank of slope up to 2.
    constexpr double kSlack = 0.007;
    Misses m;
    for (std::size_t k = 0; k < v.columns.size(); ++k) {
        const DexelColumn &c = v.columns[k];
        const double top = c.segmentCount > 0 ? c.segments[std::size_t(c.segmentCount - 1)][1] : 0;
        if (top < grown[k] - kSlack) {
            ++m.below;
            m.deepest = std::max(m.deepest, grown[k] - top);
        }
        if (top > shrunk[k] + kSlack) {
            ++m.above;
            m.highest = std::max(m.highest, top - shrunk[k]);
        }
    }
    return m;
}

struct Shape
{
    const char *name;
    gcode::CncTool tool;
};

const Shape kShapes[] = {
    {"EngravingBit60", toolOf("engraving", 3.0f, 0.2f, 30.0f, 0, 20)},
    {"VBit90FlatTip", toolOf("v-bit", 3.0f, 0.4f, 45.0f, 0, 20)},
    {"TaperedBall", toolOf("tapered ball nose", 3.0f, 0, 0, 0.5f, 6)},
};

void PrintTo(const Shape &s, std::ostream *os)
{
    *os << s.name;
}

class ToolShapeSweep : public testing::TestWithParam<Shape>
{
};

// Through the height field (the tool reaching over the stock, nothing else near it), through
// the column cut each move takes alone, and beside a shank that reaches the stock: every
// column within half a cell's diagonal of the swept tool. The neighbour rule, which the map
// of an unknown tool still takes, cuts too deep at the rim, and the check finds it.
TEST_P(ToolShapeSweep, EveryColumnLiesWithinHalfACellDiagonalOfTheSweptTool)
{
    const gcode::CncTool &tool = GetParam().tool;
    const std::vector<gcode::CncMove> moves = program();
    const double bound = std::sqrt(0.5) * kCell;
    const CompressData probe = stockWith(tool, toolAxisDirection(0, false));
    const std::vector<double> grown = sweptTops(tool, moves, probe.countX, probe.countY, bound);
    const std::vector<double> shrunk = sweptTops(tool, moves, probe.countX, probe.countY, -bound);
    const std::vector<double> exact = sweptTops(tool, moves, probe.countX, probe.countY, 0.0);

    enum Road
    {
        HeightField,
        ColumnCut,
        BesideAShank,
        NeighbourRule
    };
    for (const Road road : {HeightField, ColumnCut, BesideAShank, NeighbourRule}) {
        CompressData data = stockWith(tool, toolAxisDirection(0, false));
        data.moves = moves;
        data.runs = cutRuns();
        data.totalMoves = std::int32_t(moves.size());
        if (road == NeighbourRule)
            forgetSolid(data);
        if (road == BesideAShank) {
            // A shank from 0.5 mm above the tip reaches into the stock on every cut: the
            // moves leave the height field for the column cut, in bands on two threads.
            gcode::CncTool shank = toolOf("flat end", 3.0f, 0, 0, 0, 0.5f);
            data.partMaps[Shank][1][0] =
                buildShankMap(shank, 8, 0, kCell, kRadialSegments, toolAxisDirection(0, false));
            data.ensureCollisionChannel(Shank);
        }
        const auto started = std::chrono::steady_clock::now();
        if (road == HeightField || road == BesideAShank) {
            const PreparedMove first = *prepareMove(data, 2);
            ASSERT_EQ(heightFieldApplies(data, first,
                                         cachedHeightStamp(*first.cuttingMap, data.cellSize)),
                      road == HeightField);
            ASSERT_TRUE(advanceMoves(100000, data, nullptr, road == HeightField ? 1 : 2, nullptr));
        } else {
            for (std::int32_t i = 1; i < data.totalMoves; ++i)
                applyMove(data, i);
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count();
        const Misses m = compareTops(data, grown, shrunk);
        double removed = 0, removedExact = 0;
        for (std::size_t k = 0; k < data.columns.size(); ++k) {
            const DexelColumn &c = data.columns[k];
            removed += kStockTop -
                       (c.segmentCount ? c.segments[std::size_t(c.segmentCount - 1)][1] : 0.0f);
            removedExact += kStockTop - exact[k];
        }
        std::printf("[stamp] %s road %d: %.1f ms, %ld columns below the grown tool (%.3f mm), "
                    "%ld above the shrunk one (%.3f mm), removed %.1f of %.1f mm3\n",
                    GetParam().name, int(road), ms, m.below, m.deepest, m.above, m.highest,
                    removed * kCell * kCell, removedExact * kCell * kCell);
        if (road == NeighbourRule) {
            EXPECT_TRUE(m.below > 0 || std::fabs(removed - removedExact) > 0.01 * removedExact)
                << "the check finds the neighbour rule's rim";
            continue;
        }
        EXPECT_EQ(m.below, 0) << "road " << road << ": up to " << m.deepest << " mm too deep";
        EXPECT_EQ(m.above, 0) << "road " << road << ": up to " << m.highest << " mm too high";
        EXPECT_NEAR(removed, removedExact, 0.01 * removedExact) << "road " << road;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ToolShapeSweep, testing::ValuesIn(kShapes),
                         [](const auto &info) { return std::string(info.param.name); });

// Signed distance of (radial, axial) to the profile revolved, in the plane through the axis:
// negative inside. The axis itself bounds nothing.
double profileDistance(const gcode::CncTool &tool, double radial, double axial)
{
    std::vector<std::pair<double, double>> ring{{0.0, tool.cuttingHeights.front()}};
    for (std::size_t i = 0; i < tool.cuttingRadii.size(); ++i)
        ring.emplace_back(tool.cuttingRadii[i], tool.cuttingHeights[i]);
    ring.emplace_back(0.0, tool.cuttingHeights.back());
    bool inside = false;
    double nearest = kInf;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const auto [ax, ay] = ring[j];
        const auto [bx, by] = ring[i];
        if ((ay > axial) != (by > axial) && radial < ax + (bx - ax) * (axial - ay) / (by - ay))
            inside = !inside;
        if (ax == 0.0 && bx == 0.0)
            continue;
        const double ex = bx - ax, ey = by - ay;
        const double len2 = ex * ex + ey * ey;
        const double t =
            len2 > 0 ? std::clamp(((radial - ax) * ex + (axial - ay) * ey) / len2, 0.0, 1.0) : 0.0;
        const double dx = ax + t * ex - radial, dy = ay + t * ey - axial;
        nearest = std::min(nearest, dx * dx + dy * dy);
    }
    nearest = std::sqrt(nearest);
    return inside ? -nearest : nearest;
}

struct Placement
{
    const char *name;
    float angle;
    bool bottom;
    Vec3 tip;
};

void PrintTo(const Placement &p, std::ostream *os)
{
    *os << p.name;
}

class ToolShapePlacement : public testing::TestWithParam<Placement>
{
};

// One placement of each shape, tilted or upside down: every point of every column that lies
// deeper than a quarter of a cell inside the tool is removed, and every point further than
// that outside it is kept (the tip is placed within an eighth of a cell each way). The
// neighbour rule misses this bound for some shape at each placement.
TEST_P(ToolShapePlacement, RemovesThePointsInsideTheToolAndKeepsTheOthers)
{
    const Placement &p = GetParam();
    const Vec3 axis = toolAxisDirection(p.angle, p.bottom);
    constexpr double kBound = 0.25 * kCell;
    constexpr double kStepZ = 0.02;
    long neighbourFaults = 0;
    for (const Shape &shape : kShapes) {
        for (const bool neighbourRule : {false, true}) {
            CompressData data = stockWith(shape.tool, axis);
            if (neighbourRule)
                forgetSolid(data);
            const ToolDexelMap &map = data.cuttingToolMaps[1][0];
            const auto started = std::chrono::steady_clock::now();
            prepareSolidStamp(map);
            const double ms = std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - started)
                                  .count();
            stampCuttingMap(data, map, p.tip, {0, std::int32_t(data.countY)});
            long removedOutside = 0, keptInside = 0, checked = 0;
            double worst = 0;
            // Every second column each way: the rim runs across many.
            for (std::uint64_t y = 0; y < data.countY; y += 2)
                for (std::uint64_t x = 0; x < data.countX; x += 2) {
                    const double qx = (double(x) + 0.5) * kCell - p.tip[0];
                    const double qy = (double(y) + 0.5) * kCell - p.tip[1];
                    // Columns two cells or more off the map's reach hold nothing to learn.
                    if (qx < map.minX - 2 * kCell || qx > map.maxX + 2 * kCell ||
                        qy < map.minY - 2 * kCell || qy > map.maxY + 2 * kCell)
                        continue;
                    const DexelColumn &c = data.at(x, y);
                    for (double z = kStepZ / 2; z < kStockTop; z += kStepZ) {
                        const double qz = z - p.tip[2];
                        const double axial = qx * axis[0] + qy * axis[1] + qz * axis[2];
                        const double radial =
                            std::sqrt(std::max(0.0, qx * qx + qy * qy + qz * qz - axial * axial));
                        const double d = profileDistance(shape.tool, radial, axial);
                        if (std::fabs(d) <= kBound)
                            continue;
                        bool kept = false;
                        for (int i = 0; i < c.segmentCount; ++i)
                            kept = kept || (z >= c.segments[std::size_t(i)][0] &&
                                            z <= c.segments[std::size_t(i)][1]);
                        ++checked;
                        if (d < 0 && kept) {
                            ++keptInside;
                            worst = std::max(worst, -d);
                        }
                        if (d > 0 && !kept) {
                            ++removedOutside;
                            worst = std::max(worst, d);
                        }
                    }
                }
            std::printf("[stamp] %s %s%s: stamp of %llu x %llu columns made in %.1f ms, %ld "
                        "points, %ld removed outside, %ld kept inside, worst %.3f mm from the "
                        "surface\n",
                        p.name, shape.name, neighbourRule ? " by the neighbour rule" : "",
                        static_cast<unsigned long long>(map.countX),
                        static_cast<unsigned long long>(map.countY), ms, checked, removedOutside,
                        keptInside, worst);
            if (neighbourRule) {
                neighbourFaults += removedOutside + keptInside;
                continue;
            }
            EXPECT_GT(checked, 10000) << shape.name;
            // Made on several threads, the stamp is the same.
            const auto parallel = std::chrono::steady_clock::now();
            const SolidStamp together = solidStampOf(map, 4);
            std::printf("[stamp] %s %s: the stamp on four threads in %.1f ms\n", p.name, shape.name,
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                  parallel)
                            .count());
            EXPECT_EQ(together.spans, map.solidCache->spans) << shape.name;
            EXPECT_EQ(together.first, map.solidCache->first) << shape.name;
            EXPECT_EQ(removedOutside, 0) << shape.name << ", up to " << worst << " mm";
            EXPECT_EQ(keptInside, 0) << shape.name << ", up to " << worst << " mm";
        }
    }
    EXPECT_GT(neighbourFaults, 0) << "the check finds the neighbour rule's rim";
}

const Placement kPlacements[] = {
    {"Upright", 0.0f, false, {6.03f, 5.97f, 4.8f}},
    {"RotaryThirtyDegrees", 30.0f, false, {6.0f, 4.06f, 4.5f}},
    {"RotaryLyingDown", 90.0f, false, {6.04f, 3.02f, 4.8f}},
    {"BottomSide", 0.0f, true, {5.96f, 6.02f, 1.2f}},
    {"BottomSideTilted", 20.0f, true, {6.01f, 5.0f, 1.5f}},
};

INSTANTIATE_TEST_SUITE_P(Placements, ToolShapePlacement, testing::ValuesIn(kPlacements),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
