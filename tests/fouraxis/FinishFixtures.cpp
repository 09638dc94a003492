/*
 * Builds a synthetic finish result around a square prism and checks tool motion against a
 * reference collision model. One loop of tips is rotated to a chosen start for each layer and
 * closed by repeating its first pose; the contours use the same layer numbers and heights, so the
 * two fit together. The two audits split each move into small steps and stop at the first contact,
 * one interpolating machine coordinates, the other tip and axis angle.
 */
#include "FinishFixtures.h"

#include "FourAxisFixtures.h"

#include <gcode/reader/GcodeMotionParser.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace fouraxistest {

using fouraxis::FinishPathPoint;
using fouraxis::MachinePose;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A tip position in the XY plane with the unit vector of its outward tool axis; the height is
// added per layer.
struct Tip
{
    double x, y, dx, dy;
};

// Tips around the square, counter-clockwise from the middle of the +x face.
std::vector<Tip> squareLoop(double half, double allowance)
{
    std::vector<Tip> out;
    const double c[4][2] = {{half, half}, {-half, half}, {-half, -half}, {half, -half}};
    const double n[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int side = 0; side < 4; ++side) {
        // Along the face whose normal is n[side], towards corner c[side].
        const double *a = c[(side + 3) % 4];
        const double *b = c[side];
        // Steps of at most 1 mm: half = 6 gives 12 per side and, with 18 per corner, 120 tips in
        // the loop.
        const int steps = int(std::ceil(2 * half));
        // Side 0 starts halfway, at y = 0 for half = 6. The last loop of this function adds the
        // skipped first half, with the same steps / 2, so that no tip is missed or doubled.
        const int from = side == 0 ? steps / 2 : 0;
        for (int i = from; i < steps; ++i) {
            const double t = double(i) / steps;
            out.push_back({a[0] + t * (b[0] - a[0]) + allowance * n[side][0],
                           a[1] + t * (b[1] - a[1]) + allowance * n[side][1], n[side][0],
                           n[side][1]});
        }
        const double a0 = std::atan2(n[side][1], n[side][0]);
        // Covers 0 to 85 degrees past the face normal; the 90-degree tip is the first one of the
        // next side, so adding it here would duplicate it.
        for (int k = 0; k < 18; ++k) {
            const double a1 = a0 + k * 5 * kPi / 180;
            out.push_back({b[0] + allowance * std::cos(a1), b[1] + allowance * std::sin(a1),
                           std::cos(a1), std::sin(a1)});
        }
    }
    const int steps = int(std::ceil(2 * half));
    for (int i = 0; i < steps / 2; ++i) {
        const double t = double(i) / steps;
        out.push_back({half + allowance, -half + t * 2 * half, 1, 0});
    }
    return out;
}

std::string describe(const MachinePose &p)
{
    std::ostringstream s;
    s << "X" << p.x << " Y" << p.y << " Z" << p.z << " A" << p.a;
    return s.str();
}

} // namespace

std::vector<fouraxis::MeshTriangle> squarePrism(double half)
{
    std::vector<fouraxis::MeshTriangle> out;
    const double lo[3] = {-half, -half, -3}, hi[3] = {half, half, 14};
    addBox(out, lo, hi);
    return out;
}

fouraxis::CombinedMds prismFinishMds(double half, double allowance, int layers,
                                     const std::vector<int> &startShift)
{
    fouraxis::CombinedMds mds;
    mds.completed = true;
    mds.sliceAxis = {0, 0, 1};
    const std::vector<Tip> loop = squareLoop(half, allowance);
    for (int k = 0; k < layers; ++k) {
        fouraxis::MdsLayer layer;
        layer.layerIndex = k;
        layer.height = float(0.5 * k);
        // startShift must not be empty, as its size is the divisor. With {0, 7} even layers start
        // at tip 0 and odd ones at tip 7.
        const int shift = startShift[std::size_t(k) % startShift.size()];
        // The inclusive upper bound wraps round to the starting tip and so closes the loop: 120
        // tips give 121 poses.
        for (std::size_t i = 0; i <= loop.size(); ++i) {
            const Tip &t = loop[(i + std::size_t(shift)) % loop.size()];
            fouraxis::MdsPose p;
            p.position = {float(t.x), float(t.y), float(0.5 * k)};
            p.direction = {float(t.dx), float(t.dy), 0};
            layer.poseLoop.push_back(p);
        }
        mds.totalPoseCount += layer.poseLoop.size();
        mds.layers.push_back(std::move(layer));
    }
    return mds;
}

fouraxis::LayerContourMap prismContours(double half, int layers)
{
    fouraxis::LayerContourMap out;
    for (int k = 0; k < layers; ++k) {
        const float z = float(0.5 * k), h = float(half);
        out[k] = {{{h, -h, z}, {h, h, z}, {-h, h, z}, {-h, -h, z}, {h, -h, z}}};
    }
    return out;
}

AuditHit auditMachineMoves(const FclReference &reference, const fouraxis::ToolBody &tool,
                           const std::vector<MachinePose> &targets)
{
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // The first target is paired with itself, which gives d = 0 and n = 1, so a lone target is
        // still checked.
        const MachinePose &a = targets[i == 0 ? 0 : i - 1];
        const MachinePose &b = targets[i];
        const double d = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) +
                                   (b.z - a.z) * (b.z - a.z));
        // The finer demand wins: 1 mm with a 30-degree turn needs 20 steps for distance and 60 for
        // angle, so n is 60. The minimum of 1 keeps the division by n valid.
        const int n =
            std::max({1, int(std::ceil(d / 0.05)), int(std::ceil(std::fabs(b.a - a.a) / 0.5))});
        for (int s = 0; s <= n; ++s) {
            const double t = double(s) / n;
            // A is not wrapped: from 350 to 10 it sweeps back through 340 degrees.
            const MachinePose p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z),
                                a.a + t * (b.a - a.a)};
            if (reference.collides(tool, fouraxis::planningToolPoseFromMachine(p)))
                return {true, i, describe(a) + " -> " + describe(b)};
        }
    }
    return {};
}

AuditHit auditExportList(const FclReference &reference, const fouraxis::ToolBody &tool,
                         const std::vector<FinishPathPoint> &list)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        const FinishPathPoint &a = list[i == 0 ? 0 : i - 1];
        const FinishPathPoint &b = list[i];
        const double t0 = std::atan2(double(a.direction[1]), double(a.direction[0]));
        // remainder folds the difference into -pi to pi: from 170 to -170 degrees, -340 becomes
        // +20.
        const double turn = std::remainder(
            std::atan2(double(b.direction[1]), double(b.direction[0])) - t0, 2 * kPi);
        double d = 0;
        for (int c = 0; c < 3; ++c)
            d += (double(b.position[c]) - a.position[c]) * (double(b.position[c]) - a.position[c]);
        d = std::sqrt(d);
        const int n = std::max(
            {1, int(std::ceil(d / 0.05)), int(std::ceil(std::fabs(turn) * 180 / kPi / 0.5))});
        for (int s = 0; s <= n; ++s) {
            const double t = double(s) / n;
            fouraxis::PlanningToolPose p;
            for (int c = 0; c < 3; ++c)
                p.tip[c] = a.position[c] + t * (double(b.position[c]) - a.position[c]);
            // Rebuilding the axis from its angle keeps it a unit vector throughout the turn; a Z
            // part in the input directions is ignored.
            p.axis[0] = std::cos(t0 + t * turn);
            p.axis[1] = std::sin(t0 + t * turn);
            p.axis[2] = 0;
            if (reference.collides(tool, p)) {
                std::ostringstream text;
                text << "pose " << i << " at (" << p.tip[0] << ", " << p.tip[1] << ", " << p.tip[2]
                     << ")";
                return {true, i, text.str()};
            }
        }
    }
    return {};
}

std::vector<MachinePose> parsedTargets(const std::string &program)
{
    GcodeMotionParser parser;
    std::istringstream in(program);
    parser.parseProgram(in);
    std::vector<MachinePose> out;
    for (const GcodePathPoint &p : parser.points)
        out.push_back({p.x, p.y, p.z, p.a});
    return out;
}

} // namespace fouraxistest
