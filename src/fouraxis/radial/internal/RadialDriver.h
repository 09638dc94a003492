#pragma once

#include "../PlannerMesh.h"
#include "../PlannerRecords.h"
#include "RadialCoverage.h"
#include "SegmentIndex.h"

#include <cstddef>
#include <ostream>
#include <vector>

class JobContext;

namespace fouraxis {
struct MeshCollisionGeometry;
}

namespace fouraxis::radial {

struct SliceLayer;

// Finishing paths the driver plans beside its roughing when a caller brings them (the
// research library's radial finishing layers; the job's rough stage roughs only): one path
// per slice planned before the roughing, joined on after it, their entries fed through the
// roughing's allowance.
class RadialFinishingLayers
{
public:
    virtual ~RadialFinishingLayers() = default;
    virtual std::vector<std::vector<ToolPose>>
    plan(std::vector<SliceLayer> &slices, const PlannerParams &params,
         std::vector<LayerStats> &stats, const SegmentIndex &index, JobContext *job,
         std::ostream *log, const MeshCollisionGeometry &mesh) const = 0;
    virtual void append(PlannerResult &result, std::vector<std::vector<ToolPose>> layerPaths,
                        const PlannerParams &params, const SegmentRefs &modelSegments,
                        const SegmentIndex &index, float envelopeRadius,
                        std::size_t &previousSlice, bool &appended,
                        const MeshCollisionGeometry &mesh) const = 0;
    virtual void feedEntries(std::vector<ToolPose> &poses, float depth) const = 0;
};

using RadialCoveragePlanner = RadialRoughingResult (*)(
    const std::vector<SliceLayer> &slices, const std::vector<SliceLayer> &collisionSlices,
    const PlannerMesh &mesh, const PlannerParams &roughing, float stockRadius, JobContext *job);

// What the driver plans besides the program's axial roughing.
struct RadialDriverForm
{
    // None: roughing only, from slices at layer height.
    const RadialFinishingLayers *finishing = nullptr;
    // The research copy of the axial coverage, with the closed loops' research form; none:
    // the program's planRadialCoverage.
    RadialCoveragePlanner researchCoverage = nullptr;
};

// The radial planner from the part's mesh to its poses in the given form (planRadialRoughing
// is the program's form).
PlannerResult planRadial(const PlannerParams &params, const PlannerMesh &mesh,
                         const RadialDriverForm &form, JobContext *job, std::ostream *log);

} // namespace fouraxis::radial
