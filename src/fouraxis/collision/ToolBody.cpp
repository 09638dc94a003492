/*
 * Rejects an unusable tool by throwing: the cutter's shape is checked first, then the holder
 * against it.
 */
#include "ToolBody.h"

#include <cmath>
#include <stdexcept>

namespace fouraxis {

void validateToolBody(const ToolBody &tool)
{
    tridexel::validateToolShape(tool.shape);
    const double d = tool.holderDiameter;
    const double l = tool.holderLength;
    if (!std::isfinite(d) || !std::isfinite(l) || d < 0 || l < 0 || ((d > 0) != (l > 0)))
        throw std::invalid_argument("Tool holder diameter and length must both be positive "
                                    "finite numbers, or both 0.");
    // Without a holder d is 0 and the shank's width does not matter; equal widths pass.
    if (d > 0 && d < tool.shape.shankDiameter)
        throw std::invalid_argument("Tool holder diameter cannot be less than shank diameter.");
}

} // namespace fouraxis
