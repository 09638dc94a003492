/*
 * Turns tool profiles, given as radii against axial distance from the tip, into dexel columns and
 * answers the lookups around them. The mesh path runs from toolAxisDirection through axisFrame and
 * buildRevolutionMesh to meshToDexelMap, which shoots one ray per column and pairs the hits.
 * SolidColumns takes the other path and solves each column from the profile itself, without a
 * mesh. setCutterEnd ties the two together by storing the profile beside the rasterised columns.
 * Scratch buffers are thread_local, so calls on different threads share none of them. A map needs
 * heightRange before toolMapOverlapsStock can use its Z extent.
 */
#include "ToolSolids.h"

#include "internal/Messages.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace stocksim {

namespace {

constexpr float kPiF = 3.1415927f;

Vec3 add(Vec3 a, Vec3 b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Vec3 sub(Vec3 a, Vec3 b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec3 scale(Vec3 a, float s)
{
    return {a[0] * s, a[1] * s, a[2] * s};
}
float dot(Vec3 a, Vec3 b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec3 cross(Vec3 a, Vec3 b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

} // namespace

// Axial places may repeat, which makes a step in radius, but must not fall, and at least one must
// rise. Points (axial, radius) of (0, 5), (0, 8), (10, 8) pass, while (0, 5), (0, 8) alone enclose
// no length and fail.
bool isValidProfilePart(const std::vector<ProfilePoint> &polyline)
{
    if (polyline.size() < 2)
        return false;
    bool rises = false;
    for (std::size_t i = 0; i < polyline.size(); ++i) {
        const ProfilePoint &p = polyline[i];
        if (!std::isfinite(p.axial) || !std::isfinite(p.radius) || p.axial < 0 || !(p.radius > 0))
            return false;
        if (i > 0) {
            if (p.axial < polyline[i - 1].axial)
                return false;
            rises = rises || p.axial > polyline[i - 1].axial;
        }
    }
    return rises;
}

// Both outputs are cleared before the check, so an invalid outline leaves them empty.
// buildRevolutionMesh throws on empty samples, so test for that before meshing.
void splitProfilePart(const std::vector<ProfilePoint> &polyline, std::vector<float> &xs,
                      std::vector<float> &ys)
{
    xs.clear();
    ys.clear();
    if (!isValidProfilePart(polyline))
        return;
    for (const ProfilePoint &p : polyline) {
        xs.push_back(p.radius);
        ys.push_back(p.axial);
    }
}

// Returns a copy, and an empty outline for kinds other than these two.
std::vector<ProfilePoint> profilePart(const ToolAssemblyProfile &profile, unsigned kind)
{
    if (kind == StopCollar)
        return profile.stopCollar;
    if (kind == Spindle)
        return profile.spindle;
    return {};
}

// The reference points into cnc.tools and lasts only as long as that vector is left alone. An
// index beyond the list is treated like an unknown number and throws.
const gcode::CncTool &findCncTool(const gcode::CNC &cnc, std::int32_t number)
{
    const auto it = cnc.toolIndex.find(number);
    if (it == cnc.toolIndex.end() || it->second >= cnc.tools.size())
        throw std::out_of_range(messages::kToolNotFound);
    return cnc.tools[it->second];
}

bool hasCuttingProfile(const gcode::CncTool &tool)
{
    return tool.type != "laser" && std::isfinite(tool.fluteLength) && tool.fluteLength > 0 &&
           !tool.cuttingRadii.empty();
}

// Angle 0 gives exactly (0, 0, 1), the value setCutterEnd compares against. For the bottom side
// the Z part is fixed at -1 before normalising, so 30 degrees gives about (0, 0.447, -0.894).
Vec3 toolAxisDirection(float angle, bool bottomSide)
{
    const float a = angle * kPiF / 180.0f;
    float s = std::sin(a);
    float c = bottomSide ? -1.0f : std::cos(a);
    if (s * s + c * c < 1e-12f) {
        s = 0;
        c = bottomSide ? -1.0f : 1.0f;
    }
    const float length = std::sqrt(s * s + c * c);
    return {0.0f, s / length, c / length};
}

// With flutes 20, last cutting radius 3, shoulder 25, handle diameter 10, top 50 and no clearance
// the (radius, height) samples are (3, 20), (3, 25), (5, 25), (5, 50). Clearance widens the radii
// and leaves the heights alone. Both outputs stay empty when the flutes reach the top or the tool
// has no cutting profile.
void buildShankProfile(const gcode::CncTool &tool, float top, float clearance,
                       std::vector<float> &xs, std::vector<float> &ys)
{
    xs.clear();
    ys.clear();
    const float flutes = tool.fluteLength;
    if (!hasCuttingProfile(tool) || !std::isfinite(top) || flutes >= top)
        return;
    const float k = std::isfinite(clearance) ? std::max(clearance, 0.0f) : 0.0f;
    const float lastRadius = std::max(tool.cuttingRadii.back(), 0.0f);
    const float rc = lastRadius + k;
    // The handle diameter wins, then the tool diameter, and the last cutting radius serves when
    // neither is usable.
    float diameter = 2.0f * lastRadius;
    if (std::isfinite(tool.handleDiameter) && tool.handleDiameter > 0)
        diameter = tool.handleDiameter;
    else if (std::isfinite(tool.diameter) && tool.diameter > 0)
        diameter = tool.diameter;
    const float rs = std::max(diameter / 2.0f, 0.0f) + k;
    const float shoulder = std::isfinite(tool.shoulderLength) ? tool.shoulderLength : flutes;
    // The neck never starts below the flutes nor ends above the top. A shoulder at or beyond the
    // top makes m equal top, and the profile then stays at the neck radius throughout.
    const float m = std::min(std::max(flutes, shoulder), top);
    auto push = [&](float r, float h) {
        xs.push_back(r);
        ys.push_back(h);
    };
    push(rc, flutes);
    if (m > flutes + 1e-6f)
        push(rc, m);
    if (m < top - 1e-6f && std::fabs(rs - rc) > 1e-6f)
        push(rs, m);
    // The size test guarantees a second sample even when the top lies within the tolerance of the
    // flutes, since a mesh needs two.
    if (xs.size() == 1 || top > ys.back() + 1e-6f)
        push(rs, top);
}

// Gives the rotation that carries +Y onto v, as columns, so frame[1] is the unit axis and the
// other two span the circle around it. For v = +Z the columns are (1, 0, 0), (0, 0, 1), (0, -1,
// 0). A vector of almost no length is taken as +Y.
Mat3 axisFrame(Vec3 v)
{
    if (dot(v, v) < 1e-12f)
        v = {0, 1, 0};
    const Vec3 u = scale(v, 1.0f / std::sqrt(dot(v, v)));
    const float d = u[1];
    float w, x, y, z;
    if (d >= 0.99999988f)
        return {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};
    // Opposite to +Y the cross product vanishes and s goes to zero, so the general formula would
    // divide by it. A half turn about X is used instead.
    if (d < -0.99999988f) {
        const float half = 1.5707964f;
        w = std::cos(half);
        x = -std::sin(half);
        y = 0;
        z = 0;
    } else {
        const float s = std::sqrt(2.0f * (1.0f + d));
        const Vec3 c = cross(Vec3{0, 1, 0}, u);
        w = s / 2.0f;
        x = c[0] / s;
        y = c[1] / s;
        z = c[2] / s;
    }
    // Columns of the quaternion's rotation matrix.
    return {Vec3{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
            Vec3{2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
            Vec3{2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)}};
}

// The rings are inscribed polygons, so the mesh lies slightly inside the round solid: with 24
// segments the middle of a side is at cos(7.5 degrees), about 0.991 of the radius. Unequal sample
// counts, negative radii, fewer than two samples or fewer than three segments throw.
RevolutionMesh buildRevolutionMesh(const std::vector<float> &xs, const std::vector<float> &ys,
                                   int n, Vec3 axis)
{
    if (xs.size() < 2)
        throw std::invalid_argument(messages::kFewSamples);
    if (ys.size() != xs.size())
        throw std::invalid_argument(messages::kSampleCounts);
    // Zero is allowed, as at a ball's tip. That ring collapses into one point, and its degenerate
    // triangles are dropped by the determinant test in meshToDexelMap.
    for (const float r : xs)
        if (r < 0)
            throw std::invalid_argument(messages::kNegativeRadius);
    if (n < 3)
        throw std::invalid_argument(messages::kFewSegments);
    const Mat3 frame = axisFrame(axis);
    const std::int32_t samples = std::int32_t(xs.size());
    RevolutionMesh mesh;
    mesh.vertices.reserve(std::size_t(n) * std::size_t(samples) + 2);
    // Vertex i * n + j is segment j of ring i; the triangle indices below depend on this order.
    for (std::int32_t i = 0; i < samples; ++i)
        for (int j = 0; j < n; ++j) {
            const float theta = (float(j) * 6.2831855f) / float(n);
            mesh.vertices.push_back(add(add(scale(frame[0], xs[std::size_t(i)] * std::cos(theta)),
                                            scale(frame[1], ys[std::size_t(i)])),
                                        scale(frame[2], xs[std::size_t(i)] * std::sin(theta))));
        }
    // The two cap centres follow the rings: 24 segments and 2 samples put the rings at 0 to 47,
    // the bottom centre at 48 and the top centre at 49.
    const std::int32_t bottom = n * samples;
    const std::int32_t top = bottom + 1;
    mesh.vertices.push_back(scale(frame[1], ys.front()));
    mesh.vertices.push_back(scale(frame[1], ys.back()));
    mesh.triangles.reserve(2 * std::size_t(n) * std::size_t(samples));
    for (std::int32_t w = 0; w + 1 < samples; ++w)
        for (int j = 0; j < n; ++j) {
            // Each quad between two rings is split along a to b. The modulo joins the last segment
            // to the first and closes the wall.
            const std::int32_t a = w * n + j;
            const std::int32_t b = (w + 1) * n + (j + 1) % n;
            const std::int32_t c = w * n + (j + 1) % n;
            mesh.triangles.push_back({a, a + n, b});
            mesh.triangles.push_back({a, b, c});
        }
    for (int j = 0; j < n; ++j) {
        const std::int32_t k = (j + 1) % n;
        mesh.triangles.push_back({bottom, k, j});
        mesh.triangles.push_back({top, (samples - 1) * n + j, (samples - 1) * n + k});
    }
    return mesh;
}

// Hits closer than the tolerance to the last one kept count as one surface, because a ray through
// a shared edge meets both triangles. The rest pair up as entry and exit: 0, 0.00005, 10 with
// tolerance 0.0001 gives the interval 0 to 10. A last hit without a partner is dropped.
DexelColumn dexelColumnFromHits(std::vector<float> hits, float tolerance)
{
    DexelColumn column;
    std::sort(hits.begin(), hits.end());
    std::vector<float> kept;
    kept.reserve(hits.size());
    for (const float h : hits)
        if (kept.empty() || h - kept.back() > tolerance)
            kept.push_back(h);
    for (std::size_t i = 0; i + 1 < kept.size(); i += 2)
        if (kept[i + 1] - kept[i] > tolerance)
            column.append(kept[i], kept[i + 1]);
    return column;
}

namespace {

// meshToDexelMap's triangles by row and its hits by column.
struct Binning
{
    // Row r owns the entries rowStart[r] up to, but not including, rowStart[r + 1] of rowTris.
    // next holds the place each row writes to while rowTris is filled.
    std::vector<std::uint32_t> rowStart, rowTris, next;
    // First and last row of each triangle, both included.
    std::vector<std::array<std::int64_t, 2>> rowsOf;
    std::vector<std::vector<float>> hits;
};

} // namespace

// Sends a ray along +Z through each column centre and turns its hits into intervals. An empty mesh
// or a cell size that is not positive throws.
ToolDexelMap meshToDexelMap(const RevolutionMesh &mesh, float cellSize)
{
    if (mesh.vertices.empty())
        throw std::invalid_argument(messages::kEmptyMesh);
    if (!(cellSize > 0))
        throw std::invalid_argument(messages::kCellNotPositive);
    Vec3 lo = mesh.vertices.front();
    Vec3 hi = lo;
    for (const Vec3 &v : mesh.vertices)
        for (int a = 0; a < 3; ++a) {
            lo[std::size_t(a)] = std::min(lo[std::size_t(a)], v[std::size_t(a)]);
            hi[std::size_t(a)] = std::max(hi[std::size_t(a)], v[std::size_t(a)]);
        }
    ToolDexelMap map;
    map.cellSize = cellSize;
    map.minX = lo[0];
    map.minY = lo[1];
    map.maxX = hi[0];
    map.maxY = hi[1];
    // The extra cell makes sure the centres reach past the far side. An extent of 6 at cell size
    // 0.5 gives 13 columns, the last centred 6.25 from minX.
    map.countX = std::uint64_t(std::ceil((hi[0] - lo[0]) / cellSize)) + 1;
    map.countY = std::uint64_t(std::ceil((hi[1] - lo[1]) / cellSize)) + 1;
    map.columns.assign(map.countX * map.countY, DexelColumn());
    // Starting two cells below the lowest vertex keeps hits on the underside at a positive
    // distance, so the test for negative distances does not lose them.
    const float z0 = lo[2] - 2.0f * cellSize;

    // Triangles with their XY boxes, so that a ray skips those it cannot meet; the tests are
    // the same as against every triangle.
    struct Tri
    {
        Vec3 p, e1, e2;
        float x0, x1, y0, y1;
    };
    std::vector<Tri> tris;
    tris.reserve(mesh.triangles.size());
    for (const auto &t : mesh.triangles) {
        const Vec3 &p = mesh.vertices[std::size_t(t[0])];
        const Vec3 &q = mesh.vertices[std::size_t(t[1])];
        const Vec3 &r = mesh.vertices[std::size_t(t[2])];
        // Leaves room for the edge tolerance of the ray test, so the box does not turn away a ray
        // that grazes an edge.
        const float slack = 1e-4f + 1e-6f * (std::fabs(p[0]) + std::fabs(p[1]) + 1.0f);
        tris.push_back({p, sub(q, p), sub(r, p), std::min({p[0], q[0], r[0]}) - slack,
                        std::max({p[0], q[0], r[0]}) + slack, std::min({p[1], q[1], r[1]}) - slack,
                        std::max({p[1], q[1], r[1]}) + slack});
    }
    // Each row of rays meets only the triangles across it: they are filed under the rows
    // their Y box spans, a row more on each side than the box test keeps, in mesh order.
    // The lists are kept between maps: made and freed for each of hundreds of turned maps,
    // they left the heap too scattered for the maps themselves.
    thread_local Binning bins;
    std::vector<std::uint32_t> &rowStart = bins.rowStart;
    rowStart.assign(std::size_t(map.countY) + 1, 0);
    std::vector<std::array<std::int64_t, 2>> &rowsOf = bins.rowsOf;
    rowsOf.resize(tris.size());
    const std::int64_t lastRow = std::int64_t(map.countY) - 1;
    for (std::size_t i = 0; i < tris.size(); ++i) {
        // Centres sit half a cell into their rows, so the half is taken off when going from a Y
        // back to a row number.
        const double from = std::floor((double(tris[i].y0) - map.minY) / cellSize - 0.5) - 1;
        const double to = std::ceil((double(tris[i].y1) - map.minY) / cellSize - 0.5) + 1;
        std::array<std::int64_t, 2> &rows = rowsOf[i];
        rows = {std::int64_t(std::clamp(from, 0.0, double(lastRow))),
                std::int64_t(std::clamp(to, 0.0, double(lastRow)))};
        if (!(from <= to))
            rows = {0, lastRow};
        // Counts go one slot up, so that the running sum below turns them into start places. One
        // triangle on rows 0 and 1 and another on row 1 give 0, 1, 2, then 0, 1, 3.
        for (std::int64_t r = rows[0]; r <= rows[1]; ++r)
            ++rowStart[std::size_t(r) + 1];
    }
    for (std::size_t r = 0; r < std::size_t(map.countY); ++r)
        rowStart[r + 1] += rowStart[r];
    std::vector<std::uint32_t> &rowTris = bins.rowTris;
    rowTris.resize(rowStart.back());
    {
        std::vector<std::uint32_t> &next = bins.next;
        // The starts are copied because filling moves them forward, while the ray loop still needs
        // rowStart as it is.
        next.assign(rowStart.begin(), rowStart.end() - 1);
        for (std::size_t i = 0; i < tris.size(); ++i)
            for (std::int64_t r = rowsOf[i][0]; r <= rowsOf[i][1]; ++r)
                rowTris[next[std::size_t(r)]++] = std::uint32_t(i);
    }
    // Along a row, each triangle is tried on the columns its X box spans (a column more each
    // side), in mesh order, so each column gathers its hits as it would trying every one.
    std::vector<std::vector<float>> &hits = bins.hits;
    // The list only grows, so after a wider map it holds more columns than this one needs. The
    // loops must go by countX, not by its size.
    if (hits.size() < std::size_t(map.countX))
        hits.resize(std::size_t(map.countX));
    const std::int64_t lastColumn = std::int64_t(map.countX) - 1;
    for (std::uint64_t iy = 0; iy < map.countY; ++iy) {
        const float y = map.minY + (float(iy) + 0.5f) * cellSize;
        for (std::uint64_t ix = 0; ix < map.countX; ++ix)
            hits[std::size_t(ix)].clear();
        for (std::uint32_t i = rowStart[iy]; i < rowStart[iy + 1]; ++i) {
            const Tri &t = tris[rowTris[i]];
            if (y < t.y0 || y > t.y1)
                continue;
            const double from = std::floor((double(t.x0) - map.minX) / cellSize - 0.5) - 1;
            const double to = std::ceil((double(t.x1) - map.minX) / cellSize - 0.5) + 1;
            std::int64_t c0 = 0, c1 = lastColumn;
            if (from <= to) {
                c0 = std::int64_t(std::clamp(from, 0.0, double(lastColumn)));
                c1 = std::int64_t(std::clamp(to, 0.0, double(lastColumn)));
            }
            for (std::int64_t ix = c0; ix <= c1; ++ix) {
                const float x = map.minX + (float(ix) + 0.5f) * cellSize;
                if (x < t.x0 || x > t.x1)
                    continue;
                const Vec3 origin{x, y, z0};
                // Moeller-Trumbore for the direction +Z.
                const Vec3 g{-t.e2[1], t.e2[0], 0.0f};
                // Its size is twice the triangle's area seen along Z. Walls parallel to the ray
                // come out near zero and are skipped; the faces above and below them bound the
                // column.
                const float det = dot(t.e1, g);
                if (std::fabs(det) < 1e-8f)
                    continue;
                const Vec3 d = sub(origin, t.p);
                const float u = dot(d, g) / det;
                // The small overrun lets both neighbours claim a ray on their common edge, rather
                // than neither. dexelColumnFromHits merges the double hit.
                if (u < -1e-6f || u > 1.000001f)
                    continue;
                const Vec3 h = cross(d, t.e1);
                const float w = h[2] / det;
                if (w < -1e-6f || u + w > 1.000001f)
                    continue;
                const float distance = dot(t.e2, h) / det;
                if (distance < 0)
                    continue;
                hits[std::size_t(ix)].push_back(z0 + distance);
            }
        }
        for (std::uint64_t ix = 0; ix < map.countX; ++ix)
            map.columns[iy * map.countX + ix] = dexelColumnFromHits(hits[std::size_t(ix)], 1e-4f);
    }
    return map;
}

namespace {

// Unlike isValidProfilePart this accepts a zero radius, but the first height must be exactly 0 and
// the last above it.
bool isValidSolidProfile(const std::vector<float> &radii, const std::vector<float> &heights)
{
    if (radii.size() < 2 || radii.size() != heights.size() || heights.front() != 0.0f ||
        !(heights.back() > 0.0f))
        return false;
    for (std::size_t i = 0; i < radii.size(); ++i) {
        if (!std::isfinite(radii[i]) || !(radii[i] >= 0.0f) || !std::isfinite(heights[i]) ||
            (i > 0 && heights[i] < heights[i - 1]))
            return false;
    }
    return true;
}

// Intervals gathered on the stack, or in the vector given when more may come.
class Intervals
{
public:
    static constexpr std::size_t kOnStack = 64;
    // The given vector is emptied but keeps its storage. With null, the caller must know that no
    // more than kOnStack entries will come, as appendLine does by counting two per piece.
    explicit Intervals(std::vector<std::array<double, 2>> *more) : m_more(more)
    {
        if (m_more)
            m_more->clear();
    }
    void push_back(const std::array<double, 2> &v)
    {
        if (m_more)
            m_more->push_back(v);
        else
            m_fixed[m_count++] = v;
    }
    std::array<double, 2> *begin() { return m_more ? m_more->data() : m_fixed.data(); }
    std::array<double, 2> *end() { return begin() + size(); }
    std::size_t size() const { return m_more ? m_more->size() : m_count; }

private:
    std::array<std::array<double, 2>, kOnStack> m_fixed;
    std::vector<std::array<double, 2>> *m_more;
    std::size_t m_count = 0;
};

// Where a z^2 + b z + c <= 0 on [lo, hi]: the pieces appended to out.
template <typename Out>
void quadraticBelowZero(double a, double b, double c, double lo, double hi, Out &out)
{
    // Clips to [lo, hi] and drops what is left empty, so infinite ends may be passed in.
    auto add = [&](double from, double to) {
        from = std::max(from, lo);
        to = std::min(to, hi);
        if (from < to)
            out.push_back({from, to});
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double scale = std::max({std::fabs(a), std::fabs(b), 1.0});
    // Too flat for the root formula, which divides by a: the condition is solved as linear, or as
    // constant when b vanishes too.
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
    // Without real roots the sign of a holds everywhere, so either the whole range qualifies or
    // nothing does.
    if (d < 0.0) {
        if (a < 0.0)
            add(lo, hi);
        return;
    }
    // The stable pair of roots.
    const double q = -0.5 * (b + std::copysign(std::sqrt(d), b));
    // The second root comes from the product c / a, which avoids subtracting nearly equal numbers.
    // q is zero only for a double root at 0, where c / q would be undefined.
    double z1 = q / a, z2 = q != 0.0 ? c / q : z1;
    if (z1 > z2)
        std::swap(z1, z2);
    // Opening upwards, the part between the roots qualifies: z^2 - 4 on [-1, 10] has roots -2 and
    // 2 and gives [-1, 2]. Opening downwards, the two parts outside qualify, which is why a piece
    // can yield two intervals.
    if (a > 0.0) {
        add(z1, z2);
    } else {
        add(-inf, z1);
        add(z2, inf);
    }
}

} // namespace

// The axis must have unit length, as toolAxisDirection returns it, since the coefficients rely on
// it. An invalid profile leaves no pieces, and its columns are then empty.
SolidColumns::SolidColumns(const std::vector<float> &radii, const std::vector<float> &heights,
                           Vec3 axis)
    : m_ax(axis[0]), m_ay(axis[1]), m_az(axis[2])
{
    if (!isValidSolidProfile(radii, heights))
        return;
    // Each piece of the profile holds what lies within its radius, linear in the axial place,
    // over its axial range; what does not depend on the line is worked out here.
    for (std::size_t i = 0; i + 1 < radii.size(); ++i) {
        Piece p;
        p.h0 = heights[i];
        p.h1 = heights[i + 1];
        // A step in radius at one height encloses no volume and would divide by zero in k.
        if (!(p.h1 > p.h0))
            continue;
        const double widest = std::max(radii[i], radii[i + 1]);
        // Widened a little, so that rounding does not make the quick rejection drop a piece the
        // line just touches.
        p.reach2 = widest * widest * (1.0 + 1e-9) + 1e-12;
        p.r0 = radii[i];
        p.k = (double(radii[i + 1]) - radii[i]) / (p.h1 - p.h0);
        p.m1 = p.k * m_az;
        p.a = 1.0 - m_az * m_az - p.m1 * p.m1;
        m_pieces.push_back(p);
        m_reach2 = std::max(m_reach2, p.reach2 * (1.0 + 1e-6) + 1e-9);
    }
}

// Appends to out without clearing it and returns how many intervals were added. At most
// DexelColumn::kMaxSegments are added, the lowest ones, because the pieces are merged in ascending
// order.
int SolidColumns::appendLine(double t0, double rho2, std::vector<std::array<float, 2>> &out) const
{
    // An invalid profile keeps no pieces.
    if (m_pieces.empty())
        return 0;
    const double ax = m_ax, ay = m_ay, az = m_az;
    // Along the line (x, y, z): the axial place t = t0 + az z, the squared distance from the
    // axis x^2 + y^2 + z^2 - t^2.
    const double inf = std::numeric_limits<double>::infinity();
    // The line's nearest approach to the axis, squared: a piece narrower than that all along
    // holds none of it, and a ball of many chords has most of its pieces so.
    const double across = ax * ax + ay * ay;
    // For an axis along +Y and a line at x = 2, y = 5, t0 is 5 and rho2 is 29, so this gives 29 -
    // 25 = 4, the square of the distance 2. An axis along Z runs parallel to the line, and the
    // distance is the same all along.
    const double nearest2 = across > 1e-12 ? rho2 - t0 * t0 / across : rho2;
    // Each piece gives two intervals at most; a long profile's are kept between calls, as a
    // stamp asks for tens of thousands of columns.
    thread_local std::vector<std::array<double, 2>> many;
    // 32 pieces still fit the stack with their 64 possible intervals; 33 go to the kept vector.
    Intervals pieces(2 * m_pieces.size() > Intervals::kOnStack ? &many : nullptr);
    // A tilted line meets the widest reach over one stretch of the axis; the pieces beyond it
    // hold none of the line. Skipped only where that stretch is well conditioned, and with
    // slack far beyond the rounding of the pieces' own roots; a profile of a piece or two,
    // a flat end's, has nothing to skip.
    double tLo = -inf, tHi = inf;
    // Within the reach where (1 - az^2) z^2 - 2 t0 az z + rho2 - t0^2 - reach^2 <= 0.
    const double aZ = 1.0 - az * az;
    if (m_pieces.size() > 2 && aZ > 1e-6) {
        const double bZ = -2.0 * t0 * az;
        const double d = bZ * bZ - 4.0 * aZ * (rho2 - t0 * t0 - m_reach2);
        // The line misses even the widest reach. The reversed range makes the test in the loop
        // skip every piece.
        if (d < 0.0) {
            tLo = inf;
            tHi = -inf;
        } else if (std::isfinite(d)) {
            const double mid = -bZ / (2.0 * aZ);
            const double half = std::sqrt(d) / (2.0 * aZ);
            const double ends[2] = {t0 + az * (mid - half), t0 + az * (mid + half)};
            const double slack = 1e-6 * (1.0 + std::fabs(t0) + std::fabs(mid) + half);
            tLo = std::min(ends[0], ends[1]) - slack;
            tHi = std::max(ends[0], ends[1]) + slack;
        }
    }
    // Each piece's intervals lie within its own axial range: walked so that those ranges
    // come up along the line, they come out sorted, and the sort below only checks it.
    const std::size_t n = m_pieces.size();
    // With the axis pointing down, z rises as the axial place falls, so the last piece comes first
    // along the line.
    const bool downward = az < 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Piece &p = m_pieces[downward ? n - 1 - i : i];
        if (nearest2 > p.reach2 || p.h1 < tLo || p.h0 > tHi)
            continue;
        double lo = -inf, hi = inf;
        // Turns the piece's axial range into a z range. With the axis level, t stays at t0 along
        // the whole line, so the piece either covers it or is skipped, and only the quadratic
        // bounds z.
        if (std::fabs(az) > 1e-12) {
            lo = (p.h0 - t0) / az;
            hi = (p.h1 - t0) / az;
            if (lo > hi)
                std::swap(lo, hi);
        } else if (t0 < p.h0 || t0 > p.h1) {
            continue;
        }
        // The radius along the line is m0 + m1 z, and its square is taken from the squared
        // distance to the axis. For an upright cylinder of radius 3 and height 20 at x = 1, y = 2,
        // a and b are 0 and c is 5 - 9 = -4, so all of 0 to 20 is kept.
        const double m0 = p.r0 + p.k * (t0 - p.h0);
        quadraticBelowZero(p.a, -2.0 * (t0 * az + m0 * p.m1), rho2 - t0 * t0 - m0 * m0, lo, hi,
                           pieces);
    }
    if (pieces.size() > 1 && !std::is_sorted(pieces.begin(), pieces.end()))
        std::sort(pieces.begin(), pieces.end());
    int count = 0;
    double lo = 0.0, hi = 0.0;
    bool open = false;
    auto close = [&]() {
        if (open && std::isfinite(lo) && std::isfinite(hi) && count < DexelColumn::kMaxSegments) {
            out.push_back({float(lo), float(hi)});
            ++count;
        }
    };
    for (const auto &piece : pieces) {
        // Neighbouring pieces meet at their common height, so [0, 5] and [5, 20] become [0, 20]
        // instead of using up two segments. The larger end is kept because a later piece may end
        // inside the run.
        if (open && piece[0] <= hi + 1e-9) {
            hi = std::max(hi, piece[1]);
            continue;
        }
        close();
        lo = piece[0];
        hi = piece[1];
        open = true;
    }
    // The last run has no successor to close it.
    close();
    return count;
}

// Prepares the whole profile for a single column. Where many columns of one solid are wanted, keep
// a SolidColumns and append from that.
DexelColumn solidColumnAt(const std::vector<float> &radii, const std::vector<float> &heights,
                          Vec3 axis, double x, double y)
{
    thread_local std::vector<std::array<float, 2>> spans;
    spans.clear();
    SolidColumns(radii, heights, axis).append(x, y, spans);
    DexelColumn column;
    for (const auto &s : spans)
        column.append(s[0], s[1]);
    return column;
}

// The profile is stored for any axis as long as it is valid, while a round end is set only for an
// upright tool. The solid stamp is dropped because it belonged to the former profile.
void setCutterEnd(ToolDexelMap &map, const gcode::CncTool &tool, Vec3 axis)
{
    map.end = CutterEnd::None;
    map.endRadius = 0;
    const std::vector<float> &rs = tool.cuttingRadii;
    const std::vector<float> &hs = tool.cuttingHeights;
    map.solidRadii.clear();
    map.solidHeights.clear();
    map.solidCache.reset();
    map.solidAxis = axis;
    if (hasCuttingProfile(tool) && isValidSolidProfile(rs, hs)) {
        map.solidRadii = rs;
        map.solidHeights = hs;
    }
    if (axis != Vec3{0.0f, 0.0f, 1.0f} || !hasCuttingProfile(tool) || rs.size() != hs.size() ||
        rs.size() < 2 || hs.front() != 0.0f)
        return;
    const float r = rs.back();
    if (!std::isfinite(r) || !(r > 0) || !std::isfinite(hs.back()))
        return;
    // Two samples of equal radius are a plain cylinder, so its end is flat.
    if (rs.size() == 2 && rs.front() == r) {
        map.end = CutterEnd::Flat;
        map.endRadius = r;
        return;
    }
    // A ball cut short by its flutes is no whole ball.
    if (tool.type == "ball nose" && rs.front() == 0.0f && tool.fluteLength >= r &&
        std::fabs(tool.diameter / 2.0f - r) <= 1e-6f * r) {
        map.end = CutterEnd::Ball;
        map.endRadius = r;
    }
}

ToolDexelMap buildToolMap(const gcode::CncTool &tool, float cellSize, int radialSegments, Vec3 axis)
{
    ToolDexelMap map = meshToDexelMap(
        buildRevolutionMesh(tool.cuttingRadii, tool.cuttingHeights, radialSegments, axis),
        cellSize);
    map.heightRange();
    setCutterEnd(map, tool, axis);
    return map;
}

// An empty shank profile makes buildRevolutionMesh throw, so the flutes must end below top. No
// solid or round end is recorded for the shank.
ToolDexelMap buildShankMap(const gcode::CncTool &tool, float top, float clearance, float cellSize,
                           int radialSegments, Vec3 axis)
{
    std::vector<float> xs, ys;
    buildShankProfile(tool, top, clearance, xs, ys);
    ToolDexelMap map = meshToDexelMap(buildRevolutionMesh(xs, ys, radialSegments, axis), cellSize);
    map.heightRange();
    return map;
}

void cropToolMapRows(ToolDexelMap &map, double low, double high)
{
    const std::uint64_t cx = map.countX, cy = map.countY;
    if (cx == 0 || cy == 0 || !(map.cellSize > 0) || !(low <= high) ||
        map.columns.size() != cx * cy)
        return;
    const double c = map.cellSize;
    // Counts from the first row still present, so a map already cropped can be cropped again.
    const double origin = double(map.minY) + double(map.rowOffset) * c;
    const double from = std::ceil((low - origin) / c - 0.5);
    const double to = std::floor((high - origin) / c - 0.5) + 1;
    if (!std::isfinite(from) || !std::isfinite(to))
        return;
    const auto begin = std::uint64_t(std::clamp(from, 0.0, double(cy - 1)));
    const auto end = std::uint64_t(std::clamp(to, double(begin + 1), double(cy)));
    if (begin == 0 && end == cy)
        return;
    std::vector<DexelColumn> kept(map.columns.begin() + std::ptrdiff_t(begin * cx),
                                  map.columns.begin() + std::ptrdiff_t(end * cx));
    map.columns = std::move(kept);
    // Must grow by the rows removed, or the remaining columns would sample the wrong Y. Both
    // stamps were made for the former rows and go with them.
    map.rowOffset += begin;
    map.countY = end - begin;
    map.stampCache.reset();
    map.solidCache.reset();
}

// Compares the stock with the box the map sweeps between p and q. Touching counts as overlap, and
// a slanted move may pass without real contact, so true means only that a cut has to be tried.
bool toolMapOverlapsStock(const CompressVolume &volume, const ToolDexelMap &map, Vec3 p, Vec3 q)
{
    const Vec3 lo{std::min(p[0], q[0]), std::min(p[1], q[1]), std::min(p[2], q[2])};
    const Vec3 hi{std::max(p[0], q[0]), std::max(p[1], q[1]), std::max(p[2], q[2])};
    return volume.minX <= hi[0] + map.maxX && volume.maxX >= lo[0] + map.minX &&
           volume.minY <= hi[1] + map.maxY && volume.maxY >= lo[1] + map.minY &&
           volume.minZ <= hi[2] + map.highZ && volume.maxZ >= lo[2] + map.lowZ;
}

// A slot stays null when the tool or the key has no map of that kind. The pointers lead into data
// and must not outlive it.
std::array<const ToolDexelMap *, kCollisionKinds>
collisionMapsAt(const CompressData *data, std::int32_t tool, std::int32_t key)
{
    std::array<const ToolDexelMap *, kCollisionKinds> maps{};
    if (!data)
        return maps;
    for (std::size_t kind = 0; kind < kCollisionKinds; ++kind) {
        const auto t = data->partMaps[kind].find(tool);
        if (t == data->partMaps[kind].end())
            continue;
        const auto a = t->second.find(key);
        if (a != t->second.end())
            maps[kind] = &a->second;
    }
    return maps;
}

// fmod keeps the sign, so -90 needs the added turn to become 270; 725 becomes 5.
float normalizeAngle(float angle)
{
    float a = std::fmod(angle, 360.0f);
    if (a < 0)
        a += 360.0f;
    return a;
}

std::int32_t angleKey(float angle)
{
    // Rounding can reach 360, as for 359.6, and the modulo brings that back to 0.
    return std::int32_t(std::lround(normalizeAngle(angle)) % 360);
}

// Compares whole degrees: 359.8 to 0.1 is no turn, as both have key 0, while 10.4 to 10.6 is one.
bool turnsTheStock(float previousA, float a, bool rotaryToolpath)
{
    return rotaryToolpath && angleKey(previousA) != angleKey(a);
}

} // namespace stocksim
