// Ring chains built level by level with every value passed in, for the toolpath builder.

#include "ClipperHelper.h"

#include "Clipper.h"
#include "internal/LevelFiling.h"
#include "internal/RingLevels.h"

#include <cmath>
#include <utility>

namespace Utility {

using namespace Internal;

// The caller says whether this is the first level. Uncounted, so each later level tries the
// smaller step whatever the size of fallbackStep.
void ClipperHelper::chainOffsetRings(std::vector<Clip::PathsD> &holeGroups,
                                     std::vector<Clip::PathsD> &outerGroups,
                                     const Clip::PathsD &paths, int depth, double step,
                                     bool firstLevel, int precision, Clip::PathsD boundary,
                                     double fallbackStep, double margin)
{
    chainRings(holeGroups, outerGroups, paths, depth, step, firstLevel, false, precision,
               std::move(boundary), fallbackStep, margin);
}

// The first level is recognised by depth still being equal to initialDepth: 5 of 5 is first, 4 of
// 5 continues a chain. Counted, so the smaller step is tried only when fallbackStep is below -0.1.
void ClipperHelper::chainOffsetRingsCounted(std::vector<Clip::PathsD> &holeGroups,
                                            std::vector<Clip::PathsD> &outerGroups,
                                            const Clip::PathsD &paths, int initialDepth,
                                            int depth, double step, int precision,
                                            Clip::PathsD boundary, double fallbackStep,
                                            double margin)
{
    chainRings(holeGroups, outerGroups, paths, depth, step, depth == initialDepth, true,
               precision, std::move(boundary), fallbackStep, margin);
}

// Each pass offsets P, settles on a step, files the rings into the groups and hands the kept ones
// on as the next P. It ends when depth is used up or no ring is left; a depth of 0 or less does
// nothing.
void ClipperHelper::chainRings(std::vector<Clip::PathsD> &holeGroups,
                               std::vector<Clip::PathsD> &outerGroups, const Clip::PathsD &paths,
                               int depth, double step, bool firstLevel, bool counted,
                               int precision, Clip::PathsD boundary, double fallbackStep,
                               double margin)
{
    const double f = fallbackStep;
    auto offset = [precision](const Clip::PathsD &x, double delta) {
        return offsetLevel(x, delta, Clip::JoinType::Round, 2.0, precision);
    };
    Clip::PathsD P = paths;
    RingLinkBoundary links(std::move(boundary));
    // Kept from level to level beside the chains, which only attachRing changes here.
    RingAttachBoxes outerBoxes, holeBoxes;
    double d = step;
    bool first = firstLevel;
    // One pass per level, so a large depth cannot exhaust the stack.
    for (int left = depth; left > 0 && !P.empty(); --left) {
        Clip::PathsD L = offset(P, d);
        double u = 0.0;
        bool tiny = false;
        if (!first && (!counted || f < -0.1)) {
            // The smaller step is only a probe while it yields as many rings as the full one: L
            // then stays. A different count means the full step gained or lost rings, so the
            // probe's rings are taken, and d keeps that step for the later levels too.
            u = f * kFactor04;
            const Clip::PathsD Q = offset(P, u);
            if (Q.size() == L.size()) {
                u = f;
            } else {
                L = Q;
                d = u;
            }
            // A ring under 0.001 asks for one more offset. Its result is judged by the far coarser
            // limit of 1.0, and failing that leads to the retry below even if the ring count
            // matches.
            if (holdsSmallRing(L, 0.001)) {
                L = offset(P, d * kFactor11);
                tiny = holdsSmallRing(L, 1.0);
            }
        }
        // Retries only if f is the shorter inward step: with d -0.5 and f -0.3 it can, with d
        // equal to f it cannot.
        if ((L.empty() || L.size() != P.size() || tiny) && f > d) {
            if (first) {
                L = offset(P, f);
            } else {
                L = offset(P, u * kFactor08);
                if (holdsSmallRing(L, 0.001))
                    L = offset(P, u * kFactor09);
            }
        }
        // Taken before sorting and anew at each level; with no rings it stays at the origin.
        glm::vec2 start(0.0f);
        if (!L.empty() && !L.front().empty())
            start = narrowPoint(L.front().front());
        sortByStartDistance(L, start);

        Clip::PathsD K, outers, holes;
        for (const Clip::PathD &ring : L) {
            const double area = Clip::Area(ring);
            // Slivers are left out of K as well, so they neither join a chain nor seed the next
            // level.
            if (std::fabs(area) <= 1e-4)
                continue;
            K.push_back(ring);
            (area > 0 ? outers : holes).push_back(ring);
        }
        fileLevel(*this, {std::move(outers), PathRelation::SecondInside, outerGroups, outerBoxes},
                  {std::move(holes), PathRelation::FirstInside, holeGroups, holeBoxes}, links,
                  start, false);

        if (first) {
            // Emptied by the move into links above, so it is assigned afresh before it is filled.
            // The first level's rings were already filed against the caller's boundary; later
            // levels link against the start region grown by f + 0.002.
            boundary = Clip::PathsD();
            for (Clip::PathD &ring : offset(P, f + 0.002))
                if (std::fabs(Clip::Area(ring)) > 0.001)
                    boundary.push_back(std::move(ring));
            links = RingLinkBoundary(std::move(boundary));
            // d is still the step passed in, even if the retry used f. With d -0.5, a margin of
            // 0.05 gives 0.3 and the rings are grown out by it; a margin of 0.2 gives -0.3 and
            // they are used as they are.
            const double e = -d - 4 * margin;
            Polylines finishing;
            if (margin > 0 && e > 0) {
                Clip::PathsD G = Clip::SimplifyPaths(
                    Clip::InflatePaths(K, e, Clip::JoinType::Round, Clip::EndType::Polygon, 4.0,
                                       precision, 0.0),
                    0.001, true);
                sortByStartDistance(G, start);
                for (const Clip::PathD &g : G)
                    if (std::fabs(Clip::Area(g)) > 0.001)
                        finishing.push_back(toPolyline(g, true));
            } else {
                for (const Clip::PathD &k : K)
                    finishing.push_back(toPolyline(k, true));
            }
            appendPolylines(finishing);
        }
        first = false;
        // Comes last because the finishing contours above still read K.
        P = std::move(K);
    }
}

} // namespace Utility
