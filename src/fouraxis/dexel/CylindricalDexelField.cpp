/*
 * Keeps material around an axis as radial intervals, one sorted list per pair of Z level and
 * angular sector, packed into a single store that the cells index by offset and count. A field is
 * created empty, assignDexelRays then fills it in one pass, and readers reach a cell through
 * dexelCellIndex, which checks Z and wraps the angle. The interval-set functions work on plain
 * lists and lean on normalizeDexelIntervals for sorted, separate pieces. Contour tracing reads one
 * level, subtracts neighbouring rays to find the radial walls, and chains arcs and walls into
 * closed loops.
 */
#include "internal/CylindricalDexelField.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

namespace fouraxis {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr double kMaxDexelCells = 100000000.0;

void checkZ(const CylindricalDexelField &f, std::int32_t z, const char *message)
{
    if (z < 0 || z >= f.zCount)
        throw std::out_of_range(message);
}

} // namespace

CylindricalDexelField createCylindricalDexelField(float zMin, float zMax, float zStep,
                                                  float referenceRadius, float arcSpacing)
{
    if (!std::isfinite(zMin) || !std::isfinite(zMax) || !(zMin <= zMax))
        throw std::invalid_argument("Invalid cylindrical Dexel Z bounds");
    if (!std::isfinite(zStep) || !std::isfinite(referenceRadius) || !std::isfinite(arcSpacing))
        throw std::invalid_argument("Invalid cylindrical Dexel spacing");
    CylindricalDexelField f;
    f.zMin = zMin;
    f.zMax = zMax;
    f.zStep = std::max(zStep, 0.001f);
    f.referenceRadius = std::max(referenceRadius, 0.001f);
    f.arcSpacing = std::max(arcSpacing, 0.001f);
    // One level per step plus a closing one: a span of 1 with step 0.3 gives ceil(3.33) + 1 = 5
    // levels, the last held at zMax by dexelZAt. Equal bounds give a single level.
    const double zCount = std::max(1.0, std::trunc(std::ceil(double((zMax - zMin) / f.zStep))) + 1);
    // Sectors are no wider than arcSpacing at the reference radius: radius 10 with spacing 1 gives
    // ceil(62.83) = 63. Three is the floor because fewer sectors cannot enclose an area.
    const double angleCount =
        std::max(3.0, std::ceil(double(kTwoPi * f.referenceRadius / f.arcSpacing)));
    // Tested in double before the casts below. Both counts are at least 1, so a product within the
    // limit also keeps each count within int32.
    if (zCount * angleCount > kMaxDexelCells)
        throw std::overflow_error("Cylindrical Dexel field exceeds 100 million cells");
    f.zCount = std::int32_t(zCount);
    f.angleCount = std::int32_t(angleCount);
    f.angleStep = kTwoPi / float(f.angleCount);
    f.cells.assign(std::size_t(f.zCount) * std::size_t(f.angleCount), DexelCell{});
    return f;
}

void assignDexelRays(CylindricalDexelField &field, const std::vector<DexelIntervals> &rays)
{
    if (rays.size() != field.cells.size())
        throw std::invalid_argument("Dexel ray assignment has the wrong size");
    // Counted before normalising, which can drop or merge intervals but not add any, so the total
    // is an upper bound for the uint32 offsets stored in the cells.
    std::uint64_t total = 0;
    for (const DexelIntervals &r : rays)
        total += r.size();
    if (total > 4294967295ull)
        throw std::overflow_error("Dexel interval storage exceeds uint32 range");
    field.intervals.clear();
    field.intervals.reserve(total);
    for (std::size_t i = 0; i < rays.size(); ++i) {
        // Works on a copy, so the caller's rays stay as they were.
        DexelIntervals ray = rays[i];
        normalizeDexelIntervals(ray, 0.00001f);
        // The offset is the store's size before this ray is appended; writing the cell after the
        // insert would point it past its own intervals.
        field.cells[i] = {std::uint32_t(field.intervals.size()), std::uint32_t(ray.size())};
        field.intervals.insert(field.intervals.end(), ray.begin(), ray.end());
    }
}

std::int32_t wrapDexelAngleIndex(const CylindricalDexelField &field, std::int64_t a)
{
    const std::int64_t n = field.angleCount;
    // The % operator keeps the sign of a, hence the second step: with n = 8, a = -1 gives -1, then
    // 7, and a = 8 gives 0.
    return std::int32_t(((a % n) + n) % n);
}

std::size_t dexelCellIndex(const CylindricalDexelField &field, std::int32_t z, std::int64_t a)
{
    checkZ(field, z, "Dexel Z index is out of range");
    return std::size_t(z) * std::size_t(field.angleCount) +
           std::size_t(wrapDexelAngleIndex(field, a));
}

const DexelCell &dexelZIndexAt(const CylindricalDexelField &field, std::int32_t z, std::int64_t a)
{
    return field.cells[dexelCellIndex(field, z, a)];
}

DexelIntervals copyDexelRayIntervals(const CylindricalDexelField &field, std::int32_t z,
                                     std::int64_t a)
{
    const DexelCell &c = dexelZIndexAt(field, z, a);
    return DexelIntervals(field.intervals.begin() + c.first,
                          field.intervals.begin() + c.first + c.count);
}

float dexelZAt(const CylindricalDexelField &field, std::int32_t z)
{
    checkZ(field, z, "Dexel Z index is out of range");
    // The last step may overshoot the upper bound: from 0 with step 0.3 and zMax 1, level 4 would
    // lie at 1.2 and is held at 1.
    return std::min(field.zMin + float(z) * field.zStep, field.zMax);
}

float dexelAngleAt(const CylindricalDexelField &field, std::int64_t a)
{
    return float(wrapDexelAngleIndex(field, a)) * field.angleStep;
}

void normalizeDexelIntervals(DexelIntervals &v, float x)
{
    // Non-finite ends have to go before the sort, since a NaN would break the strict ordering
    // std::sort relies on. Pieces no longer than x go in the same pass.
    v.erase(std::remove_if(v.begin(), v.end(),
                           [x](const DexelInterval &i) {
                               return !std::isfinite(i.start) || !std::isfinite(i.end) ||
                                      i.end <= i.start + x;
                           }),
            v.end());
    std::sort(v.begin(), v.end(), [](const DexelInterval &a, const DexelInterval &b) {
        return a.start < b.start || (a.start == b.start && a.end < b.end);
    });
    DexelIntervals merged;
    for (const DexelInterval &i : v) {
        // With the list sorted by start, a piece can touch only the last merged one. For x = 0.1,
        // [0, 1] and [1.05, 2] become [0, 2]; the max below keeps the longer end when a piece lies
        // inside its predecessor.
        if (merged.empty() || i.start > merged.back().end + x)
            merged.push_back(i);
        else
            merged.back().end = std::max(merged.back().end, i.end);
    }
    v = std::move(merged);
}

DexelIntervals subtractDexelIntervals(const DexelIntervals &a, const DexelIntervals &b, float x)
{
    // The cuts must be sorted and separate for the sweep below; a is taken as it comes, and the
    // result is normalised at the end.
    DexelIntervals q = b;
    normalizeDexelIntervals(q, x);
    DexelIntervals out;
    for (const DexelInterval &interval : a) {
        // lo is the start of what is still left of this interval. Taking [2, 3] and [5, 12] from
        // [0, 10] with x = 0 emits [0, 2], moves lo to 3, emits [3, 5], then moves lo to 12 and
        // stops.
        float lo = interval.start;
        const float hi = interval.end;
        for (const DexelInterval &cut : q) {
            if (cut.end <= lo + x)
                continue;
            // The cuts are in order, so those after this one start even further out.
            if (cut.start >= hi - x)
                break;
            if (lo + x < cut.start)
                out.push_back({lo, std::min(hi, cut.start)});
            lo = std::max(lo, cut.end);
            if (lo >= hi - x)
                break;
        }
        if (lo < hi - x)
            out.push_back({lo, hi});
    }
    normalizeDexelIntervals(out, x);
    return out;
}

DexelIntervals complementDexelIntervals(const DexelIntervals &v, float x)
{
    DexelIntervals n = v;
    normalizeDexelIntervals(n, x);
    // The complement is taken within [0, outermost end], not to infinity: [1, 2] and [4, 5] give
    // [0, 1] and [2, 4]. An empty input has no outer end and so gives an empty result.
    if (n.empty())
        return {};
    DexelIntervals out = subtractDexelIntervals({{0, n.back().end}}, n, x);
    normalizeDexelIntervals(out, x);
    return out;
}

DexelIntervals uniteDexelIntervals(const DexelIntervals &a, const DexelIntervals &b, float x)
{
    DexelIntervals out = a;
    out.insert(out.end(), b.begin(), b.end());
    normalizeDexelIntervals(out, x);
    return out;
}

float totalDexelIntervalLength(const DexelIntervals &v)
{
    // Overlaps count twice here, so the sum is the covered length only for a normalised list.
    float total = 0;
    for (const DexelInterval &i : v)
        total += std::max(0.0f, i.end - i.start);
    return total;
}

std::vector<std::vector<std::array<double, 2>>>
traceDexelSliceContours(const CylindricalDexelField &field, std::int32_t k, float tolerance)
{
    checkZ(field, k, "Dexel contour Z index is out of range");
    const float x = std::max(0.0f, tolerance);
    const std::int32_t n = field.angleCount;
    if (n <= 2)
        return {};
    std::vector<DexelIntervals> rays(static_cast<std::size_t>(n));
    for (std::int32_t a = 0; a < n; ++a)
        rays[std::size_t(a)] = copyDexelRayIntervals(field, k, a);

    struct Vertex
    {
        std::array<double, 2> position;
        std::vector<std::size_t> outgoing;
    };
    std::vector<Vertex> vertices;
    std::map<std::pair<std::int64_t, std::int64_t>, std::size_t> keys;
    const double pi2 = 2 * 3.14159265358979323846;
    auto vertex = [&](std::int64_t angleIndex, float r) {
        // Radii are matched in steps of 0.000001, so ends that differ by float noise share one
        // vertex and the edges meet.
        const std::int64_t radiusKey = std::llround(double(std::max(0.0f, r)) * 1000000.0);
        const std::int32_t wrapped = wrapDexelAngleIndex(field, angleIndex);
        // At radius 0 all angles are the same point, so they share one key; otherwise the loops
        // through the axis would not join up.
        const std::int64_t angleKey = radiusKey == 0 ? -1 : wrapped;
        const auto found = keys.find({angleKey, radiusKey});
        if (found != keys.end())
            return found->second;
        const double rho = double(radiusKey) / 1000000.0;
        // Vertex angle i is the border between rays i - 1 and i, half a step before ray i. With n
        // = 4, index 0 lies at -45 degrees.
        const double phi = (double(wrapped) - 0.5) * pi2 / double(n);
        vertices.push_back({{rho * std::cos(phi), rho * std::sin(phi)}, {}});
        keys.emplace(std::make_pair(angleKey, radiusKey), vertices.size() - 1);
        return vertices.size() - 1;
    };
    struct Edge
    {
        std::size_t from, to;
        bool used;
    };
    std::vector<Edge> edges;
    auto edge = [&](std::size_t from, std::size_t to) {
        // Zero-length edges, such as one with both ends on the axis, would add a vertex twice to a
        // loop.
        if (from == to)
            return;
        vertices[from].outgoing.push_back(edges.size());
        edges.push_back({from, to, false});
    };
    for (std::int32_t i = 0; i < n; ++i) {
        for (const DexelInterval &iv : rays[std::size_t(i)]) {
            // The outer arc runs with rising angle and the inner arc against it, which keeps
            // material on the left of both. An interval that starts at the axis has no inner arc.
            edge(vertex(i, iv.end), vertex(i + 1, iv.end));
            if (iv.start > x)
                edge(vertex(i + 1, iv.start), vertex(i, iv.start));
        }
    }
    for (std::int32_t i = 0; i < n; ++i) {
        const DexelIntervals &p = rays[std::size_t(wrapDexelAngleIndex(field, i - 1))];
        const DexelIntervals &r = rays[std::size_t(i)];
        // Material on ray i - 1 that ray i lacks has its wall at their common border, walked
        // inwards from the outer arc that ends there. The opposite case below is walked outwards.
        for (const DexelInterval &iv : subtractDexelIntervals(p, r, x))
            edge(vertex(i, iv.end), vertex(i, iv.start));
        for (const DexelInterval &iv : subtractDexelIntervals(r, p, x))
            edge(vertex(i, iv.start), vertex(i, iv.end));
    }
    std::vector<std::vector<std::array<double, 2>>> loops;
    for (std::size_t first = 0; first < edges.size(); ++first) {
        if (edges[first].used)
            continue;
        const std::size_t start = edges[first].from;
        std::vector<std::array<double, 2>> loop;
        std::size_t current = first;
        std::size_t steps = 0;
        while (true) {
            if (edges[current].used)
                throw std::runtime_error("Open boundary while tracing Dexel interval topology");
            edges[current].used = true;
            // Each edge adds its start point, so the closing point is not repeated at the end of
            // the loop.
            loop.push_back(vertices[edges[current].from].position);
            const std::size_t to = edges[current].to;
            if (to == start)
                break;
            std::size_t next = edges.size();
            // Where loops touch at a vertex there can be several edges out; the first unused one
            // is taken, and the rest are left for later loops.
            for (std::size_t e : vertices[to].outgoing) {
                if (!edges[e].used) {
                    next = e;
                    break;
                }
            }
            if (next == edges.size() || ++steps > edges.size())
                throw std::runtime_error("Open boundary while tracing Dexel interval topology");
            current = next;
        }
        // One or two points enclose no area, so such a loop is dropped although its edges are used
        // up.
        if (loop.size() >= 3)
            loops.push_back(std::move(loop));
    }
    return loops;
}

} // namespace fouraxis
