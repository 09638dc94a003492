/*
 * Samples a circular arc into line segments stored as pairs of end points, and keeps those points
 * in step with the arc's angles when it is moved. The constructor gets its chord count from
 * arcSegmentCount(), which fixes tolerance and cap for circles too.
 */
#include "internal/Arc.h"

#include "internal/LineList.h"

#include <geometry/ArcChords.h>

#include <algorithm>
#include <cmath>

namespace dxfwrap {

long long arcSegmentCount(double radius, double sweep)
{
    return arcChordCount(radius, sweep, kArcChordTolerance, kMaxArcSegments);
}

int circleSegmentCount(double radius)
{
    // At least 12 chords, so a tiny circle still looks round: 5 becomes 12, 40 stays 40. A count
    // of zero or less gives 0.
    const long long n = arcSegmentCount(radius, 6.283185307179586);
    return n > 0 ? static_cast<int>(std::max(12LL, n)) : 0;
}

Arc::Arc(const Circle &circle, const glm::vec2 &startPoint, const glm::vec2 &endPoint,
         double startAngleRad, double endAngleRad, const std::string &layerName)
    : Circle(circle), start(startPoint), end(endPoint), startAngle(startAngleRad),
      endAngle(endAngleRad), sweep(endAngleRad - startAngleRad)
{
    const long long n = arcSegmentCount(static_cast<double>(radius), sweep);
    points.push_back(start);
    // Inner points go in twice, as the end of one segment and the start of the next: n = 4 gives 8
    // points. The given start and end are stored exactly, not recomputed from the angles.
    if (n >= 2) {
        points.reserve(static_cast<std::size_t>(2 * n));
        const double step = sweep / static_cast<double>(n);
        const double cx = center.x;
        const double cy = center.y;
        const double r = radius;
        for (long long i = 1; i < n; ++i) {
            const double a = static_cast<double>(i) * step + startAngle;
            const glm::vec2 p(cx + r * std::cos(a), cy + r * std::sin(a));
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
    // Rotations and mirrors keep the sweep; taken again from the moved end
    // points, a nearly full turn would shrink to nothing.
    startAngle = std::atan2(static_cast<double>(start.y) - center.y,
                            static_cast<double>(start.x) - center.x);
    // endAngle may therefore exceed pi, although atan2 never does.
    endAngle = startAngle + sweep;
}

} // namespace dxfwrap
