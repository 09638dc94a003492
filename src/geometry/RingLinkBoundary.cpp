// The boundary a link between two rings of a chain must not cross, its edges in an R-tree.

#include "internal/RingLevels.h"

#include "SegmentCrossing.h"
#include "mesh/SharedEach.h"
#include "mesh/SideTask.h"
#include "mesh/ThreadPool.h"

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
    // One tree per strip across x: a board's boundary is packed on the workers, a strip each.
    std::vector<boost::geometry::index::rtree<Entry, boost::geometry::index::quadratic<16>>> trees;
    void build();
};

// Edges a strip's tree holds at least: packing fewer on a worker of their own saves nothing.
constexpr std::size_t kEdgesPerStrip = 16384;
constexpr std::size_t kMostStrips = 8;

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
    rings = Clip::PathsD();
    const std::size_t strips =
        std::clamp<std::size_t>(entries.size() / kEdgesPerStrip, 1, kMostStrips);
    // Packed in one go: the boundary does not change while its levels are filed.
    if (strips == 1) {
        trees.emplace_back(entries.begin(), entries.end());
        return;
    }
    // Each edge goes to the strip of its box's middle; a link asks every strip, so the strips
    // answer together what one tree of them all would.
    double low = entries.front().first.min_corner().get<0>(), high = low;
    const auto middle = [](const Entry &e) {
        return e.first.min_corner().get<0>() * 0.5 + e.first.max_corner().get<0>() * 0.5;
    };
    for (const Entry &e : entries) {
        low = std::min(low, middle(e));
        high = std::max(high, middle(e));
    }
    const double width = (high - low) / static_cast<double>(strips);
    const auto stripOf = [&](const Entry &e) {
        const double k = width > 0 ? std::floor((middle(e) - low) / width) : 0.0;
        return static_cast<std::size_t>(std::clamp(k, 0.0, static_cast<double>(strips - 1)));
    };
    std::vector<std::size_t> firsts(strips + 1, 0);
    for (const Entry &e : entries)
        ++firsts[stripOf(e) + 1];
    for (std::size_t k = 0; k < strips; ++k)
        firsts[k + 1] += firsts[k];
    std::vector<Entry> sorted(entries.size());
    std::vector<std::size_t> next(firsts.begin(), firsts.end() - 1);
    for (const Entry &e : entries)
        sorted[next[stripOf(e)]++] = e;
    entries = std::vector<Entry>();
    trees.resize(strips);
    geometry::SharedEach(geometry::ThreadPool::lasting(), strips, [&](std::size_t k) {
        trees[k] = std::remove_reference_t<decltype(trees[k])>(
            sorted.begin() + static_cast<std::ptrdiff_t>(firsts[k]),
            sorted.begin() + static_cast<std::ptrdiff_t>(firsts[k + 1]));
    }).finish(geometry::noCheck, 0.0, 0.0);
}

// Links run across a board's region, often tens of millimetres: the index is asked along the
// link itself, not its box, which would hold hundreds of edges.
bool RingLinkBoundary::crossedBy(const Clip::PointD &from, const Clip::PointD &to) const
{
    if (!index)
        return false;
    std::call_once(index->built, [this] { index->build(); });
    const Index::Segment link(Index::Point(from.x, from.y), Index::Point(to.x, to.y));
    // A strip beside the link's box is passed over before a query is made of it.
    const Index::Box reach(Index::Point(std::min(from.x, to.x), std::min(from.y, to.y)),
                           Index::Point(std::max(from.x, to.x), std::max(from.y, to.y)));
    for (const auto &tree : index->trees) {
        if (index->trees.size() > 1 && boost::geometry::disjoint(tree.bounds(), reach))
            continue;
        for (auto it = tree.qbegin(boost::geometry::index::intersects(link)); it != tree.qend();
             ++it) {
            const Index::Edge &e = index->edges[it->second];
            if (segmentMeetsEdge(from.x, from.y, to.x, to.y, e.p.x, e.p.y, e.q.x, e.q.y))
                return true;
        }
    }
    return false;
}

} // namespace Utility::Internal
