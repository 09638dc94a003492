#include "ToolSweep.h"

#include "internal/Messages.h"

#include <omp.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <exception>
#include <limits>
#include <unordered_map>
#include <mutex>
#include <stdexcept>
#include <type_traits>

namespace stocksim {

namespace {

// Pieces of material this short that a cut leaves are dropped: they hold nothing and would
// only fill the column's 20 places.
constexpr float kShortestPiece = 1e-5f;
// Samples one move may need near the stock; a move that needs more is an error, not a hang.
constexpr std::int64_t kMostSamples = 100'000'000;

// "G0" to "G3"; asked of every move, so without four string comparisons.
bool isCutting(gcode::CncMotion c)
{
    return c != gcode::CncMotion::G0;
}

bool stopped(const std::atomic<bool> *stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

const ToolDexelMap *findMap(const ToolMapSet &set, std::int32_t tool, std::int32_t key)
{
    const auto t = set.find(tool);
    if (t == set.end())
        return nullptr;
    const auto a = t->second.find(key);
    return a == t->second.end() ? nullptr : &a->second;
}

std::int32_t clampIndex(double value, std::int32_t lo, std::int32_t hi)
{
    if (!(value > double(lo)))
        return lo;
    if (value > double(hi))
        return hi;
    return std::int32_t(value);
}

// Half-open ranges of volume rows (or columns) the map can touch on a move from a to b.
// The map's cells along the axis are first .. first + mapCount - 1 from mapMin.
void footprintAxis(double mapMin, double mapCell, std::uint64_t first, std::uint64_t mapCount,
                   float a, float b, double gridMin, double cell, std::int32_t count,
                   std::int32_t &begin, std::int32_t &end)
{
    const double lo =
        std::floor(((double(first) + 0.5) * mapCell + mapMin + std::min(a, b) - gridMin) / cell) -
        1;
    const double hi = std::floor(((double(first + mapCount) - 0.5) * mapCell + mapMin +
                                  std::max(a, b) - gridMin) /
                                 cell) +
                      2;
    begin = clampIndex(lo, 0, count);
    end = clampIndex(hi, begin, count);
}

void mergeFootprint(PreparedMove &move, const ToolDexelMap &map, const CompressVolume &v)
{
    const std::int32_t rows = std::int32_t(v.countY);
    const std::int32_t cols = std::int32_t(v.countX);
    std::int32_t b = 0, e = 0;
    if (rows >= 1 && v.cellSize > 0 && map.countY > 0)
        footprintAxis(map.minY, map.cellSize, map.rowOffset, map.countY, move.start[1], move.end[1],
                      v.minY, v.cellSize, rows, b, e);
    move.rowBegin = std::min(move.rowBegin, b);
    move.rowEnd = std::max(move.rowEnd, e);
    if (map.countX == 0)
        return;
    b = e = 0;
    if (cols >= 1 && v.cellSize > 0)
        footprintAxis(map.minX, map.cellSize, 0, map.countX, move.start[0], move.end[0], v.minX,
                      v.cellSize, cols, b, e);
    move.columnBegin = std::min(move.columnBegin, b);
    move.columnEnd = std::max(move.columnEnd, e);
}

// Parameter range [t0, t1] of the segment p + t (q - p) inside [lo, hi] on one axis.
bool clipAxis(double p, double q, double lo, double hi, double &t0, double &t1)
{
    const double d = q - p;
    if (d == 0)
        return p >= lo && p <= hi;
    double a = (lo - p) / d;
    double b = (hi - p) / d;
    if (a > b)
        std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    return t0 <= t1;
}

} // namespace

bool subtractToolColumn(DexelColumn &v, const DexelColumn &t, float z)
{
    const int nv = v.segmentCount;
    const int nt = t.segmentCount;
    if (nv <= 0 || nt <= 0)
        return false;
    if (z + t.segments[std::size_t(nt - 1)][1] < v.segments[0][0] ||
        z + t.segments[0][0] > v.segments[std::size_t(nv - 1)][1])
        return false;

    if (nv == 1 && nt == 1) {
        // The common case, a column of one interval and a tool of one, as the loop below
        // handles it.
        const float s = v.segments[0][0];
        const float e = v.segments[0][1];
        const float lo = z + t.segments[0][0];
        const float from = std::max(s, z + t.segments[0][1]);
        int n = 0;
        std::array<std::array<float, 2>, 2> pieces;
        if (lo > s && lo - s > kShortestPiece)
            pieces[std::size_t(n++)] = {s, lo};
        if (from < e && e - from > kShortestPiece)
            pieces[std::size_t(n++)] = {from, e};
        v.segments[0] = n > 0 ? pieces[0] : std::array<float, 2>{0.0f, 0.0f};
        if (n > 1)
            v.segments[1] = pieces[1];
        v.segmentCount = n;
        return false;
    }

    // A cut adds at most one piece per tool interval: nv + nt pieces before merging.
    std::array<std::array<float, 2>, 2 * DexelColumn::kMaxSegments + 2> out;
    int n = 0;
    bool changed = false;
    auto keep = [&](float lo, float hi) {
        if (hi - lo > kShortestPiece)
            out[std::size_t(n++)] = {lo, hi};
    };
    int j = 0;
    for (int i = 0; i < nv; ++i) {
        const float s = v.segments[std::size_t(i)][0];
        const float e = v.segments[std::size_t(i)][1];
        // Tool intervals wholly below this piece are below every later one too.
        while (j < nt && z + t.segments[std::size_t(j)][1] < s)
            ++j;
        float from = s;
        bool cut = false;
        for (int k = j; k < nt && from <= e; ++k) {
            const float lo = z + t.segments[std::size_t(k)][0];
            const float hi = z + t.segments[std::size_t(k)][1];
            if (lo > e)
                break;
            cut = true;
            if (lo > from)
                keep(from, lo);
            from = std::max(from, hi);
        }
        if (!cut) {
            if (n < int(out.size()))
                out[std::size_t(n++)] = {s, e};
            continue;
        }
        changed = true;
        if (from < e)
            keep(from, e);
    }
    if (!changed)
        return false;
    bool merged = false;
    while (n > DexelColumn::kMaxSegments) {
        int narrowest = 0;
        for (int k = 1; k + 1 < n; ++k)
            if (out[std::size_t(k + 1)][0] - out[std::size_t(k)][1] <
                out[std::size_t(narrowest + 1)][0] - out[std::size_t(narrowest)][1])
                narrowest = k;
        out[std::size_t(narrowest)][1] = out[std::size_t(narrowest + 1)][1];
        std::copy(out.begin() + narrowest + 2, out.begin() + n, out.begin() + narrowest + 1);
        --n;
        merged = true;
    }
    for (int k = 0; k < n; ++k)
        v.segments[std::size_t(k)] = out[std::size_t(k)];
    for (int k = n; k < nv; ++k)
        v.segments[std::size_t(k)] = {0.0f, 0.0f};
    v.segmentCount = n;
    return merged;
}

namespace {

bool solidAlongZ(const ToolDexelMap &map)
{
    return !map.solidRadii.empty() && map.solidAxis == Vec3{0.0f, 0.0f, 1.0f};
}

// The solid stamp's cut of one placement: each column the stamp reaches once, with the
// solid's own intervals along its centre line.
std::uint64_t stampSolid(CompressVolume &volume, const ToolDexelMap &map, const SolidStamp &solid,
                         Vec3 p, RowBand band)
{
    if (!std::isfinite(p[2]))
        return 0;
    const StampGrid grid{volume.minX, volume.minY, volume.cellSize, std::int64_t(volume.countX),
                         std::int64_t(volume.countY)};
    std::uint64_t merged = 0;
    DexelColumn tool;
    const bool covered = forEachSolidStampColumn(
        map, solid, p[0], p[1], grid, band,
        [&](std::int64_t x, std::int64_t y, const std::array<float, 2> *b,
            const std::array<float, 2> *e) {
            DexelColumn &column = volume.columns[std::size_t(y * grid.countX + x)];
            if (column.segmentCount <= 0 || p[2] + e[-1][1] < column.segments[0][0] ||
                p[2] + b[0][0] > column.segments[std::size_t(column.segmentCount - 1)][1])
                return;
            tool.segmentCount = int(e - b);
            std::copy(b, e, tool.segments.begin());
            merged += subtractToolColumn(column, tool, p[2]) ? 1 : 0;
        });
    // A placement the program's rows did not foresee: the whole stamp, for it alone.
    if (!covered)
        return stampSolid(volume, map, solidStampOf(map, 1, true), p, band);
    return merged;
}

} // namespace

SolidStamp solidStampOf(const ToolDexelMap &map, int threadCap, bool allRows)
{
    SolidStamp stamp;
    if (map.solidRadii.empty() || map.countX == 0 || map.countY == 0 || !(map.cellSize > 0))
        return stamp;
    stamp.width = std::int64_t(map.countX) + 2;
    stamp.height = std::int64_t(map.countY) + 2;
    stamp.rowEnd = stamp.height;
    if (!allRows) {
        stamp.rowBegin = std::clamp<std::int64_t>(map.stampRowBegin, 0, stamp.height);
        stamp.rowEnd = std::clamp<std::int64_t>(map.stampRowEnd, stamp.rowBegin, stamp.height);
    }
    constexpr int n = SolidStamp::kPhases;
    constexpr int grids = n * n;
    const double s = map.cellSize;
    const std::int64_t cells = stamp.width * stamp.height;
    const auto xAt = [&](std::int64_t k, int phaseX) {
        return double(map.minX) + (double(k) - (phaseX + 0.5) / n) * s;
    };
    // A solid whose axis stays in the plane x = 0 (any A-axis turn) is its own mirror across
    // it: on a map centred on the tip, column k of phase p is column width - 1 - k of phase
    // n - 1 - p with x negated, so half the grids are copies. Only where every mirrored x
    // comes out exactly, so the copies are the columns themselves.
    bool mirrored = map.solidAxis[0] == 0.0f;
    for (std::int64_t k = 0; mirrored && k < stamp.width; ++k)
        for (int p = 0; p < n; ++p)
            mirrored = mirrored && xAt(stamp.width - 1 - k, n - 1 - p) == -xAt(k, p);
    // A long tool tilted for the A axis takes tens of milliseconds a grid: the grids are made
    // side by side, each with its own intervals, then laid end to end.
    std::array<std::vector<std::array<float, 2>>, grids> own;
    const int made = mirrored ? grids / 2 : grids;
    const int workers =
        threadsForWork(std::min<std::int64_t>(made, cells * made / 16384), threadCap);
    const auto gridOf = [&](int i) { return mirrored ? i / (n / 2) * n + i % (n / 2) : i; };
    const SolidColumns solid(map.solidRadii, map.solidHeights, map.solidAxis);
#pragma omp parallel for num_threads(workers) schedule(dynamic, 1)
    for (int i = 0; i < made; ++i) {
        const int v = gridOf(i);
        const double fy = (v / n + 0.5) / n;
        std::vector<std::uint32_t> &first = stamp.first[std::size_t(v)];
        std::vector<std::array<float, 2>> &spans = own[std::size_t(v)];
        first.reserve(std::size_t(cells) + 1);
        // Mostly one interval a column: no regrowing on the way.
        spans.reserve(std::size_t(cells));
        for (std::int64_t j = 0; j < stamp.height; ++j) {
            const double y = double(map.minY) + (double(j) + double(map.rowOffset) - fy) * s;
            const bool inRows = j >= stamp.rowBegin && j < stamp.rowEnd;
            for (std::int64_t k = 0; k < stamp.width; ++k) {
                first.push_back(std::uint32_t(spans.size()));
                if (inRows)
                    solid.append(xAt(k, v % n), y, spans);
            }
        }
        first.push_back(std::uint32_t(spans.size()));
    }
    for (int i = 0; mirrored && i < made; ++i) {
        const int from = gridOf(i);
        const int to = from / n * n + (n - 1 - from % n);
        const std::vector<std::uint32_t> &first = stamp.first[std::size_t(from)];
        const std::vector<std::array<float, 2>> &spans = own[std::size_t(from)];
        std::vector<std::uint32_t> &into = stamp.first[std::size_t(to)];
        std::vector<std::array<float, 2>> &copy = own[std::size_t(to)];
        into.reserve(first.size());
        copy.reserve(spans.size());
        for (std::int64_t j = 0; j < stamp.height; ++j)
            for (std::int64_t k = stamp.width - 1; k >= 0; --k) {
                const std::size_t c = std::size_t(j * stamp.width + k);
                into.push_back(std::uint32_t(copy.size()));
                copy.insert(copy.end(), spans.begin() + first[c], spans.begin() + first[c + 1]);
            }
        into.push_back(std::uint32_t(copy.size()));
    }
    std::size_t total = 0;
    for (const auto &spans : own)
        total += spans.size();
    stamp.spans.reserve(total);
    for (int v = 0; v < grids; ++v) {
        const auto base = std::uint32_t(stamp.spans.size());
        for (std::uint32_t &f : stamp.first[std::size_t(v)])
            f += base;
        stamp.spans.insert(stamp.spans.end(), own[std::size_t(v)].begin(),
                           own[std::size_t(v)].end());
    }
    return stamp;
}

void prepareSolidStamp(const ToolDexelMap &map, int threadCap)
{
    if (!map.solidCache && !map.solidRadii.empty())
        map.solidCache = std::make_shared<SolidStamp>(solidStampOf(map, threadCap));
}

std::uint64_t stampCuttingMap(CompressVolume &volume, const ToolDexelMap &map, Vec3 p, RowBand band)
{
    if (!map.solidRadii.empty() &&
        std::fabs(map.cellSize - volume.cellSize) <= 1e-6f * map.cellSize) {
        if (map.solidCache)
            return stampSolid(volume, map, *map.solidCache, p, band);
        // Not prepared: made for this placement alone, slow but as exact.
        return stampSolid(volume, map, solidStampOf(map), p, band);
    }
    const float s = volume.cellSize;
    const std::int64_t cx = std::int64_t(volume.countX);
    const std::int64_t cy = std::int64_t(volume.countY);
    const std::int64_t r0 = std::max<std::int64_t>(band.begin, 0);
    const std::int64_t r1 = std::min<std::int64_t>(band.end, cy);
    if (r0 >= r1 || cx <= 0)
        return 0;
    std::uint64_t merged = 0;
    auto cut = [&](std::int64_t x, std::int64_t y, const DexelColumn &tool) {
        DexelColumn &column = volume.columns[std::size_t(y * cx + x)];
        // Most placements of a sweep miss the column they reach: tested here, before the call.
        if (column.segmentCount <= 0 ||
            p[2] + tool.segments[std::size_t(tool.segmentCount - 1)][1] < column.segments[0][0] ||
            p[2] + tool.segments[0][0] > column.segments[std::size_t(column.segmentCount - 1)][1])
            return;
        merged += subtractToolColumn(column, tool, p[2]) ? 1 : 0;
    };
    for (std::uint64_t my = 0; my < map.countY; ++my) {
        const float gy =
            ((float(my + map.rowOffset) + 0.5f) * map.cellSize + map.minY + p[1] - volume.minY) / s;
        if (!(gy >= 0) || gy >= float(cy))
            continue;
        const std::int64_t y = std::int64_t(gy);
        const float fy = float(y);
        const bool here = y >= r0 && y < r1;
        std::int64_t ny = -1;
        if (gy - fy < 0.3f)
            ny = y - 1;
        else if (gy - fy > 0.7f)
            ny = y + 1;
        const bool beside = ny >= 0 && ny < cy && ny >= r0 && ny < r1;
        if (!here && !beside)
            continue;
        const DexelColumn *row = map.columns.data() + my * map.countX;
        for (std::uint64_t mx = 0; mx < map.countX; ++mx) {
            const DexelColumn &tool = row[mx];
            if (tool.segmentCount <= 0)
                continue;
            const float gx =
                ((float(mx) + 0.5f) * map.cellSize + map.minX + p[0] - volume.minX) / s;
            // Truncation is the floor here: negative and NaN places were left out first.
            if (!(gx >= 0) || gx >= float(cx))
                continue;
            const std::int64_t x = std::int64_t(gx);
            const float fx = float(x);
            if (here) {
                cut(x, y, tool);
                if (gx - fx < 0.3f) {
                    if (x >= 1)
                        cut(x - 1, y, tool);
                } else if (gx - fx > 0.7f) {
                    if (x + 1 < cx)
                        cut(x + 1, y, tool);
                }
            }
            if (beside)
                cut(x, ny, tool);
        }
    }
    return merged;
}

void recordCollisions(CompressVolume &volume, const ToolDexelMap &map, std::size_t kind, Vec3 p,
                      RowBand band)
{
    if (!volume.hasCollisionChannel(kind) || !toolMapOverlapsStock(volume, map, p, p))
        return;
    const float s = volume.cellSize;
    const std::int64_t cx = std::int64_t(volume.countX);
    const std::int64_t cy = std::int64_t(volume.countY);
    const std::int64_t r0 = std::clamp<std::int64_t>(band.begin, 0, cy);
    const std::int64_t r1 = std::clamp<std::int64_t>(band.end, 0, cy);
    const float threshold = std::max(0.1f * s, 0.00001f);
    auto &ranges = volume.collisionRanges[kind];
    auto &rows = volume.collisionRows[kind];
    for (std::uint64_t my = 0; my < map.countY; ++my) {
        const float gy =
            ((float(my + map.rowOffset) + 0.5f) * map.cellSize + map.minY + p[1] - volume.minY) / s;
        if (!(gy >= 0) || gy >= float(cy))
            continue;
        const std::int64_t y = std::int64_t(gy);
        if (y < r0 || y >= r1)
            continue;
        for (std::uint64_t mx = 0; mx < map.countX; ++mx) {
            const DexelColumn &part = map.columns[my * map.countX + mx];
            if (part.segmentCount <= 0)
                continue;
            const float gx =
                ((float(mx) + 0.5f) * map.cellSize + map.minX + p[0] - volume.minX) / s;
            if (!(gx >= 0) || gx >= float(cx))
                continue;
            const std::size_t index = std::size_t(y * cx + std::int64_t(gx));
            const DexelColumn &material = volume.columns[index];
            for (int a = 0; a < material.segmentCount; ++a)
                for (int u = 0; u < part.segmentCount; ++u) {
                    const float lo = std::max(material.segments[std::size_t(a)][0],
                                              p[2] + part.segments[std::size_t(u)][0]);
                    const float hi = std::min(material.segments[std::size_t(a)][1],
                                              p[2] + part.segments[std::size_t(u)][1]);
                    if (hi - lo > threshold) {
                        CollisionRange &r = ranges[index];
                        r.low = std::min(r.low, lo);
                        r.high = std::max(r.high, hi);
                        rows[std::size_t(y)] = 1;
                    }
                }
        }
    }
}

namespace {

// The samples of a move from start to end, every half cell, that lie where some map can
// reach the stock: i in [first, last] places the tool at i / samples of the move.
bool sweepSamples(const CompressVolume &volume, const ToolDexelMap *cuttingMap,
                  const std::array<const ToolDexelMap *, kCollisionKinds> &partMaps, Vec3 start,
                  Vec3 end, bool skipStart, double &samples, std::int64_t &first,
                  std::int64_t &last, double spacing = 0.5)
{
    const double s = volume.cellSize;
    const double dx = double(end[0]) - start[0];
    const double dy = double(end[1]) - start[1];
    const double dz = double(end[2]) - start[2];
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double step = std::max(s * spacing, 0.0001);
    samples = std::max(1.0, std::ceil(d / step));
    if (!std::isfinite(samples))
        throw std::length_error(messages::kSweepTooLong);

    // Only the part of the move where some map can reach the stock is sampled; the samples
    // keep their places on the whole move.
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0, z0 = 0, z1 = 0;
    bool any = false;
    auto extent = [&](const ToolDexelMap *m) {
        if (!m)
            return;
        const double mx1 = double(m->minX) + double(m->countX) * m->cellSize;
        const double my0 = double(m->minY) + double(m->rowOffset) * m->cellSize;
        const double my1 = double(m->minY) + double(m->rowOffset + m->countY) * m->cellSize;
        if (!any) {
            x0 = m->minX, x1 = mx1, y0 = my0, y1 = my1, z0 = m->lowZ, z1 = m->highZ;
            any = true;
            return;
        }
        x0 = std::min(x0, double(m->minX)), x1 = std::max(x1, mx1);
        y0 = std::min(y0, my0), y1 = std::max(y1, my1);
        z0 = std::min(z0, double(m->lowZ)), z1 = std::max(z1, double(m->highZ));
    };
    extent(cuttingMap);
    for (const ToolDexelMap *m : partMaps)
        extent(m);
    if (!any)
        return false;
    const double margin = 2.0 * s + 1e-3;
    double t0 = 0, t1 = 1;
    if (!clipAxis(start[0], end[0], volume.minX - x1 - margin, volume.maxX - x0 + margin, t0, t1) ||
        !clipAxis(start[1], end[1], volume.minY - y1 - margin, volume.maxY - y0 + margin, t0, t1) ||
        !clipAxis(start[2], end[2], volume.minZ - z1 - margin, volume.maxZ - z0 + margin, t0, t1))
        return false;
    const std::int64_t n = std::int64_t(samples);
    first = std::clamp<std::int64_t>(std::int64_t(std::floor(t0 * samples)), skipStart ? 1 : 0, n);
    last = std::clamp<std::int64_t>(std::int64_t(std::ceil(t1 * samples)), first, n);
    if (last - first + 1 > kMostSamples)
        throw std::length_error(messages::kSweepTooLong);
    return true;
}

Vec3 samplePoint(Vec3 start, Vec3 end, std::int64_t i, double samples)
{
    const float t = float(double(i) / samples);
    return {start[0] + t * (end[0] - start[0]), start[1] + t * (end[1] - start[1]),
            start[2] + t * (end[2] - start[2])};
}

// Samples one scratch rectangle gathers before it is applied: bounds the rectangle of a long
// diagonal move.
constexpr std::int64_t kSamplesPerPatch = 32;
// Cells of the patch a run of short moves shares.
constexpr std::int64_t kPatchCells = 8192;

// Scratch of the height-field sweep, one per worker thread.
thread_local std::vector<float> tlsPatch;

// The tool itself at each column centre, the round end or else the map's solid standing along
// +Z, for each place of the tip in its cell: stamp
// cell (j, k) lies (minX + (k - fx) s, minY + (j - fy) s) from the tip whose place in its cell
// is (fx, fy).
void roundToolGrids(HeightStamp &stamp, const ToolDexelMap &map, float cellSize)
{
    const float inf = std::numeric_limits<float>::infinity();
    const int n = HeightStamp::kPhases;
    stamp.phases = n;
    stamp.grids = std::size_t(n * n);
    const double r = map.endRadius;
    const bool ball = map.end == CutterEnd::Ball;
    const bool round = map.end != CutterEnd::None;
    const SolidColumns solid(map.solidRadii, map.solidHeights, map.solidAxis);
    std::vector<std::array<float, 2>> column;
    for (int py = 0; py < n; ++py)
        for (int px = 0; px < n; ++px) {
            const std::size_t v = std::size_t(py * n + px);
            const double fx = (px + 0.5) / n, fy = (py + 0.5) / n;
            std::vector<float> &grid = stamp.sides[v];
            grid.assign(std::size_t(stamp.width * stamp.height), inf);
            stamp.spans[v].assign(std::size_t(stamp.height), {0, 0});
            for (std::int64_t j = 0; j < stamp.height; ++j) {
                const double y = double(map.minY) + (double(j) - fy) * cellSize;
                std::int32_t lo = std::int32_t(stamp.width), hi = 0;
                for (std::int64_t k = 0; k < stamp.width; ++k) {
                    const double x = double(map.minX) + (double(k) - fx) * cellSize;
                    float bottom = inf;
                    if (round) {
                        const double rho2 = x * x + y * y;
                        if (rho2 > r * r)
                            continue;
                        bottom = ball ? float(r - std::sqrt(r * r - rho2)) : 0.0f;
                    } else {
                        column.clear();
                        if (solid.append(x, y, column) <= 0)
                            continue;
                        bottom = column[0][0];
                    }
                    grid[std::size_t(j * stamp.width + k)] = bottom;
                    lo = std::min(lo, std::int32_t(k));
                    hi = std::max(hi, std::int32_t(k + 1));
                }
                stamp.spans[v][std::size_t(j)] = {lo, std::max(lo, hi)};
            }
        }
}

// The map's bottoms with the neighbour rule applied, one grid per side.
void neighbourRuleGrids(HeightStamp &stamp, std::int64_t mcx, std::int64_t mcy)
{
    const float inf = std::numeric_limits<float>::infinity();
    auto bottom = [&](std::int64_t j, std::int64_t k) {
        return j < 0 || j >= mcy || k < 0 || k >= mcx ? inf
                                                      : stamp.bottoms[std::size_t(j * mcx + k)];
    };
    for (int sideY = -1; sideY <= 1; ++sideY)
        for (int sideX = -1; sideX <= 1; ++sideX) {
            const std::size_t v = std::size_t((sideY + 1) * 3 + sideX + 1);
            std::vector<float> &grid = stamp.sides[v];
            grid.assign(std::size_t(stamp.width * stamp.height), inf);
            stamp.spans[v].assign(std::size_t(stamp.height), {0, 0});
            for (std::int64_t j = -1; j <= mcy; ++j) {
                std::int32_t lo = std::int32_t(stamp.width), hi = 0;
                for (std::int64_t k = -1; k <= mcx; ++k) {
                    // Its own row reaches a column from the map column there and, beside it,
                    // the one the X rule shifts over; the row the Y rule shifts over reaches
                    // the column from its own map column only.
                    float b = bottom(j, k);
                    if (sideX != 0)
                        b = std::min(b, bottom(j, k - sideX));
                    if (sideY != 0)
                        b = std::min(b, bottom(j - sideY, k));
                    grid[std::size_t((j + 1) * stamp.width + k + 1)] = b;
                    if (b < inf) {
                        lo = std::min(lo, std::int32_t(k + 1));
                        hi = std::max(hi, std::int32_t(k + 2));
                    }
                }
                stamp.spans[v][std::size_t(j + 1)] = {lo, std::max(lo, hi)};
            }
        }
}

} // namespace

HeightStamp heightStampOf(const ToolDexelMap &map, float cellSize)
{
    HeightStamp stamp;
    // A map cropped to the stock's rows is cut column by column.
    if (map.countX == 0 || map.countY == 0 || map.rowOffset != 0 || !(cellSize > 0) ||
        std::fabs(map.cellSize - cellSize) > 1e-6f * cellSize ||
        map.columns.size() != map.countX * map.countY)
        return stamp;
    stamp.bottoms.resize(map.columns.size(), std::numeric_limits<float>::infinity());
    float top = std::numeric_limits<float>::infinity();
    bool any = false;
    for (std::size_t k = 0; k < map.columns.size(); ++k) {
        const DexelColumn &c = map.columns[k];
        if (c.segmentCount <= 0)
            continue;
        if (c.segmentCount != 1) {
            stamp.bottoms.clear();
            return stamp;
        }
        stamp.bottoms[k] = c.segments[0][0];
        top = std::min(top, c.segments[0][1]);
        any = true;
    }
    if (!any) {
        stamp.bottoms.clear();
        return stamp;
    }
    stamp.lowestTop = top;
    const std::int64_t mcx = std::int64_t(map.countX);
    const std::int64_t mcy = std::int64_t(map.countY);
    stamp.width = mcx + 2;
    stamp.height = mcy + 2;
    const float inf = std::numeric_limits<float>::infinity();
    if ((map.end != CutterEnd::None && map.endRadius > 0) || solidAlongZ(map))
        roundToolGrids(stamp, map, cellSize);
    else
        neighbourRuleGrids(stamp, mcx, mcy);
    stamp.paddedWidth = (stamp.width + 7) / 8 * 8;
    stamp.wideWidth = stamp.paddedWidth + 2 * HeightStamp::kWideLead;
    for (std::size_t v = 0; v < stamp.grids; ++v) {
        stamp.wideSides[v].assign(std::size_t(stamp.wideWidth * stamp.height), inf);
        for (std::int64_t j = 0; j < stamp.height; ++j)
            std::copy_n(stamp.sides[v].begin() + j * stamp.width, stamp.width,
                        stamp.wideSides[v].begin() + j * stamp.wideWidth + HeightStamp::kWideLead);
    }
    stamp.usable = true;
    return stamp;
}

const HeightStamp &cachedHeightStamp(const ToolDexelMap &map, float cellSize)
{
    const HeightStamp *kept = map.stampCache.get();
    if (!kept || kept->cellSize != cellSize || kept->end != map.end ||
        kept->endRadius != map.endRadius || kept->fromSolid != solidAlongZ(map)) {
        auto made = std::make_shared<HeightStamp>(heightStampOf(map, cellSize));
        made->cellSize = cellSize;
        made->end = map.end;
        made->endRadius = map.endRadius;
        made->fromSolid = solidAlongZ(map);
        map.stampCache = made;
        kept = made.get();
    }
    return *kept;
}

bool heightFieldApplies(const CompressData &data, const PreparedMove &move,
                        const HeightStamp &stamp)
{
    if (!stamp.usable || move.rotary || !move.cuttingMap)
        return false;
    for (const ToolDexelMap *part : move.partMaps)
        if (part)
            return false;
    const float ceiling = std::max(data.maxZ, data.heightRangeHigh);
    return std::min(move.start[2], move.end[2]) + stamp.lowestTop >= ceiling;
}

void prepareColumnTops(CompressData &data)
{
    if (data.columnTops.size() == data.columns.size() &&
        data.pendingCuts.size() == data.columns.size())
        return;
    // No height at all to begin with: a patch then reads each column it reaches once and
    // keeps its real top, instead of a first pass reading every column of the stock, most of
    // which a program's first steps never reach.
    data.columnTops.assign(data.columns.size(), std::numeric_limits<float>::infinity());
    data.pendingCuts.assign(data.columns.size(), std::numeric_limits<float>::infinity());
}

namespace {

// Volume cells [c0, c1) x [p0, p1) gathering the lowest bottom of the placements stamped.
struct Patch
{
    std::int64_t c0 = 0, c1 = 0, p0 = 0, p1 = 0;
    std::vector<float> *cells = nullptr;
    // Cells per stored row: the width and room for a whole padded stamp row, shifted by up
    // to HeightStamp::kWideLead cells, past it.
    std::int64_t stride = 0;
    std::int64_t width() const { return c1 - c0; }
    void reset(std::int64_t padded)
    {
        stride = width() + padded + HeightStamp::kWideLead;
        cells->assign(std::size_t(stride * (p1 - p0)), std::numeric_limits<float>::infinity());
    }
};

// The hot loop of the top-side cut: eight lanes where the processor has them. The clones'
// resolver runs before a sanitizer's runtime is up, so sanitized builds go without.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define STOCKSIM_LANE_CLONES
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
#define STOCKSIM_LANE_CLONES
#endif
#endif
#ifndef STOCKSIM_LANE_CLONES
#define STOCKSIM_LANE_CLONES __attribute__((target_clones("avx2", "default")))
#endif

// Where one sample puts the stamp: the volume cell of its map column (0, 0), the grid its
// place within that cell picks (a phase of the tip, or a side of the neighbour rule), and its
// height.
struct Placement
{
    std::int64_t x0 = 0;
    std::int64_t y0 = 0;
    std::size_t v = 0;
    float z = 0;
};

// False for a sample that can lower nothing: off any finite place, or at a height that is
// not a number or is infinitely high.
bool placementOf(const CompressData &data, const ToolDexelMap &map, const HeightStamp &stamp,
                 Vec3 p, Placement &out)
{
    const float s = data.cellSize;
    const float gx0 = (0.5f * map.cellSize + map.minX + p[0] - data.minX) / s;
    const float gy0 = (0.5f * map.cellSize + map.minY + p[1] - data.minY) / s;
    if (!std::isfinite(gx0) || !std::isfinite(gy0) || std::isnan(p[2]) ||
        p[2] == std::numeric_limits<float>::infinity())
        return false;
    out.x0 = std::int64_t(std::floor(gx0));
    out.y0 = std::int64_t(std::floor(gy0));
    const float fx = gx0 - float(out.x0);
    const float fy = gy0 - float(out.y0);
    if (stamp.phases > 0) {
        const int n = stamp.phases;
        const int px = std::clamp(int(fx * float(n)), 0, n - 1);
        const int py = std::clamp(int(fy * float(n)), 0, n - 1);
        out.v = std::size_t(py * n + px);
    } else {
        const int sideX = fx < 0.3f ? -1 : (fx > 0.7f ? 1 : 0);
        const int sideY = fy < 0.3f ? -1 : (fy > 0.7f ? 1 : 0);
        out.v = std::size_t((sideY + 1) * 3 + sideX + 1);
    }
    out.z = p[2];
    return true;
}

STOCKSIM_LANE_CLONES void stampPatch(const HeightStamp &stamp, Patch &patch, const Placement &at)
{
    const std::int64_t x0 = at.x0;
    const std::int64_t y0 = at.y0;
    const std::size_t v = at.v;
    const float *grid = stamp.sides[v].data();
    // Stamp cell (j, k) lands on volume column (x0 - 1 + k, y0 - 1 + j).
    const std::int64_t gxFirst = x0 - 1;
    const std::int64_t k0 = std::max<std::int64_t>(0, patch.c0 - gxFirst);
    const std::int64_t k1 = std::min<std::int64_t>(stamp.width, patch.c1 - gxFirst);
    if (k0 >= k1)
        return;
    const float z = at.z;
    const std::int64_t width = patch.stride;
    const std::int64_t j0 = std::max<std::int64_t>(0, patch.p0 - (y0 - 1));
    const std::int64_t j1 = std::min<std::int64_t>(stamp.height, patch.p1 - (y0 - 1));
    if (gxFirst >= patch.c0 && gxFirst - patch.c0 + stamp.paddedWidth <= patch.stride) {
        // Whole padded rows: the cells past the patch's width are never applied.
        const std::int64_t w = stamp.paddedWidth;
        const float *padded = stamp.wideSides[v].data() + HeightStamp::kWideLead;
        for (std::int64_t j = j0; j < j1; ++j) {
            const float *bottom = padded + j * stamp.wideWidth;
            float *row =
                patch.cells->data() + (y0 - 1 + j - patch.p0) * width + (gxFirst - patch.c0);
#pragma omp simd
            for (std::int64_t k = 0; k < w; ++k) {
                const float was = row[k];
                const float cut = z + bottom[k];
                row[k] = cut < was ? cut : was;
            }
        }
        return;
    }
    for (std::int64_t j = j0; j < j1; ++j) {
        const auto span = stamp.spans[v][std::size_t(j)];
        const std::int64_t kFrom = std::max<std::int64_t>(k0, span.first);
        const std::int64_t kPast = std::min<std::int64_t>(k1, span.second);
        const float *bottom = grid + j * stamp.width;
        float *row = patch.cells->data() + (y0 - 1 + j - patch.p0) * width + (gxFirst - patch.c0);
#pragma omp simd
        for (std::int64_t k = kFrom; k < kPast; ++k) {
            // By value, not std::min's reference: the loop stays free of branches.
            const float was = row[k];
            const float cut = z + bottom[k];
            row[k] = cut < was ? cut : was;
        }
    }
}

// Placements at one row of cells, the first cells of their stamps less than
// HeightStamp::kWideLead apart, stamped together.
struct StampBatch
{
    static constexpr int kMost = 32;
    std::int64_t x0 = 0;
    std::int64_t x1 = 0;
    std::int64_t y0 = 0;
    int count = 0;
    std::array<Placement, kMost> placements;
};

// Rows and grids hold plain floats at any alignment: lanes are loaded and stored through
// memcpy, which compiles to unaligned vector moves (an under-aligned vector type does not
// keep every compiler from emitting aligned ones).
using Lanes = float __attribute__((vector_size(32)));

// Each patch row is read and written once per batch instead of once per placement; the
// placements' sums are gathered in lanes first. As with one placement at a time, a cell ends
// at the least of its value and the sums, and sums that are not numbers change nothing.
STOCKSIM_LANE_CLONES void stampBatch(const HeightStamp &stamp, Patch &patch,
                                     const StampBatch &batch)
{
    const std::int64_t gxFirst = batch.x0 - 1;
    const std::int64_t wide = stamp.paddedWidth + HeightStamp::kWideLead;
    if (batch.count == 1 || gxFirst < patch.c0 || gxFirst - patch.c0 + wide > patch.stride) {
        for (int i = 0; i < batch.count; ++i)
            stampPatch(stamp, patch, batch.placements[std::size_t(i)]);
        return;
    }
    const std::int64_t y0 = batch.y0;
    const std::int64_t j0 = std::max<std::int64_t>(0, patch.p0 - (y0 - 1));
    const std::int64_t j1 = std::min<std::int64_t>(stamp.height, patch.p1 - (y0 - 1));
    std::array<const float *, StampBatch::kMost> grids;
    std::array<float, StampBatch::kMost> heights;
    for (int i = 0; i < batch.count; ++i) {
        const Placement &at = batch.placements[std::size_t(i)];
        grids[std::size_t(i)] =
            stamp.wideSides[at.v].data() + HeightStamp::kWideLead - (at.x0 - batch.x0);
        heights[std::size_t(i)] = at.z;
    }
    const std::int64_t vectors = wide / 8;
    // Up to four vectors of a row at once, so their minima run side by side.
    const float inf = std::numeric_limits<float>::infinity();
    auto chunk = [&](float *row, std::int64_t from, auto lanes) {
        constexpr int n = decltype(lanes)::value;
        Lanes least[n];
#pragma GCC unroll 4
        for (int q = 0; q < n; ++q)
            least[q] = Lanes{inf, inf, inf, inf, inf, inf, inf, inf};
        for (int i = 0; i < batch.count; ++i) {
            const float z = heights[std::size_t(i)];
            const float *grid = grids[std::size_t(i)] + from;
#pragma GCC unroll 4
            for (int q = 0; q < n; ++q) {
                Lanes side;
                std::memcpy(&side, grid + q * 8, sizeof side);
                const Lanes cut = z + side;
                least[q] = cut < least[q] ? cut : least[q];
            }
        }
#pragma GCC unroll 4
        for (int q = 0; q < n; ++q) {
            Lanes was;
            std::memcpy(&was, row + q * 8, sizeof was);
            const Lanes kept = least[q] < was ? least[q] : was;
            std::memcpy(row + q * 8, &kept, sizeof kept);
        }
    };
    for (std::int64_t j = j0; j < j1; ++j) {
        float *row =
            patch.cells->data() + (y0 - 1 + j - patch.p0) * patch.stride + (gxFirst - patch.c0);
        const std::int64_t from = j * stamp.wideWidth;
        std::int64_t q = 0;
        for (; q + 4 <= vectors; q += 4)
            chunk(row + q * 8, from + q * 8, std::integral_constant<int, 4>());
        switch (vectors - q) {
        case 3:
            chunk(row + q * 8, from + q * 8, std::integral_constant<int, 3>());
            break;
        case 2:
            chunk(row + q * 8, from + q * 8, std::integral_constant<int, 2>());
            break;
        case 1:
            chunk(row + q * 8, from + q * 8, std::integral_constant<int, 1>());
            break;
        default:
            break;
        }
    }
}

// The samples of a sweep that fall in one volume cell, gathered before they are stamped: a
// sweep along a row puts two or three samples in each cell, and stamping only the lowest
// per grid, and no grid another lies under, leaves the patch exactly as stamping them all.
// (A grid lies under another where it takes the rule's neighbours of every side the other
// takes; then at no more height it is nowhere higher, float sums being monotonic. The phase
// grids of a round tool lie under none but themselves.)
class PlacementGroup
{
public:
    void add(const HeightStamp &stamp, Patch &patch, const Placement &at)
    {
        if (held_ != 0 && (at.x0 != x0_ || at.y0 != y0_))
            finishCell(stamp, patch);
        x0_ = at.x0;
        y0_ = at.y0;
        const unsigned bit = 1u << at.v;
        if (!(held_ & bit) || at.z < z_[at.v])
            z_[at.v] = at.z;
        held_ |= bit;
    }

    void flush(const HeightStamp &stamp, Patch &patch)
    {
        finishCell(stamp, patch);
        if (batch_.count > 0)
            stampBatch(stamp, patch, batch_);
        batch_.count = 0;
    }

private:
    void finishCell(const HeightStamp &stamp, Patch &patch)
    {
        for (std::size_t v = 0; v < stamp.grids; ++v) {
            if (!(held_ & (1u << v)) || (stamp.phases == 0 && covered(v)))
                continue;
            if (batch_.count > 0 &&
                (y0_ != batch_.y0 || batch_.count == StampBatch::kMost ||
                 std::max(batch_.x1, x0_) - std::min(batch_.x0, x0_) >= HeightStamp::kWideLead)) {
                stampBatch(stamp, patch, batch_);
                batch_.count = 0;
            }
            if (batch_.count == 0) {
                batch_.x0 = batch_.x1 = x0_;
                batch_.y0 = y0_;
            }
            batch_.x0 = std::min(batch_.x0, x0_);
            batch_.x1 = std::max(batch_.x1, x0_);
            batch_.placements[std::size_t(batch_.count++)] = Placement{x0_, y0_, v, z_[v]};
        }
        held_ = 0;
    }

    // Whether another held grid at no more height lies under grid v.
    bool covered(std::size_t v) const
    {
        const int sx = int(v % 3) - 1, sy = int(v / 3) - 1;
        for (std::size_t w = 0; w < 9; ++w) {
            if (w == v || !(held_ & (1u << w)) || !(z_[w] <= z_[v]))
                continue;
            const int wx = int(w % 3) - 1, wy = int(w / 3) - 1;
            if ((sx == 0 || sx == wx) && (sy == 0 || sy == wy))
                return true;
        }
        return false;
    }

    std::int64_t x0_ = 0;
    std::int64_t y0_ = 0;
    unsigned held_ = 0;
    std::array<float, HeightStamp::kMostGrids> z_{};
    StampBatch batch_;
};

// Cuts from above gathered per column before any column is read, in a field of floats:
// data.pendingCuts itself, or a worker's own rectangle of it. Columns [c0, c1) x [r0, r1)
// hold them; none when c0 >= c1.
struct PendingRect
{
    // Column (x, y) at cuts[(y - originY) * stride + x - originX].
    float *cuts = nullptr;
    std::int64_t stride = 0;
    std::int64_t originX = 0;
    std::int64_t originY = 0;
    std::int64_t c0 = std::numeric_limits<std::int64_t>::max();
    std::int64_t c1 = 0;
    std::int64_t r0 = std::numeric_limits<std::int64_t>::max();
    std::int64_t r1 = 0;
    bool empty() const { return c0 >= c1 || r0 >= r1; }
    // Column x of row y for x within the field.
    float *at(std::int64_t x, std::int64_t y) const
    {
        return cuts + (y - originY) * stride + (x - originX);
    }
    void cover(std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1)
    {
        c0 = std::min(c0, x0);
        c1 = std::max(c1, x1);
        r0 = std::min(r0, y0);
        r1 = std::max(r1, y1);
    }
    void clear()
    {
        c0 = r0 = std::numeric_limits<std::int64_t>::max();
        c1 = r1 = 0;
    }
};

PendingRect pendingOf(CompressData &data)
{
    PendingRect pending;
    pending.cuts = data.pendingCuts.data();
    pending.stride = std::int64_t(data.countX);
    return pending;
}

// Lowers the pending cuts to the patch's bottoms. A column's record lies a cache line or more
// from its neighbour's, and a run of moves lowers most columns several times: they are read
// and cut once, when the run ends (see flushPending), not once per patch.
void gatherPatch(const Patch &patch, PendingRect &pending)
{
    const std::int64_t width = patch.width();
    for (std::int64_t y = patch.p0; y < patch.p1; ++y) {
        const float *row = patch.cells->data() + (y - patch.p0) * patch.stride;
        float *cuts = pending.at(patch.c0, y);
#pragma omp simd
        for (std::int64_t k = 0; k < width; ++k) {
            const float bottom = row[k];
            const float was = cuts[k];
            cuts[k] = bottom < was ? bottom : was;
        }
    }
    pending.cover(patch.c0, patch.c1, patch.p0, patch.p1);
}

// Cuts one column from above at bottom, its top known or, when infinity, read here.
std::uint64_t cutFromAbove(DexelColumn &column, float &top, float bottom)
{
    const float inf = std::numeric_limits<float>::infinity();
    const int n = column.segmentCount;
    if (top == inf) {
        // First reached: its real top, and nothing to cut where the cut stays above.
        top = n > 0 ? column.segments[std::size_t(n - 1)][1] : -inf;
        if (!(bottom < top))
            return 0;
    }
    if (n == 1 && bottom > column.segments[0][0] + kShortestPiece) {
        // A column of one piece, the usual top-side stock: its top comes down.
        column.segments[0][1] = std::min(column.segments[0][1], bottom);
        top = column.segments[0][1];
        return 0;
    }
    DexelColumn tool;
    tool.segmentCount = 1;
    tool.segments[0] = {bottom, std::numeric_limits<float>::max()};
    const bool merged = subtractToolColumn(column, tool, 0.0f);
    top = column.segmentCount > 0 ? column.segments[std::size_t(column.segmentCount - 1)][1]
                                  : -inf;
    return merged ? 1 : 0;
}

// Cuts every column of the rectangle whose top lies above its pending cut, and clears the
// cuts. Cuts from above taken together remove what they remove one by one, so the stock ends
// as if each patch had been applied at once; every other kind of cut waits for this first.
// The cuts are data.pendingCuts'.
std::uint64_t flushPending(CompressData &data, PendingRect &pending)
{
    if (pending.empty())
        return 0;
    const std::int64_t cx = std::int64_t(data.countX);
    const float inf = std::numeric_limits<float>::infinity();
    std::uint64_t merged = 0;
    // The columns to cut are found on the compact fields first and fetched ahead, so their
    // records arrive side by side instead of one miss after another.
    constexpr int kAhead = 32;
    std::array<std::int64_t, kAhead> at;
    std::array<float, kAhead> bottoms;
    for (std::int64_t y = pending.r0; y < pending.r1; ++y) {
        float *cuts = data.pendingCuts.data() + y * cx;
        float *tops = data.columnTops.data() + y * cx;
        DexelColumn *columns = data.columns.data() + y * cx;
        for (std::int64_t k = pending.c0; k < pending.c1;) {
            int n = 0;
            for (; k < pending.c1 && n < kAhead; ++k) {
                const float bottom = cuts[k];
                if (!(bottom < tops[k]))
                    continue;
                const char *record = reinterpret_cast<const char *>(columns + k);
                __builtin_prefetch(record, 1);
                // The count and the first piece may straddle two lines.
                __builtin_prefetch(record + 2 * sizeof(float) + sizeof(std::int32_t), 1);
                at[std::size_t(n)] = k;
                bottoms[std::size_t(n)] = bottom;
                ++n;
            }
            for (int i = 0; i < n; ++i) {
                const std::int64_t c = at[std::size_t(i)];
                merged += cutFromAbove(columns[c], tops[c], bottoms[std::size_t(i)]);
            }
        }
        std::fill(cuts + pending.c0, cuts + pending.c1, inf);
    }
    pending.clear();
    return merged;
}

// Volume cells of map columns 0 and count - 1 placed at lo and hi, one more each side.
void patchRange(float s, float lo, float hi, float mapMin, std::int64_t count, std::int64_t limit,
                std::int64_t &begin, std::int64_t &end)
{
    const float low = std::floor((0.5f * s + mapMin + lo) / s) - 1.0f;
    const float past = std::floor(((float(count) - 0.5f) * s + mapMin + hi) / s) + 2.0f;
    begin = std::clamp<std::int64_t>(std::isfinite(low) ? std::int64_t(low) : 0, 0, limit);
    end = std::clamp<std::int64_t>(std::isfinite(past) ? std::int64_t(past) : 0, begin, limit);
}

// The columns [first, past) whose centres lie within radius of the segment from a to a + d in
// the plane, on the row whose centre is at height y: the stadium the tool's disc sweeps is
// convex, so they are one run, the hull of the end discs' runs and the band's between them.
bool stadiumRun(const double a[2], const double d[2], double radius, double y, double minX,
                double cell, std::int64_t &first, std::int64_t &past)
{
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (const double t : {0.0, 1.0}) {
        const double dy = y - (a[1] + t * d[1]);
        const double q = radius * radius - dy * dy;
        if (q >= 0) {
            const double w = std::sqrt(q);
            lo = std::min(lo, a[0] + t * d[0] - w);
            hi = std::max(hi, a[0] + t * d[0] + w);
        }
    }
    const double length = std::hypot(d[0], d[1]);
    if (length > 0) {
        // Across the segment within the radius and along it within its length, both linear
        // in x along the row.
        const double ux = d[0] / length, uy = d[1] / length;
        const double ry = y - a[1];
        double b0 = -std::numeric_limits<double>::infinity();
        double b1 = -b0;
        bool any = true;
        const auto within = [&](double slope, double offset, double low, double high) {
            // low <= slope * (x - a[0]) + offset <= high
            if (slope == 0) {
                any = any && offset >= low && offset <= high;
                return;
            }
            double e0 = (low - offset) / slope, e1 = (high - offset) / slope;
            if (e0 > e1)
                std::swap(e0, e1);
            b0 = std::max(b0, a[0] + e0);
            b1 = std::min(b1, a[0] + e1);
        };
        within(-uy, ux * ry, -radius, radius);
        within(ux, uy * ry, 0.0, length);
        if (any && b0 <= b1) {
            lo = std::min(lo, b0);
            hi = std::max(hi, b1);
        }
    }
    if (!(lo <= hi))
        return false;
    // Centres minX + (i + 0.5) cell in [lo, hi].
    const double i0 = std::ceil((lo - minX) / cell - 0.5);
    const double i1 = std::floor((hi - minX) / cell - 0.5);
    if (!(i0 <= i1) || i1 < -1.0 || i0 > 9.0e18)
        return false;
    first = std::int64_t(std::max(i0, -1.0));
    past = i1 >= 9.0e18 ? std::numeric_limits<std::int64_t>::max() : std::int64_t(i1) + 1;
    return true;
}

// The swept round tool itself, evaluated at every column centre it passes over: the lowest
// point of the flat end, or of the ball on a level move, over each column of the band's rows
// and the given columns, lowered into data.pendingCuts. False, having cut nothing, for a move
// with a place that is not finite or a ball's move up or down.
STOCKSIM_LANE_CLONES bool gatherRoundSweep(CompressData &data, const PreparedMove &move,
                                           RowBand band, RowBand columns, PendingRect &pending)
{
    const ToolDexelMap &map = *move.cuttingMap;
    const double a[3] = {move.start[0], move.start[1], move.start[2]};
    const double d[3] = {double(move.end[0]) - a[0], double(move.end[1]) - a[1],
                         double(move.end[2]) - a[2]};
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(a[i]) || !std::isfinite(d[i]))
            return false;
    const double radius = map.endRadius;
    const bool ball = map.end == CutterEnd::Ball;
    if (ball && d[2] != 0)
        return false;
    // Its underside never comes below its tip: a move over the stock leaves every column.
    if (std::min(move.start[2], move.end[2]) >= std::max(data.maxZ, data.heightRangeHigh))
        return true;
    const double s = data.cellSize;
    const double hh = d[0] * d[0] + d[1] * d[1];
    const double invHh = hh > 0 ? 1.0 / hh : 0.0;
    const double r2 = radius * radius;
    const std::int64_t cx = std::int64_t(data.countX);
    const std::int64_t cy = std::int64_t(data.countY);
    const std::int64_t r0 = std::max<std::int64_t>({band.begin, move.rowBegin, 0});
    const std::int64_t r1 = std::min<std::int64_t>({band.end, move.rowEnd, cy});
    const std::int64_t k0 = std::max<std::int64_t>({columns.begin, move.columnBegin, 0});
    const std::int64_t k1 = std::min<std::int64_t>({columns.end, move.columnEnd, cx});
    const float inf = std::numeric_limits<float>::infinity();
    for (std::int64_t y = r0; y < r1; ++y) {
        const double yc = double(data.minY) + (double(y) + 0.5) * s;
        std::int64_t first = 0, past = 0;
        if (!stadiumRun(a, d, radius, yc, data.minX, s, first, past))
            continue;
        first = std::max(first, k0);
        past = std::min(past, k1);
        if (first >= past)
            continue;
        float *cuts = pending.at(first, y);
        // The loops keep to selects, no branches, so they run in lanes.
        const double wy = yc - a[1];
        const double x0 = double(data.minX) + 0.5 * s - a[0];
        if (!ball && d[2] == 0) {
            // A flat end moving level cuts its whole stadium to its height.
            const float z = move.start[2];
            for (std::int64_t k = first; k < past; ++k)
                cuts[k - first] = z < cuts[k - first] ? z : cuts[k - first];
        } else if (ball) {
            // A ball moving level: its height over each centre from the centre's distance to
            // the segment.
            for (std::int64_t k = first; k < past; ++k) {
                const double wx = x0 + double(k) * s;
                const double t = std::min(1.0, std::max(0.0, (wx * d[0] + wy * d[1]) * invHh));
                const double px = wx - t * d[0], py = wy - t * d[1];
                const double q = r2 - (px * px + py * py);
                const double root = std::sqrt(std::max(q, 0.0));
                const float h = q >= 0 ? float(a[2] + radius - root) : inf;
                cuts[k - first] = h < cuts[k - first] ? h : cuts[k - first];
            }
        } else if (hh == 0) {
            // A plunge: its disc, at the lower end's height.
            const float z = float(a[2] + std::min(0.0, d[2]));
            for (std::int64_t k = first; k < past; ++k)
                cuts[k - first] = z < cuts[k - first] ? z : cuts[k - first];
        } else {
            // A flat end moving up or down covers the centre over one stretch of the move,
            // |w - t d| <= radius in the plane, and is lowest at the stretch's lower end.
            const bool rising = d[2] > 0;
            for (std::int64_t k = first; k < past; ++k) {
                const double wx = x0 + double(k) * s;
                const double wd = wx * d[0] + wy * d[1];
                const double disc = wd * wd - hh * (wx * wx + wy * wy - r2);
                const double root = std::sqrt(std::max(disc, 0.0));
                const double t0 = std::max(0.0, (wd - root) * invHh);
                const double t1 = std::min(1.0, (wd + root) * invHh);
                const double h = a[2] + (rising ? t0 : t1) * d[2];
                const float cut = disc >= 0 && t0 <= t1 ? float(h) : inf;
                cuts[k - first] = cut < cuts[k - first] ? cut : cuts[k - first];
            }
        }
        pending.cover(first, past, y, y + 1);
    }
    return true;
}

// sweepHeightField's gathering by samples: the moves' cuts lowered into data.pendingCuts,
// within pending.
void gatherSampled(CompressData &data, const PreparedMove *moves, std::size_t count,
                   const HeightStamp &stamp, RowBand band, RowBand columns, PendingRect &pending)
{
    if (count == 0)
        return;
    const float s = data.cellSize;
    const std::int64_t cx = std::int64_t(data.countX);
    const std::int64_t cy = std::int64_t(data.countY);
    Patch patch;
    patch.cells = &tlsPatch;
    PlacementGroup group;
    Placement at;
    // The round tools' grids place the tool itself within an eighth of a cell each way, so a
    // sample every cell keeps each column within half a cell's diagonal of the swept tool;
    // the neighbour rule's grids need one every half cell.
    const double spacing = stamp.phases > 0 ? 1.0 : 0.5;

    if (count > 1) {
        // Short moves one after another share one patch over their footprints.
        patch.c0 = cx, patch.p0 = cy;
        for (std::size_t m = 0; m < count; ++m) {
            patch.c0 = std::min<std::int64_t>(patch.c0, moves[m].columnBegin);
            patch.c1 = std::max<std::int64_t>(patch.c1, moves[m].columnEnd);
            patch.p0 = std::min<std::int64_t>(patch.p0, moves[m].rowBegin);
            patch.p1 = std::max<std::int64_t>(patch.p1, moves[m].rowEnd);
        }
        patch.p0 = std::max<std::int64_t>(patch.p0, band.begin);
        patch.p1 = std::min<std::int64_t>(patch.p1, band.end);
        patch.c0 = std::max<std::int64_t>(patch.c0, columns.begin);
        patch.c1 = std::min<std::int64_t>(patch.c1, columns.end);
        if (patch.c0 >= patch.c1 || patch.p0 >= patch.p1)
            return;
        patch.reset(stamp.paddedWidth);
        for (std::size_t m = 0; m < count; ++m) {
            const PreparedMove &move = moves[m];
            double samples = 0;
            std::int64_t first = 0, last = -1;
            if (!sweepSamples(data, move.cuttingMap, move.partMaps, move.start, move.end,
                              move.skipStart, samples, first, last, spacing))
                continue;
            for (std::int64_t i = first; i <= last; ++i)
                if (placementOf(data, *move.cuttingMap, stamp,
                                samplePoint(move.start, move.end, i, samples), at))
                    group.add(stamp, patch, at);
        }
        group.flush(stamp, patch);
        gatherPatch(patch, pending);
        return;
    }

    const PreparedMove &move = moves[0];
    const ToolDexelMap &map = *move.cuttingMap;
    double samples = 0;
    std::int64_t first = 0, last = -1;
    if (!sweepSamples(data, move.cuttingMap, move.partMaps, move.start, move.end, move.skipStart,
                      samples, first, last, spacing))
        return;
    const std::int64_t r0 = std::max<std::int64_t>({band.begin, move.rowBegin, 0});
    const std::int64_t r1 = std::min<std::int64_t>({band.end, move.rowEnd, cy});
    if (r0 >= r1)
        return;
    // A long move goes patch by patch, so no patch spans a long diagonal's whole box.
    for (std::int64_t from = first; from <= last; from += kSamplesPerPatch) {
        const std::int64_t to = std::min(last, from + kSamplesPerPatch - 1);
        const Vec3 a = samplePoint(move.start, move.end, from, samples);
        const Vec3 b = samplePoint(move.start, move.end, to, samples);
        patchRange(s, std::min(a[0], b[0]) - data.minX, std::max(a[0], b[0]) - data.minX, map.minX,
                   std::int64_t(map.countX), cx, patch.c0, patch.c1);
        patchRange(s, std::min(a[1], b[1]) - data.minY, std::max(a[1], b[1]) - data.minY, map.minY,
                   std::int64_t(map.countY), cy, patch.p0, patch.p1);
        patch.p0 = std::max(patch.p0, r0);
        patch.p1 = std::min(patch.p1, r1);
        patch.c0 = std::max<std::int64_t>(patch.c0, columns.begin);
        patch.c1 = std::min<std::int64_t>(patch.c1, columns.end);
        if (patch.c0 >= patch.c1 || patch.p0 >= patch.p1)
            continue;
        patch.reset(stamp.paddedWidth);
        for (std::int64_t i = from; i <= to; ++i)
            if (placementOf(data, map, stamp, samplePoint(move.start, move.end, i, samples), at))
                group.add(stamp, patch, at);
        group.flush(stamp, patch);
        gatherPatch(patch, pending);
    }
}

// sweepHeightField's gathering: the moves' cuts lowered into data.pendingCuts, within pending.
// A flat end or a ball is swept exactly; the other tools by their stamps' samples.
void gatherHeightField(CompressData &data, const PreparedMove *moves, std::size_t count,
                       const HeightStamp &stamp, RowBand band, RowBand columns,
                       PendingRect &pending)
{
    if (count == 0)
        return;
    const ToolDexelMap &map = *moves[0].cuttingMap;
    if (stamp.phases == 0 || map.end == CutterEnd::None || !(map.endRadius > 0)) {
        gatherSampled(data, moves, count, stamp, band, columns, pending);
        return;
    }
    // A ball moving up or down is evaluated at every column by a quadratic; its samples, each
    // a lane-wide minimum per stamp row, cost less on the short moves of a 3D finish.
    const bool ball = map.end == CutterEnd::Ball;
    std::size_t m = 0;
    while (m < count) {
        std::size_t sampled = m;
        while (sampled < count && ball && moves[sampled].start[2] != moves[sampled].end[2])
            ++sampled;
        if (sampled > m) {
            gatherSampled(data, moves + m, sampled - m, stamp, band, columns, pending);
            m = sampled;
            continue;
        }
        if (!gatherRoundSweep(data, moves[m], band, columns, pending))
            gatherSampled(data, moves + m, 1, stamp, band, columns, pending);
        ++m;
    }
}

} // namespace

std::uint64_t sweepHeightField(CompressData &data, const PreparedMove *moves, std::size_t count,
                               const HeightStamp &stamp, RowBand band, RowBand columns)
{
    PendingRect pending = pendingOf(data);
    gatherHeightField(data, moves, count, stamp, band, columns, pending);
    return flushPending(data, pending);
}

std::uint64_t sweepMove(CompressVolume &volume, const ToolDexelMap *cuttingMap,
                        const std::array<const ToolDexelMap *, kCollisionKinds> &partMaps,
                        Vec3 start, Vec3 end, RowBand band, bool skipStart)
{
    double samples = 0;
    std::int64_t first = 0, last = -1;
    if (!sweepSamples(volume, cuttingMap, partMaps, start, end, skipStart, samples, first, last))
        return 0;
    std::uint64_t merged = 0;
    for (std::int64_t i = first; i <= last; ++i) {
        const Vec3 p = samplePoint(start, end, i, samples);
        for (std::size_t kind = 0; kind < kCollisionKinds; ++kind)
            if (partMaps[kind])
                recordCollisions(volume, *partMaps[kind], kind, p, band);
        if (cuttingMap)
            merged += stampCuttingMap(volume, *cuttingMap, p, band);
    }
    return merged;
}

namespace {

// The maps of the last tool and angle looked up: a step's moves mostly share them, and four
// lookups in two-level maps per move were most of preparing it.
struct MapMemo
{
    std::int32_t tool = 0;
    std::int32_t key = -1;
    const ToolDexelMap *cutting = nullptr;
    std::array<const ToolDexelMap *, kCollisionKinds> parts{};
};

std::optional<PreparedMove> prepareMove(const CompressData &data, std::int32_t index, MapMemo &memo)
{
    if (index < 1 || index >= std::int32_t(data.moves.size()))
        return std::nullopt;
    const gcode::CncMove &move = data.moves[std::size_t(index)];
    const gcode::CncMove &previous = data.moves[std::size_t(index) - 1];
    if (move.toolNumber <= 0 || previous.toolNumber != move.toolNumber ||
        previous.toolpathNumber != move.toolpathNumber ||
        previous.rotaryToolpath != move.rotaryToolpath)
        return std::nullopt;
    const std::int32_t key = angleKey(move.a);
    if (memo.key != key || memo.tool != move.toolNumber) {
        memo.tool = move.toolNumber;
        memo.key = key;
        memo.cutting = findMap(data.cuttingToolMaps, move.toolNumber, key);
        for (std::size_t kind = 0; kind < kCollisionKinds; ++kind)
            memo.parts[kind] = findMap(data.partMaps[kind], move.toolNumber, key);
    }
    PreparedMove prepared;
    // A laser burns only while on and at some power.
    if (isCutting(move.command) && (!move.laserMode || (move.laserOn && move.power > 0)))
        prepared.cuttingMap = memo.cutting;
    if (!move.laserMode)
        prepared.partMaps = memo.parts;
    // Placed only at their ends, the straight pieces of a thin beam left a string of dots.
    prepared.rotary = turnsTheStock(previous, move);
    prepared.end = move.position;
    prepared.start = prepared.rotary ? move.position : previous.position;
    // It runs on the top: its burns show as marks of even depth below it.
    if (move.laserMode) {
        prepared.end[2] -= gcode::kLaserMarkDepth;
        prepared.start[2] -= gcode::kLaserMarkDepth;
    }
    for (const ToolDexelMap *&part : prepared.partMaps)
        if (part && !toolMapOverlapsStock(data, *part, prepared.start, prepared.end))
            part = nullptr;
    const bool anyPart = std::any_of(prepared.partMaps.begin(), prepared.partMaps.end(),
                                     [](const ToolDexelMap *m) { return m != nullptr; });
    if (!prepared.cuttingMap && !anyPart)
        return std::nullopt;
    prepared.rowBegin = std::int32_t(data.countY);
    prepared.rowEnd = 0;
    prepared.columnBegin = std::int32_t(data.countX);
    prepared.columnEnd = 0;
    if (prepared.cuttingMap)
        mergeFootprint(prepared, *prepared.cuttingMap, data);
    for (const ToolDexelMap *part : prepared.partMaps)
        if (part)
            mergeFootprint(prepared, *part, data);
    if (prepared.rowBegin >= prepared.rowEnd)
        return std::nullopt;
    return prepared;
}

} // namespace

std::optional<PreparedMove> prepareMove(const CompressData &data, std::int32_t index)
{
    MapMemo memo;
    return prepareMove(data, index, memo);
}

std::uint64_t applyPreparedMove(CompressVolume &volume, const PreparedMove &move, RowBand band)
{
    if (!move.rotary)
        return sweepMove(volume, move.cuttingMap, move.partMaps, move.start, move.end, band,
                         move.skipStart);
    for (std::size_t kind = 0; kind < kCollisionKinds; ++kind)
        if (move.partMaps[kind])
            recordCollisions(volume, *move.partMaps[kind], kind, move.end, band);
    return move.cuttingMap ? stampCuttingMap(volume, *move.cuttingMap, move.end, band) : 0;
}

void applyMove(CompressData &data, std::int32_t index)
{
    const std::optional<PreparedMove> move = prepareMove(data, index);
    if (move && move->cuttingMap)
        prepareSolidStamp(*move->cuttingMap);
    if (move)
        data.mergedGaps += applyPreparedMove(data, *move, {0, std::int32_t(data.countY)});
}

int threadsForWork(std::int64_t work, int cap)
{
    if (work < 2)
        return 1;
    const int most = std::max(1, omp_get_max_threads());
    const std::int64_t limit = cap > 0 ? cap : most;
    return int(std::max<std::int64_t>(1, std::min({std::int64_t(most), work, limit})));
}

bool advanceMoves(int maxMoves, CompressData &data, const std::atomic<bool> *stop, int threadCap,
                  std::vector<DirtyRect> *dirty)
{
    const std::int64_t current = data.nextMove;
    const std::int32_t last =
        std::int32_t(std::min<std::int64_t>(data.totalMoves, current + std::max(maxMoves, 0)));
    const std::int32_t first = std::int32_t(std::max<std::int64_t>(current, 1));
    if (first >= last) {
        data.nextMove = last;
        return true;
    }

    std::vector<PreparedMove> moves;
    moves.reserve(std::size_t(last - first));
    // The move before the step was applied whole when it was eligible.
    MapMemo memo;
    std::optional<PreparedMove> previous = prepareMove(data, first - 1, memo);
    // A long step prepares its moves on the workers first; each is prepared on its own.
    std::vector<std::optional<PreparedMove>> ahead;
    const std::int64_t count = std::int64_t(last) - first;
    const int preparers = count >= 4096 ? threadsForWork(count / 2048, threadCap) : 1;
    if (preparers > 1) {
        ahead.resize(std::size_t(count));
#pragma omp parallel num_threads(preparers)
        {
            MapMemo own;
#pragma omp for schedule(static)
            for (std::int64_t i = 0; i < count; ++i)
                ahead[std::size_t(i)] = prepareMove(data, std::int32_t(first + i), own);
        }
    }
    for (std::int32_t i = first; i < last; ++i) {
        if ((i - first) % 32 == 0 && stopped(stop))
            return false;
        std::optional<PreparedMove> move =
            ahead.empty() ? prepareMove(data, i, memo) : ahead[std::size_t(i - first)];
        if (move && previous && !move->rotary && !previous->rotary &&
            previous->end == move->start && previous->cuttingMap == move->cuttingMap &&
            previous->partMaps == move->partMaps)
            move->skipStart = true;
        previous = move;
        if (!move)
            continue;
        if (dirty && move->columnBegin < move->columnEnd)
            dirty->push_back({move->columnBegin, move->columnEnd, move->rowBegin, move->rowEnd});
        moves.push_back(*move);
    }
    if (moves.empty()) {
        if (stopped(stop))
            return false;
        data.nextMove = last;
        return true;
    }

    // Top-side cuts whose tool reaches over the whole stock go through the height field.
    std::unordered_map<const ToolDexelMap *, const HeightStamp *> stamps;
    std::vector<const HeightStamp *> fast(moves.size(), nullptr);
    for (std::size_t k = 0; k < moves.size(); ++k) {
        const ToolDexelMap *map = moves[k].cuttingMap;
        if (!map)
            continue;
        auto found = stamps.find(map);
        if (found == stamps.end())
            found = stamps.emplace(map, &cachedHeightStamp(*map, data.cellSize)).first;
        if (heightFieldApplies(data, moves[k], *found->second))
            fast[k] = found->second;
        else
            prepareSolidStamp(*map, threadCap);
    }
    if (std::any_of(fast.begin(), fast.end(), [](const HeightStamp *h) { return h != nullptr; }))
        prepareColumnTops(data);
    // Runs of short height-field moves with the same stamp share one patch.
    std::vector<std::size_t> runEnd(moves.size());
    for (std::size_t k = moves.size(); k-- > 0;) {
        runEnd[k] = k + 1;
        if (!fast[k] || k + 1 >= moves.size() || fast[k + 1] != fast[k])
            continue;
        const PreparedMove &a = moves[k];
        const std::int64_t area =
            std::int64_t(a.columnEnd - a.columnBegin) * std::int64_t(a.rowEnd - a.rowBegin);
        if (area <= kPatchCells / 4)
            runEnd[k] = k + 1 < moves.size() ? std::max(k + 1, runEnd[k + 1]) : k + 1;
    }
    // apply(k, band, columns) applies moves [k, next) within the rows of band and the
    // columns of columns, and returns next. The height field's cuts wait in pending until
    // another kind of cut comes, or the caller flushes them.
    auto apply = [&](std::size_t k, RowBand band, RowBand columns, PendingRect &pending,
                     std::uint64_t &gapsOut, std::size_t limit) {
        if (!fast[k]) {
            gapsOut += flushPending(data, pending);
            gapsOut += applyPreparedMove(data, moves[k], band);
            return k + 1;
        }
        std::size_t end = k + 1;
        std::int64_t c0 = std::max(moves[k].columnBegin, columns.begin);
        std::int64_t c1 = std::min(moves[k].columnEnd, columns.end);
        std::int64_t q0 = std::max(moves[k].rowBegin, band.begin);
        std::int64_t q1 = std::min(moves[k].rowEnd, band.end);
        const bool narrowed = columns.begin > 0 || columns.end < std::int32_t(data.countX);
        while (end < std::min(runEnd[k], limit)) {
            const PreparedMove &m = moves[end];
            // A move past a band's side would only be sampled to be clipped away.
            if ((narrowed && (m.columnEnd <= columns.begin || m.columnBegin >= columns.end)) ||
                m.rowEnd <= band.begin || m.rowBegin >= band.end)
                break;
            const std::int64_t n0 =
                std::min<std::int64_t>(c0, std::max(m.columnBegin, columns.begin));
            const std::int64_t n1 = std::max<std::int64_t>(c1, std::min(m.columnEnd, columns.end));
            const std::int64_t o0 = std::min<std::int64_t>(q0, std::max(m.rowBegin, band.begin));
            const std::int64_t o1 = std::max<std::int64_t>(q1, std::min(m.rowEnd, band.end));
            if (std::max<std::int64_t>(0, n1 - n0) * std::max<std::int64_t>(0, o1 - o0) >
                kPatchCells)
                break;
            c0 = n0, c1 = n1, q0 = o0, q1 = o1;
            ++end;
        }
        gatherHeightField(data, moves.data() + k, end - k, *fast[k], band, columns, pending);
        return end;
    };

    const RowBand whole{0, std::int32_t(data.countY)};
    const RowBand allColumns{0, std::int32_t(data.countX)};
    // A step of height-field moves only: their cuts from above commute, so the moves are dealt
    // out to the workers in runs of the program's order, each run gathered in the worker's own
    // rectangle of cuts, and the rectangles' least cut per column then cut, rows shared out
    // among the workers. No move is sampled twice, and every column ends as on one thread.
    auto dealt = [&](int workers) {
        const float inf = std::numeric_limits<float>::infinity();
        const std::int64_t cx = std::int64_t(data.countX);
        const std::int64_t cy = std::int64_t(data.countY);
        // Runs of about equal work: a move's footprint and a little for the move itself.
        std::vector<double> upTo(moves.size() + 1, 0.0);
        for (std::size_t k = 0; k < moves.size(); ++k) {
            const PreparedMove &m = moves[k];
            upTo[k + 1] = upTo[k] + 64.0 +
                          double(std::max(0, m.columnEnd - m.columnBegin)) *
                              double(std::max(0, m.rowEnd - m.rowBegin));
        }
        struct Run
        {
            std::size_t begin = 0;
            std::size_t end = 0;
            std::vector<float> field;
            PendingRect pending;
        };
        std::vector<Run> runs(static_cast<std::size_t>(workers));
        for (int w = 0; w < workers; ++w) {
            Run &run = runs[std::size_t(w)];
            const double to = upTo.back() * double(w + 1) / double(workers);
            run.begin = w == 0 ? 0 : runs[std::size_t(w - 1)].end;
            run.end = w + 1 == workers
                          ? moves.size()
                          : std::size_t(std::lower_bound(upTo.begin(), upTo.end(), to) -
                                        upTo.begin());
            run.end = std::clamp(run.end, run.begin, moves.size());
            for (std::size_t k = run.begin; k < run.end; ++k) {
                const PreparedMove &m = moves[k];
                run.pending.cover(std::clamp<std::int64_t>(m.columnBegin, 0, cx),
                                  std::clamp<std::int64_t>(m.columnEnd, 0, cx),
                                  std::clamp<std::int64_t>(m.rowBegin, 0, cy),
                                  std::clamp<std::int64_t>(m.rowEnd, 0, cy));
            }
        }
        std::atomic<bool> abandon{false};
        std::atomic<bool> failed{false};
        std::exception_ptr error;
        std::mutex errorMutex;
#pragma omp parallel for schedule(static, 1) num_threads(workers)
        for (int w = 0; w < workers; ++w) {
            Run &run = runs[std::size_t(w)];
            PendingRect &pending = run.pending;
            if (pending.empty() || failed.load())
                continue;
            try {
                // Every move here goes through the height field, so nothing flushes the
                // run's cuts before the merge. The rectangle of the run's footprints: what
                // the run gathers lies within.
                run.field.assign(std::size_t((pending.c1 - pending.c0) * (pending.r1 - pending.r0)),
                                 inf);
                pending.cuts = run.field.data();
                pending.stride = pending.c1 - pending.c0;
                pending.originX = pending.c0;
                pending.originY = pending.r0;
                // Held to it: a patch may reach past a move's footprint, with nothing there.
                const RowBand rows{std::int32_t(pending.r0), std::int32_t(pending.r1)};
                const RowBand columns{std::int32_t(pending.c0), std::int32_t(pending.c1)};
                pending.clear();
                std::uint64_t none = 0;
                std::size_t applied = 0;
                for (std::size_t k = run.begin; k < run.end;) {
                    if (applied++ % 32 == 0 && (stopped(stop) || failed.load())) {
                        abandon.store(true);
                        break;
                    }
                    k = apply(k, rows, columns, pending, none, run.end);
                }
            } catch (...) {
                failed.store(true);
                const std::lock_guard<std::mutex> lock(errorMutex);
                if (!error)
                    error = std::current_exception();
            }
        }
        // Nothing is cut yet: the stock stays as it was.
        if (error)
            std::rethrow_exception(error);
        PendingRect all;
        for (const Run &run : runs)
            if (run.pending.cuts && !run.pending.empty())
                all.cover(run.pending.c0, run.pending.c1, run.pending.r0, run.pending.r1);
        std::uint64_t gaps = 0;
        if (!all.empty()) {
            constexpr std::int64_t kRows = 16;
            const std::int64_t blocks = (all.r1 - all.r0 + kRows - 1) / kRows;
#pragma omp parallel for schedule(dynamic, 1) num_threads(workers) reduction(+ : gaps)
            for (std::int64_t b = 0; b < blocks; ++b) {
                const std::int64_t y0 = all.r0 + b * kRows;
                const std::int64_t y1 = std::min(all.r1, y0 + kRows);
                PendingRect rows = pendingOf(data);
                for (const Run &run : runs) {
                    const PendingRect &p = run.pending;
                    if (!p.cuts || p.empty())
                        continue;
                    for (std::int64_t y = std::max(y0, p.r0); y < std::min(y1, p.r1); ++y) {
                        const float *from = p.at(p.c0, y);
                        float *into = rows.at(p.c0, y);
                        for (std::int64_t k = 0; k < p.c1 - p.c0; ++k)
                            into[k] = from[k] < into[k] ? from[k] : into[k];
                    }
                }
                rows.cover(all.c0, all.c1, y0, y1);
                gaps += flushPending(data, rows);
            }
        }
        data.mergedGaps += gaps;
        if (abandon.load() || stopped(stop))
            return false;
        data.nextMove = last;
        return true;
    };
    auto serial = [&]() {
        std::size_t checked = 0;
        PendingRect pending = pendingOf(data);
        try {
            for (std::size_t k = 0; k < moves.size();) {
                if (k >= checked) {
                    if (stopped(stop)) {
                        data.mergedGaps += flushPending(data, pending);
                        return false;
                    }
                    checked = k + 32;
                }
                k = apply(k, whole, allColumns, pending, data.mergedGaps, moves.size());
            }
        } catch (...) {
            data.mergedGaps += flushPending(data, pending);
            throw;
        }
        data.mergedGaps += flushPending(data, pending);
        if (stopped(stop))
            return false;
        data.nextMove = last;
        return true;
    };
    if (threadsForWork(2, threadCap) < 2)
        return serial();

    // Each worker takes bands of rows (or, when every move goes through the height field,
    // tiles of column bands by row bands) and applies the moves reaching its band in program
    // order, so every column sees the same cuts in the same order whatever the count of
    // workers. Column bands suit the usual rasters along X: a chunk of moves spans few rows
    // but many columns, and a move then reaches one or two bands instead of several thin row
    // bands, each of which would sample and prepare it again.
    const bool byColumns =
        std::all_of(fast.begin(), fast.end(), [](const HeightStamp *h) { return h != nullptr; });
    // The rows (or columns) some move reaches, as ranges: marked on the grid's axis rather
    // than sorted, the moves of a step being many more than the rows.
    auto mergedRanges = [&](bool columns) {
        const std::int64_t n = std::int64_t(columns ? data.countX : data.countY);
        std::vector<std::int32_t> starts(std::size_t(n + 1), 0);
        for (const PreparedMove &m : moves) {
            const std::int32_t b = columns ? m.columnBegin : m.rowBegin;
            const std::int32_t e = columns ? m.columnEnd : m.rowEnd;
            if (b < e && b >= 0 && e <= n) {
                ++starts[std::size_t(b)];
                --starts[std::size_t(e)];
            }
        }
        std::vector<RowBand> merged;
        std::int32_t open = 0;
        for (std::int64_t i = 0; i < n; ++i) {
            const bool was = open > 0;
            open += starts[std::size_t(i)];
            if (open > 0 && !was)
                merged.push_back({std::int32_t(i), std::int32_t(i + 1)});
            else if (open > 0)
                merged.back().end = std::int32_t(i + 1);
        }
        return merged;
    };
    const std::vector<RowBand> merged = mergedRanges(byColumns);
    std::int64_t rows = 0;
    for (const RowBand &r : merged)
        rows += r.end - r.begin;

    const int t1 = threadsForWork(rows, threadCap);
    if (t1 < 2 || std::int64_t(moves.size()) * rows < 2048)
        return serial();
    if (byColumns) {
        const int workers = threadsForWork(std::int64_t(moves.size()), t1);
        if (workers >= 2)
            return dealt(workers);
    }
    // A column band is several tool widths wide, so most moves reach only one.
    const std::int64_t height =
        byColumns ? std::clamp<std::int64_t>((rows + 2 * t1 - 1) / std::max(1, 2 * t1), 64, 256)
                  : std::clamp<std::int64_t>((rows + 4 * t1 - 1) / std::max(1, 4 * t1), 8, 64);
    auto split = [](const std::vector<RowBand> &ranges, std::int64_t size) {
        std::vector<RowBand> out;
        for (const RowBand &r : ranges)
            for (std::int64_t b = r.begin; b < r.end; b += size)
                out.push_back(
                    {std::int32_t(b), std::int32_t(std::min<std::int64_t>(b + size, r.end))});
        return out;
    };
    const std::vector<RowBand> bands = split(merged, height);
    // Column bands of a stock only a few tool widths wide are few: they are cut across into
    // tiles by rows of the same kind of height, so the workers share them evenly.
    struct Tile
    {
        RowBand rows;
        RowBand columns;
    };
    std::vector<Tile> tiles;
    if (byColumns) {
        const std::vector<RowBand> rowRanges = mergedRanges(false);
        std::int64_t spanned = 0;
        for (const RowBand &r : rowRanges)
            spanned += r.end - r.begin;
        const std::vector<RowBand> rowBands =
            std::int64_t(bands.size()) >= 4 * t1
                ? std::vector<RowBand>{whole}
                : split(rowRanges, std::clamp<std::int64_t>(
                                       (spanned + 2 * t1 - 1) / std::max(1, 2 * t1), 64, 256));
        for (const RowBand &r : rowBands)
            for (const RowBand &c : bands)
                tiles.push_back({r, c});
    } else
        for (const RowBand &r : bands)
            tiles.push_back({r, allColumns});
    const int t2 = threadsForWork(std::int64_t(tiles.size()), threadCap);
    if (t2 < 2 || tiles.size() < 2)
        return serial();

    std::atomic<bool> abandon{false};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex errorMutex;
    std::uint64_t gaps = 0;
    const std::int64_t bandCount = std::int64_t(tiles.size());
#pragma omp parallel for schedule(dynamic, 1) num_threads(t2) reduction(+ : gaps)
    for (std::int64_t b = 0; b < bandCount; ++b) {
        if (abandon.load() || failed.load())
            continue;
        const RowBand band = tiles[std::size_t(b)].rows;
        const RowBand columns = tiles[std::size_t(b)].columns;
        PendingRect pending = pendingOf(data);
        try {
            std::size_t applied = 0;
            std::uint64_t bandGaps = 0;
            for (std::size_t k = 0; k < moves.size();) {
                const PreparedMove &move = moves[k];
                if (move.rowEnd <= band.begin || move.rowBegin >= band.end ||
                    (byColumns &&
                     (move.columnEnd <= columns.begin || move.columnBegin >= columns.end))) {
                    ++k;
                    continue;
                }
                if (applied++ % 32 == 0 && (stopped(stop) || failed.load())) {
                    abandon.store(true);
                    break;
                }
                k = apply(k, band, columns, pending, bandGaps, moves.size());
            }
            gaps += bandGaps + flushPending(data, pending);
        } catch (...) {
            // What was cut stays cut, and no cut is left pending for the next step.
            gaps += flushPending(data, pending);
            failed.store(true);
            const std::lock_guard<std::mutex> lock(errorMutex);
            if (!error)
                error = std::current_exception();
        }
    }
    data.mergedGaps += gaps;
    if (error)
        std::rethrow_exception(error);
    if (abandon.load() || stopped(stop))
        return false;
    data.nextMove = last;
    return true;
}

} // namespace stocksim
