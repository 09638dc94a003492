/*
 * Passes pocket settings, the part's mesh and a tool shape to a single fbvh::FBVH generator and
 * reads the finished passes back from it. The generator holds the state between calls, so
 * settings, mesh and tool map have to be in place before paths are emitted, and passList() comes
 * last.
 */
#include "Pocket3DHeightMap.h"

#include <preview/PartMeshBvh.h>
#include <toolpath/heightmap/FBVH.h>

#include <cmath>

namespace workarea {

Pocket3DHeightMap::Pocket3DHeightMap() : generator(std::make_unique<fbvh::FBVH>()) {}

Pocket3DHeightMap::~Pocket3DHeightMap() = default;

void Pocket3DHeightMap::setSettings(const slicer::HeightMapSettings &s)
{
    fbvh::FBVH &g = *generator;
    g.safeHeight = static_cast<float>(s.safeHeight);
    g.stepDown = static_cast<float>(s.stepDown);
    // The step-over is a share of the tool diameter: 40 percent of 6 gives 2.4. If either value is
    // zero or negative, the generator keeps the step-over it already had.
    if (s.stepOverPercent > 0.0f && s.toolDiameter > 0.0)
        g.stepOver = static_cast<float>(s.toolDiameter * s.stepOverPercent / 100.0);
    g.boundaryOffset = static_cast<float>(s.boundaryOffset);
    g.rampEnabled = s.useRamping;
    g.rampLength = static_cast<float>(s.rampDistance);
    g.rampAngle = static_cast<float>(s.rampAngle);
    g.stepRampAngle = static_cast<float>(s.rampEntryAngle);
    g.rampHeight = static_cast<float>(s.rampHeight);
    g.topZ = static_cast<float>(s.topHeight);
    g.bottomZ = static_cast<float>(s.floorHeight);
    g.zTolerance = static_cast<float>(s.heightTolerance);
    g.toolDiameter = static_cast<float>(s.toolDiameter);
}

void Pocket3DHeightMap::setPartMesh(Scene *scene, const std::vector<Mesh *> &modelMeshes)
{
    // Without a scene there is no mesh to take, so the one held from an earlier call is released
    // instead of being used again.
    if (!scene) {
        generator->releaseBvh();
        return;
    }
    preview::setPartMesh(*generator, *scene, modelMeshes);
}

void Pocket3DHeightMap::buildToolHeightMap(const slicer::ToolShape &tool)
{
    const auto width = static_cast<float>(tool.diameter);
    float taperHeight = static_cast<float>(tool.length);
    if (tool.shapeCode == fbvh::TaperedBallEnd) {
        // The taper runs from the ball to the full radius at the tool's half angle.
        const double half = tool.angle * 3.14159265358979 / 180.0;
        const double run = tool.diameter / 2.0 - tool.baseRadius;
        // With diameter 6, ball radius 1 and angle 45, run is 2 and the height 2 / tan(45°) = 2.
        // The test avoids dividing by zero and gives 0 when the ball is as wide as the tool.
        taperHeight = half > 0.0 && run > 0.0 ? float(run / std::tan(half)) : 0.0f;
    }
    generator->buildKnifeMap(width, width, static_cast<float>(tool.angle),
                             static_cast<float>(tool.axialAllowance), tool.shapeCode,
                             static_cast<float>(tool.baseRadius), taperHeight);
}

// The last argument has no name because it is not used; the others go to the generator unchanged.
void Pocket3DHeightMap::emitLayerPaths(const std::vector<toolpath::PathMove> &passes,
                                       bool finishing, bool flatRegion, std::int32_t)
{
    // A finishing pass follows the surface once; roughing steps down from the top.
    generator->emitLayerPaths(passes, finishing, flatRegion);
}

std::vector<toolpath::PassPoint> Pocket3DHeightMap::passList() const
{
    return generator->passList();
}

} // namespace workarea
