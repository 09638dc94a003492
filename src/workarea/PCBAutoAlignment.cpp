/*
 * Works out the alignment of a board's two sides in one of two ways. When a ready outline source
 * has a valid object reference, matchOutlineDatums does the work; otherwise the world matrices of
 * each side's shape meshes are gathered and handed to pcbAlignmentFromPlacements with the bounds
 * of side 1. The second way needs one common placement per side, and it returns early, mostly with
 * a message, as soon as a side cannot give it.
 */
#include "PCBAutoAlignment.h"

#include "PCBLayerPlacement.h"
#include "PCBOutlineDatums.h"
#include "internal/PcbSceneMeshes.h"
#include "internal/SceneNames.h"

#include <project/ProjectData.h>
#include <render/primitives/Mesh.h>

#include <cstring>

namespace {

PcbPlacementMatrix placementOf(const Mesh &mesh)
{
    PcbPlacementMatrix m{};
    // glm keeps the matrix as 16 floats in a row, column after column, and the copy has that same
    // order.
    std::memcpy(m.data(), &mesh.worldMatrix[0][0], sizeof(float) * 16);
    return m;
}

} // namespace

PcbAutoAlignmentResult computePcbAutoAlignment(const ProjectData &project, Scene *scene,
                                               bool *usedPlacement)
{
    const PcbProjectState &pcb = project.pcbProject;
    bool outlineMapped = false;
    for (const PcbSource &source : pcb.sources)
        outlineMapped = outlineMapped || (source.layerType == PcbLayerType::Outline &&
                                          source.parserState.status == PcbParserStatus::Ready &&
                                          source.objectReference.isValid());
    // The flag is optional and is written before any return, so it tells the way chosen even when
    // the alignment then fails.
    if (usedPlacement)
        *usedPlacement = !outlineMapped;
    if (outlineMapped)
        return matchOutlineDatums(scene, pcb.sources);
    PcbAutoAlignmentResult result;
    if (!scene)
        return result;

    PcbOutlineDatum top;
    double centreZ = 0.0;
    PcbPlacementMatrix placements[2];
    for (int side : {1, 2}) {
        QList<Graphics *> graphics;
        for (const PcbSource &source : pcb.sources)
            if (static_cast<int>(source.sourceSide) == side &&
                source.layerType != PcbLayerType::Ignore &&
                source.parserState.status == PcbParserStatus::Ready)
                graphics << PcbProjectState::resolveReference(project, source.objectReference);
        const std::vector<Mesh *> roots = collectGraphicsRootMeshes(graphics, scene);
        if (roots.empty()) {
            result.message = pcbAlignmentNeedsBothSidesText();
            return result;
        }
        if (side == 1) {
            Box3 box;
            for (Mesh *root : roots) {
                // The matrices are refreshed before the boxes are taken, as the union is in world
                // coordinates.
                workarea::refreshSubtreeWorld(root);
                root->updateBoundingBox();
                box.unionWith(root->worldBoundingBox());
            }
            if (box.isEmpty())
                return result;
            top.valid = true;
            top.minX = box.min.x;
            top.minY = box.min.y;
            top.maxX = box.max.x;
            top.maxY = box.max.y;
            centreZ = (static_cast<double>(box.min.z) + box.max.z) / 2.0;
        }
        bool found = false;
        bool differs = false;
        for (Mesh *root : roots) {
            workarea::refreshSubtreeWorld(root);
            if (root->kind != workarea::scene::kModelGroupKind) {
                result.message = pcbAlignmentNoOriginalText();
                return result;
            }
            root->traverse([&](Mesh *mesh) {
                // The traversal cannot be left from inside the callback, so once a difference is
                // found the remaining meshes are just passed over.
                if (differs || mesh->kind != MeshKind::Shape || !mesh->geometry)
                    return;
                const PcbPlacementMatrix m = placementOf(*mesh);
                // The first shape mesh of the side sets the reference, across all its roots, and
                // each later one is compared with that and not with its neighbour.
                if (!found) {
                    placements[side - 1] = m;
                    found = true;
                } else if (pcbPlacementsDiffer(placements[side - 1], m)) {
                    differs = true;
                }
            });
        }
        // A side without any shape mesh gets the same message as one whose meshes disagree.
        if (!found || differs) {
            result.message = pcbAlignmentDifferentPlacementsText();
            return result;
        }
    }
    // Both entries are filled by now, since each side that gave no placement has already returned.
    return pcbAlignmentFromPlacements(top, centreZ, placements[0], placements[1]);
}
