/*
 * Builds the point lists for milling internal and external threads, then turns lists of points
 * into rapid and feed moves. Both thread builders call appendThreadHelix for each radial layer and
 * add the approach and return points around it. threadMoves tells rapids from feeds by comparing z
 * with topZ exactly, so the builders copy helix.topZ into their top points unchanged.
 */
#include "ThreadPasses.h"

#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace toolpath {

void appendThreadHelix(std::vector<glm::dvec3> &points, const glm::dvec2 &centre, double radius,
                       const ThreadHelix &helix)
{
    const double span = helix.endDepth - helix.startDepth;
    // Pitch must not be 0. A depth span of 1 at pitch 0.8 gives 450 degrees, one and a quarter
    // turns.
    const double totalDegrees = span / helix.pitch * 360.0;
    const double sign = helix.leftHand ? -1.0 : 1.0;
    auto pointAt = [&](double degrees) {
        const double a = glm::radians(sign * degrees);
        // Degrees count from the bottom for either hand, so z climbs from -endDepth to
        // -startDepth; only the angle's sign changes, and both hands start at angle 0.
        return glm::dvec3(centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius,
                          helix.pitch / 360.0 * degrees - helix.endDepth);
    };
    // Whole degrees, then the exact top unless a whole degree already lies there.
    const double wholeDegrees = std::floor(totalDegrees + 1e-9);
    for (double m = 0.0; m <= wholeDegrees; m += 1.0)
        points.push_back(pointAt(std::min(m, totalDegrees)));
    if (totalDegrees - wholeDegrees > 1e-9)
        points.push_back(pointAt(totalDegrees));
}

std::vector<glm::dvec3> internalThreadPoints(const glm::dvec2 &centre, double finalRadius,
                                             const ThreadHelix &helix, bool withTop)
{
    const glm::dvec3 top(centre, helix.topZ);
    std::vector<glm::dvec3> points;
    if (withTop)
        points.push_back(top);
    // Declared outside the loop because it must still hold the final layer when the repeat is
    // appended; with 0 layers it stays empty and the repeat adds nothing.
    std::vector<glm::dvec3> layer;
    for (std::int32_t k = 1; k <= helix.layers; ++k) {
        layer.clear();
        layer.emplace_back(centre, -helix.endDepth);
        appendThreadHelix(layer, centre, finalRadius * k / helix.layers, helix);
        layer.emplace_back(centre, -helix.startDepth);
        layer.push_back(top);
        points.insert(points.end(), layer.begin(), layer.end());
    }
    if (helix.repeatLastLayer)
        points.insert(points.end(), layer.begin(), layer.end());
    return points;
}

std::vector<glm::dvec3> externalThreadPoints(const glm::dvec2 &centre, double startRadius,
                                             double finalRadius, const ThreadHelix &helix,
                                             bool withTop)
{
    const glm::dvec3 top(centre.x + startRadius, centre.y, helix.topZ);
    std::vector<glm::dvec3> points;
    if (withTop)
        points.push_back(top);
    // Leaves before the division by layers below and before points.back(), which needs at least
    // one point.
    if (helix.layers < 1)
        return points;
    const glm::dvec3 outsideTop(top.x, top.y, -helix.startDepth);
    const glm::dvec3 outsideBottom(top.x, top.y, -helix.endDepth);
    points.push_back(outsideBottom);
    // The repeat differs from the final layer in its lead-in: it begins at topZ, where the first
    // run ended, and comes down outside the boss before cutting.
    std::vector<glm::dvec3> last{top, outsideTop, outsideBottom};
    // From startRadius 10 to finalRadius 8.5 in 3 layers the step is 0.5, giving radii 9.5, 9 and
    // 8.5.
    const double step = (startRadius - finalRadius) / helix.layers;
    for (std::int32_t k = 1; k <= helix.layers; ++k) {
        const std::size_t first = points.size();
        appendThreadHelix(points, centre, startRadius - k * step, helix);
        if (k == helix.layers) {
            last.insert(last.end(), points.begin() + std::ptrdiff_t(first), points.end());
        } else {
            // Moves out to startRadius before going down, so the descent to the next layer stays
            // clear of the helix just cut.
            points.push_back(outsideTop);
            points.push_back(outsideBottom);
        }
    }
    const glm::dvec3 up(points.back().x, points.back().y, helix.topZ);
    points.push_back(up);
    last.push_back(up);
    if (helix.repeatLastLayer)
        points.insert(points.end(), last.begin(), last.end());
    return points;
}

double threadPointEstimate(const ThreadHelix &helix, std::size_t holes)
{
    // The 8 spare points cover the exact top and the approach and return points of a layer. Two
    // turns give 728; with 3 layers and a repeat the estimate is 4368 per hole, since the repeat
    // doubles all layers although only one is repeated.
    const double perHelix = (helix.endDepth - helix.startDepth) / helix.pitch * 360.0 + 8.0;
    return perHelix * std::max(helix.layers, 1) * (helix.repeatLastLayer ? 2.0 : 1.0) *
           double(std::max<std::size_t>(holes, 1));
}

std::vector<ToolpathPoint> threadMoves(const std::vector<std::vector<glm::dvec3>> &polylines,
                                       double topZ)
{
    auto rounded = [](const glm::dvec3 &p) {
        return glm::dvec3(std::round(p.x * 100.0), std::round(p.y * 100.0),
                          std::round(p.z * 100.0));
    };
    std::vector<ToolpathPoint> moves;
    for (std::size_t i = 0; i < polylines.size(); ++i) {
        const std::vector<glm::dvec3> &line = polylines[i];
        for (std::size_t k = 0; k < line.size(); ++k) {
            const glm::dvec3 &p = line[k];
            // 1.001 and 1.004 both round to 100, so the second goes; 1.004 and 1.006 round to 100
            // and 101, so both stay. The first point of each polyline is kept even if it repeats
            // the end of the one before.
            if (k > 0 && rounded(p) == rounded(line[k - 1]))
                continue;
            std::int32_t kind = p.z == topZ ? kTravelMoveKind : kCutMoveKind;
            // This test comes first, so a lone polyline is all rapids.
            if (i == 0)
                kind = kTravelMoveKind;
            else if (i + 1 == polylines.size())
                kind = kCutMoveKind;
            moves.push_back(toolpathPoint(p.x, p.y, p.z, kind));
        }
    }
    return moves;
}

void dropRepeatedRapids(std::vector<ToolpathPoint> &moves)
{
    std::vector<ToolpathPoint> kept;
    kept.reserve(moves.size());
    for (const ToolpathPoint &m : moves) {
        if (m.kind == kTravelMoveKind && !kept.empty() && kept.back().kind == kTravelMoveKind &&
            kept.back().x == m.x && kept.back().y == m.y && kept.back().z == m.z) {
            // Comparing with the last kept move shrinks a run of equal rapids to one entry, which
            // is the latest of them.
            kept.back() = m;
            continue;
        }
        kept.push_back(m);
    }
    moves = std::move(kept);
}

} // namespace toolpath
