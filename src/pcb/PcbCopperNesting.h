#pragma once

// A side's copper region as one value: its rings and the nesting the merge that made exactly
// these rings found of them (the ring right around each and where two touch), for the board's
// split of the same rings to take up instead of finding it again. The two travel together so
// that no caller hands on the rings without what was found of them.

#include <geometry/ClipTypes.h>

#include <memory>
#include <utility>

namespace pcbregions {
struct RingNesting;
}

// None when the merge found none: the split then finds it itself.
using PcbCopperNesting = std::shared_ptr<const pcbregions::RingNesting>;

struct PcbCopperRegion
{
    PcbCopperRegion() = default;
    // Rings made otherwise than by the merge, whose nesting the split finds itself.
    explicit PcbCopperRegion(Clip::PathsD ofRings) : rings(std::move(ofRings)) {}

    Clip::PathsD rings;
    // Of rings exactly: whoever changes the rings resets it.
    PcbCopperNesting nesting;
};

// One region read by several analyses at once, and kept by the memos that made it: never
// changed once made, so none of them copies it.
using PcbSharedCopper = std::shared_ptr<const PcbCopperRegion>;
