// The registration pins of the alignment pages: their record, preview and placement, the
// drag of a pin in the view and the toolpaths that machine them.

#include "PCBAlignmentController.h"

#include "internal/PCBAlignmentParts.h"

#include "PcbSceneHost.h"
#include "PCBAlignmentWidget.h"
#include "internal/PCBDerivedGraphics.h"
#include "PCBRegistrationPinMeshes.h"
#include "internal/PCBSceneMeshes.h"

#include <operations/KnifePathControl.h>
#include <pcb/PcbPinToolpathTracker.h>
#include <pcb/PcbRegistrationPinLayout.h>
#include <project/DesignItem.h>
#include <project/Paths.h>
#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <render/scene/gizmo/GizmoController.h>

#include <QJsonObject>
#include <QStackedWidget>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace workarea::alignment;

namespace {

// The pin record as it is compared for a change: whether a reference is trusted yet is not
// a change of the pins.
QJsonObject comparablePins(PcbRegistrationPins pins)
{
    // The record arrives by value, so levelling every reference state to Valid alters a copy and
    // leaves the caller's pins as they are.
    for (PcbRegistrationPinPosition &pin : pins.positions)
        pin.geometryReference.referenceState = PcbReferenceState::Valid;
    return pins.toJson();
}

using workarea::refreshWorldFromRoot;

} // namespace

// Brings the stored pins, their meshes, the pages and the preview into step, and returns whether
// the record changed. The result covers the layout done here alone, so a caller that edited the
// record beforehand has to compare for itself, as editRegistrationPins does.
bool PCBAlignmentController::refreshRegistrationPins(bool showPreview)
{
    if (!m_pageStack)
        return false;
    ProjectData &project = m_project.projectData();
    PcbProjectState &pcb = project.pcbProject;
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    // Pin circles of a scene that is gone are forgotten, and made anew where the user removed
    // their layer. A scene made again (a project reopened in the same run) keeps the pins
    // layer it read: dropping it would make the reopened project look changed.
    if (!isEditablePinLayout(m_project.projectData()) && project.emSchemeType == SchemePCB &&
        !pcbpins::previewIds().empty()) {
        // Known preview ids that no longer resolve in this scene mean the scene was replaced, so
        // the placement ends and the circles are dropped. If they do resolve but the derived
        // graphics entry is gone, the full reset runs instead.
        if (!pcbpins::previewPinsInScene(scene)) {
            exitPinPlacement(false);
            pcbpins::deletePreviewPins(scene);
            pcbpins::deleteMachiningPins(scene);
        } else if (!findPcbDerivedGraphics(m_project.projectData(), 1)) {
            resetRegistrationPins();
        }
    }
    PCBAlignmentWidget *current = currentPage();
    bool anyPage = false;
    for (int i = 0; i < m_pageStack->count() && !anyPage; ++i)
        anyPage = qobject_cast<PCBAlignmentWidget *>(m_pageStack->widget(i)) != nullptr;
    // With no alignment page in the stack the preview is hidden and the record stays untouched, so
    // nothing is laid out or marked modified.
    if (!anyPage) {
        pcbpins::hidePreviewPins(m_project.projectData(), scene);
        return false;
    }
    PcbRegistrationPins &pins = pcb.registrationPins;
    // Taken before the layout below writes into the same record through the reference; taken later
    // it would compare the pins with themselves.
    const QJsonObject before = comparablePins(pins);
    bool changed = false;
    // A record kept from a newer schema is not rewritten, and an editable layout is not
    // recomputed, since that would overwrite positions taken from the user's objects.
    if (!pcb.preservedNewerSchema && !isEditablePinLayout(m_project.projectData())) {
        const RegistrationPinStockFrame frame = currentStockFrame(m_project);
        // Laid-out pins keep the meshes they were drilled through while they stay where they
        // were.
        const QList<PcbRegistrationPinPosition> earlier = pins.positions;
        applyRegistrationPinLayout(pins, pcb.boardMode == PcbBoardMode::DoubleSided, frame);
        // Coordinates are compared exactly: a pin laid out again at x 12.5 keeps its reference if
        // it was at 12.5, but not if it was at 12.5001. A changed point id also loses it.
        for (PcbRegistrationPinPosition &pin : pins.positions)
            for (const PcbRegistrationPinPosition &old : earlier)
                if (old.pointId == pin.pointId && old.x == pin.x && old.y == pin.y)
                    pin.geometryReference = old.geometryReference;
        // Runs after the earlier references are restored, so it receives pins that still name the
        // meshes they had.
        pcbpins::syncMachiningPins(m_project, scene, pins, frame.topZ);
        // A reopened board's pins come back untrusted; checked again they are the same pins.
        changed = comparablePins(pins) != before;
    }
    // An unchanged layout leaves the project unmodified, so merely showing a page does not ask the
    // user to save.
    if (changed) {
        m_project.setProjectModified(true);
        emit sigValidityMayHaveChanged();
    }
    refreshPages();
    // The preview may show on the Top page, or when the current page is not an alignment page at
    // all; other page kinds suppress it whatever the caller asks for.
    updatePinDisplay(showPreview && (!current || current->pageKind() == kTop));
    return changed;
}

// Chooses how the pins are shown: hidden where they do not apply, as editable scene objects once
// that layout exists, or else as preview circles.
void PCBAlignmentController::updatePinDisplay(bool show)
{
    ProjectData &project = m_project.projectData();
    PcbProjectState &pcb = project.pcbProject;
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    // Outside the PCB scheme the pins still apply in one case: scheme type 30 with no current
    // scheme widget and a board that has sources.
    const bool applies =
        project.emSchemeType == SchemePCB ||
        (project.emSchemeType == 30 && !project.bCurSchemeWidget && !pcb.sources.isEmpty());
    if (!applies) {
        pcbpins::hidePreviewPins(m_project.projectData(), scene);
        return;
    }
    // Past the scheme pages the pins are the Top side's objects, edited and drilled like any;
    // their machining circles become them.
    if (!project.bCurSchemeWidget && !isEditablePinLayout(m_project.projectData()) &&
        !pcb.preservedNewerSchema && scene && buildEditableRegistrationPins(m_project, scene))
        pcbpins::forgetMachiningPins();
    const bool doubleSided = pcb.boardMode == PcbBoardMode::DoubleSided;
    // Asked again after the build above, which may just have switched the layout. Editable pins
    // take the place of the preview, so it is hidden and the function returns before it could be
    // drawn beside them.
    if (isEditablePinLayout(m_project.projectData())) {
        pcbpins::hidePreviewPins(m_project.projectData(), scene);
        if (scene) {
            // The record is matched to the scene objects first, because the objects are what the
            // user moves in this layout.
            syncRegistrationPinPositions(m_project, scene);
            setEditablePinsInteractive(project, scene,
                                       show && doubleSided && pcb.registrationPins.enabled,
                                       !project.bCurSchemeWidget && !pcb.preservedNewerSchema);
        }
        emit sigViewUpdateRequested();
        return;
    }
    if (show && doubleSided)
        pcbpins::syncPreviewPins(m_project, scene, pcb.registrationPins,
                                 currentStockFrame(m_project).topZ);
    else
        pcbpins::hidePreviewPins(m_project.projectData(), scene);
}

// Clears the drawn pins and their derived graphics but keeps the record, so a later refresh can
// draw them again.
void PCBAlignmentController::resetRegistrationPins()
{
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    // Ends the placement while the preview meshes still exist, since leaving it changes their
    // pickable flag. The refresh inside may come back here, but by then the placement flag is down
    // and the nested exit returns at once.
    exitPinPlacement(false);
    pcbpins::hidePreviewPins(m_project.projectData(), scene);
    pcbpins::deletePreviewPins(scene);
    // The positions keep naming their machining circles: made again they take those ids back,
    // so a board reopened in the same run is not changed by it.
    pcbpins::deleteMachiningPins(scene);
    removePcbDerivedGraphics(m_project.projectData(), 1);
}

// Only the pin at index 0 can become pickable, because the second one is derived from it by
// mirroring. Passing false turns both off.
void PCBAlignmentController::setPreviewPinsPickable(bool first)
{
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    for (std::size_t i = 0; i < pcbpins::previewIds().size(); ++i)
        if (Mesh *pin = pcbpins::previewPin(scene, i))
            pin->pickable = first && i == 0;
}

// Opens the placement and returns whether it started. It needs the Top page, a double-sided board,
// a valid stock frame, enabled pins and a record this version may write; on refusal the page's
// placement state is switched off again.
bool PCBAlignmentController::beginRegistrationPinPlacement()
{
    PCBAlignmentWidget *page = currentPage();
    const ProjectData &project = m_project.projectData();
    const PcbProjectState &pcb = project.pcbProject;
    if (!page || page->pageKind() != kTop || pcb.boardMode != PcbBoardMode::DoubleSided ||
        !currentStockFrame(m_project).valid || !pcb.registrationPins.enabled ||
        pcb.preservedNewerSchema) {
        if (page)
            page->setPinPlacementActive(false);
        return false;
    }
    // Starting again during a placement drops the drag in progress without committing it.
    if (m_pinPlacement)
        exitPinPlacement(false);
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    // Placing lays both pins out by the rule again: pins the user moved as geometry give way.
    if (scene)
        revertRegistrationPinsToLayout(m_project.projectData(), scene);
    // The flag and its page are set before the refresh and the signal, so code reached from either
    // finds the placement already open.
    m_pinPlacement = true;
    m_placementPage = page;
    if (m_designArea) {
        // The gizmo stays off until beginPinDrag has the first pin selected; an earlier selection
        // would otherwise keep it on another object.
        m_designArea->setGizmoOperation(false, false, false);
        m_designArea->clearSelectionHighlight();
    }
    refreshRegistrationPins(true);
    emit sigRegistrationPinPlacementModeChanged(true);
    if (m_view)
        m_view->setFocus(Qt::OtherFocusReason);
    emit sigViewUpdateRequested();
    return true;
}

// Second step of a placement: hands the first pin to the gizmo. It does nothing before
// beginRegistrationPinPlacement, and gives the placement up if the pin is missing or hidden.
void PCBAlignmentController::beginPinDrag()
{
    if (!m_pinPlacement || !m_designArea)
        return;
    Scene *scene = m_designArea->scene();
    Mesh *left = pcbpins::previewPin(scene, 0);
    if (!left || !left->visible) {
        exitPinPlacement(false);
        return;
    }
    setPreviewPinsPickable(true);
    m_designArea->clearSelectionHighlight();
    m_designArea->selectMeshesByUuid({left->id});
    // The gizmo must act on this pin alone. If the selection came out empty, held something else
    // or held more, the placement ends rather than move the wrong object.
    if (scene->selection.size() != 1 || scene->selection.front() != left) {
        exitPinPlacement(false);
        return;
    }
    m_designArea->setGizmoOperation(true, false, false);
    // Runs until exitPinPlacement stops it.
    m_pinDragTimer->start();
    emit sigViewUpdateRequested();
}

bool PCBAlignmentController::isFirstPinSelected() const
{
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    Mesh *left = pcbpins::previewPin(scene, 0);
    return left && std::find(scene->selection.begin(), scene->selection.end(), left) !=
                       scene->selection.end();
}

// Reads the pin's centre from its world bounding box. A missing or hidden pin leaves x and y
// untouched, while a non-finite centre is written to them and still returns false, so check the
// result before using them.
bool PCBAlignmentController::leftPinCentre(double &x, double &y) const
{
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    Mesh *left = pcbpins::previewPin(scene, 0);
    if (!left || !left->visible)
        return false;
    // The world transform is refreshed before the box, as a box built on the old transform would
    // give the place the pin had before the drag.
    refreshWorldFromRoot(left);
    left->updateBoundingBox();
    const glm::vec3 at = left->worldBoundingBox().center();
    x = at.x;
    y = at.y;
    return std::isfinite(x) && std::isfinite(y);
}

// Writes the dragged position into the project and returns whether the pins changed. It neither
// redraws nor signals; callers pass the result to exitPinPlacement, which does both.
bool PCBAlignmentController::commitPinDrag()
{
    ProjectData &project = m_project.projectData();
    PcbProjectState &pcb = project.pcbProject;
    double x = 0.0;
    double y = 0.0;
    const RegistrationPinStockFrame frame = currentStockFrame(m_project);
    if (!leftPinCentre(x, y) || !frame.valid || pcb.preservedNewerSchema ||
        pcb.boardMode != PcbBoardMode::DoubleSided)
        return false;
    // The drag is worked out on a copy, so a layout error or a result without exactly two
    // positions leaves the stored pins as they were.
    PcbRegistrationPins pins = pcb.registrationPins;
    if (!registrationPinsFromDrag(pins, frame, x, y) || !pins.layoutError.isEmpty() ||
        pins.positions.size() != 2)
        return false;
    // A pin let go where it started gives an equal record, so the project is not marked modified.
    if (comparablePins(pins) == comparablePins(pcb.registrationPins))
        return false;
    pcb.registrationPins = pins;
    m_project.setProjectModified(true);
    return true;
}

// Closes the placement; without one it is a no-op, so callers need not check first. Pass true when
// a commit changed the record.
void PCBAlignmentController::exitPinPlacement(bool emitValidity)
{
    if (!m_pinPlacement)
        return;
    if (m_placementPage)
        m_placementPage->setPinPlacementActive(false);
    m_pinDragTimer->stop();
    setPreviewPinsPickable(false);
    if (m_designArea)
        m_designArea->clearSelectionHighlight();
    m_placementPage = nullptr;
    // Lowered before the signal and the refresh, because the refresh can reach this function again
    // and must then return at the guard.
    m_pinPlacement = false;
    emit sigRegistrationPinPlacementModeChanged(false);
    // Syncs the preview from the stored record, so a drag that was not committed goes back to its
    // old place.
    refreshRegistrationPins(true);
    // The refresh compares against a record that already holds the committed pins, so it may see
    // no change and stay silent; the signal is therefore sent here.
    if (emitValidity)
        emit sigValidityMayHaveChanged();
    emit sigViewUpdateRequested();
}

void PCBAlignmentController::onPageShown(const QWidget *page)
{
    // The placement belongs to the Top page that opened it.
    if (m_pinPlacement && (!page || page != m_placementPage))
        exitPinPlacement(commitPinDrag());
}

void PCBAlignmentController::finishRegistrationPinPlacement()
{
    // The argument is evaluated before the exit begins, so the commit reads the pin where the user
    // left it, ahead of the refresh that redraws it.
    if (m_pinPlacement)
        exitPinPlacement(commitPinDrag());
}

// Shared path for settings changed from outside a drag: ends any placement uncommitted, returns
// the pins to the rule, applies the edit and refreshes. Returns whether the record differs
// afterwards.
bool PCBAlignmentController::editRegistrationPins(
    const std::function<void(PcbRegistrationPins &)> &edit)
{
    ProjectData &project = m_project.projectData();
    PcbProjectState &pcb = project.pcbProject;
    if (pcb.preservedNewerSchema)
        return false;
    PcbRegistrationPins &pins = pcb.registrationPins;
    // Taken before the exit and the revert, so changes made by those steps count as well as the
    // edit.
    const QJsonObject before = comparablePins(pins);
    exitPinPlacement(false);
    // An edit recomputes both pins from the rule, so moved pins give way to it.
    if (Scene *scene = m_designArea ? m_designArea->scene() : nullptr)
        revertRegistrationPinsToLayout(m_project.projectData(), scene);
    else if (isEditablePinLayout(m_project.projectData()))
        pins.layoutMode = QStringLiteral("HorizontalStockMirror");
    edit(pins);
    const bool laidOut = refreshRegistrationPins(true);
    // The refresh takes its own snapshot after the edit. Switching enabled from true to false, for
    // instance, may leave its layout unchanged and return false, and only this wider comparison
    // notices it.
    const bool changed = laidOut || comparablePins(pins) != before;
    // When the layout changed, the refresh has already marked the project and sent the signal;
    // this covers the remaining case without sending it twice.
    if (changed && !laidOut) {
        m_project.setProjectModified(true);
        emit sigValidityMayHaveChanged();
    }
    emit sigViewUpdateRequested();
    return changed;
}

void PCBAlignmentController::setRegistrationPinsEnabled(bool enabled)
{
    editRegistrationPins([enabled](PcbRegistrationPins &pins) { pins.enabled = enabled; });
}

void PCBAlignmentController::setRegistrationPinDiameter(double diameterMm)
{
    const RegistrationPinStockFrame frame = currentStockFrame(m_project);
    // The frame can be captured by reference because the edit runs before editRegistrationPins
    // returns. The leading :: picks the free function; without it the name would find this
    // one-argument member.
    editRegistrationPins([&frame, diameterMm](PcbRegistrationPins &pins) {
        ::setRegistrationPinDiameter(pins, frame, diameterMm);
    });
}

void PCBAlignmentController::setRegistrationPinOffsets(double xMm, double yMm)
{
    // Only the offsets are stored here; the positions follow from them in the refresh that comes
    // after the edit.
    editRegistrationPins([xMm, yMm](PcbRegistrationPins &pins) {
        pins.datumX = xMm;
        pins.datumY = yMm;
    });
}
// Carries moved or rebuilt editable pins over to the toolpaths that use them, and resets those
// toolpaths so that they are calculated again.
void PCBAlignmentController::syncPinToolpaths()
{
    auto *observer = static_cast<PCBEditablePinObserver *>(m_pinObserver);
    ProjectData &project = m_project.projectData();
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    if (project.bCurSchemeWidget || !isEditablePinLayout(m_project.projectData()) ||
        project.pcbProject.preservedNewerSchema || !scene) {
        // What the tracker remembers belongs to an editable layout, so it is emptied once that
        // layout no longer applies.
        if (!observer->tracker.isEmpty())
            observer->tracker.clear();
        return;
    }
    // The pins before and after: ids of pins that went and of pins that came both count.
    std::set<std::string> pinIds;
    // Called on both sides of the sync and collecting into one set: ids A and B before, then B and
    // C after, give A, B and C.
    const auto addPins = [&pinIds, &project] {
        for (const PcbRegistrationPinPosition &pin : project.pcbProject.registrationPins.positions)
            for (const QString &id : pin.geometryReference.meshUuids)
                pinIds.insert(id.toStdString());
    };
    addPins();
    // This call may rewrite the mesh ids in the record, so the old ones must be collected first.
    // When it reports no change, no toolpath is touched.
    if (!syncRegistrationPinPositions(m_project, scene))
        return;
    addPins();
    std::vector<PcbPinToolpathTracker::Toolpath> toolpaths;
    // Leads from an update's id back to its record. The pointers are borrowed from the design
    // items and used within this call only.
    std::map<std::string, Paths *> records;
    for (const auto &[key, item] : project.designItems)
        if (item)
            for (Paths *record : item->getPathList())
                if (record) {
                    toolpaths.push_back({record->getId(), record->getSelectedMeshes()});
                    records.emplace(record->getId(), record);
                }
    // The callback lets the tracker ask whether an object is still in the scene.
    const std::vector<PcbPinToolpathTracker::Update> updates =
        observer->tracker.sync(pinIds, toolpaths, [scene](const std::string &id) {
            return scene->findMeshRecursive(id) != nullptr;
        });
    // Without a view or window the list stays empty; the records are still updated, only no panel
    // is told.
    QList<KnifePathControl *> panels;
    if (m_view && m_view->window())
        panels = m_view->window()->findChildren<KnifePathControl *>();
    for (const PcbPinToolpathTracker::Update &update : updates) {
        Paths *record = records[update.id];
        record->setSelectedMeshes(update.objects);
        // Made for the pins where they were: the program must be made again.
        for (const auto &[tool, ids] : record->getGcodeMeshUuidMap())
            for (const std::string &id : ids)
                m_designArea->setMeshDisplayMode(id, false, 1);
        // Emptied after the loop above, which needs these ids to reach the meshes of the old
        // program.
        record->setGcodeMeshUuidMap({});
        record->setPathState(0);
        // Every open panel gets the same state as the record, so none goes on showing the old
        // result as current.
        for (KnifePathControl *panel : panels) {
            panel->updatePathState(update.id, 0);
            panel->setNeedPreview(true);
        }
    }
    if (m_view)
        m_view->update();
}

// One step of a running drag: updates the read-out and the second pin from the first, or ends the
// placement once the first pin is no longer selected.
void PCBAlignmentController::onPinDragTick()
{
    if (!m_pinPlacement)
        return;
    if (!isFirstPinSelected()) {
        // Let go of mid-drag only when the gizmo is not being dragged.
        GizmoController *gizmo = m_designArea ? m_designArea->gizmo() : nullptr;
        if (gizmo && gizmo->isDragging())
            return;
        // Deselecting the pin counts as accepting its position, so the drag is committed, not
        // dropped.
        exitPinPlacement(commitPinDrag());
        return;
    }
    double x = 0.0;
    double y = 0.0;
    const RegistrationPinStockFrame frame = currentStockFrame(m_project);
    // A centre or frame that cannot be used skips this tick and keeps the placement open for the
    // next.
    if (!leftPinCentre(x, y) || !frame.valid)
        return;
    const ProjectData &project = m_project.projectData();
    double xInset = 0.0;
    double yInset = 0.0;
    registrationPinInsetsFromDrag(frame, project.pcbProject.registrationPins.diameterMm, x, y,
                                  xInset, yInset);
    // A live read-out: the document takes the pins when the placement ends.
    if (m_placementPage)
        m_placementPage->setPinOffsets(xInset, yInset);
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    // The mirror image follows the dragged pin, unclamped.
    const double mirrorX = frame.minX + frame.maxX - x;
    // The mirror keeps the two pins equally far from the stock's middle in X: with minX 0, maxX
    // 100 and the dragged pin at 10, the other goes to 90.
    if (Mesh *right = pcbpins::previewPin(scene, 1);
        right && std::isfinite(mirrorX) && std::isfinite(frame.topZ)) {
        right->setPosition(glm::vec3(float(mirrorX), float(y), float(frame.topZ)));
        // The matrix is updated before the box, so the box matches the new position.
        right->updateMatrixWorld();
        right->updateBoundingBox();
    }
    emit sigViewUpdateRequested();
}
