#include "internal/PassRamps.h"

#include "PassRequest.h"

#include "../ToolpathError.h"
#include "../internal/Checks.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace toolpath {

namespace {

// Bounds the work of one entry: a shallow angle over a short contour asks for many
// traversals. One million moves is far beyond any machinable ramp (a 0.5 degree ramp down
// 5 mm over a 1 mm stretch of 10 points needs about 6000).
constexpr std::size_t kMaxRampVertices = 1000000;

// A traversal count: the ceiling as a 32-bit signed count; a ceiling that does not fit (an
// infinite or NaN quotient from a zero sine or a zero-length stretch) means no traversal.
std::int32_t traversalCount(double quotient)
{
    const double c = std::ceil(quotient);
    if (!(c >= 0.0 && c <= double(std::numeric_limits<std::int32_t>::max())))
        return 0;
    return std::int32_t(c);
}

// The entry as it is walked: the moves so far, the points travelled over and the travel.
class RampWalk
{
public:
    RampWalk(double descent, double startZ, double passZ, double rampLength)
        : m_descent(descent), m_startZ(startZ), m_passZ(passZ), m_rampLength(rampLength)
    {
    }

    double travel = 0.0;
    std::vector<glm::dvec2> visited;
    std::vector<ToolpathPoint> moves;

    void emit(const glm::dvec2 &p, double z, std::int32_t kind = kCutMoveKind)
    {
        if (moves.size() >= kMaxRampVertices)
            throw ToolpathError("ramp entry needs more than 1000000 moves");
        moves.push_back(toolpathPoint(p.x, p.y, z, kind));
    }
    // At the slope from the start height after the given travel. Never below the layer:
    // the single-precision start height and ramp length may put the last descending point a
    // rounding error under it.
    void descendAt(const glm::dvec2 &p, double travelled)
    {
        emit(p, std::max(m_startZ - m_descent * travelled, m_passZ));
    }
    void descend(const glm::dvec2 &p) { descendAt(p, travel); }
    void bottom(const glm::dvec2 &p) { emit(p, m_passZ); }
    // Back over every point travelled, at the layer depth, to the first one.
    void returnWalk()
    {
        for (std::size_t i = visited.size(); i-- > 0;)
            bottom(visited[i]);
    }
    // Ends at the first point at the layer depth: a traversal count that rounding left one
    // step short leaves the last point a hair above it.
    void finishAtStart()
    {
        if (moves.back().z != m_passZ)
            bottom(visited.front());
    }

    double rampLength() const { return m_rampLength; }

private:
    double m_descent;
    double m_startZ;
    double m_passZ;
    double m_rampLength;
};

// The point at travel target on the step from a to b that brought the travel to reached.
// Kept on the step: a zero-length step gives b.
glm::dvec2 pointAtTravel(const glm::dvec2 &a, const glm::dvec2 &b, double reached, double target)
{
    const double length = glm::distance(a, b);
    if (!(length > 0.0))
        return b;
    const double back = std::clamp((reached - target) / length, 0.0, 1.0);
    return b - (b - a) * back;
}

// Calls step(from, to) for each step of traversal t over points: backwards from the last
// point on even t, forwards from the first on odd t. step returns false to end the traversal.
template <typename Step>
void traverse(const std::vector<glm::dvec2> &points, std::int32_t t, Step &&step)
{
    const std::size_t m = points.size();
    if (t % 2 == 0) {
        for (std::size_t k = m - 1; k-- > 0;)
            if (!step(points[k + 1], points[k]))
                return;
    } else {
        for (std::size_t k = 1; k < m; ++k)
            if (!step(points[k - 1], points[k]))
                return;
    }
}

double polylineLength(const std::vector<glm::dvec2> &points)
{
    double length = 0.0;
    for (std::size_t k = 1; k < points.size(); ++k)
        length += glm::distance(points[k - 1], points[k]);
    return length;
}

// Back and forth over the travelled stretch until the ramp length is reached, then (after an
// even count, the tool standing at the far end) back to the first point.
void traverseVisited(RampWalk &walk, std::int32_t count)
{
    // A stretch without length makes no progress however often it is run.
    if (polylineLength(walk.visited) == 0.0)
        count = 0;
    const std::vector<glm::dvec2> &stretch = walk.visited;
    for (std::int32_t t = 0; t < count; ++t) {
        bool atBottom = false;
        traverse(stretch, t, [&](const glm::dvec2 &from, const glm::dvec2 &to) {
            walk.travel += glm::distance(from, to);
            if (walk.travel < walk.rampLength()) {
                walk.descend(to);
            } else if (atBottom) {
                walk.bottom(to);
            } else {
                walk.bottom(pointAtTravel(from, to, walk.travel, walk.rampLength()));
                walk.bottom(to);
                atBottom = true;
            }
            return true;
        });
    }
    if (count % 2 == 0)
        walk.returnWalk();
    else
        walk.finishAtStart();
}

// One step of a walk that ends at travel target: the point reached before the target
// descends; the point at the target (at the layer depth when asked) ends the walk.
bool stepUntil(RampWalk &walk, const glm::dvec2 &from, const glm::dvec2 &to, double target,
               bool bottomAtTarget)
{
    walk.travel += glm::distance(from, to);
    if (walk.travel < target) {
        walk.descend(to);
        walk.visited.push_back(to);
        return true;
    }
    const glm::dvec2 q = pointAtTravel(from, to, walk.travel, target);
    if (bottomAtTarget)
        walk.bottom(q);
    else
        walk.descendAt(q, target);
    walk.visited.push_back(q);
    walk.travel = target;
    return false;
}

// Back and forth over the whole contour, starting backwards from its end, until the target.
void zigZagUntil(RampWalk &walk, const std::vector<glm::dvec2> &contour, double contourLength,
                 double target, bool bottomAtTarget)
{
    const std::int32_t count = traversalCount((target - contourLength) / contourLength);
    bool reached = false;
    for (std::int32_t t = 0; t < count && !reached; ++t) {
        traverse(contour, t, [&](const glm::dvec2 &from, const glm::dvec2 &to) {
            reached = !stepUntil(walk, from, to, target, bottomAtTarget);
            return !reached;
        });
    }
}

} // namespace

std::vector<ToolpathPoint> generateRampPoints(std::vector<glm::dvec2> contour,
                                              const PassRequest &request)
{
    internal::requireFinite(request.rampDistance, "ramp entry", "ramp distance");
    internal::requireFinite(request.rampAngle, "ramp entry", "ramp angle");
    internal::requireFinite(request.rampEntryAngle, "ramp entry", "ramp entry angle");
    internal::requireFinite(request.rampZ, "ramp entry", "ramp height");
    internal::requireFinite(request.layerStep, "ramp entry", "layer step");
    internal::requireFinite(request.passZ, "ramp entry", "pass depth");
    // A negative distance or height would interpolate off the contour or climb.
    if (request.rampDistance < 0.0f || request.rampZ < 0.0f || request.layerStep < 0.0f)
        throw ToolpathError("ramp entry: a ramp distance or height is negative");
    for (const glm::dvec2 &p : contour) {
        internal::requireFinite(p.x, "ramp entry", "contour point");
        internal::requireFinite(p.y, "ramp entry", "contour point");
    }
    if (contour.size() < 2)
        return {};

    // The settings are single precision and so are the slope and the ramp length: they fix
    // where the descent ends.
    const bool first = request.firstPass;
    const float height = first ? request.rampZ + request.layerStep : request.layerStep;
    const float descent = std::sin(first ? request.rampEntryAngle : request.rampAngle);
    // Nothing to descend needs no travel, whatever the angle.
    const float rampLengthF = height == 0.0f    ? 0.0f
                              : descent != 0.0f ? height / descent
                                                : std::numeric_limits<float>::infinity();
    const double rampLength = rampLengthF;
    const double startZ =
        first ? double(float(double(request.rampZ) + request.passZ + double(request.layerStep)))
              : double(request.layerStep) + request.passZ;
    const double distance = request.rampDistance;
    const double contourLength = polylineLength(contour);
    const std::size_t n = contour.size();

    RampWalk walk(descent, startZ, request.passZ, rampLength);
    walk.visited.push_back(contour[0]);
    walk.emit(contour[0], startZ, kRampStartMoveKind);

    const bool longContour = contourLength >= distance;
    const bool singleDescent =
        longContour ? distance >= rampLength : distance > rampLength && contourLength >= rampLength;
    if (singleDescent) {
        // One run down the contour, then back along it at the layer depth.
        for (std::size_t k = 1; k < n; ++k) {
            walk.travel += glm::distance(contour[k - 1], contour[k]);
            if (double(descent) * walk.travel < double(height)) {
                walk.descend(contour[k]);
                walk.visited.push_back(contour[k]);
            } else {
                const glm::dvec2 q =
                    pointAtTravel(contour[k - 1], contour[k], walk.travel, rampLength);
                walk.bottom(q);
                walk.visited.push_back(q);
                break;
            }
        }
        walk.returnWalk();
        return std::move(walk.moves);
    }

    if (longContour) {
        // Down the first stretch of the ramp distance, then back and forth over it.
        for (std::size_t k = 1; k < n; ++k)
            if (!stepUntil(walk, contour[k - 1], contour[k], distance, false))
                break;
        traverseVisited(walk, traversalCount((rampLength - distance) / distance));
        return std::move(walk.moves);
    }

    // The contour is shorter than the ramp distance: run it whole, then back and forth over it.
    for (std::size_t k = 1; k < n; ++k) {
        walk.travel += glm::distance(contour[k - 1], contour[k]);
        walk.descend(contour[k]);
        walk.visited.push_back(contour[k]);
    }
    if (distance <= rampLength) {
        // Zig-zag over the contour until the ramp distance is travelled; that zig-zag is the
        // stretch the rest of the descent runs over.
        zigZagUntil(walk, contour, contourLength, distance, false);
        traverseVisited(walk, traversalCount((rampLength - distance) / distance));
        return std::move(walk.moves);
    }

    // Zig-zag over the contour until the ramp length, then back over the whole zig-zag.
    zigZagUntil(walk, contour, contourLength, rampLength, true);
    walk.returnWalk();
    return std::move(walk.moves);
}

} // namespace toolpath
