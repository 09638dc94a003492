#pragma once

#include <QString>

class Paths;

// Bounds on an operation's values that keep the work of its generation finite: the passes,
// rings and layers its tools' step-over and step-down imply over its region and depth are
// counted before anything is generated, at Calculate as at the regeneration of an opened
// project. Values past them would keep the window's thread for minutes or hours.
namespace OperationBounds {

// Any cutter a desktop machine holds; below, the step-over and the reach lose their meaning.
inline constexpr double kMinToolDiameterMm = 0.01;
inline constexpr double kMaxToolDiameterMm = 200.0;
// The step-over as a share of the cutting diameter, and as a length.
inline constexpr double kMinStepOverPercent = 1.0;
inline constexpr double kMinStepOverMm = 0.005;
// Passes across the region (rings or lines) and layers down the depth of one tool.
inline constexpr double kMaxPasses = 50000.0;
inline constexpr double kMaxLayers = 10000.0;
// Passes across the region times layers down, of one tool: the rings of every level, under a
// gigabyte.
inline constexpr double kMaxPassesInAll = 3e6;

// The first value of `record` past its bounds, as a translated sentence naming the value, its
// tool and its allowed range; empty when every value is within. `regionSizeMm` is the larger
// side of the region the operation works on (0 when unknown: the passes are not counted).
QString refusal(const Paths &record, double regionSizeMm);

} // namespace OperationBounds
