// The contour-parallel ring procedure in its loop and level-per-step forms.

#include "internal/RingChainState.h"

#include "ClipperHelper.h"
#include "Clipper.h"
#include "GeometryError.h"
#include "RingLevelStop.h"
#include "SegmentCrossing.h"
#include "internal/ClipperBridge.h"
#include "internal/RingLevels.h"
#include "mesh/SideTask.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <memory>
#include <numeric>

namespace Utility {

namespace Internal {

Clip::PathsD offsetLevel(const Clip::PathsD &paths, double delta, Clip::JoinType joinType,
                         double miterLimit, int precision, double arcTolerance)
{
    return Clip::SimplifyPaths(Clip::InflatePaths(paths, delta, joinType, Clip::EndType::Polygon,
                                                  miterLimit, precision, arcTolerance),
                               0.001, true);
}

Clip::PathsD offsetLevelByColumns(const Clip::PathsD &paths, double delta, int precision)
{
    return Clip::SimplifyPaths(Clip::InflatePathsByColumns(paths, delta, Clip::JoinType::Round,
                                                           Clip::EndType::Polygon, 2.0, precision),
                               0.001, true);
}

bool holdsSmallRing(const Clip::PathsD &paths, double limit)
{
    return std::any_of(paths.begin(), paths.end(),
                       [limit](const Clip::PathD &p) { return std::fabs(Clip::Area(p)) < limit; });
}

glm::vec2 narrowPoint(const Clip::PointD &p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

static double startDistance(const glm::vec2 &start, const Clip::PathD &ring)
{
    if (ring.empty())
        throw GeometryError("ring order: a ring without points");
    return std::hypot(ring.front().x - static_cast<double>(start.x),
                      ring.front().y - static_cast<double>(start.y));
}

void sortByStartDistance(Clip::PathsD &rings, const glm::vec2 &startPoint)
{
    std::vector<double> keys(rings.size());
    for (std::size_t i = 0; i < rings.size(); ++i)
        keys[i] = startDistance(startPoint, rings[i]);
    std::vector<std::size_t> order(rings.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    Clip::PathsD sorted;
    sorted.reserve(rings.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(rings[i]));
    rings = std::move(sorted);
}

RingBox ringBox(const Clip::PathD &ring)
{
    RingBox box{ring.front().x, ring.front().y, ring.front().x, ring.front().y};
    for (const Clip::PointD &p : ring) {
        box.minX = std::min(box.minX, p.x);
        box.maxX = std::max(box.maxX, p.x);
        box.minY = std::min(box.minY, p.y);
        box.maxY = std::max(box.maxY, p.y);
    }
    return box;
}

void RingAttachBoxes::setBoundary(const Clip::PathsD &rings)
{
    boundary.clear();
    boundary.reserve(rings.size());
    for (const Clip::PathD &ring : rings)
        boundary.push_back(ring.empty() ? RingBox{} : ringBox(ring));
}

static bool boxesApart(const RingBox &a, const RingBox &b)
{
    return a.maxX < b.minX || b.maxX < a.minX || a.maxY < b.minY || b.maxY < a.minY;
}

// Whether the link from-to crosses a ring of the boundary. Only rings whose box comes near the
// link's are walked: the crossing test has no tolerance, a micrometre covers its rounding.
static bool linkCrossesBoundary(const Clip::PathsD &boundary, const RingAttachBoxes &boxes,
                                const Clip::PointD &from, const Clip::PointD &to)
{
    constexpr double kSlack = 1e-6;
    const RingBox link{std::min(from.x, to.x) - kSlack, std::min(from.y, to.y) - kSlack,
                       std::max(from.x, to.x) + kSlack, std::max(from.y, to.y) + kSlack};
    const std::size_t n = boundary.size();
    for (std::size_t k = 0; k < n; ++k) {
        if (boundary[k].empty() ||
            (k < boxes.boundary.size() && boxesApart(boxes.boundary[k], link)))
            continue;
        const Clip::PathD &ring = boundary[k];
        for (std::size_t j = 0; j < ring.size(); ++j) {
            const Clip::PointD &p = ring[j];
            const Clip::PointD &q = ring[(j + 1) % ring.size()];
            if (segmentMeetsEdge(from.x, from.y, to.x, to.y, p.x, p.y, q.x, q.y))
                return true;
        }
    }
    return false;
}

Clip::PointD attachRing(const ClipperHelper &helper, Clip::PathD ring, PathRelation relation,
                        std::vector<Clip::PathsD> &chains, const Clip::PathsD &boundary,
                        const glm::vec2 *seed, RingAttachBoxes &boxes)
{
    if (ring.empty())
        throw GeometryError("ring filing: a ring without points");
    if (boxes.lastRings.size() != chains.size()) {
        boxes.lastRings.clear();
        for (const Clip::PathsD &chain : chains)
            boxes.lastRings.push_back(ringBox(chain.back()));
    }
    const RingBox own = ringBox(ring);
    for (std::size_t j = chains.size(); j-- > 0;) {
        // Apart boxes are apart rings, never nested ones.
        if (boxesApart(boxes.lastRings[j], own))
            continue;
        const Clip::PathD &last = chains[j].back();
        if (helper.pathRelation(last, ring) != relation)
            continue;
        const Clip::PointD from = last.front();
        helper.startAtNearestPoint(ring, from.x, from.y);
        const Clip::PointD start = ring.front();
        if (linkCrossesBoundary(boundary, boxes, from, start)) {
            chains.push_back({std::move(ring)});
            boxes.lastRings.push_back(own);
        } else {
            chains[j].push_back(std::move(ring));
            boxes.lastRings[j] = own;
        }
        return start;
    }
    if (seed && chains.empty())
        helper.startAtNearestPoint(ring, static_cast<double>(seed->x),
                                   static_cast<double>(seed->y));
    const Clip::PointD start = ring.front();
    chains.push_back({std::move(ring)});
    boxes.lastRings.push_back(own);
    return start;
}

} // namespace Internal

using namespace Internal;

bool startDistanceLess(const glm::vec2 &startPoint, const Clip::PathD &a, const Clip::PathD &b)
{
    return Internal::startDistance(startPoint, a) < Internal::startDistance(startPoint, b);
}

namespace {

Polylines closedRings(const ClipperHelper &helper, const Clip::PathsD &paths, double minArea)
{
    Polylines out;
    for (const Clip::PathD &p : paths)
        if (std::fabs(Clip::Area(p)) > minArea)
            out.push_back(helper.toPolyline(p, true));
    return out;
}

// Outer rings (positive area) and hole rings of a level above the sliver area, in order.
void classifyRings(const Clip::PathsD &level, Clip::PathsD &kept, Clip::PathsD &outers,
                   Clip::PathsD &holes)
{
    for (const Clip::PathD &ring : level) {
        const double area = Clip::Area(ring);
        if (std::fabs(area) <= 1e-4)
            continue;
        kept.push_back(ring);
        (area > 0 ? outers : holes).push_back(ring);
    }
}

void attachLevel(RingChainState &state, const Clip::PathsD &outers, const Clip::PathsD &holes)
{
    const ClipperHelper &helper = *state.clipperHelper;
    RingAttachBoxes outerBoxes, holeBoxes;
    outerBoxes.setBoundary(state.referenceRegion);
    holeBoxes.boundary = outerBoxes.boundary;
    for (std::size_t i = 0; i < outers.size(); ++i) {
        // Thousands of rings on a whole board's level: Stop is asked between them.
        if (i % 64 == 63)
            throwIfRingLevelsCancelled();
        const Clip::PointD start =
            attachRing(helper, outers[i], PathRelation::SecondInside, state.outerChains,
                       state.referenceRegion, nullptr, outerBoxes);
        if (i == 0)
            state.startPoint = narrowPoint(start);
    }
    for (std::size_t i = 0; i < holes.size(); ++i) {
        if (i % 64 == 63)
            throwIfRingLevelsCancelled();
        attachRing(helper, holes[i], PathRelation::FirstInside, state.holeChains,
                   state.referenceRegion, &state.startPoint, holeBoxes);
    }
}

using SideTask = geometry::SideTask<Clip::PathsD>;

void requireHelper(const RingChainState &state, const char *operation)
{
    if (!state.clipperHelper)
        throw GeometryError(std::string(operation) + ": the ring state has no region service");
}

} // namespace

void runRingChainLevels(RingChainState &state, const Clip::PathsD &paths, int count,
                        double distance)
{
    requireHelper(state, "runRingChainLevels");
    if (count <= 0 || paths.empty())
        return;
    ClipperHelper &helper = *state.clipperHelper;
    const double F = state.offset_first;
    const double M = state.firstLimit;
    const double R = state.second_radio;
    const double minimum = std::pow(10.0, -state.precision);
    // The offsets hold copies of what they need: a side task may outlive the pass.
    // Stop is asked before each offset (a side task on a worker has no job to ask).
    auto offset = [joinType = state.joinType, miterLimit = state.miterLimit,
                   precision = state.precision](const Clip::PathsD &x, double delta) {
        throwIfRingLevelsCancelled();
        return offsetLevel(x, delta, joinType, miterLimit, precision);
    };
    // The narrow-part check only asks whether one set holds another, a millimetre-sized
    // question, so its offsets trace their arcs to 10 um, and the rings they start from are
    // thinned to that before: traced as finely as the rings (about a tenth of a micrometre at
    // these sizes), with a vertex every few micrometres, they took most of the pass. Rings
    // that touch at a vertex cover the same set, so they are left unrepaired.
    auto coarse = [](const Clip::PathsD &x) {
        return Clip::SimplifyPaths(x, kNarrowCheckArcTolerance, true);
    };
    const char *const checkName = "narrow-part check";
    const double checkScale = Clip::Bridge::offsetScale(state.precision, checkName);
    auto checkOffset = [coarse, checkName, checkScale, joinType = state.joinType,
                        miterLimit = state.miterLimit](const Clip::PathsD &x, double delta) {
        return coarse(Clip::Bridge::fromEngine(
            Clip::Bridge::inflate(Clip::Bridge::toEngine(x, checkScale, checkName),
                                  delta * checkScale, joinType, Clip::EndType::Polygon, miterLimit,
                                  kNarrowCheckArcTolerance * checkScale, checkName, false),
            checkScale));
    };
    Clip::PathsD P = paths;
    double d = distance;
    int stall = 0;
    // The narrow-part check's growth of a level and the next level's offset, guessed from
    // this level's rings before its check is done, run beside the level's own offsets. Each
    // is the same computation the level would make, and is taken only when its inputs are
    // the level's, so the rings do not depend on how many threads there are.
    // The last level's rings in their kept order, and the check's growth of those rings
    // shrunk by half the limit, started as soon as they are known.
    Clip::PathsD grownFrom;
    SideTask grownNext;
    SideTask nextLevel;
    Clip::PathsD nextFrom;
    double nextDistance = 0.0;
    auto clampStep = [&](double x) {
        if (x < 0 && M < 0 && x < M)
            x = M;
        if (x > 0 && M > 0 && x > M)
            x = M;
        return x;
    };
    while (count > 0 && !P.empty()) {
        throwIfRingLevelsCancelled();
        double c;
        if (state.firstLevel) {
            c = F;
        } else if (F == 0.0) {
            c = state.offset;
        } else {
            d = clampStep(d);
            c = d;
        }
        state.currentDistance = c;
        // A last ring smaller than the tool's disc is finished as it is.
        if (P.size() == 1 && c * c * kRingPi > std::fabs(Clip::Area(P[0])) && c < 0) {
            if (R > 0)
                helper.appendPolylines(closedRings(helper, P, 0.001));
            return;
        }
        const bool check = !state.firstLevel && F != 0.0;
        const double h = M;
        // The region the first level's rings may link across, grown from the start alone.
        SideTask reference;
        if (state.firstLevel && F != 0.0)
            reference = SideTask([offset, F, P] { return offset(P, F + 0.002); });
        SideTask grownCheck;
        if (check) {
            // With round joins (all the ring state takes) two growths by h / 2 are one by h.
            if (grownNext.valid() && P == grownFrom)
                grownCheck = std::move(grownNext);
            else
                grownCheck = SideTask([checkOffset, coarse, h, P] {
                    return checkOffset(checkOffset(coarse(P), -h / 2), h);
                });
        }
        Clip::PathsD L;
        if (nextLevel.valid() && nextDistance == d && nextFrom == P)
            L = nextLevel.take();
        else
            L = offset(P, d);
        nextLevel = SideTask();
        // A step that would skip a narrow part of the region (the part survives an opening
        // by the limit but is not covered by this level's ring grown back) is halved.
        if (check) {
            // Grown in the order the level keeps its rings, so that the next level, which
            // starts from those rings, can take the grown rings instead of growing them again.
            Clip::PathsD ordered = L;
            sortByStartDistance(ordered, state.startPoint);
            // The next level starts from these rings unless this step is halved or retried.
            if (!L.empty() && L.size() == P.size() && !holdsSmallRing(L, 0.001)) {
                Clip::PathsD kept, outers, holes;
                classifyRings(ordered, kept, outers, holes);
                nextDistance = clampStep(state.offset);
                nextFrom = kept;
                nextLevel = SideTask([offset, delta = nextDistance, from = std::move(kept)] {
                    return offset(from, delta);
                });
            }
            Clip::PathsD E = checkOffset(coarse(ordered), -h / 2);
            grownNext = SideTask([checkOffset, h, E] { return checkOffset(E, h); });
            const Clip::PathsD T = grownCheck.take();
            if (!helper.containsPaths(E, T)) {
                nextLevel = SideTask();
                grownNext = SideTask();
                d = d / 2;
                c = d;
                L = offset(P, d);
            }
            grownFrom = std::move(ordered);
        }
        const bool tiny = holdsSmallRing(L, 0.001);
        if (state.startUnset && !L.empty()) {
            state.startUnset = false;
            state.startPoint = narrowPoint(L[0].front());
        }
        if ((L.empty() || L.size() != P.size() || tiny) && F > d && F != 0.0) {
            if (state.firstLevel) {
                L = offset(P, F);
            } else {
                c *= kFactor08;
                L = offset(P, c);
                if (holdsSmallRing(L, 0.001)) {
                    c *= kFactor09;
                    L = offset(P, c);
                }
                state.offset = c;
            }
        }
        state.currentDistance = c;
        sortByStartDistance(L, state.startPoint);
        Clip::PathsD K, outers, holes;
        classifyRings(L, K, outers, holes);
        if (!state.firstLevel && c < 0 && !K.empty()) {
            const double a = std::fabs(Clip::Area(P));
            const double b = std::fabs(Clip::Area(K));
            if (K.size() == P.size() && b >= a - std::max(a * 1e-10, 1e-8))
                ++stall;
            else
                stall = 0;
            if (minimum > std::fabs(c) || stall >= 3)
                return;
        } else {
            stall = 0;
        }
        if (!nextLevel.valid()) {
            nextDistance = F == 0.0 ? state.offset : clampStep(state.offset);
            nextFrom = K;
            nextLevel =
                SideTask([offset, delta = nextDistance, from = K] { return offset(from, delta); });
        }
        attachLevel(state, outers, holes);
        if (state.firstLevel && F != 0.0) {
            state.referenceRegion.clear();
            for (Clip::PathD &ring : reference.take())
                if (std::fabs(Clip::Area(ring)) > 0.001)
                    state.referenceRegion.push_back(std::move(ring));
            if (R > 0) {
                helper.appendPolylines(closedRings(helper, P, 0.001));
                const double e = -d - 4 * R;
                if (e > 0) {
                    Clip::PathsD G =
                        Clip::InflatePaths(K, e, state.joinType, Clip::EndType::Polygon,
                                           state.miterLimit, state.precision, 0.0);
                    for (Clip::PathD &g : G)
                        g = Clip::SimplifyPath(g, 0.001, true);
                    Clip::ClipperD clipper(4);
                    clipper.AddSubject(G);
                    Clip::PathsD united;
                    if (clipper.Execute(Clip::ClipType::Union, Clip::FillRule::NonZero, united)) {
                        sortByStartDistance(united, state.startPoint);
                        helper.appendPolylines(closedRings(helper, united, 0.001));
                    }
                } else {
                    helper.appendPolylines(closedRings(helper, K, -1.0));
                }
            }
        }
        state.firstLevel = false;
        P = std::move(K);
        --count;
        d = state.offset;
    }
}

void runRingGroupLevels(RingChainState &state, const Clip::PathsD &paths, int count,
                        double distance)
{
    requireHelper(state, "runRingGroupLevels");
    ClipperHelper &helper = *state.clipperHelper;
    const double F = state.offset_first;
    const double R = state.second_radio;
    // A whole board's level is one region around thousands of islands: its offsets go a
    // column at a time, with Stop asked before every column.
    auto offset = [&](const Clip::PathsD &x, double delta) {
        throwIfRingLevelsCancelled();
        return offsetLevelByColumns(x, delta, state.precision);
    };
    Clip::PathsD P = paths;
    double d = distance;
    // Each pass is one level; the next starts from this level's kept rings at the step.
    while (count > 0 && !P.empty()) {
        throwIfRingLevelsCancelled();
        const double D = state.offset;
        if (P.size() == 1 && d * d * kRingPi > std::fabs(Clip::Area(P[0])) && d < 0) {
            if (R > 0)
                helper.appendPolylines(closedRings(helper, P, 0.001));
            return;
        }
        Clip::PathsD L = offset(P, d);
        double c;
        bool tiny = false;
        if (state.firstLevel) {
            c = F;
        } else if (F == 0.0) {
            c = D;
        } else {
            // A first ring that moved much more than a step would leave material: take a
            // smaller step instead.
            // Only the area of the ring grown back is asked, so its columns are not joined;
            // the smaller step is offset only when it is taken.
            throwIfRingLevelsCancelled();
            const double grown = Clip::InflatedAreaByColumns(
                L, -D, Clip::JoinType::Round, Clip::EndType::Polygon, 2.0, state.precision);
            if (std::fabs(grown - Clip::Area(P)) >= F * F * kRingPi * 4) {
                L = offset(P, F * kFactor04);
                d = F * kFactor04;
                c = d;
            } else {
                c = F;
            }
            if (holdsSmallRing(L, 0.001)) {
                L = offset(P, d * kFactor11);
                tiny = holdsSmallRing(L, 1.0);
            }
        }
        state.currentDistance = c;
        if ((L.empty() || L.size() != P.size() || tiny) && F > d && F != 0.0) {
            if (state.firstLevel) {
                L = offset(P, F);
            } else {
                L = offset(P, c * kFactor08);
                if (holdsSmallRing(L, 0.001))
                    L = offset(P, c * kFactor09);
            }
        }
        if (state.startUnset && !L.empty()) {
            state.startUnset = false;
            state.startPoint = narrowPoint(L[0].front());
        }
        sortByStartDistance(L, state.startPoint);
        Clip::PathsD K, outers, holes;
        classifyRings(L, K, outers, holes);
        attachLevel(state, outers, holes);
        if (state.firstLevel && F != 0.0) {
            state.referenceRegion.clear();
            for (Clip::PathD &ring : offset(P, F + 0.002))
                if (std::fabs(Clip::Area(ring)) > 0.001)
                    state.referenceRegion.push_back(std::move(ring));
            if (R > 0) {
                helper.appendPolylines(closedRings(helper, P, 0.001));
                const double e = -d - 4 * R;
                if (e > 0) {
                    const Clip::PathsD G = Clip::SimplifyPaths(
                        Clip::InflatePaths(K, e, Clip::JoinType::Round, Clip::EndType::Polygon, 2.0,
                                           state.precision, 0.0),
                        0.001, true);
                    Clip::ClipperD clipper(4);
                    clipper.AddSubject(G);
                    Clip::PathsD united;
                    if (clipper.Execute(Clip::ClipType::Union, Clip::FillRule::NonZero, united)) {
                        sortByStartDistance(united, state.startPoint);
                        helper.appendPolylines(closedRings(helper, united, 0.001));
                    }
                } else {
                    helper.appendPolylines(closedRings(helper, K, -1.0));
                }
            }
        }
        state.firstLevel = false;
        P = std::move(K);
        --count;
        d = D;
    }
}

} // namespace Utility
