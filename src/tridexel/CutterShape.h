#pragma once

#include "TriDexelMesh.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tridexel {

// Kinds of a rotating cutter.
enum CutterKind : std::int32_t
{
    FlatEnd = 0,
    BallEnd = 1,
    TaperedBallEnd = 2,
    TaperedFlatEnd = 3,
};

// A rotating cutter: heights along the axis up from the tip, millimetres, angle in degrees.
// variant 0 treats the cutter as a plain cylinder of the larger radius, 1 is the standard
// profile, 2 a tapered ball whose taper leaves the ball at its equator.
struct CutterShape
{
    std::int32_t kind = FlatEnd;
    std::uint32_t variant = 1;
    double tipDiameter = 0;
    double shankDiameter = 0;
    double overallLength = 0;
    double cuttingLength = 0;
    double taperHalfAngle = 0;
};

double cutterRadiusAt(const CutterShape &shape, double height);
double ballTaperTangentHeight(const CutterShape &shape);
double ballTaperTangentRadius(const CutterShape &shape);
double tipRadius(const CutterShape &shape);
double shankRadius(const CutterShape &shape);

// Throws std::invalid_argument with a fixed English message when the shape is not usable.
void validateToolShape(const CutterShape &shape);

CutterShape makeFlatCutter(double diameter, double length);
CutterShape makeBallCutter(double diameter, double length, std::uint32_t variant);
CutterShape makeTaperedBallCutter(double tipDiameter, double shankDiameter, double length,
                                  double halfAngle);
CutterShape makeTaperedFlatCutter(double tipDiameter, double shankDiameter, double length,
                                  double halfAngle);

// Mesh of the surface of revolution about +Z of a profile of (height, radius) pairs from the
// solid's bottom to its top; caps where an end has a radius. Fewer than two points: empty.
TriDexelMesh buildRevolvedProfileMesh(const std::vector<std::pair<double, double>> &profile);

} // namespace tridexel
