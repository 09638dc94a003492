#include "FeedStarts.h"

#include <cmath>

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
        const bool startsFeed = after.kind == kCutMoveKind && (k == 0 || here.kind != kCutMoveKind);
        const bool moves = std::abs(after.x - here.x) > 1e-12 ||
                           std::abs(after.y - here.y) > 1e-12 || std::abs(after.z - here.z) > 1e-9;
        if (startsFeed && moves) {
            ToolpathPoint start = here;
            start.kind = kCutMoveKind;
            rebuilt.push_back(start);
        }
    }
    points.swap(rebuilt);
}

} // namespace toolpath
