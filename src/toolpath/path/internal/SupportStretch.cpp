/*
 * Holds the geometry shared by the support shapes: splitting a single move where it passes through
 * a support, and building the path that leads a closed contour over one. clipMoveThrough takes a
 * move into local coordinates and leaves the splitting to clipInSection. buildStretch finds the
 * contour point closest to the support with nearestEdge, walks away from it both ways with
 * walkContour, and joins the two walks in contour order. Distances along the contour are measured
 * in XY, with z interpolated along each edge. No state is kept between calls.
 */
#include "SupportStretch.h"

#include "../ContourIntersections.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace toolpath {

namespace support_detail {

std::vector<glm::dvec3> contourPositions(const std::vector<ToolpathPoint> &contour)
{
    std::vector<glm::dvec3> points;
    points.reserve(contour.size());
    for (const ToolpathPoint &p : contour)
        points.emplace_back(p.x, p.y, p.z);
    return points;
}

// The list is read as a ring, its last point joined to its first. Each edge offers the clamped
// projection of p in XY, and the first of equally near edges wins because the comparison is
// strict.
NearestEdge nearestEdge(const std::vector<glm::dvec3> &points, const glm::dvec2 &p)
{
    NearestEdge best;
    double bestSquared = std::numeric_limits<double>::max();
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const glm::dvec3 &a = points[i];
        const glm::dvec3 &b = points[(i + 1) % n];
        const glm::dvec2 edge(b.x - a.x, b.y - a.y);
        const double edgeSquared = glm::dot(edge, edge);
        // Edges shorter than 1e-6 are skipped to keep the division below well-conditioned; a
        // repeated closing point falls under this.
        if (edgeSquared < 1e-12)
            continue;
        const double t =
            std::clamp(glm::dot(p - glm::dvec2(a.x, a.y), edge) / edgeSquared, 0.0, 1.0);
        const glm::dvec3 at = a + (b - a) * t;
        const glm::dvec2 gap = glm::dvec2(at.x, at.y) - p;
        const double squared = glm::dot(gap, gap);
        if (squared < bestSquared) {
            bestSquared = squared;
            best.index = int(i);
            best.point = at;
        }
    }
    if (best.index >= 0)
        best.distance = std::sqrt(bestSquared);
    return best;
}

// Follows the ring from start to firstVertex and on by direction until target is travelled. With
// vertices 4 and 10 along the way and a target of 7, the first is passed and end lies at fraction
// 3 / 6 of the next edge, whose far vertex becomes farIndex. Entries of passed and passedAt belong
// together by index.
StretchWalk walkContour(const std::vector<glm::dvec3> &points, const glm::dvec3 &start,
                        int firstVertex, int direction, double target, int stopVertex)
{
    StretchWalk walk;
    const int n = int(points.size());
    if (n == 0 || firstVertex < 0 || firstVertex >= n)
        return walk;
    glm::dvec3 previous = start;
    double travelled = 0.0;
    int index = firstVertex;
    for (int visited = 0; visited < n; ++visited) {
        const glm::dvec3 &q = points[size_t(index)];
        const double step = std::hypot(q.x - previous.x, q.y - previous.y);
        if (step >= 1e-12) {
            if (travelled + step >= target) {
                const double fraction = std::max(0.0, target - travelled) / step;
                walk.end = previous + (q - previous) * fraction;
                walk.farIndex = index;
                return walk;
            }
            travelled += step;
        }
        walk.passed.push_back(index);
        walk.passedAt.push_back(travelled);
        previous = q;
        // Passing stopVertex short of target means the ring is used up; the vertices collected so
        // far are then dropped.
        if (index == stopVertex)
            break;
        // Adding n keeps the index from going negative: from 0 with direction -1 it becomes n - 1.
        index = ((index + direction) % n + n) % n;
    }
    walk.passed.clear();
    walk.passedAt.clear();
    return walk;
}

bool clipInSection(const glm::dmat4 &frame, const glm::dvec3 &localFrom, const glm::dvec3 &localTo,
                   const glm::dvec3 &from, const glm::dvec3 &to, double halfLength,
                   double halfWidth, bool insideFrom, bool insideTo,
                   std::vector<ToolpathPoint> &out)
{
    const double h = halfLength;
    const double w = halfWidth;
    const polygon section({{-h, -w}, {-h, w}, {h, w}, {h, -w}, {-h, -w}});
    std::vector<glm::dvec2> crossings;
    intersectSegment(section, localFrom.x, localFrom.z, localTo.x, localTo.z, crossings);
    if (!crossings.empty()) {
        out.push_back(
            toolpathPoint(from.x, from.y, from.z, insideFrom ? kTravelMoveKind : kCutMoveKind));
        // A point's kind belongs to the move that ends there, so the flag flips after each
        // crossing: a move from outside right through the section gives cut, cut, travel, cut.
        // This relies on the crossings being ordered along the move.
        bool inside = insideFrom;
        for (const glm::dvec2 &c : crossings) {
            // Section coordinates are local x and z, and the height is that of the move's start.
            const glm::dvec4 world = frame * glm::dvec4(c.x, localFrom.y, c.y, 1.0);
            out.push_back(
                toolpathPoint(world.x, world.y, world.z, inside ? kTravelMoveKind : kCutMoveKind));
            inside = !inside;
        }
        out.push_back(toolpathPoint(to.x, to.y, to.z, insideTo ? kTravelMoveKind : kCutMoveKind));
        return true;
    }
    if (insideFrom && insideTo) {
        out.push_back(toolpathPoint(from.x, from.y, from.z, kTravelMoveKind));
        out.push_back(toolpathPoint(to.x, to.y, to.z, kTravelMoveKind));
        return true;
    }
    return false;
}

bool clipMoveThrough(const PathSupport &support, const Box3 &footprintBox, const glm::dmat4 &frame,
                     const glm::dmat4 &inverseFrame, double halfWidth,
                     const std::function<double(const glm::dvec3 &)> &halfLengthAt,
                     const glm::dvec3 &from, const glm::dvec3 &to, std::vector<ToolpathPoint> &out)
{
    const int relation = footprintBox.relation(Box3::fromPoints(glm::vec3(from), glm::vec3(to)));
    if (relation == 2)
        return false;
    const glm::dvec3 a(inverseFrame * glm::dvec4(from, 1.0));
    const glm::dvec3 b(inverseFrame * glm::dvec4(to, 1.0));
    // Negated so that a NaN coordinate fails as well.
    if (!(std::abs(a.z) < halfWidth && std::abs(b.z) < halfWidth))
        return false;
    // The half length is taken at the height of the move's start; zero, as at a triangle's apex,
    // leaves nothing to clip.
    const double h = halfLengthAt(a);
    if (!(h > 0.0))
        return false;
    const double hf = double(float(h));
    if (relation == 0 && std::abs(a.x) < hf && std::abs(b.x) < hf) {
        out.push_back(toolpathPoint(from.x, from.y, from.z, kTravelMoveKind));
        out.push_back(toolpathPoint(to.x, to.y, to.z, kTravelMoveKind));
        return true;
    }
    return clipInSection(frame, a, b, from, to, h, halfWidth, support.contains(from),
                         support.contains(to), out);
}

bool placementFinite(const glm::dvec3 &position, const glm::dvec3 &size, double axisX, float topZ,
                     float bottomZ)
{
    return std::isfinite(axisX) && std::isfinite(position.x) && std::isfinite(position.y) &&
           std::isfinite(position.z) && std::isfinite(size.x) && std::isfinite(size.y) &&
           std::isfinite(size.z) && std::isfinite(topZ) && std::isfinite(bottomZ);
}

// The columns are the world images of local x, y and z, then the origin. With the length along +x
// and the width along +y, local (2, 3, 1) lands at position + (2, 1, 3).
glm::dmat4 supportFrame(const glm::dvec3 &position, const glm::dvec3 &lengthAxis,
                        const glm::dvec3 &widthAxis)
{
    glm::dmat4 frame(1.0);
    frame[0] = glm::dvec4(lengthAxis, 0.0);
    frame[1] = glm::dvec4(0.0, 0.0, 1.0, 0.0);
    frame[2] = glm::dvec4(widthAxis, 0.0);
    frame[3] = glm::dvec4(position, 1.0);
    return frame;
}

bool indicesInside(int n, int closest, int first, int last)
{
    return closest >= 0 && closest < n && first >= 0 && first < n && last >= 0 && last < n;
}

bool buildStretch(const std::vector<ToolpathPoint> &contour, const StretchProfile &profile,
                  StretchMoves moves, std::vector<ToolpathPoint> &out, int &closestIndex,
                  int &firstIndex, int &lastIndex)
{
    const int n = int(contour.size());
    // The negated comparisons also reject NaN in the half length or the heights.
    if (n < 2 || !(profile.halfLength >= 1e-6) || !(profile.topZ > profile.bottomZ))
        return false;
    const std::vector<glm::dvec3> points = contourPositions(contour);
    if (moves == StretchMoves::Raised) {
        double lowest = points[0].z;
        for (const glm::dvec3 &p : points)
            lowest = std::min(lowest, p.z);
        if (lowest > profile.topZ)
            return false;
    } else if (points.back().z >= profile.topZ) {
        return false;
    }
    const NearestEdge nearest = nearestEdge(points, profile.position);
    closestIndex = nearest.index;
    if (nearest.index < 0 || nearest.distance > profile.halfWidth)
        return false;
    const glm::dvec3 c = nearest.point;

    // On a slope the stretch reaches out to where the profile comes down to the contour's height.
    // With topZ 10, bottomZ 0, half length 5 and c at height 4, that is 0.6 * 5 = 3. A contour at
    // or above the top gives 0.
    double target = profile.halfLength;
    if (profile.sloped)
        target = std::max(0.0, (profile.topZ - c.z) / (profile.topZ - profile.bottomZ) *
                                   profile.halfLength);
    double perimeter = 0.0;
    for (int i = 0; i < n; ++i) {
        const glm::dvec3 &a = points[size_t(i)];
        const glm::dvec3 &b = points[size_t((i + 1) % n)];
        perimeter += std::hypot(b.x - a.x, b.y - a.y);
    }
    // The two ends must not meet behind the support.
    if (2.0 * target >= perimeter)
        return false;

    const int next = (nearest.index + 1) % n;
    // Each walk starts at one end of the nearest edge and may go round as far as the other end.
    const StretchWalk back = walkContour(points, c, nearest.index, -1, target, next);
    const StretchWalk ahead = walkContour(points, c, next, +1, target, nearest.index);
    // These are the first vertices beyond the two ends, not part of the stretch, and negative when
    // a walk failed.
    firstIndex = back.farIndex;
    lastIndex = ahead.farIndex;
    if (back.farIndex < 0 || ahead.farIndex < 0)
        return false;
    if (back.end.z > profile.topZ && ahead.end.z > profile.topZ)
        return false;

    // The profile's height at distance s from the closest point, never below the contour's own
    // height there.
    auto heightAt = [&](double s, double own) {
        double z = profile.topZ;
        if (profile.sloped)
            z = profile.topZ -
                std::clamp(s / profile.halfLength, 0.0, 1.0) * (profile.topZ - profile.bottomZ);
        return std::max(z, own);
    };
    const bool flat = !profile.sloped;
    // Raised moves cut on both sides and a flat bridge travels on both; a sloped bridge travels up
    // to the closest point and cuts after it.
    const std::int32_t rise = moves == StretchMoves::Raised ? kCutMoveKind : kTravelMoveKind;
    const std::int32_t across = moves == StretchMoves::BridgedFlat ? kTravelMoveKind : kCutMoveKind;

    out.clear();
    out.reserve(size_t(2 * n));
    const glm::dvec3 &b = back.end;
    out.push_back(toolpathPoint(b.x, b.y, b.z, kCutMoveKind));
    // A flat profile has upright ends, so the same XY is repeated at the top height; a slope needs
    // no such step.
    if (flat)
        out.push_back(toolpathPoint(b.x, b.y, std::max(profile.topZ, b.z), rise));
    // The walk back collected its vertices going away from c, so they are read in reverse to run
    // in contour order.
    for (size_t i = back.passed.size(); i-- > 0;) {
        const glm::dvec3 &p = points[size_t(back.passed[i])];
        out.push_back(toolpathPoint(p.x, p.y, heightAt(back.passedAt[i], p.z), rise));
    }
    out.push_back(toolpathPoint(c.x, c.y, std::max(profile.topZ, c.z), rise));
    for (size_t i = 0; i < ahead.passed.size(); ++i) {
        const glm::dvec3 &p = points[size_t(ahead.passed[i])];
        out.push_back(toolpathPoint(p.x, p.y, heightAt(ahead.passedAt[i], p.z), across));
    }
    const glm::dvec3 &e = ahead.end;
    if (flat)
        out.push_back(toolpathPoint(e.x, e.y, std::max(profile.topZ, e.z), across));
    out.push_back(toolpathPoint(e.x, e.y, e.z, kCutMoveKind));
    // The stretch then runs over the end of the list, as with 8 points, firstIndex 6 and lastIndex
    // 1, and the output begins with the vertex at firstIndex itself.
    if (lastIndex < firstIndex) {
        const glm::dvec3 &p = points[size_t(firstIndex)];
        out.insert(out.begin(), toolpathPoint(p.x, p.y, p.z, kCutMoveKind));
    }
    return out.size() >= 3 && indicesInside(n, closestIndex, firstIndex, lastIndex);
}

} // namespace support_detail

} // namespace toolpath
