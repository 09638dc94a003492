/*
 * Derives a segment count from a curve's length and writes closed outlines as line pairs.
 * setCircle() stores the parameters and picks the count, rebuild() checks them, and
 * setEllipseOutline() fills the attributes. That last function serves any geometry and leaves the
 * draw mode alone, so the caller must have set it to lines.
 */
#include "CircleGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {
constexpr int kMaxSegments = 65536;
constexpr int kMinSegments = 12;
} // namespace

int circleSegmentCount(double length)
{
    if (!std::isfinite(length) || length <= 0.0)
        return 0;
    // A length of 0.5 gives 100 segments; 0.01 gives 2, raised to 12. Clamping happens in double,
    // before the conversion, so a huge length cannot overflow the int.
    const double n = std::ceil(length / 0.005);
    return static_cast<int>(std::clamp(n, static_cast<double>(kMinSegments),
                                       static_cast<double>(kMaxSegments)));
}

CircleGeometry::CircleGeometry(float x, float y, float r)
{
    drawMode = kDrawLines;
    setCircle(glm::vec2(x, y), r, 0.0f);
}

CircleGeometry::CircleGeometry(float r) : CircleGeometry(0.0f, 0.0f, r) {}

Geometry *CircleGeometry::clone() const
{
    auto *copy = new CircleGeometry(*this);
    copy->uploadBuffers(true, true);
    return copy;
}

void CircleGeometry::setCircle(const glm::vec2 &center, float r, float zValue)
{
    centerX = center.x;
    centerY = center.y;
    radius = r;
    z = zValue;
    segmentCount = circleSegmentCount(static_cast<double>(r) * 6.283185307179586);
    rebuild(segmentCount);
}

// Can be called alone to redraw the stored circle with another count. The parameters are public
// fields, so they are checked again here.
void CircleGeometry::rebuild(int n)
{
    if (!std::isfinite(centerX) || !std::isfinite(centerY) || !std::isfinite(z) ||
        !std::isfinite(radius) || radius <= 0.0f || n <= 0) {
        segmentCount = 0;
        clearAttributes();
        return;
    }
    // The count may have been limited on the way, so the returned one is kept.
    segmentCount = setEllipseOutline(*this, centerX, centerY, radius, radius, z, n);
}

int setEllipseOutline(Geometry &g, float cx, float cy, float rx, float ry, float z, int n)
{
    n = std::min(n, kMaxSegments);
    if (n < 13)
        n = kMinSegments;
    const auto step = static_cast<float>(6.283185307179586 / n);
    const auto point = [&](int i) {
        // The wrap makes the last segment end at point 0 itself; computing the angle for i = n
        // could leave a tiny gap.
        const float a = static_cast<float>(i % n) * step;
        return glm::vec3(cx + rx * std::cos(a), cy + ry * std::sin(a), z);
    };
    std::vector<glm::vec3> points;
    std::vector<std::uint32_t> order;
    points.reserve(static_cast<std::size_t>(n) * 2);
    for (int i = 0; i < n; ++i) {
        points.push_back(point(i));
        points.push_back(point(i + 1));
        order.push_back(static_cast<std::uint32_t>(2 * i));
        order.push_back(static_cast<std::uint32_t>(2 * i + 1));
    }
    g.position.setData(points);
    g.normal.setData(std::vector<glm::vec3>(points.size(), glm::vec3(0.0f, 1.0f, 0.0f)));
    g.uv.setData(std::vector<glm::vec2>(points.size(), glm::vec2(0.0f, 1.0f)));
    g.indices.setData(order);
    g.uploadBuffers(true, false);
    return n;
}
