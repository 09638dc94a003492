#include "DexelTools.h"

#include "internal/DexelFiles.h"

#include <stocksim/ToolSolids.h>
#include <stocksim/ToolSweep.h>

#include <glm/geometric.hpp>

#include <cstdio>
#include <cstring>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace DexelNS {
namespace {

constexpr const char kBadRadius[] = "Dexel tool radius must be positive";
constexpr const char kBadLength[] = "Dexel tool length must not be negative";
constexpr double kStep = double(kDexelCell);
constexpr float kDegrees = 0.017453292f;
constexpr const char kFootprintTooLarge[] = "Dexel tool footprint is too large";
// A million cells, a body 100 mm across: the stamp holds sixteen grids of it.
constexpr std::size_t kMaxFootprintCells = std::size_t(1) << 20;
// Chords of a quarter circle this many: within 0.004 mm of a 6 mm ball.
constexpr int kBallChords = 16;

// Both roots of a t^2 + b t + c = 0, t0 <= t1; false without real ones (or for a = 0).
bool quadraticRoots(float a, float b, float c, float &t0, float &t1)
{
    if (a < 1e-12f)
        return false;
    const float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f)
        return false;
    const float root = std::sqrt(disc);
    t0 = (-b - root) / (2.0f * a);
    t1 = (-b + root) / (2.0f * a);
    return true;
}

// Where the ray origin + t d is `r` from the axis through the start along the unit u, with w
// the ray origin from the axis start; false for a ray along the axis or one that passes by.
bool sideRoots(const glm::vec3 &w, const glm::vec3 &d, const glm::vec3 &u, float r, float &t0,
               float &t1)
{
    const glm::vec3 dp = d - glm::dot(d, u) * u;
    const glm::vec3 wp = w - glm::dot(w, u) * u;
    return quadraticRoots(glm::dot(dp, dp), 2.0f * glm::dot(dp, wp), glm::dot(wp, wp) - r * r, t0,
                          t1);
}

bool sphereRoots(const glm::vec3 &centre, float r, const glm::vec3 &o, const glm::vec3 &d,
                 float &t0, float &t1)
{
    const glm::vec3 oc = o - centre;
    return quadraticRoots(glm::dot(d, d), 2.0f * glm::dot(d, oc), glm::dot(oc, oc) - r * r, t0, t1);
}

// The span [first, last] of the candidate distances, the part ahead of the origin.
RaySolidHit spanHit(const std::vector<float> &ts, const glm::vec3 &o, const glm::vec3 &d)
{
    RaySolidHit out;
    if (ts.empty())
        return out;
    const auto [lo, hi] = std::minmax_element(ts.begin(), ts.end());
    if (*hi < 0.0f)
        return out;
    out.hit = true;
    out.entry = o + d * std::max(*lo, 0.0f);
    out.exit = o + d * *hi;
    return out;
}

static_assert(BottomStamp::kGrids == stocksim::SolidStamp::kPhases * stocksim::SolidStamp::kPhases,
              "a grid of bottoms per grid of the solid stamp");

// The bottoms of a stamp whose columns hold one interval each; null for one with more, or
// with rows it did not make.
std::shared_ptr<const BottomStamp> bottomStampOf(const stocksim::SolidStamp &solid)
{
    if (solid.rowBegin != 0 || solid.rowEnd != solid.height || solid.width <= 0)
        return nullptr;
    auto out = std::make_shared<BottomStamp>();
    out->width = solid.width;
    out->height = solid.height;
    const float inf = std::numeric_limits<float>::infinity();
    for (std::size_t v = 0; v < std::size_t(BottomStamp::kGrids); ++v) {
        const std::vector<std::uint32_t> &first = solid.first[v];
        if (first.size() != std::size_t(solid.width * solid.height) + 1)
            return nullptr;
        std::vector<float> &bottoms = out->bottoms[v];
        bottoms.assign(std::size_t(solid.width * solid.height), inf);
        out->rows[v].assign(std::size_t(solid.height), {0, 0});
        float lowest = inf;
        for (std::int64_t j = 0; j < solid.height; ++j) {
            std::int32_t lo = std::int32_t(solid.width), hi = 0;
            for (std::int64_t k = 0; k < solid.width; ++k) {
                const std::size_t c = std::size_t(j * solid.width + k);
                const std::uint32_t b = first[c], e = first[c + 1];
                if (b == e)
                    continue;
                if (e - b != 1)
                    return nullptr;
                bottoms[c] = solid.spans[b][0];
                lowest = std::min(lowest, solid.spans[b][1]);
                lo = std::min(lo, std::int32_t(k));
                hi = std::max(hi, std::int32_t(k + 1));
            }
            out->rows[v][std::size_t(j)] = {lo, std::max(lo, hi)};
        }
        out->lowestTop[v] = lowest;
        out->lowest = std::min(out->lowest, lowest);
    }
    return out;
}

// What subtractDexelInterval leaves of the column when the cut is one interval from `bottom`
// up past every piece of it: the pieces below, the one across cut off there.
void cutFromAbove(DexelColumn &column, float bottom)
{
    if (column.count == 1) {
        if (column.intervals[0][1] < bottom)
            return;
        if (column.intervals[0][0] < bottom)
            column.intervals[0][1] = bottom;
        else
            column.clear();
        return;
    }
    std::array<std::array<float, 2>, kDexelSegments> kept;
    std::size_t count = 0;
    for (int i = 0; i < std::min(column.count, kDexelSegments); ++i) {
        const auto [lo, hi] = column.intervals[std::size_t(i)];
        if (hi < bottom)
            kept[count++] = {lo, hi};
        else if (lo < bottom)
            kept[count++] = {lo, bottom};
    }
    column.clear();
    for (std::size_t i = 0; i < count; ++i)
        column.append(kept[i][0], kept[i][1]);
}

std::vector<float> footprintBottoms(const std::vector<DexelColumn> &footprint)
{
    std::vector<float> out;
    out.reserve(footprint.size());
    for (const DexelColumn &c : footprint)
        out.push_back(c.count > 0 ? c.intervals[0][0] : 0.0f);
    return out;
}

} // namespace

Tool::Tool(int type, double radius, double length)
    : m_type(type), m_radius(radius), m_length(length)
{
    if (!(radius > 0.0) || !std::isfinite(radius))
        throw std::invalid_argument(kBadRadius);
    if (!(length >= 0.0) || !std::isfinite(length))
        throw std::invalid_argument(kBadLength);
}

void Tool::setRadius(double radius)
{
    if (!(radius > 0.0) || !std::isfinite(radius))
        throw std::invalid_argument(kBadRadius);
    if (radius != m_radius)
        m_dirty = true;
    m_radius = radius;
}

void Tool::setLength(double length)
{
    if (!(length >= 0.0) || !std::isfinite(length))
        throw std::invalid_argument(kBadLength);
    if (length != m_length)
        m_dirty = true;
    m_length = length;
}

float Tool::setPose(float x, float y, float z, float angleDegrees)
{
    m_position = {x, y, z};
    // (0, -sin a, cos a) is (0, -sin c, -cos c) at c = 180 - a, (0, sin c, -cos c) at
    // a - 180 and (0, sin c, cos c) at 360 - a.
    double turn = std::fmod(double(angleDegrees), 360.0);
    if (turn < 0.0)
        turn += 360.0;
    m_flipY = turn > 180.0;
    m_flipZ = turn > 90.0 && turn <= 270.0;
    const double c = turn <= 90.0    ? turn
                     : turn <= 180.0 ? 180.0 - turn
                     : turn <= 270.0 ? turn - 180.0
                                     : 360.0 - turn;
    // Tenths of a degree, as programs and the solid cache hold them, stay one class however
    // the float of 236.6 lands from 180.
    const double tenth = std::round(c * 10.0) / 10.0;
    m_classAngle = float(std::abs(c - tenth) < 1e-4 ? tenth : c);
    const float a = m_classAngle * kDegrees;
    m_axis = {0.0, double(-std::sin(a)) * (m_flipY ? -1.0 : 1.0),
              double(std::cos(a)) * (m_flipZ ? -1.0 : 1.0)};
    if (angleDegrees != m_lastAngle)
        m_dirty = true;
    m_lastAngle = angleDegrees;
    return angleDegrees;
}

void Tool::profile(std::vector<float> &radii, std::vector<float> &heights) const
{
    radii = {float(m_radius), float(m_radius)};
    heights = {0.0f, float(m_length)};
}

void ToolSphere::profile(std::vector<float> &radii, std::vector<float> &heights) const
{
    // The ball as far as the body reaches, by even angles so the chords hug the rim too.
    const double r = radius();
    const double ball = std::min(r, length());
    radii.clear();
    heights.clear();
    for (int i = 0; i <= kBallChords; ++i) {
        const double h = r - r * std::cos(double(i) * M_PI / 2.0 / kBallChords);
        if (h > ball)
            break;
        radii.push_back(float(std::sqrt(std::max(0.0, r * r - (r - h) * (r - h)))));
        heights.push_back(float(h));
    }
    if (heights.back() < float(ball)) {
        radii.push_back(float(std::sqrt(std::max(0.0, r * r - (r - ball) * (r - ball)))));
        heights.push_back(float(ball));
    }
    if (length() > r) {
        radii.push_back(float(r));
        heights.push_back(float(length()));
    }
}

ToolPyramid::ToolPyramid(double radius, double length, float topRadius)
    : Tool(2, radius, length), m_topRadius(topRadius)
{
    if (!(topRadius > 0.0f) || !std::isfinite(topRadius))
        throw std::invalid_argument(kBadRadius);
}

ToolTaperedBall::ToolTaperedBall(double radius, double length, float topRadius,
                                 float halfAngleDegrees)
    : Tool(3, radius, length), m_topRadius(topRadius), m_halfAngle(halfAngleDegrees)
{
    if (!(topRadius > 0.0f) || !std::isfinite(topRadius))
        throw std::invalid_argument(kBadRadius);
    if (!(halfAngleDegrees >= 0.0f && halfAngleDegrees < 90.0f))
        throw std::invalid_argument(kBadRadius);
}

double ToolTaperedBall::reach() const
{
    return std::max(double(m_topRadius), radius());
}

void ToolTaperedBall::profile(std::vector<float> &radii, std::vector<float> &heights) const
{
    const double r = radius();
    const double top = std::max(double(m_topRadius), r);
    const double alpha = double(m_halfAngle) * M_PI / 180.0;
    const double end = length();
    radii.clear();
    heights.clear();
    // The ball up to where the cone touches it, by even angles.
    const double touch = M_PI / 2.0 - alpha;
    for (int i = 0; i <= kBallChords; ++i) {
        const double phi = touch * double(i) / kBallChords;
        const double h = r - r * std::cos(phi);
        if (h > end)
            break;
        radii.push_back(float(r * std::sin(phi)));
        heights.push_back(float(h));
    }
    const double h0 = double(heights.back());
    const double r0 = double(radii.back());
    if (h0 >= end)
        return;
    const double slope = std::tan(alpha);
    // The cone up to the shank, or to the body's end if it is shorter.
    const double coneTop = slope > 1e-9 ? h0 + (top - r0) / slope : end;
    const double h1 = std::min(coneTop, end);
    if (h1 > h0) {
        radii.push_back(float(std::min(top, r0 + (h1 - h0) * slope)));
        heights.push_back(float(h1));
    }
    if (h1 < end) {
        radii.push_back(float(top));
        heights.push_back(float(end));
    }
}

double ToolPyramid::reach() const
{
    return std::max(double(m_topRadius), radius());
}

void ToolPyramid::profile(std::vector<float> &radii, std::vector<float> &heights) const
{
    radii = {float(radius()), m_topRadius};
    heights = {0.0f, float(length())};
}

void Tool::checkFootprint() const
{
    const double ex = m_length * m_axis[0];
    const double ey = m_length * m_axis[1];
    const double r = reach();
    // Radius and length come from the program: a body wider than any G-code tool would
    // spend memory on cells nobody cuts with.
    if (!((std::abs(ex) + 2 * r) / kStep * (std::abs(ey) + 2 * r) / kStep <=
          double(kMaxFootprintCells)))
        throw std::length_error(kFootprintTooLarge);
}

std::array<int, 4> Tool::reachedCells() const
{
    const double ex = m_length * m_axis[0];
    const double ey = m_length * m_axis[1];
    const double r = reach();
    return {int(std::floor((std::min(ex, 0.0) - r) / kStep)),
            int(std::ceil((std::max(ex, 0.0) + r) / kStep)),
            int(std::floor((std::min(ey, 0.0) - r) / kStep)),
            int(std::ceil((std::max(ey, 0.0) + r) / kStep))};
}

std::uint32_t Tool::stampGridAt(float x, float y) const
{
    // Where cut's stamp would land, worked out as it does, on the map buildFootprint makes.
    const std::array<int, 4> cells = reachedCells();
    const double gx0 = 0.5 + double(float(cells[0]) - 0.5f) + double(x);
    const double gy0 = 0.5 + double(float(cells[2]) - 0.5f) + double(y);
    if (!std::isfinite(gx0) || !std::isfinite(gy0))
        return 0;
    constexpr int n = stocksim::SolidStamp::kPhases;
    const int phaseY = stocksim::solidStampPhase(gy0);
    const int gridY = m_flipY ? n - 1 - phaseY : phaseY;
    return std::uint32_t(1) << (gridY * n + stocksim::solidStampPhase(gx0));
}

stocksim::ToolDexelMap Tool::stampSource() const
{
    stocksim::ToolDexelMap unturned = m_map;
    unturned.solidCache.reset();
    if (m_flipY) {
        unturned.minY = -m_map.maxY;
        unturned.maxY = -m_map.minY;
        unturned.solidAxis[1] = -m_map.solidAxis[1];
    }
    if (m_flipZ)
        unturned.solidAxis[2] = -m_map.solidAxis[2];
    return unturned;
}

void Tool::buildFootprint(const Tool *shareWith, std::uint32_t grids)
{
    // An upright solid's bottoms read every grid.
    if (m_classAngle == 0.0f)
        grids = stocksim::SolidStamp::kAllGrids;
    if (!needsBuild(grids))
        return;
    checkFootprint();
    // A stamp of this pose lacking grids is kept and added to.
    const std::shared_ptr<const stocksim::SolidStamp> held = m_dirty ? nullptr : m_map.solidCache;
    const std::array<int, 4> cells = reachedCells();
    minX = cells[0];
    maxX = cells[1];
    minY = cells[2];
    maxY = cells[3];

    // The map in cells: column (ix, iy) stands at (minX + ix, minY + iy) from the tip.
    m_map = stocksim::ToolDexelMap{};
    m_map.cellSize = 1.0f;
    m_map.countX = std::uint64_t(footprintWidth());
    m_map.countY = std::uint64_t(footprintHeight());
    m_map.minX = float(minX) - 0.5f;
    m_map.minY = float(minY) - 0.5f;
    m_map.maxX = float(maxX) + 0.5f;
    m_map.maxY = float(maxY) + 0.5f;
    m_map.solidAxis = {float(m_axis[0]), float(m_axis[1]), float(m_axis[2])};
    profile(m_map.solidRadii, m_map.solidHeights);
    for (float &v : m_map.solidRadii)
        v /= kDexelCell;
    for (float &v : m_map.solidHeights)
        v /= kDexelCell;

    m_footprint.clear();
    m_bottoms.reset();
    // Every solid of a class holds its class's own solid in [0, 90] and cuts with it mirrored:
    // one stamp for the four, the same whichever made it.
    const bool shares = shareWith && shareWith != this && !shareWith->needsBuild() &&
                        shareWith->m_classAngle == m_classAngle && shareWith->m_type == m_type &&
                        shareWith->m_map.solidRadii == m_map.solidRadii &&
                        shareWith->m_map.solidHeights == m_map.solidHeights;
    // Made from another's stamp, this one keeps the grids it had.
    if (shares && held)
        grids |= held->gridsMade;
    const std::shared_ptr<const stocksim::SolidStamp> base =
        shares ? shareWith->m_map.solidCache : held;
    if (shares && !shareWith->needsBuild(grids)) {
        m_map.solidCache = base;
    } else if (base) {
        // One thread: the simulator builds the solids a slice of moves meets side by side.
        m_map.solidCache = std::make_shared<stocksim::SolidStamp>(
            stocksim::withSolidStampGrids(stampSource(), *base, grids, 1));
    } else {
        m_map.solidCache = std::make_shared<stocksim::SolidStamp>(
            stocksim::solidStampOf(stampSource(), 1, false, grids));
    }
    // A tool standing upright, as every one of a three-axis program does, may cut from above
    // through its bottoms. The class's solid at 180 degrees shares the stamp but not them.
    if (m_classAngle == 0.0f && !m_flipY && !m_flipZ)
        m_bottoms = shares && shareWith->m_bottoms ? shareWith->m_bottoms
                                                   : bottomStampOf(*m_map.solidCache);
    m_dirty = false;
}

std::size_t Tool::stampBytes() const
{
    const stocksim::SolidStamp *stamp = m_map.solidCache.get();
    if (!stamp)
        return 0;
    std::size_t bytes = stamp->spans.capacity() * sizeof(stamp->spans[0]);
    for (const auto &first : stamp->first)
        bytes += first.capacity() * sizeof(first[0]);
    return bytes;
}

void Tool::releaseStamp()
{
    m_map.solidCache.reset();
    m_bottoms.reset();
    m_footprint = {};
}

const std::vector<DexelColumn> &Tool::footprint() const
{
    if (!m_footprint.empty() || !m_map.solidCache)
        return m_footprint;
    m_footprint.reserve(std::size_t(footprintWidth()) * std::size_t(footprintHeight()));
    const stocksim::SolidColumns solid(m_map.solidRadii, m_map.solidHeights, m_map.solidAxis);
    std::vector<std::array<float, 2>> spans;
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
            spans.clear();
            solid.append(x, y, spans);
            DexelColumn cell;
            for (const auto &s : spans)
                cell.append(s[0], s[1]);
            m_footprint.push_back(cell);
        }
    return m_footprint;
}

const DexelColumn *Tool::footprintCell(int x, int y) const
{
    if (x < minX || x > maxX || y < minY || y > maxY || footprint().empty())
        return nullptr;
    return &m_footprint[std::size_t(y - minY) * std::size_t(footprintWidth()) +
                        std::size_t(x - minX)];
}

void Tool::cut(CompressedVolume &volume, double px, double py, double pz, int rowBegin,
               int rowEnd) const
{
    const stocksim::SolidStamp *stamp = m_map.solidCache.get();
    if (!stamp || !std::isfinite(pz))
        return;
    const float z = float(pz);
    // Column i spans [i, i + 1) cells from the volume's corner.
    const stocksim::StampGrid grid{0.0, 0.0, 1.0, volume.width, volume.height};
    DexelColumn tool;
    const auto cutColumn = [&](std::int64_t x, std::int64_t y, const std::array<float, 2> *b,
                               const std::array<float, 2> *e) {
        DexelColumn &column = volume.columns[std::size_t(y * grid.countX + x)];
        // A tool that only touches the material's bottom or top leaves it as it is: most
        // columns of a pass over a floor or a surface already cut.
        if (column.count <= 0 || z + e[-1][1] <= column.intervals[0][0] ||
            z + b[0][0] >= column.top())
            return;
        tool.count = int(std::min<std::ptrdiff_t>(e - b, kDexelSegments));
        std::copy(b, b + tool.count, tool.intervals.begin());
        subtractDexelInterval(column, tool, z);
    };
    const stocksim::RowBand rows{rowBegin, std::min(rowEnd, volume.height)};
    if (stocksim::forEachSolidStampColumn(m_map, *stamp, px, py, grid, rows, cutColumn,
                                          {m_flipY, m_flipZ}))
        return;
    // A grid the stamp was not made with: the whole stamp, for this placement alone.
    m_wholeStampCuts.fetch_add(1, std::memory_order_relaxed);
    const stocksim::SolidStamp whole = stocksim::solidStampOf(stampSource(), 1);
    stocksim::forEachSolidStampColumn(m_map, whole, px, py, grid, rows, cutColumn,
                                      {m_flipY, m_flipZ});
}

void Tool::cutAtPose(CompressedVolume &volume) const
{
    cut(volume, m_position[0], m_position[1], m_position[2], 0, volume.height);
}

void Tool::cutAt(CompressedVolume &volume, float x, float y, float z, int rowBegin,
                 int rowEnd) const
{
    cut(volume, double(x), double(y), double(z), rowBegin, rowEnd);
}

bool Tool::lowerFloor(const CompressedVolume &volume, float *floor, float x, float y, float z,
                      int rowBegin, int rowEnd, ColumnRect &touched) const
{
    const BottomStamp *stamp = m_bottoms.get();
    if (!stamp || !m_map.solidCache || m_flipY || m_flipZ)
        return false;
    // Where cut's stamp would land, worked out as it does.
    if (!std::isfinite(double(z)))
        return true;
    const std::int64_t width = volume.width;
    const std::int64_t height = volume.height;
    const std::int64_t r0 = std::max<std::int64_t>(rowBegin, 0);
    const std::int64_t r1 = std::min<std::int64_t>(rowEnd, height);
    const double gx0 = 0.5 * m_map.cellSize + double(m_map.minX) + double(x);
    const double gy0 = 0.5 * m_map.cellSize + double(m_map.minY) + double(y);
    if (r0 >= r1 || width <= 0 || !std::isfinite(gx0) || !std::isfinite(gy0))
        return true;
    const double fx0 = std::floor(gx0), fy0 = std::floor(gy0);
    const double fyb = fy0 + double(m_map.rowOffset);
    if (fx0 + double(stamp->width) < 0 || fx0 > double(width) || fyb + double(stamp->height) < 0 ||
        fyb > double(height))
        return true;
    const std::int64_t x0 = std::int64_t(fx0), y0 = std::int64_t(fyb);
    constexpr int n = stocksim::SolidStamp::kPhases;
    const int phaseX = std::clamp(int((gx0 - fx0) * n), 0, n - 1);
    const int phaseY = std::clamp(int((gy0 - fy0) * n), 0, n - 1);
    const std::size_t v = std::size_t(phaseY * n + phaseX);
    // Each column's piece then ends at or above the stock's top: the cut takes everything
    // above its bottom.
    if (!(z + stamp->lowestTop[v] >= volume.topZ))
        return false;
    const std::int64_t j0 = std::max<std::int64_t>(0, r0 - y0 + 1);
    const std::int64_t j1 = std::min<std::int64_t>(stamp->height, r1 - y0 + 1);
    const std::int64_t k0 = std::max<std::int64_t>(0, 1 - x0);
    const std::int64_t k1 = std::min<std::int64_t>(stamp->width, width - x0 + 1);
    const std::vector<float> &bottoms = stamp->bottoms[v];
    const auto &rows = stamp->rows[v];
    // What was lowered: none while lowK >= highK.
    std::int64_t lowK = std::numeric_limits<std::int64_t>::max(), highK = 0, lowJ = 0, highJ = 0;
    for (std::int64_t j = j0; j < j1; ++j) {
        const auto span = rows[std::size_t(j)];
        const std::int64_t from = std::max<std::int64_t>(k0, span.first);
        const std::int64_t past = std::min<std::int64_t>(k1, span.second);
        if (from >= past)
            continue;
        const float *bottom = bottoms.data() + j * stamp->width;
        // Stamp column (j, k) lands on volume column (x0 + k - 1, y0 + j - 1).
        float *row = floor + (y0 + j - 1) * width + (x0 - 1);
        for (std::int64_t k = from; k < past; ++k) {
            const float cut = z + bottom[k];
            const float was = row[k];
            row[k] = cut < was ? cut : was;
        }
        if (lowK >= highK)
            lowJ = j;
        lowK = std::min(lowK, from);
        highK = std::max(highK, past);
        highJ = j + 1;
    }
    if (lowK < highK)
        touched.cover(int(x0 + lowK - 1), int(x0 + highK - 1), int(y0 + lowJ - 1),
                      int(y0 + highJ - 1));
    return true;
}

PlacementCutter::PlacementCutter(CompressedVolume &volume, float *floor, int rowBegin, int rowEnd)
    : m_volume(volume), m_floor(floor), m_rowBegin(rowBegin), m_rowEnd(rowEnd)
{
}

void PlacementCutter::cut(const Tool &tool, float x, float y, float z)
{
    if (tool.lowerFloor(m_volume, m_floor, x, y, z, m_rowBegin, m_rowEnd, m_pending))
        return;
    // Cuts of other kinds do not commute with the floors: those come first.
    flush();
    tool.cutAt(m_volume, x, y, z, m_rowBegin, m_rowEnd);
}

void PlacementCutter::flush()
{
    if (m_pending.empty())
        return;
    const float inf = std::numeric_limits<float>::infinity();
    const std::size_t width = std::size_t(m_volume.width);
    for (int y = m_pending.r0; y < m_pending.r1; ++y) {
        float *floor = m_floor + std::size_t(y) * width;
        DexelColumn *columns = m_volume.columns.data() + std::size_t(y) * width;
        for (int x = m_pending.c0; x < m_pending.c1; ++x) {
            const float bottom = floor[x];
            if (!(bottom < inf))
                continue;
            floor[x] = inf;
            DexelColumn &column = columns[x];
            if (column.count > 0 && bottom < column.top())
                cutFromAbove(column, bottom);
        }
    }
    m_pending = {};
}

std::pair<int, int> Tool::rowsReached(float y) const
{
    // The stamp spans the map and a cell more each way; one more for the rounding.
    const double row = std::floor(double(y));
    if (!std::isfinite(row) || std::abs(row) > 1e9)
        return {0, 0};
    return {int(row) + minY - 2, int(row) + maxY + 3};
}

bool Tool::writeFootprintRaw(const QString &path, QString *error) const
{
    const QString file = path + QStringLiteral(".raw");
    std::printf("%s\nwidth:%d,height:%d\n", file.toLocal8Bit().constData(), footprintWidth(),
                footprintHeight());
    const std::vector<float> bottoms = footprintBottoms(footprint());
    return internal::writeOwnerFile(file,
                                    QByteArray(reinterpret_cast<const char *>(bottoms.data()),
                                               int(bottoms.size() * sizeof(float))),
                                    error);
}

bool Tool::writeFootprintTga(const QString &path, QString *error) const
{
    const std::vector<float> bottoms = footprintBottoms(footprint());
    float lo = 10000.0f;
    float hi = -10000.0f;
    for (std::size_t i = 0; i < m_footprint.size(); ++i)
        if (m_footprint[i].count > 0) {
            lo = std::min(lo, bottoms[i]);
            hi = std::max(hi, bottoms[i]);
        }
    return internal::writeOwnerFile(
        path + QStringLiteral(".tga"),
        internal::greyTga(footprintWidth(), footprintHeight(), bottoms, lo, hi), error);
}

RaySolidHit intersectRayCylinderSegment(const glm::vec3 &start, const glm::vec3 &end, float radius,
                                        const glm::vec3 &origin, const glm::vec3 &direction)
{
    const glm::vec3 axis = end - start;
    const float length = glm::length(axis);
    if (!(length > 0.0f) || !(radius > 0.0f))
        return {};
    const glm::vec3 u = axis / length;
    const glm::vec3 w = origin - start;
    float t0 = 0;
    float t1 = 0;
    if (!sideRoots(w, direction, u, radius, t0, t1))
        return {};
    std::vector<float> ts;
    for (const float t : {t0, t1}) {
        const float s = glm::dot(w + direction * t, u);
        if (s >= 0.0f && s <= length)
            ts.push_back(t);
    }
    return spanHit(ts, origin, direction);
}

RaySolidHit intersectRayCapsule(const glm::vec3 &start, const glm::vec3 &end, float radius,
                                const glm::vec3 &origin, const glm::vec3 &direction)
{
    if (!(radius > 0.0f))
        return {};
    const glm::vec3 axis = end - start;
    const float length = glm::length(axis);
    std::vector<float> ts;
    float t0 = 0;
    float t1 = 0;
    if (length > 0.0f) {
        const glm::vec3 u = axis / length;
        const glm::vec3 w = origin - start;
        if (sideRoots(w, direction, u, radius, t0, t1))
            for (const float t : {t0, t1}) {
                const float s = glm::dot(w + direction * t, u);
                if (s >= 0.0f && s <= length)
                    ts.push_back(t);
            }
        // Each end sphere counts only beyond its end plane.
        if (sphereRoots(start, radius, origin, direction, t0, t1))
            for (const float t : {t0, t1})
                if (glm::dot(w + direction * t, u) <= 0.0f)
                    ts.push_back(t);
        if (sphereRoots(end, radius, origin, direction, t0, t1))
            for (const float t : {t0, t1})
                if (glm::dot(w + direction * t, u) >= length)
                    ts.push_back(t);
    } else if (sphereRoots(start, radius, origin, direction, t0, t1)) {
        ts = {t0, t1};
    }
    return spanHit(ts, origin, direction);
}

glm::vec3 intersectRayPlane(const glm::vec3 &planePoint, const glm::vec3 &normal,
                            const glm::vec3 &origin, const glm::vec3 &direction)
{
    const float den = glm::dot(normal, direction);
    if (std::abs(den) < 1e-6f)
        return origin;
    return origin + direction * (glm::dot(planePoint - origin, normal) / den);
}

std::vector<float> intersectRayCylinderRoots(const glm::vec3 &origin, const glm::vec3 &direction,
                                             const glm::vec3 &base, const glm::vec3 &axis,
                                             float radius)
{
    std::vector<float> out;
    const float height = glm::length(axis);
    if (!(height > 0.0f) || !(radius > 0.0f))
        return out;
    const glm::vec3 u = axis / height;
    const glm::vec3 w = origin - base;
    float t0 = 0;
    float t1 = 0;
    if (sideRoots(w, direction, u, radius, t0, t1))
        for (const float t : {t0, t1}) {
            const float s = glm::dot(w + direction * t, u);
            if (t >= 0.0f && s >= 0.0f && s <= height)
                out.push_back(t);
        }
    const float den = glm::dot(direction, u);
    if (std::abs(den) >= 1e-6f)
        for (const glm::vec3 &cap : {base, base + axis}) {
            const float t = glm::dot(cap - origin, u) / den;
            const glm::vec3 p = origin + direction * t;
            if (t >= 0.0f && glm::dot(p - cap, p - cap) <= radius * radius)
                out.push_back(t);
        }
    std::sort(out.begin(), out.end());
    return out;
}

void subtractDexelInterval(DexelColumn &column, const DexelColumn &cut, float z)
{
    if (column.count == 1 && cut.count == 1) {
        // Nearly every cut of a three-axis program: one piece of stock, one of the tool. The
        // same pieces as below, without the copies.
        const float lo = column.intervals[0][0];
        const float hi = column.intervals[0][1];
        const float c = z + cut.intervals[0][0];
        const float d = z + cut.intervals[0][1];
        if (hi < c || lo > d)
            return;
        if (lo < c && hi > d) {
            column.intervals[0][1] = c;
            column.intervals[1] = {d, hi};
            column.count = 2;
        } else if (lo < c) {
            column.intervals[0][1] = c;
        } else if (hi > d) {
            column.intervals[0][0] = d;
        } else {
            column.clear();
        }
        return;
    }
    // Each cut interval splits at most one piece in two: 12 + 12 pieces at most.
    using Pieces = std::array<std::array<float, 2>, 2 * kDexelSegments + 1>;
    Pieces pieces;
    Pieces next;
    std::size_t count = std::size_t(std::clamp(column.count, 0, kDexelSegments));
    std::copy_n(column.intervals.begin(), count, pieces.begin());
    for (int m = 0; m < std::min(cut.count, kDexelSegments); ++m) {
        const float c = z + cut.intervals[std::size_t(m)][0];
        const float d = z + cut.intervals[std::size_t(m)][1];
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const float lo = pieces[i][0];
            const float hi = pieces[i][1];
            if (hi < c || lo > d) {
                next[kept++] = {lo, hi};
                continue;
            }
            if (lo < c)
                next[kept++] = {lo, c};
            if (hi > d)
                next[kept++] = {d, hi};
        }
        pieces.swap(next);
        count = kept;
    }
    // Over capacity: close the narrowest gap, keeping material rather than losing a piece.
    while (count > std::size_t(kDexelSegments)) {
        std::size_t best = 0;
        float gap = std::numeric_limits<float>::infinity();
        for (std::size_t i = 0; i + 1 < count; ++i)
            if (pieces[i + 1][0] - pieces[i][1] < gap) {
                gap = pieces[i + 1][0] - pieces[i][1];
                best = i;
            }
        pieces[best][1] = pieces[best + 1][1];
        std::copy(pieces.begin() + std::ptrdiff_t(best) + 2, pieces.begin() + std::ptrdiff_t(count),
                  pieces.begin() + std::ptrdiff_t(best) + 1);
        --count;
    }
    column.clear();
    for (std::size_t i = 0; i < count; ++i)
        column.append(pieces[i][0], pieces[i][1]);
}

} // namespace DexelNS
