/*
 * Turns a toolpath into seconds by walking its points in pairs and dividing each segment's length
 * by the rate it is run at. Both estimators check the rates, approach values and points first,
 * then sort the segments into cuts, links and vertical moves. Cutting length is gathered in a
 * running total and charged later in one piece, so a branch that charges it partway must also set
 * it back to 0, or the same length would be counted twice.
 */
#include "MachiningTime.h"

#include "../ToolpathError.h"
#include "../internal/Checks.h"
#include "../fitting/PathGenParams.h"

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace toolpath {

namespace {

// The rate the writers descend at to twice the step-down above a plunge (mm/min).
constexpr double kApproachRate = 1000.0;

void requireRate(double rate, const char *name)
{
    // NaN compares false with everything, so only the finite test catches it. An infinite rate
    // would divide to a time of 0.
    if (!std::isfinite(rate) || rate <= 0.0)
        throw ToolpathError(std::string("estimateMachiningTime: ") + name +
                            " must be a finite rate above 0 (mm/min)");
}

template <typename Point> glm::dvec3 positionOf(const Point &p)
{
    // Pass points hold floats; widening them here lets the callers subtract in double.
    return {p.x, p.y, p.z};
}

template <typename Point>
void requireFinitePoints(const std::vector<Point> &points, const char *message)
{
    for (const Point &p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            throw ToolpathError(message);
    }
}

void requireRates(const PathGenParams &params)
{
    requireRate(params.feedRate, "feedRate");
    requireRate(params.plungeFeedRate, "plungeFeedRate");
    requireRate(params.maxFeedRate, "maxFeedRate");
    internal::requireFinite(params.safeZ, "estimateMachiningTime", "safeZ");
    internal::requireFinite(params.startZ, "estimateMachiningTime", "startZ");
    // The start position enters the estimate only when enabled, so a non-finite value left in a
    // disabled one does not throw.
    if (params.enableStartPosition) {
        internal::requireFinite(params.startX, "estimateMachiningTime", "startX");
        internal::requireFinite(params.startY, "estimateMachiningTime", "startY");
    }
}

} // namespace

double estimateMachiningTime(const std::vector<ToolpathPoint> &moves, const PathGenParams &params)
{
    const double feed = params.feedRate;
    const double plunge = params.plungeFeedRate;
    const double rapid = params.maxFeedRate;
    requireRates(params);
    requireFinitePoints(moves, "estimateMachiningTime: a move is not finite");

    const double startZ = params.startZ;
    double seconds = 0.0;
    double feedRun = 0.0; // feed length not yet charged
    const std::size_t n = moves.size();
    // Written as i + 1 < n because n - 1 would wrap around for an empty list.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const ToolpathPoint &a = moves[i];
        const ToolpathPoint &b = moves[i + 1];
        const double length = glm::length(positionOf(b) - positionOf(a));
        if (i == 0 && a.kind != kCutMoveKind) {
            if (params.enableStartPosition)
                seconds += std::hypot(a.x - double(params.startX), a.y - double(params.startY)) /
                           rapid * 60.0;
            // Rates are per minute, hence the 60: 50 mm at 3000 mm/min is 1 second.
            seconds += std::fabs(startZ - double(params.safeZ)) / rapid * 60.0;
            seconds += std::fabs(a.z - startZ) / plunge * 60.0;
            // The opening segment is carried as cutting length, whatever its kind.
            feedRun = length;
            continue;
        }
        if (b.kind == kCutMoveKind) {
            // Tested before the Z change, so a closing cut that slopes is charged at the feed
            // rate, not the plunge rate.
            if (i + 2 == n) {
                feedRun += length;
                seconds += feedRun / feed * 60.0;
            } else if (b.z != a.z) {
                // The full 3D length goes at the plunge rate, sideways travel included: 3 mm
                // across and 4 mm down is charged as 5 mm.
                seconds += feedRun / feed * 60.0 + length / plunge * 60.0;
                feedRun = 0.0;
            } else {
                feedRun += length;
            }
            continue;
        }
        seconds += feedRun / feed * 60.0;
        if (b.x != a.x || b.y != a.y) {
            // Retract to the link height, traverse, and come down the same height again.
            const double rise = std::fabs(startZ - a.z);
            // With startZ 5 and a.z -2 the rise is 7 mm, charged here at the rapid rate and again
            // below at the plunge rate; b.z plays no part.
            seconds += rise / rapid * 60.0;
            seconds += std::hypot(b.x - a.x, b.y - a.y) / rapid * 60.0;
            seconds += rise / plunge * 60.0;
        } else {
            // With X and Y unchanged the tool goes straight to the new height, without a retract.
            seconds += length / plunge * 60.0;
        }
        feedRun = 0.0;
    }
    return seconds;
}

double estimateMachiningTime(const std::vector<PassPoint> &points, const PathGenParams &params)
{
    // Runs before the short-list return, so a bad rate throws even for an empty list.
    requireRates(params);
    requireFinitePoints(points, "estimateMachiningTime: a pass point is not finite");
    const std::size_t n = points.size();
    if (n < 2)
        return 0.0;
    const double feed = params.feedRate;
    const double plunge = params.plungeFeedRate;
    const double rapid = params.maxFeedRate;
    const double startZ = params.startZ;
    const double stepDown = params.stepDown;
    const auto flagged = [](const PassPoint &p) { return p.w > 0.5f; };

    const PassPoint &first = points.front();
    double approach = std::fabs(startZ - double(params.safeZ));
    if (params.enableStartPosition)
        approach += std::hypot(double(params.startX) - first.x, double(params.startY) - first.y);
    double seconds = approach / rapid * 60.0;
    seconds += std::fabs(double(first.z) - startZ) / plunge * 60.0;
    // The first segment counts as cutting whatever its flags, which is why the loop starts at 1.
    // With two points the loop never runs and the return charges this length.
    double pending = glm::length(positionOf(points[1]) - positionOf(first));

    for (std::size_t k = 1; k + 1 < n; ++k) {
        const PassPoint &a = points[k];
        const PassPoint &b = points[k + 1];
        const double length = glm::length(positionOf(b) - positionOf(a));
        // The end point's flag is tested first, so a segment between two flagged points is a cut,
        // not a link.
        if (flagged(b)) {
            seconds += (pending + length) / feed * 60.0;
            pending = 0.0;
        } else if (flagged(a)) {
            // The cut before the link is still machined; the link replaces only this segment.
            seconds += pending / feed * 60.0;
            seconds += std::fabs(startZ - a.z) / rapid * 60.0;
            seconds += std::hypot(double(b.x) - a.x, double(b.y) - a.y) / rapid * 60.0;
            // With startZ 5, b.z -4 and stepDown 1, the descent is 7 mm at the feed rate here and
            // the last 2 mm at the plunge rate below.
            seconds += std::fabs(2.0 * stepDown + b.z - startZ) / feed * 60.0;
            seconds += 2.0 * stepDown / plunge * 60.0;
            pending = 0.0;
        } else if (a.x == b.x && a.y == b.y && a.z != b.z) {
            // Straight up or down a wall, as the pass writer plunges: down to twice the
            // step-down above the point at its approach rate, the rest at the plunge rate.
            const double fast = std::max(0.0, double(a.z) - b.z - 2.0 * stepDown);
            // From 0 down to -10 with stepDown 1, fast is 8 mm and the other 2 mm plunge. On the
            // way up the difference is negative, so fast is 0 and the whole length goes at the
            // plunge rate.
            seconds += pending / feed * 60.0 + fast / kApproachRate * 60.0 +
                       (length - fast) / plunge * 60.0;
            pending = 0.0;
        } else {
            pending += length;
        }
    }
    return seconds + pending / feed * 60.0;
}

} // namespace toolpath
