/*
 * Derives a V-bit's carving depth from its geometry and keeps a clearance tool's two step over
 * values in agreement. Unusable geometry is reported as text in the result, with maxDepth left at
 * 0, so callers check ok() first.
 */
#include "VCarveDepth.h"

#include "PathToolWidget.h"

#include <project/Tool.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
} // namespace

VCarveDepth vCarveMaxDepth(const Tool &vbit, bool flatDepthEnabled, double flatDepth)
{
    VCarveDepth out;
    const double angle = vbit.getAngle();
    if (!std::isfinite(angle) || angle <= 0.0 || angle >= 180.0) {
        out.error = QCoreApplication::translate(
            "VCarveDepth", "The V-bit's angle must be greater than 0° and less than 180°.");
        return out;
    }
    // A flat-tipped V-bit carves no deeper than its cone, which starts at the tip's edge.
    const double tip = std::max(0.0, vbit.getTipDiameter());
    const double width = vbit.getDiameter() - tip;
    if (!std::isfinite(width) || width <= 0.0) {
        out.error = QCoreApplication::translate(
            "VCarveDepth", "The V-bit's diameter must be larger than its tip diameter.");
        return out;
    }
    // A 90° bit with a width of 6 gives 3 / tan(45°) = 3 mm; an enabled flat depth of 2 lowers
    // that to 2.
    out.maxDepth = (width * 0.5) / std::tan(angle * 0.5 / 180.0 * kPi);
    if (flatDepthEnabled && out.maxDepth > flatDepth)
        out.maxDepth = flatDepth;
    return out;
}

void setClearanceStepOverMM(Tool &tool, double millimetres)
{
    tool.setStepOverMM(millimetres);
    const double d = PathToolWidget::cuttingDiameter(tool);
    // With a cutting width of 0 the percentage keeps its old value.
    if (d > 0.0)
        tool.setStepOver(millimetres * 100.0 / d);
}
