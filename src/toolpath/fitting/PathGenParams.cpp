#include "PathGenParams.h"

namespace toolpath {

void PathGenParams::setDepthsFromHeights(double endHeight, double startHeight, bool raise)
{
    endDepth = static_cast<float>(-endHeight);
    const float start = static_cast<float>(startHeight);
    // A raise only takes a start clearly above the current one, so rounding noise between
    // regions does not move it.
    if (finishing || (raise && start - (-startDepth) > 0.01f))
        startDepth = -start;
}

} // namespace toolpath
