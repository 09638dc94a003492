#pragma once

// Straight-move crossing and containment tests against a fixed set of closed contours, answered
// through a box index over the contour edges and, for containment, the edges by horizontal
// bands, so that many joins over a region with many islands stay near linear. One thread at a
// time per instance, unless each thread brings its own stack and the bands were made first
// (makeBands); the contours are copied in.

#include "../PathHelper.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace toolpath {

class ContourCrossings
{
public:
    // Every contour is read as a closed ring (its last point joined back to its first),
    // whatever its closed flag. Throws ToolpathError for a coordinate that is not finite.
    explicit ContourCrossings(const std::vector<polygon> &contours);
    ~ContourCrossings();
    ContourCrossings(ContourCrossings &&) noexcept;
    ContourCrossings &operator=(ContourCrossings &&) noexcept;

    // The same answer as ClipperHelper::segmentCrossesContours on the same contours: the
    // segment a-b meets some edge, ends included, parallel edges never counting.
    bool crosses(const glm::dvec2 &a, const glm::dvec2 &b) const;
    // The same on the caller's stack: threads may ask side by side.
    bool crosses(const glm::dvec2 &a, const glm::dvec2 &b, std::vector<std::size_t> &stack) const;

    // Even-odd containment over the contours by a ray towards +x (an edge counts when one end
    // lies above the point and the other not); a point on an edge may come out either way.
    bool contains(const glm::dvec2 &point) const;
    // Makes the bands contains reads, which it otherwise makes at its first call: after it,
    // threads may ask contains side by side.
    void makeBands() const;
    // Some edge passes within tolerance of the point in x or in y.
    bool nearEdge(const glm::dvec2 &point, double tolerance) const;
    bool nearEdge(const glm::dvec2 &point, double tolerance, std::vector<std::size_t> &stack) const;

    std::size_t edgeCount() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace toolpath
