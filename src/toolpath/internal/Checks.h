#pragma once

// Entry checks shared by the generators.

#include "../ToolpathError.h"

#include <cmath>
#include <string>

namespace toolpath::internal {

// Throws ToolpathError "<operation>: <name> is not a finite number" for a NaN or an infinity.
inline void requireFinite(double value, const char *operation, const char *name)
{
    if (!std::isfinite(value))
        throw ToolpathError(std::string(operation) + ": " + name + " is not a finite number");
}

} // namespace toolpath::internal
