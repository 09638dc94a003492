#pragma once

// A fitted contour: a point path with the arcs that replace stretches of it, and the moves and
// G-code lines made from them.

#include "PathMove.h"

#include "../fitting/SegmentFitter.h"

#include <gcode/text/GCodeLineWriter.h>
#include <geometry/FitData.h>

#include <glm/vec2.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace toolpath {

// The indices of the first and last point of the stretch an arc replaces.
using PointRange = std::pair<std::uint32_t, std::uint32_t>;

// The arcs of one fit with their point ranges, in path order.
struct ArcFitResult
{
    std::vector<PointRange> ranges;
    std::vector<gcode::FittedArc> arcs;
};

struct ContourSet
{
    std::vector<gcode::FittedArc> arcs;
    // Per arc, the stretch of points (first, last) it replaces.
    std::vector<PointRange> arcRanges;
    std::vector<std::string> gcodeLines;
    std::vector<PathMove> moves; // for the preview

    // Replaces moves and G-code lines: without arcs a closed path back to the first point,
    // with arcs an open one through lines and arcs.
    void emitGCode(const std::vector<glm::dvec2> &points, const gcode::CutHeights &heights);

    // Finds the runs of consecutive points that lie on a circle within 0.01 mm (neighbours at
    // most 10 mm apart, radius at most 20000 mm) and replaces each by one arc through its
    // first, middle and last point; the other points stay lines. An arc that strays more than
    // 0.01 mm from its run's points or chords gives way to arcs over the run's halves, down to
    // stretches too short for an arc, which stay lines. Replaces arcs and arcRanges, then moves
    // and gcodeLines through emitGCode at heights; returns the ranges and arcs. Costs about
    // points x run length fits of a run's points; no shared state.
    ArcFitResult fitSegments(const std::vector<glm::dvec2> &points,
                             const gcode::CutHeights &heights);
    // The circle fitted to count points of the path from start (cut off at its end; a negative
    // count takes every point left). A radius over 20000 mm or not a number gets sigma
    // kFailedFitSigma, so the window counts as no circle.
    static FitCircle fitWindow(const std::vector<glm::dvec2> &points, std::size_t start,
                               std::int64_t count);

    // The points as lines and arcs in path order for the writer of 2D paths with arcs; see
    // SegmentFitter::fit.
    static SegmentFitter::Result buildFitSegs(const std::vector<glm::dvec2> &points)
    {
        return SegmentFitter::fit(points);
    }
};

// The coordinates of a window of a path, as fitWindow takes it.
struct WindowCoordinates
{
    std::vector<double> x;
    std::vector<double> y;
};
// count points of the path from start, cut off at its end; a negative count takes every point
// left. A start past the end gives none.
WindowCoordinates extractWindowCoordinates(const std::vector<glm::dvec2> &points, std::size_t start,
                                           std::int64_t count);

// The circle through three points, in double: centre, radius, the angles of p1 and p3 about the
// centre, and the sense p1 -> p2 -> p3 turns. Points on one line give a centre and radius that
// are not finite; sigma and the counters stay 0.
FitCircle circleThroughThreePoints(const glm::dvec2 &p1, const glm::dvec2 &p2,
                                   const glm::dvec2 &p3);

// Preview points along an arc, one degree apart, without its end point.
std::vector<glm::dvec2> arcPreviewPoints(const gcode::FittedArc &arc);

} // namespace toolpath
