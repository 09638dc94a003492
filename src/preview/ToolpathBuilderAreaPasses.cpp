// The builder's side of the area slicer's slices, over line meshes: the region a tool may clear
// drawn as line meshes, and one level of passes over such a region (cam/SlicePasses.h). Both
// work at z 0 in the work frame; the slicer places them in height.

#include "ToolpathBuilder.h"

#include "internal/SectionLineMesh.h"

#include <cam/SlicePasses.h>
#include <render/primitives/Mesh.h>
#include <toolpath/path/PathHelper.h>

namespace preview {

bool ToolpathBuilder::loadSliceContours(const std::vector<Mesh *> &meshes)
{
    lstContours.clear();
    for (Mesh *mesh : meshes) {
        if (!mesh)
            continue;
        FlaggedContour contour = contourFromMesh(mesh, true);
        if (!contour.points.empty())
            lstContours.push_back(std::move(contour));
    }
    return !lstContours.empty();
}

std::vector<std::unique_ptr<Mesh>> ToolpathBuilder::buildSliceRegionMeshes(
    std::vector<Mesh *> meshes, std::vector<FlaggedContour> obstacles,
    const toolpath::PathGenParams &params, bool offsetRegion, bool subtractObstacles)
{
    std::vector<std::unique_ptr<Mesh>> made;
    if (meshes.empty() || !loadSliceContours(meshes))
        return made;
    const std::vector<FlaggedContour> regions = cam::sliceRegionContours(
        lstContours, std::move(obstacles), params, offsetRegion, subtractObstacles);
    made.reserve(regions.size());
    for (const FlaggedContour &region : regions) {
        if (!region.points.empty())
            made.push_back(preview::sectionLineMesh(scene, region.points, 0.0f,
                                                    glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(1.0f)));
    }
    return made;
}

std::vector<toolpath::PathMove> ToolpathBuilder::generateSlicePasses(
    std::vector<Mesh *> meshes, std::vector<FlaggedContour> contours,
    const toolpath::PathGenParams &params, std::int32_t secondRadio)
{
    contours.clear(); // handed over, not read
    if (meshes.empty() || !loadSliceContours(meshes))
        return {};
    if (!pathHelper)
        pathHelper = toolpath::makePathHelper();
    toolpath::SupportPathProcessor::clear(*pathHelper);
    pathHelper->moves = cam::slicePasses(lstContours, params, secondRadio);
    return pathHelper->moves;
}

} // namespace preview
