#pragma once

// The 3D pocket's section work over the model tree (cam/PocketModels.h): the outlines of a
// region's meshes seen from above, the faces and meshes that rise inside it or across its
// border, and the closed section rings the passes are cut in. Work frame, mm. Any thread that
// owns the tree; the face selections a step changes are put back before it returns.

#include "PocketModels.h"

#include <geometry/Box3.h>
#include <geometry/FlaggedContour.h>
#include <geometry/Polyline.h>

#include <glm/vec3.hpp>

#include <cstddef>
#include <vector>

class JobContext;

namespace cam {

// One closed section ring as the slice passes read it: the segment pairs of a ring at a
// height (the last point repeats the first), placed in the coordinate node's frame.
struct SectionRing
{
    std::vector<glm::vec3> positions;
    Box3 box;
    // The first and last position within 0.001 of each other.
    bool closed() const;
};

// The segment pairs (p[i], p[i+1 mod n]) of a ring at the height, narrowed to float.
std::vector<glm::vec3> sectionLinePositions(const std::vector<glm::dvec2> &ring, float z);
SectionRing sectionRing(const std::vector<glm::dvec2> &ring, float z);

using MeshIndices = std::vector<std::size_t>;

class PocketSections
{
public:
    // With a job, the long unions of footprints end at its Stop (JobCancelled).
    explicit PocketSections(PocketScene &scene, JobContext *job = nullptr)
        : scene(scene), job(job)
    {
    }

    // Outlines of the meshes' footprints, united and cleaned, largest first; box grows by the
    // footprints' boxes. A mesh with a selected hole face (unless ignoreHoleFaces) gives the
    // convex hull of its own footprint. Throws GeometryError on coordinates the clipper cannot
    // take.
    std::vector<FlaggedContour> outlineContours(const MeshIndices &meshes, Box3 &box,
                                                bool ignoreHoleFaces) const;
    // As outlineContours (hole faces honoured) in input order, with the lowest bottom (not
    // above 0) and the highest top (-1e13 for nothing) of the meshes' footprint boxes.
    std::vector<FlaggedContour> outlineContoursWithHeights(const MeshIndices &meshes,
                                                           float &bottom, float &top) const;
    // Plain union of the footprints without rings of 0.005 mm² or less, largest first.
    std::vector<FlaggedContour> mergedOutlineContours(const MeshIndices &meshes, Box3 &box) const;
    // Outlines of the meshes standing on or above the region bottom strictly inside it in XY.
    std::vector<FlaggedContour> innerMeshOutlines(const MeshIndices &meshes,
                                                  const Box3 &region) const;
    // Outlines of the meshes (the excluded ones left out) that rise above the region bottom:
    // those strictly inside it are returned, the ones that cross its border go to crossing.
    std::vector<FlaggedContour> innerAndCrossingOutlines(const MeshIndices &meshes,
                                                         const MeshIndices &excluded,
                                                         std::vector<FlaggedContour> &crossing,
                                                         const Box3 &region) const;
    // What rises above the bottom of the region box: outlines of the raised areas inside the
    // region (the target's up faces that are not walls, and the listed meshes inside it) are
    // returned; those that reach across the region border replace crossing.
    std::vector<FlaggedContour> upFacingRegions(const MeshIndices &meshes, std::size_t target,
                                                std::vector<FlaggedContour> &crossing,
                                                const Box3 &region, bool ignoreHoleFaces);

    // The section builders: closed rings of the target's outline and of the regions found on
    // it at the outline's bottom. Each writes regionBottom (and some regionTop and flatRegion)
    // from the outline box; region contours that are not drawn go to contours. No outline gives
    // no rings and leaves contours alone.
    // The first outline and every region of upFacingRegions.
    std::vector<SectionRing> regionRings(const MeshIndices &meshes,
                                         std::vector<FlaggedContour> &contours,
                                         std::size_t target);
    // The first outline (hole faces ignored) and the merged regions inside it.
    std::vector<SectionRing> regionRingsInsideOutline(const MeshIndices &meshes,
                                                      std::vector<FlaggedContour> &contours,
                                                      std::size_t target);
    // Every outline (hole faces ignored); the merged regions all go to contours, those not
    // inside the first outline first.
    std::vector<SectionRing> outlineRingsOnly(const MeshIndices &meshes,
                                              std::vector<FlaggedContour> &contours,
                                              std::size_t target);
    // Every outline of the targets and the merged outlines of the other meshes that lie inside
    // all of them.
    std::vector<SectionRing> groupInnerOutlineRings(const MeshIndices &meshes,
                                                    std::vector<FlaggedContour> &contours,
                                                    const MeshIndices &targets);

    float regionBottom = 0.0f;
    float regionTop = 0.0f;
    bool flatRegion = false;

private:
    // Each mesh's footprint as rings (the hull for a selected hole face unless ignored), and
    // each mesh's footprint box in order.
    Polylines outlineRings(const MeshIndices &meshes, bool ignoreHoleFaces,
                           std::vector<Box3> &boxes) const;
    struct Plan;
    std::vector<SectionRing> buildRings(const Plan &plan, const MeshIndices &meshes,
                                        std::vector<FlaggedContour> *contours,
                                        const MeshIndices &targets);

    PocketScene &scene;
    JobContext *job;
};

} // namespace cam
