#include "PCBAlignmentController.h"

#include "../DesignAreaController.h"
#include "PCBAlignmentWidget.h"
#include "internal/PCBAutoAlignment.h"
#include "internal/PCBDerivedGraphics.h"
#include "internal/PCBLayerVisibility.h"
#include "PCBRegistrationPinMeshes.h"
#include "../internal/Log.h"
#include "internal/PCBSceneMeshes.h"

#include <operations/KnifePathControl.h>
#include <pcb/PcbAlignmentDecision.h>
#include <pcb/PcbPinToolpathTracker.h>
#include <pcb/PcbRegistrationPinLayout.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/Paths.h>
#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <render/scene/gizmo/GizmoController.h>

#include <QAbstractEventDispatcher>
#include <QCursor>
#include <QTimer>
#include <QSet>
#include <QJsonObject>
#include <QStackedWidget>
#include <QWidget>

#include <algorithm>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kTop = static_cast<int>(PcbSide::Top);
constexpr int kBottom = static_cast<int>(PcbSide::Bottom);
// Centres farther apart than this after the move: the move did not take.
constexpr float kAlignTolerance = 0.05f;
// How far (mm) from an outline's line a pick still lies on it.
constexpr float kOnOutline = 0.5f;

// What one centre alignment changed for its picks and what it gives back at its end.
class PCBCenterAlignmentSession : public QObject
{
public:
    explicit PCBCenterAlignmentSession(QObject *parent) : QObject(parent)
    {
        setObjectName(QLatin1String(PCBAlignmentController::kSessionName));
    }

    QPointer<PCBAlignmentWidget> page;
    int step = kBottom;
    std::string bottomReferenceId;
    // The picked outline's centre of the Bottom reference, in the world, when it was picked.
    glm::vec3 bottomReferenceCentre{0.0f};
    std::set<std::string> pickableIds;
    // The first pickable flag seen for each mesh the session has touched.
    std::map<std::string, bool> pickabilityBefore;
    std::vector<std::string> savedSelection;
    // The scene's pick filter and view mode at the start: the picks of a session take any
    // object of the step's side, not only the selected ones or one kind.
    int savedPickFilter = 0;
    int savedViewMode = 0;
    QCursor savedCursor;
};

// Keeps the lists of the toolpaths that machine editable pins (see syncPinToolpaths).
class PCBEditablePinObserver : public QObject
{
public:
    explicit PCBEditablePinObserver(QObject *parent) : QObject(parent) {}
    PcbPinToolpathTracker tracker;
};

PCBCenterAlignmentSession *sessionOf(const QObject *controller)
{
    return static_cast<PCBCenterAlignmentSession *>(controller->findChild<QObject *>(
        QLatin1String(PCBAlignmentController::kSessionName), Qt::FindDirectChildrenOnly));
}

bool isSharedBottomOutline(const PcbSource &source)
{
    return source.sourceSide == PcbSourceSide::SharedMechanical &&
           source.layerType == PcbLayerType::Outline &&
           source.sharedBottomObjectReference.referenceState == PcbReferenceState::Valid;
}

bool servesStep(const PcbSource &source, int step)
{
    if (step == kBottom)
        return source.sourceSide == PcbSourceSide::Bottom || isSharedBottomOutline(source);
    return source.sourceSide == PcbSourceSide::Top ||
           source.sourceSide == PcbSourceSide::SharedMechanical;
}

using workarea::pcbRootMeshes;
using workarea::pcbTransformMatrix;
using workarea::refreshSubtreeWorld;
using workarea::refreshWorldFromRoot;
using workarea::storePcbTransform;

// The pin record as it is compared for a change: whether a reference is trusted yet is not
// a change of the pins.
QJsonObject comparablePins(PcbRegistrationPins pins)
{
    for (PcbRegistrationPinPosition &pin : pins.positions)
        pin.geometryReference.referenceState = PcbReferenceState::Valid;
    return pins.toJson();
}

RegistrationPinStockFrame currentStockFrame()
{
    const StockInfo &stock = ProjectManager::instance()->projectData().stStockInfo;
    return registrationPinStockFrame(stock.StockShape, stock.length, stock.width, stock.height);
}

// The face matrix's values when it is configured, else none (read as the identity).
QList<double> pcbTransformMatrixValues(const PcbTransform &transform)
{
    return transform.state == PcbTransformState::Configured ? transform.matrix : QList<double>{};
}

} // namespace

glm::vec3 PCBAlignmentController::outlineCentreAt(Mesh &mesh, const glm::vec3 *at)
{
    mesh.updateMatrixWorld();
    const glm::vec3 whole = mesh.worldBoundingBox().center();
    if (!at || !mesh.geometry)
        return whole;
    const std::vector<glm::vec3> &p = mesh.geometry->position.values;
    const glm::vec2 q(*at);
    bool found = false;
    bool inside = false;
    float bestArea = 0.0f;
    float bestDistance = 0.0f;
    glm::vec3 best = whole;
    // The run whose line the point lies on: a pick hits a line, give or take a pixel.
    float lineDistance = std::numeric_limits<float>::max();
    glm::vec3 onLine = whole;
    // Runs of segment pairs, each segment starting where the one before ended.
    std::size_t begin = 0;
    for (std::size_t k = 0; k + 1 < p.size(); k += 2) {
        if (k + 3 < p.size() && p[k + 2] == p[k + 1])
            continue;
        glm::vec2 lo(std::numeric_limits<float>::max());
        glm::vec2 hi(-std::numeric_limits<float>::max());
        bool crosses = false;
        float near = std::numeric_limits<float>::max();
        for (std::size_t j = begin; j <= k; j += 2) {
            const glm::vec2 a(mesh.worldMatrix * glm::vec4(p[j], 1.0f));
            const glm::vec2 b(mesh.worldMatrix * glm::vec4(p[j + 1], 1.0f));
            lo = glm::min(lo, glm::min(a, b));
            hi = glm::max(hi, glm::max(a, b));
            if ((a.y > q.y) != (b.y > q.y) && q.x < a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y))
                crosses = !crosses;
            const glm::vec2 ab = b - a;
            const float len2 = glm::dot(ab, ab);
            const float t = len2 > 0.0f ? glm::clamp(glm::dot(q - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
            near = std::min(near, glm::length(q - (a + ab * t)));
        }
        begin = k + 2;
        const glm::vec2 centre = (lo + hi) * 0.5f;
        if (near < lineDistance) {
            lineDistance = near;
            onLine = glm::vec3(centre, whole.z);
        }
        const float area = (hi.x - lo.x) * (hi.y - lo.y);
        const float distance = glm::length(centre - q);
        const bool better = crosses ? (!inside || area < bestArea)
                                    : (!inside && (!found || distance < bestDistance));
        if (!better)
            continue;
        best = glm::vec3(centre, whole.z);
        bestArea = area;
        bestDistance = distance;
        inside = inside || crosses;
        found = true;
    }
    // A point on a line means that outline, even where it stands a hair outside it, beside a
    // smaller outline whose centre is nearer.
    return lineDistance <= kOnOutline ? onLine : best;
}

PCBAlignmentController::PCBAlignmentController(DesignAreaController *designArea,
                                               QStackedWidget *pageStack, QWidget *view,
                                               QObject *parent)
    : QObject(parent), m_designArea(designArea), m_pageStack(pageStack), m_view(view)
{
    m_pinObserver = new PCBEditablePinObserver(this);
    m_pinDragTimer = new QTimer(this);
    m_pinDragTimer->setInterval(16);
    connect(m_pinDragTimer, &QTimer::timeout, this, &PCBAlignmentController::onPinDragTick);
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
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            applyGroupFollow();
            syncPinToolpaths();
        });
}

PCBAlignmentController::~PCBAlignmentController()
{
    m_alive.reset();
    m_follow.clear();
    stopCenterAlignment(false);
    clearSideReferences();
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    pcbpins::hidePreviewPins(scene);
    pcbpins::deleteMachiningPins(scene);
}

PCBAlignmentWidget *PCBAlignmentController::currentPage() const
{
    return m_pageStack ? qobject_cast<PCBAlignmentWidget *>(m_pageStack->currentWidget()) : nullptr;
}

bool PCBAlignmentController::hasCenterAlignmentSession() const
{
    return sessionOf(this) != nullptr;
}

int PCBAlignmentController::centerAlignmentStep() const
{
    const PCBCenterAlignmentSession *session = sessionOf(this);
    return session ? session->step : 0;
}

void PCBAlignmentController::startCenterAlignment()
{
    PCBAlignmentWidget *page = currentPage();
    if (hasCenterAlignmentSession() || !page)
        return;
    const ProjectData &project = ProjectManager::instance()->projectData();
    const PcbProjectState &pcb = project.pcbProject;
    if (page->pageKind() != kBottom || !m_designArea || project.emSchemeType != SchemePCB ||
        !project.bCurSchemeWidget || pcb.boardMode != PcbBoardMode::DoubleSided ||
        pcb.preservedNewerSchema) {
        page->setCenterAlignmentActive(false);
        return;
    }
    Scene *scene = m_designArea->scene();
    if (!scene)
        return;
    auto *session = new PCBCenterAlignmentSession(this);
    session->page = page;
    if (m_view)
        session->savedCursor = m_view->cursor();
    for (const Mesh *mesh : scene->selection)
        if (mesh)
            session->savedSelection.push_back(mesh->id);
    session->savedPickFilter = scene->pickFilterMode;
    session->savedViewMode = scene->viewMode;
    page->setCenterAlignmentActive(true);
    captureSideGroups(kBottom);
    emit sigCenterAlignmentRequested();
    enterCenterAlignmentStep(kBottom);
}

void PCBAlignmentController::enterCenterAlignmentStep(int step)
{
    PCBCenterAlignmentSession *session = sessionOf(this);
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    if (!session || (step != kTop && step != kBottom) ||
        (step == kTop && session->bottomReferenceId.empty()) || !scene)
        return;
    session->step = step;
    if (step == kBottom)
        session->bottomReferenceId.clear();
    if (session->page)
        session->page->setCenterAlignmentPrompt(step);
    m_designArea->clearSelectionHighlight();
    // The Top outline joins the ghosted Top layers to be picked as a reference.
    showSide(kBottom);
    session->pickableIds.clear();

    const ProjectData &project = ProjectManager::instance()->projectData();
    const workarea::SceneMeshIndex index(scene);
    for (const PcbSource &source : project.pcbProject.sources) {
        const bool eligible = source.layerType != PcbLayerType::Ignore &&
                              source.parserState.status != PcbParserStatus::Empty;
        for (int side : {kTop, kBottom}) {
            for (const Graphics *graphic : source.referencesForSide(project, side)) {
                if (!graphic)
                    continue;
                const bool pickable =
                    eligible && graphic->getShowState() && side == step && servesStep(source, step);
                for (const std::string &id : graphic->getListMeshesUuids()) {
                    Mesh *root = index.find(id);
                    if (!root)
                        continue;
                    root->traverse([&](Mesh *mesh) {
                        session->pickabilityBefore.emplace(mesh->id, mesh->pickable);
                        if (pickable)
                            session->pickableIds.insert(mesh->id);
                    });
                }
            }
        }
    }
    // Only the step's own side can be picked now.
    for (const auto &[id, before] : session->pickabilityBefore)
        if (Mesh *mesh = index.find(id))
            mesh->pickable = session->pickableIds.count(id) > 0;
    // The Bottom reference already picked stays marked while the Top one is picked.
    if (Mesh *reference = index.find(session->bottomReferenceId))
        reference->setState(2, true);
    m_designArea->setInteractionMode(3);
    // The move tool's centre mode filters picks to the selection; the session's picks are
    // its own.
    scene->pickFilterMode = 0;
    scene->viewMode = 0;
    // The Top reference lies in the Top frame, which the Bottom page's frame does not pick.
    scene->pickAllLayers = true;
    m_designArea->setGizmoOperation(false, false, false);
    if (m_view)
        m_view->setCursor(Qt::CrossCursor);
    emit sigCenterAlignmentStateChanged(true, step, !session->bottomReferenceId.empty());
    emit sigViewUpdateRequested();
}

bool PCBAlignmentController::handleCenterAlignmentPick(Mesh *mesh)
{
    // A point is for the pick it came with only.
    const bool pointed = m_hasPickPoint;
    m_hasPickPoint = false;
    PCBCenterAlignmentSession *session = sessionOf(this);
    if (!session)
        return false;
    if (!mesh || !mesh->visible || !session->pickableIds.count(mesh->id))
        return true;
    const glm::vec3 centre = outlineCentreAt(*mesh, pointed ? &m_pickPoint : nullptr);
    if (session->step == kBottom) {
        session->bottomReferenceId = mesh->id;
        session->bottomReferenceCentre = centre;
        enterCenterAlignmentStep(kTop);
        return true;
    }
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    Mesh *bottom = scene ? scene->findMeshRecursive(session->bottomReferenceId) : nullptr;
    if (!bottom) {
        enterCenterAlignmentStep(kBottom);
        return true;
    }
    if (alignBottomOn(bottom, session->bottomReferenceCentre, centre)) {
        ProjectManager::instance()->setProjectModified(true);
        stopCenterAlignment(true);
        refreshRegistrationPins();
        refreshPages();
        emit sigValidityMayHaveChanged();
        emit sigViewUpdateRequested();
    }
    return true;
}

void PCBAlignmentController::setCenterAlignmentPickPoint(const glm::vec3 &world)
{
    m_pickPoint = world;
    m_hasPickPoint = true;
}

bool PCBAlignmentController::alignBottomOn(Mesh *bottomReference, const glm::vec3 &cb,
                                           const glm::vec3 &ct)
{
    const glm::vec3 boxBefore = bottomReference->worldBoundingBox().center();
    const float dx = ct.x - cb.x;
    const float dy = ct.y - cb.y;
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return false;
    ProjectData &project = ProjectManager::instance()->projectData();
    PcbProjectState &pcb = project.pcbProject;
    QList<Graphics *> graphics;
    for (const PcbSource &source : pcb.sources)
        if (source.parserState.status != PcbParserStatus::Empty && servesStep(source, kBottom))
            graphics << source.referencesForSide(project, kBottom);
    const std::vector<Mesh *> moved = pcbRootMeshes(m_designArea->scene(), graphics);
    if (moved.empty())
        return false;
    const glm::mat4 shift = glm::translate(glm::mat4(1.0f), glm::vec3(dx, dy, 0.0f));
    std::vector<glm::mat4> before;
    for (Mesh *mesh : moved) {
        mesh->updateMatrixWorld();
        before.push_back(mesh->worldMatrix);
        mesh->setMatrix(shift * before.back(), true);
    }
    const glm::vec3 after = bottomReference->worldBoundingBox().center() - boxBefore;
    if (std::abs(after.x - dx) > kAlignTolerance || std::abs(after.y - dy) > kAlignTolerance) {
        qCDebug(lcWorkarea) << "Bottom side alignment did not take; moved back";
        for (std::size_t i = 0; i < moved.size(); ++i)
            moved[i]->setMatrix(before[i], true);
        return false;
    }
    storePcbTransform(pcb.bottomFace.manualCorrectionTransform,
                      shift * pcbTransformMatrix(pcb.bottomFace.manualCorrectionTransform));
    pcb.bottomFace.alignmentState = PcbAlignmentState::Confirmed;
    pcb.bottomFace.alignmentMessage = tr("Bottom aligned to Top reference: X %1 mm, Y %2 mm.")
                                          .arg(double(dx), 0, 'f', 3)
                                          .arg(double(dy), 0, 'f', 3);
    // The Top side stays where it is: its datum centre is where the Top placement now lies.
    const PcbAutoAlignmentResult m =
        computePcbAutoAlignment(project, m_designArea->scene(), nullptr);
    if (m.topDatum.valid) {
        pcb.topFace.placementTransform.matrix =
            pcbAccumulateTranslation({}, (m.topDatum.minX + m.topDatum.maxX) / 2.0,
                                     (m.topDatum.minY + m.topDatum.maxY) / 2.0);
        pcb.topFace.placementTransform.state = PcbTransformState::Configured;
    }
    staleBottomToolpaths();
    return true;
}

void PCBAlignmentController::staleBottomToolpaths()
{
    ProjectData &project = ProjectManager::instance()->projectData();
    const auto item = project.designItems.find(1);
    if (!m_designArea || item == project.designItems.end() || !item->second)
        return;
    for (Paths *record : item->second->getPathList()) {
        if (!record)
            continue;
        record->setPathState(0);
        for (const auto &[tool, ids] : record->getGcodeMeshUuidMap())
            for (const std::string &id : ids)
                m_designArea->setMeshDisplayMode(id, false, 1);
    }
}

int PCBAlignmentController::applyBottomSideTranslation(const glm::mat4 &t)
{
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    if (!scene)
        return 0;
    ProjectData &project = ProjectManager::instance()->projectData();
    QList<Graphics *> graphics;
    for (const PcbSource &source : project.pcbProject.sources)
        if (source.parserState.status != PcbParserStatus::Empty && servesStep(source, kBottom))
            graphics << source.referencesForSide(project, kBottom);
    // Top-level meshes only: a listed child moved on its own as well would move twice.
    const std::vector<Mesh *> roots = pcbRootMeshes(scene, graphics);
    for (Mesh *mesh : roots) {
        refreshWorldFromRoot(mesh);
        mesh->setMatrix(t * mesh->worldMatrix, true);
        refreshSubtreeWorld(mesh);
        mesh->updateBoundingBox();
    }
    return static_cast<int>(roots.size());
}

void PCBAlignmentController::runAutoAlignment(bool forced)
{
    ProjectData &project = ProjectManager::instance()->projectData();
    PcbProjectState &pcb = project.pcbProject;
    PcbFace &face = pcb.bottomFace;
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    if (project.emCurMachiningAngle != 1 || !scene || pcb.preservedNewerSchema ||
        (!forced && face.alignmentState == PcbAlignmentState::Confirmed))
        return;
    bool shared = false;
    const PcbAutoAlignmentResult m = computePcbAutoAlignment(project, scene, &shared);
    const QString version =
        shared ? pcbSharedReferenceAlignmentVersion() : pcbMatchedOutlineAlignmentVersion();
    const PcbOutlineDatum &top = m.topDatum;
    const PcbOutlineDatum &bottom = m.bottomDatum;
    const double ctx = (top.minX + top.maxX) / 2.0;
    const double cty = (top.minY + top.maxY) / 2.0;
    const double cbx = (bottom.minX + bottom.maxX) / 2.0;
    const double cby = (bottom.minY + bottom.maxY) / 2.0;
    if (!forced && m.success && face.alignmentAlgorithmVersion == version &&
        pcb.topFace.placementTransform.state == PcbTransformState::Configured &&
        pcbAlignmentAlreadyInPlace(pcb.topFace.placementTransform.matrix, ctx, cty, cbx, cby,
                                   shared ? 1e-4 : kPcbAlignmentTolerance))
        return;

    const QJsonObject faceBefore = face.toJson();
    const QJsonObject topBefore = pcb.topFace.toJson();
    PcbAutoAlignmentInput in;
    in.topCenterX = ctx;
    in.topCenterY = cty;
    in.bottomCenterX = cbx;
    in.bottomCenterY = cby;
    in.topValid = m.success && top.valid;
    in.bottomValid = m.success && bottom.valid;
    in.topInferred = top.inferred;
    in.bottomInferred = bottom.inferred;
    in.topSourceId = top.source;
    in.bottomSourceId = bottom.source;
    in.topWidth = top.maxX - top.minX;
    in.topHeight = top.maxY - top.minY;
    in.bottomWidth = bottom.maxX - bottom.minX;
    in.bottomHeight = bottom.maxY - bottom.minY;
    PcbAutoAlignmentOutcome out = computeDatumAlignmentOffset(in);
    out.algorithmVersion = version;
    if (out.offsetValid && shared)
        out.message = pcbSharedReferenceAlignedText(out.offsetX, out.offsetY, out.tolerance);
    if (!m.success && !m.message.isEmpty())
        out.message = m.message;
    face.alignmentAlgorithmVersion = version;
    face.alignmentMessage = out.message;

    if (!out.offsetValid) {
        face.alignmentState = PcbAlignmentState::NeedsManualCorrection;
    } else {
        const glm::mat4 t = glm::translate(glm::mat4(1.0f),
                                           glm::vec3(float(out.offsetX), float(out.offsetY), 0.0f));
        const bool moves = std::abs(out.offsetX) > kPcbNegligibleOffset ||
                           std::abs(out.offsetY) > kPcbNegligibleOffset;
        const int moved = moves ? applyBottomSideTranslation(t) : 0;
        const PcbAutoAlignmentResult v = computePcbAutoAlignment(project, scene, nullptr);
        const PcbOutlineDatum &after = v.bottomDatum;
        out.residual = pcbCentreResidual(ctx, cty, (after.minX + after.maxX) / 2.0,
                                         (after.minY + after.maxY) / 2.0);
        const bool accepted =
            v.success && after.valid && (!moves || moved >= 1) && out.residual <= out.tolerance;
        if (accepted) {
            face.manualCorrectionTransform.matrix = pcbAccumulateTranslation(
                pcbTransformMatrixValues(face.manualCorrectionTransform), out.offsetX, out.offsetY);
            face.manualCorrectionTransform.state = PcbTransformState::Configured;
            face.alignmentState = PcbAlignmentState::Aligned;
            pcb.topFace.placementTransform.matrix = pcbAccumulateTranslation({}, ctx, cty);
            pcb.topFace.placementTransform.state = PcbTransformState::Configured;
            if (moves)
                staleBottomToolpaths();
        } else {
            if (moves && moved > 0)
                applyBottomSideTranslation(glm::inverse(t));
            face.alignmentMessage = pcbAlignmentVerificationFailedText(out.residual, out.tolerance);
            face.alignmentState = PcbAlignmentState::NeedsManualCorrection;
        }
    }
    // A run that ends where the last one did (the same refusal again) changes nothing to save.
    if (face.toJson() == faceBefore && pcb.topFace.toJson() == topBefore)
        return;
    ProjectManager::instance()->setProjectModified(true);
    refreshPages();
    emit sigValidityMayHaveChanged();
    emit sigViewUpdateRequested();
}

void PCBAlignmentController::stopCenterAlignment(bool notify)
{
    PCBCenterAlignmentSession *session = sessionOf(this);
    if (!session)
        return;
    const QPointer<PCBAlignmentWidget> page = session->page;
    const std::vector<std::string> selection = session->savedSelection;
    const int pickFilter = session->savedPickFilter;
    const int viewMode = session->savedViewMode;
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    if (scene) {
        const workarea::SceneMeshIndex index(scene);
        for (const auto &[id, before] : session->pickabilityBefore)
            if (Mesh *mesh = index.find(id))
                mesh->pickable = before;
        if (Mesh *reference = index.find(session->bottomReferenceId))
            reference->resetState();
        m_designArea->setInteractionMode(0);
    }
    if (m_view)
        m_view->setCursor(session->savedCursor);
    delete session;
    if (!notify)
        return;
    if (page)
        page->setCenterAlignmentActive(false);
    emit sigCenterAlignmentStateChanged(false, kBottom, false);
    if (page && page == currentPage())
        showSide(kBottom);
    if (scene && m_designArea) {
        scene->pickFilterMode = pickFilter;
        scene->viewMode = viewMode;
        m_designArea->selectMeshesByUuid(selection);
    }
    emit sigViewUpdateRequested();
}

void PCBAlignmentController::beginTopObjectsMove()
{
    captureSideGroups(kTop);
    m_topMove = true;
    // The move takes the whole Top side.
    selectSideObjects(kTop);
    m_topMoveStart.clear();
    if (Scene *scene = m_designArea ? m_designArea->scene() : nullptr)
        for (Mesh *mesh : scene->selection)
            if (mesh) {
                refreshWorldFromRoot(mesh);
                m_topMoveStart.emplace_back(mesh->id, mesh->worldMatrix);
            }
}

void PCBAlignmentController::selectSideObjects(int side)
{
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    if (!scene || (side != kTop && side != kBottom))
        return;
    const ProjectData &project = ProjectManager::instance()->projectData();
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
    const auto start = std::move(m_topMoveStart);
    m_topMoveStart.clear();
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    PcbFace &face = ProjectManager::instance()->projectData().pcbProject.bottomFace;
    if (!scene || face.alignmentState == PcbAlignmentState::NotChecked ||
        ProjectManager::instance()->projectData().pcbProject.preservedNewerSchema)
        return;
    bool moved = false;
    for (const auto &[id, before] : start)
        if (Mesh *mesh = scene->findMeshRecursive(id)) {
            refreshWorldFromRoot(mesh);
            for (int c = 0; c < 4 && !moved; ++c)
                moved = glm::length(mesh->worldMatrix[c] - before[c]) > 1e-5f;
        }
    if (!moved)
        return;
    face.alignmentState = PcbAlignmentState::NotChecked;
    face.alignmentMessage.clear();
    ProjectManager::instance()->setProjectModified(true);
    emit sigValidityMayHaveChanged();
}

bool PCBAlignmentController::refreshRegistrationPins(bool showPreview)
{
    if (!m_pageStack)
        return false;
    ProjectData &project = ProjectManager::instance()->projectData();
    PcbProjectState &pcb = project.pcbProject;
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    // Pin circles of a scene that is gone are forgotten, and made anew where the user removed
    // their layer. A scene made again (a project reopened in the same run) keeps the pins
    // layer it read: dropping it would make the reopened project look changed.
    if (!isEditablePinLayout() && project.emSchemeType == SchemePCB &&
        !pcbpins::previewIds().empty()) {
        if (!pcbpins::previewPinsInScene(scene)) {
            exitPinPlacement(false);
            pcbpins::deletePreviewPins(scene);
            pcbpins::deleteMachiningPins(scene);
        } else if (!findPcbDerivedGraphics(1)) {
            resetRegistrationPins();
        }
    }
    PCBAlignmentWidget *current = currentPage();
    bool anyPage = false;
    for (int i = 0; i < m_pageStack->count() && !anyPage; ++i)
        anyPage = qobject_cast<PCBAlignmentWidget *>(m_pageStack->widget(i)) != nullptr;
    if (!anyPage) {
        pcbpins::hidePreviewPins(scene);
        return false;
    }
    PcbRegistrationPins &pins = pcb.registrationPins;
    const QJsonObject before = comparablePins(pins);
    bool changed = false;
    if (!pcb.preservedNewerSchema && !isEditablePinLayout()) {
        const RegistrationPinStockFrame frame = currentStockFrame();
        // Laid-out pins keep the meshes they were drilled through while they stay where they
        // were.
        const QList<PcbRegistrationPinPosition> earlier = pins.positions;
        applyRegistrationPinLayout(pins, pcb.boardMode == PcbBoardMode::DoubleSided, frame);
        for (PcbRegistrationPinPosition &pin : pins.positions)
            for (const PcbRegistrationPinPosition &old : earlier)
                if (old.pointId == pin.pointId && old.x == pin.x && old.y == pin.y)
                    pin.geometryReference = old.geometryReference;
        pcbpins::syncMachiningPins(scene, pins, frame.topZ);
        // A reopened board's pins come back untrusted; checked again they are the same pins.
        changed = comparablePins(pins) != before;
    }
    if (changed) {
        ProjectManager::instance()->setProjectModified(true);
        emit sigValidityMayHaveChanged();
    }
    refreshPages();
    updatePinDisplay(showPreview && (!current || current->pageKind() == kTop));
    return changed;
}

void PCBAlignmentController::updatePinDisplay(bool show)
{
    ProjectData &project = ProjectManager::instance()->projectData();
    PcbProjectState &pcb = project.pcbProject;
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    const bool applies =
        project.emSchemeType == SchemePCB ||
        (project.emSchemeType == 30 && !project.bCurSchemeWidget && !pcb.sources.isEmpty());
    if (!applies) {
        pcbpins::hidePreviewPins(scene);
        return;
    }
    // Past the scheme pages the pins are the Top side's objects, edited and drilled like any;
    // their machining circles become them.
    if (!project.bCurSchemeWidget && !isEditablePinLayout() && !pcb.preservedNewerSchema && scene &&
        buildEditableRegistrationPins(scene))
        pcbpins::forgetMachiningPins();
    const bool doubleSided = pcb.boardMode == PcbBoardMode::DoubleSided;
    if (isEditablePinLayout()) {
        pcbpins::hidePreviewPins(scene);
        if (scene) {
            syncRegistrationPinPositions(scene);
            setEditablePinsInteractive(scene, show && doubleSided && pcb.registrationPins.enabled,
                                       !project.bCurSchemeWidget && !pcb.preservedNewerSchema);
        }
        emit sigViewUpdateRequested();
        return;
    }
    if (show && doubleSided)
        pcbpins::syncPreviewPins(scene, pcb.registrationPins, currentStockFrame().topZ);
    else
        pcbpins::hidePreviewPins(scene);
}

void PCBAlignmentController::resetRegistrationPins()
{
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    exitPinPlacement(false);
    pcbpins::hidePreviewPins(scene);
    pcbpins::deletePreviewPins(scene);
    // The positions keep naming their machining circles: made again they take those ids back,
    // so a board reopened in the same run is not changed by it.
    pcbpins::deleteMachiningPins(scene);
    removePcbDerivedGraphics(1);
}

void PCBAlignmentController::setPreviewPinsPickable(bool first)
{
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    for (std::size_t i = 0; i < pcbpins::previewIds().size(); ++i)
        if (Mesh *pin = pcbpins::previewPin(scene, i))
            pin->pickable = first && i == 0;
}

bool PCBAlignmentController::beginRegistrationPinPlacement()
{
    PCBAlignmentWidget *page = currentPage();
    const ProjectData &project = ProjectManager::instance()->projectData();
    const PcbProjectState &pcb = project.pcbProject;
    if (!page || page->pageKind() != kTop || pcb.boardMode != PcbBoardMode::DoubleSided ||
        !currentStockFrame().valid || !pcb.registrationPins.enabled || pcb.preservedNewerSchema) {
        if (page)
            page->setPinPlacementActive(false);
        return false;
    }
    if (m_pinPlacement)
        exitPinPlacement(false);
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    // Placing lays both pins out by the rule again: pins the user moved as geometry give way.
    if (scene)
        revertRegistrationPinsToLayout(scene);
    m_pinPlacement = true;
    m_placementPage = page;
    if (m_designArea) {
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
    if (scene->selection.size() != 1 || scene->selection.front() != left) {
        exitPinPlacement(false);
        return;
    }
    m_designArea->setGizmoOperation(true, false, false);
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

bool PCBAlignmentController::leftPinCentre(double &x, double &y) const
{
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    Mesh *left = pcbpins::previewPin(scene, 0);
    if (!left || !left->visible)
        return false;
    refreshWorldFromRoot(left);
    left->updateBoundingBox();
    const glm::vec3 at = left->worldBoundingBox().center();
    x = at.x;
    y = at.y;
    return std::isfinite(x) && std::isfinite(y);
}

bool PCBAlignmentController::commitPinDrag()
{
    ProjectData &project = ProjectManager::instance()->projectData();
    PcbProjectState &pcb = project.pcbProject;
    double x = 0.0;
    double y = 0.0;
    const RegistrationPinStockFrame frame = currentStockFrame();
    if (!leftPinCentre(x, y) || !frame.valid || pcb.preservedNewerSchema ||
        pcb.boardMode != PcbBoardMode::DoubleSided)
        return false;
    PcbRegistrationPins pins = pcb.registrationPins;
    if (!registrationPinsFromDrag(pins, frame, x, y) || !pins.layoutError.isEmpty() ||
        pins.positions.size() != 2)
        return false;
    if (comparablePins(pins) == comparablePins(pcb.registrationPins))
        return false;
    pcb.registrationPins = pins;
    ProjectManager::instance()->setProjectModified(true);
    return true;
}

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
    m_pinPlacement = false;
    emit sigRegistrationPinPlacementModeChanged(false);
    refreshRegistrationPins(true);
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
    if (m_pinPlacement)
        exitPinPlacement(commitPinDrag());
}

bool PCBAlignmentController::editRegistrationPins(
    const std::function<void(PcbRegistrationPins &)> &edit)
{
    ProjectData &project = ProjectManager::instance()->projectData();
    PcbProjectState &pcb = project.pcbProject;
    if (pcb.preservedNewerSchema)
        return false;
    PcbRegistrationPins &pins = pcb.registrationPins;
    const QJsonObject before = comparablePins(pins);
    exitPinPlacement(false);
    // An edit recomputes both pins from the rule, so moved pins give way to it.
    if (Scene *scene = m_designArea ? m_designArea->scene() : nullptr)
        revertRegistrationPinsToLayout(scene);
    else if (isEditablePinLayout())
        pins.layoutMode = QStringLiteral("HorizontalStockMirror");
    edit(pins);
    const bool laidOut = refreshRegistrationPins(true);
    const bool changed = laidOut || comparablePins(pins) != before;
    if (changed && !laidOut) {
        ProjectManager::instance()->setProjectModified(true);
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
    const RegistrationPinStockFrame frame = currentStockFrame();
    editRegistrationPins([&frame, diameterMm](PcbRegistrationPins &pins) {
        ::setRegistrationPinDiameter(pins, frame, diameterMm);
    });
}

void PCBAlignmentController::setRegistrationPinOffsets(double xMm, double yMm)
{
    editRegistrationPins([xMm, yMm](PcbRegistrationPins &pins) {
        pins.datumX = xMm;
        pins.datumY = yMm;
    });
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
        if (!held || held != currentPage() || held->pageKind() != kBottom)
            return;
        // A running centre alignment shows and picks by its step.
        if (hasCenterAlignmentSession())
            enterCenterAlignmentStep(centerAlignmentStep());
        else
            showSide(kBottom);
        emit sigViewUpdateRequested();
    });
    refreshPages();
}

void PCBAlignmentController::refreshPages()
{
    if (!m_pageStack)
        return;
    const ProjectData &project = ProjectManager::instance()->projectData();
    const PcbProjectState &pcb = project.pcbProject;
    const bool stockValid = currentStockFrame().valid;
    const int mode = static_cast<int>(pcb.boardMode);
    const bool doubleSided = pcb.boardMode == PcbBoardMode::DoubleSided;
    for (int i = 0; i < m_pageStack->count(); ++i) {
        auto *page = qobject_cast<PCBAlignmentWidget *>(m_pageStack->widget(i));
        if (!page)
            continue;
        const int kind = page->pageKind();
        page->setPageContext(mode, kind, doubleSided && kind == kTop);
        page->setReadOnly(pcb.preservedNewerSchema);
        page->setStockValid(stockValid);
        page->showAlignmentStatus(kind == kBottom ? pcb.bottomFace : pcb.topFace);
        page->setPinValues(pcb.registrationPins);
        page->setPinPlacementActive(m_pinPlacement);
    }
}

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
    for (const auto &[id, pickable] : ghosted)
        if (Mesh *mesh = index.find(id))
            mesh->pickable = pickable;
    for (const std::string &id : dimmed)
        if (Mesh *mesh = index.find(id))
            mesh->setState(10, true);
}

void PCBAlignmentController::showSide(int side)
{
    clearSideReferences();
    if (!m_designArea)
        return;
    const ProjectData &project = ProjectManager::instance()->projectData();
    const PcbProjectState &pcb = project.pcbProject;
    PCBAlignmentWidget *page = currentPage();
    const bool showTopReference = !page || page->isShowTopReferenceChecked();
    const bool session = hasCenterAlignmentSession();
    QSet<Graphics *> visible;
    QSet<Graphics *> reference;
    if (side == kTop && pcb.boardMode == PcbBoardMode::DoubleSided)
        if (Graphics *pins = findPcbDerivedGraphics(1))
            visible.insert(pins);
    for (const PcbSource &source : pcb.sources) {
        if (source.layerType == PcbLayerType::Ignore ||
            source.parserState.status == PcbParserStatus::Empty)
            continue;
        const bool sharedOutline = source.sourceSide == PcbSourceSide::SharedMechanical &&
                                   source.layerType == PcbLayerType::Outline;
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
    applyGroupFollow();
    m_designArea->clearSelectionHighlight();
    Scene *scene = m_designArea->scene();
    const int step = side == kBottom ? kBottom : kTop;
    const ProjectData &project = ProjectManager::instance()->projectData();
    QList<Graphics *> graphics;
    for (const PcbSource &source : project.pcbProject.sources)
        if (source.parserState.status != PcbParserStatus::Empty && servesStep(source, step))
            for (Graphics *g : source.referencesForSide(project, step))
                if (g && !graphics.contains(g))
                    graphics << g;
    if (!scene)
        return;
    if (side == kBottom && !captureBottomGroups(scene, graphics))
        return;
    // The side's meshes brought up to date where they stand, before they are moved.
    const workarea::SceneMeshIndex index(scene);
    for (const Graphics *g : graphics)
        for (const std::string &id : g->getListMeshesUuids())
            if (Mesh *root = index.find(id)) {
                refreshWorldFromRoot(root);
                refreshSubtreeWorld(root);
                root->traverse([](Mesh *mesh) { mesh->updateBoundingBox(); });
            }
}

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
        bool ok = pcbIsInvertibleMatrix(root->worldMatrix);
        std::set<std::string> named;
        root->traverse([&](Mesh *mesh) {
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
        if (!ok || record.members.empty()) {
            failed = true;
            break;
        }
        records.push_back(std::move(record));
    }
    if (failed) {
        m_follow.clear();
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

void PCBAlignmentController::applyGroupFollow()
{
    if (m_follow.empty())
        return;
    const ProjectData &project = ProjectManager::instance()->projectData();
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
        if (!selected.count(record.members.front().name))
            continue;
        Mesh *root = scene->findMeshRecursive(record.rootName);
        if (!root)
            continue;
        refreshSubtreeWorld(root);
        std::vector<std::optional<glm::mat4>> worlds;
        for (const PcbGroupFollowMember &member : record.members) {
            Mesh *mesh = selected.count(member.name) ? root->findById(member.name) : nullptr;
            worlds.push_back(mesh && mesh != root ? std::optional<glm::mat4>(mesh->worldMatrix)
                                                  : std::nullopt);
        }
        const std::optional<glm::mat4> followed = pcbFollowedRootWorld(record, worlds);
        if (!followed || pcbMatricesNearlyEqual(root->worldMatrix, *followed))
            continue;
        std::vector<std::pair<Mesh *, glm::mat4>> children;
        for (Mesh *child : root->children)
            if (child)
                children.emplace_back(child, child->worldMatrix);
        root->setMatrix(*followed, true);
        refreshWorldFromRoot(root);
        for (const auto &[child, world] : children)
            child->setMatrix(world, true);
        refreshSubtreeWorld(root);
    }
}

void PCBAlignmentController::syncPinToolpaths()
{
    auto *observer = static_cast<PCBEditablePinObserver *>(m_pinObserver);
    ProjectData &project = ProjectManager::instance()->projectData();
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    if (project.bCurSchemeWidget || !isEditablePinLayout() ||
        project.pcbProject.preservedNewerSchema || !scene) {
        if (!observer->tracker.isEmpty())
            observer->tracker.clear();
        return;
    }
    // The pins before and after: ids of pins that went and of pins that came both count.
    std::set<std::string> pinIds;
    const auto addPins = [&pinIds, &project] {
        for (const PcbRegistrationPinPosition &pin : project.pcbProject.registrationPins.positions)
            for (const QString &id : pin.geometryReference.meshUuids)
                pinIds.insert(id.toStdString());
    };
    addPins();
    if (!syncRegistrationPinPositions(scene))
        return;
    addPins();
    std::vector<PcbPinToolpathTracker::Toolpath> toolpaths;
    std::map<std::string, Paths *> records;
    for (const auto &[key, item] : project.designItems)
        if (item)
            for (Paths *record : item->getPathList())
                if (record) {
                    toolpaths.push_back({record->getId(), record->getSelectedMeshes()});
                    records.emplace(record->getId(), record);
                }
    const std::vector<PcbPinToolpathTracker::Update> updates =
        observer->tracker.sync(pinIds, toolpaths, [scene](const std::string &id) {
            return scene->findMeshRecursive(id) != nullptr;
        });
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
        record->setGcodeMeshUuidMap({});
        record->setPathState(0);
        for (KnifePathControl *panel : panels) {
            panel->updatePathState(update.id, 0);
            panel->setNeedPreview(true);
        }
    }
    if (m_view)
        m_view->update();
}

void PCBAlignmentController::onPinDragTick()
{
    if (!m_pinPlacement)
        return;
    if (!isFirstPinSelected()) {
        // Let go of mid-drag only when the gizmo is not being dragged.
        GizmoController *gizmo = m_designArea ? m_designArea->gizmo() : nullptr;
        if (gizmo && gizmo->isDragging())
            return;
        exitPinPlacement(commitPinDrag());
        return;
    }
    double x = 0.0;
    double y = 0.0;
    const RegistrationPinStockFrame frame = currentStockFrame();
    if (!leftPinCentre(x, y) || !frame.valid)
        return;
    const ProjectData &project = ProjectManager::instance()->projectData();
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
    if (Mesh *right = pcbpins::previewPin(scene, 1);
        right && std::isfinite(mirrorX) && std::isfinite(frame.topZ)) {
        right->setPosition(glm::vec3(float(mirrorX), float(y), float(frame.topZ)));
        right->updateMatrixWorld();
        right->updateBoundingBox();
    }
    emit sigViewUpdateRequested();
}

void PCBAlignmentController::onSceneEditFinished()
{
    applyGroupFollow();
    if (hasCenterAlignmentSession())
        return;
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
    ProjectData &project = ProjectManager::instance()->projectData();
    PcbProjectState &pcb = project.pcbProject;
    PCBAlignmentWidget *page = currentPage();
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    if (page && page->pageKind() == kTop && pcb.boardMode == PcbBoardMode::DoubleSided && scene &&
        !pcb.preservedNewerSchema) {
        // The Bottom side was lined up on where the Top datum stood.
        const PcbAutoAlignmentResult m = computePcbAutoAlignment(project, scene, nullptr);
        const PcbTransform &placement = pcb.topFace.placementTransform;
        const bool configured =
            placement.state == PcbTransformState::Configured && placement.matrix.size() == 16;
        const double cx = (m.topDatum.minX + m.topDatum.maxX) / 2.0;
        const double cy = (m.topDatum.minY + m.topDatum.maxY) / 2.0;
        const bool moved = !m.topDatum.valid || !configured ||
                           !(std::abs(cx - placement.matrix[12]) <= 1e-4) ||
                           !(std::abs(cy - placement.matrix[13]) <= 1e-4);
        PcbFace &face = pcb.bottomFace;
        if (moved &&
            (face.alignmentState != PcbAlignmentState::NotChecked ||
             !face.alignmentAlgorithmVersion.isEmpty() || !face.alignmentMessage.isEmpty())) {
            face.alignmentState = PcbAlignmentState::NotChecked;
            face.alignmentAlgorithmVersion.clear();
            face.alignmentMessage.clear();
            ProjectManager::instance()->setProjectModified(true);
            emit sigValidityMayHaveChanged();
        }
    }
    if (page)
        refreshRegistrationPins(true);
}

void PCBAlignmentController::leaveAlignment()
{
    stopCenterAlignment(true);
    if (m_pinPlacement)
        exitPinPlacement(commitPinDrag());
    // The drilling of the dowel holes reads the pins' machining circles.
    refreshRegistrationPins(false);
    clearSideReferences();
    pcbpins::hidePreviewPins(m_designArea ? m_designArea->scene() : nullptr);
    emit sigViewUpdateRequested();
}
