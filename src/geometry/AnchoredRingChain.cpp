/*
 * Grows a chain of rings outward from a path: each level inflates the current curve, splits the
 * result at a fixed cut and keeps one side, which is both stored as a ring and used as the base of
 * the next level.
 */
#include "internal/AnchoredRingChain.h"

#include "ClipperHelper.h"
#include "Clipper.h"

#include <cmath>

namespace Utility::Internal {

void AnchoredRingChain::runAnchoredRingLevels(Clip::PathsD paths, int count, double distance)
{
    if (cutInput.empty())
        return;
    const Clip::PathD cut = cutInput.front();
    const ClipperHelper &helper = *clipperHelper;
    double d = distance;
    for (int left = count; left > 0; --left) {
        Clip::PathsD O;
        if (d != 0.0) {
            // The first level of a full run takes its distance whole, later ones half of offset:
            // distance 2 and offset 4 inflate by 2 every time.
            const double delta = left == levelCount ? d : std::fabs(d) * 0.5;
            O = Clip::SimplifyPaths(Clip::InflatePaths(paths, delta, Clip::JoinType::Round,
                                                       Clip::EndType::Round, 2.0, 4, 0.0),
                                    0.001, true);
            if (O.empty())
                return; // the curve vanished: nothing left to grow from
            RibbonSplitResult split = helper.splitRibbonAtCut(cut, O);
            if (split.ok) {
                split.first = helper.trimPathAtCut(split.first, cut, std::fabs(d));
                split.second = helper.trimPathAtCut(split.second, cut, std::fabs(d));
            }
            // The sign of d picks the side of the cut that is kept.
            O.front() = d > 0 ? std::move(split.first) : std::move(split.second);
        } else {
            // Distance 0 makes the input path itself the first ring.
            O = paths;
            if (O.empty())
                return;
        }
        rings.push_back(helper.toPolyline(O.front(), false));
        // Only the kept piece grows on; other pieces of the inflated outline are dropped.
        paths = {O.front()};
        d = offset;
    }
}

} // namespace Utility::Internal
