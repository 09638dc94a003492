#pragma once

#include "OperationAnswers.h"

#include <cam/OperationResult.h>
#include <platform/Job.h>
#include <toolpath/fitting/PathGenParams.h>

#include <glm/mat4x4.hpp>

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DesignAreaController;
class LaserImagePath;
class LaserVectorPath;
class Mesh;
class OperationRequests;
class OperationTabs;
class Paths;
class Pocket2DPath;
class Pocket3DPath;
class ProjectManager;
class Relief3DPath;
class RotationReliefPath;
class RotationV4DPath;
class TangentialCutPath;
class Thread3DPath;
class Tool;
namespace cam {
struct ReliefRestSources;
class ToolpathStore;
} // namespace cam
namespace preview {
struct PreparedPreviews;
}
namespace toolpath {
class TriDexelSimulation;
}

// The operation jobs of the work area: an operation record's requests and a snapshot of its
// objects taken here, its toolpaths generated off the GUI thread on a Job, and the result put
// into the record, its previews in the scene and the toolpath store on the GUI thread. The
// answers are OperationAnswers' codes. GUI thread.
class OperationJobs : public OperationAnswers
{
public:
    // All of them outlive the jobs: a job's end reaches the record through the project, its
    // previews through the controller's scene and its toolpaths through the store.
    OperationJobs(ProjectManager &project, const OperationRequests &requests, OperationTabs &tabs,
                  cam::ToolpathStore &store, DesignAreaController &controller);
    ~OperationJobs();
    OperationJobs(const OperationJobs &) = delete;
    OperationJobs &operator=(const OperationJobs &) = delete;

    // Generates the record's 2D pocket, one request per tool, on the controller's operation
    // job, off the GUI thread: kJobStarted, or at once a refusal of its requests or of its
    // chosen objects, or toolpath::kGenerationFailed while another job still runs (which the
    // work area's own guard keeps from happening). finished gets the answer on the GUI
    // thread; only a 0 changes the record (its previews' uuids and time), its previews and
    // the store, so a stopped (toolpath::kGenerationStopped) or failed run leaves them as they
    // were. The record must outlive the job: the work area keeps it while it generates.
    std::int32_t startPocket2DJob(Pocket2DPath &record,
                                  std::function<void(std::int32_t answer)> finished);
    // Whether records of the type generate as an operation job (startShapeJob): the 2D
    // pocket, the 2D profile, the 2D drilling, the 2D chamfer, the V-carve, the V-tool and the
    // 2D thread.
    static bool isShapeOperation(int type);
    // Whether the record generates as an operation job: a shape operation, a 3D contour, a 3D
    // chamfer on drawn shapes (one along a solid's edges still finds them on the faces here),
    // a 3D relief, a tangential cut or a rotary relief.
    static bool runsAsOperationJob(const Paths &record);
    // startPocket2DJob for each of them, with the refusals of its job builder (the road
    // Calculate takes: the programs are written from what it stores).
    std::int32_t startShapeJob(Paths &record, std::function<void(std::int32_t answer)> finished);
    // The four-axis job of the record on the operation job, off the GUI thread: kJobStarted,
    // or at once kFourAxisRefused with the reason in the record's last error. finished gets
    // 0 (program, previews and store replaced), kFourAxisRefused (last error set, the old
    // program and previews kept) or toolpath::kGenerationStopped. The stages this build does
    // not plan are left out and named in notice, and so is a middle stage that found nothing
    // to mill; notice is filled before finished is called and must outlive the job.
    std::int32_t startFourAxisJob(RotationV4DPath &record,
                                  std::function<void(std::int32_t answer)> finished,
                                  QString *notice = nullptr);
    // The operation job's progress (Job::progressed) comes from here; null before any job.
    Job *operationJob() const { return m_operationJob.get(); }
    // Asks the running operation job to stop; nothing without one.
    void cancelOperationJob();
    // How deep a V-bit was let carve: no deeper than the stock's bottom (when a coordinate
    // node places the stock) nor its flute length below the start depth.
    struct CarveDepthLimit
    {
        double depth = 0.0;                // mm below the work frame's zero
        std::optional<double> stockBottom; // mm below the work frame's zero
        double fluteLength = 0.0;          // mm; 0 when the tool gives none
    };
    // Holds each V-bit request of tools (the record's tools, in request order) to what the
    // stock and the bit allow, as a depth limit of its own: without Max Depth a V-tool
    // follows the outline's middle as deep as the outline is wide. The limit of the first
    // request that needed one; none when every request kept within them.
    std::optional<CarveDepthLimit> limitCarvingDepth(std::vector<toolpath::PathGenParams> &requests,
                                                     const QList<Tool *> &tools) const;
    // Tells through warn that the carving made reached the limit it was held to.
    void carvingDepthAnswer(const Paths &record, const CarveDepthLimit &limit,
                            const cam::OperationResult &made, const char *what) const;
    // The record's chosen objects into chosen, then 0, kNoObjectChosen, kNoVBit (no V-bit
    // among the requests), kNoClosedOutline or carveToolRefusal's answer.
    std::int32_t checkCarving(const Paths &record,
                              const std::vector<toolpath::PathGenParams> &requests,
                              std::vector<Mesh *> &chosen) const;
    // A carving's answer given where the V-bit's flat tip fitted (a toolpath::TipFit):
    // kTipWiderThanShapes for nothing carved where it fits nowhere; a success where it does
    // not fit into some part is told through warn, as that part is left uncarved.
    std::int32_t carvingAnswer(const Paths &record, std::int32_t answer, std::int32_t tipFit,
                               const char *what) const;
    // A 2D pocket's or profile's answer, unchanged; a success that left chosen outlines uncut
    // (the tool is wider than they are) names them through warn.
    std::int32_t uncutOutlinesAnswer(const Paths &record, std::int32_t answer,
                                     const std::vector<std::string> &uncut, const char *what) const;
    // The rest machining's source toolpaths of the record as the relief replays them; none
    // when its first request is no rest run or the export refuses the sources.
    cam::ReliefRestSources reliefRestSources(const Relief3DPath &record,
                                             const toolpath::PathGenParams &primary) const;
    // The tri-dexel simulations a rest-machining relief plays its sources on; unset, the
    // program's own tri-dexel session.
    std::function<std::unique_ptr<toolpath::TriDexelSimulation>()> reliefSimulationFactory;

private:
    // A shape operation's snapshot ready to run, with what its answer is told from.
    struct ShapeOperation
    {
        const char *what = "";
        std::function<cam::OperationResult(JobContext &)> run;
        // The requests a refused value is named from, and whose run may leave a further tool
        // idle; empty: the refusal's code as it is.
        std::vector<toolpath::PathGenParams> requests;
        // Runs on this thread when the run has ended, however it ended.
        std::function<void()> ended;
        // Given the answer of a run that handed a result back, the answer to tell; none keeps
        // it.
        std::function<std::int32_t(std::int32_t answer, const cam::OperationResult &made)> reviewed;
        // The answers of a run that was stopped or failed (the 3D pocket has its own).
        std::int32_t stoppedAnswer = toolpath::kGenerationStopped;
        std::int32_t failedAnswer = toolpath::kGenerationFailed;
    };
    // The record's requests checked and its shapes taken (the profile's automatic tabs placed
    // first): 0 and op set, or the refusal of the record's job builder.
    std::int32_t prepareShapeOperation(Paths &record, ShapeOperation &op);
    // The same for a 3D relief: its requests, part and selection, and for a rest run the
    // program of its sources with the simulation that replays it on the job.
    std::int32_t prepareRelief3DOperation(Relief3DPath &record, ShapeOperation &op);
    // The same for a 3D pocket: its requests, the project's models and its objects with the
    // record's face selection.
    std::int32_t preparePocket3DOperation(Pocket3DPath &record, ShapeOperation &op);
    // The same for a 3D thread: its request and the holes and bosses of its faces measured.
    std::int32_t prepareThread3DOperation(Thread3DPath &record, ShapeOperation &op);
    // The same for a tangential cut: its request and the outlines of its objects' line
    // drawings in the work frame (the previews of objects no longer chosen go at once).
    std::int32_t prepareTangentialCutOperation(TangentialCutPath &record, ShapeOperation &op);
    // The same for the laser kinds: the record's settings and its pictures or outlines.
    std::int32_t prepareLaserImageOperation(LaserImagePath &record, ShapeOperation &op);
    std::int32_t prepareLaserVectorOperation(LaserVectorPath &record, ShapeOperation &op);
    // The same for a rotary relief: its requests, the project's models and the boxes of its
    // own in the coordinate node's frame.
    std::int32_t prepareRotationReliefOperation(RotationReliefPath &record, ShapeOperation &op);
    // What a four-axis job hands back: the job's program with each stage's preview toolpath,
    // their preview meshes and the program's running time, all made on the job.
    struct FourAxisMade;
    // The four-axis job's end on the GUI thread (startFourAxisJob); record null once gone.
    std::int32_t finishFourAxisJob(RotationV4DPath *record, const glm::mat4 &axis,
                                   ::JobResult<FourAxisMade> result);
    // The answer of a run that ended, its result applied to the record on success (a null
    // record: gone from the project meanwhile, nothing applied). The previews' meshes come
    // prepared from the job when it could make them.
    std::int32_t finishShapeOperation(Paths *record, const ShapeOperation &op,
                                      ::JobResult<cam::OperationResult> result,
                                      preview::PreparedPreviews *prepared = nullptr);
    // The operation job a new run starts on: a cancelled one still running is set aside.
    Job &operationJobToStart();

    ProjectManager &m_project;
    const OperationRequests &m_requests;
    OperationTabs &m_tabs;
    cam::ToolpathStore &m_store;
    DesignAreaController &m_controller;
    // Runs the operations generated off the GUI thread, one at a time.
    std::unique_ptr<Job> m_operationJob;
    // Cancelled operation jobs whose stop is still on its way back: each hands it over on
    // its own and goes, while the next run has a job of its own.
    std::vector<std::unique_ptr<Job>> m_cancelledOperationJobs;
};
