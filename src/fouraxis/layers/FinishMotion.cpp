/*
 * Computes machine targets along a finishing move and checks the finished list of targets for
 * collisions. finishStepCount says how finely to divide a move, nominalMachineTarget gives the
 * rounded machine position at a fraction of it, and runFinishSweepChecks tests each motion between
 * neighbouring targets in parallel, returning one code per target or throwing if an endpoint
 * collides.
 */
#include "internal/FinishMotion.h"

#include "../collision/internal/SweepChecks.h"
#include "../internal/Numbers.h"
#include "../internal/ParallelItems.h"
#include "../internal/Log.h"

#include <platform/Job.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace fouraxis {

using detail::kPi;

// Returns the larger of one step per 2 degrees and the count that holds the deviation within
// tolerance, at least 1. The deviation shrinks with the square of the step count, hence the root.
// Radius 100, turn 0.2, no travel and tolerance 0.01 give 6 and ceil(sqrt(50)) = 8, so 8. The
// tolerance must be above zero.
int finishStepCount(const double start[3], const double end[3], double turn, double tolerance)
{
    const double dt = std::fabs(turn);
    const double nTurn = std::ceil(dt / (kPi / 90));
    const double r = std::max(std::hypot(end[0], end[1]), std::hypot(start[0], start[1]));
    const double c = std::hypot(end[0] - start[0], end[1] - start[1]);
    const double nDev = std::ceil(std::sqrt((r * turn * turn + 2 * c * dt) / (8 * tolerance)));
    return int(std::max({1.0, nTurn, nDev}));
}

MachinePose nominalMachineTarget(const ToolBody &tool, const double start[3], const double end[3],
                                 double a0, double turn, double accumulatedA, double t, bool linear)
{
    const double a = a0 + turn * t;
    double p[3];
    // The ends are copied, not interpolated, so neighbouring moves meet at exactly the same tip.
    if (t <= 0 || t >= 1) {
        for (int k = 0; k < 3; ++k)
            p[k] = t <= 0 ? start[k] : end[k];
    } else if (linear) {
        for (int k = 0; k < 3; ++k)
            p[k] = (1 - t) * start[k] + t * end[k];
    } else {
        const double d0[3] = {std::sin(a0), std::cos(a0), 0};
        const double d1[3] = {std::sin(a0 + turn), std::cos(a0 + turn), 0};
        const double d[3] = {std::sin(a), std::cos(a), 0};
        interpolateToolTip(tool, start, d0, end, d1, d, t, p);
    }
    // Turns the tip by a so that the tool axis lies along machine z; planning z becomes machine x.
    // At 90 degrees, tip (10, 2, 5) gives x = 5, y = -2, z = 10. The reported angle builds on
    // accumulatedA instead of a0, so it can carry full turns.
    return {roundToProgram(p[2]), roundToProgram(std::cos(a) * p[0] - std::sin(a) * p[1]),
            roundToProgram(std::cos(a) * p[1] + std::sin(a) * p[0]),
            roundToProgram((turn * t + accumulatedA) * 57.29577951308232)};
}

static std::string endpointCollision(std::int32_t layer, std::size_t motion, const MachinePose &a,
                                     const MachinePose &b)
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "精刀导出端点碰撞：层 %d，名义运动 %zu，起点 %.5f,%.5f,%.5f,%.5f，终点 "
                  "%.5f,%.5f,%.5f,%.5f",
                  int(layer), motion, a.x, a.y, a.z, a.a, b.x, b.y, b.z, b.a);
    return text;
}

// Entry i of the result belongs to the motion from target i - 1 to target i; entry 0 tests the
// first target against itself. The layer numbers serve only the error text.
std::vector<std::uint8_t> runFinishSweepChecks(const std::vector<MachinePose> &targets,
                                               const std::vector<std::int32_t> &layers,
                                               const FinishSweepCheckContext &context,
                                               JobContext *job)
{
    if (targets.size() != layers.size())
        throw std::invalid_argument("Export target/layer counts differ");
    const std::size_t count = targets.size();
    if (context.continuous.size() < count || context.check.size() < count)
        throw std::invalid_argument("Export target/flag counts differ");
    std::vector<std::uint8_t> codes(count, FinishNotProved);
    if (count == 0)
        return codes;
    std::atomic<std::size_t> done{0};
    detail::parallelItems(count, job, 32, [&](std::size_t i) {
        const MachinePose &from = targets[i == 0 ? 0 : i - 1];
        const MachinePose &to = targets[i];
        SweepCheckResult r;
        std::uint8_t code = FinishNotProved;
        // Without fast mode every motion gets the continuous check. In fast mode unflagged motions
        // are skipped, except that each index divisible by 32 is still sampled.
        if (context.continuous[i] || !context.fast) {
            r = checkSweepClearance(context.geometry, context.tool, from, to, 1024, 0);
            code = r.status == SweepClear ? FinishContinuousClear : FinishNotProved;
        } else if (!context.check[i] && i % 32 != 0) {
            code = FinishNotChecked;
        } else {
            r = checkSweepSampled(context.geometry, context.tool, from, to);
            code = r.status == SweepSampledClear ? FinishSampledClear : FinishNotProved;
        }
        // A collision at an endpoint stops the export with an exception, whereas a sweep that
        // merely could not be shown clear is reported through its code.
        if (r.endpointCollision)
            throw std::runtime_error(endpointCollision(layers[i], i, from, to));
        codes[i] = code;
        const std::size_t finished = ++done;
        if (finished % 50000 == 0 || finished == count) {
            qCInfo(lcFourAxisFinish, "Finish export sweep checks: %zu/%zu blocks", finished, count);
        }
    });
    return codes;
}

} // namespace fouraxis
