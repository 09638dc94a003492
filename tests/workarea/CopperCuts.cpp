#include "CopperCuts.h"

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/envelope.hpp>
#include <boost/geometry/algorithms/within.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/segment.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <support/BoostDistance.h>

#include <algorithm>
#include <iterator>

namespace controllertest::coppercuts {

Result check(const std::vector<std::vector<glm::dvec2>> &rings, const std::vector<glm::vec3> &cuts,
             double reach)
{
    namespace bg = boost::geometry;
    namespace bgi = boost::geometry::index;
    using BPoint = bg::model::d2::point_xy<double>;
    using BPolygon = bg::model::polygon<BPoint>;
    using BSegment = bg::model::segment<BPoint>;
    Result out;
    if (rings.empty() || cuts.empty())
        return out;
    std::vector<BPolygon> loops;
    for (const std::vector<glm::dvec2> &points : rings) {
        BPolygon ring;
        for (const glm::dvec2 &p : points)
            ring.outer().emplace_back(p.x, p.y);
        bg::correct(ring);
        loops.push_back(ring);
    }
    // The board is the largest loop.
    std::swap(loops[0], *std::max_element(loops.begin(), loops.end(),
                                          [](const BPolygon &a, const BPolygon &b) {
                                              return bg::area(a) < bg::area(b);
                                          }));
    std::vector<BSegment> copperEdges;
    for (std::size_t k = 1; k < loops.size(); ++k) {
        const auto &ring = loops[k].outer();
        for (std::size_t i = 0; i + 1 < ring.size(); ++i)
            copperEdges.emplace_back(ring[i], ring[i + 1]);
    }
    const bgi::rtree<BSegment, bgi::quadratic<16>> copperTree(copperEdges);
    float lowest = cuts.front().z;
    for (const glm::vec3 &w : cuts)
        lowest = std::min(lowest, w.z);
    // The copper edges by rows 0.1 mm high: a ray along a row crosses only the edges in it.
    const auto board = bg::return_envelope<bg::model::box<BPoint>>(loops[0]);
    const double rowBottom = board.min_corner().y() - 1.0;
    const auto rowOf = [&](double y) { return std::size_t(std::max(0.0, (y - rowBottom) / 0.1)); };
    std::vector<std::vector<std::size_t>> rows(rowOf(board.max_corner().y() + 1.0) + 1);
    for (std::size_t e = 0; e < copperEdges.size(); ++e) {
        const double y0 = copperEdges[e].first.y();
        const double y1 = copperEdges[e].second.y();
        for (std::size_t r = rowOf(std::min(y0, y1));
             r <= std::min(rowOf(std::max(y0, y1)), rows.size() - 1); ++r)
            rows[r].push_back(e);
    }
    std::size_t &checked = out.checked, &offBoard = out.offBoard, &onCopper = out.onCopper;
    double &nearest = out.nearest;
    // Every 31st point (the rings' points lie micrometres apart). Once a point near the copper
    // is known, only edges within that distance or the bit's reach can make another nearer or
    // put it on copper, so a window of the edge tree that size answers exactly.
    for (std::size_t i = 0; i < cuts.size(); i += 31) {
        const glm::vec3 &w = cuts[i];
        if (w.z > lowest + 0.01f)
            continue;
        ++checked;
        const BPoint at(w.x, w.y);
        double gap = 1e9;
        if (nearest > 1.0) {
            std::vector<BSegment> near;
            copperTree.query(bgi::nearest(at, 1), std::back_inserter(near));
            if (!near.empty())
                gap = bg::distance(at, near.front());
        } else {
            gap = std::max(nearest, reach);
            const bg::model::box<BPoint> window(BPoint(at.x() - gap, at.y() - gap),
                                                BPoint(at.x() + gap, at.y() + gap));
            for (auto it = copperTree.qbegin(bgi::intersects(window)); it != copperTree.qend();
                 ++it)
                gap = std::min(gap, bg::distance(at, *it));
        }
        nearest = std::min(nearest, gap);
        if (!bg::within(at, loops[0]))
            ++offBoard;
        // In copper: an odd number of copper edges crossed by a ray to the right (even-odd, as
        // a copper loop's hole holds a point too), as Boost's within over the loops holding the
        // point answers; within walks a large pour's whole ring, the row only its crossings.
        bool inside = false;
        const std::size_t row = rowOf(at.y());
        if (row < rows.size())
            for (std::size_t e : rows[row]) {
                const BPoint &a = copperEdges[e].first;
                const BPoint &b = copperEdges[e].second;
                if ((a.y() > at.y()) != (b.y() > at.y()) &&
                    a.x() + (at.y() - a.y()) * (b.x() - a.x()) / (b.y() - a.y()) > at.x())
                    inside = !inside;
            }
        if (gap < reach || inside)
            ++onCopper;
    }
    return out;
}

} // namespace controllertest::coppercuts
