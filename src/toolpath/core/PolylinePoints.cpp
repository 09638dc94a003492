#include "internal/PolylinePoints.h"

#include "SegmentGeometry.h"

#include <geometry/ArcChords.h>

#include <cmath>

namespace cavc {

namespace {

// Arcs below this radius are too small to cut into chords; their start stands for them.
constexpr double kSmallestChordedRadius = 0.00500001;
// Bounds the points one arc may ask for (an arc of 100 m radius needs under 80 thousand).
constexpr long long kMostArcChords = 1LL << 20;

} // namespace

void appendSegmentPoints(const Path3d &path, std::size_t start, std::size_t end,
                         std::vector<glm::dvec2> &out)
{
    const PolylineVertex<double> &s = path[start];
    const PolylineVertex<double> &e = path[end];
    if (s.bulgeIsZero() || (std::abs(e.x - s.x) < kRealThreshold<double> &&
                            std::abs(e.y - s.y) < kRealThreshold<double>)) {
        // Straight segments have always kept only float positions.
        out.emplace_back(double(float(s.x)), double(float(s.y)));
        return;
    }
    const ArcRadiusAndCenter<double> arc = arcCenterAndRadius(s, e);
    out.emplace_back(s.x, s.y);
    if (!(arc.radius >= kSmallestChordedRadius))
        return;
    // The sweep from the bulge itself: it also holds for arcs over half a turn.
    const double sweep = 4.0 * std::atan(std::abs(s.bulge));
    const long long chords = arcChordCount(arc.radius, sweep, kArcChordTolerance, kMostArcChords);
    const double from = angleOf(arc.center, s.pos());
    const double step = (s.bulge < 0.0 ? -sweep : sweep) / double(chords);
    for (long long j = 1; j < chords; ++j)
        out.push_back(pointOnCircle(arc.radius, arc.center, from + double(j) * step));
}

std::vector<glm::dvec2> toPoints(const Path3d &path)
{
    std::vector<glm::dvec2> out;
    const std::size_t n = path.size();
    if (n < 2)
        return out;
    forEachSegment(path, [&](std::size_t i, std::size_t j) {
        appendSegmentPoints(path, i, j, out);
        return true;
    });
    if (!path.closed)
        out.push_back(path.lastVertex().pos());
    return out;
}

} // namespace cavc
