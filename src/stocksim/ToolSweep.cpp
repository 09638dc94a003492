#include "ToolSweep.h"

#include "internal/Messages.h"
#include "internal/SweepParts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>

// The sampled cut: columns subtracted placement by placement, the solid stamps, the holder
// parts' collisions and the preparing of moves.
namespace stocksim {

using sweep::kShortestPiece;
using sweep::samplePoint;
using sweep::sweepSamples;

namespace {

// Samples one move may need near the stock; a move that needs more is an error, not a hang.
constexpr std::int64_t kMostSamples = 100'000'000;

// "G0" to "G3"; asked of every move, so without four string comparisons.
bool isCutting(gcode::CncMotion c)
{
    return c != gcode::CncMotion::G0;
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

bool sweep::solidAlongZ(const ToolDexelMap &map)
{
    return !map.solidRadii.empty() && map.solidAxis == Vec3{0.0f, 0.0f, 1.0f};
}

namespace {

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
            const std::size_t index = std::size_t(y * grid.countX + x);
            DexelColumn &column = volume.columns[index];
            if (column.segmentCount <= 0 || p[2] + e[-1][1] < column.segments[0][0] ||
                p[2] + b[0][0] > column.segments[std::size_t(column.segmentCount - 1)][1])
                return;
            if (!volume.columnKinds.empty())
                volume.kindsRow(std::uint64_t(y))[x] = CompressVolume::kRecord;
            tool.segmentCount = int(e - b);
            std::copy(b, e, tool.segments.begin());
            merged += subtractToolColumn(column, tool, p[2]) ? 1 : 0;
        });
    // A placement the program's rows did not foresee: the whole stamp, for it alone.
    if (!covered)
        return stampSolid(volume, map, solidStampOf(map, 1, true), p, band);
    return merged;
}

// The intervals of the lines already worked out, by line key: an upright solid's lines of one
// distance from the axis are alike, and a stamp's grids hold each distance many times over.
class LineMemo
{
public:
    explicit LineMemo(std::size_t lines)
    {
        // About half the lines are new; a slot a line keeps the table at most three quarters full.
        std::size_t size = 64;
        while (size < lines)
            size *= 2;
        m_slots.assign(size, Slot{});
        m_spans.reserve(lines);
    }
    // Appends the line's intervals to out, working them out only for a key not met before.
    void append(const SolidColumns &solid, double x, double y,
                std::vector<std::array<float, 2>> &out)
    {
        const std::array<double, 2> key = solid.lineKey(x, y);
        // Only a signed zero for the axial place is folded in, and no NaN distance is kept.
        if (key[0] != 0.0 || std::isnan(key[1]) || m_used * 4 >= m_slots.size() * 3) {
            solid.appendLine(key[0], key[1], out);
            return;
        }
        std::uint64_t bits = 0;
        std::memcpy(&bits, &key[1], sizeof bits);
        // The distance is never below zero, so its sign bit carries the axial place's.
        bits |= std::uint64_t(std::signbit(key[0])) << 63;
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = std::size_t((bits * 0x9E3779B97F4A7C15ull) >> 32) & mask;
        while (m_slots[i].count != kEmpty && m_slots[i].key != bits)
            i = (i + 1) & mask;
        Slot &slot = m_slots[i];
        if (slot.count != kEmpty) {
            out.insert(out.end(), m_spans.begin() + slot.first,
                       m_spans.begin() + slot.first + slot.count);
            return;
        }
        const std::size_t from = out.size();
        solid.appendLine(key[0], key[1], out);
        slot = {bits, std::uint32_t(m_spans.size()), std::uint32_t(out.size() - from)};
        m_spans.insert(m_spans.end(), out.begin() + std::ptrdiff_t(from), out.end());
        ++m_used;
    }

private:
    static constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();
    struct Slot
    {
        std::uint64_t key = 0;
        std::uint32_t first = 0;
        std::uint32_t count = kEmpty;
    };
    std::vector<Slot> m_slots;
    std::vector<std::array<float, 2>> m_spans;
    std::size_t m_used = 0;
};

} // namespace

SolidStamp solidStampOf(const ToolDexelMap &map, int threadCap, bool allRows, std::uint32_t wanted)
{
    SolidStamp stamp;
    // Nothing to make: every grid is as made as it will be.
    stamp.gridsMade = SolidStamp::kAllGrids;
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
    // An upright solid (and one upside down) is its own mirror across y = 0 as well: row j of
    // phase p is row height - 1 - j of phase n - 1 - p with y negated, when every row is made.
    const auto yAt = [&](std::int64_t j, int phaseY) {
        return double(map.minY) + (double(j) + double(map.rowOffset) - (phaseY + 0.5) / n) * s;
    };
    bool mirroredY =
        map.solidAxis[1] == 0.0f && stamp.rowBegin == 0 && stamp.rowEnd == stamp.height;
    for (std::int64_t j = 0; mirroredY && j < stamp.height; ++j)
        for (int p = 0; p < n; ++p)
            mirroredY = mirroredY && yAt(stamp.height - 1 - j, n - 1 - p) == -yAt(j, p);
    // A long tool tilted for the A axis takes tens of milliseconds a grid: the grids are made
    // side by side, each with its own intervals, then laid end to end.
    std::array<std::vector<std::array<float, 2>>, grids> own;
    const int columnsMade = mirrored ? n / 2 : n;
    const int made = columnsMade * (mirroredY ? n / 2 : n);
    const int workers =
        threadsForWork(std::min<std::int64_t>(made, cells * made / 16384), threadCap);
    const auto gridOf = [&](int i) { return i / columnsMade * n + i % columnsMade; };
    // The grids wanted and, behind each copy, the grid it is copied from.
    std::uint32_t need = wanted & SolidStamp::kAllGrids;
    const auto bit = [](int v) { return std::uint32_t(1) << v; };
    for (int v = grids / 2; mirroredY && v < grids; ++v)
        if (need & bit(v))
            need |= bit((n - 1 - v / n) * n + v % n);
    for (int v = 0; mirrored && v < grids; ++v)
        if (v % n >= columnsMade && (need & bit(v)))
            need |= bit(v / n * n + (n - 1 - v % n));
    stamp.gridsMade = need;
    const SolidColumns solid(map.solidRadii, map.solidHeights, map.solidAxis);
    std::size_t gridsToMake = 0;
    for (int i = 0; i < made; ++i)
        gridsToMake += (need & bit(gridOf(i))) ? 1 : 0;
    // One grid's lines seldom meet a distance twice; a grid shares most of them with the
    // grid of its phases swapped.
    const bool shareLines = solid.sharesLines() && gridsToMake > 1;
    const std::size_t lines = std::size_t(stamp.width) *
                              std::size_t(stamp.rowEnd - stamp.rowBegin) * gridsToMake;
#pragma omp parallel num_threads(workers)
    {
        // Each worker's own memo, shared by the grids it makes.
        std::optional<LineMemo> memo;
        if (shareLines)
            memo.emplace(lines / std::size_t(workers));
#pragma omp for schedule(dynamic, 1)
        for (int i = 0; i < made; ++i) {
            const int v = gridOf(i);
            if (!(need & bit(v)))
                continue;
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
                    if (!inRows)
                        continue;
                    if (memo)
                        memo->append(solid, xAt(k, v % n), y, spans);
                    else
                        solid.append(xAt(k, v % n), y, spans);
                }
            }
            first.push_back(std::uint32_t(spans.size()));
        }
    }
    // The mirrors: grid `to` holds grid `from`'s columns with k, j or both read backwards.
    const auto mirror = [&](int from, int to, bool alongX, bool alongY) {
        const std::vector<std::uint32_t> &first = stamp.first[std::size_t(from)];
        const std::vector<std::array<float, 2>> &spans = own[std::size_t(from)];
        std::vector<std::uint32_t> &into = stamp.first[std::size_t(to)];
        std::vector<std::array<float, 2>> &copy = own[std::size_t(to)];
        into.reserve(first.size());
        copy.reserve(spans.size());
        for (std::int64_t row = 0; row < stamp.height; ++row) {
            const std::int64_t j = alongY ? stamp.height - 1 - row : row;
            if (!alongX) {
                // A row read forwards: its intervals lie end to end already.
                const std::size_t c0 = std::size_t(j * stamp.width);
                const std::uint32_t base = first[c0];
                const auto offset = std::uint32_t(copy.size());
                for (std::int64_t column = 0; column < stamp.width; ++column)
                    into.push_back(offset + (first[c0 + std::size_t(column)] - base));
                copy.insert(copy.end(), spans.begin() + base,
                            spans.begin() + first[c0 + std::size_t(stamp.width)]);
                continue;
            }
            for (std::int64_t k = stamp.width - 1; k >= 0; --k) {
                const std::size_t c = std::size_t(j * stamp.width + k);
                into.push_back(std::uint32_t(copy.size()));
                copy.insert(copy.end(), spans.begin() + first[c], spans.begin() + first[c + 1]);
            }
        }
        into.push_back(std::uint32_t(copy.size()));
    };
    for (int i = 0; mirrored && i < made; ++i) {
        const int from = gridOf(i);
        const int to = from / n * n + (n - 1 - from % n);
        if (need & bit(to))
            mirror(from, to, true, false);
    }
    for (int from = 0; mirroredY && from < grids / 2; ++from) {
        const int to = (n - 1 - from / n) * n + from % n;
        if (need & bit(to))
            mirror(from, to, false, true);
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

SolidStamp withSolidStampGrids(const ToolDexelMap &map, const SolidStamp &made,
                               std::uint32_t wanted, int threadCap)
{
    const std::uint32_t missing = wanted & SolidStamp::kAllGrids & ~made.gridsMade;
    SolidStamp out = made;
    if (missing == 0)
        return out;
    const SolidStamp extra = solidStampOf(map, threadCap, false, missing);
    if (extra.width != made.width || extra.height != made.height ||
        extra.rowBegin != made.rowBegin || extra.rowEnd != made.rowEnd)
        return solidStampOf(map, threadCap, false, made.gridsMade | wanted);
    for (std::size_t v = 0; v < out.first.size(); ++v) {
        const std::vector<std::uint32_t> &first = extra.first[v];
        if (!(extra.gridsMade & ~made.gridsMade & (std::uint32_t(1) << v)) || first.empty())
            continue;
        // The grid's intervals moved to the end of the ones held.
        const std::uint32_t from = first.front();
        const auto base = std::uint32_t(out.spans.size());
        out.first[v].clear();
        out.first[v].reserve(first.size());
        for (const std::uint32_t f : first)
            out.first[v].push_back(base + (f - from));
        out.spans.insert(out.spans.end(), extra.spans.begin() + from,
                         extra.spans.begin() + first.back());
    }
    out.gridsMade |= extra.gridsMade;
    return out;
}

void prepareSolidStamp(const ToolDexelMap &map, int threadCap)
{
    if (!map.solidCache && !map.solidRadii.empty())
        map.solidCache = std::make_shared<SolidStamp>(solidStampOf(map, threadCap));
}

std::uint64_t stampCuttingMap(CompressVolume &volume, const ToolDexelMap &map, Vec3 p, RowBand band)
{
    // Tested first: a step clears it before its workers stamp beside each other.
    if (volume.wholeBox)
        volume.wholeBox = false;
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
    const bool kinds = !volume.columnKinds.empty();
    auto cut = [&](std::int64_t x, std::int64_t y, const DexelColumn &tool) {
        DexelColumn &column = volume.columns[std::size_t(y * cx + x)];
        // Most placements of a sweep miss the column they reach: tested here, before the call.
        if (column.segmentCount <= 0 ||
            p[2] + tool.segments[std::size_t(tool.segmentCount - 1)][1] < column.segments[0][0] ||
            p[2] + tool.segments[0][0] > column.segments[std::size_t(column.segmentCount - 1)][1])
            return;
        if (kinds)
            volume.kindsRow(std::uint64_t(y))[x] = CompressVolume::kRecord;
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

// The samples of a move from start to end, every half cell, that lie where some map can
// reach the stock: i in [first, last] places the tool at i / samples of the move.
bool sweep::sweepSamples(const CompressVolume &volume, const ToolDexelMap *cuttingMap,
                         const std::array<const ToolDexelMap *, kCollisionKinds> &partMaps,
                         Vec3 start, Vec3 end, bool skipStart, double &samples, std::int64_t &first,
                         std::int64_t &last, double spacing)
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

Vec3 sweep::samplePoint(Vec3 start, Vec3 end, std::int64_t i, double samples)
{
    const float t = float(double(i) / samples);
    return {start[0] + t * (end[0] - start[0]), start[1] + t * (end[1] - start[1]),
            start[2] + t * (end[2] - start[2])};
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

std::optional<PreparedMove> sweep::prepareMove(const CompressData &data, std::int32_t index,
                                               MapMemo &memo)
{
    if (index < 1 || index >= std::int32_t(data.moves.size()))
        return std::nullopt;
    const gcode::CncMove &move = data.moves[std::size_t(index)];
    const gcode::CncMove &previous = data.moves[std::size_t(index) - 1];
    const gcode::CncRun &run = gcode::runOfLine(data.runs, move.sourceLine);
    const gcode::CncRun &previousRun = gcode::runOfLine(data.runs, previous.sourceLine);
    if (run.toolNumber <= 0 || previousRun.toolNumber != run.toolNumber ||
        previousRun.toolpathNumber != run.toolpathNumber ||
        previousRun.rotaryToolpath != run.rotaryToolpath)
        return std::nullopt;
    const float a = data.angles.a(std::size_t(index));
    const float previousA = data.angles.a(std::size_t(index) - 1);
    const std::int32_t key = angleKey(a);
    if (memo.key != key || memo.tool != run.toolNumber) {
        memo.tool = run.toolNumber;
        memo.key = key;
        memo.cutting = findMap(data.cuttingToolMaps, run.toolNumber, key);
        for (std::size_t kind = 0; kind < kCollisionKinds; ++kind)
            memo.parts[kind] = findMap(data.partMaps[kind], run.toolNumber, key);
    }
    PreparedMove prepared;
    // A laser burns only while on and at some power.
    if (isCutting(move.command) && (!run.laserMode || (move.laserOn && move.power > 0)))
        prepared.cuttingMap = memo.cutting;
    if (!run.laserMode)
        prepared.partMaps = memo.parts;
    // Placed only at their ends, the straight pieces of a thin beam left a string of dots.
    prepared.rotary = turnsTheStock(previousA, a, run.rotaryToolpath);
    prepared.end = move.position;
    prepared.start = prepared.rotary ? move.position : previous.position;
    // It runs on the top: its burns show as marks of even depth below it.
    if (run.laserMode) {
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

std::optional<PreparedMove> prepareMove(const CompressData &data, std::int32_t index)
{
    sweep::MapMemo memo;
    return sweep::prepareMove(data, index, memo);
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

} // namespace stocksim
