#pragma once

#include "opencl/ClRuntime.h"

#include <memory>

namespace simulation::BVHImp {

// The device side of one BVH: its runtime (device, context, queue), the built program and the
// four arrays uploaded once. Owners release on every path.
struct BvhOpenClState
{
    std::unique_ptr<ClRuntime> runtime;
    ClProgram program;
    ClBuffer nodes;
    ClBuffer triangles;
    ClBuffer indices;
    ClBuffer bounds;
    // Set-up was tried (it is not retried after a failure) and whether it succeeded.
    bool tried = false;
    bool ready = false;
};

} // namespace simulation::BVHImp
