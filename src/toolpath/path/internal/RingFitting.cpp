/*
 * Closes and fits each ring on an OpenMP thread, then reports failures from the calling thread
 * once the loop has ended.
 */
#include "RingFitting.h"

#include <cstdint>
#include <exception>

namespace toolpath {

std::vector<ContourSet> fitRingsInParallel(const std::vector<polygon> &rings,
                                           const gcode::CutHeights &heights)
{
    std::vector<ContourSet> sets(rings.size());
    // No exception may leave an OpenMP region: each iteration parks its own.
    std::vector<std::exception_ptr> failures(rings.size());
    // Signed because OpenMP 2.0 accepts no unsigned loop variable.
    const auto count = static_cast<std::int64_t>(rings.size());
#pragma omp parallel for schedule(static)
    for (std::int64_t r = 0; r < count; ++r) {
        const auto slot = static_cast<std::size_t>(r);
        try {
            std::vector<glm::dvec2> points = rings[slot].points;
            // Points A, B, C become A, B, C, A; a ring that already ends at its start, or has a
            // single point, gains nothing.
            if (!points.empty() && points.back() != points.front())
                points.push_back(points.front());
            sets[slot].fitSegments(points, heights);
        } catch (...) {
            failures[slot] = std::current_exception();
        }
    }
    // A failing ring does not stop the others; only the lowest-indexed failure is rethrown.
    for (const std::exception_ptr &failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    return sets;
}

} // namespace toolpath
