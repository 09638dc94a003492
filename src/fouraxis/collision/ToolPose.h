#pragma once

namespace fouraxis {

// A machine pose: the tool tip in machine millimetres with the shank along machine +Z, and A
// the workpiece's rotation about machine +X in degrees.
struct MachinePose
{
    double x = 0;
    double y = 0;
    double z = 0;
    double a = 0;
};

// A tool pose in the planning frame: the tip, and the axis from the tip up the shank (any
// non-zero length; the checks normalise it).
struct PlanningToolPose
{
    double tip[3] = {0, 0, 0};
    double axis[3] = {0, 0, 1};
};

// The machine pose in the planning frame: A reduced by the IEEE remainder by 360 degrees.
PlanningToolPose planningToolPoseFromMachine(const MachinePose &pose);

// The machine pose of a planning tip whose axis lies at angle theta (radians) in the planning
// XY plane, each of x, y, z and A (degrees) rounded to 0.00001, halves away from zero: the form
// in which a program writes it.
MachinePose roundedMachinePoseFromPlanning(const double tip[3], double theta);

// Rounds to a multiple of 0.00001, halves away from zero.
double roundToProgram(double value);

} // namespace fouraxis
