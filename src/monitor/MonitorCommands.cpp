#include "MonitorCommands.h"

#include <cmath>

namespace monitor {

namespace {

bool finite(double x, double y)
{
    return std::isfinite(x) && std::isfinite(y);
}

} // namespace

std::optional<QString> workOriginCommand(double x, double y)
{
    if (!finite(x, y))
        return std::nullopt;
    return QString::asprintf("G10L2P0X%.3fY%.3f", x, y);
}

std::optional<QString> pathOriginCommand(double x, double y)
{
    if (!finite(x, y))
        return std::nullopt;
    return QString::asprintf("M496.5 X%f Y%f", x, y);
}

std::optional<QString> quickMoveCommand(int index)
{
    if (index < 1 || index > 4)
        return std::nullopt;
    return QString::asprintf("M496.%d", index);
}

} // namespace monitor
