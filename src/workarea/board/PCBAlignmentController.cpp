/*
 * Runs the scene side of aligning a double-sided board: it shows one side with the other as a
 * reference, selects and captures the meshes to be moved, and keeps group roots in step with their
 * drawings. Capturing the Bottom side records where each drawing lies relative to its root; later
 * selection changes, transforms and idle moments of the event loop use those records to move the
 * roots after the drawings. Moving the Top side resets the Bottom face's alignment state, as that
 * was reached against the old Top position. The pages in the stack are refreshed from the project
 * and send their changes back through signals.
 */
#include "PCBAlignmentController.h"

#include "internal/PCBAlignmentParts.h"

#include "PcbSceneHost.h"
#include "PCBAlignmentWidget.h"
#include "internal/PCBAutoAlignment.h"
#include "internal/PCBDerivedGraphics.h"
#include "internal/PCBLayerVisibility.h"
#include "PCBRegistrationPinMeshes.h"
#include "internal/PCBSceneMeshes.h"

#include <pcb/PcbRegistrationPinLayout.h>
#include <project/Graphics.h>
#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>

#include <QAbstractEventDispatcher>
#include <QTimer>
#include <QSet>
#include <QStackedWidget>
#include <QWidget>

#include <algorithm>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace workarea::alignment {

namespace {

// A shared outline counts for the Bottom only while its reference to a Bottom object is valid.
bool isSharedBottomOutline(const PcbSource &source)
{
    return source.sourceSide == PcbSourceSide::SharedMechanical &&
           source.layerType == PcbLayerType::Outline &&
           source.sharedBottomObjectReference.referenceState == PcbReferenceState::Valid;
}

} // namespace

// Any step other than Bottom is answered as Top. An outline shared by both sides can serve both
// steps, while other shared mechanical sources serve Top only.
bool servesStep(const PcbSource &source, int step)
{
    if (step == kBottom)
        return source.sourceSide == PcbSourceSide::Bottom || isSharedBottomOutline(source);
    return source.sourceSide == PcbSourceSide::Top ||
           source.sourceSide == PcbSourceSide::SharedMechanical;
}

RegistrationPinStockFrame currentStockFrame(ProjectManager &project)
{
    const StockInfo &stock = project.projectData().stStockInfo;
    return registrationPinStockFrame(stock.StockShape, stock.length, stock.width, stock.height);
}

} // namespace workarea::alignment

namespace {

using workarea::pcbRootMeshes;
using workarea::refreshSubtreeWorld;
using workarea::refreshWorldFromRoot;
using workarea::alignment::currentStockFrame;
using workarea::alignment::kBottom;
using workarea::alignment::kTop;
using workarea::alignment::PCBEditablePinObserver;
using workarea::alignment::servesStep;

} // namespace

PCBAlignmentController::PCBAlignmentController(ProjectManager &project, PcbSceneHost *designArea,
                                               QStackedWidget *pageStack, QWidget *view,
                                               QObject *parent)
    : QObject(parent), m_project(project), m_designArea(designArea), m_pageStack(pageStack),
      m_view(view)
{
    m_pinObserver = new PCBEditablePinObserver(this);
    // The timer ticks about 60 times a second once running; it is not started here.
    m_pinDragTimer = new QTimer(this);
    m_pinDragTimer->setInterval(16);
    connect(m_pinDragTimer, &QTimer::timeout, this, &PCBAlignmentController::onPinDragTick);
    // The signal hub is a singleton and its connections are not tied to this object's life. The
    // callbacks therefore hold a weak token and do nothing once the destructor has dropped it.
    const std::weak_ptr<int> alive = m_alive;
    Sigs *hub = Sigs::instance();
    hub->selectionModified.connect([this, alive](const Sigs::MeshList &, bool) {
        if (!alive.expired())
            applyGroupFollow();
    });
    hub->transformApplied.connect([this, alive](const MessageTransform &) {
        if (!alive.expired())
            applyGroupFollow();
    });
    // Runs each time the event loop is about to wait, which also catches moves that raised neither
    // signal above. Since this happens very often, applyGroupFollow has to return early when there
    // is nothing to follow.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            applyGroupFollow();
            syncPinToolpaths();
        });
}

PCBAlignmentController::~PCBAlignmentController()
{
    // The token goes first, so that scene signals raised by the clean-up below no longer reach
    // this object. Clearing the records also stops the idle callback, which is not guarded by the
    // token, from moving anything.
    m_alive.reset();
    m_follow.clear();
    stopCenterAlignment(false);
    clearSideReferences();
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    pcbpins::hidePreviewPins(m_project.projectData(), scene);
    pcbpins::deleteMachiningPins(scene);
}

PCBAlignmentWidget *PCBAlignmentController::currentPage() const
{
    return m_pageStack ? qobject_cast<PCBAlignmentWidget *>(m_pageStack->currentWidget()) : nullptr;
}
void PCBAlignmentController::beginTopObjectsMove()
{
    // Capturing clears the selection, so it has to come before the side is selected.
    captureSideGroups(kTop);
    m_topMove = true;
    // The move takes the whole Top side.
    selectSideObjects(kTop);
    m_topMoveStart.clear();
    if (Scene *scene = m_designArea ? m_designArea->scene() : nullptr)
        for (Mesh *mesh : scene->selection)
            if (mesh) {
                // The start is taken from refreshed matrices, as the end is in
                // finishTopObjectsMove; a stale one would look like a move. Ids are kept rather
                // than pointers because a mesh may be gone by then.
                refreshWorldFromRoot(mesh);
                m_topMoveStart.emplace_back(mesh->id, mesh->worldMatrix);
            }
}

// Replaces the selection with the root meshes of the sources that serve this side; sources with
// nothing parsed are left out. Another side than Top or Bottom leaves the selection as it is.
void PCBAlignmentController::selectSideObjects(int side)
{
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    if (!scene || (side != kTop && side != kBottom))
        return;
    const ProjectData &project = m_project.projectData();
    QList<Graphics *> graphics;
    for (const PcbSource &source : project.pcbProject.sources)
        if (source.parserState.status != PcbParserStatus::Empty && servesStep(source, side))
            graphics << source.referencesForSide(project, side);
    std::vector<std::string> ids;
    for (const Mesh *mesh : pcbRootMeshes(scene, graphics))
        ids.push_back(mesh->id);
    m_designArea->clearSelectionHighlight();
    m_designArea->selectMeshesByUuid(ids);
}

void PCBAlignmentController::finishTopObjectsMove()
{
    m_topMove = false;
    // Taken out of the member at once, so the early returns below leave no old start behind for
    // the next move.
    const auto start = std::move(m_topMoveStart);
    m_topMoveStart.clear();
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    PcbFace &face = m_project.projectData().pcbProject.bottomFace;
    // An alignment that was never checked has nothing to lose, and a project of a newer schema is
    // not written to.
    if (!scene || face.alignmentState == PcbAlignmentState::NotChecked ||
        m_project.projectData().pcbProject.preservedNewerSchema)
        return;
    bool moved = false;
    // Meshes that have left the scene since the start are passed over; one moved mesh is enough.
    for (const auto &[id, before] : start)
        if (Mesh *mesh = scene->findMeshRecursive(id)) {
            refreshWorldFromRoot(mesh);
            // The four columns are compared one by one, so turns and scalings count as well as
            // shifts: a shift of 0.01 along x changes the last column by 0.01, far above the limit
            // of 0.00001.
            for (int c = 0; c < 4 && !moved; ++c)
                moved = glm::length(mesh->worldMatrix[c] - before[c]) > 1e-5f;
        }
    if (!moved)
        return;
    // The Bottom side was checked against the Top side's old position, so that result no longer
    // holds.
    face.alignmentState = PcbAlignmentState::NotChecked;
    face.alignmentMessage.clear();
    m_project.setProjectModified(true);
    emit sigValidityMayHaveChanged();
}
void PCBAlignmentController::bindPage(PCBAlignmentWidget *page)
{
    if (!page)
        return;
    connect(page, &PCBAlignmentWidget::sigRegistrationPinsEnabledChanged, this,
            &PCBAlignmentController::setRegistrationPinsEnabled);
    connect(page, &PCBAlignmentWidget::sigRegistrationPinDiameterChanged, this,
            &PCBAlignmentController::setRegistrationPinDiameter);
    connect(page, &PCBAlignmentWidget::sigRegistrationPinOffsetChanged, this,
            &PCBAlignmentController::setRegistrationPinOffsets);
    connect(page, &PCBAlignmentWidget::sigValidityMayHaveChanged, this,
            &PCBAlignmentController::sigValidityMayHaveChanged);
    const QPointer<PCBAlignmentWidget> held = page;
    connect(page, &PCBAlignmentWidget::sigTopReferenceVisibilityChanged, this, [this, held] {
        // Only the page on show may change the scene, and only the Bottom page has a Top reference
        // to switch.
        if (!held || held != currentPage() || held->pageKind() != kBottom)
            return;
        // A running centre alignment shows and picks by its step.
        if (hasCenterAlignmentSession())
            enterCenterAlignmentStep(centerAlignmentStep());
        else
            showSide(kBottom);
        emit sigViewUpdateRequested();
    });
    // Gives the newly bound page its first values, along with the others already in the stack.
    refreshPages();
}

void PCBAlignmentController::refreshPages()
{
    if (!m_pageStack)
        return;
    const ProjectData &project = m_project.projectData();
    const PcbProjectState &pcb = project.pcbProject;
    const bool stockValid = currentStockFrame(m_project).valid;
    const int mode = static_cast<int>(pcb.boardMode);
    const bool doubleSided = pcb.boardMode == PcbBoardMode::DoubleSided;
    for (int i = 0; i < m_pageStack->count(); ++i) {
        auto *page = qobject_cast<PCBAlignmentWidget *>(m_pageStack->widget(i));
        // The stack may hold other kinds of pages, which are passed over.
        if (!page)
            continue;
        // A page of any kind but Bottom shows the Top face's status.
        const int kind = page->pageKind();
        page->setPageContext(mode, kind, doubleSided && kind == kTop);
        page->setReadOnly(pcb.preservedNewerSchema);
        page->setStockValid(stockValid);
        page->showAlignmentStatus(kind == kBottom ? pcb.bottomFace : pcb.topFace);
        page->setPinValues(pcb.registrationPins);
        page->setPinPlacementActive(m_pinPlacement);
    }
}

// Undoes what showSide did to reference meshes. The lists are emptied even without a scene, so a
// second call does nothing.
void PCBAlignmentController::clearSideReferences()
{
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    const auto ghosted = std::move(m_ghosted);
    const auto dimmed = std::move(m_dimmed);
    m_ghosted.clear();
    m_dimmed.clear();
    if (!scene)
        return;
    const workarea::SceneMeshIndex index(scene);
    // Each mesh gets back the value it had, not simply true: one that could not be picked before
    // stays so.
    for (const auto &[id, pickable] : ghosted)
        if (Mesh *mesh = index.find(id))
            mesh->pickable = pickable;
    // Meshes put into state -1 by showSide go to state 10, whatever state they had before.
    for (const std::string &id : dimmed)
        if (Mesh *mesh = index.find(id))
            mesh->setState(10, true);
}

void PCBAlignmentController::showSide(int side)
{
    // The earlier references are restored first. Otherwise the meshes would still be unpickable
    // when their values are recorded below, and they would stay that way for good.
    clearSideReferences();
    if (!m_designArea)
        return;
    const ProjectData &project = m_project.projectData();
    const PcbProjectState &pcb = project.pcbProject;
    PCBAlignmentWidget *page = currentPage();
    // Without an alignment page on show there is no switch to ask, and the reference is shown.
    const bool showTopReference = !page || page->isShowTopReferenceChecked();
    const bool session = hasCenterAlignmentSession();
    QSet<Graphics *> visible;
    QSet<Graphics *> reference;
    // The derived pin graphic appears with the Top side of a double-sided board only.
    if (side == kTop && pcb.boardMode == PcbBoardMode::DoubleSided)
        if (Graphics *pins = findPcbDerivedGraphics(m_project.projectData(), 1))
            visible.insert(pins);
    for (const PcbSource &source : pcb.sources) {
        if (source.layerType == PcbLayerType::Ignore ||
            source.parserState.status == PcbParserStatus::Empty)
            continue;
        const bool sharedOutline = source.sourceSide == PcbSourceSide::SharedMechanical &&
                                   source.layerType == PcbLayerType::Outline;
        // The cases in order: a shared outline shows on both sides; on the Bottom side a source
        // executed on Top is a reference, if wanted; anything else must be executed on this side,
        // except that shared mechanical sources executed on Top also show on the Bottom.
        bool asReference = false;
        if (sharedOutline) {
            if (side != kTop && side != kBottom)
                continue;
        } else if (side == kBottom && source.executionSide == PcbSide::Top &&
                   source.sourceSide != PcbSourceSide::SharedMechanical) {
            if (!showTopReference)
                continue;
            asReference = true;
        } else if (static_cast<int>(source.executionSide) != side &&
                   !(side == kBottom && source.sourceSide == PcbSourceSide::SharedMechanical &&
                     source.executionSide == PcbSide::Top)) {
            continue;
        }
        for (Graphics *g : source.referencesForSide(project, side)) {
            if (!g)
                continue;
            visible.insert(g);
            if (asReference)
                reference.insert(g);
        }
        // The Top outline is the Top reference a centre alignment picks.
        if (session && side == kBottom && source.sourceSide == PcbSourceSide::SharedMechanical)
            for (Graphics *g : source.referencesForSide(project, kTop))
                if (g) {
                    visible.insert(g);
                    reference.insert(g);
                }
    }
    applyPcbGraphicsVisibility(project, &visible, m_designArea);
    Scene *scene = m_designArea->scene();
    if (!scene)
        return;
    const workarea::SceneMeshIndex index(scene);
    std::set<std::string> seen;
    // The shared outline's Bottom copy follows the Top outline: it is not moved on its own.
    if (side == kBottom)
        for (const PcbSource &source : pcb.sources)
            if (source.sourceSide == PcbSourceSide::SharedMechanical &&
                source.layerType == PcbLayerType::Outline &&
                source.parserState.status != PcbParserStatus::Empty)
                for (Graphics *g : source.referencesForSide(project, kBottom))
                    for (const std::string &id :
                         g ? g->getListMeshesUuids() : std::vector<std::string>())
                        if (Mesh *root = index.find(id))
                            root->traverse([this, &seen](Mesh *mesh) {
                                // The set of seen ids serves both passes. A mesh met twice would
                                // have its already changed value recorded as the original, and
                                // since this pass runs first, the outline's Bottom copy is made
                                // unpickable without being dimmed.
                                if (!seen.insert(mesh->id).second)
                                    return;
                                m_ghosted.emplace_back(mesh->id, mesh->pickable);
                                mesh->pickable = false;
                            });
    for (Graphics *g : reference)
        for (const std::string &id : g->getListMeshesUuids())
            if (Mesh *root = index.find(id))
                root->traverse([this, &seen](Mesh *mesh) {
                    if (!seen.insert(mesh->id).second)
                        return;
                    // The old value is recorded before it is overwritten below.
                    m_ghosted.emplace_back(mesh->id, mesh->pickable);
                    m_dimmed.push_back(mesh->id);
                    mesh->setState(-1, true);
                    // A reference is looked at, not moved.
                    mesh->pickable = false;
                });
}

void PCBAlignmentController::captureSideGroups(int side)
{
    if (!m_designArea)
        return;
    // A follow still pending works on the current selection, so it must run before that is
    // cleared.
    applyGroupFollow();
    m_designArea->clearSelectionHighlight();
    Scene *scene = m_designArea->scene();
    const int step = side == kBottom ? kBottom : kTop;
    const ProjectData &project = m_project.projectData();
    QList<Graphics *> graphics;
    for (const PcbSource &source : project.pcbProject.sources)
        if (source.parserState.status != PcbParserStatus::Empty && servesStep(source, step))
            for (Graphics *g : source.referencesForSide(project, step))
                if (g && !graphics.contains(g))
                    graphics << g;
    if (!scene)
        return;
    // False means that the roots themselves have been selected and will be moved whole.
    if (side == kBottom && !captureBottomGroups(scene, graphics))
        return;
    // The side's meshes brought up to date where they stand, before they are moved.
    const workarea::SceneMeshIndex index(scene);
    for (const Graphics *g : graphics)
        for (const std::string &id : g->getListMeshesUuids())
            if (Mesh *root = index.find(id)) {
                // Ancestors first, then everything below, since the boxes computed next rest on
                // the world matrices.
                refreshWorldFromRoot(root);
                refreshSubtreeWorld(root);
                root->traverse([](Mesh *mesh) { mesh->updateBoundingBox(); });
            }
}

// Records for each root the drawings below it and their offsets from it. It is all or nothing: a
// single root that cannot be followed makes every root of the side be moved whole, and the new
// records replace the old ones only once all are complete.
bool PCBAlignmentController::captureBottomGroups(Scene *scene, const QList<Graphics *> &graphics)
{
    const std::vector<Mesh *> roots = pcbRootMeshes(scene, graphics);
    if (roots.empty())
        return true;
    std::vector<PcbGroupFollowRecord> records;
    bool failed = false;
    for (Mesh *root : roots) {
        refreshSubtreeWorld(root);
        PcbGroupFollowRecord record;
        record.rootName = root->id;
        // The offsets are taken relative to the root, which needs its inverse; a root scaled to
        // zero in one direction has none.
        bool ok = pcbIsInvertibleMatrix(root->worldMatrix);
        std::set<std::string> named;
        root->traverse([&](Mesh *mesh) {
            // Nodes without geometry and markers neither join the record nor spoil it.
            if (!ok || !mesh->geometry || mesh->kind == MeshKind::Marker)
                return;
            const std::optional<glm::mat4> offset =
                pcbGroupMemberOffset(root->worldMatrix, mesh->worldMatrix);
            // A root drawn itself, or something else than a drawing below it, is moved whole.
            if (mesh == root || mesh->kind != MeshKind::Shape || !offset) {
                ok = false;
                return;
            }
            if (named.insert(mesh->id).second)
                record.members.push_back({mesh->id, *offset});
        });
        // A record without members is refused, which is what lets applyGroupFollow read the first
        // member unchecked.
        if (!ok || record.members.empty()) {
            failed = true;
            break;
        }
        records.push_back(std::move(record));
    }
    if (failed) {
        m_follow.clear();
        // The roots are added to what is selected already, each at most once.
        std::vector<Mesh *> selection = scene->selection;
        for (Mesh *root : roots)
            if (std::find(selection.begin(), selection.end(), root) == selection.end())
                selection.push_back(root);
        scene->selectMeshes(selection, true);
        return false;
    }
    m_follow = std::move(records);
    return true;
}

// The reverse of the usual parent and child relation: the user moves the drawings, and the root is
// put where their recorded offsets say it must be, without moving the drawings a second time.
void PCBAlignmentController::applyGroupFollow()
{
    if (m_follow.empty())
        return;
    const ProjectData &project = m_project.projectData();
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    if (project.emSchemeType != SchemePCB || project.pcbProject.preservedNewerSchema || !scene)
        return;
    std::set<std::string> selected;
    for (const Mesh *mesh : scene->selection)
        if (mesh)
            selected.insert(mesh->id);
    // Most waits find nothing selected of a record.
    if (selected.empty())
        return;
    for (const PcbGroupFollowRecord &record : m_follow) {
        // The first member stands for the group, which keeps this test cheap: a selection without
        // it leaves the root alone.
        if (!selected.count(record.members.front().name))
            continue;
        Mesh *root = scene->findMeshRecursive(record.rootName);
        if (!root)
            continue;
        refreshSubtreeWorld(root);
        std::vector<std::optional<glm::mat4>> worlds;
        for (const PcbGroupFollowMember &member : record.members) {
            // A member that is not selected, or no longer lies below the root, gives no position,
            // but keeps its place in the list so that positions and recorded members still match
            // by index.
            Mesh *mesh = selected.count(member.name) ? root->findById(member.name) : nullptr;
            worlds.push_back(mesh && mesh != root ? std::optional<glm::mat4>(mesh->worldMatrix)
                                                  : std::nullopt);
        }
        const std::optional<glm::mat4> followed = pcbFollowedRootWorld(record, worlds);
        // Also ends the matter once the root has caught up: the next idle call finds both equal
        // and writes nothing.
        if (!followed || pcbMatricesNearlyEqual(root->worldMatrix, *followed))
            continue;
        // The children's world positions are saved before the root moves. If the drawings were
        // dragged 10 along x and the root then followed by 10, they would end up at 20 unless they
        // were put back.
        std::vector<std::pair<Mesh *, glm::mat4>> children;
        for (Mesh *child : root->children)
            if (child)
                children.emplace_back(child, child->worldMatrix);
        root->setMatrix(*followed, true);
        // The root's world must be current before the children get theirs back, as their local
        // matrices depend on it.
        refreshWorldFromRoot(root);
        for (const auto &[child, world] : children)
            child->setMatrix(world, true);
        refreshSubtreeWorld(root);
    }
}
void PCBAlignmentController::onSceneEditFinished()
{
    // The roots catch up first, so that the datum measured below belongs to the finished edit.
    applyGroupFollow();
    if (hasCenterAlignmentSession())
        return;
    // commitPinDrag is called only during pin placement or with the first pin selected. If it
    // reports a change, the edit was the pin's, and the check of the Top datum is skipped.
    if ((m_pinPlacement || isFirstPinSelected()) && commitPinDrag()) {
        if (m_pinPlacement) {
            exitPinPlacement(true);
        } else {
            refreshRegistrationPins(true);
            emit sigValidityMayHaveChanged();
            emit sigViewUpdateRequested();
        }
        return;
    }
    ProjectData &project = m_project.projectData();
    PcbProjectState &pcb = project.pcbProject;
    PCBAlignmentWidget *page = currentPage();
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    if (page && page->pageKind() == kTop && pcb.boardMode == PcbBoardMode::DoubleSided && scene &&
        !pcb.preservedNewerSchema) {
        // The Bottom side was lined up on where the Top datum stood.
        const PcbAutoAlignmentResult m = computePcbAutoAlignment(project, scene, nullptr);
        const PcbTransform &placement = pcb.topFace.placementTransform;
        // The size is checked here because elements 12 and 13, the x and y shift of a 4 x 4 matrix
        // stored by columns, are read below.
        const bool configured =
            placement.state == PcbTransformState::Configured && placement.matrix.size() == 16;
        // The datum is compared by its centre: an outline from x = 10 to x = 90 has 50, which
        // counts as unmoved against a stored 50.00005 but as moved against 50.001.
        const double cx = (m.topDatum.minX + m.topDatum.maxX) / 2.0;
        const double cy = (m.topDatum.minY + m.topDatum.maxY) / 2.0;
        // An unknown datum or placement counts as moved. The comparisons are written as "not
        // within the limit" so that a NaN counts as moved too, and the matrix is read only when it
        // is configured.
        const bool moved = !m.topDatum.valid || !configured ||
                           !(std::abs(cx - placement.matrix[12]) <= 1e-4) ||
                           !(std::abs(cy - placement.matrix[13]) <= 1e-4);
        PcbFace &face = pcb.bottomFace;
        // Written only when something is left to clear, so that further edits do not mark the
        // project as modified again.
        if (moved &&
            (face.alignmentState != PcbAlignmentState::NotChecked ||
             !face.alignmentAlgorithmVersion.isEmpty() || !face.alignmentMessage.isEmpty())) {
            face.alignmentState = PcbAlignmentState::NotChecked;
            face.alignmentAlgorithmVersion.clear();
            face.alignmentMessage.clear();
            m_project.setProjectModified(true);
            emit sigValidityMayHaveChanged();
        }
    }
    if (page)
        refreshRegistrationPins(true);
}

void PCBAlignmentController::leaveAlignment()
{
    // The centre alignment ends before the pins are committed and the references taken away, as a
    // running session affects what showSide displays.
    stopCenterAlignment(true);
    if (m_pinPlacement)
        exitPinPlacement(commitPinDrag());
    // The drilling of the dowel holes reads the pins' machining circles.
    refreshRegistrationPins(false);
    clearSideReferences();
    // Only the previews are hidden; the machining pins are not deleted here, as they are in the
    // destructor.
    pcbpins::hidePreviewPins(m_project.projectData(),
                             m_designArea ? m_designArea->scene() : nullptr);
    emit sigViewUpdateRequested();
}
