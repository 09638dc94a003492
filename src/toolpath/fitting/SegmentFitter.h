#pragma once

#include "ArcFitter.h"
#include "ArcGeometry.h"
#include "FitSeg.h"

#include <glm/vec2.hpp>

#include <cstddef>
#include <memory>
#include <vector>

namespace toolpath {

// Fits circular arcs to a 2D point run for writing it with G2/G3. Stateless; any thread.
class SegmentFitter
{
public:
    using Result = std::vector<std::unique_ptr<FitSeg>>;

    // Every input point lies within this distance (mm) of the arc that replaces it, and every
    // point of the arc within it of the input's straight moves.
    static constexpr double kArcTolerance = kArcPathTolerance;

    // The run as lines and arcs in path order, sharing their end points: fewer than five points
    // give one line of all of them. Every point lies on a line or within kArcTolerance of an
    // arc whose span covers it; arc ends are input points, never moved. An arc's centre is
    // finite and its direction the one the points turn; a stretch that fails either stays
    // lines or is split into arcs that pass. Points that are not numbers are never fitted.
    static Result fit(const std::vector<glm::dvec2> &points);
    // fit counting its points of work on stop, which asks (or reads) its job once every stride
    // of them: a run of millions of points is heard within a stride. A Stop comes out as
    // JobCancelled with nothing fitted; otherwise the pieces are fit's.
    // The arc fit inside counts on the same stop.
    using Stop = ArcFitter::StopLook;
    static Result fit(const std::vector<glm::dvec2> &points, Stop &stop);
};

// Points first to last of the list, both included (last is clamped to the list's end).
std::vector<glm::dvec2> extractPointRange(const std::vector<glm::dvec2> &points,
                                          std::size_t first, std::size_t last);

} // namespace toolpath
