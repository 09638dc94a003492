#pragma once

// Shared work of the support shapes: crossings of a segment with a contour, the contour edge
// nearest a support, the walks along a closed contour that place a stretch's ends, and the
// move clipping against a support's local cross-section.

#include "../PathHelper.h"

#include <geometry/Box3.h>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <vector>

namespace toolpath {

namespace support_detail {

// The contour of a stretch request: positions only, the last vertex joined to the first.
std::vector<glm::dvec3> contourPositions(const std::vector<ToolpathPoint> &contour);

// The edge nearest to p in x and y (edges shorter than 1e-6 skipped; first wins ties): its
// start vertex (-1 when none qualifies) and the nearest point, with the height interpolated
// along the edge.
struct NearestEdge
{
    int index = -1;
    glm::dvec3 point{0.0};
    double distance = 0.0;
};
NearestEdge nearestEdge(const std::vector<glm::dvec3> &points, const glm::dvec2 &p);

// One walk from the nearest point along the contour (direction -1 from the nearest edge's
// start vertex, +1 from its end vertex) until target length in x and y. Each step counts
// once, whatever its length, so the end lies exactly target from the start along the path.
struct StretchWalk
{
    std::vector<int> passed;      // vertices passed, in walk order
    std::vector<double> passedAt; // their path length from the start
    int farIndex = -1;            // far vertex of the step that holds the end; -1: not reached
    glm::dvec3 end{0.0};          // end point, at the contour's own height there
};
// stopVertex: a walk that comes to it (the other walk's first vertex) without reaching the
// target ends unreached.
StretchWalk walkContour(const std::vector<glm::dvec3> &points, const glm::dvec3 &start,
                        int firstVertex, int direction, double target, int stopVertex);

// The move clipped against a cross-section of half-length halfLength along the support's
// length axis and half-width halfWidth across it, in the support's local frame. insideFrom and
// insideTo say whether the ends lie in the solid.
bool clipInSection(const glm::dmat4 &frame, const glm::dvec3 &localFrom, const glm::dvec3 &localTo,
                   const glm::dvec3 &from, const glm::dvec3 &to, double halfLength,
                   double halfWidth, bool insideFrom, bool insideTo,
                   std::vector<ToolpathPoint> &out);

// The clip of a move against a support standing in footprintBox, halfWidth across its length
// axis and halfLengthAt(local start of the move) along it (not a positive number: the move is
// not clipped). Writes nothing and answers false when the move misses the support.
bool clipMoveThrough(const PathSupport &support, const Box3 &footprintBox, const glm::dmat4 &frame,
                     const glm::dmat4 &inverseFrame, double halfWidth,
                     const std::function<double(const glm::dvec3 &)> &halfLengthAt,
                     const glm::dvec3 &from, const glm::dvec3 &to, std::vector<ToolpathPoint> &out);

// Every number of a support's placement is finite and its length axis is defined.
bool placementFinite(const glm::dvec3 &position, const glm::dvec3 &size, double axisX, float topZ,
                     float bottomZ);

// The frame of a support: columns (u, 0), (0, 0, 1, 0), (v, 0), (position, 1) with u the unit
// horizontal direction and v = z x u.
glm::dmat4 supportFrame(const glm::dvec3 &position, const glm::dvec3 &lengthAxis,
                        const glm::dvec3 &widthAxis);

// The stretch's indices are usable: every one within the contour.
bool indicesInside(int n, int closest, int first, int last);

// How a support lifts the contour: flat at topZ over halfLength of path on each side of the
// nearest point, rising and falling straight up and down at the ends (a box), or, with
// sloped, falling from topZ at the nearest point to bottomZ at halfLength so that the ends
// lie where the slope meets the contour (a triangle). A contour farther than halfWidth from
// the support's position in x and y does not pass over it.
struct StretchProfile
{
    glm::dvec2 position{0.0};
    double topZ = 0.0;
    double bottomZ = 0.0;
    double halfLength = 0.0;
    double halfWidth = 0.0;
    bool sloped = false;
};

// Which moves carry the tool over: raised, all feed moves; bridged, up with rapid moves and,
// for a box, across too, then down with feed moves.
enum class StretchMoves
{
    Raised,
    BridgedFlat,
    BridgedSloped
};

// The stretch of a closed contour over the support (see PathSupport::raisedStretch). Never
// lowers a contour point; false when the contour does not pass under the support's top, is
// farther than halfWidth, or is too short for the stretch.
bool buildStretch(const std::vector<ToolpathPoint> &contour, const StretchProfile &profile,
                  StretchMoves moves, std::vector<ToolpathPoint> &out, int &closestIndex,
                  int &firstIndex, int &lastIndex);

} // namespace support_detail

} // namespace toolpath
