/*
 * Expands one drilling-cycle hole into rapid and feed steps and bounds how many steps a line can
 * make. lineBudget() gives the hole count and feed limit, clearLevel() the height for Hole::clear,
 * and appendHole() adds the steps to the caller's list. Nothing is kept between calls, so the line
 * limit holds only when lineBudget()'s results are passed on.
 */
#include "CannedCycle.h"

#include <algorithm>
#include <cmath>

namespace CannedCycle {

bool isCycleMode(int mode)
{
    return mode == 73 || (mode >= 81 && mode <= 89);
}

void lineBudget(int repeats, int &holes, std::size_t &feedsPerHole)
{
    // A hole is at most four moves besides its pecks (over it, R, bottom, out), a peck three;
    // one more move may lift the tool to R first.
    constexpr std::size_t kRoom = kMaxStepsPerLine - 1;
    holes = std::clamp(repeats, 0, int(kRoom / 4));
    // With kRoom at 9999, holes stops at 2499, so the quotient is at least 4 and the unsigned
    // subtraction cannot wrap. One hole gets 1 + 9995 / 3 = 3332 feeds.
    feedsPerHole = holes > 0 ? 1 + (kRoom / std::size_t(holes) - 4) / 3 : 1;
}

double clearLevel(bool returnToInitial, double startZ, double r)
{
    return returnToInitial && startZ > r ? startZ : r;
}

void appendHole(const Hole &hole, double x, double y, double fromZ, std::size_t maxPecks,
                std::vector<Step> &out)
{
    if (fromZ != hole.r)
        out.push_back(Step{x, y, hole.r, false});
    const double depth = hole.r - hole.bottom;
    const bool pecking = (hole.mode == 73 || hole.mode == 83) && hole.peck > 0 && depth > 0;
    if (pecking) {
        const std::size_t limit = std::max<std::size_t>(maxPecks, 1);
        double peck = hole.peck;
        if (depth / peck > double(limit))
            peck = depth / double(limit);
        double reached = hole.r;
        for (;;) {
            const double next = reached - peck;
            // The feed that would reach the bottom is left to the push after the loop, so the
            // final depth is exact: R 1, bottom -5, peck 2 feeds to -1 and -3 here, then to -5.
            if (!(next > hole.bottom))
                break;
            out.push_back(Step{x, y, next, true});
            reached = next;
            if (hole.mode == 83) {
                out.push_back(Step{x, y, hole.r, false});
                // After a peck no deeper than the clearance this point would not lie below R, so
                // the tool stays at R.
                if (reached + kPeckClearance < hole.r)
                    out.push_back(Step{x, y, reached + kPeckClearance, false});
            } else if (reached + kPeckClearance < hole.r) {
                out.push_back(Step{x, y, reached + kPeckClearance, false});
            }
        }
    }
    out.push_back(Step{x, y, hole.bottom, true});
    const bool feedsOut = hole.mode == 84 || hole.mode == 85 || hole.mode == 89;
    if (feedsOut) {
        out.push_back(Step{x, y, hole.r, true});
        if (hole.clear != hole.r)
            out.push_back(Step{x, y, hole.clear, false});
    } else {
        out.push_back(Step{x, y, hole.clear, false});
    }
}

} // namespace CannedCycle
