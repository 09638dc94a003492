/*
 * Gathers from the project and the scene what the automatic alignment is decided on, and passes it
 * with the board's sources to the computation. A board with a mapped outline is measured by the
 * outline candidates of both sides, any other by the bounding box and shared placement of each
 * side's ready layers. The project is only read, but measuring layers refreshes the world matrices
 * and boxes of their meshes.
 */
#include "internal/PCBAutoAlignment.h"

#include "internal/PCBLayerPlacement.h"
#include "internal/PCBOutlineDatums.h"
#include "internal/PCBSceneMeshes.h"
#include "internal/SceneNames.h"

#include <project/ProjectData.h>
#include <render/primitives/Mesh.h>

#include <cstring>

namespace {

PcbPlacementMatrix placementOf(const Mesh &mesh)
{
    // Copied as sixteen floats in the matrix's memory order, so the same index means the same
    // element for any two meshes compared.
    PcbPlacementMatrix m{};
    std::memcpy(m.data(), &mesh.worldMatrix[0][0], sizeof(float) * 16);
    return m;
}

PcbSideLayerFacts sideLayerFacts(const ProjectData &project, Scene *scene, int side)
{
    PcbSideLayerFacts facts;
    QList<Graphics *> graphics;
    for (const PcbSource &source : project.pcbProject.sources)
        if (static_cast<int>(source.sourceSide) == side &&
            source.layerType != PcbLayerType::Ignore &&
            source.parserState.status == PcbParserStatus::Ready)
            graphics << PcbProjectState::resolveReference(project, source.objectReference);
    const std::vector<Mesh *> roots = collectGraphicsRootMeshes(graphics, scene);
    // Ignored layers and those whose parser is not Ready were skipped above, so a side with only
    // such layers has none here.
    facts.hasLayers = !roots.empty();
    Box3 box;
    for (Mesh *root : roots) {
        // The world matrices must be current before the box is measured and the placements are
        // read below.
        workarea::refreshSubtreeWorld(root);
        root->updateBoundingBox();
        box.unionWith(root->worldBoundingBox());
        facts.fromOriginal = facts.fromOriginal && root->kind == workarea::scene::kModelGroupKind;
        // The first shape with geometry sets the side's placement and later ones are compared with
        // it; one difference settles the matter, and the remaining meshes are skipped.
        root->traverse([&facts](Mesh *mesh) {
            if (facts.placementsDiffer || mesh->kind != MeshKind::Shape || !mesh->geometry)
                return;
            const PcbPlacementMatrix m = placementOf(*mesh);
            if (!facts.placementFound) {
                facts.placement = m;
                facts.placementFound = true;
            } else if (pcbPlacementsDiffer(facts.placement, m)) {
                facts.placementsDiffer = true;
            }
        });
    }
    facts.boxValid = !box.isEmpty();
    if (facts.boxValid) {
        facts.minX = box.min.x;
        facts.minY = box.min.y;
        facts.minZ = box.min.z;
        facts.maxX = box.max.x;
        facts.maxY = box.max.y;
        facts.maxZ = box.max.z;
    }
    return facts;
}

} // namespace

PcbAutoAlignmentFacts gatherPcbAutoAlignmentFacts(const ProjectData &project, Scene *scene)
{
    PcbAutoAlignmentFacts facts;
    facts.sceneAvailable = scene != nullptr;
    if (!scene)
        return facts;
    const QList<PcbSource> &sources = project.pcbProject.sources;
    // Only the road the board takes is measured: the loops walk every layer line.
    if (pcbHasMappedOutline(sources)) {
        const PcbBoardMode mode = project.pcbProject.boardMode;
        facts.topCandidates = outlineDatumCandidates(scene, sources, PcbSide::Top, mode);
        facts.bottomCandidates = outlineDatumCandidates(scene, sources, PcbSide::Bottom, mode);
    } else {
        facts.topLayers = sideLayerFacts(project, scene, 1);
        facts.bottomLayers = sideLayerFacts(project, scene, 2);
    }
    return facts;
}

PcbAutoAlignmentResult computePcbAutoAlignment(const ProjectData &project, Scene *scene,
                                               bool *usedPlacement)
{
    return computePcbAutoAlignment(project.pcbProject.sources,
                                   gatherPcbAutoAlignmentFacts(project, scene), usedPlacement);
}
