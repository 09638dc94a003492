#pragma once

// What the 3D pocket asks of the height-map generator: a part height map of the models, a tool
// height map, and the layered pass points of one region's passes; and the generator the jobs
// use, over the toolpath library's height-map generator.

#include <toolpath/path/MachiningTime.h>
#include <toolpath/path/PathMove.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace cam {

struct PocketScene;

// Lengths in mm and heights in the work frame (upward); angles of ramps in radians.
struct HeightMapSettings
{
    double safeHeight = 0.0;
    double stepDown = 0.0;
    float stepOverPercent = 0.0f;
    double boundaryOffset = 0.0;
    bool useRamping = false;
    double rampDistance = 0.0;
    double rampAngle = 0.0;
    double rampEntryAngle = 0.0;
    double rampHeight = 0.0;
    double topHeight = 0.0;
    double floorHeight = 0.0;
    double heightTolerance = 0.0;
    double toolDiameter = 0.0;
};

// The tool's cutting shape for the tool height map: shape 0 flat, 1 cone to a tip radius,
// 2 ball, 3 tapered ball; angle in degrees.
struct ToolShape
{
    std::int32_t shapeCode = 0;
    double diameter = 0.0;
    double angle = 0.0;
    double axialAllowance = 0.0;
    double baseRadius = 0.0;
    double length = 10.0;
};

// One generator per run; the thread that runs the pocket calls it.
class PocketHeightMap
{
public:
    virtual ~PocketHeightMap() = default;
    // Replaces every setting; the calls below read the ones last set.
    virtual void setSettings(const HeightMapSettings &settings) = 0;
    // The part: the scene's models (indices into it) in its work frame; none without a
    // coordinate node.
    virtual void setPart(const PocketScene &scene, const std::vector<std::size_t> &models) = 0;
    virtual void buildToolHeightMap(const ToolShape &tool) = 0;
    // Turns one region's passes (work frame, made at z 0) into the pass list: directly at the
    // floor for a flat region, level by level from the top height down to the floor otherwise.
    virtual void emitLayerPaths(const std::vector<toolpath::PathMove> &passes, bool finishing,
                                bool flatRegion) = 0;
    // Pass points (x, y, z, flag) of the last emitLayerPaths; a flag above 0.5 marks a point.
    virtual std::vector<toolpath::PassPoint> passList() const = 0;
    // Called between the batches of the generator's own long loops; it may throw to end them.
    virtual void setStopCheck(std::function<void()> check) = 0;
};

// The toolpath library's height-map generator behind the interface.
std::unique_ptr<PocketHeightMap> makePocketHeightMap();

} // namespace cam
