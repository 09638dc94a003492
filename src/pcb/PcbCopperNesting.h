#pragma once

// The nesting a merge of copper contours found of the rings it gave (the ring right around
// each and where two touch), for the board's split of the same rings to take up instead of
// finding it again. Held by whoever keeps those rings, and handed on beside them.

#include <memory>

namespace pcbregions {
struct RingNesting;
}

// None when the merge found none: the split then finds it itself.
using PcbCopperNesting = std::shared_ptr<const pcbregions::RingNesting>;
