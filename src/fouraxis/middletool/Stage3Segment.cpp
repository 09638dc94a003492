#include "Stage3Segment.h"

#include <charconv>
#include <stdexcept>

namespace fouraxis::middletool {

double roundCoordinate(double v)
{
    // The longest fixed text of a double with 6 decimals, sign included, and a terminator.
    char text[318];
    const auto written =
        std::to_chars(text, text + sizeof(text) - 1, v, std::chars_format::fixed, 6);
    if (written.ec != std::errc())
        throw std::runtime_error("Middle coordinate formatting failed");
    double out = 0;
    const auto read = std::from_chars(text, written.ptr, out);
    if (read.ec != std::errc() || read.ptr != written.ptr)
        throw std::runtime_error("Middle coordinate conversion failed");
    return out;
}

std::array<double, 3> &roundPoint(std::array<double, 3> &point)
{
    for (double &c : point)
        c = roundCoordinate(c);
    return point;
}

} // namespace fouraxis::middletool
