// The Bottom side brought onto the Top: the centre alignment with its picks of the two
// outlines, and the automatic alignment; either moves the Bottom side's objects.

#include "PCBAlignmentController.h"

#include "internal/PCBAlignmentParts.h"

#include "PcbSceneHost.h"
#include "PCBAlignmentWidget.h"
#include "internal/PCBAutoAlignment.h"
#include "internal/BoardLog.h"
#include "internal/PCBSceneMeshes.h"

#include <pcb/PcbAlignmentDecision.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/Paths.h>
#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

#include <QCursor>
#include <QJsonObject>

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

using namespace workarea::alignment;

namespace {

// Centres farther apart than this after the move: the move did not take.
constexpr float kAlignTolerance = 0.05f;
// How far (mm) from an outline's line a pick still lies on it.
constexpr float kOnOutline = 0.5f;

// What one centre alignment changed for its picks and what it gives back at its end.
class PCBCenterAlignmentSession : public QObject
{
public:
    // The session is a child of the controller, so it goes with it if no one stops it first;
    // otherwise stopCenterAlignment deletes it. Its existence is the only sign that a centre
    // alignment runs, so there is no separate flag to keep in step.
    explicit PCBCenterAlignmentSession(QObject *parent) : QObject(parent)
    {
        setObjectName(QLatin1String(PCBAlignmentController::kSessionName));
    }

    // Guarded, since the page may be destroyed while the session runs; it is tested before each
    // use.
    QPointer<PCBAlignmentWidget> page;
    int step = kBottom;
    // Empty until a Bottom object is picked, and emptied again when the Bottom step is entered. An
    // id rather than a pointer, so a mesh that went in the meantime is noticed when it is looked
    // up.
    std::string bottomReferenceId;
    // The picked outline's centre of the Bottom reference, in the world, when it was picked.
    glm::vec3 bottomReferenceCentre{0.0f};
    // Rebuilt on each step, unlike pickabilityBefore, which grows over the whole session.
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

// The cast rests on the name alone: the session class has no Q_OBJECT macro, so qobject_cast
// cannot be used, and no other direct child may carry this name. Null when no session runs.
PCBCenterAlignmentSession *sessionOf(const QObject *controller)
{
    return static_cast<PCBCenterAlignmentSession *>(controller->findChild<QObject *>(
        QLatin1String(PCBAlignmentController::kSessionName), Qt::FindDirectChildrenOnly));
}

using workarea::pcbRootMeshes;
using workarea::pcbTransformMatrix;
using workarea::refreshSubtreeWorld;
using workarea::refreshWorldFromRoot;
using workarea::storePcbTransform;

// The face matrix's values when it is configured, else none (read as the identity).
QList<double> pcbTransformMatrixValues(const PcbTransform &transform)
{
    return transform.state == PcbTransformState::Configured ? transform.matrix : QList<double>{};
}

} // namespace

// Walks the segments once and keeps two candidates: the run whose line passes nearest to the
// point, and the best run by containment or centre distance. The first wins when the point lies
// within kOnOutline of its line. All comparisons are made in world X and Y; the returned z is that
// of the mesh's box centre.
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
    // Vertices come in pairs, p[k] to p[k + 1], and an odd last one is left out. A run goes on
    // while the next segment starts exactly where this one ends. With A B, B C, C A, D E the steps
    // k = 0 and 2 only continue, k = 4 closes the run from begin = 0, and the next run begins at
    // 6.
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
            // Even-odd test: each edge crossed by the ray from the point towards +X flips the
            // flag, so an odd number of crossings means inside. The first condition also ensures
            // that a.y and b.y differ, so the division is never by zero.
            if ((a.y > q.y) != (b.y > q.y) && q.x < a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y))
                crosses = !crosses;
            const glm::vec2 ab = b - a;
            const float len2 = glm::dot(ab, ab);
            // The nearest place on the segment, clamped to its ends. A segment of no length takes
            // t = 0, which measures the distance to its single point instead of dividing by zero.
            const float t = len2 > 0.0f ? glm::clamp(glm::dot(q - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
            near = std::min(near, glm::length(q - (a + ab * t)));
        }
        begin = k + 2;
        // The middle of the run's bounding box, not its centre of gravity, so unevenly spaced
        // vertices do not pull it to one side.
        const glm::vec2 centre = (lo + hi) * 0.5f;
        if (near < lineDistance) {
            lineDistance = near;
            onLine = glm::vec3(centre, whole.z);
        }
        const float area = (hi.x - lo.x) * (hi.y - lo.y);
        const float distance = glm::length(centre - q);
        // A run around the point beats every run that is not, and among those around it the
        // smaller box wins: in a 2 x 2 pad within a 100 x 80 outline, area 4 beats 8000 in
        // whichever order they come. Centre distance counts only until a run around the point has
        // been found.
        const bool better = crosses ? (!inside || area < bestArea)
                                    : (!inside && (!found || distance < bestDistance));
        if (!better)
            continue;
        best = glm::vec3(centre, whole.z);
        bestArea = area;
        bestDistance = distance;
        // Once set this stays set, so a later run that does not enclose the point can no longer
        // replace one that does.
        inside = inside || crosses;
        found = true;
    }
    // A point on a line means that outline, even where it stands a hair outside it, beside a
    // smaller outline whose centre is nearer.
    return lineDistance <= kOnOutline ? onLine : best;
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

// Saves what the picks will change, then enters the Bottom step. The cursor, selection, pick
// filter and view mode must be read before captureSideGroups and enterCenterAlignmentStep, as the
// first may change the selection and the second overwrites the others.
void PCBAlignmentController::startCenterAlignment()
{
    PCBAlignmentWidget *page = currentPage();
    // A second start during a running session is ignored, which keeps the session single and its
    // saved state that of the first start.
    if (hasCenterAlignmentSession() || !page)
        return;
    const ProjectData &project = m_project.projectData();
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
    // Kept as ids, to be selected again through selectMeshesByUuid at the end.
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

// Sets the scene up for one pick. It may be entered repeatedly in one session: at the start, after
// the Bottom pick, and again for the Bottom when its reference can no longer be found. The Top
// step is refused without a Bottom reference, so the session stays in the step it had.
void PCBAlignmentController::enterCenterAlignmentStep(int step)
{
    PCBCenterAlignmentSession *session = sessionOf(this);
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    if (!session || (step != kTop && step != kBottom) ||
        (step == kTop && session->bottomReferenceId.empty()) || !scene)
        return;
    session->step = step;
    // Picking the Bottom again forgets the old reference. Its stored centre may stay, since it is
    // read only together with an id and the next pick overwrites both.
    if (step == kBottom)
        session->bottomReferenceId.clear();
    if (session->page)
        session->page->setCenterAlignmentPrompt(step);
    m_designArea->clearSelectionHighlight();
    // The Top outline joins the ghosted Top layers to be picked as a reference.
    showSide(kBottom);
    // Emptied after showSide, which sets picking flags of its own; the loops below then decide the
    // flags for the step.
    session->pickableIds.clear();

    const ProjectData &project = m_project.projectData();
    const workarea::SceneMeshIndex index(scene);
    for (const PcbSource &source : project.pcbProject.sources) {
        const bool eligible = source.layerType != PcbLayerType::Ignore &&
                              source.parserState.status != PcbParserStatus::Empty;
        // Both sides are walked although just one can be picked: the other side's meshes must also
        // be recorded, so that they are switched off for this step and given their flag back at
        // the end.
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
                        // emplace leaves an existing entry alone. On the second step the mesh
                        // already carries the flag the session gave it, and storing that would
                        // lose the one to be restored.
                        session->pickabilityBefore.emplace(mesh->id, mesh->pickable);
                        // Ids are only added here, so a mesh listed by several sources can be
                        // picked as soon as one of them allows it, whatever the order.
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
    // The gizmo's handles are off during the picks, so that a click chooses a reference rather
    // than dragging something.
    m_designArea->setGizmoOperation(false, false, false);
    if (m_view)
        m_view->setCursor(Qt::CrossCursor);
    emit sigCenterAlignmentStateChanged(true, step, !session->bottomReferenceId.empty());
    emit sigViewUpdateRequested();
}

// Takes the Bottom pick, then the Top one, then moves the side. False is returned only without a
// session; a pick on nothing, on a hidden mesh or on one outside the step still counts as handled,
// so the caller does not treat it as an ordinary selection.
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
        // The id must be stored before the Top step is entered, because that step is refused while
        // the id is empty.
        session->bottomReferenceId = mesh->id;
        session->bottomReferenceCentre = centre;
        enterCenterAlignmentStep(kTop);
        return true;
    }
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    Mesh *bottom = scene ? scene->findMeshRecursive(session->bottomReferenceId) : nullptr;
    // The Bottom mesh went between the two picks, so the session goes back to its first step
    // instead of ending.
    if (!bottom) {
        enterCenterAlignmentStep(kBottom);
        return true;
    }
    // If the move fails, nothing is marked and the session stays in the Top step, so another Top
    // object can be picked. On success the session is deleted by stopCenterAlignment, and the
    // session pointer must not be used after that call.
    if (alignBottomOn(bottom, session->bottomReferenceCentre, centre)) {
        m_project.setProjectModified(true);
        stopCenterAlignment(true);
        refreshRegistrationPins();
        refreshPages();
        emit sigValidityMayHaveChanged();
        emit sigViewUpdateRequested();
    }
    return true;
}

// To be called before handleCenterAlignmentPick, which uses the point once and drops it, even when
// no session runs.
void PCBAlignmentController::setCenterAlignmentPickPoint(const glm::vec3 &world)
{
    m_pickPoint = world;
    m_hasPickPoint = true;
}

// Moves the side by ct - cb in X and Y, checks the result on the reference mesh and only then
// writes to the project. With cb = (10, 20) and ct = (35.5, 18) the shift is (25.5, -2); z is left
// alone. On false the meshes stand where they stood and the project data is unchanged.
bool PCBAlignmentController::alignBottomOn(Mesh *bottomReference, const glm::vec3 &cb,
                                           const glm::vec3 &ct)
{
    const glm::vec3 boxBefore = bottomReference->worldBoundingBox().center();
    const float dx = ct.x - cb.x;
    const float dy = ct.y - cb.y;
    // A NaN or infinite centre would spoil every matrix of the side, so it is refused before
    // anything moves.
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return false;
    ProjectData &project = m_project.projectData();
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
        // The shift stands in front of the world matrix, so it acts along the world axes even for
        // a turned or mirrored mesh. The untouched matrix is kept in before, in the same order as
        // moved, for the way back.
        mesh->setMatrix(shift * before.back(), true);
    }
    // Compares how far the reference's whole box went with the wanted shift. The box serves even
    // when the picked outline is one of several in the mesh, as a translation moves them all
    // equally. If the reference was not among the moved meshes, a shift of 25.5 would show as 0
    // and everything is put back.
    const glm::vec3 after = bottomReference->worldBoundingBox().center() - boxBefore;
    if (std::abs(after.x - dx) > kAlignTolerance || std::abs(after.y - dy) > kAlignTolerance) {
        qCDebug(lcBoard) << "Bottom side alignment did not take; moved back";
        for (std::size_t i = 0; i < moved.size(); ++i)
            moved[i]->setMatrix(before[i], true);
        return false;
    }
    // The correction adds up over successive alignments: a stored translation of (3, 0) followed
    // by a shift of (2, 1) becomes (5, 1).
    storePcbTransform(pcb.bottomFace.manualCorrectionTransform,
                      shift * pcbTransformMatrix(pcb.bottomFace.manualCorrectionTransform));
    // Confirmed makes an unforced runAutoAlignment return early, so coming back to the Bottom page
    // does not undo the user's choice.
    pcb.bottomFace.alignmentState = PcbAlignmentState::Confirmed;
    pcb.bottomFace.alignmentMessage = tr("Bottom aligned to Top reference: X %1 mm, Y %2 mm.")
                                          .arg(double(dx), 0, 'f', 3)
                                          .arg(double(dy), 0, 'f', 3);
    // The Top side stays where it is: its datum centre is where the Top placement now lies.
    const PcbAutoAlignmentResult m =
        computePcbAutoAlignment(project, m_designArea->scene(), nullptr);
    if (m.topDatum.valid) {
        // Started from the empty matrix, so this is the datum centre itself and not a sum with the
        // old placement: a datum from (0, 0) to (100, 80) gives (50, 40). Without a valid Top
        // datum the old placement stays.
        pcb.topFace.placementTransform.matrix =
            pcbAccumulateTranslation({}, (m.topDatum.minX + m.topDatum.maxX) / 2.0,
                                     (m.topDatum.minY + m.topDatum.maxY) / 2.0);
        pcb.topFace.placementTransform.state = PcbTransformState::Configured;
    }
    staleBottomToolpaths();
    return true;
}

// Called only after a move has been accepted, so toolpaths are left as they are when the side was
// put back.
void PCBAlignmentController::staleBottomToolpaths()
{
    ProjectData &project = m_project.projectData();
    // Looked up with find, since indexing the map would add an empty item to a project that has
    // none.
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

// Shared by the automatic alignment and its undo, which passes the inverse matrix. It checks
// nothing and leaves the stored transforms alone; the caller does both. 0 means no scene or
// nothing to move.
int PCBAlignmentController::applyBottomSideTranslation(const glm::mat4 &t)
{
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    if (!scene)
        return 0;
    ProjectData &project = m_project.projectData();
    QList<Graphics *> graphics;
    for (const PcbSource &source : project.pcbProject.sources)
        if (source.parserState.status != PcbParserStatus::Empty && servesStep(source, kBottom))
            graphics << source.referencesForSide(project, kBottom);
    // Top-level meshes only: a listed child moved on its own as well would move twice.
    const std::vector<Mesh *> roots = pcbRootMeshes(scene, graphics);
    // The order matters: the world matrix is brought up to date before it is read, or the shift
    // would be put onto an old place, and the subtree and box are refreshed afterwards, so that
    // the outlines measured next show the new place.
    for (Mesh *mesh : roots) {
        refreshWorldFromRoot(mesh);
        mesh->setMatrix(t * mesh->worldMatrix, true);
        refreshSubtreeWorld(mesh);
        mesh->updateBoundingBox();
    }
    return static_cast<int>(roots.size());
}

// Measures both datums, works out an offset, moves the Bottom side and then measures again; the
// second measurement decides whether the move is kept. forced skips the Confirmed and
// already-in-place checks, but not those on the machining side, the scene and the schema.
void PCBAlignmentController::runAutoAlignment(bool forced)
{
    ProjectData &project = m_project.projectData();
    PcbProjectState &pcb = project.pcbProject;
    PcbFace &face = pcb.bottomFace;
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    if (project.emCurMachiningAngle != 1 || !scene || pcb.preservedNewerSchema ||
        (!forced && face.alignmentState == PcbAlignmentState::Confirmed))
        return;
    bool shared = false;
    const PcbAutoAlignmentResult m = computePcbAutoAlignment(project, scene, &shared);
    // The version tells which kind of datum the alignment rests on. If that kind changes, the
    // stored version no longer matches and the early return below does not apply, so the side is
    // aligned again.
    const QString version =
        shared ? pcbSharedReferenceAlignmentVersion() : pcbMatchedOutlineAlignmentVersion();
    const PcbOutlineDatum &top = m.topDatum;
    const PcbOutlineDatum &bottom = m.bottomDatum;
    const double ctx = (top.minX + top.maxX) / 2.0;
    const double cty = (top.minY + top.maxY) / 2.0;
    const double cbx = (bottom.minX + bottom.maxX) / 2.0;
    const double cby = (bottom.minY + bottom.maxY) / 2.0;
    // Nothing is touched only if the measurement succeeded, the version is the same, the Top
    // placement is configured and both centres still fit it. A moved Top side therefore leads to a
    // new run even when the Bottom side did not move.
    if (!forced && m.success && face.alignmentAlgorithmVersion == version &&
        pcb.topFace.placementTransform.state == PcbTransformState::Configured &&
        pcbAlignmentAlreadyInPlace(pcb.topFace.placementTransform.matrix, ctx, cty, cbx, cby,
                                   shared ? 1e-4 : kPcbAlignmentTolerance))
        return;

    // Taken before the first write to either face, for the comparison at the end that decides
    // whether the project is marked as modified.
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
    // When the measurement itself failed, its own message replaces the one worked out from the
    // offset input, as it names the earlier cause.
    if (!m.success && !m.message.isEmpty())
        out.message = m.message;
    face.alignmentAlgorithmVersion = version;
    face.alignmentMessage = out.message;

    if (!out.offsetValid) {
        face.alignmentState = PcbAlignmentState::NeedsManualCorrection;
    } else {
        const glm::mat4 t = glm::translate(glm::mat4(1.0f),
                                           glm::vec3(float(out.offsetX), float(out.offsetY), 0.0f));
        // A negligible offset moves no mesh but still goes through the check below, so a side that
        // already lies right is accepted with moved = 0.
        const bool moves = std::abs(out.offsetX) > kPcbNegligibleOffset ||
                           std::abs(out.offsetY) > kPcbNegligibleOffset;
        const int moved = moves ? applyBottomSideTranslation(t) : 0;
        // Measured anew from the scene rather than computed from the offset, so meshes that did
        // not follow are noticed. The Top centre ctx, cty from the first measurement still holds,
        // because only the Bottom side was moved.
        const PcbAutoAlignmentResult v = computePcbAutoAlignment(project, scene, nullptr);
        const PcbOutlineDatum &after = v.bottomDatum;
        out.residual = pcbCentreResidual(ctx, cty, (after.minX + after.maxX) / 2.0,
                                         (after.minY + after.maxY) / 2.0);
        // A wanted move must have moved at least one mesh, and the new Bottom centre must lie
        // within the tolerance of the Top one.
        const bool accepted =
            v.success && after.valid && (!moves || moved >= 1) && out.residual <= out.tolerance;
        if (accepted) {
            // The offset is added to the correction already stored, while the Top placement below
            // is set afresh from the measured centre.
            face.manualCorrectionTransform.matrix = pcbAccumulateTranslation(
                pcbTransformMatrixValues(face.manualCorrectionTransform), out.offsetX, out.offsetY);
            face.manualCorrectionTransform.state = PcbTransformState::Configured;
            face.alignmentState = PcbAlignmentState::Aligned;
            pcb.topFace.placementTransform.matrix = pcbAccumulateTranslation({}, ctx, cty);
            pcb.topFace.placementTransform.state = PcbTransformState::Configured;
            if (moves)
                staleBottomToolpaths();
        } else {
            // Only a move that was made is taken back. The stored transforms were not written on
            // this path, so they still agree with the scene once the meshes are back.
            if (moves && moved > 0)
                applyBottomSideTranslation(glm::inverse(t));
            face.alignmentMessage = pcbAlignmentVerificationFailedText(out.residual, out.tolerance);
            face.alignmentState = PcbAlignmentState::NeedsManualCorrection;
        }
    }
    // A run that ends where the last one did (the same refusal again) changes nothing to save.
    if (face.toJson() == faceBefore && pcb.topFace.toJson() == topBefore)
        return;
    m_project.setProjectModified(true);
    refreshPages();
    emit sigValidityMayHaveChanged();
    emit sigViewUpdateRequested();
}

// With notify false only the picking flags, the reference's mark, the interaction mode and the
// cursor are given back and the session is deleted; page button, signals, pick filter, view mode
// and selection are left to the caller.
void PCBAlignmentController::stopCenterAlignment(bool notify)
{
    PCBCenterAlignmentSession *session = sessionOf(this);
    if (!session)
        return;
    // Copied out first, because they are needed after the session has been deleted.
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
    // Deleted before the page, the signals and showSide, so that whatever they reach already finds
    // no session running and shows the Bottom page in its normal state.
    delete session;
    if (!notify)
        return;
    if (page)
        page->setCenterAlignmentActive(false);
    emit sigCenterAlignmentStateChanged(false, kBottom, false);
    // Only if the session's page is still the current one; otherwise another page would be given
    // the Bottom side's display.
    if (page && page == currentPage())
        showSide(kBottom);
    // Comes after showSide, so that the selection is restored onto the final display. Ids whose
    // mesh no longer exists are still passed on here.
    if (scene && m_designArea) {
        scene->pickFilterMode = pickFilter;
        scene->viewMode = viewMode;
        m_designArea->selectMeshesByUuid(selection);
    }
    emit sigViewUpdateRequested();
}
