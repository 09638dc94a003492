#pragma once

// The moves of a tangential (drag) knife along 2D contours: the blade follows the direction of
// cut, turning in the material through small changes and lifted at sharp corners, where it
// turns in the air and plunges again. Pure values; any thread.

#include <geometry/FlaggedContour.h>

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace toolpath {

enum KnifeCommandKind : std::int32_t
{
    kKnifeMove = 0,   // travel at the lift height
    kKnifePlunge = 1, // down to the cut depth
    kKnifeCut = 2,    // feed along the contour at the cut depth
    kKnifeLift = 3,   // up to the lift height
    kKnifeTurn = 4,   // turn the blade on the spot
};

// One step of the knife: its target point and height and the blade angle (degrees in
// [0, 360)) held during it.
struct KnifeCommand
{
    std::int32_t kind = kKnifeMove;
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
    double z = 0.0;
};

struct KnifeParams
{
    // Direction changes up to this (degrees) are turned in the material; larger ones lift.
    double swivelLimit = 15.0;
    double cutZ = 0.0;
    double liftZ = 0.0;
    double angleOffset = 0.0; // degrees added to every blade angle
    // How far behind its point of contact the blade enters: entry points move back along the
    // following segment by this much.
    double knifeOffset = 0.0;
    // The start angle is that of the first point seen from the origin.
    bool angleFromOrigin = false;
    double tolerance = 1e-7; // points this close in x and in y are one point
};

// The remainder of a by 360, made non-negative.
double normalizeAngle360(double a);
// a brought into [-180, 180).
double wrapAngle180(double a);
// Within tolerance in x and in y.
bool pointsWithin(glm::dvec2 a, glm::dvec2 b, double tolerance);

// The blade angle of a direction: normalizeAngle360(180 - atan2(dy, dx) in degrees + offset).
double knifeBladeAngle(double dx, double dy, double angleOffset);

// The commands of one contour: per piece (a set flag starts a new piece) Move and Plunge at the
// entry point, a Cut to every further point with a Turn in the material or a Lift, Turn and
// Plunge between cuts, and a Lift at the end; a lone point is pierced (Move, Plunge, Lift).
// Non-finite points are skipped; a closed single piece is closed by its first point. While the
// blade is down it never turns by more than |swivelLimit|.
std::vector<KnifeCommand> buildKnifeCommands(const FlaggedContour &contour,
                                             const KnifeParams &params);

} // namespace toolpath
