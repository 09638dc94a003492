/*
 * Builds rectangle outlines in the XY plane as separate line segments, with square corners, one
 * radius for all corners or a radius for each. Each constructor works around the origin, collects
 * point pairs in an OutlineBuilder and calls finish() last, which shifts the points into place and
 * uploads them. The constructor with a single radius stops before that when the radius gives a
 * negative segment count.
 */
#include "internal/RectGeometry.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace {

// Segments per quarter arc for a radius: about 0.005 drawing units each.
int quarterArcSegments(float radius)
{
    // Radius 1 gives about 1257 for the full circle and 314 for a quarter. A very small radius
    // truncates to 0 and a clearly negative one to a negative count, so callers have to handle
    // both.
    const float circumference = radius * 6.283185f / 0.005f + 0.5f;
    return static_cast<int>(static_cast<double>(circumference) * 0.25);
}

// Collects points in pairs, each pair being one line for kDrawLines. Neighbouring segments repeat
// their common point, so the point count is twice the segment count.
class OutlineBuilder
{
public:
    void segment(const glm::vec3 &a, const glm::vec3 &b)
    {
        points.push_back(a);
        points.push_back(b);
    }
    void arc(const glm::vec3 &centre, float r, float start, float end)
    {
        if (r <= 0.001f)
            return;
        // A radius just above the cutoff can still truncate to 0 segments; one straight chord then
        // stands in for the arc and step has no zero divisor.
        int n = quarterArcSegments(r);
        if (n <= 0)
            n = 1;
        const float step = (end - start) / static_cast<float>(n);
        for (int i = 0; i < n; ++i) {
            const float a0 = start + static_cast<float>(i) * step;
            const float a1 = start + static_cast<float>(i + 1) * step;
            segment(centre + glm::vec3(r * std::cos(a0), r * std::sin(a0), 0.0f),
                    centre + glm::vec3(r * std::cos(a1), r * std::sin(a1), 0.0f));
        }
    }
    void finish(Geometry &geometry, const glm::vec3 &offset)
    {
        std::vector<std::uint32_t> order(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            // The offset is added to the stored points themselves, so finish() may run only once
            // per builder.
            points[i] += offset;
            order[i] = static_cast<std::uint32_t>(i);
        }
        geometry.drawMode = kDrawLines;
        geometry.position.setData(points);
        // The normals and uvs are constant filler that keeps every attribute as long as the
        // position list.
        geometry.normal.setData(
            std::vector<glm::vec3>(points.size(), glm::vec3(1.0f, 0.0f, 0.0f)));
        geometry.uv.setData(std::vector<glm::vec2>(points.size(), glm::vec2(1.0f, 0.0f)));
        geometry.indices.setData(order);
        geometry.uploadBuffers(false, false);
    }

    std::vector<glm::vec3> points;
};

} // namespace

RectGeometry::RectGeometry(float x, float y, float w, float h) : width(w), height(h)
{
    const float hw = w / 2.0f, hh = h / 2.0f;
    OutlineBuilder b;
    b.segment({-hw, -hh, 0}, {hw, -hh, 0});
    b.segment({hw, -hh, 0}, {hw, hh, 0});
    b.segment({hw, hh, 0}, {-hw, hh, 0});
    b.segment({-hw, hh, 0}, {-hw, -hh, 0});
    b.finish(*this, {x, y, 0.0f});
}

RectGeometry::RectGeometry(float x, float y, float w, float h, float r)
    : width(w), height(h), cornerRadius(r)
{
    const float hw = w / 2.0f, hh = h / 2.0f;
    const int n = quarterArcSegments(r);
    cornerSegments = n;
    drawMode = kDrawLines;
    // Leaves the geometry without points, though drawMode and cornerSegments are already set.
    if (n < 0)
        return;
    // With n = 0 this division gives infinity, but theta is then never used because the arc loops
    // do not run, and just the four straight edges remain.
    const float theta = static_cast<float>(1.5707963 / n);
    OutlineBuilder b;
    const auto arc = [&](const glm::vec3 &c, auto point) {
        for (int i = 0; i < n; ++i)
            b.segment(c + point(static_cast<float>(i) * theta),
                      c + point(static_cast<float>(i + 1) * theta));
    };
    // The path runs clockwise from the lower left: up the left side, then arc and edge in turn. r
    // should not exceed half of either side, or the straight edges run backwards.
    b.segment({-hw, r - hh, 0}, {-hw, hh - r, 0});
    arc({r - hw, hh - r, 0},
        [r](float a) { return glm::vec3(-r * std::cos(a), r * std::sin(a), 0.0f); });
    b.segment({r - hw, hh, 0}, {hw - r, hh, 0});
    arc({hw - r, hh - r, 0},
        [r](float a) { return glm::vec3(r * std::sin(a), r * std::cos(a), 0.0f); });
    b.segment({hw, hh - r, 0}, {hw, r - hh, 0});
    arc({hw - r, r - hh, 0},
        [r](float a) { return glm::vec3(r * std::cos(a), -r * std::sin(a), 0.0f); });
    b.segment({hw - r, -hh, 0}, {r - hw, -hh, 0});
    arc({r - hw, r - hh, 0},
        [r](float a) { return glm::vec3(-r * std::sin(a), -r * std::cos(a), 0.0f); });
    // Rounding in sin and cos can leave the last arc a hair off the first point, so a tiny segment
    // closes the loop. The four edges ensure that points is not empty here.
    if (b.points.back() != b.points.front())
        b.segment(b.points.back(), b.points.front());
    b.finish(*this, {x, y, 0.0f});
}

RectGeometry::RectGeometry(float x, float y, float w, float h, float topLeft, float topRight,
                           float bottomRight, float bottomLeft)
    : width(w), height(h), cornerRadii{topLeft, topRight, bottomRight, bottomLeft}
{
    const float hw = w / 2.0f, hh = h / 2.0f;
    // The parameters run clockwise from the top left, but this path runs counter-clockwise from
    // the bottom left. centres, starts and ends use the same order, so all four arrays must change
    // together.
    const float radii[4] = {bottomLeft, bottomRight, topRight, topLeft};
    const glm::vec3 centres[4] = {{-hw + radii[0], -hh + radii[0], 0},
                                  {hw - radii[1], -hh + radii[1], 0},
                                  {hw - radii[2], hh - radii[2], 0},
                                  {-hw + radii[3], hh - radii[3], 0}};
    const float starts[4] = {3.1415925f, 4.712389f, 0.0f, 1.5707963f};
    const float ends[4] = {4.712389f, 6.2831855f, 1.5707963f, 3.1415925f};
    OutlineBuilder b;
    for (int k = 0; k < 4; ++k) {
        const float r = radii[k];
        // Edge k joins the end of arc k to the start of the next. For w = 10, h = 6, bottom left 1
        // and bottom right 2, it runs from (-4, -3) to (3, -3).
        const float next = radii[(k + 1) % 4];
        b.arc(centres[k], r, starts[k], ends[k]);
        glm::vec3 from, to;
        switch (k) {
        case 0:
            from = {-hw + r, -hh, 0};
            to = {hw - next, -hh, 0};
            break;
        case 1:
            from = {hw, -hh + r, 0};
            to = {hw, hh - next, 0};
            break;
        case 2:
            from = {hw - r, hh, 0};
            to = {-hw + next, hh, 0};
            break;
        default:
            from = {-hw, hh - r, 0};
            to = {-hw, -hh + next, 0};
            break;
        }
        // When two radii use up a whole side, nothing is left of the edge and no zero-length line
        // is added.
        if (glm::length(to - from) > 0.001f)
            b.segment(from, to);
    }
    b.finish(*this, {x, y, 0.0f});
}

RectGeometry::RectGeometry(float w, float h, bool centred) : width(w), height(h)
{
    const float hw = w / 2.0f, hh = h / 2.0f;
    OutlineBuilder b;
    b.segment({-hw, -hh, 0}, {-hw, hh, 0});
    b.segment({-hw, hh, 0}, {hw, hh, 0});
    b.segment({hw, hh, 0}, {hw, -hh, 0});
    b.segment({hw, -hh, 0}, {-hw, -hh, 0});
    // Not centred, the lower left corner lands on the origin: 10 by 4 covers 0..10 and 0..4.
    b.finish(*this, centred ? glm::vec3(0.0f) : glm::vec3(hw, hh, 0.0f));
}

Geometry *RectGeometry::clone() const
{
    auto *copy = new RectGeometry(*this);
    copy->uploadBuffers(true, true);
    return copy;
}
