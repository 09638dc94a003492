#pragma once

// A reference lap: a contour's points as a path, with positions measured along it from its
// first point. Support profiles laid along the lap are matched to the points of a pass by
// their position on it. Read-only after construction, so any number of threads may read.

#include <glm/vec2.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace toolpath {

class ReferenceLap
{
public:
    // Throws ToolpathError for a point that is not finite.
    explicit ReferenceLap(std::vector<glm::dvec2> points);
    ~ReferenceLap();
    ReferenceLap(ReferenceLap &&) noexcept;
    ReferenceLap &operator=(ReferenceLap &&) noexcept;

    const std::vector<glm::dvec2> &points() const { return m_points; }
    // Entry m: the length of the lap from its first point to point m.
    const std::vector<double> &cumulative() const { return m_cumulative; }
    double length() const { return m_cumulative.empty() ? 0.0 : m_cumulative.back(); }

    // Segment k runs from point k - 1 to point k. When p lies on it (along it within 1e-7 of
    // its ends, and within 1e-7 of it), the position of p along the lap: the segment's start
    // position plus the clamped projection. Nothing for k = 0, k past the last point or a
    // segment of length 1e-12 or less.
    std::optional<double> positionOnSegment(std::size_t k, const glm::dvec2 &p) const;

    // The first segment at or after from (wrapping to the start) that p lies on, and p's
    // position there. Tries from and from + 1 first, so a pass walked in lap order costs
    // constant time per point; other points go through a box index of the segments.
    struct Hit
    {
        std::size_t segment = 0;
        double position = 0.0;
    };
    std::optional<Hit> locate(const glm::dvec2 &p, std::size_t from = 1) const;

    // The lowest-numbered segment that both a and b lie on, with their positions along the
    // lap. Goes through the box index only, so it costs a tree walk per call; safe to call
    // from several threads at once.
    struct Span
    {
        std::size_t segment = 0;
        double from = 0.0; // position of a
        double to = 0.0;   // position of b
    };
    std::optional<Span> locateSpan(const glm::dvec2 &a, const glm::dvec2 &b) const;

private:
    std::vector<glm::dvec2> m_points;
    std::vector<double> m_cumulative;
    struct Index;
    std::unique_ptr<Index> m_index;
};

} // namespace toolpath
