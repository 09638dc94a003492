/*
 * Runs one rotary toolpath job at a time on a worker thread held by a single process-wide object,
 * which the free functions forward to. A start copies the request; the worker computes on its own
 * data without the lock and takes the mutex only to publish, progress along the way and the
 * programs and preview together at the end. The preview is moved out by the first caller that
 * takes it, while the programs stay until the next start, so they can be exported repeatedly.
 * Export puts the header before the chosen programs and replaces the target file in one step.
 */
#include "Toolpath4DJob.h"

#include <gcode/writer/GcodeWriter.h>
#include <geometry/Box3.h>
#include <preview/RotationReliefPreviewBuilder.h>
#include <toolpath/Toolpath.h>
#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/heightmap/FBVH.h>
#include <toolpath/heightmap/TriangleBvh.h>

#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>

namespace workbench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kNothingVisible[] = "No visible generated toolpath is available for export.";
// Cut moves of each stage, and the links between passes.
constexpr std::array<glm::vec3, 3> kStageColours{glm::vec3(0.95f, 0.35f, 0.25f),
                                                 glm::vec3(0.95f, 0.8f, 0.2f),
                                                 glm::vec3(0.3f, 0.85f, 0.4f)};
constexpr glm::vec3 kLinkColour(0.55f, 0.55f, 0.6f);
// Above the part's farthest point from the axis, for retracts and traverses.
constexpr float kSafeMargin = 5.0f;

struct StageResult
{
    std::vector<Toolpath4DSegment> segments;
    std::string program;
    std::size_t moves = 0;
};

// The mutex guards every other member, the thread handle included. It must not be held while
// joining or generating, because the worker needs it to publish and a join under the lock could
// wait forever.
class Job
{
public:
    // Destroying a std::thread that is still joinable would terminate the process.
    ~Job() { wait(); }

    // Testing and setting the running flag under one lock makes it a claim: a second caller is
    // refused even before the new thread exists.
    bool start(const Toolpath4DRequest &request)
    {
        std::thread previous;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (status.running)
                return false;
            // The thread of a finished job remains joinable until someone joins it, and assigning
            // a new thread over a joinable handle terminates the process. The old one is therefore
            // moved out here and joined below, outside the lock.
            previous = std::move(worker);
            // A fresh status also drops the last error and the flag of a preview nobody took.
            status = Toolpath4DStatus();
            status.running = true;
            status.statusText = "Queued";
            status.triangleCount = request.positions.size() / 3;
            programs = {};
            result.clear();
            started = Clock::now();
        }
        if (previous.joinable())
            previous.join();
        const std::lock_guard<std::mutex> lock(mutex);
        // The lambda holds its own copy of the request, so the caller's may be changed or
        // destroyed once this returns.
        worker = std::thread([this, request] { run(request); });
        return true;
    }

    // On false the caller's vector is left as it was; on true its old contents are replaced.
    bool take(std::vector<Toolpath4DSegment> &out)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!status.resultWaiting)
            return false;
        out = std::move(result);
        // The standard leaves a moved-from vector in an unspecified state, so it is emptied
        // explicitly.
        result.clear();
        status.resultWaiting = false;
        return true;
    }

    // While the job runs, the elapsed time is worked out at the moment of asking. Afterwards the
    // copy carries the final time that run stored.
    Toolpath4DStatus snapshot()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        Toolpath4DStatus copy = status;
        if (copy.running)
            copy.elapsedSeconds = std::chrono::duration<double>(Clock::now() - started).count();
        return copy;
    }

    // Taking the handle out under the lock ensures that only one caller joins it.
    void wait()
    {
        std::thread finished;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            finished = std::move(worker);
        }
        if (finished.joinable())
            finished.join();
    }

    // Appends to the caller's string in list order, so {3, 1} puts finish before rough, and a kind
    // listed twice is added twice. Kinds outside 1 to 3 and stages without a program are skipped.
    bool programsOf(const std::vector<int> &kinds, std::string &combined)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        bool any = false;
        for (int kind : kinds) {
            if (kind < kToolpath4DRoughKind || kind > kToolpath4DFinishKind)
                continue;
            const std::string &program = programs[std::size_t(kind - 1)];
            if (program.empty())
                continue;
            combined += program;
            any = true;
        }
        return any;
    }

private:
    void run(Toolpath4DRequest request);

    std::mutex mutex;
    std::thread worker;
    Toolpath4DStatus status;
    std::array<std::string, 3> programs;
    std::vector<Toolpath4DSegment> result;
    Clock::time_point started;
};

// Built on the first call, and only once even if several threads make it together. Its destructor
// joins the worker at process exit.
Job &job()
{
    static Job instance;
    return instance;
}

// The stage must be 0 to 2. Only a finish tool of type 2 or 3 gets a body radius from the shank
// and an angle; for the rest the body and tip radii are equal.
toolpath::PathGenParams stageTool(const Toolpath4DRequest &r, int stage, float safeRadius)
{
    toolpath::PathGenParams p;
    const bool finish = stage == 2;
    const int panelType = stage == 0 ? r.roughToolType : stage == 1 ? r.middleToolType : r.finishToolType;
    const bool tapered = finish && (panelType == 2 || panelType == 3);
    const float diameter = stage == 0 ? r.roughDiameter : stage == 1 ? r.middleDiameter : r.finishTipDiameter;
    p.toolType = toolpath4DLibraryToolType(panelType);
    p.toolRadius = 0.5f * (tapered ? r.shankDiameter : diameter);
    p.tipRadius = 0.5f * diameter;
    p.toolHalfAngle = tapered ? 0.5f * r.includedAngle : 0.0f;
    p.toolAngle = tapered ? r.includedAngle : 0.0f;
    p.fluteLength = r.toolLength;
    p.finishing = finish;
    p.reliefDirection = r.direction;
    // The request holds shares and the tool wants percent: 0.5 becomes 50.
    p.stepOver = 100.0 * double(finish ? r.finishStepOver : r.stepOverShare);
    // Half the diameter, at least 0.05: a 3.175 tool steps down 1.5875, a 0.2 tip 0.1.
    p.stepDown = std::max(0.5f * diameter, 0.05f);
    p.startZ = safeRadius;
    p.safeZ = safeRadius;
    p.useRamping = r.ramping;
    p.feedRate = r.feedRate;
    p.plungeFeedRate = r.plungeFeedRate;
    p.spindleSpeed = 12000.0f;
    p.toolNumber = r.toolNumbers[std::size_t(stage)];
    p.forPreview = r.forPreview;
    return p;
}

// Works in coordinates about the axis and returns segments in model coordinates. A tool that
// cannot be used throws, which run turns into the status error.
StageResult runStage(const Toolpath4DRequest &r, int stage,
                     const std::vector<fbvh::BvhTriangle> &triangles, const Box3 &box,
                     const glm::vec3 &pivot, float safeRadius)
{
    const toolpath::PathGenParams tool = stageTool(r, stage, safeRadius);
    fbvh::FBVH g;
    g.safeHeight = safeRadius;
    g.stepDown = tool.stepDown;
    g.stepOver = toolpath::rotaryStepOver(tool);
    g.rampEnabled = r.ramping;
    g.toolDiameter = 2.0f * tool.toolRadius;
    g.cellSize = r.cellSize;
    g.loadTriangles(triangles);
    toolpath::RotaryKnife knife;
    std::string reason;
    const float allowance = stage == 2 ? 0.0f : r.allowance;
    if (!toolpath::rotaryKnifeOf(tool, allowance, knife, reason))
        throw std::invalid_argument(std::string(kToolpath4DStageNames[std::size_t(stage)]) + " tool: " + reason);
    if (knife.bullNose)
        g.buildBullNoseKnifeMap(knife.width, knife.cornerRadius, 0.0f);
    else
        g.buildKnifeMap(knife.width, knife.width, knife.angle, 0.0f, knife.profile,
                        knife.tipRadius, knife.taperHeight);
    fbvh::FBVH::RotaryScene scene;
    scene.workArea = box;
    scene.meshBoxes = {box};
    // Any direction other than 0 is taken as lines along the axis.
    const int alongAxis = r.direction == 0 ? 0 : 1;
    if (stage == 2) {
        g.buildOnGpu(scene, alongAxis);
    } else {
        g.buildRotaryPartGrid(scene);
        g.rotaryCarvingPasses(alongAxis);
    }

    StageResult out;
    // These lists are parallel, and short ones are padded in the loop with 0, 0 and 1.0. Fewer
    // than two points make no move, and the stage then returns no program.
    const std::vector<glm::vec4> points = g.passList();
    const std::vector<std::int32_t> codes = g.passCodes();
    const std::vector<std::int32_t> flags = g.passFlags();
    const std::vector<double> feeds = g.passFeeds();
    if (points.size() < 2)
        return out;
    toolpath::Toolpath path;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The mark sits on the point that a link starts from, hence the look at the previous
        // entry. The first point has none and is appended as a cut.
        const bool link = i > 0 && points[i - 1].w > 0.5f;
        path.append(glm::vec3(points[i]), link ? toolpath::MoveKind::Rapid : toolpath::MoveKind::Cut);
        path.aAngles.push_back(i < codes.size() ? codes[i] : 0);
        path.negativeRadius.push_back(i < flags.size() ? flags[i] : 0);
        path.feedFactors.push_back(i < feeds.size() ? feeds[i] : 1.0);
        if (i == 0)
            continue;
        Toolpath4DSegment s;
        s.start = glm::vec3(points[i - 1]) + pivot;
        s.end = glm::vec3(points[i]) + pivot;
        s.colour = link ? kLinkColour : kStageColours[std::size_t(stage)];
        s.stageKind = stage + 1;
        out.segments.push_back(s);
    }
    gcode::GcodeWriter writer;
    out.program = writer.writeRotaryPath(gcode::ToolpathGeometry(path), tool);
    out.moves = points.size();
    return out;
}

// Everything is gathered in locals and published only on success. After a failure the programs and
// the preview stay empty, as start left them.
void Job::run(Toolpath4DRequest request)
{
    std::vector<int> stages;
    // Mode 1 gives only stage 1 and mode 3 gives all of them in cutting order. Another mode leaves
    // the list empty, which is refused inside the try block so that it shows up as a failed job.
    if (request.mode >= 0 && request.mode <= 2)
        stages = {request.mode};
    else if (request.mode == 3)
        stages = {0, 1, 2};
    std::vector<Toolpath4DSegment> segments;
    std::array<std::string, 3> made;
    std::size_t moves = 0;
    std::string error;
    // An exception that left the thread function would terminate the process, so every kind is
    // caught and turned into text.
    try {
        if (stages.empty())
            throw std::invalid_argument("Unsupported toolpath mode.");
        Box3 box;
        for (const glm::vec3 &p : request.positions)
            box.expandByPoint(p);
        if (request.positions.size() < 3 || box.isEmpty())
            throw std::invalid_argument("No triangles to machine.");
        // The A axis through the middle of the part's Y-Z extent.
        const glm::vec3 pivot(0.0f, 0.5f * (box.min.y + box.max.y), 0.5f * (box.min.z + box.max.z));
        std::vector<fbvh::BvhTriangle> triangles;
        triangles.reserve(request.positions.size() / 3);
        float reach = 0.0f;
        for (std::size_t k = 0; k + 2 < request.positions.size(); k += 3) {
            const glm::vec3 a = request.positions[k] - pivot;
            const glm::vec3 b = request.positions[k + 1] - pivot;
            const glm::vec3 c = request.positions[k + 2] - pivot;
            for (const glm::vec3 &v : {a, b, c})
                reach = std::max(reach, std::hypot(v.y, v.z));
            triangles.emplace_back(a, b, c);
        }
        Box3 local;
        local.min = box.min - pivot;
        local.max = box.max - pivot;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            status.statusText = "Generating";
            status.total = int(stages.size());
        }
        for (int stage : stages) {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                status.statusText = std::string("Generating ") + kToolpath4DStageNames[std::size_t(stage)];
            }
            // This job knows no stock, so the safe radius is measured from the part: a reach of 20
            // gives 25.
            StageResult r = runStage(request, stage, triangles, local, pivot, reach + kSafeMargin);
            segments.insert(segments.end(), r.segments.begin(), r.segments.end());
            // Stored by stage rather than by order of running, so a finish-only job still fills
            // the third slot that kind 3 reads.
            made[std::size_t(stage)] = std::move(r.program);
            moves += r.moves;
            const std::lock_guard<std::mutex> lock(mutex);
            status.progress += 1;
            status.moveCount = moves;
        }
    } catch (const std::exception &e) {
        error = e.what();
    } catch (...) {
        error = "unknown error";
    }
    // The rest runs under one lock, so no reader sees a finished job without its programs and
    // preview.
    const std::lock_guard<std::mutex> lock(mutex);
    status.running = false;
    status.totalSeconds = std::chrono::duration<double>(Clock::now() - started).count();
    status.elapsedSeconds = status.totalSeconds;
    if (!error.empty()) {
        status.statusText = "Failed";
        status.errorText = error;
        return;
    }
    programs = std::move(made);
    for (std::size_t k = 0; k < 3; ++k)
        status.stageProgram[k] = !programs[k].empty();
    status.statusText = "Done";
    result = std::move(segments);
    // Set even if there are no segments; the taker then receives an empty list and true.
    status.resultWaiting = true;
}

} // namespace

// Types 0 to 2 have codes of their own; 3 and any unknown number share the engraving code.
std::int32_t toolpath4DLibraryToolType(int panelToolType)
{
    switch (panelToolType) {
    case 0:
        return toolpath::kFlatEndToolType;
    case 1:
        return toolpath::kBallNoseToolType;
    case 2:
        return toolpath::kTaperedBallNoseToolType;
    default:
        return toolpath::kEngravingToolType;
    }
}

bool startToolpath4DJob(const Toolpath4DRequest &request) { return job().start(request); }

bool takeToolpath4DResult(std::vector<Toolpath4DSegment> &out) { return job().take(out); }

Toolpath4DStatus getToolpath4DStatus() { return job().snapshot(); }

void waitForToolpath4DJob() { job().wait(); }

namespace ToolpathExport {

// On failure the caller's program text is untouched; on success an old error text is cleared.
bool collectVisibleToolpaths(const std::string &header, const std::vector<int> &stageKinds,
                             std::string &program, std::string &error)
{
    std::string body;
    if (!job().programsOf(stageKinds, body)) {
        error = kNothingVisible;
        return false;
    }
    program = header + body;
    error.clear();
    return true;
}

// The programs are gathered before the path is looked at, so with nothing to export the error
// names that first and no file is opened.
bool exportToFile(const std::string &path, const std::string &header,
                  const std::vector<int> &stageKinds, std::string &error)
{
    std::string program;
    if (!collectVisibleToolpaths(header, stageKinds, program, error))
        return false;
    if (path.empty()) {
        error = "Export path is empty.";
        return false;
    }
    // QSaveFile writes to a temporary file that replaces the target at commit. Returning earlier
    // discards it and leaves an existing file as it was.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        error = "Unable to open the selected export file.";
        return false;
    }
    // Applied before the first byte of the program is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write counts as a failure, and the order of the test means that commit is not
    // reached after one.
    if (file.write(program.data(), qint64(program.size())) != qint64(program.size()) || !file.commit()) {
        error = "Failed while writing the export file.";
        return false;
    }
    error.clear();
    return true;
}

} // namespace ToolpathExport

} // namespace workbench
