/*
 * Does the angle arithmetic, in radians, and the small distance geometry that the layer planner's
 * steps share. Differences and means of angles go through wrapAngle, so values on either side of
 * the zero direction compare correctly. A direction index stands for a multiple of a five-degree
 * step, and an interval pairs a mask of such indices with a start angle and a width.
 */
#include "internal/AngleHelpers.h"

#include "../radial/internal/RadialPoses.h"

#include <cmath>
#include <stdexcept>

namespace fouraxis::layerplanner {

namespace {
// Just under two pi, so a width that rounding left slightly short still counts as the whole
// circle.
constexpr float kFullCircle = 6.2831755f;
} // namespace

float wrapAngle(float a)
{
    return radial::wrapAngle(a);
}

float ccwAngleDelta(float a, float b)
{
    return wrapAngle(b - a);
}

// The shorter way round, negative when clockwise: from 10 to 350 degrees is 340 counterclockwise,
// more than half a turn, so it becomes -20. Exactly half a turn stays positive.
float signedAngleDelta(float a, float b)
{
    float d = ccwAngleDelta(a, b);
    if (d > radial::kPiF)
        d -= radial::kTwoPi;
    return d;
}

float absAngleDelta(float a, float b)
{
    return std::fabs(signedAngleDelta(a, b));
}

float circularMeanOfSums(float s, float k, float b)
{
    if (s * s + k * k < 1e-12f)
        return b; // cancelling directions keep the current one
    return wrapAngle(std::atan2(s, k));
}

// Averages unit vectors, not numbers: 350, 0 and 10 degrees give 0, where the plain mean would
// give 120.
float circularMean3(float a, float b, float c)
{
    return circularMeanOfSums(std::sin(a) + std::sin(b) + std::sin(c),
                              std::cos(a) + std::cos(b) + std::cos(c), b);
}

Vec3f directionFromAngle(float a)
{
    return {std::cos(a), std::sin(a), 0.0f};
}

float directionAngle(int index)
{
    return float(index) * radial::kFiveDegrees;
}

// Keeps angle and dir in step; angle_unwrapped is left as it was.
void setPoseAngle(ToolPose &pose, float a)
{
    pose.angle = wrapAngle(a);
    pose.dir = directionFromAngle(pose.angle);
}

DirectionInterval singleDirectionInterval(int index)
{
    if (index < 0 || index >= kDirectionCount)
        throw std::out_of_range("invalid bitset position");
    DirectionInterval interval;
    addDirectionToMask(interval.mask, index);
    // The interval is centred on its direction, so index 0 starts half a step before zero and
    // wraps.
    interval.start_angle =
        wrapAngle(float(index) * radial::kFiveDegrees - radial::kHalfStepDegrees);
    interval.width = radial::kFiveDegrees;
    return interval;
}

bool intervalContains(const DirectionInterval &interval, float a)
{
    if (interval.width >= kFullCircle)
        return true;
    // Measured from the start, so intervals across zero work: start 350, width 20 and angle 5
    // degrees give 15, inside.
    return wrapAngle(wrapAngle(a) - interval.start_angle) <= interval.width + 1e-5f;
}

float intervalMidAngle(const DirectionInterval &interval)
{
    if (interval.width >= kFullCircle)
        return 0.0f;
    return wrapAngle(interval.start_angle + interval.width / 2.0f);
}

std::array<float, 2> meanSetDirection(const std::array<std::uint64_t, 2> &mask, float fallback)
{
    float x = 0.0f, y = 0.0f;
    for (int j = 0; j < kDirectionCount; ++j)
        if (directionInMask(mask, j)) {
            x += std::cos(directionAngle(j));
            y += std::sin(directionAngle(j));
        }
    const float s = x * x + y * y;
    // An empty mask, or directions that cancel, has no mean; the fallback angle decides.
    if (s <= 1e-12f)
        return {std::cos(fallback), std::sin(fallback)};
    const float l = std::sqrt(s);
    return {x / l, y / l};
}

float cross2(const std::array<float, 2> &u, const std::array<float, 2> &v)
{
    return u[0] * v[1] - u[1] * v[0];
}

float pointBoxDistanceSquared(const Vec3f &p, const Vec3f &boxMin, const Vec3f &boxMax)
{
    float s = 0.0f;
    for (int i = 0; i < 3; ++i) {
        float d = 0.0f;
        if (p[i] < boxMin[i])
            d = boxMin[i] - p[i];
        else if (p[i] > boxMax[i])
            d = p[i] - boxMax[i];
        s += d * d;
    }
    return s;
}

Vec3f closestPointOnSegment(const Vec3f &p, const Vec3f &start, const Vec3f &vector,
                            float squaredLength)
{
    // Too short to divide by; the start stands for the whole segment.
    if (squaredLength <= 1e-16f)
        return start;
    float t = ((p[0] - start[0]) * vector[0] + (p[1] - start[1]) * vector[1] +
               (p[2] - start[2]) * vector[2]) /
              squaredLength;
    t = std::fmin(std::fmax(t, 0.0f), 1.0f);
    return {start[0] + t * vector[0], start[1] + t * vector[1], start[2] + t * vector[2]};
}

float ringDistance(float u, float v, float perimeter)
{
    // Both positions lie within one perimeter: at perimeter 10, positions 1 and 9 are 2 apart.
    const float d = std::fabs(u - v);
    return std::fmin(d, perimeter - d);
}

} // namespace fouraxis::layerplanner
