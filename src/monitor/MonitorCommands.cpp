#include "MonitorCommands.h"

#include <cmath>

namespace monitor {

namespace {

bool finite(double x, double y)
{
    return std::isfinite(x) && std::isfinite(y);
}

} // namespace

int axisLeavingTravel(const ProgramExtent &extent, const std::array<double, 3> &offset,
                      const std::array<std::optional<AxisRange>, 3> &travel)
{
    for (std::size_t k = 0; k < 3; ++k) {
        const double low = extent.min[k] + offset[k];
        const double high = extent.max[k] + offset[k];
        // Rounding of the reported positions: a thousandth of a millimetre.
        constexpr double slack = 1e-3;
        if (!travel[k] || !std::isfinite(low) || !std::isfinite(high) || low < travel[k]->min - slack
            || high > travel[k]->max + slack)
            return int(k);
    }
    return -1;
}

std::optional<QString> workOriginCommand(double x, double y)
{
    if (!finite(x, y))
        return std::nullopt;
    // G21: the point is read in the units in force, and a console G20 may have left inches.
    return QString::asprintf("G21 G10L2P0X%.3fY%.3f", x, y);
}

std::optional<QString> pathOriginCommand(double x, double y)
{
    if (!finite(x, y))
        return std::nullopt;
    // G21 G90: the machine reads the corner in the units and distance mode in force, which a
    // console G20 or G91 may have changed.
    return QString::asprintf("G21 G90 M496.5 X%.3f Y%.3f", x, y);
}

std::optional<QString> quickMoveCommand(int index)
{
    if (index < 1 || index > 4)
        return std::nullopt;
    return QString::asprintf("M496.%d", index);
}

} // namespace monitor
