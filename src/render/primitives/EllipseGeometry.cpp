#include "internal/EllipseGeometry.h"

#include "CircleGeometry.h"

#include <algorithm>
#include <cmath>

EllipseGeometry::EllipseGeometry(float x, float y, float rx, float ry)
{
    drawMode = kDrawLines;
    setEllipse(glm::vec2(x, y), rx, ry, 0.0f);
}

Geometry *EllipseGeometry::clone() const
{
    auto *copy = new EllipseGeometry(*this);
    copy->uploadBuffers(true, true);
    return copy;
}

void EllipseGeometry::setEllipse(const glm::vec2 &center, float rx, float ry, float zValue)
{
    centerX = center.x;
    centerY = center.y;
    radiusX = rx;
    radiusY = ry;
    z = zValue;
    segmentCount = circleSegmentCount((static_cast<double>(rx) + ry) * 3.141592653589793);
    rebuild(segmentCount);
}

void EllipseGeometry::rebuild(int n)
{
    if (!std::isfinite(centerX) || !std::isfinite(centerY) || !std::isfinite(z) ||
        !std::isfinite(radiusX) || !std::isfinite(radiusY) || radiusX <= 0.0f ||
        radiusY <= 0.0f || n < 1) {
        segmentCount = 0;
        clearAttributes();
        return;
    }
    n = std::min(n, 65536);
    if (n < 13)
        n = 12;
    segmentCount = n;
    const auto step = static_cast<float>(6.283185307179586 / n);
    const auto point = [&](int i) {
        const float a = static_cast<float>(i % n) * step;
        return glm::vec3(centerX + radiusX * std::cos(a), centerY + radiusY * std::sin(a), z);
    };
    std::vector<glm::vec3> points;
    std::vector<std::uint32_t> order;
    for (int i = 0; i < n; ++i) {
        points.push_back(point(i));
        points.push_back(point(i + 1));
        order.push_back(static_cast<std::uint32_t>(2 * i));
        order.push_back(static_cast<std::uint32_t>(2 * i + 1));
    }
    position.setData(points);
    normal.setData(std::vector<glm::vec3>(points.size(), glm::vec3(0.0f, 1.0f, 0.0f)));
    uv.setData(std::vector<glm::vec2>(points.size(), glm::vec2(0.0f, 1.0f)));
    indices.setData(order);
    uploadBuffers(true, false);
}
