#pragma once

// Orders of toolpath pieces: the runs of one rotary layer swept across the passes, and the
// pieces of a 3-axis chain by nearest distance before its break points are marked.

#include "../HeightGrids.h"

#include <glm/vec4.hpp>

#include <vector>

namespace fbvh {

// Neighbouring tags on one pass line; one tag alone has start = end and no vector.
struct TagRun
{
    PassPointTag start;
    PassPointTag end;
    bool reversed = false;
    std::vector<PassPointTag> tags;
};

// A stack of points at one XY position, or one point alone (start = end, no vector).
struct PolylineSegment
{
    glm::vec4 start{0.0f};
    glm::vec4 end{0.0f};
    bool reversed = false;
    std::vector<glm::vec4> points;
};

// Cutting order of the runs: onward across the passes while there is work ahead (runs beside
// the last one first, within window passes, then any that overlaps it, then any), turning back
// only when nothing is left ahead. Run 0 stays first. alongAxis 1: a pass keeps its column.
std::vector<TagRun> orderRunsBySweep(std::vector<TagRun> runs, int window, int alongAxis);

// Segment 0 first, then each time the unvisited segment whose start or end lies nearest (XY)
// the end of the one before, entered at that point; ties go to the lower index and to the
// start. A grid over the end points keeps it from comparing every pair.
std::vector<PolylineSegment> orderSegmentsNearest(std::vector<PolylineSegment> segments);

} // namespace fbvh
