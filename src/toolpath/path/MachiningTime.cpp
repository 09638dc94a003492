#include "MachiningTime.h"

#include "../ToolpathError.h"
#include "../internal/Checks.h"
#include "../fitting/PathGenParams.h"

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <string>

namespace toolpath {

namespace {

void requireRate(double rate, const char *name)
{
    if (!std::isfinite(rate) || rate <= 0.0)
        throw ToolpathError(std::string("estimateMachiningTime: ") + name +
                            " must be a finite rate above 0 (mm/min)");
}

glm::dvec3 positionOf(const ToolpathPoint &p)
{
    return {p.x, p.y, p.z};
}

} // namespace

double estimateMachiningTime(const std::vector<ToolpathPoint> &moves, const PathGenParams &params)
{
    const double feed = params.feedRate;
    const double plunge = params.plungeFeedRate;
    const double rapid = params.maxFeedRate;
    requireRate(feed, "feedRate");
    requireRate(plunge, "plungeFeedRate");
    requireRate(rapid, "maxFeedRate");
    internal::requireFinite(params.safeZ, "estimateMachiningTime", "safeZ");
    internal::requireFinite(params.startZ, "estimateMachiningTime", "startZ");
    if (params.enableStartPosition) {
        internal::requireFinite(params.startX, "estimateMachiningTime", "startX");
        internal::requireFinite(params.startY, "estimateMachiningTime", "startY");
    }
    for (const ToolpathPoint &m : moves) {
        if (!std::isfinite(m.x) || !std::isfinite(m.y) || !std::isfinite(m.z))
            throw ToolpathError("estimateMachiningTime: a move is not finite");
    }

    const double startZ = params.startZ;
    double seconds = 0.0;
    double feedRun = 0.0; // feed length not yet charged
    const std::size_t n = moves.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const ToolpathPoint &a = moves[i];
        const ToolpathPoint &b = moves[i + 1];
        const double length = glm::length(positionOf(b) - positionOf(a));
        if (i == 0 && a.kind != kCutMoveKind) {
            if (params.enableStartPosition)
                seconds += std::hypot(a.x - double(params.startX), a.y - double(params.startY)) /
                           rapid * 60.0;
            seconds += std::fabs(startZ - double(params.safeZ)) / rapid * 60.0;
            seconds += std::fabs(a.z - startZ) / plunge * 60.0;
            // The opening segment is carried as cutting length, whatever its kind.
            feedRun = length;
            continue;
        }
        if (b.kind == kCutMoveKind) {
            if (i + 2 == n) {
                feedRun += length;
                seconds += feedRun / feed * 60.0;
            } else if (b.z != a.z) {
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
            seconds += rise / rapid * 60.0;
            seconds += std::hypot(b.x - a.x, b.y - a.y) / rapid * 60.0;
            seconds += rise / plunge * 60.0;
        } else {
            seconds += length / plunge * 60.0;
        }
        feedRun = 0.0;
    }
    return seconds;
}

} // namespace toolpath
