/*
 * Turns machine poses into planning poses and back by a rotation about machine X, which becomes
 * planning Z.
 */
#include "ToolPose.h"
#include "internal/Numbers.h"

#include <cmath>

namespace fouraxis {

using detail::kPi;

PlanningToolPose planningToolPoseFromMachine(const MachinePose &pose)
{
    // Reduced while still in degrees, where a full turn is exact: 370 gives 10 and 190 gives -170.
    const double a = std::remainder(pose.a, 360.0) * kPi / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    PlanningToolPose out;
    out.tip[0] = pose.y * c + pose.z * s;
    out.tip[1] = pose.z * c - pose.y * s;
    out.tip[2] = pose.x;
    out.axis[0] = s;
    out.axis[1] = c;
    out.axis[2] = 0;
    return out;
}

double roundToProgram(double value)
{
    return std::round(value * 100000.0) / 100000.0;
}

MachinePose roundedMachinePoseFromPlanning(const double tip[3], double theta)
{
    // The planning axis is (sin a, cos a), so theta is 90 degrees minus A: theta 0 gives A = 90.
    const double a = kPi / 2 - theta;
    const double c = std::cos(a);
    const double s = std::sin(a);
    MachinePose out;
    out.x = roundToProgram(tip[2]);
    out.y = roundToProgram(tip[0] * c - tip[1] * s);
    out.z = roundToProgram(tip[0] * s + tip[1] * c);
    out.a = roundToProgram(a * 180.0 / kPi);
    return out;
}

} // namespace fouraxis
