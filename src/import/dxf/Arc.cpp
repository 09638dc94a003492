#include "Arc.h"

#include "LineList.h"

#include <algorithm>
#include <cmath>

namespace dxfwrap {

long long arcSegmentCount(double length)
{
    const double n = length / 0.005 + 0.5;
    if (!std::isfinite(n) || n < 0.0)
        return 0;
    return n >= static_cast<double>(kMaxArcSegments) ? kMaxArcSegments : static_cast<long long>(n);
}

Arc::Arc(const Circle &circle, const glm::vec2 &startPoint, const glm::vec2 &endPoint,
         float startAngleRad, float endAngleRad, const std::string &layerName)
    : Circle(circle), start(startPoint), end(endPoint), startAngle(startAngleRad),
      endAngle(endAngleRad), sweep(endAngleRad - startAngleRad)
{
    const long long n = arcSegmentCount(static_cast<double>(sweep) * radius);
    points.push_back(start);
    if (n >= 3) {
        points.reserve(static_cast<std::size_t>(2 * n));
        const float step = sweep / static_cast<float>(n);
        for (long long i = 1; i < n; ++i) {
            const float a = static_cast<float>(i) * step + startAngle;
            const glm::vec2 p(center.x + radius * std::cos(a), center.y + radius * std::sin(a));
            points.push_back(p);
            points.push_back(p);
        }
    }
    points.push_back(end);
    if (ccw == 0)
        std::reverse(points.begin(), points.end());
    type = TypeArc;
    layer = layerName;
}

std::unique_ptr<Geometry2D> Arc::clone() const
{
    return std::make_unique<Arc>(*this);
}

bool Arc::join(Geometry2D *other)
{
    return joinPointList(points, layer, other);
}

void Arc::transform(const glm::mat2 &m, const glm::vec2 &t)
{
    center = m * center + t;
    start = m * start + t;
    end = m * end + t;
    for (glm::vec2 &p : points)
        p = m * p + t;
    const float det = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    if (det < 0.0f) {
        std::swap(start, end);
        std::reverse(points.begin(), points.end());
        ccw = ccw == 1 ? 0 : 1;
    }
    startAngle = std::atan2(start.y - center.y, start.x - center.x);
    endAngle = std::atan2(end.y - center.y, end.x - center.x);
    if (startAngle > endAngle)
        endAngle = static_cast<float>(static_cast<double>(endAngle) + 6.2831852);
    sweep = endAngle - startAngle;
}

} // namespace dxfwrap
