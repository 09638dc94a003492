#include "internal/ToolReach.h"

#include <project/PathType.h>
#include <project/Paths.h>
#include <project/Tool.h>
#include <toolpath/fitting/PathGenParams.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

constexpr char kReachContext[] = "ToolReach";
constexpr char kDrillMills[] = QT_TRANSLATE_NOOP(
    "ToolReach", "\"%1\" is a drill: it cuts straight down only and breaks when it is moved "
                 "sideways. Choose a milling tool for this operation.");
constexpr char kFluteTooShort[] = QT_TRANSLATE_NOOP(
    "ToolReach", "The cut goes %1 mm deep, but the flutes of \"%2\" are only %3 mm long: above "
                 "them its shank would rub the material. Choose a tool whose flutes are longer "
                 "than %1 mm, or cut less deep.");

QString reachText(const char *source)
{
    return QCoreApplication::translate(kReachContext, source);
}

QString reachNumber(double value)
{
    return QString::number(value, 'g', 6);
}

QString reachToolName(const Tool &tool)
{
    return tool.getToolName().isEmpty() ? QStringLiteral("?") : tool.getToolName();
}

// Laser and knife operations carry no cutter of their own.
bool hasCutter(int type)
{
    return type != PathType::kLaserImage && type != PathType::kLaserVector &&
           type != PathType::kTangentialCut;
}

bool drills(int type)
{
    return type == PathType::kDrill2D || type == PathType::kDrill3D;
}

// The operations that mill from the start to the end depth, with the flutes along the wall. A
// V-tool and a V-carve hold their V-bit to its flutes themselves; the rotary kinds cut towards
// an axis; a drilling pecks its chips out of the hole.
bool millsItsDepth(int type)
{
    return type != PathType::kVTool && type != PathType::kVCarve &&
           type != PathType::kRotationRelief && type != PathType::kRotation4D && !drills(type);
}

bool cutsObjects(int type)
{
    return type == PathType::kRelief3D || type == PathType::kPocket3D ||
           type == PathType::kContour3D;
}

} // namespace

QString ToolReach::refusal(const Paths &record, std::optional<double> objectsDepth)
{
    const int type = record.getType();
    if (!hasCutter(type))
        return {};
    // A chamfer's end depth is its own height below the edge it starts at.
    const bool chamfer = type == PathType::kChamfer2D || type == PathType::kChamfer3D;
    double depth = chamfer ? record.depth().getEndDepth()
                           : std::abs(record.depth().getEndDepth() - record.depth().getStartDepth());
    if (cutsObjects(type) && objectsDepth && std::isfinite(*objectsDepth))
        depth = std::min(depth, std::max(0.0, *objectsDepth));
    for (const Tool *tool : record.getTools()) {
        if (!tool)
            continue;
        if (tool->getToolType() == toolpath::kDrillToolType && !drills(type))
            return reachText(kDrillMills).arg(reachToolName(*tool));
        const double flute = tool->getFluteLength();
        // A tool that gives no flute length is not measured.
        if (millsItsDepth(type) && std::isfinite(flute) && flute > 0.0 && std::isfinite(depth) &&
            depth > flute + 1e-9)
            return reachText(kFluteTooShort)
                .arg(reachNumber(depth), reachToolName(*tool), reachNumber(flute));
    }
    return {};
}
