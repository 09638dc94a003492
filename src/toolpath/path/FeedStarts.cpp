/*
 * Rebuilds a move list so that a run of cut moves starts with a cut point at the place it leaves
 * from.
 */
#include "internal/FeedStarts.h"

#include "../core/internal/PointPredicates.h"

namespace toolpath {

void insertFeedStarts(std::vector<ToolpathPoint> &points)
{
    if (points.size() < 2)
        return;
    std::vector<ToolpathPoint> rebuilt;
    rebuilt.reserve(points.size() + points.size() / 2);
    for (std::size_t k = 0; k < points.size(); ++k) {
        const ToolpathPoint &here = points[k];
        rebuilt.push_back(here);
        if (k + 1 == points.size())
            break;
        const ToolpathPoint &after = points[k + 1];
        // Rapid A, cut B, cut C becomes rapid A, cut A, cut B, cut C. The first point counts as a
        // start even if it is a cut itself; a cut that stays in place adds nothing.
        const bool startsFeed = after.kind == kCutMoveKind && (k == 0 || here.kind != kCutMoveKind);
        const bool moves = !samePoint3({after.x, after.y, after.z}, {here.x, here.y, here.z});
        if (startsFeed && moves) {
            ToolpathPoint start = here;
            start.kind = kCutMoveKind;
            rebuilt.push_back(start);
        }
    }
    points.swap(rebuilt);
}

} // namespace toolpath
