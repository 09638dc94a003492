// Contour regions and nested ring chains from the union's tree.

#include "ClipperHelper.h"

#include "Clipper.h"
#include "RegionOps.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Utility {

namespace {

using Node = const Clip::PolyPathD *;

// Returns false for an empty list or when the clipper reports failure; both callers then return an
// empty map. Winding matters: under NonZero a ring turned against the one around it cuts a hole (1
// - 1 = 0), while one turned the same way merges into it (1 + 1 = 2).
bool unionTree(const Polylines &contours, Clip::PolyTreeD &tree)
{
    if (contours.empty())
        return false;
    Clip::PathsD paths;
    for (const Polyline &p : contours)
        paths.push_back(polylineToPath(p));
    Clip::ClipperD clipper(4);
    clipper.AddSubject(paths);
    return clipper.Execute(Clip::ClipType::Union, Clip::FillRule::NonZero, tree);
}

// The node must be an outer ring. Its children are holes and their children islands, so recursing
// two levels down keeps that true. Storing the group before recursing puts a region ahead of those
// in its holes: outer A with hole H around island B gives {A, H}, then {B}.
void collectRegionRings(Node node, std::vector<std::vector<Node>> &groups)
{
    std::vector<Node> group{node};
    for (const auto &hole : *node)
        group.push_back(hole.get());
    groups.push_back(std::move(group));
    for (const auto &hole : *node)
        for (const auto &island : *hole)
            collectRegionRings(island.get(), groups);
}

// Returns the chain through node, innermost ring first, and appends only the side chains to
// chains; the caller must store the returned one. A node of area 100 with childless children of 30
// and 10 returns {30, 100} and leaves {10} as a side chain.
std::vector<Node> buildNestedChain(Node node, std::vector<std::vector<Node>> &chains)
{
    if (node->Count() == 0)
        return {node};
    std::size_t main = 0;
    double largest = -1.0;
    for (std::size_t i = 0; i < node->Count(); ++i) {
        const double area = polygonAbsArea(node->Child(i)->Polygon());
        if (area > largest) {
            largest = area;
            main = i;
        }
    }
    for (std::size_t i = 0; i < node->Count(); ++i)
        if (i != main)
            chains.push_back(buildNestedChain(node->Child(i), chains));
    std::vector<Node> chain = buildNestedChain(node->Child(main), chains);
    chain.push_back(node);
    return chain;
}

// The nodes point into the union's tree, which must outlive the record. largestNode stays null
// when no ring has an area above 0.
struct ChainRecord
{
    std::vector<Node> nodes;
    double maxArea = 0.0;
    double minArea = std::numeric_limits<double>::max();
    Node largestNode = nullptr;
    Node smallestNode = nullptr;
};

ChainRecord makeChainRecord(std::vector<Node> nodes)
{
    ChainRecord record;
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](Node a, Node b) { return nodeAbsArea(a) < nodeAbsArea(b); });
    for (Node n : nodes) {
        const double area = nodeAbsArea(n);
        if (area > record.maxArea) {
            record.maxArea = area;
            record.largestNode = n;
        }
        if (area < record.minArea) {
            record.minArea = area;
            record.smallestNode = n;
        }
    }
    record.nodes = std::move(nodes);
    return record;
}

// Chains run smallest ring first, so this is the gap from the end of one chain to the start of the
// next, and swapping the arguments can change it. A missing or empty ring counts as farthest away.
double linkDistance(const ChainRecord &from, const ChainRecord &to)
{
    if (!from.largestNode || !to.smallestNode || from.largestNode->Polygon().empty() ||
        to.smallestNode->Polygon().empty())
        return std::numeric_limits<double>::max();
    const Clip::PointD &a = from.largestNode->Polygon().back();
    const Clip::PointD &b = to.smallestNode->Polygon().front();
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Sorts by largest area; runs of equal areas are chained nearest start first.
void orderChainRecords(std::vector<ChainRecord> &records, bool ascending)
{
    std::stable_sort(records.begin(), records.end(),
                     [ascending](const ChainRecord &a, const ChainRecord &b) {
                         return ascending ? a.maxArea < b.maxArea : a.maxArea > b.maxArea;
                     });
    std::size_t begin = 0;
    while (begin < records.size()) {
        std::size_t end = begin + 1;
        // Only exactly equal areas form a run; nearly equal ones keep their order by area.
        while (end < records.size() && records[end].maxArea == records[begin].maxArea)
            ++end;
        if (end - begin >= 2) {
            std::vector<ChainRecord> run(std::make_move_iterator(records.begin() + static_cast<std::ptrdiff_t>(begin)),
                                         std::make_move_iterator(records.begin() + static_cast<std::ptrdiff_t>(end)));
            std::vector<ChainRecord> placed;
            const ChainRecord *reference = nullptr;
            // A later run is measured from the record before it, which is already in its final
            // place: with areas 1, 4, 9, 9 the first 9 is chosen by its distance from the 4. A run
            // at the front has no predecessor, so its first record stays first.
            if (begin > 0) {
                reference = &records[begin - 1];
            } else {
                placed.push_back(std::move(run.front()));
                run.erase(run.begin());
            }
            while (!run.empty()) {
                const ChainRecord &ref = reference ? *reference : placed.back();
                std::size_t best = 0;
                double bestDistance = linkDistance(ref, run[0]);
                for (std::size_t i = 1; i < run.size(); ++i) {
                    const double d = linkDistance(ref, run[i]);
                    if (d < bestDistance) {
                        bestDistance = d;
                        best = i;
                    }
                }
                placed.push_back(std::move(run[best]));
                run.erase(run.begin() + static_cast<std::ptrdiff_t>(best));
                // Cleared after the first pick, so later picks are measured from the record placed
                // last.
                reference = nullptr;
            }
            // The run was moved out earlier, so these slots hold emptied records until the ordered
            // ones return.
            std::move(placed.begin(), placed.end(), records.begin() + static_cast<std::ptrdiff_t>(begin));
        }
        begin = end;
    }
}

} // namespace

RingGroupMap ClipperHelper::unionToRegions(const Polylines &contours) const
{
    Clip::PolyTreeD tree;
    if (!unionTree(contours, tree))
        return {};
    std::vector<std::vector<Node>> groups;
    for (const auto &top : tree)
        collectRegionRings(top.get(), groups);
    // The points must be copied out while tree is alive, because the groups hold bare pointers
    // into it.
    RingGroupMap out;
    for (std::size_t i = 0; i < groups.size(); ++i)
        for (Node n : groups[i])
            out[static_cast<int>(i)].push_back(toPolyline(n->Polygon(), true));
    return out;
}

RingGroupMap ClipperHelper::unionToNestedChains(const Polylines &contours, bool ascending) const
{
    Clip::PolyTreeD tree;
    if (!unionTree(contours, tree))
        return {};
    std::vector<std::vector<Node>> chains;
    for (const auto &top : tree) {
        std::vector<Node> main = buildNestedChain(top.get(), chains);
        chains.push_back(std::move(main));
    }
    std::vector<ChainRecord> records;
    records.reserve(chains.size());
    for (std::vector<Node> &chain : chains)
        records.push_back(makeChainRecord(std::move(chain)));
    orderChainRecords(records, ascending);
    RingGroupMap out;
    // Keys follow the final order: chains with largest areas 10 and 100 get keys 0 and 1 when
    // ascending, 1 and 0 otherwise.
    for (std::size_t i = 0; i < records.size(); ++i)
        for (Node n : records[i].nodes)
            out[static_cast<int>(i)].push_back(toPolyline(n->Polygon(), true));
    return out;
}

} // namespace Utility
