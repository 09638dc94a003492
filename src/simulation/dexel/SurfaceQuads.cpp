#include "internal/SurfaceQuads.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace {

using Key = std::int64_t;
using KeyPoint = std::array<Key, 3>;
using Span = std::pair<Key, Key>;

// Coordinates are compared as whole multiples of the tolerance: values closer than it become
// one key, and a key turns back into the same float every time, so faces that meet agree on
// their corners bit for bit.
Key keyOf(float u, double t)
{
    return std::llround(static_cast<double>(u) / t);
}

float valueOf(Key k, double t)
{
    return static_cast<float>(static_cast<double>(k) * t);
}

// A stretch of the work as the watch sees it: the stretch's share done, mapped into [from, to]
// of the whole. Asked again only once the whole moved on by a thousandth, so that a call per
// row or quad costs next to nothing; the stretch's start and end are always asked.
class WatchedStretch
{
public:
    WatchedStretch(const SurfaceWatch &watch, double from, double to)
        : m_watch(watch), m_from(from), m_to(to), m_next(from)
    {
    }
    void operator()(double done)
    {
        if (!m_watch)
            return;
        done = std::clamp(done, 0.0, 1.0);
        const double whole = m_from + (m_to - m_from) * done;
        if (whole < m_next && done < 1.0)
            return;
        m_next = whole + 0.001;
        if (!m_watch(whole))
            throw SurfaceStopped();
    }
    void rows(std::uint64_t done, std::uint64_t all)
    {
        (*this)(all > 0 ? double(done) / double(all) : 1.0);
    }

private:
    const SurfaceWatch &m_watch;
    double m_from, m_to, m_next;
};

// The columns' segments on the tolerance grid, those shorter than a key left out.
class SnappedColumns
{
public:
    SnappedColumns(const stocksim::CompressVolume &v, double t, WatchedStretch &watch)
    {
        m_first.reserve(v.columns.size() + 1);
        m_first.push_back(0);
        const std::size_t row = std::max<std::size_t>(1, std::size_t(v.countX));
        for (std::size_t i = 0; i < v.columns.size(); ++i) {
            if (i % row == 0)
                watch.rows(i, v.columns.size());
            const stocksim::DexelColumn &c = v.columns[i];
            const int count = std::clamp(c.segmentCount, 0, stocksim::DexelColumn::kMaxSegments);
            for (int k = 0; k < count; ++k) {
                const auto &s = c.segments[std::size_t(k)];
                if (!std::isfinite(s[0]) || !std::isfinite(s[1]))
                    continue;
                const Key low = keyOf(s[0], t), high = keyOf(s[1], t);
                if (high > low)
                    m_spans.emplace_back(low, high);
            }
            m_first.push_back(m_spans.size());
        }
        watch(1.0);
    }
    std::pair<const Span *, const Span *> column(std::size_t i) const
    {
        return {m_spans.data() + m_first[i], m_spans.data() + m_first[i + 1]};
    }

    // The columns of a grid of 2 countX - 1 by 2 countY - 1: each cell's own column, then
    // between two cells the material both hold, and at a corner what all four hold. Laid on
    // cell boundaries moved apart by a little, these are the columns with their side faces
    // drawn in by that little: two columns that touched only along an edge then no longer
    // touch, and every edge of the surface has two faces. (Each column of the grid holds
    // what its neighbours towards the cells' middles hold at least, so no two columns of it
    // can touch along an edge alone.)
    static SnappedColumns separated(const SnappedColumns &c, std::uint64_t countX,
                                    std::uint64_t countY, WatchedStretch &watch)
    {
        SnappedColumns out;
        const std::uint64_t rx = 2 * countX - 1, ry = 2 * countY - 1;
        out.m_first.reserve(rx * ry + 1);
        out.m_first.push_back(0);
        out.m_spans.reserve(c.m_spans.size() * 4);
        std::vector<Span> common, next;
        for (std::uint64_t j = 0; j < ry; ++j) {
            watch.rows(j, ry);
            for (std::uint64_t i = 0; i < rx; ++i) {
                const std::uint64_t x0 = i / 2, x1 = (i + 1) / 2;
                const std::uint64_t y0 = j / 2, y1 = (j + 1) / 2;
                const auto [b, e] = c.column(y0 * countX + x0);
                common.assign(b, e);
                for (const std::uint64_t other :
                     {y0 * countX + x1, y1 * countX + x0, y1 * countX + x1}) {
                    if (other == y0 * countX + x0 || common.empty())
                        continue;
                    const auto [ob, oe] = c.column(other);
                    next.clear();
                    for (const Span &s : common)
                        for (const Span *o = ob; o != oe; ++o) {
                            const Key low = std::max(s.first, o->first);
                            const Key high = std::min(s.second, o->second);
                            if (high > low)
                                next.emplace_back(low, high);
                        }
                    std::sort(next.begin(), next.end());
                    common.swap(next);
                }
                out.m_spans.insert(out.m_spans.end(), common.begin(), common.end());
                out.m_first.push_back(out.m_spans.size());
            }
        }
        watch(1.0);
        return out;
    }

private:
    SnappedColumns() = default;

    std::vector<std::size_t> m_first;
    std::vector<Span> m_spans;
};

// [low, high] less the neighbour's segments, in the neighbour's order.
void subtractCoveredIntervals(Key low, Key high, const Span *begin, const Span *end,
                              std::vector<Span> &out)
{
    out.assign(1, Span{low, high});
    std::vector<Span> next;
    for (const Span *n = begin; n != end && !out.empty(); ++n) {
        next.clear();
        for (const Span &s : out) {
            if (n->second <= s.first || n->first >= s.second) {
                next.push_back(s);
                continue;
            }
            if (n->first > s.first)
                next.emplace_back(s.first, std::min(n->first, s.second));
            if (n->second < s.second)
                next.emplace_back(std::max(n->second, s.first), s.second);
        }
        out.swap(next);
    }
}

// Side faces grouped by (axis 0 X-facing / 1 Y-facing, plane, zLow, zHigh, sign).
using SideGroup = std::tuple<int, Key, Key, Key, int>;

SurfaceQuad toQuad(const std::array<KeyPoint, 4> &k, double t)
{
    SurfaceQuad q;
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t a = 0; a < 3; ++a)
            q.p[i][a] = valueOf(k[i][a], t);
    return q;
}

void mergeLevel(const std::vector<std::uint64_t> &cells, std::vector<std::uint8_t> &marks,
                std::uint64_t countX, std::uint64_t countY, const std::vector<Key> &gx,
                const std::vector<Key> &gy, Key z, bool top, double t,
                std::vector<SurfaceQuad> &out)
{
    const std::uint64_t total = countX * countY;
    for (std::uint64_t c : cells)
        if (c < total)
            marks[c] = 1;
    // The cells come in row-major order, which is the scan order of the greedy merge.
    for (std::uint64_t c : cells) {
        if (c >= total || !marks[c])
            continue;
        const std::uint64_t x = c % countX, y = c / countX;
        std::uint64_t l = 1;
        while (x + l < countX && marks[c + l])
            ++l;
        std::uint64_t h = 1;
        for (; y + h < countY; ++h) {
            const std::uint64_t row = (y + h) * countX + x;
            if (!std::all_of(marks.begin() + std::ptrdiff_t(row),
                             marks.begin() + std::ptrdiff_t(row + l),
                             [](std::uint8_t m) { return m != 0; }))
                break;
        }
        for (std::uint64_t r = 0; r < h; ++r)
            std::fill_n(marks.begin() + std::ptrdiff_t((y + r) * countX + x), l, 0);
        const Key x0 = gx[x], x1 = gx[x + l], y0 = gy[y], y1 = gy[y + h];
        if (x1 <= x0 || y1 <= y0)
            continue;
        if (top)
            out.push_back(toQuad({{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}}, t));
        else
            out.push_back(toQuad({{{x0, y0, z}, {x0, y1, z}, {x1, y1, z}, {x1, y0, z}}}, t));
    }
    for (std::uint64_t c : cells)
        if (c < total)
            marks[c] = 0;
}

void emitSideGroup(const SideGroup &g, std::vector<Span> &ranges, double t,
                   std::vector<SurfaceQuad> &out)
{
    const auto [axis, plane, zl, zh, sign] = g;
    std::sort(ranges.begin(), ranges.end());
    for (std::size_t i = 0; i < ranges.size();) {
        Key s = ranges[i].first, e = ranges[i].second;
        for (++i; i < ranges.size() && ranges[i].first <= e; ++i)
            e = std::max(e, ranges[i].second);
        if (axis == 0 && sign < 0)
            out.push_back(
                toQuad({{{plane, s, zl}, {plane, s, zh}, {plane, e, zh}, {plane, e, zl}}}, t));
        else if (axis == 0)
            out.push_back(
                toQuad({{{plane, s, zl}, {plane, e, zl}, {plane, e, zh}, {plane, s, zh}}}, t));
        else if (sign < 0)
            out.push_back(
                toQuad({{{s, plane, zl}, {e, plane, zl}, {e, plane, zh}, {s, plane, zh}}}, t));
        else
            out.push_back(
                toQuad({{{s, plane, zl}, {s, plane, zh}, {e, plane, zh}, {e, plane, zl}}}, t));
    }
}

// For each axis, the corners by the line parallel to it that they lie on (their two other
// coordinates) and their place along it, sorted: the corners of one line lie together, in
// order. The grid keeps every key within 2^21 of 0, so two of them pack into one word.
class CornerLines
{
public:
    explicit CornerLines(const std::vector<std::array<KeyPoint, 4>> &quads)
    {
        // Most corners belong to several quads: one sort of them all, then each axis sorts
        // the distinct ones.
        std::vector<Entry> corners;
        corners.reserve(quads.size() * 4);
        for (const auto &q : quads)
            for (const KeyPoint &p : q)
                corners.push_back(entry(p, 2));
        std::sort(corners.begin(), corners.end());
        corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
        for (int a = 0; a < 3; ++a) {
            std::vector<Entry> &line = m_lines[std::size_t(a)];
            if (a == 2) {
                line = std::move(corners);
                break;
            }
            line.reserve(corners.size());
            for (const Entry &c : corners)
                line.push_back(entry(pointOf(c), a));
            std::sort(line.begin(), line.end());
        }
    }
    // The corners strictly between a and b on their common line, in order from a to b.
    void between(const KeyPoint &a, const KeyPoint &b, std::vector<KeyPoint> &out) const
    {
        int axis = -1;
        for (int i = 0; i < 3; ++i)
            if (a[std::size_t(i)] != b[std::size_t(i)])
                axis = axis < 0 ? i : 3;
        if (axis < 0 || axis > 2)
            return;
        const std::vector<Entry> &line = m_lines[std::size_t(axis)];
        const auto ua = std::size_t(axis);
        Entry from = entry(a, axis), to = entry(b, axis);
        if (to < from)
            std::swap(from, to);
        const std::size_t start = out.size();
        for (auto k = std::upper_bound(line.begin(), line.end(), from); k != line.end() && *k < to;
             ++k) {
            KeyPoint p = a;
            p[ua] = k->along;
            out.push_back(p);
        }
        if (a[ua] > b[ua])
            std::reverse(out.begin() + std::ptrdiff_t(start), out.end());
    }

private:
    struct Entry
    {
        std::uint64_t line;
        Key along;
        bool operator<(const Entry &o) const
        {
            return line != o.line ? line < o.line : along < o.along;
        }
        bool operator==(const Entry &o) const { return line == o.line && along == o.along; }
    };
    static std::uint64_t pack(Key u, Key v)
    {
        return (std::uint64_t(std::uint32_t(u)) << 32) | std::uint32_t(v);
    }
    static KeyPoint pointOf(const Entry &z)
    {
        return {Key(std::int32_t(std::uint32_t(z.line >> 32))),
                Key(std::int32_t(std::uint32_t(z.line))), z.along};
    }
    static Entry entry(const KeyPoint &p, int axis)
    {
        switch (axis) {
        case 0:
            return {pack(p[1], p[2]), p[0]};
        case 1:
            return {pack(p[0], p[2]), p[1]};
        default:
            return {pack(p[0], p[1]), p[2]};
        }
    }
    std::array<std::vector<Entry>, 3> m_lines;
};

} // namespace

float surfaceTolerance(float cellSize, float given)
{
    if (given > 0.0f)
        return given;
    return std::max(0.000001f, cellSize * 0.0001f);
}

float surfaceGridTolerance(const stocksim::CompressVolume &volume, float given)
{
    const auto [low, high] = stocksim::columnsHeightRange(volume.columns);
    float reach = 0.0f;
    for (float v : {volume.minX, volume.minY, volume.maxX, volume.maxY, low, high,
                    static_cast<float>(volume.countX) * volume.cellSize + volume.minX,
                    static_cast<float>(volume.countY) * volume.cellSize + volume.minY})
        if (std::isfinite(v))
            reach = std::max(reach, std::fabs(v));
    // A key must survive the trip to a float and back: 2^-21 of the reach is four times the
    // float spacing there.
    return std::max(surfaceTolerance(volume.cellSize, given), std::ldexp(reach, -21));
}

std::vector<SurfaceQuad> extractSurfaceQuads(const stocksim::CompressVolume &volume,
                                             float tolerance, const SurfaceWatch &watch)
{
    std::vector<SurfaceQuad> out;
    std::uint64_t countX = volume.countX, countY = volume.countY;
    if (countX == 0 || countY == 0 || volume.columns.empty())
        return out;
    if (countY > volume.columns.size() / countX || countX * countY != volume.columns.size())
        throw std::length_error("dexel volume columns do not fill its grid");
    const double t = surfaceGridTolerance(volume, tolerance);

    // Cell boundaries from one table, so neighbouring cells and merged faces agree on them.
    std::vector<Key> cellX(countX + 1), cellY(countY + 1);
    for (std::uint64_t i = 0; i <= countX; ++i)
        cellX[i] = keyOf(static_cast<float>(i) * volume.cellSize + volume.minX, t);
    for (std::uint64_t i = 0; i <= countY; ++i)
        cellY[i] = keyOf(static_cast<float>(i) * volume.cellSize + volume.minY, t);

    // Inner boundaries split in two, apart by a few keys (see SnappedColumns::separated);
    // the stock's outer sides stay where they are.
    const Key cellKeys = std::max<Key>(1, keyOf(volume.cellSize, t));
    const Key apart = std::clamp<Key>(cellKeys / 64, 1, 4);
    const auto split = [apart](const std::vector<Key> &cells) {
        std::vector<Key> out;
        out.reserve(2 * cells.size());
        out.push_back(cells.front());
        for (std::size_t i = 1; i + 1 < cells.size(); ++i) {
            out.push_back(cells[i] - apart);
            out.push_back(cells[i] + apart);
        }
        out.push_back(cells.back());
        return out;
    };
    const std::vector<Key> gx = split(cellX), gy = split(cellY);
    // The stretches' shares of the whole: about the time each took on a cut stock.
    WatchedStretch snapping(watch, 0.0, 0.05), separating(watch, 0.05, 0.3),
        scanning(watch, 0.3, 0.75), merging(watch, 0.75, 0.95), siding(watch, 0.95, 1.0);
    const SnappedColumns columns =
        SnappedColumns::separated(SnappedColumns(volume, t, snapping), countX, countY, separating);
    countX = 2 * countX - 1;
    countY = 2 * countY - 1;
    // (level, cell) and (group, range along the face), gathered in scan order and sorted
    // once: far fewer allocations than a container per level or group.
    std::vector<std::pair<Key, std::uint64_t>> bottoms, tops;
    std::vector<std::pair<SideGroup, Span>> sides;
    std::vector<Span> pieces;
    for (std::uint64_t y = 0; y < countY; ++y) {
        scanning.rows(y, countY);
        for (std::uint64_t x = 0; x < countX; ++x) {
            const std::uint64_t cell = y * countX + x;
            const auto [begin, end] = columns.column(cell);
            for (const Span *s = begin; s != end; ++s) {
                const Key low = s->first, high = s->second;
                if (std::none_of(begin, end, [&](const Span &m) { return m.second == low; }))
                    bottoms.emplace_back(low, cell);
                if (std::none_of(begin, end, [&](const Span &m) { return m.first == high; }))
                    tops.emplace_back(high, cell);
                // x - 1, x + 1, y - 1, y + 1: (axis, which boundary, sign, neighbour).
                const bool inside[4] = {x > 0, x + 1 < countX, y > 0, y + 1 < countY};
                const std::uint64_t neighbour[4] = {cell - 1, cell + 1, cell - countX,
                                                    cell + countX};
                for (int side = 0; side < 4; ++side) {
                    if (inside[side]) {
                        const auto [nb, ne] = columns.column(neighbour[side]);
                        if (std::any_of(nb, ne, [&](const Span &n) {
                                return n.first <= low && n.second >= high;
                            }))
                            continue;
                        subtractCoveredIntervals(low, high, nb, ne, pieces);
                    } else {
                        pieces.assign(1, Span{low, high});
                    }
                    const int axis = side / 2;
                    const int sign = side % 2 == 0 ? -1 : 1;
                    const Key plane = axis == 0 ? gx[x + std::uint64_t(side % 2)]
                                                : gy[y + std::uint64_t(side % 2)];
                    const Span along = axis == 0 ? Span{gy[y], gy[y + 1]} : Span{gx[x], gx[x + 1]};
                    if (along.second <= along.first)
                        continue;
                    for (const Span &p : pieces)
                        if (p.second > p.first)
                            sides.push_back({{axis, plane, p.first, p.second, sign}, along});
                }
            }
        }
    }

    scanning(1.0);

    std::vector<std::uint8_t> marks(countX * countY, 0);
    std::vector<std::uint64_t> cells;
    const std::size_t levelCells = bottoms.size() + tops.size();
    for (auto *levels : {&bottoms, &tops}) {
        std::sort(levels->begin(), levels->end());
        const std::size_t before = levels == &tops ? bottoms.size() : 0;
        for (std::size_t i = 0; i < levels->size();) {
            merging.rows(before + i, levelCells);
            const Key z = (*levels)[i].first;
            cells.clear();
            for (; i < levels->size() && (*levels)[i].first == z; ++i)
                cells.push_back((*levels)[i].second);
            mergeLevel(cells, marks, countX, countY, gx, gy, z, levels == &tops, t, out);
        }
    }
    merging(1.0);
    std::sort(sides.begin(), sides.end());
    std::vector<Span> ranges;
    for (std::size_t i = 0; i < sides.size();) {
        siding.rows(i, sides.size());
        const SideGroup group = sides[i].first;
        ranges.clear();
        for (; i < sides.size() && sides[i].first == group; ++i)
            ranges.push_back(sides[i].second);
        emitSideGroup(group, ranges, t, out);
    }
    siding(1.0);
    return out;
}

SurfaceMesh buildSurfaceMesh(const std::vector<SurfaceQuad> &quads, float tolerance,
                             const SurfaceWatch &watch)
{
    SurfaceMesh mesh;
    if (quads.empty())
        return mesh;
    const double t = tolerance > 0.0f ? tolerance : 0.000001;
    // The corner lists' sorts cannot be asked in between: they take their share at once.
    WatchedStretch keying(watch, 0.0, 0.1), lining(watch, 0.1, 0.4), making(watch, 0.4, 1.0);
    // Runs of quads as long as the volume's rows, near enough.
    constexpr std::size_t kRun = 1024;
    std::vector<std::array<KeyPoint, 4>> keys(quads.size());
    for (std::size_t i = 0; i < quads.size(); ++i) {
        if (i % kRun == 0)
            keying.rows(i, quads.size());
        for (std::size_t c = 0; c < 4; ++c)
            for (std::size_t a = 0; a < 3; ++a) {
                const Key k = keyOf(quads[i].p[c][a], t);
                // The corner lists pack two keys into one word.
                if (k < std::numeric_limits<std::int32_t>::min() ||
                    k > std::numeric_limits<std::int32_t>::max())
                    throw std::length_error("surface mesh coordinates beyond the tolerance grid");
                keys[i][c][a] = k;
            }
    }
    keying(1.0);
    const CornerLines lines(keys);
    lining(1.0);

    mesh.vertices.reserve(quads.size() * 4);
    mesh.quads.reserve(quads.size());
    mesh.triangles.reserve(quads.size() * 2);
    mesh.outlines.reserve(quads.size());
    constexpr std::size_t kMaxVertices = std::size_t(std::numeric_limits<std::int32_t>::max());
    std::vector<KeyPoint> extra;
    for (std::size_t i = 0; i < quads.size(); ++i) {
        if (i % kRun == 0)
            making.rows(i, quads.size());
        const SurfaceQuad &q = quads[i];
        const std::size_t n = mesh.vertices.size();
        std::vector<std::int32_t> outline;
        extra.clear();
        std::array<std::size_t, 4> extraBefore{};
        for (std::size_t c = 0; c < 4; ++c) {
            extraBefore[c] = extra.size();
            lines.between(keys[i][c], keys[i][(c + 1) % 4], extra);
        }
        if (n + 5 + extra.size() > kMaxVertices)
            throw std::length_error("surface mesh exceeds 32-bit vertex indices");
        const auto at = [](std::size_t v) { return static_cast<std::int32_t>(v); };
        for (const auto &p : q.p)
            mesh.vertices.push_back(p);
        mesh.quads.push_back({at(n), at(n + 1), at(n + 2), at(n + 3)});
        if (extra.empty()) {
            mesh.triangles.push_back({at(n), at(n + 1), at(n + 2)});
            mesh.triangles.push_back({at(n), at(n + 2), at(n + 3)});
            mesh.outlines.push_back({at(n), at(n + 1), at(n + 2), at(n + 3)});
            continue;
        }
        for (const KeyPoint &p : extra)
            mesh.vertices.push_back({valueOf(p[0], t), valueOf(p[1], t), valueOf(p[2], t)});
        for (std::size_t c = 0; c < 4; ++c) {
            outline.push_back(at(n + c));
            const std::size_t stop = c + 1 < 4 ? extraBefore[c + 1] : extra.size();
            for (std::size_t e = extraBefore[c]; e < stop; ++e)
                outline.push_back(at(n + 4 + e));
        }
        std::array<float, 3> centre{};
        for (const auto &p : q.p)
            for (std::size_t a = 0; a < 3; ++a)
                centre[a] += p[a] * 0.25f;
        const std::size_t middle = mesh.vertices.size();
        mesh.vertices.push_back(centre);
        for (std::size_t k = 0; k < outline.size(); ++k)
            mesh.triangles.push_back({at(middle), outline[k], outline[(k + 1) % outline.size()]});
        mesh.outlines.push_back(std::move(outline));
    }
    making(1.0);
    return mesh;
}
