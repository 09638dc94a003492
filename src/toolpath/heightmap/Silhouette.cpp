/*
 * Builds the boundary of a part seen from above: the XY triangles are united, the outer loops
 * picked by the sign of their area, and each is offset by a distance that depends on the tool
 * side.
 */
#include "FBVH.h"

#include <geometry/ClipperHelper.h>
#include "path/OffsetRingWorkers.h"

#include <cmath>

namespace fbvh {

namespace {

// Positive for counterclockwise loops, negative for clockwise ones: a square of side 2 gives 4 or
// -4. A repeated closing point adds nothing.
double shoelaceArea(const Polyline &loop)
{
    if (loop.size() < 3)
        return 0.0;
    double twice = 0.0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const glm::dvec2 &a = loop[i];
        const glm::dvec2 &b = loop[(i + 1) % loop.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice * 0.5;
}

} // namespace

void FBVH::silhouetteBoundary(std::vector<FlaggedContour> &out,
                              const std::vector<glm::dvec2> &trianglesXY) const
{
    out.clear();
    double d = 0.0;
    // With a tool diameter of 6 and a boundaryOffset of 1, the sides 0, 1 and 2 give -2, 4 and 1.
    // Any other side leaves out empty.
    switch (toolSide) {
    case 0:
        d = double(boundaryOffset - 0.5f * toolDiameter);
        break;
    case 1:
        d = double(0.5f * toolDiameter + boundaryOffset);
        break;
    case 2:
        d = double(boundaryOffset);
        break;
    default:
        return;
    }
    Polylines faces;
    faces.reserve(trianglesXY.size() / 3);
    for (std::size_t i = 0; i + 2 < trianglesXY.size(); i += 3)
        faces.push_back({trianglesXY[i], trianglesXY[i + 1], trianglesXY[i + 2]});
    if (faces.empty())
        return;
    const Utility::ClipperHelper clipper;
    const Polylines loops = clipper.unionRegions(faces, int(faces.size()));
    toolpath::RingOffsetSettings settings;
    settings.ringCount = 1;
    settings.firstOffset = d;
    // Every outer loop: separate parts each keep their boundary. Holes seen from above are not
    // boundaries of the region to cover.
    for (const Polyline &loop : loops) {
        // Written as a negation so that an area that is not a number is skipped as well.
        if (!(shoelaceArea(loop) > 1e-30))
            continue;
        Polyline closed = loop;
        if (closed.front() != closed.back())
            closed.push_back(closed.front());
        Polylines auxiliary;
        toolpath::collectOffsetRings({FlaggedContour(closed)}, settings, auxiliary, out);
    }
}

} // namespace fbvh
