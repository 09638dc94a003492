/*
 * Builds a contour from raw points, then lets callers append stretches and refresh the box in
 * separate steps, so bounds are stale after an append until updateBounds runs.
 */
#include "FlaggedContour.h"

#include <cmath>

FlaggedContour::FlaggedContour(const std::vector<glm::dvec2> &input)
{
    points.reserve(input.size());
    for (const glm::dvec2 &p : input) {
        // Compares with the last point kept, so A, A, B, A becomes A, B, A and a closing point
        // survives.
        if (!points.empty() && points.back().x == p.x && points.back().y == p.y)
            continue;
        points.push_back(p);
    }
    updateBounds(true);
    // Sized after duplicates are dropped, to keep one flag per point.
    edgeFlags.assign(points.size(), 0);
    if (!input.empty()) {
        constexpr float closeTolerance = 1e-4f;
        closed = std::fabs(input.front().x - input.back().x) < closeTolerance &&
                 std::fabs(input.front().y - input.back().y) < closeTolerance;
    }
}

void FlaggedContour::updateBounds(bool all)
{
    const auto grow = [this](const glm::dvec2 &p) {
        bounds.expandByPoint(glm::vec3(static_cast<float>(p.x), static_cast<float>(p.y), 0.0f));
    };
    if (all) {
        bounds = Box3::makeEmpty();
        for (const glm::dvec2 &p : points)
            grow(p);
    } else if (!points.empty()) {
        grow(points.back());
    }
}

void FlaggedContour::appendPoints(const std::vector<glm::dvec2> &more, bool continuesPrevious)
{
    // Also keeps more.size() - 1 below from wrapping around.
    if (more.empty())
        return;
    edgeFlags.push_back(continuesPrevious ? 0 : 1);
    edgeFlags.insert(edgeFlags.end(), more.size() - 1, 0);
    points.insert(points.end(), more.begin(), more.end());
}
