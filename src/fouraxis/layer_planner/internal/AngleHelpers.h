#pragma once

#include "AtomRecords.h"

#include <array>

namespace fouraxis::layerplanner {

// Angle helpers every step of the planner computes in the same single-precision way. 2 pi is
// the float 6.2831855; a width of at least 2 pi - 1e-5 is a full circle.
float wrapAngle(float a);                 // the radial planner's: [0, 2 pi)
float ccwAngleDelta(float a, float b);    // [0, 2 pi)
float signedAngleDelta(float a, float b); // (-pi, pi]
float absAngleDelta(float a, float b);    // [0, pi]
float circularMean3(float a, float b, float c);
// circularMean3 from the sums of the three sines and of the three cosines, b the middle
// angle, for callers that take each angle's sine and cosine once.
float circularMeanOfSums(float s, float k, float b);
Vec3f directionFromAngle(float a);
float directionAngle(int index);
void setPoseAngle(ToolPose &pose, float a); // angle and dir; angle_unwrapped stays
// Throws std::out_of_range for an index past 71.
DirectionInterval singleDirectionInterval(int index);
bool intervalContains(const DirectionInterval &interval, float a);
float intervalMidAngle(const DirectionInterval &interval);
std::array<float, 2> meanSetDirection(const std::array<std::uint64_t, 2> &mask, float fallback);
float cross2(const std::array<float, 2> &u, const std::array<float, 2> &v);
float pointBoxDistanceSquared(const Vec3f &p, const Vec3f &boxMin, const Vec3f &boxMax);
Vec3f closestPointOnSegment(const Vec3f &p, const Vec3f &start, const Vec3f &vector,
                            float squaredLength);
float ringDistance(float u, float v, float perimeter);

} // namespace fouraxis::layerplanner
