#pragma once

// Small operations on the point lists of the pass and support code: appending a move,
// clearing the fields the support code leaves zero, cutting a list at its rapid moves, and
// the height profile that lifts the tool over a box or triangle support.

#include "PathHelper.h"

#include <geometry/Polyline.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace toolpath {

enum FootprintShape : std::int32_t
{
    kBoxFootprint = 0,      // flat top at topZ
    kTriangleFootprint = 1, // topZ over the centre falling to bottomZ at both ends
};

// The view of one box or triangle support that the profile routines read. Millimetres;
// heights are Z (negative below the stock top).
struct ObjectSupportFootprint
{
    double x = 0.0;
    double y = 0.0;
    double length = 0.0;
    double topZ = 0.0;
    double bottomZ = 0.0;
    std::int32_t shape = kBoxFootprint;
    // Extent across the path: a pass whose nearest point lies farther than half of it from
    // (x, y) passes beside the support and is not raised. Unbounded unless the support says.
    double width = std::numeric_limits<double>::infinity();
};

// One stretch [first, last] of a point list that supports are applied to; cyclic when it is a
// closed lap whose last point repeats the first.
struct PassRange
{
    std::int32_t first = 0;
    std::int32_t last = 0;
    bool cyclic = false;
};

// Appends a point at (x, y, z) with the move kind; every further field zero.
void appendPoint(std::vector<ToolpathPoint> &points, double x, double y, double z,
                 std::int32_t kind);
// Appends the points as one pass at z: a rapid to the first, feeds along the rest.
void appendPassPoints(std::vector<ToolpathPoint> &pass, const std::vector<glm::dvec2> &points,
                      double z);
// Zeroes the flag byte and the trailing integer of every point; positions, kinds and the
// carried value stay.
void clearTrailingFields(std::vector<ToolpathPoint> &points);
// The x, y of the points as polylines, a new one started at every rapid point: no polyline is
// empty, and one rapid after another gives a one-point polyline.
Polylines splitAtRapids(const std::vector<ToolpathPoint> &points);

// Height of the footprint's profile at position (arc length along the path) for a footprint
// centred at centre with half length halfLength > 0: topZ for a box, for a triangle (or any
// other shape code) falling linearly from topZ at the centre to bottomZ at halfLength away
// (and on beyond it). Whatever the arithmetic gives, infinities and NaN included.
double profileHeight(const ObjectSupportFootprint &footprint, double centre, double halfLength,
                     double position);
// The same; a height that is not finite throws the support path error "profile height
// overflow" (ToolpathError).
double checkedProfileHeight(const ObjectSupportFootprint &footprint, double centre,
                            double halfLength, double position);

} // namespace toolpath
