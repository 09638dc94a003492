#pragma once

#include "../PathHelper.h"

#include <vector>

namespace toolpath {

// Gives every feed stretch a feed point of its own at its start: after each point that is the
// first of the list or not a feed, and that a feed point follows at another place (more than
// 1e-12 away in x or y, or 1e-9 in z), a copy of that point as a feed is inserted. Lists below
// two points stay as they are. Linear in the list.
void insertFeedStarts(std::vector<ToolpathPoint> &points);

} // namespace toolpath
