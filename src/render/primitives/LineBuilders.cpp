#include "internal/LineBuilders.h"

#include "Geometry.h"

#include <geometry/ArcChords.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <utility>
#include <cstdint>

namespace {

// Splitting costs the square of the points in the worst case: the budget of
// point visits one simplification may spend.
constexpr long long kMaxSimplifySteps = 256LL * 1024 * 1024;

void fillLines(Geometry &g, const std::vector<glm::vec3> &positions)
{
    std::vector<std::uint32_t> indices(positions.size());
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<std::uint32_t>(i);
    g.position.setData(positions);
    g.normal.setData(std::vector<glm::vec3>(positions.size(), glm::vec3(0.0f, 1.0f, 0.0f)));
    g.uv.setData(std::vector<glm::vec2>(positions.size(), glm::vec2(0.0f)));
    g.indices.setData(indices);
    g.uploadBuffers(false, false);
}

} // namespace

int setArcLines(Geometry &geometry, const glm::vec2 &centre, float radius, float startAngle,
                float endAngle, float z)
{
    const float sweep = endAngle - startAngle;
    const int n = static_cast<int>(sweep * radius / 0.005f + 0.5f);
    if (n < 1)
        return 0;
    const float step = sweep / static_cast<float>(n);
    auto at = [&](float a) {
        return glm::vec3(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), z);
    };
    std::vector<glm::vec3> positions;
    positions.reserve(static_cast<std::size_t>(n) * 2);
    for (int i = 0; i < n; ++i) {
        positions.push_back(at(startAngle + static_cast<float>(i) * step));
        positions.push_back(at(startAngle + static_cast<float>(i + 1) * step));
    }
    fillLines(geometry, positions);
    return n;
}

std::vector<glm::vec3> simplifyPolyline(const std::vector<glm::vec3> &p, double tolerance)
{
    if (p.empty())
        return {};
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
        const double ax = p[s].x;
        const double ay = p[s].y;
        const double abx = static_cast<double>(p[e].x) - ax;
        const double aby = static_cast<double>(p[e].y) - ay;
        const double length2 = abx * abx + aby * aby;
        double worst = -1.0;
        std::size_t at = s;
        for (std::size_t i = s + 1; i < e; ++i) {
            // To the segment, not the line through it: a point beyond either
            // end is the tip of a line that runs out and back, and stays.
            const double px = p[i].x - ax;
            const double py = p[i].y - ay;
            const double t =
                length2 > 0.0 ? std::clamp((px * abx + py * aby) / length2, 0.0, 1.0) : 0.0;
            const double dx = px - t * abx;
            const double dy = py - t * aby;
            const double d = dx * dx + dy * dy;
            if (d > worst) {
                worst = d;
                at = i;
            }
        }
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

void setPolylineLines(Geometry &geometry, const std::vector<glm::vec2> &points, float z)
{
    if (points.empty())
        return;
    std::vector<glm::vec3> q;
    for (const glm::vec2 &p : points)
        if (q.empty() || p.x != q.back().x || p.y != q.back().y)
            q.emplace_back(p.x, p.y, 0.0f);
    // The points dropped lie no further from the line kept than a drawing's chords stray from
    // its curves: thinned by 0.01 mm, a drawing lost all the accuracy a cut may spend.
    const std::vector<glm::vec3> s = simplifyPolyline(q, kArcChordTolerance);
    std::vector<glm::vec3> ends;
    for (std::size_t i = 0; i < s.size(); ++i) {
        ends.push_back(s[i]);
        if (i > 0 && i + 1 < s.size())
            ends.push_back(s[i]);
    }
    const float d = glm::length(glm::vec2(s.back()) - glm::vec2(s.front()));
    if (d > 0.0f && d <= 0.001f) {
        ends.push_back(s.back());
        ends.push_back(s.front());
    }
    for (glm::vec3 &e : ends)
        e.z = z;
    fillLines(geometry, ends);
}

void setLinePoints(Geometry &geometry, const std::vector<glm::vec3> &points)
{
    fillLines(geometry, points);
}
