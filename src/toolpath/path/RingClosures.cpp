#include "RingClosures.h"

#include "FilledRegions.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace toolpath {

namespace {

constexpr double kCoincidentSquared = 1e-16;
constexpr double kOnEdge = 1e-8;
constexpr double kGridCell = 0.001;

// NaN after every number, so that the order stays strict and weak.
bool lessNanLast(double a, double b)
{
    if (std::isnan(a))
        return false;
    return std::isnan(b) || a < b;
}

double gridCell(float v)
{
    return std::floor(double(v) / kGridCell);
}

} // namespace

Polyline ringToSegmentPairs(const Polyline &path)
{
    Polyline out;
    if (path.size() < 2)
        return out;
    out.reserve(2 * path.size());
    out.push_back(path.front());
    for (std::size_t i = 1; i < path.size(); ++i) {
        out.push_back(path[i]);
        out.push_back(path[i]);
    }
    out.push_back(path.back());
    return out;
}

Polyline closedRingToSegmentPairs(const Polyline &path)
{
    Polyline pairs = ringToSegmentPairs(path);
    if (!pairs.empty()) {
        const glm::dvec2 last = pairs.back();
        const glm::dvec2 first = pairs.front();
        pairs.push_back(last);
        pairs.push_back(first);
    }
    return pairs;
}

void orderRings(RingMap &rings, int orderMode, bool direction)
{
    const bool reversePoints = (!direction && orderMode == 0) || (direction && orderMode == 1);
    const bool reverseOrder = orderMode == 0;
    for (auto &entry : rings) {
        Polylines &list = entry.second;
        if (reversePoints)
            for (Polyline &ring : list)
                std::reverse(ring.begin(), ring.end());
        if (reverseOrder)
            std::reverse(list.begin(), list.end());
    }
}

std::vector<polygon> ringMapToPolygons(const RingMap &rings, std::vector<polygon> *innermost)
{
    if (innermost) {
        innermost->clear();
        if (!rings.empty()) {
            for (const Polyline &ring : rings.rbegin()->second) {
                if (ring.size() < 3)
                    continue;
                Polyline closed = ring;
                if (!(closed.back().x == closed.front().x && closed.back().y == closed.front().y))
                    closed.push_back(closed.front());
                innermost->emplace_back(closed);
            }
        }
    }
    std::vector<polygon> out;
    out.reserve(rings.size());
    for (const auto &entry : rings) {
        std::vector<glm::dvec2> points;
        for (const Polyline &ring : entry.second) {
            const Polyline pairs = closedRingToSegmentPairs(ring);
            points.insert(points.end(), pairs.begin(), pairs.end());
        }
        if (!points.empty())
            out.emplace_back(points);
    }
    return out;
}

namespace closures {

bool pointOnSegment(const glm::dvec2 &point, const glm::dvec2 &a, const glm::dvec2 &b)
{
    const glm::dvec2 e = b - a;
    const glm::dvec2 w = point - a;
    const double ee = glm::dot(e, e);
    if (ee <= kCoincidentSquared)
        return glm::dot(w, w) <= kCoincidentSquared;
    const double along = glm::dot(e, w);
    return std::fabs(e.x * w.y - e.y * w.x) <= kOnEdge && along >= -kOnEdge &&
           along <= ee + kOnEdge;
}

bool pointInPolygon(const glm::dvec2 &point, const std::vector<glm::dvec2> &polygon)
{
    const std::size_t n = polygon.size();
    if (n < 3)
        return false;
    bool inside = false;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::dvec2 &a = polygon[i == 0 ? n - 1 : i - 1];
        const glm::dvec2 &b = polygon[i];
        if (pointOnSegment(point, a, b))
            return true;
        // The two sides differ, so a.y != b.y and the division is safe.
        if ((point.y < b.y) != (point.y < a.y) &&
            point.x < (a.x - b.x) * (point.y - b.y) / (a.y - b.y) + b.x)
            inside = !inside;
    }
    return inside;
}

} // namespace closures

bool pointOrderWithTolerance(const glm::vec3 &a, const glm::vec3 &b)
{
    // Cells rather than a tolerance between the two points: two points within 0.001 of each
    // other may fall into neighbouring cells, but a tolerance is not transitive and would
    // make std::sort undefined.
    const double ax = gridCell(a.x);
    const double bx = gridCell(b.x);
    if (lessNanLast(ax, bx) || lessNanLast(bx, ax))
        return lessNanLast(ax, bx);
    const double ay = gridCell(a.y);
    const double by = gridCell(b.y);
    if (lessNanLast(ay, by) || lessNanLast(by, ay))
        return lessNanLast(ay, by);
    return lessNanLast(double(a.z), double(b.z));
}

bool RingAreaLess::operator()(const Polyline &a, const Polyline &b) const
{
    return std::fabs(polygonArea(a)) < std::fabs(polygonArea(b));
}

bool PointZyxLess::operator()(const glm::dvec3 &a, const glm::dvec3 &b) const
{
    if (a.z != b.z)
        return a.z < b.z;
    if (a.y != b.y)
        return a.y < b.y;
    return a.x < b.x;
}

bool segmentParameterPastStart(double t)
{
    return t >= 0.0 && t <= 1.0 && std::fabs(t) > 1e-5;
}

std::uint64_t fnv1a64(const void *data, std::size_t size)
{
    const auto *bytes = static_cast<const unsigned char *>(data);
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= bytes[i];
        h *= 1099511628211ull;
    }
    return h;
}

std::size_t IndexPairHash::operator()(const std::pair<std::uint64_t, std::uint64_t> &pair) const
{
    constexpr std::uint64_t kGolden = 2654435769ull;
    const std::uint64_t h1 = fnv1a64(&pair.first, sizeof pair.first);
    const std::uint64_t h2 = fnv1a64(&pair.second, sizeof pair.second);
    const std::uint64_t seed = h1 + kGolden;
    return std::size_t(seed ^ (h2 + kGolden + (seed << 6) + (seed >> 2)));
}

void handOverClosedPolyline(cavc::Path3d &source, std::vector<cavc::Path3d> &dest)
{
    if (source.size() < 3)
        return;
    source.vertices.pop_back();
    source.closed = true;
    dest.push_back(std::move(source));
    source = cavc::Path3d();
}

} // namespace toolpath
