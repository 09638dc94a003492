#pragma once

// A fitted contour: a point path with the arcs that replace stretches of it, and the moves and
// G-code lines made from them.

#include "PathMove.h"

#include "../fitting/SegmentFitter.h"

#include <gcode/text/GCodeLineWriter.h>

#include <glm/vec2.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace toolpath {

struct ContourSet
{
    std::vector<gcode::FittedArc> arcs;
    // Per arc, the stretch of points (first, last) it replaces.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> arcRanges;
    std::vector<std::string> gcodeLines;
    std::vector<PathMove> moves; // for the preview

    // Replaces moves and G-code lines: without arcs a closed path back to the first point,
    // with arcs an open one through lines and arcs.
    void emitGCode(const std::vector<glm::dvec2> &points, const gcode::CutHeights &heights);

    // The points as lines and arcs in path order for the writer of 2D paths with arcs; see
    // SegmentFitter::fit.
    static SegmentFitter::Result buildFitSegs(const std::vector<glm::dvec2> &points)
    {
        return SegmentFitter::fit(points);
    }
};

// Preview points along an arc, one degree apart, without its end point.
std::vector<glm::dvec2> arcPreviewPoints(const gcode::FittedArc &arc);

} // namespace toolpath
