/*
 * Builds and reads flat move lists in which a pass has no marker of its own and simply begins
 * wherever a travel-kind point stands. appendPassPoints writes that convention and splitAtRapids
 * reads it back. The two height functions work from a footprint alone and keep no state.
 */
#include "PointClosures.h"

#include "internal/SupportPathError.h"

#include <cmath>

namespace toolpath {

void appendPoint(std::vector<ToolpathPoint> &points, double x, double y, double z,
                 std::int32_t kind)
{
    ToolpathPoint p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.kind = kind;
    points.push_back(p);
}

void appendPassPoints(std::vector<ToolpathPoint> &pass, const std::vector<glm::dvec2> &points,
                      double z)
{
    for (std::size_t i = 0; i < points.size(); ++i)
        appendPoint(pass, points[i].x, points[i].y, z, i == 0 ? kTravelMoveKind : kCutMoveKind);
}

void clearTrailingFields(std::vector<ToolpathPoint> &points)
{
    for (ToolpathPoint &p : points) {
        p.auxFlag = 0;
        p.auxValue = 0;
    }
}

Polylines splitAtRapids(const std::vector<ToolpathPoint> &points)
{
    Polylines out;
    Polyline current;
    for (const ToolpathPoint &p : points) {
        // The emptiness test keeps a leading rapid from emitting an empty polyline: kinds travel,
        // cut, travel give one line of two points and one of a single point.
        if (p.kind == kTravelMoveKind && !current.empty()) {
            out.push_back(std::move(current));
            // A moved-from vector has unspecified contents, so it is cleared before collecting the
            // next pass.
            current.clear();
        }
        current.emplace_back(p.x, p.y);
    }
    if (!current.empty())
        out.push_back(std::move(current));
    return out;
}

double profileHeight(const ObjectSupportFootprint &footprint, double centre, double halfLength,
                     double position)
{
    if (footprint.shape == kBoxFootprint)
        return footprint.topZ;
    // With topZ -2, bottomZ -6 and halfLength 4, a position 1 from the centre gives -2 - 1/4 * 4 =
    // -3. Nothing clamps the slope, so 6 from the centre gives -8.
    return footprint.topZ -
           std::fabs(position - centre) / halfLength * (footprint.topZ - footprint.bottomZ);
}

double checkedProfileHeight(const ObjectSupportFootprint &footprint, double centre,
                            double halfLength, double position)
{
    const double z = profileHeight(footprint, centre, halfLength, position);
    if (!std::isfinite(z))
        throwSupportPathError(kProfileHeightOverflow);
    return z;
}

} // namespace toolpath
