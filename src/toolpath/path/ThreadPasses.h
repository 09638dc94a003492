#pragma once

// The helical passes of thread milling around one hole or boss, and the moves of a whole
// thread run. Plain values, no scene.

#include "PathHelper.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace toolpath {

// How the thread of every hole of a run is cut. Lengths in mm; depths positive downwards.
struct ThreadHelix
{
    double pitch = 1.0;      // rise per turn
    double startDepth = 0.0; // the thread's top
    double endDepth = 1.0;   // the thread's bottom; deeper than startDepth
    double topZ = 15.0;      // height of the approach point above each hole
    std::int32_t layers = 1; // radial layers, the last at the final radius; 0 cuts nothing
    bool leftHand = false;   // turn clockwise seen from above
    bool repeatLastLayer = false;
};

// Points of a thread mill's centre from the bottom up around centre at radius, one per degree
// of turn and one at the top: the lead is one pitch per turn all the way, so a depth that is not
// a whole number of pitches ends part-way round a turn instead of flattening the last one.
void appendThreadHelix(std::vector<glm::dvec3> &points, const glm::dvec2 &centre, double radius,
                       const ThreadHelix &helix);

// An internal thread of final tool-centre radius finalRadius (>= 0): from the hole's centre
// outwards in helix.layers equal radial steps, each layer down the centre, up the helix, back
// to the centre and up to the top point. withTop starts the list at the top point.
std::vector<glm::dvec3> internalThreadPoints(const glm::dvec2 &centre, double finalRadius,
                                             const ThreadHelix &helix, bool withTop);
// An external thread: down outside the boss at startRadius, then inwards in equal radial
// steps to finalRadius (<= startRadius), each layer up the helix, and up to topZ at the end.
std::vector<glm::dvec3> externalThreadPoints(const glm::dvec2 &centre, double startRadius,
                                             double finalRadius, const ThreadHelix &helix,
                                             bool withTop);

// The points a run of holes needs for its helices (an upper bound), to refuse requests that
// would make an absurd amount of them.
double threadPointEstimate(const ThreadHelix &helix, std::size_t holes);

// The moves of a run's polylines, taken one after another: within a polyline a point whose
// coordinates rounded to 0.01 mm repeat the previous one goes; the first polyline is reached
// by rapids, the last by feed moves, and in between a point at topZ is a rapid and any other a
// feed move.
std::vector<ToolpathPoint> threadMoves(const std::vector<std::vector<glm::dvec3>> &polylines,
                                       double topZ);

// Drops a rapid that repeats the rapid before it exactly: the preview and the estimate would
// draw and time a move of length 0.
void dropRepeatedRapids(std::vector<ToolpathPoint> &moves);

} // namespace toolpath
