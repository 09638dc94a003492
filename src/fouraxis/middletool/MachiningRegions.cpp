/*
 * Groups passes into machining regions by growing each region from a long seed pass over relations
 * between neighbours. Pairwise tests come first: near passes with close directions join a
 * direction group and are related at once, while pairs across layers that turn further become
 * candidates. Candidates are judged against the finished groups, so that step must wait until all
 * pairs are seen, and only mutual best choices turn into relations. A breadth-first walk over the
 * relations then hands out the region and branch ids.
 */
#include "internal/MiddleRegionPartition.h"

#include "internal/PassGeometry.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <set>
#include <utility>

namespace fouraxis::middletool {

namespace {

// Two passes on adjacent layers whose turn is too large for one direction group but within the
// allowed maximum. A lower score is better.
struct CrossLayerCandidate
{
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    double angle = 0;
    double distance = 0;
    double score = 0;
};

// The layer range of one direction group. The reversed starting limits let the first pass set both
// ends.
struct DirectionGroupSpan
{
    std::int32_t spatial_region_id = -1;
    std::int32_t lowest = std::numeric_limits<std::int32_t>::max();
    std::int32_t highest = std::numeric_limits<std::int32_t>::min();
};

// The best link of a group toward one side. partner is the root index of the other group, while a
// and b are the passes to be joined, a lying in the lower group.
struct DirectionGroupLink
{
    std::uint64_t partner = 0;
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    double angle = 0;
    double distance = 0;
    double score = 0;
    bool set = false;
};

double angleBetween(const Point3d &u, const Point3d &v)
{
    const double d = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    // Rounding can push the dot product of unit vectors just past 1, where acos would give NaN.
    // The result is in radians, so the tolerances compared with it must be too.
    return std::acos(std::min(1.0, std::max(-1.0, d)));
}

Point3d normalisedOrX(const Point3d &v)
{
    const double n2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (n2 <= 1e-18)
        return {1, 0, 0};
    const double n = std::sqrt(n2);
    return {v[0] / n, v[1] / n, v[2] / n};
}

// The lower score wins and a tie goes to the smaller partner index, so the choice does not depend
// on the order in which links arrive.
void keepBetterLink(DirectionGroupLink &link, std::uint64_t partner, const CrossLayerCandidate &c)
{
    if (link.set && !(link.score > c.score) && !(link.score == c.score && partner < link.partner))
        return;
    link = {partner, c.a, c.b, c.angle, c.distance, c.score, true};
}

} // namespace

void assignMachiningRegions(std::vector<MiddleRegionPass> &passes, double localTolerance,
                            double maxTurn, double adjacencyDistance, bool linkAdjacentLayers,
                            MiddleRegionPlan &plan)
{
    const std::size_t n = passes.size();
    DisjointSets directions(n);
    std::vector<std::vector<std::size_t>> relations(n);
    std::vector<CrossLayerCandidate> candidates;

    // Indexing by spatial region and layer limits each pass to comparisons with its own layer and
    // the two beside it.
    std::map<std::pair<std::int32_t, std::int32_t>, std::vector<std::size_t>> listed;
    for (std::size_t k = 0; k < n; ++k)
        listed[{passes[k].spatial_region_id, passes[k].slice_layer}].push_back(k);

    for (std::size_t o = 0; o < n; ++o) {
        const MiddleRegionPass &O = passes[o];
        std::vector<std::size_t> gathered;
        const auto gather = [&](std::int32_t layer) {
            const auto it = listed.find({O.spatial_region_id, layer});
            if (it == listed.end())
                return;
            // Taking only higher indices visits each pair once, from its lower member.
            for (const std::size_t p : it->second)
                if (p > o)
                    gathered.push_back(p);
        };
        gather(O.slice_layer);
        if (linkAdjacentLayers) {
            // The two limit checks keep the layer number from overflowing.
            if (O.slice_layer != std::numeric_limits<std::int32_t>::min())
                gather(O.slice_layer - 1);
            if (O.slice_layer != std::numeric_limits<std::int32_t>::max())
                gather(O.slice_layer + 1);
        }
        // Index order makes unions and candidates independent of which layer was gathered first.
        std::sort(gathered.begin(), gathered.end());
        gathered.erase(std::unique(gathered.begin(), gathered.end()), gathered.end());
        for (const std::size_t p : gathered) {
            const MiddleRegionPass &P = passes[p];
            const std::int64_t d =
                std::llabs(std::int64_t(O.slice_layer) - std::int64_t(P.slice_layer));
            if (O.spatial_region_id != P.spatial_region_id || d > 1)
                continue;
            // Within a layer, passes must share a polygon and lie at most one offset level apart:
            // levels 2 and 3 qualify, 2 and 4 do not.
            const bool sameLayerNeighbour =
                d == 0 && O.polygon_id == P.polygon_id &&
                std::llabs(std::int64_t(O.offset_level) - std::int64_t(P.offset_level)) <= 1;
            if (!sameLayerNeighbour && !(d == 1 && linkAdjacentLayers))
                continue;
            const double angle = angleBetween(O.meanDirection, P.meanDirection);
            if (angle > maxTurn)
                continue;
            const double distance = passDistance(O, P, adjacencyDistance, d == 1);
            if (distance > adjacencyDistance)
                continue;
            if (angle <= localTolerance) {
                directions.unite(o, p);
                relations[o].push_back(p);
                relations[p].push_back(o);
            } else if (d == 1) {
                // The turn counts for up to 1 and the distance for up to 0.25. Half the allowed
                // turn at half the allowed distance scores 0.5 + 0.125 = 0.625. A pair on the same
                // layer with this much turn gets no relation.
                candidates.push_back(
                    {o, p, angle, distance, 0.25 * distance / adjacencyDistance + angle / maxTurn});
            }
        }
    }

    std::vector<DirectionGroupSpan> spans(n);
    for (std::size_t k = 0; k < n; ++k) {
        // Only the entries at group roots are filled. One region id per group is enough, since
        // passes of different spatial regions are never united.
        DirectionGroupSpan &span = spans[directions.find(k)];
        span.spatial_region_id = passes[k].spatial_region_id;
        span.lowest = std::min(span.lowest, passes[k].slice_layer);
        span.highest = std::max(span.highest, passes[k].slice_layer);
    }

    std::map<std::pair<std::uint64_t, std::uint64_t>, CrossLayerCandidate> best;
    for (CrossLayerCandidate c : candidates) {
        std::uint64_t ra = directions.find(c.a);
        std::uint64_t rb = directions.find(c.b);
        if (ra == rb || spans[ra].spatial_region_id != spans[rb].spatial_region_id)
            continue;
        // Puts the lower group first and swaps the passes with it, so that a still belongs to ra.
        if (spans[rb].lowest < spans[ra].lowest) {
            std::swap(ra, rb);
            std::swap(c.a, c.b);
        }
        // The upper group must begin on the layer right after the lower one ends: layers 3 to 5
        // link to 6 to 9, but 3 to 6 do not.
        if (std::int64_t(spans[ra].highest) + 1 != std::int64_t(spans[rb].lowest))
            continue;
        const auto key = std::make_pair(ra, rb);
        const auto found = best.find(key);
        if (found == best.end()) {
            best.emplace(key, c);
            continue;
        }
        CrossLayerCandidate &stored = found->second;
        if (stored.score > c.score ||
            (stored.score == c.score &&
             std::make_pair(c.a, c.b) < std::make_pair(stored.a, stored.b)))
            stored = c;
    }

    std::vector<DirectionGroupLink> outgoing(n);
    std::vector<DirectionGroupLink> incoming(n);
    for (const auto &[key, c] : best) {
        keepBetterLink(outgoing[key.first], key.second, c);
        keepBetterLink(incoming[key.second], key.first, c);
    }
    std::uint64_t links = 0;
    for (std::size_t ra = 0; ra < n; ++ra) {
        const DirectionGroupLink &out = outgoing[ra];
        if (!out.set)
            continue;
        // A link needs both groups to choose each other, which leaves a group at most one link
        // upward and one downward. If A prefers C but C prefers B, A gets no upward link.
        const DirectionGroupLink &in = incoming[out.partner];
        if (!in.set || in.partner != ra)
            continue;
        relations[out.a].push_back(out.b);
        relations[out.b].push_back(out.a);
        ++links;
    }
    plan.crossLayerLinkCount = links;
    // Sorted neighbours give the walk below a fixed order.
    for (auto &list : relations)
        std::sort(list.begin(), list.end());

    std::vector<std::size_t> order(n);
    for (std::size_t k = 0; k < n; ++k)
        order[k] = k;
    // The longest passes seed first, and pass_id settles equal lengths.
    std::sort(order.begin(), order.end(), [&passes](std::size_t a, std::size_t b) {
        if (passes[a].length != passes[b].length)
            return passes[a].length > passes[b].length;
        return passes[a].pass_id < passes[b].pass_id;
    });
    std::map<std::int32_t, std::int32_t> branchCounter;
    std::int32_t regions = 0;
    for (const std::size_t seed : order) {
        MiddleRegionPass &S = passes[seed];
        // -1 marks a pass as unassigned; one that arrives with any other id is passed over and
        // keeps it.
        if (S.machining_region_id != -1)
            continue;
        S.exit_branch_id = branchCounter[S.spatial_region_id]++;
        S.machining_region_id = regions++;
        // The floor lets a pass of zero length still contribute its direction to the mean.
        const double w = std::max(1e-9, S.length);
        Point3d accumulated{w * S.meanDirection[0], w * S.meanDirection[1], w * S.meanDirection[2]};
        // A region holds at most one pass for each pair of layer and offset level.
        std::set<std::pair<std::int32_t, std::int32_t>> taken{{S.slice_layer, S.offset_level}};
        std::deque<std::size_t> queue{seed};
        while (!queue.empty()) {
            const std::size_t x = queue.front();
            queue.pop_front();
            for (const std::size_t y : relations[x]) {
                MiddleRegionPass &Y = passes[y];
                if (Y.machining_region_id != -1 || taken.count({Y.slice_layer, Y.offset_level}))
                    continue;
                // The comparison is with the length-weighted mean of the region so far, not with
                // the neighbour, which stops a chain of small turns from drifting away. A refused
                // pass stays unassigned and may be reached again or seed its own region.
                if (angleBetween(Y.meanDirection, normalisedOrX(accumulated)) > maxTurn)
                    continue;
                Y.exit_branch_id = S.exit_branch_id;
                Y.machining_region_id = S.machining_region_id;
                const double wy = std::max(1e-9, Y.length);
                for (std::size_t c = 0; c < 3; ++c)
                    accumulated[c] += wy * Y.meanDirection[c];
                taken.insert({Y.slice_layer, Y.offset_level});
                queue.push_back(y);
            }
        }
    }
    plan.machiningRegionCount = std::uint64_t(regions);
}

} // namespace fouraxis::middletool
