/*
 * Keeps a Bottom copy of each shared mechanical outline and switches the board between its two
 * faces. The sync first releases copies that no source needs any longer, then checks that both
 * faces have a node in the scene, and last confirms, replaces or makes each copy. Turning to the
 * Bottom runs this sync first and goes no further if it fails. Graphics are owned through the
 * faces' lists of plain pointers, so they must leave every list before they are deleted.
 */
#include "internal/PCBSharedOutline.h"

#include "PcbSceneHost.h"
#include "internal/PCBLayerPlacement.h"
#include "internal/PCBSceneMeshes.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectManager.h>
#include <render/primitives/Mesh.h>
#include <render/core/Camera.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/CameraFit.h>
#include <render/scene/Scene.h>

#include <QCoreApplication>

namespace {

// The macro only marks the text for translation. outlineText looks it up when it is needed, and
// must use the same context name or the translation is not found.
const char *const kOutlineNoCoordinate = QT_TRANSLATE_NOOP(
    "PCBWorkflowController",
    "The Top or Bottom machining coordinate is unavailable for the shared PCB Outline.");
const char *const kOutlineUnresolved = QT_TRANSLATE_NOOP(
    "PCBWorkflowController", "The shared PCB Outline source could not be resolved.");
const char *const kOutlineNotCopied = QT_TRANSLATE_NOOP(
    "PCBWorkflowController", "The shared PCB Outline could not be copied to the Bottom side.");

QString outlineText(const char *source)
{
    return QCoreApplication::translate("PCBWorkflowController", source);
}

bool outlineFail(QString *error, const char *why)
{
    if (error)
        *error = outlineText(why);
    return false;
}

// A reference read from a file is Unresolved until the scene confirms it: confirming it is no
// edit of the user's, and a reopened board must not come up modified by it.
void makeReferenceValid(PcbGraphicsReference &reference, bool &changed)
{
    if (reference.referenceState == PcbReferenceState::Valid)
        return;
    // An Unresolved reference with no reason becomes Valid without counting as a change; any other
    // state, or a stored reason, does count. An earlier true is never lowered.
    changed = changed || reference.referenceState != PcbReferenceState::Unresolved ||
              !reference.reason.isEmpty();
    reference.referenceState = PcbReferenceState::Valid;
    reference.reason.clear();
}

// Gives null both for a missing key and for a key whose item is empty.
DesignItem *outlineFace(ProjectData &project, int key)
{
    const auto found = project.designItems.find(key);
    return found == project.designItems.end() ? nullptr : found->second.get();
}

} // namespace

// The board mode is part of the test, so leaving double-sided mode makes the next sync release all
// the copies.
bool isSharedPcbOutlineSource(PcbBoardMode mode, const PcbSource &source)
{
    return mode == PcbBoardMode::DoubleSided &&
           source.sourceSide == PcbSourceSide::SharedMechanical &&
           source.layerType == PcbLayerType::Outline &&
           source.parserState.status == PcbParserStatus::Ready && source.objectReference.isValid();
}

// Frees the graphics behind the reference and resets it; pointers to them taken earlier are
// invalid afterwards. Returns true for any valid reference, even one that resolves to nothing,
// because the reference itself has changed.
bool releaseReferenceGraphics(ProjectData &project, PcbGraphicsReference &reference,
                              PcbSceneHost *controller)
{
    if (!reference.isValid())
        return false;
    const QList<Graphics *> doomed = PcbProjectState::resolveReference(project, reference);
    for (auto &[key, item] : project.designItems) {
        if (!item)
            continue;
        QList<Graphics *> list = item->getGraphicsList();
        bool changed = false;
        // Going backwards keeps the indices still to be visited right after a removal.
        for (int i = list.size() - 1; i >= 0; --i)
            if (doomed.contains(list[i])) {
                list.removeAt(i);
                changed = true;
            }
        if (changed)
            item->setGraphicsList(list);
    }
    for (Graphics *entry : doomed) {
        // Reads the graphics entry, so it has to come before the delete.
        if (controller)
            controller->removeModelMeshes(*entry);
        delete entry; // no face holds it any more
    }
    reference = PcbGraphicsReference();
    return true;
}

// Copies each Top graphics whose meshes are in the scene and skips the others: of two, one without
// meshes, one copy is made and the call succeeds. It fails when no copy is left. The Bottom list
// and the reference are written after the loop, so they never hold a half-made set.
bool copySharedOutlineToBottom(ProjectData &project, PcbSource &source, DesignItem *bottom,
                               AxisNodeMesh *bottomNode, Scene *scene, QString *error)
{
    if (!bottom || !bottomNode || !scene)
        return false;
    const QList<Graphics *> tops =
        PcbProjectState::resolveReference(project, source.objectReference);
    if (tops.isEmpty())
        return outlineFail(error, kOutlineUnresolved);
    const workarea::SceneMeshIndex index(scene);
    QList<Graphics *> kept;
    for (const Graphics *top : tops) {
        auto copy = std::make_unique<Graphics>();
        // Each copy needs its own id: a counter at 12 gives 12 and moves on to 13. A copy dropped
        // further down leaves a gap in the numbers.
        copy->setId(project.nGraphihcessMaxNum++);
        copy->setName(top->getName());
        copy->setType(top->getType());
        copy->setColor(top->getColor());
        copy->setShowState(top->getShowState());
        copy->setActiveState(0);
        std::vector<std::string> clones;
        for (const std::string &id : top->getListMeshesUuids()) {
            Mesh *mesh = index.find(id);
            if (!mesh)
                continue;
            // The clone keeps the local transform: under the Bottom node it stands where the
            // turned-over board has its outline.
            Mesh *clone = mesh->clone();
            bottomNode->add(clone);
            // The new parent changes where the clone stands in the world, so its matrices are
            // brought up to date before its box.
            workarea::refreshWorldFromRoot(clone);
            clone->updateBoundingBox();
            clones.push_back(clone->id);
        }
        if (clones.empty())
            continue;
        copy->setListMeshesUuids(clones);
        // Ownership leaves the unique_ptr here and passes to the Bottom's list below; copies
        // skipped above are freed by it.
        kept << copy.release();
    }
    if (kept.isEmpty())
        return outlineFail(error, kOutlineNotCopied);
    QList<Graphics *> list = bottom->getGraphicsList();
    list << kept;
    bottom->setGraphicsList(list);
    // Cleared first, so the reference names the new copies and nothing older.
    source.sharedBottomObjectReference = PcbGraphicsReference();
    source.sharedBottomObjectReference.addGraphics(kept);
    return true;
}

// Returns true when there is nothing to do. A missing controller gives false with the error text
// left empty.
bool syncSharedPcbOutline(ProjectManager &manager, PcbSceneHost *controller, QString *error)
{
    if (error)
        error->clear();
    if (!controller)
        return false;
    ProjectData &project = manager.projectData();
    PcbProjectState &pcb = project.pcbProject;
    // Such a project is left exactly as it is, and that counts as success.
    if (pcb.preservedNewerSchema)
        return true;
    bool changed = false;
    bool needed = false;
    for (PcbSource &source : pcb.sources) {
        if (isSharedPcbOutlineSource(pcb.boardMode, source))
            needed = true;
        else if (releaseReferenceGraphics(project, source.sharedBottomObjectReference, controller))
            changed = true;
    }
    // What was already changed is marked even when a later step fails, so that the saved
    // project never disagrees with the scene.
    const auto finish = [&](bool ok) {
        if (changed)
            manager.setProjectModified(true);
        return ok;
    };
    // Without a shared outline the Bottom coordinate is not asked for at all.
    if (!needed)
        return finish(true);

    DesignItem *bottom = ensurePcbMachiningCoordinate(project, 2, controller);
    DesignItem *top = outlineFace(project, 0);
    Scene *scene = controller->scene();
    AxisNodeMesh *topNode = scene && top ? scene->findAxisNodeMesh(top->getUuid()) : nullptr;
    AxisNodeMesh *bottomNode =
        scene && bottom ? scene->findAxisNodeMesh(bottom->getUuid()) : nullptr;
    if (!bottom || !top || !topNode || !bottomNode) {
        outlineFail(error, kOutlineNoCoordinate);
        return finish(false);
    }
    for (PcbSource &source : pcb.sources) {
        if (!isSharedPcbOutlineSource(pcb.boardMode, source))
            continue;
        // Checked even when a copy exists: an outline whose Top graphics are gone is an error, not
        // a reason to go on using the copy.
        if (PcbProjectState::resolveReference(project, source.objectReference).isEmpty()) {
            outlineFail(error, kOutlineUnresolved);
            return finish(false);
        }
        makeReferenceValid(source.objectReference, changed);
        PcbGraphicsReference &copy = source.sharedBottomObjectReference;
        bool present = copy.isValid();
        if (present) {
            const QList<Graphics *> copies = PcbProjectState::resolveReference(project, copy);
            // A copy is replaced when its graphics are gone or its mesh count differs: with three
            // meshes in the Top reference and two in the copy, the copy is released and made anew
            // below.
            if (copies.isEmpty() ||
                copy.meshUuids.size() != source.objectReference.meshUuids.size()) {
                releaseReferenceGraphics(project, copy, controller);
                changed = true;
                present = false;
            }
        }
        if (!present) {
            if (!copySharedOutlineToBottom(project, source, bottom, bottomNode, scene, error))
                return finish(false);
            changed = true;
        } else {
            makeReferenceValid(copy, changed);
        }
    }
    return finish(true);
}

// Everything that can fail is checked before the active face changes, so a false result leaves the
// current face active. The sync's error text is not passed on to the caller.
bool activatePcbSide(ProjectManager &manager, int side, PcbSceneHost *controller)
{
    if ((side != 1 && side != 2) || !controller)
        return false;
    if (side == 2 && !syncSharedPcbOutline(manager, controller, nullptr))
        return false;
    ProjectData &project = manager.projectData();
    // Sides count from 1 and face keys from 0: side 1 is key 0, side 2 is key 1.
    const int key = side == 2 ? 1 : 0;
    DesignItem *item = outlineFace(project, key);
    if (!item || item->getUuid().empty())
        return false;
    project.emCurMachiningAngle = key;
    // All faces are switched off before the chosen one is switched on, so that exactly one is
    // active afterwards.
    for (auto &[id, face] : project.designItems)
        if (face)
            face->setActive(false);
    item->setActive(true);
    controller->setCurrentCoordinate(item->getUuid());
    // The Bottom frame is the Top one turned over at the same height, so its origin does not say
    // which way to look: the side does.
    if (Scene *scene = controller->scene(); scene && scene->viewCamera) {
        viewAlongZ(*scene->viewCamera, side == 1);
        scene->viewCamera->homeAbove = side == 1;
    }
    return true;
}
