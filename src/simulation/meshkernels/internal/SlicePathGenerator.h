#pragma once

#include "../KernelRecords.h"
#include "LayerPaths.h"

#include <geometry/mesh/MeshSlicer.h>
#include <geometry/mesh/PlaneSlicing.h>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <map>
#include <memory>
#include <vector>

class JobContext;

namespace simulation {

struct TriangleGrid;

// The cutter the layer paths are made for. Callers fill it from the operation's parameters:
// radius = toolRadius, type = toolType (0 and 4 ball, 1 flat, 2 and 3 taper), halfAngle =
// the tool's half angle in radians.
struct LayerTool
{
    float radius = 1.0f;
    int type = 1;
    float halfAngle = 0.0f;
};

// One entry of the footprint of a flat cutter: offsets from the cutter's lower-left cell and
// the height above the layer at which a surface collides there (10000 outside the disc).
struct FootprintCell
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Per layer (0 = the topmost plane), one point list per tool-centre contour.
using LayerPointMap = std::map<int, std::vector<std::vector<glm::vec3>>>;

// Tool-centre contours of each slicing layer of a part: fitted to a height map of the meshes
// (heightMapLayerPaths) or refined against the real triangles near each sample by bisection on
// the OpenCL device (refinedLayerPaths, refinePaths). Device work falls back to the kernels'
// host twins, with one log line, when no device is usable or one fails. Holds the per-plane
// triangles of the last slicing; one generator per thread. The job context, where given, is
// asked for cancellation per layer (JobCancelled leaves the generator as it was before the
// layer).
class SlicePathGenerator
{
public:
    SlicePathGenerator();
    ~SlicePathGenerator();
    SlicePathGenerator(const SlicePathGenerator &) = delete;
    SlicePathGenerator &operator=(const SlicePathGenerator &) = delete;

    // For every mesh with triangles, in list order: a height map of all meshes on a 0.05 grid
    // over this mesh's box, its 1 mm layers, and their compensated contours pushed out until a
    // flat cutter clears material above the layer. A later mesh replaces the layers of an
    // earlier one with the same index. Throws GeometryError for a grid too large to allocate.
    LayerPointMap heightMapLayerPaths(const std::vector<SliceMesh> &meshes, const LayerTool &tool,
                                      JobContext *context = nullptr);

    // m x m entries, m = 1 + trunc(2R / s), rows along y: (j s - R, i s - R, 0) inside the disc
    // of radius R, z 10000 outside.
    static std::vector<FootprintCell> flatToolFootprint(const LayerTool &tool, float cellSize);

    // Compensates one layer's paths by R and moves each sample along its normal by bisection
    // until the footprint clears the heights (z of the layer plus the footprint's z).
    static std::vector<LayerPath>
    fitPathsToHeightMap(std::vector<LayerPath> paths, const LayerTool &tool, glm::vec2 origin,
                        float cellSize, const std::vector<float> &heights, int cols, int rows,
                        const std::vector<FootprintCell> &footprint, int n);

    // For every mesh with triangles: the outer shell of the whole list sliced in 0.5 mm
    // layers, each layer's compensated contours resampled and refined against the triangles of
    // the layer and the three above it. Layers without contours keep an empty entry.
    LayerPointMap refinedLayerPaths(const std::vector<SliceMesh> &meshes, const LayerTool &tool,
                                    JobContext *context = nullptr);

    // The same for one layer's paths against the stored plane triangles within 1.5 above it.
    std::vector<LayerPath> refinePaths(const std::vector<LayerPath> &paths, const LayerTool &tool);

    // The older refinement of one compensated path: the triangles near each batch (its box
    // grown by 3R + 2 on x, y and z) are picked from the whole list by intersect_aabb, calc
    // gives every closest point, and the cutter is tested on the host against the nearest
    // triangle only (the device refinement tests every near triangle). Both kernels run on the
    // device when one is usable, else on their host twins (a failing device is logged once).
    std::vector<glm::vec3> refinePathHostChecked(const LayerPath &path,
                                                 const std::vector<Triangle_CL> &triangles,
                                                 const LayerTool &tool) const;

    // The distinct stored plane triangles whose z range meets [low, high].
    std::vector<Triangle_CL> trianglesInZBand(float low, float high) const;

    // The per-plane triangles of the last slicing, topmost plane first.
    const std::vector<std::vector<SliceTriangle>> &planeTriangles() const
    {
        return m_planeTriangles;
    }
    void setPlaneTriangles(std::vector<std::vector<SliceTriangle>> planes)
    {
        m_planeTriangles = std::move(planes);
    }

    // The host cutter tests (thresholds in double precision): does a cutter with its tip at
    // height z and its axis through k touch the surface point q?
    static bool checkKniefIntersect(const glm::vec3 &k, const glm::vec3 &q, float z,
                                    const LayerTool &tool);
    static bool checkBallKniefIntersect(const glm::vec3 &k, const glm::vec3 &q, float z,
                                        const LayerTool &tool);
    static bool checkFlatKniefIntersect(const glm::vec3 &k, const glm::vec3 &q, float z,
                                        const LayerTool &tool);
    static bool checkTraperKniefIntersect(const glm::vec3 &k, const glm::vec3 &q, float z,
                                          const LayerTool &tool);

    // Samples per device batch.
    static constexpr std::size_t kBatchCapacity = 200;
    // Spacing of the samples along a compensated contour.
    static constexpr float kResampleStep = 0.05f;

private:
    class Refiner;
    std::vector<glm::vec3> refinePathOnGpu(const LayerPath &path, Refiner &refiner,
                                           const TriangleGrid &grid,
                                           const std::vector<Triangle_CL> &triangles,
                                           const LayerTool &tool) const;

    std::vector<std::vector<SliceTriangle>> m_planeTriangles;
};

} // namespace simulation
