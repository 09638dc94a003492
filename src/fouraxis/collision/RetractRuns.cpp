/*
 * Replaces runs of retracted points in a finish path with shorter moves that pass the sweep check.
 * shortenRetractRuns finds the runs, has shortenRun work out a replacement for each in parallel,
 * and then splices the results in order into a new path. shortenRun tries a direct move first and
 * then a lift, a crossing and a descent at rising heights, testing each leg with
 * checkPathPointTransfer. A run with no shorter clear replacement stays as it was.
 */
#include "internal/RetractRuns.h"

#include "../layers/internal/FinishMotion.h"

#include "internal/SweepChecks.h"
#include "internal/ToolPoseQuery.h"
#include "internal/Numbers.h"
#include "internal/ParallelItems.h"

#include <algorithm>
#include <cmath>

namespace fouraxis {

using detail::kPi;

namespace {

struct RetractRun
{
    std::size_t first = 0; // the first flagged point
    std::size_t end = 0;   // the first unflagged point after it
    std::vector<FinishPathPoint> replacement;
    bool direct = false;
};

// Measured so that its sine and cosine are the X and Y of a unit direction: (0, 1) gives 0 and (1,
// 0) gives 90 degrees.
double pathPointMachineAngle(const FinishPathPoint &p)
{
    return kPi / 2 - std::atan2(double(p.direction[1]), double(p.direction[0]));
}

// The position projected on the tool direction, which is the height along the tool when the
// direction has unit length.
double machineHeight(const FinishPathPoint &p)
{
    return double(p.position[0]) * p.direction[0] + double(p.position[1]) * p.direction[1] +
           double(p.position[2]) * p.direction[2];
}

double xyzDistance(const MachinePose &a, const MachinePose &b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

FinishPathPoint lifted(const FinishPathPoint &anchor, double height, std::int32_t tag)
{
    FinishPathPoint p = anchor;
    // Moves along the anchor's own direction, so the angle stays: from height 10 to 12.5 the point
    // shifts by 2.5.
    const double up = height - machineHeight(anchor);
    for (int i = 0; i < 3; ++i)
        p.position[i] = float(anchor.position[i] + up * anchor.direction[i]);
    p.retract = 1;
    p.tag = tag;
    p.marker[0] = p.marker[1] = 1;
    return p;
}

void shortenRun(const std::vector<FinishPathPoint> &path, const MeshCollisionGeometry &g,
                const ToolBody &tool, double chordTolerance, RetractRun &run)
{
    // The run must not start at point 0. The second anchor is the last retracted point, not the
    // first cutting point after it, so the move back into the cut is left alone.
    const FinishPathPoint &a = path[run.first - 1];
    const FinishPathPoint &b = path[run.end - 1];
    MachinePose previous = machinePoseFromPathPoint(a);
    double retractLength = 0;
    double zmax = previous.z;
    // Measures the existing run from the first anchor on: its length is what a replacement has to
    // beat, and its peak limits the lifts worth trying.
    for (std::size_t k = run.first; k < run.end; ++k) {
        const MachinePose m = machinePoseFromPathPoint(path[k]);
        retractLength += xyzDistance(previous, m);
        zmax = std::max(zmax, m.z);
        previous = m;
    }
    FinishPathPoint arrival = b;
    arrival.marker[0] = arrival.marker[1] = 1;
    double direct = 0;
    // The order matters: direct holds the full length only once the check has returned true.
    if (checkPathPointTransfer(g, tool, a, b, chordTolerance, direct, false) &&
        retractLength > direct) {
        run.replacement = {arrival};
        run.direct = true;
        return;
    }
    const double zb = std::max(machinePoseFromPathPoint(a).z, machinePoseFromPathPoint(b).z);
    for (double lift : {0.5, 2.0, 5.0, 10.0, 20.0}) {
        // Rounded up to five decimals, so rounding never lowers the lift: 12.3456789 + 0.5 becomes
        // 12.84568.
        const double m = std::ceil((zb + lift) * 100000.0) / 100000.0;
        // A lift that is not at least 0.01 below the old peak is not worth a check.
        if (m >= zmax - 0.01)
            continue;
        const FinishPathPoint up = lifted(a, m, b.tag);
        const FinishPathPoint across = lifted(b, m, b.tag);
        // Starts again for each lift, since the three checks add their legs to it.
        double length = 0;
        if (!checkPathPointTransfer(g, tool, a, up, chordTolerance, length, false) ||
            !checkPathPointTransfer(g, tool, up, across, chordTolerance, length, false) ||
            !checkPathPointTransfer(g, tool, across, b, chordTolerance, length, false))
            continue;
        if (retractLength > length) {
            run.replacement = {up, across, arrival};
            return;
        }
    }
}

} // namespace

MachinePose machinePoseFromPathPoint(const FinishPathPoint &point)
{
    const double tip[3] = {point.position[0], point.position[1], point.position[2]};
    return roundedMachinePoseFromPlanning(tip, kPi / 2 - pathPointMachineAngle(point));
}

// Steps through the move as rounded machine poses and checks the sweep between neighbours. It adds
// to length and does not reset it; on false, length covers only the steps passed so far.
bool checkPathPointTransfer(const MeshCollisionGeometry &geometry, const ToolBody &tool,
                            const FinishPathPoint &start, const FinishPathPoint &end,
                            double chordTolerance, double &length, bool poseCheck)
{
    const double a0 = pathPointMachineAngle(start);
    // Takes the shorter way round: from 350 to 10 degrees is a turn of +20, not -340.
    const double turn = std::remainder(pathPointMachineAngle(end) - a0, 2 * kPi);
    const double p0[3] = {start.position[0], start.position[1], start.position[2]};
    const double p1[3] = {end.position[0], end.position[1], end.position[2]};
    const double tau = end.retract ? 0.009 : chordTolerance;
    const int k = finishStepCount(p0, p1, turn, tau);
    const double axis0[3] = {std::sin(a0), std::cos(a0), 0};
    const double a1 = a0 + turn;
    const double axis1[3] = {std::sin(a1), std::cos(a1), 0};
    MachinePose previous{};
    for (int l = 0; l <= k; ++l) {
        const double s = double(l) / double(k);
        const double angle = a0 + s * turn;
        const double axis[3] = {std::sin(angle), std::cos(angle), 0};
        double tip[3];
        // The end point's flag decides the motion: a retracted end moves the tip in a straight
        // line, any other goes through interpolateToolTip.
        if (end.retract) {
            for (int i = 0; i < 3; ++i)
                tip[i] = (1 - s) * p0[i] + s * p1[i];
        } else {
            interpolateToolTip(tool, p0, axis0, p1, axis1, axis, s, tip);
        }
        const double ca = std::cos(angle), sa = std::sin(angle);
        // The part is turned so that the tool stands along machine Z: at 90 degrees the tip (5, 0,
        // 2) becomes x 2, y 0, z 5.
        const MachinePose pose{roundToProgram(tip[2]), roundToProgram(tip[0] * ca - tip[1] * sa),
                               roundToProgram(tip[0] * sa + tip[1] * ca),
                               roundToProgram(angle * 180 / kPi)};
        if (poseCheck &&
            toolPoseCollides(geometry, tool, planningToolPoseFromMachine(pose), 0.0001))
            return false;
        if (l > 0) {
            // Past the first move its start is the end the move before found clear.
            if (checkSweepClearanceFrom(geometry, tool, previous, pose, 256, 0, l > 1).status !=
                SweepClear)
                return false;
            length += xyzDistance(previous, pose);
        }
        previous = pose;
    }
    return true;
}

RetractRunCounts shortenRetractRuns(std::vector<FinishPathPoint> &path,
                                    const MeshCollisionGeometry &geometry, const ToolBody &tool,
                                    double chordTolerance)
{
    std::vector<RetractRun> runs;
    for (std::size_t i = 0; i < path.size();) {
        if (!path[i].retract) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < path.size() && path[j].retract)
            ++j;
        // A run touching either end of the path lacks a point before or after it, so it is kept
        // and not counted.
        if (i > 0 && j < path.size())
            runs.push_back({i, j, {}, false});
        i = j;
    }
    RetractRunCounts counts;
    if (runs.empty())
        return counts;
    // Workers only read path and write only their own entry of runs, so the path must not change
    // until all are done.
    detail::parallelItems(
        runs.size(), nullptr, 1,
        [&](std::size_t r) { shortenRun(path, geometry, tool, chordTolerance, runs[r]); },
        detail::AfterFailure::RunRest);
    std::vector<FinishPathPoint> rebuilt;
    rebuilt.reserve(path.size());
    std::size_t d = 0;
    for (RetractRun &run : runs) {
        if (run.replacement.empty()) {
            ++counts.original;
            continue;
        }
        // Copies the untouched points since the last replaced run. With points 3 to 6 of ten
        // flagged, first is 3 and end is 7; a direct move keeps 0 to 2, adds a copy of 6 and goes
        // on at 7.
        rebuilt.insert(rebuilt.end(), path.begin() + std::ptrdiff_t(d),
                       path.begin() + std::ptrdiff_t(run.first));
        rebuilt.insert(rebuilt.end(), run.replacement.begin(), run.replacement.end());
        d = run.end;
        ++(run.direct ? counts.direct : counts.lowered);
    }
    rebuilt.insert(rebuilt.end(), path.begin() + std::ptrdiff_t(d), path.end());
    path = std::move(rebuilt);
    return counts;
}

} // namespace fouraxis
