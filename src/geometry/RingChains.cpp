// The contour-parallel ring procedure in its loop and level-per-step forms.

#include "internal/RingChainState.h"

#include "ClipperHelper.h"
#include "Clipper.h"
#include "GeometryError.h"
#include "internal/RingLevelAside.h"
#include "RingLevelStop.h"
#include "internal/ClipperBridge.h"
#include "internal/LevelFiling.h"
#include "internal/RingLevels.h"
#include "mesh/SideTask.h"

#include <platform/Job.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Utility {

using namespace Internal;

namespace {

// A level holding a ring smaller than this (mm^2) takes a slightly larger step instead.
constexpr double kSmallRingArea = 0.001;
// A step's growth shown short by a few columns alone stands for the whole check when they
// lose this many times the check's limit: far more than the whole level's rounding.
constexpr double kShownShortfall = 8.0;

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

// The chains' boxes, kept from level to level: a whole board's level adds a few rings to a
// thousand chains.
struct ChainBoxes
{
    RingAttachBoxes outer, hole;
    // After the chains were cut back: worked out again from them.
    void reset()
    {
        outer.lastRings.clear();
        hole.lastRings.clear();
        outer.asked.clear();
        hole.asked.clear();
    }
};

// boundary indexes the state's reference region; boxes were kept beside the state's chains.
// Thousands of rings on a whole board's level: Stop is asked between them.
void attachLevel(RingChainState &state, const RingLinkBoundary &boundary, ChainBoxes &boxes,
                 Clip::PathsD outers, Clip::PathsD holes)
{
    fileLevel(*state.clipperHelper,
              {std::move(outers), PathRelation::SecondInside, state.outerChains, boxes.outer},
              {std::move(holes), PathRelation::FirstInside, state.holeChains, boxes.hole}, boundary,
              state.startPoint, true);
}

std::size_t pointCount(const Clip::PathsD &rings)
{
    std::size_t n = 0;
    for (const Clip::PathD &ring : rings)
        n += ring.size();
    return n;
}

// The offsets taken other than step, each once, in the order first taken.
std::vector<double> offsetsBesides(const std::vector<double> &taken, double step)
{
    std::vector<double> out;
    for (const double delta : taken)
        if (delta != step && std::find(out.begin(), out.end(), delta) == out.end())
            out.push_back(delta);
    return out;
}

using SideTask = AsideTask<Clip::PathsD>;

// After the first level's rings are filed: the start grown by the first step (its slivers
// left out) becomes the region later links may not cross. With a second radius the start's
// rings are finishing contours, and so are the kept rings grown out by the step less four
// second radii, united, or the kept rings themselves where that growth is not above 0.
// The finishing contours of the first level's kept rings grown out: no later level reads
// them, so a whole board's growth runs aside while the levels go on. Handed to the helper's
// list by appendGrownKept before any later finishing contour, in the place they had.
using GrownKept = AsideTask<Clip::PathsD>;

void appendGrownKept(ClipperHelper &helper, GrownKept &grownKept)
{
    if (grownKept.valid())
        helper.appendPolylines(closedRings(helper, grownKept.take(), 0.001));
}

// The boundary of the state's reference region: handed over whole when no caller reads the
// region after the run (a whole board's region is megabytes).
RingLinkBoundary linkBoundary(RingChainState &state)
{
    if (state.keepReferenceRegion)
        return RingLinkBoundary(state.referenceRegion);
    return RingLinkBoundary(std::move(state.referenceRegion));
}

// When the levels end before any further one, the grown start bounds no link: pass none.
void finishFirstLevel(RingChainState &state, RingLinkBoundary &boundary, Clip::PathsD grownStart,
                      const Clip::PathsD &start, const Clip::PathsD &kept, double step,
                      Clip::JoinType joinType, double miterLimit, GrownKept &grownKept)
{
    ClipperHelper &helper = *state.clipperHelper;
    state.referenceRegion.clear();
    for (Clip::PathD &ring : grownStart)
        if (std::fabs(Clip::Area(ring)) > 0.001)
            state.referenceRegion.push_back(std::move(ring));
    boundary = linkBoundary(state);
    const double R = state.second_radio;
    if (!(R > 0))
        return;
    helper.appendPolylines(closedRings(helper, start, 0.001));
    const double e = -step - 4 * R;
    if (!(e > 0)) {
        helper.appendPolylines(closedRings(helper, kept, -1.0));
        return;
    }
    grownKept = GrownKept([kept, e, joinType, miterLimit, precision = state.precision,
                           startPoint = state.startPoint] {
        const Clip::PathsD G = offsetLevelAsOneRun(kept, e, joinType, miterLimit, precision);
        Clip::ClipperD clipper(4);
        clipper.AddSubject(G);
        Clip::PathsD united;
        if (!clipper.Execute(Clip::ClipType::Union, Clip::FillRule::NonZero, united))
            return Clip::PathsD();
        sortByStartDistance(united, startPoint);
        return united;
    });
}

// A level's rings with their boxes, its holes sorted by their left side: which holes lie in
// which outer ring.
struct LevelRegions
{
    explicit LevelRegions(const Clip::PathsD &P) : rings(P)
    {
        boxes.reserve(P.size());
        for (std::size_t i = 0; i < P.size(); ++i) {
            boxes.push_back(ringBox(P[i]));
            if (!P[i].empty() && Clip::Area(P[i]) < 0)
                holes.push_back(i);
        }
        std::sort(holes.begin(), holes.end(),
                  [this](std::size_t a, std::size_t b) { return boxes[a].minX < boxes[b].minX; });
    }

    // The holes inside outer ring i, the holes of its islands among them.
    std::vector<std::size_t> holesOf(std::size_t i) const
    {
        const RingBox &box = boxes[i];
        std::vector<std::size_t> out;
        auto it = std::lower_bound(holes.begin(), holes.end(), box.minX,
                                   [this](std::size_t h, double x) { return boxes[h].minX < x; });
        for (; it != holes.end() && boxes[*it].minX <= box.maxX; ++it) {
            const RingBox &h = boxes[*it];
            if (h.maxX <= box.maxX && h.minY >= box.minY && h.maxY <= box.maxY &&
                Clip::PointInPolygon(rings[*it].front(), rings[i]) ==
                    Clip::PointInPolygonResult::IsInside)
                out.push_back(*it);
        }
        return out;
    }

    // Whether p lies inside ring r (on it counts).
    bool within(const Clip::PointD &p, std::size_t r) const
    {
        const RingBox &box = boxes[r];
        return p.x >= box.minX && p.x <= box.maxX && p.y >= box.minY && p.y <= box.maxY &&
               Clip::PointInPolygon(p, rings[r]) != Clip::PointInPolygonResult::IsOutside;
    }

    const Clip::PathsD &rings;
    std::vector<RingBox> boxes;
    std::vector<std::size_t> holes;
};

// The outer rings of the level's regions that hold no ring of K, each with its holes: regions
// the level's step went past. A ring of K in an island inside a region's hole is the island's,
// not the region's.
std::vector<std::pair<std::size_t, std::vector<std::size_t>>> regionsLeft(const LevelRegions &level,
                                                                          const Clip::PathsD &K)
{
    std::vector<Clip::PointD> starts;
    starts.reserve(K.size());
    for (const Clip::PathD &ring : K)
        if (!ring.empty())
            starts.push_back(ring.front());
    std::sort(starts.begin(), starts.end(),
              [](const Clip::PointD &a, const Clip::PointD &b) { return a.x < b.x; });
    std::vector<std::pair<std::size_t, std::vector<std::size_t>>> left;
    const Clip::PathsD &P = level.rings;
    for (std::size_t i = 0; i < P.size(); ++i) {
        if (P[i].empty() || !(Clip::Area(P[i]) > 0))
            continue;
        const RingBox &box = level.boxes[i];
        auto it = std::lower_bound(starts.begin(), starts.end(), box.minX,
                                   [](const Clip::PointD &p, double x) { return p.x < x; });
        std::optional<std::vector<std::size_t>> holes;
        bool holds = false;
        for (; it != starts.end() && it->x <= box.maxX && !holds; ++it) {
            if (!level.within(*it, i))
                continue;
            if (!holes)
                holes = level.holesOf(i);
            holds = std::none_of(holes->begin(), holes->end(),
                                 [&](std::size_t h) { return level.within(*it, h); });
        }
        if (!holds)
            left.emplace_back(i, holes ? std::move(*holes) : level.holesOf(i));
    }
    return left;
}

// A micron: a step this far past the reach leaves nothing worth a ring, and pieces this thin
// are the offsets' arcs.
constexpr double kTipMargin = 1e-3;

// The length of the closed ring.
double ringLength(const Clip::PathD &ring)
{
    double length = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Clip::PointD &a = ring[i], &b = ring[(i + 1) % ring.size()];
        length += std::hypot(b.x - a.x, b.y - a.y);
    }
    return length;
}

// Whether the ring is more than a micron across on the whole (twice its area over its
// length): a thinner one lies along a line where a level closes, is not cut as a ring, and
// reaches nothing beside it.
bool widerRingThanAMicron(const Clip::PathD &ring)
{
    return 2 * std::fabs(Clip::Area(ring)) > kTipMargin * ringLength(ring);
}

// The rings of K more than a micron across: K itself when all are, the usual case, else
// those rings copied into spare. A whole board's level is tens of megabytes.
const Clip::PathsD &wideRingsOf(const Clip::PathsD &K, Clip::PathsD &spare)
{
    if (std::all_of(K.begin(), K.end(), widerRingThanAMicron))
        return K;
    spare = Internal::widerThanAMicron(K);
    return spare;
}

} // namespace

namespace Internal {

Clip::PathsD widerThanAMicron(const Clip::PathsD &K)
{
    Clip::PathsD out;
    std::copy_if(K.begin(), K.end(), std::back_inserter(out), widerRingThanAMicron);
    return out;
}

// Asked on a coarser grid with the reach short by all the coarse work can move an edge, so
// that it finds every piece the full precision finds, and more: a whole board's level leaves
// nothing, and its offsets in full precision cost as much as the level. Each side's edge can
// move by the simplification (a little past its tolerance), the rounding of the input and of
// the offset to the grid (half a cell's diagonal each), the offset's own simplification by a
// micron, and the difference's rounding to its binary grid, no coarser than the decimal one.
// Any ring left counts: the full check keeps pieces down to a micron across.
bool leavesPiecesRoughly(const Clip::PathsD &P, const Clip::PathsD &K, double reach, int precision,
                         bool aside)
{
    const int rough = std::min(precision, 2);
    const double simplify = 0.003;
    const double halfCell = std::sqrt(0.5) * std::pow(10.0, -rough);
    const double margin = 2 * simplify + 3 * halfCell + kTipMargin;
    Clip::PathsD spare;
    // The two offsets need nothing of each other: K's, the larger, grows on the workers while
    // P's shrinks here.
    AsideTask<Clip::PathsD> grown(
        [from = Clip::SimplifyPaths(wideRingsOf(K, spare), simplify, true), reach, margin, rough] {
            return offsetLevelByColumns(from, reach - margin, rough);
        },
        aside);
    const Clip::PathsD shrunk =
        offsetLevelByColumns(Clip::SimplifyPaths(P, simplify, true), margin - reach, rough);
    const Clip::PathsD rest =
        Clip::Difference(shrunk, grown.take(), Clip::FillRule::NonZero, rough);
    return std::any_of(rest.begin(), rest.end(),
                       [](const Clip::PathD &ring) { return !ring.empty(); });
}

} // namespace Internal

namespace {

// The outer rings more than a micron across with those of their holes that are too: a hole
// whose outer ring is dropped is not offset on its own as if it were a region.
Clip::PathsD widerRegionsThanAMicron(const Clip::PathsD &rings)
{
    const LevelRegions regions(rings);
    std::vector<double> area(rings.size());
    for (std::size_t i = 0; i < rings.size(); ++i)
        area[i] = Clip::Area(rings[i]);
    // Each hole's outer ring: the smallest around it.
    const std::size_t none = rings.size();
    std::vector<std::size_t> outerOf(rings.size(), none);
    for (std::size_t i = 0; i < rings.size(); ++i)
        if (!rings[i].empty() && area[i] > 0)
            for (const std::size_t h : regions.holesOf(i))
                if (outerOf[h] == none || area[i] < area[outerOf[h]])
                    outerOf[h] = i;
    Clip::PathsD out;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        if (rings[i].empty() || !widerRingThanAMicron(rings[i]))
            continue;
        const bool hole = area[i] < 0;
        if (!hole || (outerOf[i] != none && widerRingThanAMicron(rings[outerOf[i]])))
            out.push_back(rings[i]);
    }
    return out;
}

// The reach the levels' middles and pieces are measured by: none unless they go inward.
double levelReach(const RingChainState &state)
{
    if (!(state.offset_first < 0))
        return 0.0;
    return state.reach > 0 ? std::min(state.reach, -state.offset_first) : -state.offset_first;
}

// Whether a level's step can leave pieces beside the next level's rings (see ringLeftMiddles).
bool stepLeavesPieces(double step, double reach)
{
    const double stride = std::fabs(step);
    return reach > 0 && stride > reach + kTipMargin && stride <= 2 * reach + kTipMargin;
}

// A level's rings for its middles and pieces (see leftMiddleRings), outer and hole.
struct LeftRings
{
    Clip::PathsD outers, holes;
};

// A region the step went past may still hold a middle beyond the tool's reach: the step goes
// by the tip while the tool reaches farther or less far at the pass depth, and the last ring
// is only known to lie within the step of the middle. Each such middle gets one ring more,
// inside the region's rings by the step less the reach: the region is no deeper than the
// step, so every point the last ring leaves lies within the reach of it, and it stays a ring
// wide enough to be cut where the middle beyond the reach is a speck. Nothing when the step
// stays within the reach.
// The rings are made apart from their filing, outer and hole in the order they are filed:
// they read no chain, so a level's are made beside the next level. offsetFirst, reach and
// precision are the state's first offset, levelReach and precision; rough, when valid, is
// leavesPiecesRoughly for P and K, asked aside.
LeftRings leftMiddleRings(double offsetFirst, double reach, int precision, const Clip::PathsD &P,
                          const Clip::PathsD &K, double step,
                          const std::function<Clip::PathsD(const Clip::PathsD &, double)> &offset,
                          AsideTask<bool> *rough = nullptr)
{
    if (!(offsetFirst < 0) || P.empty())
        return {};
    // The deepest a region the level's offsets went past can be.
    const double deepest = std::fabs(step) * kFactor11;
    if (!(deepest > reach))
        return {};
    // A step past twice the reach leaves more than one ring can reach; the ring at the reach
    // closes most of it.
    const double inside = std::min(deepest - reach, reach);
    const LevelRegions level(P);
    Clip::PathsD outers, holes;
    const auto left = regionsLeft(level, K);
    for (const auto &[i, within] : left) {
        // The region: its outer ring and the holes inside it.
        Clip::PathsD region{P[i]};
        for (const std::size_t h : within)
            region.push_back(P[h]);
        Clip::PathsD reached = offset(region, -reach);
        if (reached.empty())
            continue;
        Clip::PathsD kept;
        classifyRings(inside == reach ? std::move(reached) : offset(region, -inside), kept, outers,
                      holes);
    }
    // A region the next level keeps can still narrow below twice the step between two sides
    // of a ring, as a crescent does towards its tips: with a step past the reach, what lies
    // beyond the reach of both this level's rings and the next's is left there. Each piece is
    // ringed along its own edge, which reaches all of it while the step stays within twice
    // the reach (a longer step leaves strips between all its rings, not pieces). Only a step
    // a micron past the reach can leave any.
    if (!K.empty() && stepLeavesPieces(step, reach) &&
        (rough && rough->valid() ? rough->take() : leavesPiecesRoughly(P, K, reach, precision))) {
        Clip::PathsD spare;
        Clip::PathsD rest =
            Clip::Difference(offset(P, -reach), offset(wideRingsOf(K, spare), reach),
                             Clip::FillRule::NonZero, precision);
        // The offsets' arcs leave slivers along the rings, far under a micron across on the
        // whole: only pieces wider than that are opened, which trims the slivers they end in,
        // and the opening's own arcs at their pointed ends, a micron across, are taken out.
        const Clip::PathsD wide = widerRegionsThanAMicron(rest);
        if (!wide.empty())
            rest = Clip::SimplifyPaths(offset(offset(wide, -kTipMargin), kTipMargin),
                                       2 * kTipMargin, true);
        else
            rest.clear();
        // The regions left whole have their ring above.
        const auto inLeftRegion = [&](const Clip::PointD &p) {
            return std::any_of(left.begin(), left.end(), [&](const auto &region) {
                return level.within(p, region.first) &&
                       std::none_of(region.second.begin(), region.second.end(),
                                    [&](std::size_t h) { return level.within(p, h); });
            });
        };
        Clip::PathsD pieces;
        for (Clip::PathD &ring : rest)
            if (!ring.empty() && !inLeftRegion(ring.front()))
                pieces.push_back(std::move(ring));
        Clip::PathsD kept;
        classifyRings(pieces, kept, outers, holes);
    }
    return {std::move(outers), std::move(holes)};
}

void fileLeftRings(RingChainState &state, const RingLinkBoundary &boundary, ChainBoxes &boxes,
                   LeftRings rings)
{
    if (rings.outers.empty() && rings.holes.empty())
        return;
    // The later levels' rings are ordered as they were.
    const glm::vec2 start = state.startPoint;
    attachLevel(state, boundary, boxes, std::move(rings.outers), std::move(rings.holes));
    state.startPoint = start;
}

void ringLeftMiddles(RingChainState &state, const RingLinkBoundary &boundary, ChainBoxes &boxes,
                     const Clip::PathsD &P, const Clip::PathsD &K, double step,
                     const std::function<Clip::PathsD(const Clip::PathsD &, double)> &offset)
{
    fileLeftRings(state, boundary, boxes,
                  leftMiddleRings(state.offset_first, levelReach(state), state.precision, P, K,
                                  step, offset));
}

void requireHelper(const RingChainState &state, const char *operation)
{
    if (!state.clipperHelper)
        throw GeometryError(std::string(operation) + ": the ring state has no region service");
}

// The loop form's levels. A level's narrow-part check (whether its step skips a narrow part
// of the region) almost always passes, and takes longer than the level's offset: the levels
// go on as if it passed while their checks run on the shared workers, each level keeping what
// it changed in the state, and a check that fails takes the state back to its level, which
// then halves its step. Whatever would end the pass, or an error leaving it, waits for the
// checks before it; a stop does not, it takes their levels back unjudged. Every offset the
// levels take is the one the level would make, with its inputs checked to be the level's, so
// the rings do not depend on how many threads there are or how far the checks lag.
class ChainLevels
{
public:
    ChainLevels(RingChainState &state, const Clip::PathsD &paths, int count, double distance)
        : state(state), helper(*state.clipperHelper), F(state.offset_first), M(state.firstLimit),
          R(state.second_radio), minimum(std::pow(10.0, -state.precision)),
          checkScale(Clip::Bridge::offsetScale(state.precision, kCheckName)), P(paths), d(distance),
          count(count), boundary(linkBoundary(state))
    {
    }

    void run()
    {
        for (;;) {
            bool goesOn;
            try {
                goesOn = level() || settle() == Settled::GoesOn;
            } catch (const JobCancelled &) {
                // A stop waits for no open check: the levels they would judge are taken back
                // unjudged, and whoever started on them finishes on copies of their own.
                if (!open.empty()) {
                    const OpenCheck oldest = std::move(open.front());
                    open.clear();
                    restore(oldest);
                }
                throw;
            } catch (...) {
                // An error of a level that a failed check takes back is not the pass's.
                const Settled settled = open.empty() ? Settled::Passed : settle();
                if (settled == Settled::Passed)
                    throw;
                goesOn = settled == Settled::GoesOn;
            }
            if (!goesOn) {
                appendGrownKept(helper, grownKept);
                return;
            }
        }
    }

private:
    static constexpr const char *kCheckName = "narrow-part check";

    // How checks settle: all passed, or one failed and the pass goes on from its level or
    // ends there.
    enum class Settled
    {
        Passed,
        GoesOn,
        Ended
    };

    // What a level whose check is open changed nothing of yet, to go back to.
    struct OpenCheck
    {
        SideTask grown;  // the level's rings grown by half the limit
        SideTask opened; // the level's start opened by the limit
        Clip::PathsD from;
        double distance;
        int count;
        int stall;
        double offset;
        double currentDistance;
        bool startUnset;
        glm::vec2 startPoint;
        std::vector<std::size_t> outerLengths;
        std::vector<std::size_t> holeLengths;
    };

    static std::vector<std::size_t> lengths(const std::vector<Clip::PathsD> &chains)
    {
        std::vector<std::size_t> out(chains.size());
        for (std::size_t i = 0; i < chains.size(); ++i)
            out[i] = chains[i].size();
        return out;
    }

    static void cutBack(std::vector<Clip::PathsD> &chains, const std::vector<std::size_t> &to)
    {
        chains.resize(to.size());
        for (std::size_t i = 0; i < to.size(); ++i)
            chains[i].resize(to[i]);
    }

    // The offsets hold copies of what they need: a side task may outlive the pass.
    // Stop is asked before each offset (a side task on a worker has no job to ask).
    auto offsetter() const
    {
        return [joinType = state.joinType, miterLimit = state.miterLimit,
                precision = state.precision](const Clip::PathsD &x, double delta) {
            throwIfRingLevelsCancelled();
            return offsetLevel(x, delta, joinType, miterLimit, precision);
        };
    }
    Clip::PathsD offset(const Clip::PathsD &x, double delta) const { return offsetter()(x, delta); }

    // The offsets a level takes after its step (a smaller step's retries, a failed check's
    // halving) are guessed for the levels after it, each from the rings a next level is
    // guessed to start from: a whole board's levels mostly take the same ones level after
    // level, and each is a whole offset of its own after the step's.
    struct GuessSet
    {
        Clip::PathsD from;
        std::vector<std::pair<double, SideTask>> offsets;
    };
    static constexpr std::size_t kMostGuessed = 4;

    void noteTaken(double delta)
    {
        taken.erase(std::remove(taken.begin(), taken.end(), delta), taken.end());
        taken.push_back(delta);
        if (taken.size() > kMostGuessed)
            taken.erase(taken.begin());
    }

    void guessTaken(const Clip::PathsD &from, double step)
    {
        GuessSet set;
        for (double delta : taken)
            if (delta != step)
                set.offsets.emplace_back(delta, SideTask([offset = offsetter(), delta, from] {
                                             return offset(from, delta);
                                         }));
        if (set.offsets.empty())
            return;
        set.from = from;
        guessSets.push_back(std::move(set));
        // The rings of the open checks' levels and the next one's.
        while (guessSets.size() > kMostOpen + 2)
            guessSets.pop_front();
    }

    // offset(x, delta), taken from a guess of the same rings by the same distance when made.
    Clip::PathsD offsetAfterStep(const Clip::PathsD &x, double delta)
    {
        noteTaken(delta);
        for (GuessSet &set : guessSets) {
            if (set.from.size() != x.size())
                continue;
            for (auto &[guessed, rings] : set.offsets)
                if (guessed == delta && rings.valid() && set.from == x) {
                    throwIfRingLevelsCancelled();
                    return rings.take();
                }
        }
        return offset(x, delta);
    }

    // The narrow-part check only asks whether one set holds another, a millimetre-sized
    // question, so its offsets trace their arcs to 10 um, and the rings they start from are
    // thinned to that before: traced as finely as the rings (about a tenth of a micrometre at
    // these sizes), with a vertex every few micrometres, they took most of the pass. Rings
    // that touch at a vertex cover the same set, so they are left unrepaired.
    static Clip::PathsD coarse(const Clip::PathsD &x)
    {
        return Clip::SimplifyPaths(x, kNarrowCheckArcTolerance, true);
    }
    auto checkOffsetter() const
    {
        return [checkScale = checkScale, joinType = state.joinType,
                miterLimit = state.miterLimit](const Clip::PathsD &x, double delta) {
            return coarse(Clip::Bridge::fromEngine(
                Clip::Bridge::inflate(Clip::Bridge::toEngine(x, checkScale, kCheckName),
                                      delta * checkScale, joinType, Clip::EndType::Polygon,
                                      miterLimit, kNarrowCheckArcTolerance * checkScale, kCheckName,
                                      false),
                checkScale));
        };
    }

    double clampStep(double x) const
    {
        if (x < 0 && M < 0 && x < M)
            x = M;
        if (x > 0 && M > 0 && x > M)
            x = M;
        return x;
    }

    // One level; false when the pass ends here.
    bool level()
    {
        if (count <= 0 || P.empty())
            return false;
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
            if (const Settled settled = settle(); settled != Settled::Passed)
                return settled == Settled::GoesOn;
            if (R > 0) {
                appendGrownKept(helper, grownKept);
                helper.appendPolylines(closedRings(helper, P, 0.001));
            }
            return false;
        }
        const bool check = !state.firstLevel && F != 0.0;
        // The region the first level's rings may link across, grown from the start alone; no
        // link is made when this level is the last.
        if (state.firstLevel && F != 0.0 && (count > 1 || state.keepReferenceRegion))
            reference =
                SideTask([offset = offsetter(), F = F, P = P] { return offset(P, F + 0.002); });
        Clip::PathsD L;
        if (nextLevel.valid() && nextDistance == d && nextFrom == P)
            L = nextLevel.take();
        else
            L = offset(P, d);
        nextLevel = SideTask();
        if (check)
            openCheck(L);
        if (!finishLevel(std::move(L), c))
            return false;
        // Checks whose growths are done are settled now; a few levels ahead at most.
        while (!open.empty() && (open.size() > kMostOpen ||
                                 (open.front().grown.ready() && open.front().opened.ready()))) {
            if (const Settled settled = settleFront(); settled != Settled::Passed)
                return settled == Settled::GoesOn;
        }
        return true;
    }

    static constexpr std::size_t kMostOpen = 6;

    // Starts the next level's offset, guessed to go by `delta` from `from`.
    void guessNextLevel(Clip::PathsD from, double delta)
    {
        nextDistance = delta;
        nextFrom = from;
        guessTaken(from, delta);
        nextLevel = SideTask(
            [offset = offsetter(), delta, from = std::move(from)] { return offset(from, delta); });
    }

    // A step that would skip a narrow part of the region (the part survives an opening by
    // the limit but is not covered by this level's ring grown back) is halved: the check's
    // growths start here and are settled later.
    void openCheck(const Clip::PathsD &L)
    {
        const double h = M;
        const auto checkOffset = checkOffsetter();
        OpenCheck o;
        // With round joins (all the ring state takes) two growths by h / 2 are one by h.
        if (grownNext.valid() && P == grownFrom)
            o.opened = grownNext;
        else
            o.opened = SideTask(
                [checkOffset, h, P = P] { return checkOffset(checkOffset(coarse(P), -h / 2), h); });
        // Grown in the order the level keeps its rings, so that the next level, which starts
        // from those rings, can take the grown rings instead of growing them again.
        Clip::PathsD ordered = L;
        sortByStartDistance(ordered, state.startPoint);
        // The next level starts from these rings unless this step is halved or retried.
        if (!L.empty() && L.size() == P.size() && !holdsSmallRing(L, kSmallRingArea)) {
            Clip::PathsD kept, outers, holes;
            classifyRings(ordered, kept, outers, holes);
            guessNextLevel(std::move(kept), clampStep(state.offset));
        }
        o.grown = SideTask(
            [checkOffset, h, from = ordered] { return checkOffset(coarse(from), -h / 2); });
        grownNext =
            SideTask([checkOffset, h, grown = o.grown] { return checkOffset(grown.result(), h); });
        o.from = P;
        o.distance = d;
        o.count = count;
        o.stall = stall;
        o.offset = state.offset;
        o.currentDistance = state.currentDistance;
        o.startUnset = state.startUnset;
        o.startPoint = state.startPoint;
        o.outerLengths = lengths(state.outerChains);
        o.holeLengths = lengths(state.holeChains);
        open.push_back(std::move(o));
        grownFrom = std::move(ordered);
    }

    // The state as the open check's level found it before filing its rings.
    void restore(const OpenCheck &o)
    {
        P = o.from;
        d = o.distance;
        count = o.count;
        stall = o.stall;
        state.offset = o.offset;
        state.currentDistance = o.currentDistance;
        state.startUnset = o.startUnset;
        state.startPoint = o.startPoint;
        cutBack(state.outerChains, o.outerLengths);
        cutBack(state.holeChains, o.holeLengths);
        boxes.reset();
        nextLevel = SideTask();
        grownNext = SideTask();
    }

    // Settles the oldest open check.
    Settled settleFront()
    {
        OpenCheck o = std::move(open.front());
        open.pop_front();
        bool passed;
        try {
            const Clip::PathsD &grown = o.grown.result();
            passed = helper.containsPaths(grown, o.opened.result());
        } catch (...) {
            open.clear();
            restore(o);
            throw;
        }
        if (passed)
            return Settled::Passed;
        open.clear();
        restore(o);
        d = d / 2;
        const double c = d;
        return finishLevel(offsetAfterStep(P, d), c) ? Settled::GoesOn : Settled::Ended;
    }

    // Settles every open check, oldest first, up to one that fails.
    Settled settle()
    {
        while (!open.empty())
            if (const Settled settled = settleFront(); settled != Settled::Passed)
                return settled;
        return Settled::Passed;
    }

    // The rest of a level once its step is known; false when the pass ends here.
    bool finishLevel(Clip::PathsD L, double c)
    {
        const bool tiny = holdsSmallRing(L, kSmallRingArea);
        if (state.startUnset && !L.empty()) {
            state.startUnset = false;
            state.startPoint = narrowPoint(L[0].front());
        }
        if ((L.empty() || L.size() != P.size() || tiny) && F > d && F != 0.0) {
            if (state.firstLevel) {
                L = offset(P, F);
            } else {
                c *= kFactor08;
                L = offsetAfterStep(P, c);
                if (holdsSmallRing(L, kSmallRingArea)) {
                    c *= kFactor09;
                    L = offsetAfterStep(P, c);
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
                return false;
        } else {
            stall = 0;
        }
        if (!nextLevel.valid())
            guessNextLevel(K, F == 0.0 ? state.offset : clampStep(state.offset));
        attachLevel(state, boundary, boxes, std::move(outers), std::move(holes));
        if (state.firstLevel && F != 0.0)
            finishFirstLevel(state, boundary, reference.valid() ? reference.take() : Clip::PathsD(),
                             P, K, d, state.joinType, state.miterLimit, grownKept);
        state.firstLevel = false;
        P = std::move(K);
        --count;
        d = state.offset;
        return true;
    }

    RingChainState &state;
    ClipperHelper &helper;
    const double F;
    const double M;
    const double R;
    const double minimum;
    const double checkScale;
    Clip::PathsD P;
    double d;
    int count;
    int stall = 0;
    SideTask reference;
    GrownKept grownKept;
    // The last level's rings in their kept order, and the check's growth of those rings
    // shrunk by half the limit.
    Clip::PathsD grownFrom;
    SideTask grownNext;
    // The next level's offset, guessed from this level's rings before its check is done.
    SideTask nextLevel;
    Clip::PathsD nextFrom;
    double nextDistance = 0.0;
    std::deque<GuessSet> guessSets;
    // The distances taken after a step lately, the latest last.
    std::vector<double> taken;
    std::deque<OpenCheck> open;
    RingLinkBoundary boundary;
    ChainBoxes boxes;
};

} // namespace

void runRingChainLevels(RingChainState &state, const Clip::PathsD &paths, int count,
                        double distance)
{
    requireHelper(state, "runRingChainLevels");
    if (count <= 0 || paths.empty())
        return;
    ChainLevels(state, paths, count, distance).run();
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
    const auto offset = [precision = state.precision](const Clip::PathsD &x, double delta) {
        throwIfRingLevelsCancelled();
        return offsetLevelByColumns(x, delta, precision);
    };
    // A level's offset and, apart, the area of its rings grown back by the step when asked:
    // the next level's are worked out on the shared workers while this one's rings are
    // attached to their chains, which needs none of it. While a level's growth is checked,
    // the level after it is offset from the rings this level keeps should the check pass;
    // the check decides, and work ahead from other rings is dropped (one level at most).
    using Rings = std::shared_ptr<const Clip::PathsD>;
    struct Stage
    {
        Rings rings;
        // The area of the rings it was offset from, when its growth is asked.
        double own = 0.0;
        // None once the growth is known to fall short by the check's limit.
        std::optional<double> grown;
        // The growth, asked aside once the rings are made, when a level runs ahead of it.
        AsideTask<std::optional<double>> grownAside;
    };
    using Offset = AsideTask<Stage>;
    const int precision = state.precision;
    // Only the area is asked, so its columns are not joined; and only whether it falls
    // short of the level's own by the limit or not, so it stops once its columns tell.
    const double growthLimit = F * F * kRingPi * 4;
    const auto grownArea = [precision, growthLimit](double own, const Clip::PathsD &rings,
                                                    double back) {
        return Clip::InflatedAreaUnlessShort(rings, back, precision, own, growthLimit);
    };
    // Dropped unread, its last copy gone (another guess, a retry, Stop), an offset and its
    // growth stop at their next check instead of running on to their end on a worker.
    // After a level whose step fell short, the next mostly falls short too (a whole board's
    // narrow places stay narrow): a few of its columns opened on their own then mostly show
    // it, by far more than the limit, and the step's own offset, wanted only for its growth,
    // is not made. When they do not show it, the step is offset and checked as ever.
    const auto levelOffset = [precision, grownArea,
                              growthLimit](Clip::PathsD from, double delta, double back, bool grows,
                                           bool aside, bool posted, bool likelyShort) {
        return Offset(
            [precision, grownArea, growthLimit, from = std::move(from), delta, back, grows, aside,
             posted, likelyShort] {
                Stage o;
                if (grows && likelyShort && back == -delta &&
                    Clip::OpeningFallsShort(from, delta, precision,
                                            kShownShortfall * growthLimit)) {
                    o.rings = std::make_shared<const Clip::PathsD>();
                    o.own = Clip::Area(from);
                    return o;
                }
                o.rings = std::make_shared<const Clip::PathsD>(
                    offsetLevelByColumns(from, delta, precision));
                if (grows)
                    o.own = Clip::Area(from);
                if (grows && aside)
                    o.grownAside = AsideTask<std::optional<double>>(
                        [grownArea, own = o.own, rings = o.rings, back] {
                            return grownArea(own, *rings, back);
                        },
                        posted);
                else if (grows)
                    o.grown = grownArea(o.own, *o.rings, back);
                return o;
            },
            posted);
    };
    Offset next;
    Clip::PathsD nextFrom;
    double nextDistance = 0.0;
    // Whether next asks its growth aside once its rings are made.
    bool nextAside = false;
    // The level after this one, offset ahead on a guess at the rings it keeps.
    Offset ahead;
    Clip::PathsD aheadFrom;
    // The offsets the level before took after its step, in the order it took them: none when
    // its step stood.
    std::vector<double> lastTaken;
    // The offsets a level took after its step (a smaller step, its retries), guessed for the
    // next one from the same rings as next: a whole board's levels mostly take the same ones
    // level after level, and each is a whole offset of its own after the step's.
    struct Guess
    {
        double delta;
        // None when guessed at the smaller step and found to hold a small ring.
        AsideTask<std::optional<Clip::PathsD>> rings;
    };
    std::vector<Guess> guesses;
    // The offsets after the step of the level after this one, guessed with ahead.
    std::vector<Guess> aheadGuesses;
    // The smaller step's rings are only wanted when none is small: a whole board's mostly
    // hold one, which a column or two tell, and the level then takes the retry.
    const double smallerStep = F * kFactor04;
    const auto guessOffset = [precision, smallerStep](Clip::PathsD from, double delta,
                                                      bool posted) {
        return Guess{delta, AsideTask<std::optional<Clip::PathsD>>(
                                [precision, from = std::move(from), delta,
                                 smallerStep]() -> std::optional<Clip::PathsD> {
                                    if (delta == smallerStep)
                                        return offsetLevelByColumnsUnlessSmallRing(
                                            from, delta, precision, kSmallRingArea);
                                    return offsetLevelByColumns(from, delta, precision);
                                },
                                posted)};
    };
    // Whether this level starts from the rings the guesses were made from, asked once.
    int fromGuessed = -1;
    // Whether the last growth check failed; none before the pass's first check.
    std::optional<bool> lastFailed;
    const auto takeGuess = [&](const Clip::PathsD &x, double delta) -> Guess * {
        if (fromGuessed < 0)
            fromGuessed = !guesses.empty() && nextFrom == x ? 1 : 0;
        if (fromGuessed == 1)
            for (Guess &g : guesses)
                if (g.delta == delta && g.rings.valid()) {
                    throwIfRingLevelsCancelled();
                    return &g;
                }
        return nullptr;
    };
    const auto offsetOrGuess = [&](const Clip::PathsD &x, double delta) {
        if (Guess *g = takeGuess(x, delta))
            if (std::optional<Clip::PathsD> rings = g->rings.take())
                return std::move(*rings);
        return offset(x, delta);
    };
    // offsetOrGuess, or none when the rings are known to hold a small ring.
    const auto offsetOrGuessUnlessSmall = [&](const Clip::PathsD &x, double delta) {
        if (Guess *g = takeGuess(x, delta))
            return g->rings.take();
        throwIfRingLevelsCancelled();
        return offsetLevelByColumnsUnlessSmallRing(x, delta, precision, kSmallRingArea);
    };
    GrownKept grownKept;
    // Held shared: the rough check asked aside reads a level and the next while the loop goes on.
    std::shared_ptr<const Clip::PathsD> heldP = std::make_shared<const Clip::PathsD>(paths);
    double d = distance;
    RingLinkBoundary boundary = linkBoundary(state);
    // Past the first level the links start: the boundary is indexed on the workers meanwhile.
    const bool indexesAhead = pointCount(paths) >= state.asidePoints;
    if (!state.firstLevel && count > 0 && indexesAhead)
        boundary.indexAhead();
    ChainBoxes boxes;
    // A level's middles and pieces, made aside and left for the next level to file before
    // its own rings: nothing the next level's step, sort or offsets read comes from them, and
    // their rough check, most of a small level, then runs beside the next level's.
    AsideTask<LeftRings> middles;
    const auto fileMiddles = [&] {
        if (middles.valid())
            fileLeftRings(state, boundary, boxes, middles.take());
    };
    // Each pass is one level; the next starts from this level's kept rings at the step.
    while (count > 0 && !heldP->empty()) {
        throwIfRingLevelsCancelled();
        const Clip::PathsD &P = *heldP;
        const double D = state.offset;
        // Whether this level's work aside goes to the workers or waits for the loop to ask.
        const bool posts = pointCount(P) >= state.asidePoints;
        if (P.size() == 1 && d * d * kRingPi > std::fabs(Clip::Area(P[0])) && d < 0) {
            fileMiddles();
            if (!state.firstLevel)
                ringLeftMiddles(state, boundary, boxes, P, {}, d, offset);
            if (R > 0) {
                appendGrownKept(helper, grownKept);
                helper.appendPolylines(closedRings(helper, P, 0.001));
            }
            return;
        }
        // The region the first level's rings may link across, grown from the start alone
        // beside the level's own offset; no link is made when this level is the last.
        AsideTask<Clip::PathsD> reference;
        if (state.firstLevel && F != 0.0 && (count > 1 || state.keepReferenceRegion))
            reference = AsideTask<Clip::PathsD>(
                [precision, P = heldP, F] {
                    return offsetLevelByColumns(*P, F + 0.002, precision);
                },
                posts);
        const bool asksGrowth = !state.firstLevel && F != 0.0;
        const bool takesNext = next.valid() && nextDistance == d && nextFrom == P;
        // Whether this level's growth is asked aside, so that the levels go on beside it.
        const bool growthAside = takesNext && nextAside;
        fromGuessed = -1;
        // While the growth is checked aside, the smaller steps a failing check asks for are
        // offset from the same rings, unless guessed already: the step alone when the check
        // before failed, with its retry at the pass's first check, none after one passed.
        if (growthAside && lastFailed != std::optional<bool>(false)) {
            fromGuessed = !guesses.empty() && nextFrom == P ? 1 : 0;
            if (fromGuessed == 0) {
                guesses.clear();
                nextFrom = P;
            }
            const double smaller = F * kFactor04;
            std::vector<double> asked{smaller};
            if (!lastFailed.has_value())
                asked.push_back(smaller * kFactor11);
            for (const double delta : asked)
                if (std::none_of(guesses.begin(), guesses.end(),
                                 [delta](const Guess &g) { return g.delta == delta; }))
                    guesses.push_back(guessOffset(P, delta, posts));
            fromGuessed = 1;
        }
        // The level after this one, from the rings this level keeps should it end as the one
        // before did: with the step's rings when that one's check passed, else with the last
        // offset it took after its step, guessed already. The start point is the one this
        // level's rings are sorted by. From a guess, the level after is offset (with the
        // offsets it is guessed to take after its step) before this level's step is done:
        // the step and its growth check take longer than the guess, and each level would
        // otherwise wait for both before the next could start.
        ahead = Offset();
        aheadFrom.clear();
        aheadGuesses.clear();
        const auto offsetAhead = [&](const Clip::PathsD &likely, bool withGuesses) {
            Clip::PathsD L = likely;
            sortByStartDistance(L, state.startPoint);
            Clip::PathsD outers, holes;
            classifyRings(L, aheadFrom, outers, holes);
            if (aheadFrom.empty())
                return;
            ahead = levelOffset(aheadFrom, D, -D, true, true, posts,
                                lastFailed == std::optional<bool>(true) && posts);
            if (withGuesses)
                for (const double delta : offsetsBesides(lastTaken, D))
                    aheadGuesses.push_back(guessOffset(aheadFrom, delta, posts));
        };
        const bool looksAhead = growthAside && count > 1 && !state.startUnset;
        const bool fromStep = lastTaken.empty() || lastTaken.back() == d;
        if (looksAhead && !fromStep && !guesses.empty() && nextFrom == P)
            for (Guess &g : guesses)
                if (g.delta == lastTaken.back() && g.rings.valid()) {
                    if (const std::optional<Clip::PathsD> &rings = g.rings.result())
                        offsetAhead(*rings, true);
                    break;
                }
        Stage first;
        if (takesNext) {
            first = next.take();
        } else {
            first.rings = std::make_shared<const Clip::PathsD>(offset(P, d));
            if (asksGrowth) {
                throwIfRingLevelsCancelled();
                first.own = Clip::Area(P);
                first.grown = grownArea(first.own, *first.rings, -D);
            }
        }
        next = Offset();
        const Rings firstRings = first.rings;
        if (looksAhead && fromStep)
            offsetAhead(*firstRings, false);
        // The offsets this level takes after its step, guessed for the next.
        std::vector<double> taken;
        const auto offsetAfterStep = [&](const Clip::PathsD &x, double delta) {
            taken.push_back(delta);
            return offsetOrGuess(x, delta);
        };
        Clip::PathsD L = *firstRings;
        double c;
        bool tiny = false;
        if (state.firstLevel) {
            c = F;
        } else if (F == 0.0) {
            c = D;
        } else {
            // A first ring that moved much more than a step would leave material: take a
            // smaller step instead.
            // Only the area of the ring grown back is asked; the smaller step is offset only
            // when it is taken.
            throwIfRingLevelsCancelled();
            const std::optional<double> grown =
                first.grownAside.valid() ? first.grownAside.take() : first.grown;
            lastFailed = !grown || std::fabs(*grown - first.own) >= growthLimit;
            bool small;
            if (*lastFailed) {
                taken.push_back(smallerStep);
                std::optional<Clip::PathsD> smaller = offsetOrGuessUnlessSmall(P, smallerStep);
                small = !smaller || holdsSmallRing(*smaller, kSmallRingArea);
                if (smaller)
                    L = std::move(*smaller);
                d = smallerStep;
                c = d;
            } else {
                c = F;
                small = holdsSmallRing(L, kSmallRingArea);
            }
            if (small) {
                L = offsetAfterStep(P, d * kFactor11);
                tiny = holdsSmallRing(L, 1.0);
            }
        }
        state.currentDistance = c;
        if ((L.empty() || L.size() != P.size() || tiny) && F > d && F != 0.0) {
            if (state.firstLevel) {
                L = offset(P, F);
            } else {
                L = offsetAfterStep(P, c * kFactor08);
                if (holdsSmallRing(L, kSmallRingArea))
                    L = offsetAfterStep(P, c * kFactor09);
            }
        }
        if (state.startUnset && !L.empty()) {
            state.startUnset = false;
            state.startPoint = narrowPoint(L[0].front());
        }
        sortByStartDistance(L, state.startPoint);
        const auto heldK = std::make_shared<Clip::PathsD>();
        Clip::PathsD &K = *heldK;
        Clip::PathsD outers, holes;
        classifyRings(L, K, outers, holes);
        // Whether the step leaves pieces beside these rings, asked roughly on the workers
        // while the level's rings are filed: on a whole board it costs a good part of a level.
        AsideTask<bool> rough;
        if (!state.firstLevel && !K.empty() && stepLeavesPieces(D, levelReach(state)))
            rough = AsideTask<bool>(
                [P = heldP, K = std::shared_ptr<const Clip::PathsD>(heldK),
                 reach = levelReach(state), precision,
                 posts] { return leavesPiecesRoughly(*P, *K, reach, precision, posts); },
                posts);
        // The next level goes from these rings by the step, growth asked after the first.
        guesses.clear();
        if (count > 1 && !K.empty()) {
            nextFrom = K;
            nextDistance = D;
            const bool manyPoints = pointCount(K) >= state.levelAheadPoints;
            const bool fromAhead = ahead.valid() && aheadFrom == K;
            if (fromAhead) {
                next = std::exchange(ahead, Offset());
                nextAside = true;
            } else {
                nextAside = F != 0.0 && manyPoints;
                next = levelOffset(K, D, -D, F != 0.0, manyPoints, posts,
                                   lastFailed == std::optional<bool>(true) && posts);
            }
            for (const double delta : offsetsBesides(taken, D)) {
                const auto early =
                    std::find_if(aheadGuesses.begin(), aheadGuesses.end(),
                                 [delta](const Guess &g) { return g.delta == delta; });
                if (fromAhead && early != aheadGuesses.end() && early->rings.valid())
                    guesses.push_back(std::move(*early));
                else
                    guesses.push_back(guessOffset(K, delta, posts));
            }
            // Before the pass's first check its smaller step and retry go beside the offset.
            if (F != 0.0 && !lastFailed.has_value() && manyPoints)
                for (const double delta : {F * kFactor04, F * kFactor04 * kFactor11})
                    if (std::none_of(guesses.begin(), guesses.end(),
                                     [delta](const Guess &g) { return g.delta == delta; }))
                        guesses.push_back(guessOffset(K, delta, posts));
        }
        ahead = Offset();
        aheadFrom.clear();
        aheadGuesses.clear();
        lastTaken = std::move(taken);
        fileMiddles();
        attachLevel(state, boundary, boxes, std::move(outers), std::move(holes));
        if (!state.firstLevel)
            middles = AsideTask<LeftRings>(
                [P = heldP, K = std::shared_ptr<const Clip::PathsD>(heldK), D,
                 rough = std::move(rough), offsetFirst = F, reach = levelReach(state), precision,
                 offset]() mutable {
                    return leftMiddleRings(offsetFirst, reach, precision, *P, *K, D, offset,
                                           &rough);
                },
                posts);
        if (state.firstLevel && F != 0.0) {
            throwIfRingLevelsCancelled();
            finishFirstLevel(state, boundary, reference.valid() ? reference.take() : Clip::PathsD(),
                             P, K, d, Clip::JoinType::Round, 2.0, grownKept);
            if (count > 1 && indexesAhead)
                boundary.indexAhead();
        }
        state.firstLevel = false;
        heldP = heldK;
        --count;
        d = D;
    }
    fileMiddles();
    appendGrownKept(helper, grownKept);
}

} // namespace Utility
