#pragma once

// What an operation job hands back: its code, the toolpaths of each tool and their estimate.

#include <toolpath/Toolpath.h>
#include <toolpath/fitting/PathGenParams.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace cam {

// The toolpaths of one run by the layer (tool) that made them, first tool 0. Shared because
// the store, the preview meshes and the export read the same immutable values.
using ToolpathLayers = std::map<std::int32_t, std::vector<std::shared_ptr<const toolpath::Toolpath>>>;

struct OperationResult
{
    std::int32_t code = toolpath::kGenerationDone;
    ToolpathLayers passes;
    // The request of every group generated, in generation order.
    std::vector<toolpath::PathGenParams> passParams;
    // Seconds the machine takes for the passes.
    double processingTime = 0.0;

    bool empty() const { return passes.empty(); }
};

} // namespace cam
