#include "PassRamps.h"

#include "PassRequest.h"

#include "../ToolpathError.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace toolpath {

namespace {

// Bounds the work a shallow angle over a short path can ask for.
constexpr double kMaxRampLegs = 10000.0;

// The points of the sequence from its start up to arc length leg, the end interpolated.
std::vector<glm::dvec2> legPoints(const std::vector<glm::dvec2> &points, double leg)
{
    std::vector<glm::dvec2> out{points.front()};
    double travelled = 0.0;
    for (std::size_t i = 1; i < points.size() && travelled < leg; ++i) {
        const double length = glm::distance(points[i - 1], points[i]);
        if (length <= 0.0)
            continue;
        if (travelled + length >= leg) {
            out.push_back(points[i - 1] +
                          (points[i] - points[i - 1]) * ((leg - travelled) / length));
            break;
        }
        travelled += length;
        out.push_back(points[i]);
    }
    return out;
}

} // namespace

std::vector<ToolpathPoint> rampEntryMoves(const std::vector<glm::dvec2> &points,
                                          const PassRequest &request)
{
    const double height = request.firstPass ? request.rampZ : request.layerStep;
    if (points.size() < 2 || !(height > 0.0))
        return {};
    double pathLength = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i)
        pathLength += glm::distance(points[i - 1], points[i]);
    if (!(pathLength > 1e-9))
        return {};
    const double angle = request.firstPass ? std::min(request.rampAngle, request.rampEntryAngle)
                                           : double(request.rampAngle);
    const double leg = request.rampDistance > 0.0f
                           ? std::min<double>(request.rampDistance, pathLength)
                           : pathLength;
    const double needed = height / std::tan(angle);
    // An even number of legs brings the tool back to the first point.
    const double legs = 2.0 * std::max(1.0, std::ceil(needed / (2.0 * leg)));
    if (!(legs <= kMaxRampLegs))
        throw ToolpathError("ramp entry needs more than 10000 legs");

    const std::vector<glm::dvec2> forward = legPoints(points, leg);
    const double total = legs * leg;
    std::vector<ToolpathPoint> out;
    out.push_back(
        toolpathPoint(forward[0].x, forward[0].y, request.passZ + height, kTravelMoveKind));
    double travelled = 0.0;
    glm::dvec2 at = forward[0];
    auto feedTo = [&](const glm::dvec2 &p) {
        travelled += glm::distance(at, p);
        at = p;
        const double z = request.passZ + height * std::max(0.0, 1.0 - travelled / total);
        out.push_back(toolpathPoint(p.x, p.y, z, kCutMoveKind));
    };
    for (int k = 0; k < int(legs); ++k) {
        if (k % 2 == 0) {
            for (std::size_t i = 1; i < forward.size(); ++i)
                feedTo(forward[i]);
        } else {
            for (std::size_t i = forward.size() - 1; i-- > 0;)
                feedTo(forward[i]);
        }
    }
    out.back().z = request.passZ;
    return out;
}

// First version: the general ramp until the contour-following one lands.
std::vector<ToolpathPoint> generateRampPoints(std::vector<glm::dvec2> contour,
                                              const PassRequest &request)
{
    return rampEntryMoves(contour, request);
}

} // namespace toolpath
