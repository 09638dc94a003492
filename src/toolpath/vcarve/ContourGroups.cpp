/*
 * Sorts contours into outer shapes with their holes, and joins medial axis polylines into chains
 * put in a working order. For the chains, polyline ends closer than a tolerance merge into the
 * nodes of a graph whose edges are the polylines. Walks through this graph use each edge once and
 * run on through nodes where exactly two edge ends meet. The resulting chains are then turned and
 * sequenced so that the next one touches the current one where possible. Grids of tolerance-sized
 * cells keep the searches for nearby points local.
 */
#include "ContourGroups.h"

#include "internal/MedialGraph.h"
#include "../ToolpathError.h"

#include <geometry/Clipper.h>
#include <geometry/ContourTree.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>

namespace toolpath {

// Returns one group per outer contour: the outer first, then its holes in reversed point order.
// Paths with fewer than three points are dropped.
std::vector<Clip::PathsD> groupContours(const Clip::PathsD &contours)
{
    Clip::PathsD counterClockwise;
    counterClockwise.reserve(contours.size());
    for (const Clip::PathD &path : contours) {
        if (path.size() < 3)
            continue;
        // All contours enter the tree with the same orientation, so nesting alone decides which
        // are holes, not the winding they came with.
        counterClockwise.push_back(path);
        if (Clip::Area(path) < 0.0)
            std::reverse(counterClockwise.back().begin(), counterClockwise.back().end());
    }
    const geometry::ContourTree tree = geometry::ContourTree::build(counterClockwise);
    std::vector<Clip::PathsD> groups;
    for (const geometry::ContourNode *outer : tree.collect(1)) {
        Clip::PathsD group{outer->polygon};
        for (const auto &hole : outer->children)
            group.emplace_back(hole->polygon.rbegin(), hole->polygon.rend());
        groups.push_back(std::move(group));
    }
    // Orders groups by the first point of their outer contour: smaller x first, and for equal x
    // the larger y first. Groups that tie keep the order of the tree.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Clip::PathsD &a, const Clip::PathsD &b) {
                         const Clip::PointD &pa = a.front().front();
                         const Clip::PointD &pb = b.front().front();
                         return pa.x < pb.x || (pa.x == pb.x && pa.y > pb.y);
                     });
    return groups;
}

namespace vcarve {

// Rounds down rather than towards zero, so cells on both sides of the origin have equal size: with
// cell size 1, (2.5, -0.5) falls in cell (2, -1).
GridCell gridCell(double x, double y, double cellSize)
{
    // Beyond 2^62 cells the neighbour offsets could overflow.
    constexpr double kLimit = 4.6e18;
    const double cx = std::floor(x / cellSize);
    const double cy = std::floor(y / cellSize);
    // The negated comparisons also catch NaN, which must not reach the integer conversion below.
    if (!(std::abs(cx) < kLimit) || !(std::abs(cy) < kLimit))
        throw ToolpathArgumentError("medial point (" + std::to_string(x) + ", " +
                                    std::to_string(y) + ") is not finite or too far out");
    return {static_cast<std::int64_t>(cx), static_cast<std::int64_t>(cy)};
}

// Returns the first node found within the tolerance, not necessarily the nearest, and a node keeps
// the position of the point that created it. With tolerance 1, points at x = 0, 0.9 and 1.8 in
// that order give two nodes: 0.9 joins the first, but 1.8 is too far from 0. The result therefore
// depends on the order of the paths.
std::int32_t MedialGraph::findOrAddNode(const MedialPoint &point)
{
    const GridCell cell = gridCell(point.x, point.y, tolerance);
    // Cells are as wide as the tolerance, so a match can also lie in one of the eight neighbours.
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
        for (std::int64_t dy = -1; dy <= 1; ++dy) {
            const auto it = grid.find({cell.x + dx, cell.y + dy});
            if (it == grid.end())
                continue;
            for (const std::int32_t index : it->second) {
                const Node &node = nodes[static_cast<std::size_t>(index)];
                if (std::hypot(node.x - point.x, node.y - point.y) <= tolerance)
                    return index;
            }
        }
    }
    if (nodes.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw ToolpathArgumentError("medial axis has too many polyline ends");
    const auto index = static_cast<std::int32_t>(nodes.size());
    Node node;
    node.x = point.x;
    node.y = point.y;
    nodes.push_back(std::move(node));
    grid[cell].push_back(index);
    return index;
}

// The edges point into paths, which must stay alive and unmoved as long as the graph is used.
MedialGraph buildMedialGraph(const std::vector<MedialPath> &paths, const ChainOrderOptions &options)
{
    // Negated so that NaN fails too.
    if (!(options.node_merge_tolerance > 0.0))
        throw ToolpathArgumentError(VCarveMessages::kNodeMergeTolerance);
    MedialGraph graph;
    graph.tolerance = options.node_merge_tolerance;
    for (const MedialPath &path : paths) {
        if (path.size() < 2)
            continue;
        const std::int32_t a = graph.findOrAddNode(path.front());
        const std::int32_t b = graph.findOrAddNode(path.back());
        const auto index = static_cast<std::int32_t>(graph.edges.size());
        graph.edges.push_back({a, b, &path, false});
        // A path whose two ends merge into one node is listed there twice, so that node counts as
        // degree two and the path is walked as a loop.
        graph.nodes[static_cast<std::size_t>(a)].edges.push_back(index);
        graph.nodes[static_cast<std::size_t>(b)].edges.push_back(index);
    }
    return graph;
}

// Adds the edge's points in walking direction, entering at node. Once the chain has points, the
// first new one is left out, since it stands for the node the chain already ends at. A path stored
// as D, C and entered at C thus adds only D.
void appendEdgePoints(MedialChain &chain, const MedialGraph::Edge &edge, std::int32_t node)
{
    const MedialPath &path = *edge.path;
    const bool skipFirst = !chain.points.empty();
    if (edge.first == node)
        chain.points.insert(chain.points.end(), path.begin() + (skipFirst ? 1 : 0), path.end());
    else
        chain.points.insert(chain.points.end(), path.rbegin() + (skipFirst ? 1 : 0), path.rend());
}

// Follows unused edges from node, marking them used, until it comes to a node that is not of
// degree two or finds no unused edge. Starting with a used or negative edge gives an empty chain.
MedialChain walkChain(MedialGraph &graph, std::int32_t node, std::int32_t edge,
                      std::int64_t component)
{
    MedialChain chain;
    chain.component = component;
    while (edge >= 0) {
        MedialGraph::Edge &e = graph.edges[static_cast<std::size_t>(edge)];
        if (e.used)
            break;
        e.used = true;
        appendEdgePoints(chain, e, node);
        node = e.first == node ? e.second : e.first;
        const MedialGraph::Node &n = graph.nodes[static_cast<std::size_t>(node)];
        if (n.edges.size() != 2)
            break;
        // In a pure loop the walk returns to its start, finds both edges used and stops because
        // edge stays -1.
        edge = -1;
        for (const std::int32_t next : n.edges) {
            if (!graph.edges[static_cast<std::size_t>(next)].used) {
                edge = next;
                break;
            }
        }
    }
    if (chain.points.size() > 2) {
        const MedialPoint &a = chain.points.front();
        const MedialPoint &b = chain.points.back();
        // Far stricter than node merging needs to be: ends that share a node but differ by more
        // than 1e-9 leave the chain open.
        chain.closed = std::hypot(a.x - b.x, a.y - b.y) <= 1e-9;
    }
    return chain;
}

} // namespace vcarve

namespace {

double distance(const MedialPoint &a, const MedialPoint &b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool lexLess(const MedialPoint &a, const MedialPoint &b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// Splits the graph into connected components, numbered in order of their lowest node, and walks
// each until all its edges are used. The chains of one component stand together in the result.
std::vector<MedialChain> walkComponents(vcarve::MedialGraph &graph)
{
    std::vector<MedialChain> chains;
    std::int32_t components = 0;
    std::vector<std::int32_t> members;
    for (std::size_t seed = 0; seed < graph.nodes.size(); ++seed) {
        if (graph.nodes[seed].component >= 0)
            continue;
        const std::int32_t component = components++;
        members.assign(1, static_cast<std::int32_t>(seed));
        graph.nodes[seed].component = component;
        // Breadth-first search in which members is both queue and result. It grows during the
        // loop, so it is read by index and its size is checked anew each time.
        for (std::size_t head = 0; head < members.size(); ++head) {
            const auto &node = graph.nodes[static_cast<std::size_t>(members[head])];
            for (const std::int32_t e : node.edges) {
                const auto &edge = graph.edges[static_cast<std::size_t>(e)];
                const std::int32_t other = edge.first == members[head] ? edge.second : edge.first;
                auto &next = graph.nodes[static_cast<std::size_t>(other)];
                if (next.component < 0) {
                    next.component = component;
                    members.push_back(other);
                }
            }
        }
        // Junctions and free ends first; what is left are loops of degree-two nodes.
        for (const bool loops : {false, true}) {
            for (const std::int32_t index : members) {
                const std::size_t degree =
                    graph.nodes[static_cast<std::size_t>(index)].edges.size();
                if (loops ? degree < 1 : (degree == 2 || degree == 0))
                    continue;
                // The list is copied: a walk never adds edges, but it reads other nodes.
                const std::vector<std::int32_t> incident =
                    graph.nodes[static_cast<std::size_t>(index)].edges;
                for (const std::int32_t e : incident) {
                    // Tested afresh for each edge, because a walk that comes back to this node may
                    // have used a later one in the list.
                    if (!graph.edges[static_cast<std::size_t>(e)].used)
                        chains.push_back(vcarve::walkChain(graph, index, e, component));
                }
            }
        }
    }
    return chains;
}

void reverseChain(MedialChain &chain)
{
    std::reverse(chain.points.begin(), chain.points.end());
}

// Chain ends by grid cell of node_merge_tolerance, so the chains touching the current one are
// found without looking at the others.
class EndIndex
{
public:
    // Cells a hair wider than the reach, so that two points within reach never land two
    // cells apart through rounding of the division.
    EndIndex(const std::vector<MedialChain> &chains, double reach) : cellSize_(reach * (1.0 + 1e-9))
    {
        for (std::size_t i = 0; i < chains.size(); ++i) {
            if (chains[i].points.empty())
                continue;
            add(chains[i].points.front(), i);
            add(chains[i].points.back(), i);
        }
    }

    // Chains with an end within reach of point, appended unsorted and possibly twice.
    void near(const MedialPoint &point, double reach, std::vector<std::size_t> &out) const
    {
        const vcarve::GridCell cell = vcarve::gridCell(point.x, point.y, cellSize_);
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const auto it = cells_.find({cell.x + dx, cell.y + dy});
                if (it == cells_.end())
                    continue;
                for (const auto &[end, chain] : it->second) {
                    if (distance(end, point) <= reach)
                        out.push_back(chain);
                }
            }
        }
    }

private:
    void add(const MedialPoint &point, std::size_t chain)
    {
        cells_[vcarve::gridCell(point.x, point.y, cellSize_)].emplace_back(point, chain);
    }

    double cellSize_;
    std::unordered_map<vcarve::GridCell, std::vector<std::pair<MedialPoint, std::size_t>>,
                       vcarve::GridCellHash>
        cells_;
};

} // namespace

std::vector<MedialChain> orderChains(const std::vector<MedialPath> &paths,
                                     const ChainOrderOptions &options)
{
    validateChainOrderOptions(options);
    // The graph borrows paths only during this call; the chains carry their own points.
    vcarve::MedialGraph graph = vcarve::buildMedialGraph(paths, options);
    return vcarve::sequenceChains(walkComponents(graph), options);
}

namespace vcarve {

// Greedy ordering that begins at the lowest end point by x, then y. After that it takes a chain
// touching either end of the last placed one, or, if there is none, the unplaced chain with the
// lowest first point.
std::vector<MedialChain> sequenceChains(std::vector<MedialChain> chains,
                                        const ChainOrderOptions &options)
{
    const double tol = options.node_merge_tolerance;
    const double tie = options.ordering_distance_tolerance;
    for (MedialChain &chain : chains) {
        // Open chains are turned to run from the smaller radius to the larger. With ends of 3 and
        // 1 and a margin of 0.5 the chain is reversed; with 1.2 and 1 it is not.
        if (!chain.closed && chain.points.size() >= 2 &&
            chain.points.front().radius - chain.points.back().radius >
                options.radius_reverse_margin)
            reverseChain(chain);
    }
    // Empty chains cannot come out of a walk, which always takes at least one edge of two
    // points or more; they are kept out of the ordering all the same.
    std::vector<MedialChain> ordered;
    ordered.reserve(chains.size());
    std::size_t first = chains.size();
    bool firstAtEnd = false;
    for (std::size_t i = 0; i < chains.size(); ++i) {
        if (chains[i].points.empty())
            continue;
        // Both ends compete for the start. The comparison is strict, so the earlier chain wins a
        // tie, and within a chain its front.
        for (const bool atEnd : {false, true}) {
            const MedialPoint &p = atEnd ? chains[i].points.back() : chains[i].points.front();
            if (first == chains.size() || lexLess(p, firstAtEnd ? chains[first].points.back()
                                                                : chains[first].points.front())) {
                first = i;
                firstAtEnd = atEnd;
            }
        }
    }
    if (first == chains.size())
        return ordered;
    // Starting from the lowest end takes precedence over the radius direction chosen above.
    if (firstAtEnd)
        reverseChain(chains[first]);

    // Unplaced chains by first point for the fallback; the end index for the touching test.
    using FirstKey = std::tuple<double, double, std::size_t>;
    std::set<FirstKey> byFirst;
    for (std::size_t i = 0; i < chains.size(); ++i) {
        // The chain number in the key keeps chains with the same first point apart.
        if (i != first && !chains[i].points.empty())
            byFirst.emplace(chains[i].points.front().x, chains[i].points.front().y, i);
    }
    const EndIndex ends(chains, tol);
    std::vector<bool> placed(chains.size(), false);
    placed[first] = true;
    ordered.push_back(std::move(chains[first]));
    std::vector<std::size_t> candidates;
    // Each pass removes exactly one chain from byFirst, so the loop ends once every non-empty
    // chain is placed.
    while (!byFirst.empty()) {
        const MedialPoint last = ordered.back().points.back();
        const MedialPoint front = ordered.back().points.front();
        candidates.clear();
        ends.near(last, tol, candidates);
        // The front counts as well, so branches at the start of the chain just placed are taken
        // before jumping elsewhere.
        ends.near(front, tol, candidates);
        // List order decides among ties, as a scan over all chains would.
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

        std::size_t best = chains.size();
        bool bestAtEnd = false;
        double bestDistance = 0.0;
        for (const std::size_t c : candidates) {
            if (placed[c])
                continue;
            const MedialPoint &s = chains[c].points.front();
            const MedialPoint &e = chains[c].points.back();
            const bool sTouches = std::min(distance(s, last), distance(s, front)) <= tol;
            const bool eTouches = std::min(distance(e, last), distance(e, front)) <= tol;
            if (!sTouches && !eTouches)
                continue;
            const double inf = std::numeric_limits<double>::infinity();
            // An end that touches nothing gets an infinite distance, so the chain is entered at a
            // touching end. If both touch, the one nearer to last wins, and a tie goes to the
            // lower end by x, then y.
            const double dS = sTouches ? distance(last, s) : inf;
            const double dE = eTouches ? distance(last, e) : inf;
            const bool atEnd = dE < dS - tie || (std::abs(dE - dS) <= tie && lexLess(e, s));
            // Measured from last even when the contact is at front. After a chain from (0,0) to
            // (5,0), a candidate at (5,0) scores 0 and one at (0,0) scores 5, so continuing
            // forwards is preferred.
            const double v = distance(last, atEnd ? e : s);
            if (best == chains.size() || v < bestDistance - tie ||
                (std::abs(v - bestDistance) <= tie && lexLess(s, chains[best].points.front()))) {
                best = c;
                bestAtEnd = atEnd;
                bestDistance = v;
            }
        }
        if (best == chains.size()) {
            // This choice goes by coordinates, not by distance from the last chain, and keeps the
            // chain's current direction.
            best = std::get<2>(*byFirst.begin());
            bestAtEnd = false;
        }
        // Must come before the reversal and the move: the key was built from the present first
        // point, and a changed one would leave the entry in the set.
        byFirst.erase({chains[best].points.front().x, chains[best].points.front().y, best});
        placed[best] = true;
        if (bestAtEnd)
            reverseChain(chains[best]);
        ordered.push_back(std::move(chains[best]));
    }
    return ordered;
}

} // namespace vcarve

} // namespace toolpath
