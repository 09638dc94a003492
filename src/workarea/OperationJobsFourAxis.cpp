// The four-axis rough / middle / finish operation generated off the GUI thread: its three
// tools and the chosen model are taken as plain values here, the four-axis job plans and
// combines the program, and the program with its stage previews comes back to the record.
#include "OperationJobs.h"

#include "DesignAreaController.h"
#include "OperationRequests.h"
#include "OperationTabs.h"

#include "internal/Log.h"
#include "board/internal/SceneNames.h"

#include <fouraxis/job/FourAxisJob.h>
#include <gcode/reader/GcodeViewer.h>
#include <platform/Job.h>
#include <preview/HeightMapDiagnostics.h>
#include <preview/ToolpathMesh.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/RotationV4DPath.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <QCoreApplication>

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <locale>
#include <sstream>
#include <memory>
#include <string>

namespace {

constexpr const char *kThreeTools =
    QT_TRANSLATE_NOOP("DesignAreaController", "Select three tools in rough, middle, finish order.");
constexpr const char *kUnsupportedCutter = QT_TRANSLATE_NOOP(
    "DesignAreaController",
    "Unsupported four-axis cutter. Rough/middle: flat or ball; finish: flat, ball or tapered.");
constexpr const char *kStickout =
    QT_TRANSLATE_NOOP("DesignAreaController", "Tool stickout length must be positive.");
constexpr const char *kNoModel =
    QT_TRANSLATE_NOOP("DesignAreaController", "Select the model to machine.");
constexpr const char *kFrameUnusable = QT_TRANSLATE_NOOP(
    "DesignAreaController", "The rotary axis frame of the scene cannot be inverted.");
constexpr const char *kOutsideStock = QT_TRANSLATE_NOOP(
    "DesignAreaController",
    "The model does not fit inside the stock. Enlarge the stock or move the model into it.");
constexpr const char *kNoRestLeft = QT_TRANSLATE_NOOP(
    "DesignAreaController", "The rough tool left no material the middle tool can reach: the "
                            "program has no rest milling stage.");

QString tr4(const char *text)
{
    return QCoreApplication::translate("DesignAreaController", text);
}

// Library tool type to the job's cutter code: flat 1, ball 0, tapered flat 3, tapered ball 7.
int cutterCode(int toolType, bool finish)
{
    switch (toolType) {
    case 1:
        return 0;
    case 0:
        return 1;
    case 7:
        return finish ? 2 : -1;
    case 3:
        return finish ? 3 : -1;
    default:
        return -1;
    }
}

// Half sizes of the stock about its own centre, the grid's origin, X along the bar: the box's,
// or the round bar's; zero for a size the project leaves out.
glm::vec3 stockHalfSizes(const StockInfo &stock)
{
    const bool round = stock.StockShape == 0;
    return glm::vec3(float(stock.length / 2), float((round ? stock.diameter : stock.width) / 2),
                     float((round ? stock.diameter : stock.height) / 2));
}

bool stockIsSized(const glm::vec3 &half)
{
    return half.x > 0.0f && half.y > 0.0f && half.z > 0.0f;
}

// Whether every world point lies in the stock, whose frame `toStock` takes world points to;
// a few microns over the surface count as in, as single precision leaves them.
bool stockHolds(const StockInfo &stock, const glm::mat4 &toStock,
                const std::vector<glm::vec3> &world)
{
    constexpr float kSlack = 1e-3f;
    const glm::vec3 half = stockHalfSizes(stock);
    for (const glm::vec3 &p : world) {
        const glm::vec3 q(toStock * glm::vec4(p, 1.0f));
        if (!(std::fabs(q.x) <= half.x + kSlack))
            return false;
        const bool inside = stock.StockShape == 0 ? std::hypot(q.y, q.z) <= half.y + kSlack
                                                  : std::fabs(q.y) <= half.y + kSlack &&
                                                        std::fabs(q.z) <= half.z + kSlack;
        if (!inside)
            return false;
    }
    return true;
}

// The job turns the part about a line parallel to the model's X through the middle of its Y
// and Z extent. The radius it roughs from must take in all of the stock about that line: for
// a stock centred on it the bar's radius or half the box's diagonal, and more for a stock
// that sits off the part's middle, so that no corner of it is left uncut. `toModel` takes
// stock points to the model.
float stockRadiusAboutPart(const StockInfo &stock, const glm::mat4 &toModel,
                           const std::vector<std::array<float, 3>> &vertices)
{
    const glm::vec3 half = stockHalfSizes(stock);
    if (!stockIsSized(half))
        return float(stock.StockShape == 0 ? stock.diameter / 2.0
                                           : std::hypot(stock.width, stock.height) / 2.0);
    float lo[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    float hi[2] = {-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    for (const auto &v : vertices)
        for (int i = 0; i < 2; ++i) {
            lo[i] = std::min(lo[i], v[std::size_t(i) + 1]);
            hi[i] = std::max(hi[i], v[std::size_t(i) + 1]);
        }
    const double cy = 0.5 * (double(lo[0]) + double(hi[0]));
    const double cz = 0.5 * (double(lo[1]) + double(hi[1]));
    const auto about = [&](const glm::vec3 &p) {
        const glm::vec3 q(toModel * glm::vec4(p, 1.0f));
        return std::hypot(double(q.y) - cy, double(q.z) - cz);
    };
    double radius = 0.0;
    if (stock.StockShape == 0) {
        // The end circles lie within their centre's distance and the bar's radius.
        for (float x : {-half.x, half.x})
            radius = std::max(radius, about(glm::vec3(x, 0.0f, 0.0f)) + double(half.y));
    } else {
        // Distance from a line is convex: the farthest point of the box is a corner.
        for (int corner = 0; corner < 8; ++corner)
            radius = std::max(radius, about(glm::vec3((corner & 1) ? half.x : -half.x,
                                                      (corner & 2) ? half.y : -half.y,
                                                      (corner & 4) ? half.z : -half.z)));
    }
    // Up to the next float, so rounding never leaves the farthest corner outside.
    return std::nextafter(float(radius), std::numeric_limits<float>::max());
}

constexpr const char *kTransformRecord = ";@FNK|TRIDEXEL_TRANSFORM|";
constexpr const char *kValidationIssue = "; VALIDATION_ISSUE ";
constexpr const char *kValidationFailed = QT_TRANSLATE_NOOP(
    "DesignAreaController",
    "Four-axis validation found collision or unresolved movements; generation rejected.");
constexpr const char *kFrameMissing =
    QT_TRANSLATE_NOOP("DesignAreaController", "Missing four-axis display frame");

// The simulation's stock record: the stock box as the program's frame sees it, single
// precision in general notation with 9 digits, whatever the user's locale.
std::string stockLine(const glm::vec3 &low, const glm::vec3 &high)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(9);
    out << ";@FNK|TRIDEXEL_STOCK|minx=" << double(low.x) << "|maxx=" << double(high.x)
        << "|miny=" << double(low.y) << "|maxy=" << double(high.y) << "|minz=" << double(low.z)
        << "|maxz=" << double(high.z);
    return out.str();
}

// The program's running time as the monitor reckons it for the exported file: each motion
// the longer of its straight length at its feed (rapids at `rapidFeed`, the machine's top
// feed) and its turn of A at the rotary speed. Any thread.
double programSeconds(const std::string &program, float rapidFeed)
{
    GcodeViewer viewer;
    viewer.setRapidFeed(rapidFeed);
    std::istringstream in(program);
    try {
        viewer.scan(in);
    } catch (const std::exception &e) {
        qCWarning(lcWorkarea).noquote() << "Four-axis program not timed:" << e.what();
        return 0.0;
    }
    return double(viewer.estimateSeconds());
}

// One preview toolpath per stage from the program's segments, told apart by the tool number
// the stage was planned with, in the rotary frame (the axis node's: the previews hang under
// it).
cam::OperationResult stagePreviews(const std::vector<fouraxis::PreviewSegment> &segments,
                                   const std::array<std::int32_t, 3> &toolNumbers)
{
    cam::OperationResult previews;
    for (int stage = 0; stage < 3; ++stage) {
        auto path = std::make_shared<toolpath::Toolpath>();
        for (const fouraxis::PreviewSegment &s : segments) {
            if (s.toolNumber != toolNumbers[std::size_t(stage)])
                continue;
            const glm::vec3 from(s.start[0], s.start[1], s.start[2]);
            const glm::vec3 to(s.end[0], s.end[1], s.end[2]);
            if (path->empty() || path->positions.back() != from)
                path->append(from, toolpath::MoveKind::Rapid);
            path->append(to, s.rapid ? toolpath::MoveKind::Rapid : toolpath::MoveKind::Cut);
        }
        if (!path->empty())
            previews.passes[stage].push_back(std::move(path));
    }
    return previews;
}

} // namespace

struct OperationJobs::FourAxisMade
{
    fouraxis::FourAxisJobResult job;
    cam::OperationResult stages;
    preview::PreparedPreviews previews;
    double seconds = 0;
};

std::int32_t OperationJobs::startFourAxisJob(RotationV4DPath &record,
                                             std::function<void(std::int32_t)> finished,
                                             QString *notice)
{
    const auto refuse = [&record](const char *text) {
        record.setLastError(tr4(text));
        return kFourAxisRefused;
    };
    const QList<Tool *> tools = record.getTools();
    if (tools.size() != 3 || !tools[0] || !tools[1] || !tools[2])
        return refuse(kThreeTools);
    fouraxis::FourAxisJob job;
    int codes[3];
    for (int k = 0; k < 3; ++k) {
        codes[k] = cutterCode(tools[k]->getToolType(), k == 2);
        if (codes[k] < 0)
            return refuse(kUnsupportedCutter);
    }
    for (int k = 0; k < 3; ++k)
        if (!(float(tools[k]->getStickoutLength()) > 0.0f))
            return refuse(kStickout);
    const Tool &finish = *tools[2];
    const bool tapered = codes[2] >= 2;
    job.roughShape = codes[0];
    job.middleShape = codes[1];
    job.finishShape = codes[2];
    job.roughDiameter = float(tools[0]->getDiameter());
    job.middleDiameter = float(tools[1]->getDiameter());
    job.finishTipDiameter = float(tapered ? finish.getTipDiameter() : finish.getDiameter());
    job.finishShankDiameter = float(finish.getDiameter());
    // A tapered ball keeps its taper in halfAngle; angle is the V-bit's.
    const double angle = finish.getAngle();
    job.finishIncludedAngle =
        float(codes[2] == 3 && angle > 0.0 && angle < 180.0 ? angle : 2.0 * finish.getHalfAngle());
    job.layerHeight = job.middleDiameter * 0.5f;
    for (int k = 0; k < 3; ++k) {
        const Tool &t = *tools[k];
        job.toolNumbers[std::size_t(k)] = t.getToolNumber();
        job.stickOut[std::size_t(k)] = float(t.getStickoutLength());
        job.feeds[std::size_t(k)] = float(t.getFeedrate());
        job.spindleSpeeds[std::size_t(k)] = t.getSpindleSpeed();
        job.coolant[std::size_t(k)] = t.getCoolant() != 0;
    }
    if (notice)
        notice->clear();

    // The rotary frame: model points are taken back from the world through the axis node.
    glm::mat4 axis(1.0f);
    if (AxisNodeMesh *node = m_controller.scene()->currentAxisNode()) {
        node->updateMatrixWorld();
        axis = node->worldMatrix;
    }
    const glm::mat4 toModel = glm::inverse(axis);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!std::isfinite(toModel[i][j]))
                return refuse(kFrameUnusable);
    std::int32_t unchosen = 0;
    const std::vector<Mesh *> chosen = m_controller.chosenObjects(record, unchosen);
    std::vector<glm::vec3> world = preview::worldTriangleVertices(chosen);
    world.resize(world.size() / 3 * 3);
    for (const glm::vec3 &p : world) {
        const glm::vec4 q = toModel * glm::vec4(p, 1.0f);
        job.vertices.push_back({q.x, q.y, q.z});
    }
    if (job.vertices.empty())
        return refuse(kNoModel);

    // The stock, centred on the grid's origin, must hold the part; the roughing starts from
    // the radius that takes in all of it.
    const StockInfo &stock = m_project.projectData().stStockInfo;
    glm::mat4 grid(1.0f);
    if (Mesh *g = m_controller.scene()->findMesh(workarea::scene::kStockGrid)) {
        g->updateMatrixWorld();
        grid = g->worldMatrix;
    }
    if (stockIsSized(stockHalfSizes(stock)) && !stockHolds(stock, glm::inverse(grid), world))
        return refuse(kOutsideStock);
    job.stockRadius = stockRadiusAboutPart(stock, toModel * grid, job.vertices);

    Job &operation = operationJobToStart();
    // As a shape job: a record of the project is looked up again at the end; one the caller
    // holds outside the project is the caller's to keep.
    const std::string id = record.getId();
    RotationV4DPath *target = &record;
    const bool inProject = m_project.findPathById(id) == target;
    auto snapshot = std::make_shared<const fouraxis::FourAxisJob>(std::move(job));
    const float rapidFeed = float(m_project.projectData().machine.maxFeedRate);
    // The previews and the program's time are made on the job too, after the program: a
    // program of hundreds of thousands of moves would hold the window while they are made.
    auto run = [snapshot, rapidFeed](JobContext &context) {
        FourAxisMade made;
        made.job = fouraxis::runFourAxisPipeline(*snapshot, &context);
        made.stages = stagePreviews(made.job.previewSegments, snapshot->toolNumbers);
        // The toolpaths hold them now. Nor does the window need the part's collision model or
        // the rest regions: they are let go here, not on its thread.
        std::vector<fouraxis::PreviewSegment>().swap(made.job.previewSegments);
        made.job.handoffCheck = nullptr;
        made.job.restRegions = {};
        context.throwIfCancelled();
        made.previews = preview::prepareOperationPreviews(made.stages);
        made.seconds = programSeconds(made.job.program, rapidFeed);
        return made;
    };
    const bool started = operation.start<FourAxisMade>(
        std::move(run), [this, id, target, inProject, axis, notice,
                         finished = std::move(finished)](::JobResult<FourAxisMade> result) {
            // A middle stage that found nothing to mill is no failure, but worth saying.
            if (notice && result.ok() && result.value->job.stagePrograms[1].empty())
                *notice = tr4(kNoRestLeft);
            RotationV4DPath *alive = target;
            if (inProject && m_project.findPathById(id) != target)
                alive = nullptr;
            const std::int32_t answer = finishFourAxisJob(alive, axis, std::move(result));
            if (finished)
                finished(answer);
        });
    if (!started) {
        qCWarning(lcWorkarea).noquote()
            << "Four-axis job" << record.getPathName() << "not started: another job runs";
        return toolpath::kGenerationFailed;
    }
    qCInfo(lcWorkarea).noquote() << "Four-axis job" << record.getPathName() << "started";
    return kJobStarted;
}

std::int32_t OperationJobs::finishFourAxisJob(RotationV4DPath *record, const glm::mat4 &axis,
                                              ::JobResult<FourAxisMade> result)
{
    if (!record || result.cancelled)
        return toolpath::kGenerationStopped;
    if (!result.ok()) {
        qCWarning(lcWorkarea).noquote()
            << "Four-axis job" << record->getPathName() << "failed:" << result.error;
        record->setLastError(result.error);
        return kFourAxisRefused;
    }
    FourAxisMade &done = *result.value;
    fouraxis::FourAxisJobResult &made = done.job;
    // The program's frame line, now from the program to the world through the axis node.
    glm::mat4 b;
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j)
            b[k][j] = made.previewTransform[std::size_t(4 * k + j)];
    const glm::mat4 t = axis * b;
    std::array<float, 16> columns{};
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j)
            columns[std::size_t(4 * k + j)] = t[k][j];
    std::string header = fouraxis::tridexelTransformLine(columns);
    // The stock box (centred on the grid's frame) in the program's frame, when it has a size.
    const StockInfo &stock = m_project.projectData().stStockInfo;
    const glm::vec3 half = stockHalfSizes(stock);
    if (stockIsSized(half)) {
        glm::mat4 grid(1.0f);
        if (Mesh *g = m_controller.scene()->findMesh(workarea::scene::kStockGrid)) {
            g->updateMatrixWorld();
            grid = g->worldMatrix;
        }
        const glm::mat4 c = glm::inverse(t) * grid;
        glm::vec3 low(std::numeric_limits<float>::max());
        glm::vec3 high(-std::numeric_limits<float>::max());
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 p((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y,
                              (corner & 4) ? half.z : -half.z);
            const glm::vec3 q(c * glm::vec4(p, 1.0f));
            low = glm::min(low, q);
            high = glm::max(high, q);
        }
        if (std::isfinite(low.x + low.y + low.z + high.x + high.y + high.z))
            header += "\n" + stockLine(low, high);
    }
    std::string program = std::move(made.program);
    const std::size_t at = program.find(kTransformRecord);
    if (program.size() < 25 || at == std::string::npos) {
        record->setLastError(tr4(kFrameMissing));
        return kFourAxisRefused;
    }
    const std::size_t end = program.find('\n', at);
    program.replace(at, end == std::string::npos ? std::string::npos : end - at, header);
    if (program.find(kValidationIssue) != std::string::npos) {
        record->setLastError(tr4(kValidationFailed));
        return kFourAxisRefused;
    }

    cam::PreviewNames names;
    cam::StoredLayers stored;
    // The stage previews made on the job are only hung into the scene here.
    for (const preview::PlacedPreview &placed :
         preview::placeOperationPreviews(*m_controller.scene(), done.stages, &done.previews)) {
        names[placed.layer].push_back(placed.id);
        cam::StoredToolpath s;
        s.previewId = placed.id;
        s.value.path = placed.path;
        s.value.polylineMesh = true;
        stored[placed.layer].push_back(std::move(s));
    }
    m_controller.removePreviewMeshes(*record);
    record->setGcodeMeshUuidMap(names);
    m_store.put(record->getId(), std::move(stored));
    record->setProcessingTime(done.seconds);
    record->setGeneratedProgram(std::move(program));
    qCInfo(lcWorkarea).noquote() << "Four-axis job" << record->getPathName() << "made"
                                 << made.motionCount << "motions";
    return 0;
}
