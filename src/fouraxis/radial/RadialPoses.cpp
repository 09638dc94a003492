/*
 * Makes tool poses for radial moves about the Z axis and strings them into sampled moves. A pose
 * holds its angle twice: wrapped into one turn, which sets the direction, and unwrapped, so that a
 * move can cross the zero angle or run past a full turn without a jump. The append functions work
 * from a start pose, which they leave out of the list, and split the move so that neither the
 * distance nor the turn between two samples grows too large. The interpolation supplies the
 * samples, and the step count is bounded before it becomes an integer.
 */
#include "internal/RadialPoses.h"

#include "internal/CoverageGrid.h"
#include "internal/SliceLayers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace fouraxis::radial {

// The negated test also catches NaN, which fails every comparison. Zero or negative input gives a
// count of zero or less, so the callers below raise it to at least 1.
int boundedStepCount(float value)
{
    // A million steps is far beyond any sane move; past it the input is broken.
    if (!(value <= 1e6f))
        throw std::runtime_error("Motion needs more than a million samples");
    return int(std::ceil(value));
}

float wrapAngle(float a)
{
    float r = std::fmod(a, kTwoPi);
    if (r < 0.0f)
        r += kTwoPi;
    return r;
}

// Returns the turn of angle that lies within half a turn of reference. For angle 0.1 and reference
// 6.2 the forward difference c is about 0.183, so the result is about 6.383, not a jump back to
// 0.1.
float unwrapAngleNear(float angle, float reference)
{
    float b = std::fmod(reference, kTwoPi);
    if (b < 0.0f)
        b += kTwoPi;
    float c = std::fmod(angle - b, kTwoPi);
    if (c < 0.0f)
        c += kTwoPi;
    return reference + (c > kPiF ? c - kTwoPi : c);
}

float angularDistance(float a, float b)
{
    float c = std::fmod(b - a, kTwoPi);
    if (c < 0.0f)
        c += kTwoPi;
    return c > kPiF ? std::fabs(c - kTwoPi) : c;
}

ToolPose radialGridPose(const std::vector<SliceLayer> &slices, const CoverageGrid &grid,
                        std::int32_t row, std::int32_t column, float radius, float referenceAngle,
                        std::int32_t radialLayer)
{
    const std::int32_t c = cyclicIndex(column, grid.columns);
    const float a = wrapAngle(float(c) * kTwoPi / float(grid.columns) + grid.phase);
    const SliceLayer &slice = slices.at(std::size_t(row));
    ToolPose p;
    p.layer = slice.index;
    p.radial_layer = radialLayer;
    p.motion = MotionKind::Cut;
    p.path_kind = PathKind::Roughing;
    p.cl = {radius * std::cos(a), radius * std::sin(a), slice.height};
    p.cc = p.cl;
    p.dir = {std::cos(a), std::sin(a), 0.0f};
    p.angle = a;
    p.angle_unwrapped = unwrapAngleNear(a, referenceAngle);
    p.closing_link = 0;
    return p;
}

// The layer and path kind come from b, so samples belong to the move's target. Positions blend
// along the straight chord while the angle blends on its own.
ToolPose interpolatePoses(const ToolPose &a, const ToolPose &b, float f, MotionKind motion)
{
    const float g = 1.0f - f;
    ToolPose p;
    p.layer = b.layer;
    p.radial_layer = b.radial_layer;
    p.path_kind = b.path_kind;
    p.motion = motion;
    p.closing_link = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        p.cc[i] = g * a.cc[i] + f * b.cc[i];
        p.cl[i] = g * a.cl[i] + f * b.cl[i];
    }
    // Equal angles are passed on as they are, because the weighted sum could round to a slightly
    // different value.
    p.angle_unwrapped = a.angle_unwrapped == b.angle_unwrapped
                            ? a.angle_unwrapped
                            : g * a.angle_unwrapped + f * b.angle_unwrapped;
    p.angle = wrapAngle(p.angle_unwrapped);
    p.dir = {std::cos(p.angle), std::sin(p.angle), 0.0f};
    return p;
}

void appendSampledMotion(std::vector<ToolPose> &poses, const ToolPose &a, const ToolPose &b,
                         const PlannerParams &params)
{
    // Two poses on the same radius layer are joined round the axis; others, negative layers
    // included, along a straight line.
    const bool cylindrical = a.radial_layer >= 0 && a.radial_layer == b.radial_layer;
    const float rA = std::hypot(a.cl[0], a.cl[1]);
    const float rB = std::hypot(b.cl[0], b.cl[1]);
    const float dA = std::fabs(b.angle_unwrapped - a.angle_unwrapped);
    const float dz = b.cl[2] - a.cl[2];
    float length;
    if (cylindrical) {
        const float arc = (rA + rB) / 2.0f * dA;
        length = std::sqrt((rB - rA) * (rB - rA) + dz * dz + arc * arc);
    } else {
        const float dx = b.cl[0] - a.cl[0], dy = b.cl[1] - a.cl[1];
        length = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    // With both radii 10, a turn of 0.5 rad and 1 mm spacing, the arc is 5 mm: 5 / 0.999 gives 6
    // steps, and so does the five-degree limit (5.73 rounded up).
    const int n = std::max(
        {1,
         boundedStepCount(length / std::max(0.001f, 0.999f * params.roughing_segment_spacing_mm)),
         boundedStepCount(dA / kFiveDegrees)});
    for (int i = 1; i <= n; ++i) {
        const float f = float(i) / float(n);
        ToolPose p = interpolatePoses(a, b, f, MotionKind::Cut);
        p.path_kind = PathKind::Roughing;
        if (cylindrical) {
            // A chord between two points on a cylinder would dip towards the axis, so the blended
            // position is replaced by one at the blended radius.
            const float rho = f * rB + (1.0f - f) * rA;
            p.cl[0] = p.cc[0] = rho * std::cos(p.angle_unwrapped);
            p.cl[1] = p.cc[1] = rho * std::sin(p.angle_unwrapped);
            p.cl[2] = p.cc[2] = f * b.cl[2] + (1.0f - f) * a.cl[2];
        }
        poses.push_back(p);
    }
}

void appendLinearMotion(std::vector<ToolPose> &poses, const ToolPose &a, const ToolPose &b,
                        MotionKind motion, const PlannerParams &params, bool includeEnd)
{
    float step = params.atomic_spacing_mm;
    // Moves that don't cut need no fine sampling, so their step is at least 1 mm.
    if (motion != MotionKind::Cut)
        step = std::max(step, 1.0f);
    const float dx = b.cl[0] - a.cl[0], dy = b.cl[1] - a.cl[1], dz = b.cl[2] - a.cl[2];
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    const int n = std::max(
        {1, boundedStepCount(length / step),
         boundedStepCount(std::fabs(b.angle_unwrapped - a.angle_unwrapped) / kFiveDegrees)});
    // Without the end, a move short enough for one step adds nothing.
    const int last = includeEnd ? n : n - 1;
    for (int i = 1; i <= last; ++i)
        poses.push_back(interpolatePoses(a, b, float(i) / float(n), motion));
}

void appendPoseIfMoved(std::vector<ToolPose> &poses, const ToolPose &b, const PlannerParams &params)
{
    if (poses.empty()) {
        poses.push_back(b);
        return;
    }
    const ToolPose &last = poses.back();
    const float dx = b.cl[0] - last.cl[0], dy = b.cl[1] - last.cl[1], dz = b.cl[2] - last.cl[2];
    if (dx * dx + dy * dy + dz * dz > 1e-12f) {
        // A copy is needed: push_back inside the call may reallocate the list and leave last
        // dangling.
        const ToolPose from = last;
        appendSampledMotion(poses, from, b, params);
    }
}

} // namespace fouraxis::radial
