/*
 * Refuses an operation whose tool values are out of range or would make too many passes or layers,
 * and says so in a translated text with the numbers filled in. The record's tools are tried in
 * turn, and the first refusal is returned; an empty text means that none was refused. For a tool,
 * the diameter comes first, then the step-over, the passes across the region, the layers down the
 * depth and at last their product, so that the user reads of the single value at fault before the
 * combination.
 */
#include "internal/OperationBounds.h"

#include <project/PathType.h>
#include <project/Paths.h>
#include <project/Tool.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

constexpr char kBoundsContext[] = "OperationBounds";
// The values go in through one arg() call, which fills all the markers in a single pass. A tool
// name that itself contains "%2" is therefore shown as it is.
constexpr char kDiameterOutOfRange[] = QT_TRANSLATE_NOOP(
    "OperationBounds", "The tool diameter of \"%1\" is %2 mm. It must be between %3 mm and %4 mm.");
constexpr char kStepOverTooSmall[] = QT_TRANSLATE_NOOP(
    "OperationBounds", "The step-over of \"%1\" is %2 mm (%3 % of its cutting diameter). It must "
                       "be at least %4 % of the cutting diameter and at least %5 mm.");
constexpr char kTooManyPasses[] = QT_TRANSLATE_NOOP(
    "OperationBounds", "The step-over of \"%1\" (%2 mm) makes %3 passes across the %4 mm region; "
                       "at most %5 are made. The step-over must be at least %6 mm here.");
constexpr char kTooManyLayers[] = QT_TRANSLATE_NOOP(
    "OperationBounds", "The step-down of \"%1\" (%2 mm) makes %3 layers down the %4 mm depth; at "
                       "most %5 are made. The step-down must be at least %6 mm here.");
constexpr char kTooManyPassesInAll[] = QT_TRANSLATE_NOOP(
    "OperationBounds", "The step-over of \"%1\" (%2 mm) makes %3 passes across the %4 mm region "
                       "on each of its %5 layers, %6 in all; at most %7 are made. Use a larger "
                       "step-over or step-down.");

// Tool types: 3 engraving and 7 tapered ball nose cut sideways with their tip or ball.
constexpr int kEngravingTool = 3;
constexpr int kTaperedBallTool = 7;

QString boundsText(const char *source)
{
    return QCoreApplication::translate(kBoundsContext, source);
}

// Six significant digits: 2.4 gives "2.4", but 1234567 gives "1.23457e+06".
QString boundsNumber(double value)
{
    return QString::number(value, 'g', 6);
}

// Writes whole numbers in full, 1234567 as "1234567", for the counts in the message on all passes,
// where a product can outgrow six digits.
QString boundsCount(double value)
{
    return QString::number(value, 'f', 0);
}

QString boundsToolName(const Tool &tool)
{
    return tool.getToolName().isEmpty() ? QStringLiteral("?") : tool.getToolName();
}

bool usesToolDiameter(int type)
{
    // Laser and knife operations carry no cutter of their own.
    return type != PathType::kLaserImage && type != PathType::kLaserVector &&
           type != PathType::kTangentialCut;
}

// The operations that clear an area pass by pass across it, as the step-over says.
bool clearsArea(int type)
{
    // A type not listed here skips the step-over and pass checks, whereas usesToolDiameter treats
    // an unlisted type as one with a cutter.
    return type == PathType::kPocket2D || type == PathType::kPocket3D ||
           type == PathType::kRelief3D || type == PathType::kRotationRelief ||
           type == PathType::kVCarve;
}

// The diameter the generators step across with, as they read it.
double sidewaysDiameter(const Tool &tool)
{
    // A tapered ball with a corner radius of 1.5 mm steps by a 3 mm diameter, whatever its full
    // diameter is.
    switch (tool.getToolType()) {
    case kEngravingTool:
        return tool.getTipDiameter();
    case kTaperedBallTool:
        return 2.0 * tool.getCornerRadius();
    default:
        return tool.getDiameter();
    }
}

QString toolRefusal(const Paths &record, const Tool &tool, double regionSizeMm)
{
    const int type = record.getType();
    const double diameter = tool.getDiameter();
    // Written so that NaN is refused as well.
    if (usesToolDiameter(type) && !(diameter >= OperationBounds::kMinToolDiameterMm &&
                                    diameter <= OperationBounds::kMaxToolDiameterMm))
        return boundsText(kDiameterOutOfRange)
            .arg(boundsToolName(tool), boundsNumber(diameter),
                 boundsNumber(OperationBounds::kMinToolDiameterMm),
                 boundsNumber(OperationBounds::kMaxToolDiameterMm));
    if (clearsArea(type)) {
        const double cutting = sidewaysDiameter(tool);
        const double percent = tool.getStepOver();
        // A 6 mm cutter at 50 % steps 3 mm. An infinite step passes both minimums, hence the
        // isfinite test.
        const double step = cutting * percent / 100.0;
        // A cutter with no sideways diameter (a sharp V-bit) steps by its other values.
        if (cutting > 0.0 && !(percent >= OperationBounds::kMinStepOverPercent &&
                               step >= OperationBounds::kMinStepOverMm && std::isfinite(step)))
            return boundsText(kStepOverTooSmall)
                .arg(boundsToolName(tool), boundsNumber(step), boundsNumber(percent),
                     boundsNumber(OperationBounds::kMinStepOverPercent),
                     boundsNumber(OperationBounds::kMinStepOverMm));
        // The step has passed its minimum by now. A 300 mm region at 3 mm makes 100 passes; a
        // region size of 0 or less skips this check.
        if (cutting > 0.0 && regionSizeMm > 0.0 &&
            regionSizeMm / step > OperationBounds::kMaxPasses)
            return boundsText(kTooManyPasses)
                .arg(boundsToolName(tool), boundsNumber(step),
                     boundsNumber(std::ceil(regionSizeMm / step)), boundsNumber(regionSizeMm),
                     boundsNumber(OperationBounds::kMaxPasses),
                     boundsNumber(regionSizeMm / OperationBounds::kMaxPasses));
    }
    // The absolute value makes the layer count independent of which depth is the larger.
    const double depth = std::abs(record.depth().getEndDepth() - record.depth().getStartDepth());
    const double stepDown = tool.getStepDown();
    // A step-down of 0, below 0 or NaN is not judged here, and neither is a depth that is not
    // finite.
    if (usesToolDiameter(type) && stepDown > 0.0 && std::isfinite(depth) &&
        depth / stepDown > OperationBounds::kMaxLayers)
        return boundsText(kTooManyLayers)
            .arg(boundsToolName(tool), boundsNumber(stepDown),
                 boundsNumber(std::ceil(depth / stepDown)), boundsNumber(depth),
                 boundsNumber(OperationBounds::kMaxLayers),
                 boundsNumber(depth / OperationBounds::kMaxLayers));
    // Each within its own bound, the passes across and the layers down still multiply.
    if (clearsArea(type) && usesToolDiameter(type) && stepDown > 0.0 && std::isfinite(depth)) {
        const double step = sidewaysDiameter(tool) * tool.getStepOver() / 100.0;
        // A cutter without a sideways diameter has a step of 0 and counts 0 passes, so the product
        // can't refuse it.
        const double across = step > 0.0 && regionSizeMm > 0.0 ? std::ceil(regionSizeMm / step) : 0.0;
        // A depth of 0 still counts as one layer. 10 mm at a step-down of 3 makes 4 layers, and
        // with 100 passes on each, 400 in all.
        const double layers = std::max(1.0, std::ceil(depth / stepDown));
        if (across * layers > OperationBounds::kMaxPassesInAll)
            return boundsText(kTooManyPassesInAll)
                .arg(boundsToolName(tool), boundsNumber(step), boundsCount(across),
                     boundsNumber(regionSizeMm), boundsCount(layers), boundsCount(across * layers),
                     boundsCount(OperationBounds::kMaxPassesInAll));
    }
    return {};
}

} // namespace

QString OperationBounds::refusal(const Paths &record, double regionSizeMm)
{
    // Null entries are skipped, and a record without tools is not refused.
    for (const Tool *tool : record.getTools()) {
        if (!tool)
            continue;
        const QString refused = toolRefusal(record, *tool, regionSizeMm);
        if (!refused.isEmpty())
            return refused;
    }
    return {};
}
