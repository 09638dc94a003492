/*
 * Filters a list of tool sizes by offsetting flat outlines one way and back again and checking how
 * much changed. One entry point takes its outlines from horizontal slices of a mesh and drops
 * sizes slice by slice; the other unites given paths into one region and tests each candidate
 * once. Both decide through radiusFitsRegion and keep the order of the list. No state outlives a
 * call.
 */
#include "meshkernels/ToolDiameterFit.h"

#include <geometry/Clipper.h>
#include <geometry/RegionOps.h>
#include <platform/Job.h>

#include <cmath>
#include <cstddef>
#include <thread>

namespace simulation {

namespace {

constexpr float kFitSliceStep = 1.0f;
constexpr double kFitSimplifyTolerance = 0.01;
// Decimal places kept by the clipper, so offsets and unions work on coordinates rounded to 0.01.
constexpr int kFitPrecision = 2;
// Needed only to reach the precision parameter behind it: round joins do not use a miter limit.
constexpr double kFitMiterLimit = 2.0;
constexpr float kLargestAreaChange = 0.1f;

// A single offset, outwards for a positive delta. The full closing comes from the two calls with
// opposite signs in radiusFitsRegion.
Clip::PathsD closing(const Clip::PathsD &paths, double delta)
{
    return Clip::InflatePaths(paths, delta, Clip::JoinType::Round, Clip::EndType::Polygon,
                              kFitMiterLimit, kFitPrecision);
}

// The outer outlines of one slice, united. Open chains (a mesh with a border) bound nothing
// and are left out.
Clip::PathsD sliceOutline(const std::vector<SlicePolygon> &polygons)
{
    Clip::PathsD outer;
    for (const SlicePolygon &polygon : polygons) {
        if (!polygon.outer || !polygon.isClosed())
            continue;
        Clip::PathD path;
        path.reserve(polygon.points.size());
        // The closing repeat of the first point is not a vertex of its own.
        for (std::size_t i = 0; i + 1 < polygon.points.size(); ++i)
            path.push_back({polygon.points[i].x, polygon.points[i].y});
        outer.push_back(Clip::SimplifyPath(path, kFitSimplifyTolerance, true));
    }
    return Clip::Union(outer, Clip::FillRule::NonZero, kFitPrecision);
}

} // namespace

bool radiusFitsRegion(const Clip::PathsD &paths, float radius, bool outwardFirst)
{
    const double area = Clip::Area(paths);
    const double delta = outwardFirst ? radius : -radius;
    const Clip::PathsD once =
        Clip::Union(closing(paths, delta), Clip::FillRule::NonZero, kFitPrecision);
    // Outlines that merge or vanish change the count. Holes are paths too, so one that fills up is
    // enough to reject the radius.
    if (once.size() != paths.size())
        return false;
    const double areaBack = Clip::Area(closing(once, -delta));
    // An area of 100 that comes back as 109 passes (9 <= 10), 111 does not. An empty region passes
    // with 0 against 0, so a slice without closed outlines rejects no diameter.
    return std::abs(static_cast<float>(area) - static_cast<float>(areaBack)) <=
           kLargestAreaChange * static_cast<float>(area);
}

std::vector<float> suitableToolDiameters(const SliceMesh &mesh, const std::vector<float> &diameters,
                                         bool flag, JobContext *context)
{
    if (mesh.mesh == nullptr || mesh.mesh->isLines() || mesh.mesh->positions.empty() ||
        diameters.empty())
        return {};
    MeshSlicer slicer;
    slicer.setTargetMesh(mesh);
    if (context) {
        // Slicing reports into the first half of the progress range; the loop over the slices
        // below fills the second.
        JobPart slicing(*context, 0.0, 0.5);
        slicer.addPlanePolylineMeshes(glm::vec3(0.0f, 0.0f, 1.0f), kFitSliceStep, &slicing);
    } else {
        slicer.addPlanePolylineMeshes(glm::vec3(0.0f, 0.0f, 1.0f), kFitSliceStep);
    }

    // Shrinks from slice to slice: a diameter that failed once is not tested again.
    std::vector<float> kept = diameters;
    const auto &planes = slicer.planePolygons();
    for (std::size_t i = 0; i < planes.size(); ++i) {
        if (context) {
            context->throwIfCancelled();
            // With four slices this reports 0.5, 0.625, 0.75 and 0.875.
            context->progress(0.5 +
                              0.5 * static_cast<double>(i) / static_cast<double>(planes.size()));
        }
        const Clip::PathsD outline = sliceOutline(planes[i]);
        std::vector<float> next;
        // The list holds diameters, hence the halving, and the flag is inverted;
        // suitableToolDiametersOnFaces passes both its value and its flag on unchanged.
        for (const float diameter : kept)
            if (radiusFitsRegion(outline, diameter * 0.5f, !flag))
                next.push_back(diameter);
        if (next.empty())
            return next;
        kept = std::move(next);
    }
    return kept;
}

std::vector<float> suitableToolDiametersOnFaces(const Clip::PathsD &outlines,
                                                const std::vector<float> &candidates, bool flag)
{
    if (outlines.empty() || candidates.empty())
        return {};
    Clip::Paths64 integer;
    integer.reserve(outlines.size());
    // Faces seen edge-on bound nothing; the clipper refuses a batch of nothing but those.
    for (const Clip::PathD &path : outlines) {
        Clip::Path64 points = Utility::toPath64(path);
        // The area is taken after the conversion to integers, so a path that collapses to a line
        // in that step is dropped as well.
        if (Clip::Area(points) != 0.0)
            integer.push_back(std::move(points));
    }
    const Clip::PathsD region = Utility::toPathsD(
        Utility::unionPaths64Parallel(std::move(integer), std::thread::hardware_concurrency()));
    // Nothing to machine is no fit for any tool.
    if (region.empty())
        return {};
    std::vector<float> kept;
    for (const float candidate : candidates)
        if (radiusFitsRegion(region, candidate, flag))
            kept.push_back(candidate);
    return kept;
}

} // namespace simulation
