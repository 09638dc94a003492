/*
 * Works out how high a tool must start from its type and shape numbers: clearanceHeight adds two
 * lengths to z, both computed afresh from the parameters, with no state kept.
 */
#include "ToolHeights.h"

#include <algorithm>
#include <cmath>

namespace toolpath {

namespace {

constexpr double kPi = 3.1415926;
constexpr double kMinDivisor = 0.01;

} // namespace

double toolTipHeight(const PathGenParams &params)
{
    const double radius = params.toolRadius;
    switch (params.toolType) {
    case 0:
        return radius;
    case 3: {
        const double slope = std::tan(params.toolHalfAngle * kPi / 180.0);
        if (std::fabs(slope) <= kMinDivisor)
            return 0.0;
        const float rise = params.toolRadius - params.tipRadius;
        // A tip wider than the tool makes rise negative, which max turns into 0 when slope is
        // positive. Radius 3, tip radius 0.5 and 45 degrees give about 2.5.
        return std::max(rise / slope, 0.0);
    }
    case 7: {
        const double corner = params.cornerRadius;
        const double flute = std::max(kMinDivisor, static_cast<double>(params.fluteLength));
        // This equals (radius - corner) / flute, so past the bound below the result is the flute
        // length: 3, 1 and 20 give 0.1, then 20.
        const double slope = (2.0 * radius - 2.0 * corner) / flute * 0.5;
        if (std::fabs(slope) <= kMinDivisor)
            return 0.0;
        return std::max((radius - corner) / slope, 0.0);
    }
    default:
        return 0.0;
    }
}

double toolStepDistance(const PathGenParams &params)
{
    double base = params.toolRadius;
    if (params.toolType == 3)
        base = params.tipRadius;
    else if (params.toolType == 7)
        base = params.cornerRadius;
    return std::max(base * 2.0 * params.stepOver / 100.0, kMinDivisor);
}

double clearanceHeight(const PathGenParams &params, double z)
{
    return z + toolTipHeight(params) + toolStepDistance(params);
}

} // namespace toolpath
