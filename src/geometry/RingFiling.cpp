// The filing of a level's ring into the chain whose last ring holds it or lies in it.

#include "internal/RingLevels.h"

#include "ClipperHelper.h"
#include "Clipper.h"
#include "GeometryError.h"
#include "internal/IndexedRing.h"

#include <algorithm>
#include <cmath>

namespace Utility::Internal {

// Whether inner's box stands out of outer's by clearly more than rounding: a vertex that far
// beside every vertex of outer is outside it whichever way the point test casts its ray, so
// such rings do not nest. A hair's breadth is left to the vertex test.
static bool standsOut(const RingBox &outer, const RingBox &inner)
{
    if (!outer.finite || !inner.finite)
        return false;
    const double scale =
        std::max({std::fabs(outer.minX), std::fabs(outer.maxX), std::fabs(outer.minY),
                  std::fabs(outer.maxY), std::fabs(inner.minX), std::fabs(inner.maxX),
                  std::fabs(inner.minY), std::fabs(inner.maxY)});
    const double margin = 1e-9 * (1.0 + scale);
    return inner.minX < outer.minX - margin || inner.maxX > outer.maxX + margin ||
           inner.minY < outer.minY - margin || inner.maxY > outer.maxY + margin;
}

// A ring inside another has every vertex inside it, so one vertex that answers otherwise rules
// the pair out before the whole relation sorts both rings. That vertex is asked just as the
// relation asks all of them, and a point's answer there does not depend on the other points:
// no pair the relation would nest is passed over. Rings with points that are not finite are
// answered point by point there, so they are left to the relation.
static bool mayHold(const Clip::PathD &outer, const Clip::PathD &inner, bool innerFinite,
                    const IndexedRing *outerIndex = nullptr)
{
    if (!innerFinite)
        return true;
    const Clip::PointInPolygonResult answer =
        outerIndex ? outerIndex->answerFor(outer, inner.front())
                   : Clip::PointsInPolygon(Clip::PathD{inner.front()}, outer).front();
    return answer == Clip::PointInPolygonResult::IsInside;
}

// Rings this long are indexed once asked about a second time.
constexpr std::size_t kIndexedRing = 256;

// The index of chain j's last ring when it is worth one: long, finite and asked before.
static const IndexedRing *lastRingIndex(RingAttachBoxes &boxes, std::size_t j,
                                        const Clip::PathD &last)
{
    RingAttachBoxes::Asked &asked = boxes.asked[j];
    if (!asked.index && last.size() >= kIndexedRing && boxes.lastRings[j].finite &&
        ++asked.times >= 2)
        asked.index = std::make_shared<const IndexedRing>(last, boxes.lastRings[j]);
    return asked.index.get();
}

Clip::PointD attachRing(const ClipperHelper &helper, Clip::PathD ring, PathRelation relation,
                        std::vector<Clip::PathsD> &chains, const RingLinkBoundary &boundary,
                        const glm::vec2 *seed, RingAttachBoxes &boxes)
{
    if (ring.empty())
        throw GeometryError("ring filing: a ring without points");
    if (boxes.lastRings.size() != chains.size() || boxes.asked.size() != chains.size()) {
        boxes.lastRings.clear();
        for (const Clip::PathsD &chain : chains)
            boxes.lastRings.push_back(ringBox(chain.back()));
        boxes.asked.assign(chains.size(), {});
    }
    const RingBox own = ringBox(ring);
    for (std::size_t j = chains.size(); j-- > 0;) {
        // Apart boxes are apart rings, never nested ones.
        const RingBox &lastBox = boxes.lastRings[j];
        if (boxesApart(lastBox, own))
            continue;
        const Clip::PathD &last = chains[j].back();
        if (relation == PathRelation::SecondInside && standsOut(lastBox, own))
            continue;
        if (relation == PathRelation::FirstInside && standsOut(own, lastBox))
            continue;
        // The index answers as the plain walks do, for rings of finite points.
        const IndexedRing *index = own.finite ? lastRingIndex(boxes, j, last) : nullptr;
        if (relation == PathRelation::SecondInside && !mayHold(last, ring, own.finite, index))
            continue;
        if (relation == PathRelation::FirstInside && !mayHold(ring, last, lastBox.finite))
            continue;
        if ((index ? index->relationTo(last, ring, own) : helper.pathRelation(last, ring)) !=
            relation)
            continue;
        const Clip::PointD from = last.front();
        helper.startAtNearestPoint(ring, from.x, from.y);
        const Clip::PointD start = ring.front();
        if (boundary.crossedBy(from, start)) {
            chains.push_back({std::move(ring)});
            boxes.lastRings.push_back(own);
            boxes.asked.emplace_back();
        } else {
            chains[j].push_back(std::move(ring));
            boxes.lastRings[j] = own;
            boxes.asked[j] = {};
        }
        return start;
    }
    if (seed && chains.empty())
        helper.startAtNearestPoint(ring, static_cast<double>(seed->x),
                                   static_cast<double>(seed->y));
    const Clip::PointD start = ring.front();
    chains.push_back({std::move(ring)});
    boxes.lastRings.push_back(own);
    boxes.asked.emplace_back();
    return start;
}

} // namespace Utility::Internal
