// The boundary a link between two rings of a chain must not cross, its edges in an R-tree.

#include "internal/RingLevels.h"

#include "SegmentCrossing.h"
#include "mesh/SideTask.h"

#include <boost/geometry/algorithms/disjoint.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/geometries/segment.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/geometry/strategies/disjoint.hpp>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace Utility::Internal {

// The crossing test has no tolerance: a link that meets an edge passes within rounding of it,
// well inside a micrometre, so each edge's box grown by that takes every edge it can meet.
constexpr double kLinkSlack = 1e-6;

struct RingLinkBoundary::Index
{
    using Point = boost::geometry::model::point<double, 2, boost::geometry::cs::cartesian>;
    using Box = boost::geometry::model::box<Point>;
    using Segment = boost::geometry::model::segment<Point>;
    using Entry = std::pair<Box, std::size_t>;
    struct Edge
    {
        Clip::PointD p, q;
    };
    // Indexed when a link is first tried: a level that files its rings without a link, as
    // a whole board's first level mostly does, never packs its hundreds of thousands of edges.
    Clip::PathsD rings;
    std::once_flag built;
    std::vector<Edge> edges;
    boost::geometry::index::rtree<Entry, boost::geometry::index::quadratic<16>> tree;
    void build();
};

// Dropped with the boundary: never started then when no worker has taken it.
struct RingLinkBoundary::Ahead
{
    geometry::SideTask<bool> task;
};

RingLinkBoundary::RingLinkBoundary() = default;
RingLinkBoundary::RingLinkBoundary(RingLinkBoundary &&) noexcept = default;
RingLinkBoundary &RingLinkBoundary::operator=(RingLinkBoundary &&) noexcept = default;
RingLinkBoundary::~RingLinkBoundary() = default;

RingLinkBoundary::RingLinkBoundary(Clip::PathsD rings) : index(std::make_shared<Index>())
{
    index->rings = std::move(rings);
}

void RingLinkBoundary::indexAhead()
{
    if (!index || ahead)
        return;
    ahead = std::make_shared<Ahead>();
    ahead->task = geometry::SideTask<bool>([index = index] {
        std::call_once(index->built, [&index] { index->build(); });
        return true;
    });
}

void RingLinkBoundary::Index::build()
{
    std::vector<Entry> entries;
    for (const Clip::PathD &ring : rings)
        for (std::size_t j = 0; j < ring.size(); ++j) {
            const Clip::PointD &p = ring[j];
            const Clip::PointD &q = ring[(j + 1) % ring.size()];
            // An edge with a coordinate that is not finite meets no link.
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(q.x) ||
                !std::isfinite(q.y))
                continue;
            const Point low(std::min(p.x, q.x) - kLinkSlack, std::min(p.y, q.y) - kLinkSlack);
            const Point high(std::max(p.x, q.x) + kLinkSlack, std::max(p.y, q.y) + kLinkSlack);
            entries.emplace_back(Box(low, high), edges.size());
            edges.push_back({p, q});
        }
    // Packed in one go: the boundary does not change while its levels are filed.
    tree = decltype(tree)(entries.begin(), entries.end());
    rings = Clip::PathsD();
}

// Links run across a board's region, often tens of millimetres: the index is asked along the
// link itself, not its box, which would hold hundreds of edges.
bool RingLinkBoundary::crossedBy(const Clip::PointD &from, const Clip::PointD &to) const
{
    if (!index)
        return false;
    std::call_once(index->built, [this] { index->build(); });
    const Index::Segment link(Index::Point(from.x, from.y), Index::Point(to.x, to.y));
    for (auto it = index->tree.qbegin(boost::geometry::index::intersects(link));
         it != index->tree.qend(); ++it) {
        const Index::Edge &e = index->edges[it->second];
        if (segmentMeetsEdge(from.x, from.y, to.x, to.y, e.p.x, e.p.y, e.q.x, e.q.y))
            return true;
    }
    return false;
}

} // namespace Utility::Internal
