// The tool maps a four-axis preview makes: a ball nose and a long flat end turned to every
// tenth whole degree about X, on the preview's 0.1 mm grid. Each angle's map is ray
// cast from the tool's revolution mesh and its column stamp solved from its profile. Beside
// them, in the same run, the former ways: every ray against every triangle, and each
// column's intervals sorted whatever order they were found in.
//
//   stocksim_toolmap_bench [benchmark flags]
//
// BM_UprightSolidStamp times the stamp of an upright tool alone.
//
// Counters: angles_per_second; "x_former" is the former way's time over this one's. The maps
// and stamps must equal the former ones column for column; a difference ends the run with an
// error.

#include <stocksim/ToolSolids.h>
#include <stocksim/ToolSweep.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

using namespace stocksim;

constexpr float kCell = 0.1f;
constexpr int kAngleStep = 10;

// Arg 0: a 3 mm ball nose with 20 mm of flutes; 1: the 3.175 mm flat end with 200 mm of
// flutes each stage of the screw's four-axis job turns.
gcode::CncTool toolOf(std::int64_t which)
{
    gcode::CncTool t;
    t.number = 1;
    t.type = which == 0 ? "ball nose" : "flat end";
    t.diameter = which == 0 ? 3.0f : 3.175f;
    t.fluteLength = which == 0 ? 20.0f : 200.0f;
    t.buildToolProfile();
    return t;
}

Vec3 sub(Vec3 a, Vec3 b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
float dot(Vec3 a, Vec3 b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec3 cross(Vec3 a, Vec3 b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The former ray casting: every ray tests every triangle's box.
std::vector<DexelColumn> formerColumns(const RevolutionMesh &mesh, const ToolDexelMap &grid)
{
    float lo = mesh.vertices.front()[2];
    for (const Vec3 &v : mesh.vertices)
        lo = std::min(lo, v[2]);
    const float s = grid.cellSize;
    const float z0 = lo - 2.0f * s;
    std::vector<DexelColumn> columns(grid.countX * grid.countY);
    std::vector<float> hits;
    for (std::uint64_t iy = 0; iy < grid.countY; ++iy) {
        const float y = grid.minY + (float(iy) + 0.5f) * s;
        for (std::uint64_t ix = 0; ix < grid.countX; ++ix) {
            const float x = grid.minX + (float(ix) + 0.5f) * s;
            const Vec3 origin{x, y, z0};
            hits.clear();
            for (const auto &t : mesh.triangles) {
                const Vec3 &p = mesh.vertices[std::size_t(t[0])];
                const Vec3 &q = mesh.vertices[std::size_t(t[1])];
                const Vec3 &r = mesh.vertices[std::size_t(t[2])];
                const float slack = 1e-4f + 1e-6f * (std::fabs(p[0]) + std::fabs(p[1]) + 1.0f);
                if (x < std::min({p[0], q[0], r[0]}) - slack ||
                    x > std::max({p[0], q[0], r[0]}) + slack ||
                    y < std::min({p[1], q[1], r[1]}) - slack ||
                    y > std::max({p[1], q[1], r[1]}) + slack)
                    continue;
                const Vec3 e1 = sub(q, p), e2 = sub(r, p);
                const Vec3 g{-e2[1], e2[0], 0.0f};
                const float det = dot(e1, g);
                if (std::fabs(det) < 1e-8f)
                    continue;
                const Vec3 d = sub(origin, p);
                const float u = dot(d, g) / det;
                if (u < -1e-6f || u > 1.000001f)
                    continue;
                const Vec3 h = cross(d, e1);
                const float w = h[2] / det;
                if (w < -1e-6f || u + w > 1.000001f)
                    continue;
                const float distance = dot(e2, h) / det;
                if (distance < 0)
                    continue;
                hits.push_back(z0 + distance);
            }
            columns[iy * grid.countX + ix] = dexelColumnFromHits(hits, 1e-4f);
        }
    }
    return columns;
}

// The former column of the solid: each piece's roots found in profile order, then sorted.
void quadraticBelowZero(double a, double b, double c, double lo, double hi,
                        std::vector<std::array<double, 2>> &out)
{
    auto add = [&](double from, double to) {
        from = std::max(from, lo);
        to = std::min(to, hi);
        if (from < to)
            out.push_back({from, to});
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double scale = std::max({std::fabs(a), std::fabs(b), 1.0});
    if (std::fabs(a) <= 1e-12 * scale) {
        if (std::fabs(b) <= 1e-12 * scale) {
            if (c <= 0.0)
                add(lo, hi);
        } else if (b > 0.0) {
            add(-inf, -c / b);
        } else {
            add(-c / b, inf);
        }
        return;
    }
    const double d = b * b - 4.0 * a * c;
    if (d < 0.0) {
        if (a < 0.0)
            add(lo, hi);
        return;
    }
    const double q = -0.5 * (b + std::copysign(std::sqrt(d), b));
    double z1 = q / a, z2 = q != 0.0 ? c / q : z1;
    if (z1 > z2)
        std::swap(z1, z2);
    if (a > 0.0) {
        add(z1, z2);
    } else {
        add(-inf, z1);
        add(z2, inf);
    }
}

struct FormerSolid
{
    struct Piece
    {
        double h0, h1, reach2, r0, k, m1, a;
    };
    double ax, ay, az;
    std::vector<Piece> pieces;

    FormerSolid(const std::vector<float> &radii, const std::vector<float> &heights, Vec3 axis)
        : ax(axis[0]), ay(axis[1]), az(axis[2])
    {
        for (std::size_t i = 0; i + 1 < radii.size(); ++i) {
            Piece p;
            p.h0 = heights[i];
            p.h1 = heights[i + 1];
            if (!(p.h1 > p.h0))
                continue;
            const double widest = std::max(radii[i], radii[i + 1]);
            p.reach2 = widest * widest * (1.0 + 1e-9) + 1e-12;
            p.r0 = radii[i];
            p.k = (double(radii[i + 1]) - radii[i]) / (p.h1 - p.h0);
            p.m1 = p.k * az;
            p.a = 1.0 - az * az - p.m1 * p.m1;
            pieces.push_back(p);
        }
    }

    void append(double x, double y, std::vector<std::array<float, 2>> &out) const
    {
        const double t0 = x * ax + y * ay;
        const double rho2 = x * x + y * y;
        const double inf = std::numeric_limits<double>::infinity();
        const double across = ax * ax + ay * ay;
        const double nearest2 = across > 1e-12 ? rho2 - t0 * t0 / across : rho2;
        std::vector<std::array<double, 2>> found;
        for (const Piece &p : pieces) {
            if (nearest2 > p.reach2)
                continue;
            double lo = -inf, hi = inf;
            if (std::fabs(az) > 1e-12) {
                lo = (p.h0 - t0) / az;
                hi = (p.h1 - t0) / az;
                if (lo > hi)
                    std::swap(lo, hi);
            } else if (t0 < p.h0 || t0 > p.h1) {
                continue;
            }
            const double m0 = p.r0 + p.k * (t0 - p.h0);
            quadraticBelowZero(p.a, -2.0 * (t0 * az + m0 * p.m1), rho2 - t0 * t0 - m0 * m0, lo, hi,
                               found);
        }
        std::sort(found.begin(), found.end());
        int count = 0;
        double lo = 0.0, hi = 0.0;
        bool open = false;
        auto close = [&]() {
            if (open && std::isfinite(lo) && std::isfinite(hi) &&
                count < DexelColumn::kMaxSegments) {
                out.push_back({float(lo), float(hi)});
                ++count;
            }
        };
        for (const auto &piece : found) {
            if (open && piece[0] <= hi + 1e-9) {
                hi = std::max(hi, piece[1]);
                continue;
            }
            close();
            lo = piece[0];
            hi = piece[1];
            open = true;
        }
        close();
    }
};

// Every grid of the stamp, as the former columns would fill it, one after the other; the
// grids of the far half of the phases mirrored from the near half, as the stamp does.
std::vector<std::array<float, 2>> formerStamp(const ToolDexelMap &map)
{
    const FormerSolid solid(map.solidRadii, map.solidHeights, map.solidAxis);
    constexpr int n = SolidStamp::kPhases;
    const std::int64_t width = std::int64_t(map.countX) + 2;
    const std::int64_t height = std::int64_t(map.countY) + 2;
    const double s = map.cellSize;
    const auto xAt = [&](std::int64_t k, int phase) {
        return double(map.minX) + (double(k) - (phase + 0.5) / n) * s;
    };
    bool mirrored = map.solidAxis[0] == 0.0f;
    for (std::int64_t k = 0; mirrored && k < width; ++k)
        for (int p = 0; p < n; ++p)
            mirrored = mirrored && xAt(width - 1 - k, n - 1 - p) == -xAt(k, p);
    std::array<std::vector<std::uint32_t>, n * n> first;
    std::array<std::vector<std::array<float, 2>>, n * n> grids;
    for (int v = 0; v < n * n; ++v) {
        if (mirrored && v % n >= n / 2)
            continue;
        for (std::int64_t j = 0; j < height; ++j) {
            const double y = double(map.minY) + (double(j) - (v / n + 0.5) / n) * s;
            for (std::int64_t k = 0; k < width; ++k) {
                first[std::size_t(v)].push_back(std::uint32_t(grids[std::size_t(v)].size()));
                solid.append(xAt(k, v % n), y, grids[std::size_t(v)]);
            }
        }
        first[std::size_t(v)].push_back(std::uint32_t(grids[std::size_t(v)].size()));
    }
    std::vector<std::array<float, 2>> spans;
    for (int v = 0; v < n * n; ++v) {
        if (!mirrored || v % n < n / 2) {
            spans.insert(spans.end(), grids[std::size_t(v)].begin(), grids[std::size_t(v)].end());
            continue;
        }
        const std::size_t from = std::size_t(v / n * n + (n - 1 - v % n));
        for (std::int64_t j = 0; j < height; ++j)
            for (std::int64_t k = width - 1; k >= 0; --k) {
                const std::size_t c = std::size_t(j * width + k);
                spans.insert(spans.end(), grids[from].begin() + first[from][c],
                             grids[from].begin() + first[from][c + 1]);
            }
    }
    return spans;
}

bool sameColumns(const std::vector<DexelColumn> &a, const std::vector<DexelColumn> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].segmentCount != b[i].segmentCount)
            return false;
        for (int k = 0; k < a[i].segmentCount; ++k)
            if (a[i].segments[std::size_t(k)] != b[i].segments[std::size_t(k)])
                return false;
    }
    return true;
}

double formerSeconds[2] = {0, 0};

void BM_FormerToolMaps(benchmark::State &state)
{
    const gcode::CncTool tool = toolOf(state.range(0));
    std::size_t made = 0;
    double seconds = 0;
    for (auto _ : state)
        for (int angle = 0; angle < 360; angle += kAngleStep) {
            const Vec3 axis = toolAxisDirection(float(angle), false);
            state.PauseTiming();
            // The grid alone: its extent is the same either way.
            const ToolDexelMap map = buildToolMap(tool, kCell, kRadialSegments, axis);
            state.ResumeTiming();
            const auto t0 = std::chrono::steady_clock::now();
            const RevolutionMesh mesh =
                buildRevolutionMesh(tool.cuttingRadii, tool.cuttingHeights, kRadialSegments, axis);
            const std::vector<DexelColumn> columns = formerColumns(mesh, map);
            const std::vector<std::array<float, 2>> spans = formerStamp(map);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            made += columns.size() + spans.size();
            benchmark::DoNotOptimize(made);
        }
    formerSeconds[state.range(0)] = seconds / double(state.iterations());
    state.counters["angles_per_second"] = benchmark::Counter(
        double(360 / kAngleStep) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ToolMaps(benchmark::State &state)
{
    const gcode::CncTool tool = toolOf(state.range(0));
    double seconds = 0;
    for (auto _ : state)
        for (int angle = 0; angle < 360; angle += kAngleStep) {
            const Vec3 axis = toolAxisDirection(float(angle), false);
            const auto t0 = std::chrono::steady_clock::now();
            ToolDexelMap map = buildToolMap(tool, kCell, kRadialSegments, axis);
            const SolidStamp stamp = solidStampOf(map, 1);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            state.PauseTiming();
            // The former ways' columns, laid out as the stamp lays its own.
            const RevolutionMesh mesh =
                buildRevolutionMesh(tool.cuttingRadii, tool.cuttingHeights, kRadialSegments, axis);
            std::vector<std::array<float, 2>> laid;
            for (const auto &first : stamp.first)
                laid.insert(laid.end(), stamp.spans.begin() + first.front(),
                            stamp.spans.begin() + first.back());
            const char *differs = nullptr;
            if (!sameColumns(map.columns, formerColumns(mesh, map)))
                differs = "a map's columns differ from the former ray casting's";
            else if (laid != formerStamp(map))
                differs = "a stamp's intervals differ from the former columns'";
            if (differs) {
                std::fprintf(stderr, "at %d degrees: %s\n", angle, differs);
                state.SkipWithError(differs);
                return;
            }
            state.ResumeTiming();
        }
    state.counters["angles_per_second"] = benchmark::Counter(
        double(360 / kAngleStep) * double(state.iterations()), benchmark::Counter::kIsRate);
    if (formerSeconds[state.range(0)] > 0)
        state.counters["x_former"] =
            formerSeconds[state.range(0)] / (seconds / double(state.iterations()));
}

// The whole solid stamp of an upright tool, as the simulation view makes one when a program
// loads: arguments the tool (0 a 4 mm flat end, 1 a 3 mm ball nose, 2 a 90 degree V-bit of
// 3 mm, 3 a 3 mm tapered ball nose of 0.5 mm radius) and the cell (0 for 0.1 mm, 1 for
// 0.05 mm); counter stamp_us.
void BM_UprightSolidStamp(benchmark::State &state)
{
    gcode::CncTool tool;
    tool.number = 1;
    constexpr const char *kTypes[] = {"flat end", "ball nose", "v-bit", "tapered ball nose"};
    tool.type = kTypes[state.range(0)];
    tool.diameter = state.range(0) == 0 ? 4.0f : 3.0f;
    tool.halfAngle = 45.0f;
    tool.cornerRadius = 0.5f;
    tool.fluteLength = 10.0f;
    tool.buildToolProfile();
    const ToolDexelMap map = buildToolMap(tool, state.range(1) == 0 ? 0.1f : 0.05f,
                                          kRadialSegments, {0.0f, 0.0f, 1.0f});
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const SolidStamp stamp = solidStampOf(map, 1);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(stamp.spans.data());
    }
    state.counters["stamp_us"] = 1e6 * seconds / double(state.iterations());
    state.counters["columns"] = double(map.countX) * double(map.countY);
}

BENCHMARK(BM_UprightSolidStamp)->ArgsProduct({{0, 1, 2, 3}, {0, 1}});

BENCHMARK(BM_FormerToolMaps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ToolMaps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
