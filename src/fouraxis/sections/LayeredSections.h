#pragma once

#include "../radial/PlannerMesh.h"
#include "SectionLoops.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

class JobContext;

namespace fouraxis {

// Closed outlines per layer (0 the lowest plane), in the mesh's coordinates; a layer without
// any has no entry. Every outline runs counter-clockwise seen along the slicing direction and
// repeats its first point.
using LayerContourMap = std::map<std::int32_t, std::vector<SectionLoop>>;
// A layer's raw intersection segments, each a two-point polyline in mesh coordinates.
using LayerSegmentMap = std::map<std::int32_t, std::vector<SectionLoop>>;

struct SectionGraphDefects
{
    std::uint64_t openEnds = 0;   // vertices of total degree 1
    std::uint64_t unbalanced = 0; // vertices whose in and out degrees differ
    float openRatio = 0;          // openEnds / max(1, 2 x edges)
    float unbalancedRatio = 0;    // unbalanced / max(1, vertices)
};

SectionGraphDefects measureSectionGraph(const std::vector<SectionPoint> &vertices,
                                        const std::vector<SectionEdge> &edges);

bool needsSlabFallback(const SectionGraphDefects &defects, bool allowed);

// Cuts the mesh with planes perpendicular to direction (any non-zero length), layerStep apart
// from one step above its lowest point plus firstLayerOffset, on the calling thread's OpenMP
// team. Cut points within weldTolerance are welded and each layer's loops united, so holes
// inside one loop are filled. Broken sections (open ends) are bridged and force-closed unless
// allowSlabFallback is set, which replaces them by a raster outline that never cuts into
// material: collision profiles want that. rawSegments, when given, is cleared and filled.
// Throws std::invalid_argument for a zero or non-finite direction or more than a million
// layers. With a job, each layer asks for its Stop first (JobCancelled) and the job hears
// the layers done.
LayerContourMap sliceMeshLayers(const std::vector<MeshTriangle> &triangles,
                                const std::array<float, 3> &direction, float layerStep,
                                float weldTolerance, LayerSegmentMap *rawSegments = nullptr,
                                bool allowSlabFallback = false, float firstLayerOffset = 0,
                                JobContext *job = nullptr);

} // namespace fouraxis
