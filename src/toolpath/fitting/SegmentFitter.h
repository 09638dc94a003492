#pragma once

#include "FitSeg.h"

#include <glm/vec2.hpp>

#include <memory>
#include <vector>

namespace toolpath {

// Fits circular arcs to a 2D point run for writing it with G2/G3. Stateless; any thread.
class SegmentFitter
{
public:
    using Result = std::vector<std::unique_ptr<FitSeg>>;

    // The run as lines and arcs in path order, sharing their end points: fewer than five points
    // give one line of all of them. Every point lies on a line or on an arc's span; arc ends are
    // input points, never moved.
    static Result fit(const std::vector<glm::dvec2> &points);
};

} // namespace toolpath
