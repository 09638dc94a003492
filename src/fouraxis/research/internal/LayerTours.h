#pragma once

#include "PathSegments.h"
#include "../../radial/PlannerRecords.h"
#include "../../radial/internal/SegmentIndex.h"

#include "../../internal/EndpointTour.h"

#include <array>
#include <optional>
#include <vector>

namespace fouraxis::radial {

// The sweep ends of one slice and the lengths of the links between them. Entry
// ((2 i + o) n + j) 2 + o' runs from the end of segment i in variant o (1: reversed) to the
// start of segment j in variant o'; a segment links to itself only when it is alone.
struct Figure9Graph
{
    std::size_t n = 0;
    std::vector<std::array<std::vector<ToolPose>, 2>> variants;
    std::vector<std::optional<float>> lengths; // 4 n^2
    std::optional<float> length(std::size_t i, int o, std::size_t j, int p) const
    {
        return lengths[((2 * i + std::size_t(o)) * n + j) * 2 + std::size_t(p)];
    }
};

Figure9Graph buildFigure9Graph(const SliceLayer &slice, const std::vector<PathSegment> &segments,
                               const PlannerParams &params, const SegmentRefs &obstacles);
// The tour's sweeps joined by their links, planned again, into a circuit that ends where it
// began. Throws std::runtime_error when a link no longer exists.
std::vector<ToolPose> assembleFigure9Circuit(const Figure9Graph &graph,
                                             const detail::EndpointTour &tour,
                                             const SegmentRefs &obstacles,
                                             const PlannerParams &params);
// The slice's sweeps in the order and from the ends of the shortest endpoint tour found: exact
// on small slices within a step budget, greedy beyond. Throws std::runtime_error naming the
// slice when no tour links every sweep.
std::vector<ToolPose> planFigure9Layer(const SliceLayer &slice,
                                       const std::vector<PathSegment> &segments,
                                       const PlannerParams &params);

// Appends the component to the slice path by a cutting-feed link, else a safe transfer; sets
// failed and appends nothing when neither exists.
void appendLayerComponent(std::vector<ToolPose> &path, std::vector<ToolPose> component,
                          const SegmentRefs &obstacles, const PlannerParams &params,
                          const SliceLayer &slice, bool &failed);
std::vector<std::array<std::vector<ToolPose>, 2>>
buildSegmentPoseVariants(const SliceLayer &slice, const std::vector<PathSegment> &segments,
                         const PlannerParams &params);
// The segments contour by contour in the order of their atomic segments, each entered from
// its end nearer the tool; empty, with a note on the error stream, when one cannot be joined.
std::vector<ToolPose> planPath4dLayer(const SliceLayer &slice,
                                      const std::vector<PathSegment> &segments,
                                      const PlannerParams &params);
// By connection_strategy; throws std::runtime_error for an unknown one.
std::vector<ToolPose> connectLayerSegments(const SliceLayer &slice,
                                           const std::vector<PathSegment> &segments,
                                           const PlannerParams &params);

} // namespace fouraxis::radial
