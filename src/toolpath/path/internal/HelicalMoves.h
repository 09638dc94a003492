#pragma once

// Helical moves of the support passes: the helical entry that starts an offset clearing layer,
// the helical laps that cut a single closed contour layer after layer as one continuous helix,
// and the helical retract that climbs along the contour to the retract plane. Plain functions
// on values: the pass processor splits the laps at supports and appends them where they
// belong. Heights are double; failures throw ToolpathError with the support path prefix.

#include "../PathHelper.h"

#include <glm/vec2.hpp>

#include <cstddef>
#include <optional>
#include <vector>

namespace toolpath {

inline constexpr char kHelixNoPerimeter[] = "helix contour has no finite XY perimeter";
inline constexpr char kHelixInvalidRetract[] = "invalid helix retract pitch or height";
inline constexpr char kHelixNoProgress[] = "helix retract makes no progress";
inline constexpr char kHelixInvalidRequest[] = "helix height or radius is not valid";
inline constexpr char kHelixTooManyPoints[] = "helical move needs too many points";

// Limit on the points of one helical entry, lap set or retract.
inline constexpr std::size_t kMaxHelixPoints = 20'000'000;

struct Circle2
{
    glm::dvec2 centre{0.0, 0.0};
    double radius = 0.0;
};

// The smallest circle holding every point (Welzl, expected linear time). Radius 0 for one
// point; nothing for no points. Throws for a point that is not finite.
std::optional<Circle2> minEnclosingCircle(const std::vector<glm::dvec2> &points);

// Index of the polygon with the smallest shoelace area (the first of equal ones); nothing for
// an empty list.
std::optional<std::size_t> smallestAreaPolygon(const std::vector<std::vector<glm::dvec2>> &polygons);

// The entry circle without object supports: through the polygon's first point towards its
// second-to-last one, radius half their distance limited to 0.8 * toolRadius and at least
// 0.5. Nothing when the polygon has fewer than two points or those two points (nearly)
// coincide, so the pass plunges instead.
std::optional<Circle2> entryCircleWithoutSupports(const std::vector<glm::dvec2> &entryPolygon,
                                                  double toolRadius);

// The entry circle with object supports: the polygon's smallest enclosing circle, radius
// limited to 0.8 * toolRadius and to 0.95 of the centre's clearance from the contours. Nothing
// when the polygon is empty or the clearance leaves no room for the 0.5 minimum radius.
std::optional<Circle2> entryCircleWithSupports(const std::vector<glm::dvec2> &entryPolygon,
                                               const std::vector<std::vector<glm::dvec2>> &contours,
                                               double toolRadius);

// A helix around circle from startZ down to passZ, whole turns, never steeper than 2 degrees
// along its chords, ending exactly at passZ. The first point is a rapid when rapidStart, the
// rest feeds. Throws for non-finite heights, a non-positive radius or an unbounded point count.
std::vector<ToolpathPoint> helicalEntry(const Circle2 &circle, double startZ, double passZ,
                                        bool rapidStart);

// The whole helical entry of an offset clearing layer: the smallest auxiliary polygon, its
// circle (with or without supports), from retractPlaneZ on the first pass, else from
// passZ + stepDown. Empty when no entry is possible.
struct HelixEntryRequest
{
    const std::vector<std::vector<glm::dvec2>> *auxiliaryPolygons = nullptr;
    const std::vector<std::vector<glm::dvec2>> *contours = nullptr; // with supports only
    bool withSupports = false;
    bool firstPass = false;
    double toolRadius = 0.0;
    double stepDown = 0.0;
    double passZ = 0.0;
    double retractPlaneZ = 0.0;
};
std::vector<ToolpathPoint> helicalEntryPoints(const HelixEntryRequest &request);

// Layer and finishing laps of one closed ring (first point not repeated) without object
// supports. lap goes through the support splitting and straight to the helper's moves; tail
// stays in the pass. The laps throw for a ring without a finite perimeter and for heights
// that are not finite.
struct HelixLapRequest
{
    double passZ = 0.0;
    double layerStep = 0.0;
    double helixStartOffset = 0.0;
    double endDepth = 0.0; // positive; the bottom is -endDepth
    double finishStepDown = 0.0;
    double retractPlaneZ = 0.0;
    bool firstPass = false;
    bool enableLastLayer = false;
    bool useHelixRetract = false;
};
struct HelixLayerLaps
{
    std::vector<ToolpathPoint> lap;
    std::vector<ToolpathPoint> tail;
    bool reachedBottom = false;
};
// A layer's lap descends from its top to passZ along the ring. The layer at the end depth
// (or one reaching below it, clamped there) reaches the bottom: its tail is a whole flat lap
// at the end depth, back to the ring's first point, and the lift there unless the last layer
// or the helical retract follows.
HelixLayerLaps helicalLayerLaps(const std::vector<glm::dvec2> &ring, const HelixLapRequest &request);
// The finishing pass: a lap down by finishStepDown, a whole flat lap back to the first point,
// and the lift unless the helical retract follows. All of it stays in the pass.
std::vector<ToolpathPoint> helicalFinishLaps(const std::vector<glm::dvec2> &ring,
                                             const HelixLapRequest &request);
// The retract without object supports: laps climbing retractLayerDepth (0 means 2.0) per lap
// from passZ up to retractPlaneZ, the last one flat at the plane. Each lap goes through the
// support splitting and straight to the helper's moves.
std::vector<std::vector<ToolpathPoint>> helicalRetractLaps(const std::vector<glm::dvec2> &ring,
                                                           double passZ, double retractPlaneZ,
                                                           double retractLayerDepth);

// With object supports: the ring as feeds at passZ, closed with a copy of its first point
// unless its ends already coincide within 1e-7.
std::vector<ToolpathPoint> helixReferenceLap(const std::vector<glm::dvec2> &ring, double passZ);
// One turn along the reference lap from z0 to z1 (exactly z1 at its end); with clamp no point
// goes below bottomZ. Throws when the lap's length is not finite or not above 1e-12.
std::vector<ToolpathPoint> helicalTurn(const std::vector<ToolpathPoint> &referenceLap, double z0,
                                       double z1, bool rapidStart, bool clamp, double bottomZ);
// The turns of a layer (or, with finishPass, the finishing) pass with object supports; each
// goes through the support range check and is appended to the pass. Empty for a reference lap
// of fewer than two points.
std::vector<std::vector<ToolpathPoint>> helicalLayerTurns(const std::vector<ToolpathPoint> &referenceLap,
                                                          const HelixLapRequest &request,
                                                          bool finishPass);
// The retract with object supports: turns of retractLayerDepth (0 means 2.0) from passZ up to
// retractPlaneZ, the last one shortened to end at the plane; none when the plane is not above.
std::vector<std::vector<ToolpathPoint>> helicalRetractTurns(const std::vector<ToolpathPoint> &referenceLap,
                                                            double passZ, double retractPlaneZ,
                                                            double retractLayerDepth);

} // namespace toolpath
