/*
 * Connects the board's generation to the work-area scene: it supplies the meshes that operations
 * are built on, runs the build, and later marks drill operations stale or makes hidden meshes
 * again after a project is opened. During a run buildPcbOperations asks PcbSceneGeometry for mesh
 * ids, and the geometry counts the copper cut at the edge, which is reported once the run has
 * ended. Restoring works the other way, from the saved ids back to their sources, and relies on
 * the same helpers with the same arguments, so that the meshes come out under the ids that the
 * operations name.
 */
#include "PCBBoardGeneration.h"

#include "internal/PCBBoardCopperPieces.h"
#include "internal/PCBLoopMeshes.h"

#include "PcbSceneHost.h"

#include "internal/PCBGeneratedOutline.h"
#include "internal/PCBLayerGeometry.h"
#include "PCBOutlineFilter.h"
#include "internal/PCBOutlineState.h"
#include "internal/PCBSlotCentreLine.h"
#include "PCBStrategySync.h"
#include "PCBWorkflowController.h"

#include <geometry/Clipper.h>
#include <pcb/PcbCopperClearance.h>
#include <pcb/PcbGapGeometry.h>
#include <pcb/PcbGeneratedOutline.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PathType.h>
#include <project/Paths.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/SupportTabInfo.h>
#include <project/ProjectData.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

#include <QStringList>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <cstring>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using workarea::boardmesh::boardLoopsOnly;
using workarea::boardmesh::centreLineMesh;
using workarea::boardmesh::clipLoopToBoard;
using workarea::boardmesh::clipMeshLoopsToBoard;
using workarea::boardmesh::copperBoard;
using workarea::boardmesh::drawnLineCentres;
using workarea::boardmesh::MeshOnBoard;
using workarea::boardmesh::parseCentreMeshId;
using workarea::boardmesh::parseClipPieceId;
using workarea::boardmesh::parseCutPieceId;
using workarea::boardmesh::parseLoopMeshId;

} // namespace

PcbSceneGeometry::PcbSceneGeometry(ProjectManager &project, Scene *scene)
    : m_project(project), m_scene(scene)
{
}

bool PcbSceneGeometry::copperMeshIds(const PcbLayerStrategy &strategy, QStringList &ids,
                                     QString *message)
{
    return copperMeshIdsOfStrategy(m_project.projectData(), strategy, m_scene, ids, message);
}

bool PcbSceneGeometry::silkscreenMeshIds(const PcbLayerStrategy &strategy, QStringList &ids,
                                         QString *message)
{
    return ::silkscreenMeshIds(m_project, strategy, m_scene, ids, message);
}

bool PcbSceneGeometry::solderMaskMeshIds(const PcbLayerStrategy &strategy, QStringList &ids,
                                         QString *message)
{
    if (!::solderMaskMeshIds(m_project, strategy, m_scene, ids, message))
        return false;
    // The layer's meshes are replaced by their closed loops, and a mask with no loop that closes
    // counts as a failure too.
    ids = closedLoopMeshIds(ids, true, m_scene);
    return !ids.isEmpty();
}

QStringList PcbSceneGeometry::featureMeshIds(const QList<PcbGraphicsReference> &references,
                                             int *unresolved)
{
    return collectFeatureMeshIds(m_project.projectData(), references, m_scene, unresolved);
}

QStringList PcbSceneGeometry::outlineFallbackMeshIds(const PcbOutlineFallback &fallback, int side,
                                                     QString *message)
{
    // A disabled contour is no error: the list is empty and no message is set. A failed build also
    // gives an empty list, but passes on its reason.
    if (fallback.contourMode == PcbContourMode::Disabled)
        return {};
    const PcbOutlineBuildResult result =
        generateFallbackOutline(m_project, fallback, side, m_scene);
    if (result.ok && !result.objectId.isEmpty())
        return closedLoopMeshIds({result.objectId}, false, m_scene);
    setPcbMessage(message, result.message);
    return {};
}

QStringList PcbSceneGeometry::outlineSourceMeshIds(const PcbLayerStrategy &strategy, int side)
{
    // Works from the inside out: the meshes are split into closed loops, the loops that belong to
    // the board are kept, and a drawn line is then replaced by its centre. boardEdgeMeshIds skips
    // that last step, because the copper is bounded by the edge and not by the path cut along it.
    return drawnLineCentres(
        boardLoopsOnly(closedLoopMeshIds(
                           ::outlineSourceMeshIds(m_project.projectData(), strategy, side, m_scene),
                           false, m_scene),
                       m_scene),
        m_scene);
}

void PcbSceneGeometry::slotCentreLineMeshIds(const QStringList &ids, double width,
                                             QStringList &centres, QStringList &rest)
{
    centres.clear();
    rest.clear();
    for (const QString &id : ids) {
        // A slot's outline is one loop; anything else is left to the pocket.
        const QStringList loops = closedLoopMeshIds({id}, false, m_scene);
        // Each id ends in exactly one list. With no loop, several loops, or a loop that gives no
        // centre line, the string is empty and the original id goes to rest.
        const std::string centre =
            loops.size() == 1 ? pcbSlotCentreLineMesh(loops.front().toStdString(), width, m_scene)
                              : std::string();
        if (centre.empty())
            rest << id;
        else
            centres << QString::fromStdString(centre);
    }
}

QStringList PcbSceneGeometry::outlineMeshIdsForSide(int side)
{
    return boardEdgeMeshIds(m_project, side, m_scene);
}

bool PcbSceneGeometry::filterCopperMeshesForSide(int side, const QStringList &ids, QStringList &out,
                                                 QString *message)
{
    // Copper that runs along the board's edge keeps its whole closed loops: the pocket is
    // bounded by the outline anyway, and an opened loop cannot be pocketed around.
    QStringList kept;
    // The filter edits the list it is given, so each mesh is passed alone to learn whether
    // anything of it remains. The original id is kept then, not the filtered copy that may stand
    // in the list.
    for (const QString &id : ids) {
        std::vector<std::string> one{id.toStdString()};
        filterOutlineFromMachiningMeshes(m_project, side, one, m_scene);
        if (!one.empty())
            kept << id;
    }
    const QStringList loops = closedLoopMeshIds(kept, true, m_scene);
    // The pocket is bounded by the board: copper beyond the edge is cut off there, or the
    // rings would cross the edge's and nothing could be pocketed.
    out.clear();
    const Clip::PathsD board = copperBoard(m_project, side, m_scene);
    // Without an edge there is nothing to clip against, and the closed loops pass through whole.
    if (board.empty()) {
        out = loops;
        return true;
    }
    // Each mesh's loops are one region, clipped together: the loops of different meshes are
    // no region together.
    std::vector<std::string> sources;
    std::map<std::string, QStringList> loopsOf;
    for (const QString &id : loops) {
        std::string source;
        bool copper = false;
        // An id that is not a derived loop's is its own source and forms a group of one.
        if (!parseLoopMeshId(id.toStdString(), source, copper))
            source = id.toStdString();
        QStringList &of = loopsOf[source];
        // The map sorts by id, so the order of first appearance is kept separately: loops of
        // meshes b, a, b give the groups b, a, and the output follows the input.
        if (of.isEmpty())
            sources.push_back(source);
        of << id;
    }
    Clip::PathsD pieces;
    for (const std::string &source : sources) {
        const MeshOnBoard made =
            clipMeshLoopsToBoard(source, loopsOf[source], side, board, m_scene);
        out << made.ids;
        // The counts add up over all calls on this object, so one geometry should serve one run;
        // buildBoardOperations makes a new one each time.
        m_copperCut += made.cut;
        m_copperLeftOut += made.leftOut;
        // Only clipped pieces are collected, not the loops left whole. With none, the test below
        // is skipped and the copper is accepted.
        pieces.insert(pieces.end(), made.pieces.begin(), made.pieces.end());
    }
    // Copper over the whole board leaves nothing around it to clear (the loops wholly inside
    // the board cannot cover it all).
    if (!pieces.empty() && !hasPositiveArea(pcbDifference(board, pieces))) {
        setPcbMessage(message, pcbNoClearanceRegionText(side));
        out.clear();
        return false;
    }
    return true;
}

PcbOutlineSideStatus PcbSceneGeometry::outlineStatusForSide(int side)
{
    PcbSceneOutlineServices services(m_project, m_scene);
    return pcbOutlineStatusForSide(m_project.projectData().pcbProject, side, services);
}

QStringList boardEdgeMeshIds(ProjectManager &manager, int side, Scene *scene)
{
    const ProjectData &project = manager.projectData();
    const QStringList manual = manualOutlineMeshIds(manager, side, scene);
    return boardLoopsOnly(
        closedLoopMeshIds(manual.isEmpty() ? outlineLayerMeshIds(project, side, scene) : manual,
                          false, scene),
        scene, true);
}

QStringList manualOutlineMeshIds(ProjectManager &manager, int side, Scene *scene)
{
    const ProjectData &project = manager.projectData();
    const PcbProjectState &state = project.pcbProject;
    // This fallback decides which outline side counts. Fallbacks of the other side are passed over
    // below, while the requested side is still the one each outline is built for.
    const PcbOutlineFallback *first = findOutlineFallbackForOutlineSide(state);
    OrderedIdSet ids;
    if (!first)
        return {};
    for (const PcbOutlineFallback &fallback : state.outlineFallbacks) {
        if (fallback.side != first->side || !fallback.enabled ||
            fallback.contourMode == PcbContourMode::Disabled)
            continue;
        const PcbOutlineBuildResult result =
            generateFallbackOutline(manager, fallback, side, scene);
        // A fallback that cannot be built is left out without stopping the others, and an object
        // that two of them share is listed once.
        if (result.ok)
            ids.appendUniqueId(result.objectId);
    }
    return ids.ids();
}

QList<Paths *> buildBoardOperations(ProjectManager &manager, Scene *scene,
                                    PcbGenerationTables &tables, QString *message,
                                    const PcbToolLibrary *library)
{
    ProjectData &project = manager.projectData();
    // The snapshot is a local that inputs only points to, so it must live until buildPcbOperations
    // returns. With a library given, the installed one is not read.
    const PcbToolLibrary installed = library ? PcbToolLibrary() : pcbToolLibrarySnapshot();
    PcbSceneGeometry geometry(manager, scene);
    PcbOperationInputs inputs;
    inputs.project = &project;
    inputs.library = library ? library : &installed;
    inputs.geometry = &geometry;
    QList<Paths *> records = buildPcbOperations(inputs, tables, message);
    // Copper is mentioned only when there are operations; for an empty result the message keeps
    // the reason the build gave.
    if (!records.isEmpty() && (geometry.copperCut() > 0 || geometry.copperLeftOut() > 0))
        setPcbMessage(message,
                      pcbCopperClippedText(geometry.copperCut(), geometry.copperLeftOut()));
    return records;
}

void invalidateDrillOperations(ProjectData &project, int side, const QList<PcbDrillGroup> &groups,
                               PcbSceneHost *controller)
{
    // Design items are keyed from zero: Top, side 1, is item 0 and Bottom, side 2, is item 1. The
    // side itself is checked just below, before the item is used.
    const auto item = project.designItems.find(side - 1);
    Scene *scene = controller ? controller->scene() : nullptr;
    if ((side != 1 && side != 2) || item == project.designItems.end() || !item->second || !scene)
        return;
    std::set<std::string> holes;
    const auto addSubtree = [&holes, scene](const std::string &name) {
        // The name goes in even when the scene has no such mesh, so an operation that still
        // selects it is found.
        holes.insert(name);
        // Walks the hole's mesh and its descendants with a stack of its own. A name not found puts
        // a null on it, which the loop drops.
        std::vector<const Mesh *> pending{scene->findMeshRecursive(name)};
        while (!pending.empty()) {
            const Mesh *mesh = pending.back();
            pending.pop_back();
            if (!mesh)
                continue;
            holes.insert(mesh->id);
            for (const Mesh *child : mesh->children)
                pending.push_back(child);
        }
    };
    for (const PcbDrillGroup &group : groups) {
        // Only groups drilled from this side matter, and registration pins are not ordinary holes.
        // For a call with side 1, a group with execution side 2 changes nothing.
        if (int(group.executionSide) != side || isRegistrationPinGroup(group))
            continue;
        for (const PcbDrillFeature &feature : group.features) {
            for (const QString &uuid : feature.objectReference.meshUuids)
                addSubtree(uuid.toStdString());
            // A negative id refers to no graphics, so the feature is known by its mesh ids alone.
            if (feature.objectReference.graphicsId < 0)
                continue;
            // All design items are searched, since the graphics of a hole need not belong to the
            // item whose operations are being checked.
            for (const auto &entry : project.designItems)
                if (entry.second)
                    for (const Graphics *g : entry.second->getGraphicsList())
                        if (g && g->getId() == feature.objectReference.graphicsId)
                            for (const std::string &uuid : g->getListMeshesUuids())
                                addSubtree(uuid);
        }
    }
    for (Paths *operation : item->second->getPathList()) {
        const std::vector<std::string> selected = operation->getSelectedMeshes();
        // One shared mesh is enough: an operation over ten holes is generated again as a whole
        // when one of them is in the set.
        if (std::none_of(selected.begin(), selected.end(),
                         [&holes](const std::string &id) { return holes.count(id) > 0; }))
            continue;
        // State 0 marks the operation as not generated; its old toolpaths are hidden with it, so
        // that the view does not show a result that no longer holds.
        operation->setPathState(0);
        for (const auto &entry : operation->getGcodeMeshUuidMap())
            controller->setMeshesDisplayMode(entry.second, false, 1);
    }
}

PcbDrillInvalidation sceneDrillInvalidation(ProjectData &project, PcbSceneHost *controller)
{
    // The function keeps a reference to the project and the bare controller pointer, so both must
    // outlive it.
    return [&project, controller](int side, const QList<PcbDrillGroup> &groups) {
        invalidateDrillOperations(project, side, groups, controller);
    };
}

namespace {

// Made again as it was made: the loops of a mesh, a mesh's filtered copy, a generated outline;
// what they were made of first. Saved files bound nothing here: the nesting of ids is.
bool restoreDerivedMesh(ProjectManager &manager, const std::string &id, Scene *scene, int depth)
{
    // A mesh already in the scene ends the search. That stops the recursion at the layers' own
    // meshes and lets several derived meshes share one source without making it twice.
    if (scene->findMeshRecursive(id))
        return true;
    // The id asked for is depth 0, so a chain may have five levels. A piece clipped from a loop of
    // a layer mesh needs three: piece 0, loop 1, layer mesh 2.
    if (depth > 4)
        return false;
    std::string source;
    bool copper = false;
    int side = 0;
    if (std::string loop; parseClipPieceId(id, loop, side)) {
        if (!restoreDerivedMesh(manager, loop, scene, depth + 1))
            return false;
        // The whole loop is clipped again and all its pieces are made, not just the one named; the
        // number in the id then picks out the right one.
        clipLoopToBoard(scene->findMeshRecursive(loop), side, copperBoard(manager, side, scene),
                        scene);
    } else if (parseCutPieceId(id, source, side)) {
        if (!restoreDerivedMesh(manager, source, scene, depth + 1))
            return false;
        // The loops must be the same set that filterCopperMeshesForSide grouped under this source,
        // with the copper flag true, because the pieces are numbered over all of them together.
        clipMeshLoopsToBoard(source,
                             closedLoopMeshIds({QString::fromStdString(source)}, true, scene), side,
                             copperBoard(manager, side, scene), scene);
    } else if (parseLoopMeshId(id, source, copper)) {
        if (!restoreDerivedMesh(manager, source, scene, depth + 1))
            return false;
        closedLoopMeshIds({QString::fromStdString(source)}, copper, scene);
    } else if (std::string inner; parseCentreMeshId(id, source, inner)) {
        // A centre line is made from two meshes, and both must be back before it can be.
        if (!restoreDerivedMesh(manager, source, scene, depth + 1) ||
            !restoreDerivedMesh(manager, inner, scene, depth + 1))
            return false;
        centreLineMesh(source, inner, scene);
    } else if (parsePcbSlotCentreId(id, source)) {
        if (!restoreDerivedMesh(manager, source, scene, depth + 1))
            return false;
        // The id gives only the source, so no width is known here and 0.0 is passed.
        pcbSlotCentreLineMesh(source, 0.0, scene);
    } else if (parsePcbFilteredMeshId(id, source, side)) {
        if (!restoreDerivedMesh(manager, source, scene, depth + 1))
            return false;
        std::vector<std::string> one{source};
        filterOutlineFromMachiningMeshes(manager, side, one, scene);
    } else {
        // An id that fits none of the patterns can only be a generated outline, or it is unknown
        // and the call reports failure.
        return restoreGeneratedOutline(manager, id, scene);
    }
    // Making the source's meshes does not prove that this one is among them. If the edge now cuts
    // a loop into two pieces, an id with piece number 2 is not made and counts as missing.
    return scene->findMeshRecursive(id) != nullptr;
}

} // namespace

int restorePcbDerivedMeshes(ProjectData &project, PcbSceneHost *controller)
{
    // Dropped before the scene is checked, so even a call without one leaves no cache that names
    // meshes of the replaced scene.
    workarea::boardmesh::forgetLoopMeshes();
    forgetOutlineFilterCopies();
    forgetGeneratedOutlines();
    Scene *scene = controller ? controller->scene() : nullptr;
    if (!scene)
        return 0;
    ProjectManager &manager = controller->project();
    // Ids are gathered first and made afterwards. One wanted twice is made once, since the second
    // look finds it in the scene, but one that cannot be made counts once per mention.
    std::vector<std::string> wanted;
    std::vector<Contour2DPath *> contours;
    for (const auto &entry : project.designItems) {
        if (!entry.second)
            continue;
        for (Paths *operation : entry.second->getPathList()) {
            if (!operation)
                continue;
            // Boards saved before kept the defaults' rotary angle 0, a G92.4 in every program
            // a three-axis controller refuses.
            operation->setPathAngle(-1.0);
            for (const std::string &id : operation->getSelectedMeshes())
                wanted.push_back(id);
            if (operation->getType() == PathType::kContour2D)
                contours.push_back(static_cast<Contour2DPath *>(operation));
        }
        for (const Graphics *g : entry.second->getGraphicsList())
            if (g && (pcbDerivedKind(*g) == 2 || pcbDerivedKind(*g) == 3))
                for (const std::string &id : g->getListMeshesUuids())
                    wanted.push_back(id);
    }
    int missing = 0;
    for (const std::string &id : wanted)
        if (!restoreDerivedMesh(manager, id, scene, 0))
            ++missing;
    // An outline's tabs hang under the loop they hold, and went with it: each again where the
    // record keeps it, hidden as the run left it.
    for (Contour2DPath *contour : contours) {
        std::vector<SupportTabInfo> remade;
        for (const SupportTabInfo &tab : contour->getSupportTabList()) {
            // A tab without a marker id has nothing to restore, and a marker still in the scene is
            // not attached a second time.
            if (tab.idmesh.empty() || scene->findMeshRecursive(tab.idmesh))
                continue;
            // This can only work after the loop above has made the contours' meshes. A tab whose
            // loop is still absent is passed over and does not raise the count.
            Mesh *loop = scene->findMeshRecursive(tab.mesh_uuid);
            if (!loop)
                continue;
            // A loop just made may not have its world matrix yet, so it is updated before a marker
            // is hung on it.
            loop->updateMatrixWorld();
            // The marker takes half the tab's length: a tab of length 6 passes 3.
            Mesh *marker = controller->attachTabMarker(
                loop, glm::vec3(tab.positionx, tab.positiony, tab.positionz), tab.length * 0.5f);
            // The new marker takes the saved id, so that the operation's tab record points to it
            // again.
            marker->id = tab.idmesh;
            remade.push_back(tab);
        }
        // Only the markers made here are hidden; those found in the scene keep the visibility they
        // have.
        controller->setTabMarkersVisible(remade, false);
    }
    return missing;
}
