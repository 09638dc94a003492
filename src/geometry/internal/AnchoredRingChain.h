#pragma once

#include "ClipTypes.h"
#include "Polyline.h"

namespace Utility {
class ClipperHelper;
}

namespace Utility::Internal {

// State of one anchored ring run: the cut line is the first path of cutInput at every level.
struct AnchoredRingChain
{
    int levelCount = 0;
    const ClipperHelper *clipperHelper = nullptr;
    Clip::PathsD cutInput;
    Polylines rings;
    double offset = 0.0;

    // Runs count levels from paths, the first at distance; each appends one open polyline.
    // Stops early when a level leaves no path to continue from.
    void runAnchoredRingLevels(Clip::PathsD paths, int count, double distance);
};

} // namespace Utility::Internal
