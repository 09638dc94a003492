#include "DexelTools.h"

#include "internal/DexelFiles.h"

#include <glm/geometric.hpp>

#include <cstdio>
#include <cstring>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace DexelNS {
namespace {

constexpr const char kBadRadius[] = "Dexel tool radius must be positive";
constexpr const char kBadLength[] = "Dexel tool length must not be negative";
constexpr double kStep = double(kDexelCell);
constexpr double kRayTop = 1000.0;
constexpr float kDegrees = 0.017453292f;
// More spheres than this along one body is a length no G-code tool has.
constexpr std::size_t kMaxSpheres = 1u << 20;
constexpr const char kFootprintTooLarge[] = "Dexel tool footprint is too large";
// 4 million cells: a 100 mm wide body.
constexpr std::size_t kMaxFootprintCells = std::size_t(1) << 22;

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
    return quadraticRoots(glm::dot(dp, dp), 2.0f * glm::dot(dp, wp), glm::dot(wp, wp) - r * r,
                          t0, t1);
}

bool sphereRoots(const glm::vec3 &centre, float r, const glm::vec3 &o, const glm::vec3 &d,
                 float &t0, float &t1)
{
    const glm::vec3 oc = o - centre;
    return quadraticRoots(glm::dot(d, d), 2.0f * glm::dot(d, oc), glm::dot(oc, oc) - r * r, t0,
                          t1);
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
    const float a = angleDegrees * kDegrees;
    m_axis = {0.0, double(-std::sin(a)), double(std::cos(a))};
    if (angleDegrees != m_lastAngle)
        m_dirty = true;
    m_lastAngle = angleDegrees;
    return angleDegrees;
}

std::vector<std::array<double, 2>> Tool::spheres() const
{
    const double h = m_radius / 2.0;
    const double n = std::trunc(m_length / h);
    std::vector<std::array<double, 2>> out;
    for (std::size_t k = 0; double(k) < n && k < kMaxSpheres; ++k)
        out.push_back({double(k) * h, m_radius});
    return out;
}

ToolPyramid::ToolPyramid(double radius, double length, float topRadius)
    : Tool(2, radius, length), m_topRadius(topRadius)
{
    if (!(topRadius > 0.0f) || !std::isfinite(topRadius))
        throw std::invalid_argument(kBadRadius);
}

double ToolPyramid::reach() const
{
    return std::max(double(m_topRadius), radius());
}

std::vector<std::array<double, 2>> ToolPyramid::spheres() const
{
    std::vector<std::array<double, 2>> out;
    double d = 0.0;
    double rho = radius();
    const double len = length();
    // Both radii are positive, so d grows by at least half the smaller one per step.
    while (d < len && out.size() < kMaxSpheres) {
        const double centre = d;
        d += rho / 2.0;
        const double f = std::min(d / len, 1.0);
        rho = (1.0 - f) * radius() + double(m_topRadius) * f;
        out.push_back({centre, rho});
    }
    return out;
}

DexelColumn Tool::cellInterval(int x, int y, const std::vector<std::array<double, 2>> &body) const
{
    const double px = double(float(x) * kDexelCell);
    const double py = double(float(y) * kDexelCell);
    double bottom = 0.0;
    double top = 0.0;
    bool set = false;
    for (const auto &[along, rho] : body) {
        const double cx = along * m_axis[0];
        const double cy = along * m_axis[1];
        const double cz = along * m_axis[2];
        const double ox = px - cx;
        const double oy = py - cy;
        const double oz = kRayTop - cz;
        const double b = -2.0 * oz;
        const double disc = b * b - 4.0 * (ox * ox + oy * oy + oz * oz - rho * rho);
        if (!(disc > 0.0))
            continue;
        const double root = std::sqrt(disc);
        const double t0 = (-b - root) / 2.0;
        if (!(t0 > 0.0))
            continue;
        const double hitTop = (kRayTop - t0) / kStep;
        const double hitBottom = (kRayTop - (root - b) / 2.0) / kStep;
        top = set ? std::max(top, hitTop) : hitTop;
        bottom = set ? std::min(bottom, hitBottom) : hitBottom;
        set = true;
    }
    if (set && flatEnd() && px * px + py * py < m_radius * m_radius &&
        std::abs(m_axis[2]) >= 1e-6) {
        const double zp = -(px * m_axis[0] + py * m_axis[1]) / m_axis[2];
        bottom = std::max(zp / kStep, bottom);
    }
    DexelColumn cell;
    if (set && bottom < top)
        cell.append(float(bottom), float(top));
    return cell;
}

void Tool::buildFootprint()
{
    if (!m_dirty && !m_footprint.empty())
        return;
    const double ex = m_length * m_axis[0];
    const double ey = m_length * m_axis[1];
    const double r = reach();
    // Radius and length come from the program: a body wider than any G-code tool would
    // spend memory on cells nobody cuts with.
    if ((std::abs(ex) + 2 * r) / kStep * (std::abs(ey) + 2 * r) / kStep >
        double(kMaxFootprintCells))
        throw std::length_error(kFootprintTooLarge);
    minX = int(std::floor((std::min(ex, 0.0) - r) / kStep));
    maxX = int(std::ceil((std::max(ex, 0.0) + r) / kStep));
    minY = int(std::floor((std::min(ey, 0.0) - r) / kStep));
    maxY = int(std::ceil((std::max(ey, 0.0) + r) / kStep));
    m_footprint.clear();
    m_footprint.reserve(std::size_t(footprintWidth()) * std::size_t(footprintHeight()));
    const std::vector<std::array<double, 2>> body = spheres();
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x)
            m_footprint.push_back(cellInterval(x, y, body));
    m_dirty = false;
}

const DexelColumn *Tool::footprintCell(int x, int y) const
{
    if (x < minX || x > maxX || y < minY || y > maxY || m_footprint.empty())
        return nullptr;
    return &m_footprint[std::size_t(y - minY) * std::size_t(footprintWidth()) +
                        std::size_t(x - minX)];
}

void Tool::cut(CompressedVolume &volume, double px, double py, double pz) const
{
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
            // Floor: a footprint cell just left of the grid is off it, not in column 0.
            const double fx = std::floor(double(x) + px);
            const double fy = std::floor(double(y) + py);
            if (!(fx >= 0.0 && fy >= 0.0 && fx < double(volume.width) &&
                  fy < double(volume.height)))
                continue;
            DexelColumn *column = volume.column(int(fx), int(fy));
            if (column->count <= 0)
                continue;
            const DexelColumn *cell = footprintCell(x, y);
            if (cell && cell->count > 0)
                subtractDexelInterval(*column, *cell, float(pz));
        }
}

void Tool::cutAtPose(CompressedVolume &volume) const
{
    cut(volume, m_position[0], m_position[1], m_position[2]);
}

void Tool::cutAt(CompressedVolume &volume, float x, float y, float z) const
{
    cut(volume, double(x), double(y), double(z));
}

bool Tool::writeFootprintRaw(const QString &path, QString *error) const
{
    const QString file = path + QStringLiteral(".raw");
    std::printf("%s\nwidth:%d,height:%d\n", file.toLocal8Bit().constData(), footprintWidth(),
                footprintHeight());
    const std::vector<float> bottoms = footprintBottoms(m_footprint);
    return internal::writeOwnerFile(
        file,
        QByteArray(reinterpret_cast<const char *>(bottoms.data()),
                   int(bottoms.size() * sizeof(float))),
        error);
}

bool Tool::writeFootprintTga(const QString &path, QString *error) const
{
    const std::vector<float> bottoms = footprintBottoms(m_footprint);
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
