#pragma once

#include "StocksimExport.h"
#include "ToolDexelMap.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace stocksim {

// One tool part's revolution profile and the A angles it is wanted at.
struct ToolMapRequest
{
    std::int32_t toolNumber = 0;
    // "cutting_tool", "shank", "stop_collar" or "spindle".
    std::string part;
    // The shank's top height; 0 for the other parts.
    float height = 0;
    std::vector<float> xs; // radii
    std::vector<float> ys; // axial distances from the tip
    std::vector<float> angles;
    int radialSegments = 24;
    float cellSize = 0.1f;
};

// Where the top-side tool maps of a stock build come from: the rasteriser on the calling
// thread, or the preview worker's collision cache once it is there. Called on the build's
// thread only.
class STOCKSIM_EXPORT ToolMapSource
{
public:
    virtual ~ToolMapSource();
    // One map per requested angle, in order, with the tool axis at (0, sin A, cos A) and the
    // requested cell size. False, with out empty, when the cancel flag was seen; failures
    // throw std::runtime_error.
    virtual bool buildMaps(const ToolMapRequest &request, std::vector<ToolDexelMap> &out,
                           const std::atomic<bool> *cancel) = 0;
};

// Rasterises every map on the calling thread: works on any machine, no worker needed.
class STOCKSIM_EXPORT CpuToolMapSource final : public ToolMapSource
{
public:
    bool buildMaps(const ToolMapRequest &request, std::vector<ToolDexelMap> &out,
                   const std::atomic<bool> *cancel) override;
};

} // namespace stocksim
