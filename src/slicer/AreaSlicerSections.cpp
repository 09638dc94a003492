// Section and preview meshes of the area slicer: outlines and regions as line meshes.

#include "AreaSlicer.h"

#include "PocketSnapshot.h"

#include "internal/SlicerMeshes.h"

#include <cam/PocketSections.h>

#include <geometry/ClipperHelper.h>
#include <preview/SectionLineMesh.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Line3DGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <toolpath/path/ToolpathUtils.h>

#include <glm/matrix.hpp>

#include <cmath>
#include <utility>

namespace {

constexpr const char *kContourPreviewPrefix = "tempMeshFaceContour_";
constexpr const char *kContourPreviewColour = "#FF00D9";

const glm::vec3 kWhite(1.0f, 1.0f, 1.0f);
const glm::vec3 kRed(1.0f, 0.0f, 0.0f);
const glm::vec3 kGreen(0.0f, 1.0f, 0.0f);
const glm::vec3 kCyan(0.0f, 1.0f, 1.0f);

glm::vec3 previewColour()
{
    const toolpath::ColorTriple c = toolpath::colorFromName(kContourPreviewColour);
    return {c.r, c.g, c.b};
}

std::unique_ptr<Mesh> sectionMesh(Scene *scene, const FlaggedContour &ring, float z,
                                  const glm::vec3 &vertexColour, const glm::vec3 &materialColour)
{
    return preview::sectionLineMesh(scene, ring.points, z, vertexColour, materialColour);
}

// The mesh is built as Ordinary and then switched to Shape, so whoever receives it sees Shape. The
// name is set last because it is made from the mesh's own id, which exists once the mesh has been
// constructed.
std::unique_ptr<Mesh> previewMesh(const std::vector<glm::vec3> &lines)
{
    auto mesh = std::make_unique<Mesh>(new Line3DGeometry(lines),
                                       new MeshBasicMaterial(previewColour()), MeshKind::Ordinary);
    mesh->kind = MeshKind::Shape;
    mesh->pickable = true;
    mesh->name = kContourPreviewPrefix + mesh->id;
    return mesh;
}

// The argument order matters: the outline goes in first, so SecondInside means the contour lies in
// the outline. Every other relation counts as not inside, and buildRegionMeshes then sends the
// region to the caller's list.
bool insideOutline(const FlaggedContour &outline, const FlaggedContour &contour)
{
    const Utility::ClipperHelper helper;
    return helper.polylineRelation(outline.points, contour.points) ==
           Utility::PathRelation::SecondInside;
}

} // namespace

std::vector<glm::vec3> sectionLineList(const std::vector<glm::dvec2> &ring, float z)
{
    return preview::closedLineList(ring, z);
}

// Joins all polylines into one line mesh at the given height, skipping those with fewer than two
// points. Returns null without a scene or axis node, when no lines remain, or when attaching
// fails; in that last case the unique_ptr still owns the mesh and deletes it. After a successful
// attach the pointer is released, so the result is a handle to a mesh in the scene and not one for
// the caller to delete.
Mesh *addPolylineMesh(Scene *scene, const std::vector<std::vector<glm::dvec2>> &polylines,
                      const glm::vec3 &colour, const std::string &name, float height)
{
    if (!scene || !scene->currentAxisNode())
        return nullptr;
    std::vector<glm::vec3> lines;
    for (const std::vector<glm::dvec2> &polyline : polylines) {
        if (polyline.size() < 2)
            continue;
        const std::vector<glm::vec3> part = sectionLineList(polyline, height);
        lines.insert(lines.end(), part.begin(), part.end());
    }
    if (lines.empty())
        return nullptr;
    auto mesh = std::make_unique<Mesh>(new Line3DGeometry(lines), new MeshBasicMaterial(colour),
                                       MeshKind::Ordinary);
    mesh->pickable = true;
    mesh->name = name;
    if (!scene->attachToAxisNode(mesh.get()))
        return nullptr;
    return mesh.release();
}

// How one region-mesh builder runs the common steps.
struct AreaSlicer::RegionMeshPlan
{
    enum class Source { UpFacing, InnerMeshes, InnerAndCrossing };
    // None takes every region as inside, First tests against the first outline alone, and Every
    // asks that all outlines contain the region. With two outlines, a region inside the first but
    // not the second is inside for First and outside for Every.
    enum class Classify { None, First, Every };
    // Selects which members of the slicer a run overwrites. Bottom sets regionBottomZ, BottomFlat
    // adds flatRegion, and BottomTopFlat adds regionTopZ as well; members left out keep the value
    // of an earlier run.
    enum class Fields { Bottom, BottomFlat, BottomTopFlat };
    bool ignoreHoleFaces = false;
    bool everyOutline = false;
    bool greenAndRed = false;
    Source source = Source::UpFacing;
    bool merge = false;
    Classify classify = Classify::None;
    bool drawRegions = true;
    // The inside regions go to the caller's list after the others instead of being drawn.
    bool insideToList = false;
    Fields fields = Fields::Bottom;
};

// Outlines the targets, collects the regions in their common box, then sorts each region into
// drawn meshes or the caller's list. The contours pointer may be null only for a plan with
// Classify::None and no insideToList, because the sorting below writes through it unchecked. The
// UpFacing source reads targets.front(), so targets must not be empty there.
AreaSlicer::MeshList AreaSlicer::buildRegionMeshes(const RegionMeshPlan &plan,
                                                   std::vector<Mesh *> meshes,
                                                   std::vector<FlaggedContour> *contours,
                                                   std::vector<Mesh *> targets)
{
    MeshList out;
    Box3 box;
    const std::vector<FlaggedContour> outlines =
        outlineContours(targets, box, plan.ignoreHoleFaces);
    // The fields are written before the test for empty outlines, so a run that returns no meshes
    // still replaces them.
    regionBottomZ = box.min.z;
    if (plan.fields == RegionMeshPlan::Fields::BottomTopFlat)
        regionTopZ = box.max.z;
    // A height under 0.01 counts as flat: a box from z 5.000 to 5.008 is flat, one from 5.00 to
    // 5.02 is not.
    if (plan.fields != RegionMeshPlan::Fields::Bottom)
        flatRegion = std::fabs(static_cast<double>(box.max.z) - box.min.z) < 0.01;
    if (outlines.empty())
        return out;

    const glm::vec3 outlineMaterial = plan.greenAndRed ? kGreen : kWhite;
    const glm::vec3 regionMaterial = plan.greenAndRed ? kRed : kWhite;
    // Drawing a single outline relies on the return above, which guarantees that index 0 exists.
    const std::size_t drawnOutlines = plan.everyOutline ? outlines.size() : 1;
    for (std::size_t i = 0; i < drawnOutlines; ++i)
        out.push_back(sectionMesh(scene, outlines[i], regionBottomZ, kRed, outlineMaterial));

    std::vector<FlaggedContour> regions;
    // The crossing outlines go to the caller's list ahead of the undrawn regions; appended, so
    // what the caller already holds stays.
    std::vector<FlaggedContour> crossing;
    switch (plan.source) {
    case RegionMeshPlan::Source::UpFacing:
        regions = upFacingRegions(meshes, targets.front(), crossing, box, plan.ignoreHoleFaces);
        break;
    case RegionMeshPlan::Source::InnerMeshes:
        regions = innerMeshOutlines(meshes, box);
        break;
    case RegionMeshPlan::Source::InnerAndCrossing:
        regions = innerAndCrossingOutlines(meshes, targets, crossing, box);
        break;
    }
    if (contours)
        contours->insert(contours->end(), crossing.begin(), crossing.end());
    // Merging comes before the sorting, so a region joined from several contours is tested against
    // the outlines as one ring.
    if (plan.merge)
        regions = mergeRegionContours(std::move(regions));

    std::vector<FlaggedContour> drawn;
    std::vector<FlaggedContour> inside;
    for (FlaggedContour &region : regions) {
        // Starting from true is what makes Classify::None treat each region as inside.
        bool isInside = true;
        if (plan.classify == RegionMeshPlan::Classify::First) {
            isInside = insideOutline(outlines.front(), region);
        } else if (plan.classify == RegionMeshPlan::Classify::Every) {
            for (const FlaggedContour &outline : outlines) {
                if (!insideOutline(outline, region)) {
                    isInside = false;
                    break;
                }
            }
        }
        if (!isInside)
            contours->push_back(std::move(region));
        else if (plan.insideToList)
            inside.push_back(std::move(region));
        else
            drawn.push_back(std::move(region));
    }
    // Held back until the loop is done, so the caller's list gains the crossing outlines first,
    // then the regions outside, then those inside.
    for (FlaggedContour &region : inside)
        contours->push_back(std::move(region));
    if (plan.drawRegions) {
        for (const FlaggedContour &region : drawn)
            out.push_back(sectionMesh(scene, region, regionBottomZ, kCyan, regionMaterial));
    }
    return out;
}

// Nothing is merged or classified here, so all regions are drawn and contours gains just the
// crossing outlines.
AreaSlicer::MeshList AreaSlicer::regionMeshes(std::vector<Mesh *> meshes,
                                              std::vector<FlaggedContour> &contours,
                                              Mesh *target)
{
    RegionMeshPlan plan;
    plan.fields = RegionMeshPlan::Fields::BottomFlat;
    return buildRegionMeshes(plan, std::move(meshes), &contours, {target});
}

// Regions inside the target's first outline come back as meshes, while the others are appended to
// contours. Hole faces are ignored, so a target with a selected hole face is outlined by its
// footprint triangles and not by their hull.
AreaSlicer::MeshList AreaSlicer::regionMeshesInsideOutline(std::vector<Mesh *> meshes,
                                                           std::vector<FlaggedContour> &contours,
                                                           Mesh *target)
{
    RegionMeshPlan plan;
    plan.ignoreHoleFaces = true;
    plan.greenAndRed = true;
    plan.merge = true;
    plan.classify = RegionMeshPlan::Classify::First;
    plan.fields = RegionMeshPlan::Fields::BottomTopFlat;
    return buildRegionMeshes(plan, std::move(meshes), &contours, {target});
}

AreaSlicer::MeshList AreaSlicer::groupRegionMeshes(std::vector<Mesh *> meshes,
                                                   std::vector<FlaggedContour> &contours,
                                                   std::vector<Mesh *> targets)
{
    return buildGroupRegionMeshes(false, std::move(meshes), contours, std::move(targets));
}

AreaSlicer::MeshList AreaSlicer::innerOutlineMeshes(std::vector<Mesh *> meshes, Mesh *target)
{
    // Passing null for the contours works because this plan keeps Classify::None and insideToList
    // false, so no region is ever pushed to a list.
    RegionMeshPlan plan;
    plan.source = RegionMeshPlan::Source::InnerMeshes;
    return buildRegionMeshes(plan, std::move(meshes), nullptr, {target});
}

// Draws all outlines of the target but none of the regions. Each region goes to contours instead,
// those outside the first outline ahead of those inside it, so the caller gets them as data to
// work on.
AreaSlicer::MeshList AreaSlicer::outlineMeshesOnly(std::vector<Mesh *> meshes,
                                                   std::vector<FlaggedContour> &contours,
                                                   Mesh *target)
{
    RegionMeshPlan plan;
    plan.ignoreHoleFaces = true;
    plan.everyOutline = true;
    plan.merge = true;
    plan.classify = RegionMeshPlan::Classify::First;
    plan.drawRegions = false;
    plan.insideToList = true;
    plan.fields = RegionMeshPlan::Fields::BottomTopFlat;
    return buildRegionMeshes(plan, std::move(meshes), &contours, {target});
}

AreaSlicer::MeshList AreaSlicer::groupInnerOutlineMeshes(std::vector<Mesh *> meshes,
                                                         std::vector<FlaggedContour> &contours,
                                                         std::vector<Mesh *> targets)
{
    return buildGroupRegionMeshes(true, std::move(meshes), contours, std::move(targets));
}

// Shared by the two group builders, which differ only in where the regions come from.
// InnerAndCrossing leaves all targets out of the candidate meshes, while UpFacing examines the
// faces of the first target against the box around all of them.
AreaSlicer::MeshList AreaSlicer::buildGroupRegionMeshes(bool innerAndCrossing,
                                                        std::vector<Mesh *> meshes,
                                                        std::vector<FlaggedContour> &contours,
                                                        std::vector<Mesh *> targets)
{
    if (targets.empty())
        return {};
    RegionMeshPlan plan;
    plan.everyOutline = true;
    plan.source = innerAndCrossing ? RegionMeshPlan::Source::InnerAndCrossing
                                   : RegionMeshPlan::Source::UpFacing;
    plan.merge = true;
    plan.classify = RegionMeshPlan::Classify::Every;
    plan.fields = RegionMeshPlan::Fields::BottomTopFlat;
    return buildRegionMeshes(plan, std::move(meshes), &contours, std::move(targets));
}

// Previews the outlines of the target and of the meshes inside it. Ownership is split in the
// result: the attached list holds plain pointers to meshes already handed to the scene, while the
// inner list owns its meshes. With firstOnly just the target's outlines are cut down to one; the
// inner outlines are still all made.
AreaSlicer::PreviewMeshes AreaSlicer::buildPreviewContours(std::vector<Mesh *> modelMeshes,
                                                           Mesh *target, bool firstOnly)
{
    PreviewMeshes result;
    if (!target)
        return result;
    // The outlines are the pocket's own, read off a copy of the models as they are now.
    std::vector<Mesh *> read{target};
    // The target must stay at the front: taken.front() is used as its index below, and everything
    // after that entry is treated as the other meshes.
    read.insert(read.end(), modelMeshes.begin(), modelMeshes.end());
    std::vector<std::size_t> taken;
    cam::PocketScene models = slicer::pocketSceneOf(scene, read, taken);
    const cam::PocketSections sections(models);
    Box3 box;
    const std::vector<FlaggedContour> outlines = sections.outlineContours({taken.front()}, box,
                                                                          false);
    regionBottomZ = box.min.z;
    if (outlines.empty())
        return result;
    const std::size_t drawn = firstOnly ? 1 : outlines.size();
    for (std::size_t i = 0; i < drawn; ++i) {
        std::unique_ptr<Mesh> mesh =
            previewMesh(cam::sectionLinePositions(outlines[i].points, regionBottomZ));
        if (scene && scene->attachToAxisNode(mesh.get()))
            result.attached.push_back(mesh.release());
        else
            result.inner.push_back(std::move(mesh)); // no node: the caller keeps it
    }
    const cam::MeshIndices others(taken.begin() + 1, taken.end());
    for (const FlaggedContour &contour : sections.innerMeshOutlines(others, box))
        result.inner.push_back(previewMesh(cam::sectionLinePositions(contour.points,
                                                                     regionBottomZ)));
    return result;
}

AreaSlicer::PreviewMeshes AreaSlicer::previewContours(std::vector<Mesh *> modelMeshes,
                                                      Mesh *target)
{
    return buildPreviewContours(std::move(modelMeshes), target, false);
}

AreaSlicer::PreviewMeshes AreaSlicer::previewFirstContours(std::vector<Mesh *> modelMeshes,
                                                           Mesh *target)
{
    return buildPreviewContours(std::move(modelMeshes), target, true);
}

std::unique_ptr<Mesh> AreaSlicer::faceContourMesh(Mesh *faceMesh)
{
    Box3 box;
    const FlaggedContour contour = faceContour(faceMesh, box);
    regionBottomZ = box.min.z;
    // faceContour returns its box in scene coordinates but its points in the work frame, so the
    // height has to be converted before the two are combined.
    const float z = glm::vec3(slicer::sceneToWork(scene) * glm::vec4(box.min, 1.0f)).z;
    // Consecutive points only: the bottom vertices of a face are no ordered ring.
    std::vector<glm::vec3> lines;
    const std::vector<glm::dvec2> &p = contour.points;
    // Writing the bound as i + 1 < size keeps an empty contour out of the loop, where size - 1
    // would wrap around to a huge number. Four points give three segments, with no closing one
    // from the last point to the first.
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        lines.emplace_back(static_cast<float>(p[i].x), static_cast<float>(p[i].y), z);
        lines.emplace_back(static_cast<float>(p[i + 1].x), static_cast<float>(p[i + 1].y), z);
    }
    return previewMesh(lines);
}
