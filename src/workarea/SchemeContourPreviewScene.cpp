/*
 * Makes, styles, selects and takes down the ring meshes that preview a contour record's models.
 * Generation picks one of three ways to make rings from the record's options, stores their ids in
 * the record and queues their selection. The queued step carries ids and looks the meshes up
 * again, so a ring that has left the scene by then is skipped. Hiding and clearing advance the
 * generation before they touch the scene, so that a selection queued earlier does not bring the
 * rings back.
 */
#include "SchemeContourPreviewScene.h"

#include "DesignAreaController.h"
#include "board/internal/SceneNames.h"

#include <preview/MeshNesting.h>
#include <preview/SchemeContourPreview.h>
#include <preview/ToolpathBuilder.h>
#include <project/Graphics.h>
#include <project/PathType.h>
#include <project/ProjectManager.h>
#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Contour3DPath.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/SchemeContourLineMaterial.h>
#include <render/scene/FeatureSummary.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <selection/ChooseObjBtnWgt.h>

#include <QWidget>

#include <unordered_set>

namespace SchemeContourPreview {

namespace {

// Dashed, two pixels wide: the line material's look of a chosen ring.
constexpr int kChosenRingState = 2;
// The builders' selection mode that keeps the largest ring alone.
constexpr std::int32_t kLargestRing = 1;
const glm::vec3 kRingColour(1.0f, 0.0f, 0.0f);

Scene *sceneOf()
{
    return DesignAreaController::instance()->scene();
}

std::vector<std::string> uuidsOf(const std::vector<Mesh *> &meshes)
{
    std::vector<std::string> ids;
    for (const Mesh *mesh : meshes)
        if (mesh)
            ids.push_back(mesh->id);
    return ids;
}

// The projected rings of some meshes at their bottom, through the scene's selection.
std::vector<Mesh *> projectedRings(DesignAreaController *controller,
                                   const std::vector<Mesh *> &meshes)
{
    controller->selectMeshesByUuid(uuidsOf(meshes));
    return controller->contourPreviews().previewSelectionProjectedContour();
}

// The largest ring of every body of the models, by the body's faces, when some model holds
// several bodies. False, with nothing left in the scene, when the bodies cannot all be told
// apart or one of them gives no ring.
bool faceRingsOfBodies(DesignAreaController *controller, const std::vector<std::string> &models,
                       std::vector<Mesh *> &rings)
{
    Scene *scene = controller->scene();
    preview::ToolpathBuilder *builder = controller->pathBuilder();
    if (!scene || !builder)
        return false;
    // A summary that is not valid, or that has no model with several bodies, is a plain "no": the
    // caller then falls back to grouping the meshes by body.
    const FeatureSummary summary = buildFeatureSummary(scene, models);
    if (!summary.valid || !summary.hasMultiShell)
        return false;
    std::vector<std::pair<Mesh *, const SummaryShell *>> bodies;
    for (const SummaryObject &object : summary.objects)
        for (const SummaryShell &shell : object.shells) {
            // All bodies are resolved before a ring is built, so a refusal in this loop has
            // nothing to clean up.
            Mesh *mesh = scene->findMeshRecursive(shell.meshName);
            if (!mesh || shell.faceIds.empty())
                return false;
            bodies.emplace_back(mesh, &shell);
        }
    // The bodies found must match the summary's own count, with a negative count taken as zero.
    // Two listed shells against a count of 3 refuse the whole attempt rather than preview part of
    // the model.
    if (bodies.size() != std::size_t(std::max(summary.shellCount, 0)))
        return false;
    std::vector<Mesh *> made;
    for (const auto &[mesh, shell] : bodies) {
        std::vector<int> faces(shell->faceIds.begin(), shell->faceIds.end());
        std::vector<Mesh *> body = builder->buildProjectedContourMeshForFaces(
            mesh, faces, kRingColour, false, kLargestRing);
        // Nulls go before the empty test, so a result holding nothing but nulls counts as a body
        // without a ring.
        body.erase(std::remove(body.begin(), body.end(), nullptr), body.end());
        if (body.empty()) {
            // One failing body undoes the rings already made for the bodies before it. The
            // caller's list is still untouched, because it is extended only after the loop has
            // succeeded for every body.
            controller->removeMeshesByUuid(uuidsOf(made));
            return false;
        }
        made.insert(made.end(), body.begin(), body.end());
    }
    rings.insert(rings.end(), made.begin(), made.end());
    return true;
}

// Size is judged by the x-y bounding box, not by the enclosed area: a 10 by 4 ring counts as 40
// and beats a 6 by 6 one at 36. Starting from -1 lets a ring of zero area win too, and on a tie
// the earlier ring stays. The result is null only when the list holds no ring.
Mesh *largestRing(const std::vector<Mesh *> &rings)
{
    Mesh *best = nullptr;
    float bestArea = -1.0f;
    for (Mesh *ring : rings) {
        if (!ring)
            continue;
        const glm::vec3 size = preview::nestingOutlineOf(ring, true).box.size();
        const float area = size.x * size.y;
        if (area > bestArea) {
            bestArea = area;
            best = ring;
        }
    }
    return best;
}

} // namespace

// Returns the one shared function object by reference, so assigning to the result installs the
// source for all callers. Until then it is empty and must be tested before it is called.
HoleRingSource &holeRingSource()
{
    static HoleRingSource source;
    return source;
}

std::vector<Mesh *> findMeshesByUuid(const std::vector<std::string> &ids)
{
    std::vector<Mesh *> meshes;
    Scene *scene = sceneOf();
    if (!scene)
        return meshes;
    for (const std::string &id : ids)
        if (Mesh *mesh = scene->findMeshRecursive(id))
            meshes.push_back(mesh);
    return meshes;
}

void resetMeshSelectionState(const std::vector<std::string> &ids)
{
    for (Mesh *mesh : findMeshesByUuid(ids)) {
        mesh->traverse([](Mesh *node) {
            node->setState(0, true);
            node->selected = false;
            node->showBoundingBox(false);
            // Face picks exist on this kind of mesh alone; -1 stands for no face.
            if (node->kind == MeshKind::FaceSelectable) {
                node->pickedFace = -1;
                node->hoveredFace = -1;
                node->selectedFaces.clear();
                node->secondFace = -1;
                node->secondFaces.clear();
            }
        });
    }
}

void showContourPreviewSelection(const std::vector<std::string> &models,
                                 const std::vector<std::string> &contours)
{
    resetMeshSelectionState(models);
    DesignAreaController *controller = DesignAreaController::instance();
    controller->clearSelectionHighlight();
    // The listeners are told about the empty selection here, since this path returns before
    // selectMeshes.
    if (contours.empty()) {
        Sigs::instance()->selectionModified({}, false);
        return;
    }
    for (const std::string &id : contours)
        controller->setMeshDisplayMode(id, true, 0);
    // The ids are resolved only now, because this may run well after the rings were made. If none
    // resolves, nothing is selected and the models stay reset.
    const std::vector<Mesh *> rings = findMeshesByUuid(contours);
    if (rings.empty())
        return;
    if (Scene *scene = sceneOf())
        scene->selectMeshes(rings, true);
    // The dashed state is set after selecting, so that it is the last look applied to the rings.
    for (Mesh *ring : rings)
        ring->setState(kChosenRingState, true);
}

void scheduleContourPreviewSelection(const std::vector<std::string> &models,
                                     const std::vector<std::string> &contours)
{
    // Both lists are captured by value, as the step runs after the caller's vectors may be gone.
    scheduleSelection([models, contours] { showContourPreviewSelection(models, contours); },
                      !contours.empty());
}

std::vector<Mesh *> buildOuterContoursForBody(DesignAreaController *controller,
                                              const std::vector<Mesh *> &body)
{
    if (!controller || body.empty())
        return {};
    std::vector<Mesh *> rings = projectedRings(controller, body);
    // With no ring or a single one there is no nesting to decide.
    if (rings.size() < 2)
        return rings;
    std::vector<std::int32_t> parents;
    // Outlines that cross have no nesting. The empty parent list, passed along with a count of at
    // least two rings, leaves the decision to outerRingsByNesting.
    try {
        parents = preview::findNestingParents(rings, true);
    } catch (const toolpath::OutlinesCrossError &) {
        parents.clear();
    }
    const RingChoice choice =
        outerRingsByNesting(std::vector<int>(parents.begin(), parents.end()), int(rings.size()));
    // The choice holds indices into the ring list. For rings at depths 0, 1 and 2, the first and
    // third are kept and the middle one, a hole, is removed. Its pointer in the list must not be
    // used after that.
    if (!choice.fallback) {
        std::vector<Mesh *> kept;
        std::vector<std::string> holes;
        for (int i : choice.kept)
            kept.push_back(rings[std::size_t(i)]);
        for (int i : choice.holes)
            if (rings[std::size_t(i)])
                holes.push_back(rings[std::size_t(i)]->id);
        controller->removeMeshesByUuid(holes);
        return kept;
    }
    // Undecidable nesting: the largest ring alone stands for the body.
    Mesh *largest = largestRing(rings);
    // The largest ring stays in the scene as the same mesh; only the others are removed.
    std::vector<std::string> others;
    for (Mesh *ring : rings)
        if (ring && ring != largest)
            others.push_back(ring->id);
    controller->removeMeshesByUuid(others);
    return largest ? std::vector<Mesh *>{largest} : std::vector<Mesh *>{};
}

bool generateContourPreview(Contour3DPath *record, DesignAreaController *controller,
                            const std::vector<Mesh *> &chosen, std::vector<std::string> &uuids)
{
    if (!record || !controller || chosen.empty())
        return false;
    const std::vector<std::string> models = record->getModelMeshIds();
    std::vector<Mesh *> rings;
    if (record->innerContourOnly) {
        // The inner option wins over the outer one.
        if (holeRingSource())
            rings = holeRingSource()(chosen, record->smallHoleInnerContourOnly);
    } else if (record->outerContourOnly) {
        // A refusal leaves the ring list empty, so the fallback by body group never mixes with
        // rings made from faces.
        if (!faceRingsOfBodies(controller, models, rings))
            for (const std::vector<Mesh *> &body : groupMeshesByBody(chosen))
                for (Mesh *ring : buildOuterContoursForBody(controller, body))
                    rings.push_back(ring);
    } else {
        // With neither option set, all projected rings of the chosen meshes are used, holes
        // included.
        rings = projectedRings(controller, chosen);
    }
    rings.erase(std::remove(rings.begin(), rings.end(), nullptr), rings.end());
    applySchemeContourLineMaterial(rings);
    // Nulls were erased above, so each ring can be read. The list is appended to, and the record
    // gets all of it, including ids present on entry; a caller that wants just the new rings
    // passes it empty.
    for (const Mesh *ring : rings)
        uuids.push_back(ring->id);
    // Stored even when empty, so that ids from an earlier preview do not stay in the record.
    record->setContourMeshIds(uuids);
    resetMeshSelectionState(models);
    controller->clearSelectionHighlight();
    controller->applyPathInfo(record, true);
    // Without rings the record's selected meshes and their count keep their former values, and no
    // selection is queued.
    if (uuids.empty())
        return false;
    record->setSelectedMeshes(uuids);
    record->setSelectObjCount(int(uuids.size()));
    scheduleContourPreviewSelection(models, uuids);
    return true;
}

// The rings are hidden, not removed, and the record keeps their ids, so they can be shown again
// later.
void hidePathContourPreview(Paths *record, DesignAreaController *controller)
{
    if (!record || !controller)
        return;
    std::vector<std::string> rings;
    if (auto *contour = dynamic_cast<Contour3DPath *>(record))
        rings = contour->getContourMeshIds();
    else if (auto *chamfer = dynamic_cast<Chamfer3DPath *>(record))
        rings = chamfer->getContourMeshIds();
    else
        return;
    // Hidden rings are not shown and selected again by a step queued before.
    advanceGeneration();
    for (const std::string &id : rings)
        controller->setMeshDisplayMode(id, false, 0);
    controller->applyPathInfo(record, true);
    controller->clearSelectionHighlight();
}

void clearSchemeContourPreviews(QWidget *pageStack, DesignAreaController *controller,
                                std::vector<std::string> &savedSelection, bool &choosing,
                                bool &secondChoose)
{
    // Done before the null checks, so queued selections are outdated even when there is no page or
    // controller to clear.
    advanceGeneration();
    if (!controller || !pageStack)
        return;
    std::vector<Paths *> records;
    // Several choosers can hold the same record. The set lets each record through once, while the
    // vector keeps the order in which the choosers were found.
    std::unordered_set<Paths *> seen;
    for (ChooseObjBtnWgt *chooser : pageStack->findChildren<ChooseObjBtnWgt *>())
        if (Paths *record = chooser->pathInfo())
            if (seen.insert(record).second)
                records.push_back(record);
    for (Paths *record : records)
        hidePathContourPreview(record, controller);
    std::vector<std::string> models;
    // A model id can turn up under more than one graphic; it is reset once, and empty ids are
    // skipped.
    std::unordered_set<std::string> known;
    for (const auto &graphic : controller->project().projectData().lst3DModels)
        if (graphic)
            for (const std::string &id : graphic->getListMeshesUuids())
                if (!id.empty() && known.insert(id).second)
                    models.push_back(id);
    resetMeshSelectionState(models);
    controller->clearSelectionHighlight();
    controller->setSceneViewFlags(true, false);
    controller->setSceneViewMode(0);
    controller->choice().clearChooseCandidates();
    // The saved selection and the two flags belong to the caller and are reset through references.
    // The signal goes out last, so its listeners already find choose mode ended.
    savedSelection.clear();
    choosing = false;
    controller->setRenderOption(0);
    secondChoose = false;
    Sigs::instance()->selectionModified({}, false);
}

} // namespace SchemeContourPreview
