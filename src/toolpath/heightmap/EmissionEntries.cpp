#include "FBVH.h"

#include <simulation/bvh/Bvh.h>

#include <cmath>
#include <utility>

namespace fbvh {

namespace {

// The knife map arguments of a rest tool: the shape, its angle, tip radius and taper height.
struct RestKnifeShape
{
    std::int32_t profile = FlatEnd;
    float angle = 0.0f;
    float tipRadius = 0.0f;
    float taperHeight = 10.0f; // not read by the shapes that get it
};

RestKnifeShape restKnifeShape(const toolpath::PathGenParams &params)
{
    RestKnifeShape shape;
    shape.angle = params.toolAngle;
    switch (params.toolType) {
    case 0:
        shape.profile = BallEnd;
        shape.tipRadius = params.tipRadius;
        break;
    case 3:
        shape.profile = ConeWithFlatTip;
        shape.tipRadius = params.tipRadius;
        break;
    case 7: {
        shape.profile = TaperedBallEnd;
        shape.tipRadius = params.tipRadius;
        // The taper runs from the ball to the full radius at the tool's half angle.
        const double half = double(params.toolHalfAngle) * 3.14159265358979 / 180.0;
        const double run = double(params.toolRadius) - params.tipRadius;
        shape.taperHeight = half > 0.0 && run > 0.0 ? float(run / std::tan(half)) : 0.0f;
        break;
    }
    default:
        break;
    }
    return shape;
}

} // namespace

void FBVH::emitLayerPaths(const std::vector<gcode::PathMove> &points, bool singlePass,
                          bool fixedDepth)
{
    std::vector<glm::vec4> passes;
    if (fixedDepth) {
        passes = emitFixedDepthPasses(points, singlePass);
    } else {
        requireProjectedSettings(!singlePass);
        auto dropped = dropOntoPartThinned(splitCutRuns(points));
        if (checkStop)
            checkStop();
        passes = emitProjectedLayerPasses(std::move(dropped), singlePass);
    }
    pathPoints = std::move(passes);
}

void FBVH::emitPaths(const std::vector<gcode::PathMove> &points,
                     const std::vector<glm::dvec2> &contour,
                     const std::vector<std::vector<glm::dvec2>> &segmentLists, bool singlePass,
                     bool fixedDepth, bool segmentPairs)
{
    std::vector<glm::vec4> passes;
    if (fixedDepth) {
        passes = emitFixedDepthPasses(points, singlePass);
    } else {
        requireProjectedSettings(!singlePass);
        auto dropped = dropOntoPart(resampleContours(contour, segmentLists, segmentPairs));
        if (checkStop)
            checkStop();
        auto refined = refineAcrossDrops(std::move(dropped));
        if (checkStop)
            checkStop();
        passes = emitProjectedPasses(std::move(refined), singlePass, segmentPairs);
    }
    pathPoints = std::move(passes);
}

void FBVH::emitRestPaths(const toolpath::PathGenParams &params,
                         const std::shared_ptr<simulation::BVHImp::BVH> &residualStock,
                         const std::vector<gcode::PathMove> &points,
                         const std::vector<glm::dvec2> &contour,
                         const std::vector<std::vector<glm::dvec2>> &segmentLists,
                         bool singlePass, bool fixedDepth, bool segmentPairs)
{
    if (fixedDepth) {
        pathPoints = emitFixedDepthPasses(points, singlePass);
        return;
    }
    requireProjectedSettings(!singlePass);
    // Refined with the knife the part is dropped with; the stock is then dropped at the same
    // points, so each point keeps its stock height beside it.
    auto overPart = refineAcrossDrops(
        dropOntoPart(resampleContours(contour, segmentLists, segmentPairs)));
    const auto &polylines = overPart;

    const RestKnifeShape shape = restKnifeShape(params);
    const float width = 2.0f * params.toolRadius;
    buildKnifeMap(width, width, shape.angle, params.axialAllowance, shape.profile,
                  shape.tipRadius, shape.taperHeight);
    std::vector<std::vector<glm::vec3>> overStock;
    if (!residualStock) {
        overStock = dropOntoPart(polylines);
    } else {
        // The part's hierarchy is only lent out for the stock drop and always comes back.
        std::shared_ptr<simulation::BVHImp::BVH> part = std::move(bvh);
        bvh = residualStock;
        try {
            overStock = dropOntoPart(polylines);
        } catch (...) {
            bvh = std::move(part);
            throw;
        }
        bvh = std::move(part);
    }
    pathPoints = emitRestProjectedPasses(std::move(overPart), std::move(overStock), singlePass,
                                         segmentPairs);
}

} // namespace fbvh
