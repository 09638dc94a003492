#include "FBVH.h"

#include <compute/bvh/Bvh.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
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

// The stretches of the polylines over the part where the tool over the stock stands higher,
// each with its neighbour on either side: the tool comes into the material left from where
// it was cut already.
std::vector<std::vector<glm::vec3>>
stretchesWithStockLeft(const std::vector<std::vector<glm::vec3>> &overPart,
                       const std::vector<std::vector<glm::vec3>> &overStock)
{
    std::vector<std::vector<glm::vec3>> out;
    for (std::size_t i = 0; i < overPart.size(); ++i) {
        const std::vector<glm::vec3> &line = overPart[i];
        const std::size_t n = line.size();
        const auto left = [&](std::size_t j) {
            return i < overStock.size() && j < overStock[i].size() &&
                   overStock[i][j].z > line[j].z;
        };
        std::size_t j = 0;
        while (j < n) {
            if (!left(j)) {
                ++j;
                continue;
            }
            std::size_t end = j;
            while (end + 1 < n && left(end + 1))
                ++end;
            const std::size_t from = j > 0 ? j - 1 : j;
            const std::size_t to = std::min(n - 1, end + 1);
            out.emplace_back(line.begin() + std::ptrdiff_t(from),
                             line.begin() + std::ptrdiff_t(to) + 1);
            j = end + 1;
        }
    }
    return out;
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
    // A bull nose as what it is: as a flat end it stood higher on the stock's slopes than on
    // the part's, and every slope looked like material left.
    if (params.toolType == toolpath::kBullNoseToolType)
        buildBullNoseKnifeMap(width, params.cornerRadius, params.axialAllowance);
    else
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
        // What the simulation's cells miss of a surface cut smooth is no material left.
        for (auto &line : overStock)
            for (glm::vec3 &p : line)
                p.z -= kRestLeft;
        if (singlePass)
            overPart = stretchesWithStockLeft(overPart, overStock);
    }
    pathPoints = emitRestProjectedPasses(std::move(overPart), std::move(overStock), singlePass,
                                         segmentPairs);
}

} // namespace fbvh
