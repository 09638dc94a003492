#include "ControlFormat.h"

#include <cstdio>

namespace fenrik::machine::control {

std::string fixedPoint(double value, int decimals)
{
    // Callers check finiteness and range first; the buffer still holds any double.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

std::string fixed6(double value)
{
    return fixedPoint(value, 6);
}

std::string formatCoordinate(double value)
{
    std::string text = fixedPoint(value, 4);
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return text;
}

} // namespace fenrik::machine::control
