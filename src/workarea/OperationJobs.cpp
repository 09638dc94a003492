// The 2D shape operations (pocket, profile, drilling, chamfer, V-carve, V-tool, thread)
// generated off the GUI thread: the
// record's requests and chosen shapes are taken as plain values here, the operation job
// generates, and the toolpaths it hands back go into the store and become the record's
// previews.
#include "OperationJobs.h"

#include "DesignAreaController.h"
#include "OperationRequests.h"
#include "OperationTabs.h"

#include "internal/FaceSelectionScope.h"

#include "internal/Log.h"

#include <cam/Chamfer2DGenerator.h>
#include <cam/Chamfer3DEdgesGenerator.h>
#include <cam/Chamfer3DGenerator.h>
#include <cam/ChamferEdgeLoops.h>
#include <cam/Contour3DGenerator.h>
#include <cam/Drill2DGenerator.h>
#include <cam/Drill3DGenerator.h>
#include <cam/Drill3DHoles.h>
#include <cam/Pocket2DGenerator.h>
#include <cam/Profile2DGenerator.h>
#include <cam/Thread2DGenerator.h>
#include <cam/VCarveGenerator.h>
#include <preview/CamShapes.h>
#include <preview/ToolpathBuilder.h>
#include <preview/ToolpathMesh.h>
#include <project/PathType.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/Chamfer2DPath.h>
#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/Drill2DPath.h>
#include <project/operation/Drill3DPath.h>
#include <project/operation/LaserImagePath.h>
#include <project/operation/LaserVectorPath.h>
#include <project/operation/Pocket2DPath.h>
#include <project/operation/Pocket3DPath.h>
#include <project/operation/Relief3DPath.h>
#include <project/operation/Thread2DPath.h>
#include <project/operation/Thread3DPath.h>
#include <project/operation/VCarvePath.h>
#include <project/operation/VToolPath.h>
#include <project/operation/SupportTabInfo.h>
#include <project/operation/RotationReliefPath.h>
#include <project/operation/TangentialCutPath.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <slicer/PocketSnapshot.h>

#include <QCoreApplication>
#include <QSet>
#include <QStringList>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// The generation of one snapshot, shared by the copies of the run.
template <typename Input, typename Generate>
std::function<cam::OperationResult(JobContext &)> runOf(Input input, Generate generate)
{
    // The generator ends up in a std::function, whose callable must be copyable. Copying the
    // lambda copies a pointer instead of the geometry. The snapshot is const, so a run can't alter
    // what another copy of the same run reads.
    auto snapshot = std::make_shared<const Input>(std::move(input));
    return [snapshot, generate](JobContext &job) { return generate(*snapshot, job); };
}

} // namespace

OperationJobs::OperationJobs(ProjectManager &project, const OperationRequests &requests,
                             OperationTabs &tabs, cam::ToolpathStore &store,
                             DesignAreaController &controller)
    : m_project(project), m_requests(requests), m_tabs(tabs), m_store(store),
      m_controller(controller)
{
}

OperationJobs::~OperationJobs() = default;

bool OperationJobs::isShapeOperation(int type)
{
    return type == PathType::kPocket2D || type == PathType::kContour2D ||
           type == PathType::kDrill2D || type == PathType::kChamfer2D ||
           type == PathType::kVCarve || type == PathType::kVTool || type == PathType::kThread2D;
}

bool OperationJobs::runsAsOperationJob(const Paths &record)
{
    const int type = record.getType();
    if (isShapeOperation(type))
        return true;
    // Keep these kinds in step with the branches of prepareShapeOperation: a type listed here with
    // no branch there ends as kNothingGenerated. The type alone decides, so a kChamfer3D record
    // counts whether or not alreadyChamfer is set.
    switch (type) {
    case PathType::kContour3D:
    case PathType::kDrill3D:
    case PathType::kPocket3D:
    case PathType::kThread3D:
    case PathType::kChamfer3D:
    case PathType::kRelief3D:
    case PathType::kTangentialCut:
    case PathType::kLaserImage:
    case PathType::kLaserVector:
    case PathType::kRotationRelief:
        return true;
    default:
        return false;
    }
}

// Picks the builder by the record's type and fills op on the calling thread. The static_casts rest
// on getType() naming the record's real class, so a type must not be shared by unrelated classes.
// In the branches written out here op.run is set after the last refusal, so a non-zero answer
// leaves nothing to run.
std::int32_t OperationJobs::prepareShapeOperation(Paths &record, ShapeOperation &op)
{
    const int type = record.getType();
    if (type == PathType::kRelief3D)
        return prepareRelief3DOperation(static_cast<Relief3DPath &>(record), op);
    if (type == PathType::kPocket3D)
        return preparePocket3DOperation(static_cast<Pocket3DPath &>(record), op);
    if (type == PathType::kThread3D)
        return prepareThread3DOperation(static_cast<Thread3DPath &>(record), op);
    if (type == PathType::kTangentialCut)
        return prepareTangentialCutOperation(static_cast<TangentialCutPath &>(record), op);
    if (type == PathType::kLaserImage)
        return prepareLaserImageOperation(static_cast<LaserImagePath &>(record), op);
    if (type == PathType::kLaserVector)
        return prepareLaserVectorOperation(static_cast<LaserVectorPath &>(record), op);
    if (type == PathType::kRotationRelief)
        return prepareRotationReliefOperation(static_cast<RotationReliefPath &>(record), op);
    if (type == PathType::kContour3D) {
        // The tool is checked before the contours, so a record lacking both answers kNoTool, not
        // kNothingGenerated. The first entry of the list may also be null, hence the second test.
        const QList<Tool *> tools = record.getTools();
        if (tools.isEmpty() || !tools.front())
            return kNoTool;
        const std::vector<Mesh *> contours =
            m_controller.meshesOfKindByUuid(record.getSelectedMeshes(), MeshKind::Shape);
        if (contours.empty())
            return kNothingGenerated;
        toolpath::PathGenParams p;
        // A refusal is any non-zero code: 0 falls through to the snapshot and everything else goes
        // back to the caller as it is. The other request builders in this method are read the same
        // way.
        if (const std::int32_t refused =
                m_requests.contour3DRequest(static_cast<Contour3DPath &>(record), p))
            return refused;
        op.what = "3D contour";
        // The Mesh pointers are used here, on the calling thread, and the run captures just the
        // Profile2DInput built from them. Capturing contours instead would have the job read scene
        // objects while the GUI thread may change or remove them.
        op.run = runOf(preview::profile2DInputOf(contours, p, *m_controller.scene()),
                       [](const cam::Profile2DInput &in, JobContext &job) {
                           return cam::generateContour3D(in, job);
                       });
        return 0;
    }
    // This case must stand before the general kChamfer3D branch below. That one would catch the
    // record too and answer kNothingGenerated when no drawn shape is selected, although the edges
    // here come from faces.
    if (type == PathType::kChamfer3D && static_cast<Chamfer3DPath &>(record).alreadyChamfer) {
        auto &chamfer = static_cast<Chamfer3DPath &>(record);
        // The edges are those of the faces this operation chose, not of what is picked now.
        const FaceSelectionScope faces(m_controller.scene(), chamfer);
        const QList<Tool *> tools = record.getTools();
        if (tools.isEmpty() || !tools.front())
            return kNoTool;
        toolpath::PathGenParams p;
        if (const std::int32_t refused = m_requests.chamfer3DRequest(chamfer, p))
            return refused;
        // Only the models are copied here: their edges are found on the job.
        op.what = "3D chamfer along edges";
        // runOf takes a single snapshot, so the models, the request and the work frame are bundled
        // to travel together.
        struct EdgeModels
        {
            std::vector<cam::ChamferFaceModel> models;
            toolpath::PathGenParams params;
            glm::mat4 workFrame;
        };
        // The argument of runOf is evaluated right here, while the face selection scope above is
        // still in force. Moving the copy into the lambda would take it after the scope had ended,
        // and on the wrong thread.
        op.run = runOf(EdgeModels{preview::chamferFaceModelsOf(*m_controller.scene()), p,
                                  preview::workFrameOf(*m_controller.scene())},
                       [](const EdgeModels &in, JobContext &job) {
                           cam::Chamfer3DEdgesInput edges;
                           edges.params = in.params;
                           edges.workFrame = in.workFrame;
                           edges.edges = cam::chamferEdgesOf(in.models, &job);
                           return cam::generateChamfer3DEdges(edges, job);
                       });
        return 0;
    }
    if (type == PathType::kChamfer3D) {
        const QList<Tool *> tools = record.getTools();
        if (tools.isEmpty() || !tools.front())
            return kNoTool;
        const std::vector<Mesh *> outlines =
            m_controller.meshesOfKindByUuid(record.getSelectedMeshes(), MeshKind::Shape);
        if (outlines.empty())
            return kNothingGenerated;
        toolpath::PathGenParams p;
        if (const std::int32_t refused =
                m_requests.chamfer3DRequest(static_cast<Chamfer3DPath &>(record), p))
            return refused;
        op.what = "3D chamfer";
        op.run = runOf(preview::profile2DInputOf(outlines, p, *m_controller.scene()),
                       [](const cam::Profile2DInput &in, JobContext &job) {
                           return cam::generateChamfer3D(in, job);
                       });
        // The builder's refusals kept their own codes.
        return 0;
    }
    if (type == PathType::kDrill3D) {
        auto &drill = static_cast<Drill3DPath &>(record);
        // The holes are found on the faces this operation chose, not on what is picked now.
        const FaceSelectionScope faces(m_controller.scene(), drill);
        std::vector<Mesh *> models =
            m_controller.meshesOfKindByUuid(record.getSelectedMeshes(), MeshKind::FaceSelectable);
        if (models.empty())
            return kNothingGenerated;
        toolpath::PathGenParams p;
        if (const std::int32_t refused = m_requests.drill3DRequest(drill, p))
            return refused;
        // Only the copies are taken here: the holes are recognised on the job.
        op.what = "3D drilling";
        // The models carry no request, so p is captured beside them, by value: the run takes place
        // after this method has returned and its locals are gone.
        op.run = runOf(slicer::drill3DModelsOf(m_controller.scene(), models),
                       [p](const cam::Drill3DModels &in, JobContext &job) {
                           cam::Drill3DInput holes;
                           // A refusal of the hole recognition comes too late to be returned from
                           // here, so it travels as the code of an otherwise default result.
                           // finishShapeOperation then passes it on unchanged, because this branch
                           // leaves op.requests and op.reviewed empty.
                           if (const std::int32_t refused = cam::drill3DHoles(in, p, holes, &job)) {
                               cam::OperationResult none;
                               none.code = refused;
                               return none;
                           }
                           return cam::generateDrill3D(holes, job);
                       });
        return 0;
    }
    if (type == PathType::kDrill2D) {
        auto &drill = static_cast<Drill2DPath &>(record);
        toolpath::PathGenParams p;
        // Without a tool nothing is drilled: the record must not count as calculated.
        if (const std::int32_t refused = m_requests.drill2DRequest(drill, p))
            return refused;
        op.what = "2D drilling";
        op.run = runOf(
            preview::drill2DInputOf(m_controller.uniqueMeshesByUuid(record.getSelectedMeshes()), p,
                                    *m_controller.scene()),
            [](const cam::Drill2DInput &in, JobContext &job) {
                return cam::generateDrill2D(in, job);
            });
        return 0;
    }
    if (type == PathType::kVCarve || type == PathType::kVTool) {
        const bool vtool = type == PathType::kVTool;
        std::vector<toolpath::PathGenParams> requests;
        if (const std::int32_t refused =
                vtool ? m_requests.vToolRequests(static_cast<VToolPath &>(record), requests)
                      : m_requests.vCarveRequests(static_cast<VCarvePath &>(record), requests))
            return refused;
        // checkCarving both judges the selection and fills chosen, so chosen is meaningful only
        // after a 0.
        std::vector<Mesh *> chosen;
        if (const std::int32_t refused = checkCarving(record, requests, chosen))
            return refused;
        // This may change the requests, so it has to run before vCarveInputOf reads them;
        // otherwise the job would carve to the old depth. A V-carve isn't limited here and has no
        // limit to report.
        const std::optional<CarveDepthLimit> limit =
            vtool ? limitCarvingDepth(requests, record.getTools()) : std::nullopt;
        op.what = vtool ? "V-tool" : "V-carve";
        op.run = runOf(preview::vCarveInputOf(chosen, requests, *m_controller.scene()),
                       [](const cam::VCarveInput &in, JobContext &job) {
                           return cam::generateVCarve(in, job);
                       });
        // The requests are moved away only after the snapshot was built from them.
        op.requests = std::move(requests);
        // The record is captured by reference, which holds because finishShapeOperation returns
        // before any review when the record has gone from the project. The limit is copied, as it
        // is a local of this call.
        op.reviewed = [this, &record, what = op.what, limit](std::int32_t answer,
                                                             const cam::OperationResult &made) {
            const std::int32_t told = carvingAnswer(record, answer, made.tipFit, what);
            // The depth message is for a carving that succeeded. If carvingAnswer turned the
            // answer into a refusal, that refusal stands alone.
            if (told == 0 && limit)
                carvingDepthAnswer(record, *limit, made, what);
            return told;
        };
        return 0;
    }
    if (type == PathType::kThread2D) {
        const std::vector<Mesh *> circles =
            m_controller.meshesOfKindByUuid(record.getSelectedMeshes(), MeshKind::Shape);
        const QList<Tool *> tools = record.getTools();
        if (tools.isEmpty() || !tools.front())
            return kNoTool;
        if (circles.empty())
            return kNothingGenerated;
        // The request is built straight into the snapshot, and the circles are added as line
        // shapes, so no Mesh pointer goes along to the job.
        cam::Thread2DInput input;
        if (const std::int32_t refused =
                m_requests.thread2DRequest(static_cast<Thread2DPath &>(record), input.request))
            return refused;
        input.workFrame = preview::workFrameOf(*m_controller.scene());
        for (Mesh *mesh : circles)
            input.circles.push_back(preview::lineShapeOf(*mesh));
        op.what = "2D thread";
        op.run = runOf(std::move(input), [](const cam::Thread2DInput &in, JobContext &job) {
            return cam::generateThread2D(in, job);
        });
        // The thread codes share numbers with the shared stop and failure: their own tell them.
        op.stoppedAnswer = toolpath::kThreadGenerationStopped;
        op.failedAnswer = toolpath::kThreadGenerationFailed;
        return 0;
    }
    if (type == PathType::kChamfer2D) {
        // The call is made for its verdict alone and the returned list is dropped. The outlines
        // are then fetched again, narrowed to MeshKind::Shape, so a selection that passes the
        // first check can still end as kNothingGenerated.
        std::int32_t unchosen = 0;
        m_controller.chosenObjects(record, unchosen);
        if (unchosen != 0)
            return unchosen;
        const std::vector<Mesh *> outlines =
            m_controller.meshesOfKindByUuid(record.getSelectedMeshes(), MeshKind::Shape);
        if (outlines.empty())
            return kNothingGenerated;
        toolpath::PathGenParams p;
        if (const std::int32_t refused =
                m_requests.chamfer2DRequest(static_cast<Chamfer2DPath &>(record), p))
            return refused;
        op.what = "2D chamfer";
        op.run = runOf(preview::chamfer2DInputOf(outlines, p, *m_controller.scene()),
                       [](const cam::Chamfer2DInput &in, JobContext &job) {
                           return cam::generateChamfer2D(in, job);
                       });
        op.requests = {p};
        return 0;
    }
    // What follows serves the 2D pocket and the 2D profile together. Any other type stops here
    // with op.run unset.
    if (type != PathType::kPocket2D && type != PathType::kContour2D)
        return kNothingGenerated;

    std::vector<toolpath::PathGenParams> requests;
    if (type == PathType::kPocket2D) {
        if (const std::int32_t refused =
                m_requests.pocket2DRequests(static_cast<Pocket2DPath &>(record), requests))
            return refused;
    } else {
        toolpath::PathGenParams p;
        // Checked before the tabs are placed: a refusal changes nothing.
        if (const std::int32_t refused =
                m_requests.contour2DRequest(static_cast<Contour2DPath &>(record), p))
            return refused;
    }
    std::int32_t unchosen = 0;
    // The selection is looked at after the requests were accepted. Unlike the other refusals
    // written out in this method, the one below changes the record at once, without waiting for a
    // job.
    const std::vector<Mesh *> chosen = m_controller.chosenObjects(record, unchosen);
    if (unchosen != 0) {
        // Previews of objects no longer chosen describe nothing.
        m_controller.removePreviewMeshes(record);
        record.setGcodeMeshUuidMap({});
        return unchosen;
    }
    if (type == PathType::kPocket2D) {
        op.what = "2D pocket";
        // Relies on pocket2DRequests having given at least one request with its 0, as both begin()
        // + 1 and front() need one. With three requests, the first leads and further holds the
        // other two.
        std::vector<toolpath::PathGenParams> further(requests.begin() + 1, requests.end());
        op.run = runOf(preview::pocket2DInputOf(chosen, requests.front(), std::move(further),
                                                *m_controller.scene()),
                       [](const cam::Pocket2DInput &in, JobContext &job) {
                           return cam::generatePocket2D(in, job);
                       });
        // Moved only now: the first request and the further ones were copied out above.
        op.requests = std::move(requests);
        op.reviewed = [this, &record, what = op.what](std::int32_t answer,
                                                      const cam::OperationResult &made) {
            return uncutOutlinesAnswer(record, answer, made.uncutShapes, what);
        };
        return 0;
    }
    auto &contour = static_cast<Contour2DPath &>(record);
    // Placing the tabs changes the record, so it waits until both the request and the selection
    // have been accepted.
    m_tabs.placeRecordTabs(&contour);
    toolpath::PathGenParams p;
    // Built a second time because the request checked earlier was made before the tabs were placed
    // and has been dropped. Using that one would generate from the record as it stood without
    // them.
    m_requests.contour2DRequest(contour, p);
    op.what = "2D contour";
    op.run = runOf(preview::profile2DInputOf(chosen, p, *m_controller.scene()),
                   [](const cam::Profile2DInput &in, JobContext &job) {
                       return cam::generateProfile2D(in, job);
                   });
    op.requests = {p};
    op.reviewed = [this, &record, what = op.what](std::int32_t answer,
                                                  const cam::OperationResult &made) {
        return uncutOutlinesAnswer(record, answer, made.uncutShapes, what);
    };
    // The markers show while the tabs are edited, not over the toolpaths.
    const std::vector<SupportTabInfo> tabs = contour.getSupportTabList();
    // The list is captured by value, so the markers hidden at the end are those of this run even
    // if the record's tabs change meanwhile. Without tabs op.ended stays empty, which its callers
    // test for.
    if (!tabs.empty())
        op.ended = [this, tabs] { m_tabs.setTabMarkersVisible(tabs, false); };
    return 0;
}

// The answer comes back unchanged on every path; the method's effect is a log line and a message
// box. A refusal or a stop gets neither, since its own code already tells what happened.
std::int32_t OperationJobs::uncutOutlinesAnswer(const Paths &record, std::int32_t answer,
                                                const std::vector<std::string> &uncut,
                                                const char *what) const
{
    if (answer != 0 || uncut.empty())
        return answer;
    // By their names; the shapes of an imported drawing have none but a kind and their uuid
    // ("spline_<uuid>"), and go by where they lie in the work frame.
    const glm::mat4 frame = preview::workFrameOf(*m_controller.scene());
    QStringList names;
    QSet<QString> named;
    // Asked once: a board leaves tens of thousands uncut.
    QString placedAt;
    // One walk of the scene for all of them: a board leaves thousands of slivers uncut.
    for (Mesh *mesh : m_controller.scene()->findMeshesRecursive(uncut)) {
        if (!mesh)
            continue;
        QString name = QString::fromStdString(mesh->name);
        // A name that contains the mesh's own id was made up from it and says nothing to a user. A
        // mesh with id "7f" named "spline_7f" is told by its position, while one named "Logo"
        // keeps its name.
        if (name.isEmpty() || mesh->name.find(mesh->id) != std::string::npos) {
            // The box centre is in world coordinates; w = 1 lets the frame's translation act on
            // it, so the numbers match the work frame. A centre at X 12.34, Y 5 there reads "X12.3
            // Y5.0".
            const glm::vec4 at = frame * glm::vec4(mesh->worldBoundingBox().center(), 1.0f);
            if (placedAt.isNull())
                placedAt =
                    QCoreApplication::translate("DesignAreaController", "the outline at X%1 Y%2");
            name = placedAt.arg(double(at.x), 0, 'f', 1).arg(double(at.y), 0, 'f', 1);
        }
        // Outlines with equal names, or whose centres round to the same tenth, are listed once.
        // The set answers the membership test and the list keeps the order found, so the count in
        // the box can be lower than uncut.size().
        if (!named.contains(name)) {
            named.insert(name);
            names.push_back(name);
        }
    }
    // Reached with no names when none of the ids is found in the scene; then neither the box nor
    // the log line appears.
    if (names.isEmpty())
        return answer;
    // A box lists a few.
    constexpr int kNamesShown = 8;
    QString listed = names.mid(0, kNamesShown).join(QStringLiteral(", "));
    // translate fills %n from the count and leaves %1 for arg. With 11 names the first 8 are
    // listed, followed by "and 3 more".
    if (names.size() > kNamesShown)
        listed = QCoreApplication::translate("DesignAreaController", "%1 and %n more", nullptr,
                                             int(names.size() - kNamesShown))
                     .arg(listed);
    const QString text =
        QCoreApplication::translate("DesignAreaController",
                                    "These outlines are narrower than the tool and got no cut: "
                                    "%1. A smaller tool cuts them.")
            .arg(listed);
    constexpr std::size_t kIdsLogged = 32;
    QStringList ids;
    // The log gives the full count but at most 32 ids: for 40 uncut outlines it says 40, lists 32
    // and ends with the dots.
    for (std::size_t i = 0; i < uncut.size() && i < kIdsLogged; ++i)
        ids.push_back(QString::fromStdString(uncut[i]));
    qCInfo(lcWorkarea).noquote() << what << record.getPathName() << "left" << uncut.size()
                                 << "outlines narrower than the tool uncut:"
                                 << ids.join(QStringLiteral(", "))
                                 << (uncut.size() > kIdsLogged ? "..." : "");
    // warn may be unset, in which case the log line above is all that remains.
    if (m_controller.warn)
        m_controller.warn(QCoreApplication::translate("CutterPathDesignArea", "Tips"), text);
    return answer;
}

// The answer arrives by one of two ways. A refusal or a failed start is the return value, and
// finished is not called; after kJobStarted it goes to finished, if one was given.
std::int32_t OperationJobs::startShapeJob(Paths &record, std::function<void(std::int32_t)> finished)
{
    // Shared because the completion needs the operation's texts, requests and callbacks long after
    // this call has returned.
    auto op = std::make_shared<ShapeOperation>();
    if (const std::int32_t refused = prepareShapeOperation(record, *op))
        return refused;
    // Fetched after the preparation, so a refused record leaves the current job as it is.
    Job &operation = operationJobToStart();
    // The hub's Stop belongs to the calculations on this thread; the job reads its own.
    Sigs::instance()->calculationStopRequested = false;
    // A record of the project is looked up again at the end: the project may have let it go
    // meanwhile. One the caller holds outside the project is the caller's to keep.
    Paths *target = &record;
    // Both are taken now, while the record surely exists; the completion must not read the id
    // through a pointer that may have gone stale.
    const std::string id = record.getId();
    const bool inProject = m_project.findPathById(id) == target;
    // The previews' geometries are made on the job too, after the toolpaths: the GUI thread
    // only hangs them into the scene. The job's end is delivered once its run has returned.
    auto prepared = std::make_shared<preview::PreparedPreviews>();
    auto run = [generate = op->run, prepared](JobContext &job) {
        cam::OperationResult made = generate(job);
        // For a refused or cancelled run the previews stay as default-constructed, since there is
        // nothing to place.
        if (made.code == 0 && !job.cancelled())
            *prepared = preview::prepareOperationPreviews(made);
        return made;
    };
    const bool started = operation.start<cam::OperationResult>(
        std::move(run), [this, target, id, inProject, op, prepared,
                         finished = std::move(finished)](::JobResult<cam::OperationResult> result) {
            Paths *alive = target;
            // The pointers are compared without touching the record itself. A different record
            // that now has the same id, for instance after a reload, counts as gone too, so the
            // result isn't written into an object it wasn't generated for.
            if (inProject && m_project.findPathById(id) != target)
                alive = nullptr;
            const std::int32_t answer =
                finishShapeOperation(alive, *op, std::move(result), prepared.get());
            if (finished)
                finished(answer);
        });
    if (!started) {
        qCWarning(lcWorkarea).noquote()
            << op->what << record.getPathName() << "not started: another job runs";
        // With no run there will be no finishShapeOperation, so the clean-up it would do, such as
        // hiding the tab markers, has to happen here.
        if (op->ended)
            op->ended();
        return toolpath::kGenerationFailed;
    }
    qCInfo(lcWorkarea).noquote() << op->what << record.getPathName() << "started as a job";
    return kJobStarted;
}

std::int32_t OperationJobs::startPocket2DJob(Pocket2DPath &record,
                                             std::function<void(std::int32_t)> finished)
{
    return startShapeJob(record, std::move(finished));
}

void OperationJobs::cancelOperationJob()
{
    // This only asks. The job stays in m_operationJob until its run ends, or until the next start
    // finds it still running and sets it aside.
    if (m_operationJob)
        m_operationJob->cancel();
}

Job &OperationJobs::operationJobToStart()
{
    // Its end, on its way, is a stop: the run after it need not wait for that.
    if (m_operationJob && m_operationJob->cancelRequested() && m_operationJob->isRunning()) {
        // The plain pointer is taken before the move, which empties m_operationJob; it is then the
        // key by which the job is found again in the list.
        Job *cancelled = m_operationJob.get();
        m_cancelledOperationJobs.push_back(std::move(m_operationJob));
        // The job is also the context object of the connection, so the connection disappears with
        // it.
        QObject::connect(cancelled, &Job::finished, cancelled, [this, cancelled] {
            auto held = std::find_if(
                m_cancelledOperationJobs.begin(), m_cancelledOperationJobs.end(),
                [cancelled](const std::unique_ptr<Job> &job) { return job.get() == cancelled; });
            if (held == m_cancelledOperationJobs.end())
                return;
            // Still inside its own end: it goes once that has returned.
            held->release()->deleteLater();
            // release() has left a null pointer in this slot, so erasing it deletes nothing.
            // Erasing without the release would destroy the job in the middle of its own signal.
            m_cancelledOperationJobs.erase(held);
        });
    }
    // Empty before the first run and after a job was set aside; a job that has ended is used
    // again. One that still runs and wasn't cancelled is returned as well, and its start then
    // reports false to startShapeJob.
    if (!m_operationJob)
        m_operationJob = std::make_unique<Job>();
    return *m_operationJob;
}

// The order of the checks matters. First the clean-up due on every ending, then the missing
// record, because the lines after it and op.reviewed use the record, then stop and failure, which
// bring no result to read. The record, the store and the old previews are touched only when at
// least one new preview was placed.
std::int32_t OperationJobs::finishShapeOperation(Paths *record, const ShapeOperation &op,
                                                 ::JobResult<cam::OperationResult> result,
                                                 preview::PreparedPreviews *prepared)
{
    if (op.ended)
        op.ended();
    if (!record) {
        qCInfo(lcWorkarea) << op.what << "removed from the project while it generated";
        return op.stoppedAnswer;
    }
    if (result.cancelled) {
        qCInfo(lcWorkarea).noquote() << op.what << record->getPathName() << "stopped";
        return op.stoppedAnswer;
    }
    if (!result.ok()) {
        qCWarning(lcWorkarea).noquote()
            << op.what << record->getPathName() << "failed:" << result.error;
        return op.failedAnswer;
    }
    // The value may be read only from here on, as a stopped or failed run has returned above. For
    // the same reason those two answers aren't reviewed.
    const cam::OperationResult &made = *result.value;
    const auto review = [&](std::int32_t answer) {
        return op.reviewed ? op.reviewed(answer, made) : answer;
    };
    // Two cases meet here: a code the generator refused with, and a code of 0 with no toolpaths.
    // The record keeps its old previews and times in both.
    if (made.code != 0 || made.empty()) {
        qCInfo(lcWorkarea).noquote() << op.what << record->getPathName() << "generated"
                                     << (made.empty() ? "nothing" : "no toolpath") << "code"
                                     << made.code << QString::fromStdString(made.refusal);
        // With the requests at hand valueRefusal can name the value that was refused. Kinds that
        // left op.requests empty keep the plain code.
        if (made.code == toolpath::kInvalidRequest && !op.requests.empty())
            return valueRefusal(op.requests);
        // Only the shape runs (those with requests) leave a further tool idle; the reliefs'
        // own codes share the number.
        if (made.code == toolpath::kNoRegionLeft && !op.requests.empty())
            return kFurtherToolIdle;
        // An empty result with code 0 must not pass as a success, so it becomes kNothingGenerated.
        // The review may still replace it with a more telling answer, as carvingAnswer does for a
        // tip that fits nowhere.
        return review(made.code != 0 ? made.code : kNothingGenerated);
    }

    // The new previews first: the record's old ones go only once the new ones stand.
    cam::PreviewNames names;
    cam::StoredLayers stored;
    std::vector<Mesh *> meshes;
    for (const preview::PlacedPreview &placed :
         preview::placeOperationPreviews(*m_controller.scene(), made, prepared)) {
        // names and stored are filled side by side under the same layer and in the same order. The
        // preview's id stands in both, which ties a mesh in the scene to the toolpath kept for it.
        names[placed.layer].push_back(placed.id);
        meshes.push_back(placed.mesh);
        cam::StoredToolpath t;
        t.previewId = placed.id;
        t.value.path = placed.path;
        // A drill marker shows where a hole is; it holds nothing to write.
        t.value.polylineMesh = placed.path != nullptr || placed.plate != nullptr;
        // A plate carries a picture on a plane instead of a path, so its corners and its raster
        // are what gets stored.
        if (placed.plate) {
            t.value.planeCorners.assign(placed.plate->plane.begin(), placed.plate->plane.end());
            t.value.image = placed.plate->raster;
        }
        stored[placed.layer].push_back(std::move(t));
    }
    // Nothing could be placed although the result wasn't empty. Returning before the removal below
    // leaves the record with its previous previews.
    if (names.empty())
        return review(kNothingGenerated);
    // The old previews are removed while the record still has its previous uuid map; the new map
    // replaces it right after. Swapping the two calls would leave the record describing the new
    // meshes at the moment the old ones are to go.
    m_controller.removePreviewMeshes(*record);
    record->setGcodeMeshUuidMap(names);
    record->setProcessingTime(made.processingTime);
    m_store.put(record->getId(), std::move(stored));
    m_controller.showOnlyCuttingMoves(meshes);
    // Reviewed last, so a message box opens only once the record, the scene and the store agree on
    // the new toolpaths.
    return review(0);
}
