// The filing of a level's rings into the chains whose last rings hold them or lie in them.

#include "internal/RingLevels.h"

#include "ClipperHelper.h"
#include "Clipper.h"
#include "GeometryError.h"
#include "internal/IndexedRing.h"
#include "internal/LevelFiling.h"
#include "RingLevelStop.h"
#include "mesh/SharedEach.h"

#include <platform/RelayedStop.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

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

// Whether last (chain j's last ring, its box lastBox) stands to ring in relation as
// pathRelation answers; pairs the boxes or one vertex rule out are passed over first, and
// indexOf() gives last's index when it is worth one.
template <typename IndexOf>
static bool standsIn(const ClipperHelper &helper, PathRelation relation, const Clip::PathD &last,
                     const RingBox &lastBox, const Clip::PathD &ring, const RingBox &own,
                     IndexOf indexOf)
{
    // Apart boxes are apart rings, never nested ones.
    if (boxesApart(lastBox, own))
        return false;
    if (relation == PathRelation::SecondInside && standsOut(lastBox, own))
        return false;
    if (relation == PathRelation::FirstInside && standsOut(own, lastBox))
        return false;
    // The index answers as the plain walks do, for rings of finite points.
    const IndexedRing *index = own.finite ? indexOf() : nullptr;
    if (relation == PathRelation::SecondInside && !mayHold(last, ring, own.finite, index))
        return false;
    if (relation == PathRelation::FirstInside && !mayHold(ring, last, lastBox.finite))
        return false;
    return (index ? index->relationTo(last, ring, own) : helper.pathRelation(last, ring)) ==
           relation;
}

// The boxes worked out again when they are not the chains' (a new holder, chains cut back).
static void keepBoxesInStep(RingAttachBoxes &boxes, const std::vector<Clip::PathsD> &chains)
{
    if (boxes.lastRings.size() == chains.size() && boxes.asked.size() == chains.size())
        return;
    boxes.lastRings.clear();
    for (const Clip::PathsD &chain : chains)
        boxes.lastRings.push_back(ringBox(chain.back()));
    boxes.asked.assign(chains.size(), {});
}

// Files ring (its box own) into chain j, whose last ring holds it or lies in it: restarted
// nearest that ring's start, it joins the chain unless the link crosses the boundary. Returns
// the ring's start and whether it joined chain j (else it started the last chain).
static std::pair<Clip::PointD, bool> fileInto(const ClipperHelper &helper, Clip::PathD ring,
                                              const RingBox &own, std::size_t j,
                                              std::vector<Clip::PathsD> &chains,
                                              const RingLinkBoundary &boundary,
                                              RingAttachBoxes &boxes)
{
    const Clip::PointD from = chains[j].back().front();
    helper.startAtNearestPoint(ring, from.x, from.y);
    const Clip::PointD start = ring.front();
    if (boundary.crossedBy(from, start)) {
        chains.push_back({std::move(ring)});
        boxes.lastRings.push_back(own);
        boxes.asked.emplace_back();
        return {start, false};
    }
    chains[j].push_back(std::move(ring));
    boxes.lastRings[j] = own;
    boxes.asked[j] = {};
    return {start, true};
}

// A ring no chain holds starts one of its own.
static Clip::PointD startChain(const ClipperHelper &helper, Clip::PathD ring, const RingBox &own,
                               std::vector<Clip::PathsD> &chains, const glm::vec2 *seed,
                               RingAttachBoxes &boxes)
{
    if (seed && chains.empty())
        helper.startAtNearestPoint(ring, static_cast<double>(seed->x),
                                   static_cast<double>(seed->y));
    const Clip::PointD start = ring.front();
    chains.push_back({std::move(ring)});
    boxes.lastRings.push_back(own);
    boxes.asked.emplace_back();
    return start;
}

Clip::PointD attachRing(const ClipperHelper &helper, Clip::PathD ring, PathRelation relation,
                        std::vector<Clip::PathsD> &chains, const RingLinkBoundary &boundary,
                        const glm::vec2 *seed, RingAttachBoxes &boxes)
{
    if (ring.empty())
        throw GeometryError("ring filing: a ring without points");
    keepBoxesInStep(boxes, chains);
    const RingBox own = ringBox(ring);
    for (std::size_t j = chains.size(); j-- > 0;) {
        const Clip::PathD &last = chains[j].back();
        if (standsIn(helper, relation, last, boxes.lastRings[j], ring, own,
                     [&] { return lastRingIndex(boxes, j, last); }))
            return fileInto(helper, std::move(ring), own, j, chains, boundary, boxes).first;
    }
    return startChain(helper, std::move(ring), own, chains, seed, boxes);
}

LevelBoxGrid::LevelBoxGrid(const std::vector<RingBox> &boxes, std::size_t count)
{
    // The grid spans the boxes but the few farthest out on each side: one ring far from the
    // others would otherwise stretch the cells until all the others share one. The boxes
    // beyond lie in the edge cells.
    std::vector<double> lows, bottoms, highs, tops;
    for (std::size_t j = 0; j < count; ++j) {
        const RingBox &b = boxes[j];
        if (!b.finite || emptyBox(b))
            continue;
        lows.push_back(b.minX);
        bottoms.push_back(b.minY);
        highs.push_back(b.maxX);
        tops.push_back(b.maxY);
    }
    const std::size_t filed = lows.size();
    if (filed > 0) {
        const std::size_t outside = filed / 32;
        const auto nth = [&](std::vector<double> &v, std::size_t k) {
            std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
            return v[k];
        };
        low = nth(lows, outside);
        bottom = nth(bottoms, outside);
        high = nth(highs, filed - 1 - outside);
        top = nth(tops, filed - 1 - outside);
    }
    side = std::clamp<std::size_t>(static_cast<std::size_t>(std::sqrt(static_cast<double>(filed))),
                                   1, 256);
    // Halves, so that no extent of finite numbers overflows.
    width = std::max(high * 0.5 - low * 0.5, 1e-300) / static_cast<double>(side);
    height = std::max(top * 0.5 - bottom * 0.5, 1e-300) / static_cast<double>(side);
    cells.resize(side * side);
    for (std::size_t j = 0; j < count; ++j) {
        const RingBox &b = boxes[j];
        if (b.finite && emptyBox(b))
            continue;
        std::size_t x0, x1, y0, y1;
        // A box over a good part of the grid is asked about by every box.
        if (!b.finite || !span(b, x0, x1, y0, y1) || (x1 - x0 + 1) * (y1 - y0 + 1) > side * 4) {
            everywhere.push_back(static_cast<std::uint32_t>(j));
            continue;
        }
        for (std::size_t y = y0; y <= y1; ++y)
            for (std::size_t x = x0; x <= x1; ++x)
                cells[y * side + x].push_back(static_cast<std::uint32_t>(j));
    }
}

void LevelBoxGrid::meeting(const RingBox &box, std::size_t below,
                           std::vector<std::uint32_t> &out) const
{
    const std::size_t from = out.size();
    for (const std::uint32_t j : everywhere)
        if (j < below)
            out.push_back(j);
    std::size_t x0, x1, y0, y1;
    if (!emptyBox(box) && span(box, x0, x1, y0, y1))
        for (std::size_t y = y0; y <= y1; ++y)
            for (std::size_t x = x0; x <= x1; ++x)
                for (const std::uint32_t j : cells[y * side + x])
                    if (j < below)
                        out.push_back(j);
    // A box over several cells is filed in each of them.
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
    out.erase(std::unique(out.begin() + static_cast<std::ptrdiff_t>(from), out.end()), out.end());
}

bool LevelBoxGrid::span(const RingBox &b, std::size_t &x0, std::size_t &x1, std::size_t &y0,
                        std::size_t &y1) const
{
    // Monotone in v: boxes that meet share a cell, to the last bit. Finite halves over a
    // positive size give no NaN; the infinite quotients of far boxes clamp to the edges.
    const auto cell = [&](double v, double from, double size) {
        const double c = std::floor((v * 0.5 - from * 0.5) / size);
        return !(c > 0) ? std::size_t(0)
                        : std::min(side - 1, static_cast<std::size_t>(std::min(c, 1e9)));
    };
    if (!std::isfinite(b.minX) || !std::isfinite(b.maxX) || !std::isfinite(b.minY) ||
        !std::isfinite(b.maxY))
        return false;
    x0 = cell(b.minX, low, width);
    x1 = cell(b.maxX, low, width);
    y0 = cell(b.minY, bottom, height);
    y1 = cell(b.maxY, bottom, height);
    return true;
}

namespace {

// The last rings' indexes while a level's rings are asked about them side by side: counted and
// made as lastRingIndex makes them, each made once whoever asks first.
class SharedIndexes
{
public:
    SharedIndexes(RingAttachBoxes &boxes, std::size_t count)
        : boxes(boxes), times(count), made(count)
    {
        for (std::size_t j = 0; j < count; ++j) {
            times[j].store(boxes.asked[j].times, std::memory_order_relaxed);
            made[j].store(boxes.asked[j].index.get(), std::memory_order_relaxed);
        }
    }

    const IndexedRing *of(std::size_t j, const Clip::PathD &last)
    {
        if (const IndexedRing *index = made[j].load(std::memory_order_acquire))
            return index;
        if (last.size() < kIndexedRing || !boxes.lastRings[j].finite ||
            times[j].fetch_add(1, std::memory_order_relaxed) + 1 < 2)
            return nullptr;
        const std::lock_guard<std::mutex> lock(mutex);
        RingAttachBoxes::Asked &asked = boxes.asked[j];
        if (!asked.index) {
            asked.index = std::make_shared<const IndexedRing>(last, boxes.lastRings[j]);
            made[j].store(asked.index.get(), std::memory_order_release);
        }
        return asked.index.get();
    }

    // The counts back into the boxes, once nobody asks any more.
    void keep()
    {
        for (std::size_t j = 0; j < times.size(); ++j)
            boxes.asked[j].times = times[j].load(std::memory_order_relaxed);
    }

private:
    RingAttachBoxes &boxes;
    std::vector<std::atomic<unsigned>> times;
    std::vector<std::atomic<const IndexedRing *>> made;
    std::mutex mutex;
};

// What the workers found for one side's rings against the chains the level began with.
struct SideFound
{
    explicit SideFound(const LevelSide &side)
        : chainsBefore(side.chains.size()), own(ownBoxes(side)), holder(side.rings.size(), -1),
          near(side.rings.size()), indexes(side.boxes, side.chains.size()),
          earlier(own, own.size()), lasts(side.boxes.lastRings, chainsBefore)
    {
    }

    static std::vector<RingBox> ownBoxes(const LevelSide &side)
    {
        std::vector<RingBox> own;
        own.reserve(side.rings.size());
        for (const Clip::PathD &ring : side.rings)
            own.push_back(ringBox(ring));
        return own;
    }

    // Ring i's holder among them (the last chain whose last ring stands to it in the side's
    // relation, -1 for none), and the earlier rings of the level whose boxes meet its box.
    void find(const ClipperHelper &helper, const LevelSide &side, std::size_t i)
    {
        const Clip::PathD &ring = side.rings[i];
        if (ring.empty())
            return;
        std::vector<std::uint32_t> &meets = near[i];
        if (own[i].finite) {
            earlier.meeting(own[i], i, meets);
            meets.erase(std::remove_if(meets.begin(), meets.end(),
                                       [&](std::uint32_t k) {
                                           return side.rings[k].empty() ||
                                                  boxesApart(own[k], own[i]);
                                       }),
                        meets.end());
        } else {
            // A box with numbers that are not finite covers no cell: every earlier ring is
            // tried, as boxesApart answers for it.
            for (std::size_t k = 0; k < i; ++k)
                if (!side.rings[k].empty() && !boxesApart(own[k], own[i]))
                    meets.push_back(static_cast<std::uint32_t>(k));
        }
        const auto holds = [&](std::size_t j) {
            const Clip::PathD &last = side.chains[j].back();
            return standsIn(helper, side.relation, last, side.boxes.lastRings[j], ring, own[i],
                            [&] { return indexes.of(j, last); });
        };
        if (!own[i].finite) {
            for (std::size_t j = chainsBefore; j-- > 0;)
                if (holds(j)) {
                    holder[i] = static_cast<std::ptrdiff_t>(j);
                    return;
                }
            return;
        }
        // The chains whose boxes are apart from this one's stand in no relation to it: only
        // those the grid gives are asked, from the last down as the walk asks them.
        std::vector<std::uint32_t> candidates;
        lasts.meeting(own[i], chainsBefore, candidates);
        for (auto j = candidates.rbegin(); j != candidates.rend(); ++j)
            if (holds(*j)) {
                holder[i] = static_cast<std::ptrdiff_t>(*j);
                return;
            }
    }

    std::size_t chainsBefore;
    std::vector<RingBox> own;
    std::vector<std::ptrdiff_t> holder;
    std::vector<std::vector<std::uint32_t>> near;
    SharedIndexes indexes;
    // The level's own ring boxes.
    LevelBoxGrid earlier;
    // The boxes of the chains' last rings as the level began.
    LevelBoxGrid lasts;
};

// Files the side's rings in order as attachRing does, from what the workers found: a chain the
// level has not changed answers as it did for them, the others are asked again.
void fileSide(const ClipperHelper &helper, LevelSide &side, const SideFound &found,
              const RingLinkBoundary &boundary, const glm::vec2 *seed, glm::vec2 *firstStart,
              bool asksStop)
{
    std::vector<Clip::PathsD> &chains = side.chains;
    RingAttachBoxes &boxes = side.boxes;
    // The level's ring each chain ends with, -1 for a chain the level has not changed; the
    // chain each ring was filed in.
    std::vector<std::ptrdiff_t> levelLast(chains.size(), -1);
    std::vector<std::size_t> chainOf(side.rings.size(), 0);
    std::vector<std::size_t> changed;
    std::vector<std::uint32_t> below;
    for (std::size_t i = 0; i < side.rings.size(); ++i) {
        if (asksStop && i % 64 == 63)
            throwIfRingLevelsCancelled();
        Clip::PathD &ring = side.rings[i];
        if (ring.empty())
            throw GeometryError("ring filing: a ring without points");
        const RingBox &own = found.own[i];
        const auto standsInChain = [&](std::size_t j) {
            const Clip::PathD &last = chains[j].back();
            return standsIn(helper, side.relation, last, boxes.lastRings[j], ring, own,
                            [&] { return lastRingIndex(boxes, j, last); });
        };
        // Changed chains whose last ring is beside this one's box are passed over as the
        // search from the last chain passes them.
        changed.clear();
        for (const std::uint32_t k : found.near[i])
            if (levelLast[chainOf[k]] == static_cast<std::ptrdiff_t>(k))
                changed.push_back(chainOf[k]);
        std::sort(changed.begin(), changed.end(), std::greater<>());
        const std::ptrdiff_t holder = found.holder[i];
        std::ptrdiff_t chosen = -1;
        for (const std::size_t j : changed) {
            if (holder >= 0 && static_cast<std::ptrdiff_t>(j) < holder)
                break;
            if (standsInChain(j)) {
                chosen = static_cast<std::ptrdiff_t>(j);
                break;
            }
        }
        if (chosen < 0 && holder >= 0) {
            if (levelLast[static_cast<std::size_t>(holder)] < 0) {
                chosen = holder;
            } else if (!own.finite) {
                // The holder's last ring is one of this level's now: the chains below it were
                // not asked.
                for (std::size_t j = static_cast<std::size_t>(holder); j-- > 0;)
                    if (standsInChain(j)) {
                        chosen = static_cast<std::ptrdiff_t>(j);
                        break;
                    }
            } else {
                // The same, asking only the chains below it whose last ring's box may meet
                // this one's: those the level has not changed, from the grid, and the changed
                // ones beside it.
                below.clear();
                found.lasts.meeting(own, static_cast<std::size_t>(holder), below);
                below.erase(std::remove_if(below.begin(), below.end(),
                                           [&](std::uint32_t j) { return levelLast[j] >= 0; }),
                            below.end());
                for (const std::size_t j : changed)
                    if (static_cast<std::ptrdiff_t>(j) < holder)
                        below.push_back(static_cast<std::uint32_t>(j));
                std::sort(below.begin(), below.end(), std::greater<>());
                for (const std::size_t j : below)
                    if (standsInChain(j)) {
                        chosen = static_cast<std::ptrdiff_t>(j);
                        break;
                    }
            }
        }
        Clip::PointD start;
        if (chosen >= 0) {
            const std::size_t j = static_cast<std::size_t>(chosen);
            const auto [at, joined] =
                fileInto(helper, std::move(ring), own, j, chains, boundary, boxes);
            start = at;
            chainOf[i] = joined ? j : chains.size() - 1;
        } else {
            start = startChain(helper, std::move(ring), own, chains, seed, boxes);
            chainOf[i] = chains.size() - 1;
        }
        levelLast.resize(chains.size(), -1);
        levelLast[chainOf[i]] = static_cast<std::ptrdiff_t>(i);
        if (i == 0 && firstStart)
            *firstStart = narrowPoint(start);
    }
}

// attachRing for each of the side's rings in order.
void fileSideAlone(const ClipperHelper &helper, LevelSide &side, const RingLinkBoundary &boundary,
                   const glm::vec2 *seed, glm::vec2 *firstStart, bool asksStop)
{
    for (std::size_t i = 0; i < side.rings.size(); ++i) {
        if (asksStop && i % 64 == 63)
            throwIfRingLevelsCancelled();
        const Clip::PointD start = attachRing(helper, std::move(side.rings[i]), side.relation,
                                              side.chains, boundary, seed, side.boxes);
        if (i == 0 && firstStart)
            *firstStart = narrowPoint(start);
    }
}

// Rings a worker takes at a time.
constexpr std::size_t kRingsPerTask = 8;
// Pieces between two asks of Stop while the holders are searched: every 64 rings, as filed.
constexpr std::size_t kTasksPerAsk = 8;

// The calling thread's Stop carried to the workers searching a level's holders, its job asked
// through one relay, and the level's drop flag beside it.
class SearchStop
{
public:
    explicit SearchStop(bool asks)
        : relay(asks ? ringLevelJob() : nullptr), dropped(asks ? ringLevelDropScope() : nullptr)
    {
    }

    // Throws JobCancelled once the job said stop or the level's work was dropped.
    void ask()
    {
        if (dropped && dropped->dropped())
            relay.stop();
        if (relay.cancelled())
            throw JobCancelled();
    }

    bool over() const { return relay.stopped(); }

private:
    RelayedStop relay;
    const RingLevelDropScope *dropped;
};

} // namespace

void fileLevel(const ClipperHelper &helper, LevelSide outers, LevelSide holes,
               const RingLinkBoundary &boundary, glm::vec2 &start, bool asksStop,
               std::size_t sideBySide)
{
    if (outers.rings.size() + holes.rings.size() < sideBySide) {
        fileSideAlone(helper, outers, boundary, nullptr, &start, asksStop);
        fileSideAlone(helper, holes, boundary, &start, nullptr, asksStop);
        return;
    }
    keepBoxesInStep(outers.boxes, outers.chains);
    keepBoxesInStep(holes.boxes, holes.chains);
    SideFound outerFound(outers), holeFound(holes);
    const std::size_t outerTasks = (outers.rings.size() + kRingsPerTask - 1) / kRingsPerTask;
    const std::size_t holeTasks = (holes.rings.size() + kRingsPerTask - 1) / kRingsPerTask;
    SearchStop stop(asksStop);
    geometry::SharedEach(geometry::ThreadPool::lasting(), outerTasks + holeTasks,
                         [&](std::size_t t) {
                             // The pieces begun beside the one that heard Stop end unasked.
                             if (stop.over())
                                 return;
                             if (asksStop && t % kTasksPerAsk == kTasksPerAsk - 1)
                                 stop.ask();
                             const bool outer = t < outerTasks;
                             const LevelSide &side = outer ? outers : holes;
                             SideFound &found = outer ? outerFound : holeFound;
                             const std::size_t from = (outer ? t : t - outerTasks) * kRingsPerTask;
                             const std::size_t to =
                                 std::min(from + kRingsPerTask, side.rings.size());
                             for (std::size_t i = from; i < to; ++i)
                                 found.find(helper, side, i);
                         })
        .finish(geometry::noCheck, 0.0, 0.0);
    outerFound.indexes.keep();
    holeFound.indexes.keep();
    fileSide(helper, outers, outerFound, boundary, nullptr, &start, asksStop);
    fileSide(helper, holes, holeFound, boundary, &start, nullptr, asksStop);
}

} // namespace Utility::Internal
