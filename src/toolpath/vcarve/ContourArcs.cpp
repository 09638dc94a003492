#include "ContourArcs.h"

#include <stdexcept>

namespace toolpath {

std::vector<std::int32_t> recognizeContourArcs(const Clip::PathD &points,
                                               const MedialAxisOptions &, std::int32_t &)
{
    return std::vector<std::int32_t>(points.size(), -1);
}

std::vector<std::int32_t> recognizeContourArcsAlways(const Clip::PathD &points,
                                                     const MedialAxisOptions &options)
{
    MedialAxisOptions forced = options;
    forced.arc_fitting = true;
    std::int32_t counter = 0;
    return recognizeContourArcs(points, forced, counter);
}

} // namespace toolpath
