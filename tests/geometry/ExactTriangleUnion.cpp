/*
 * Computes the union of triangles in exact arithmetic and reduces it to an area and the numbers of
 * outer rings and holes. Triangles are brought to one orientation, joined into a single polygon
 * set and read back as pieces with holes, whose areas are summed.
 */
#include "ExactTriangleUnion.h"

#include <CGAL/Boolean_set_operations_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_set_2.h>
#include <CGAL/Polygon_with_holes_2.h>

#include <iterator>
#include <vector>

namespace GeometryTest {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using Polygon = CGAL::Polygon_2<Kernel>;
using PolygonWithHoles = CGAL::Polygon_with_holes_2<Kernel>;

RegionSummary exactTriangleUnion(const std::vector<std::array<Clip::PointD, 3>> &triangles)
{
    std::vector<Polygon> polygons;
    polygons.reserve(triangles.size());
    for (const auto &t : triangles) {
        Polygon p;
        for (const Clip::PointD &q : t)
            p.push_back(Kernel::Point_2(q.x, q.y));
        const CGAL::Orientation turn = p.orientation();
        // A triangle without area is not a simple polygon, which the polygon set requires of its
        // input.
        if (turn == CGAL::COLLINEAR)
            continue;
        // The set expects outer boundaries counter-clockwise.
        if (turn == CGAL::CLOCKWISE)
            p.reverse_orientation();
        polygons.push_back(std::move(p));
    }
    CGAL::Polygon_set_2<Kernel> set;
    set.join(polygons.begin(), polygons.end());
    std::vector<PolygonWithHoles> pieces;
    set.polygons_with_holes(std::back_inserter(pieces));
    RegionSummary summary;
    // The sum stays in the exact number type and is rounded once, at the conversion to double.
    Kernel::FT area = 0;
    for (const PolygonWithHoles &piece : pieces) {
        area += piece.outer_boundary().area();
        ++summary.outers;
        for (auto hole = piece.holes_begin(); hole != piece.holes_end(); ++hole) {
            area += hole->area(); // clockwise: negative
            ++summary.holes;
        }
    }
    summary.area = CGAL::to_double(area);
    return summary;
}

} // namespace GeometryTest
