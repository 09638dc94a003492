/*
 * Turns a 2D outline into vertex buffers for separate line segments. setPolyline() drops repeated
 * points, thins the rest with simplifyPolyline(), then writes each segment as its own pair of
 * vertices. The simplifier looks at x and y only, so the height is filled in afterwards.
 */
#include "LineGeometry.h"

#include <cmath>
#include <utility>

namespace {
constexpr long long kMaxSimplifySteps = 256LL * 1024 * 1024;
} // namespace

LineGeometry::LineGeometry()
{
    drawMode = kDrawLines;
}

Geometry *LineGeometry::clone() const
{
    auto *copy = new LineGeometry(*this);
    copy->uploadBuffers(true, true);
    return copy;
}

// Keeps the end points and splits each run at the point farthest from the line through its ends,
// until no point is farther than the tolerance.
std::vector<glm::vec3> simplifyPolyline(const std::vector<glm::vec3> &p, double tolerance)
{
    if (p.empty())
        return {};
    // A lone point is doubled so callers still get a start and an end.
    if (p.size() == 1)
        return {p[0], p[0]};
    const double limit = tolerance * tolerance;
    std::vector<char> keep(p.size(), 0);
    keep.front() = keep.back() = 1;
    // An explicit stack: a long polyline would recurse as deep as it is long.
    std::vector<std::pair<std::size_t, std::size_t>> runs{{0, p.size() - 1}};
    // Splitting costs the square of the points in the worst case; past the
    // budget the remaining runs keep every point, which keeps the shape.
    long long budget = kMaxSimplifySteps;
    while (!runs.empty()) {
        const auto [s, e] = runs.back();
        runs.pop_back();
        budget -= static_cast<long long>(e - s);
        if (budget < 0) {
            for (std::size_t i = s + 1; i < e; ++i)
                keep[i] = 1;
            continue;
        }
        const glm::vec3 &a = p[s];
        const glm::vec3 &b = p[e];
        double worst = -1.0;
        std::size_t at = s;
        // A vertical line has no finite slope, so the distance is then taken along x alone.
        const bool vertical = std::fabs(a.x - b.x) < 1e-7f;
        const float k = vertical ? 0.0f : (a.y - b.y) / (a.x - b.x);
        const double c = static_cast<double>(a.y) - static_cast<double>(k) * a.x;
        for (std::size_t i = s + 1; i < e; ++i) {
            double d = 0.0;
            if (vertical) {
                d = static_cast<double>(p[i].x - a.x) * static_cast<double>(p[i].x - a.x);
            } else {
                const double v = static_cast<double>(k) * p[i].x - p[i].y + c;
                // Squared distance to y = kx + c, which avoids a root. With ends (0,0) and (10,0),
                // the point (5,0.02) gives 0.0004; at tolerance 0.01 the limit is 0.0001, so it is
                // kept.
                d = v * v / (static_cast<double>(k) * k + 1.0);
            }
            if (d > worst) {
                worst = d;
                at = i;
            }
        }
        // A run without inner points leaves worst at -1 and ends here. Otherwise both halves share
        // the split point.
        if (at > s && worst > limit) {
            keep[at] = 1;
            runs.emplace_back(s, at);
            runs.emplace_back(at, e);
        }
    }
    std::vector<glm::vec3> out;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (keep[i])
            out.push_back(p[i]);
    }
    return out;
}

void LineGeometry::setPolyline(const std::vector<glm::vec2> &points, float zValue)
{
    if (points.empty())
        return;
    std::vector<glm::vec3> q;
    q.reserve(points.size());
    for (const glm::vec2 &pt : points) {
        // Only neighbours are compared, so a closed outline keeps its last point equal to its
        // first.
        if (q.empty() || pt.x != q.back().x || pt.y != q.back().y)
            q.emplace_back(pt.x, pt.y, 0.0f);
    }
    const std::vector<glm::vec3> s = simplifyPolyline(q, 0.01);
    std::vector<glm::vec3> ends;
    ends.reserve(s.size() * 2 + 2);
    ends.push_back(s.front());
    // Inner points end one segment and start the next: A, B, C becomes A, B, B, C.
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        ends.push_back(s[i]);
        ends.push_back(s[i]);
    }
    ends.push_back(s.back());
    const float gap = std::hypot(s.back().x - s.front().x, s.back().y - s.front().y);
    // Ends that nearly meet are joined by one more segment; a gap of exactly zero is already
    // closed.
    if (gap > 0.0f && gap <= 0.001f) {
        ends.push_back(s.back());
        ends.push_back(s.front());
    }
    std::vector<std::uint32_t> order(ends.size());
    for (std::size_t i = 0; i < ends.size(); ++i) {
        ends[i].z = zValue;
        order[i] = static_cast<std::uint32_t>(i);
    }
    position.setData(ends);
    normal.setData(std::vector<glm::vec3>(ends.size(), glm::vec3(0.0f, 1.0f, 0.0f)));
    uv.setData(std::vector<glm::vec2>(ends.size(), glm::vec2(0.0f)));
    indices.setData(order);
    uploadBuffers(false, false);
}
