#pragma once

// The closed outlines of a DXF drawing read without the program's importer: the ENTITIES
// section's LINE, ARC, CIRCLE, ELLIPSE and LWPOLYLINE entities, curves flattened to chords of
// at most kSagitta from the true curve, open pieces joined end to end into rings. What is
// machined is the even-odd fill of the rings, as nested outlines bound regions.

#include <support/BoostRegions.h>

#include <string>
#include <vector>

namespace camcheck {

namespace bg = boost::geometry;
namespace bgref = fenrik::test::bgref;
using Point = bgref::Point;
using Polygon = bgref::Polygon;
using Region = bgref::Region;
using Ring = Polygon::ring_type;
using Line = bgref::Line;

// Far below the 0.01 mm the checks allow.
constexpr double kSagitta = 1e-4;

struct Drawing
{
    std::vector<Ring> rings; // closed, each corrected to the polygon orientation
    struct Circle
    {
        double x, y, r;
    };
    std::vector<Circle> circles; // the CIRCLE entities again, for drilling and threads
};

// Empty when the file cannot be read; pieces that close no ring are left out.
Drawing readDrawing(const std::string &path);

using bgref::evenOddFill;

} // namespace camcheck
