#include "Relief3DGenerator.h"

#include "ModelOutlines.h"
#include "ReliefBoundary.h"
#include "internal/Log.h"

#include <gcode/export/GcodeExport.h>
#include <platform/Job.h>
#include <toolpath/Toolpath.h>
#include <toolpath/ToolpathError.h>
#include <toolpath/fitting/ToolHeights.h>
#include <toolpath/heightmap/FBVH.h>
#include <toolpath/path/PathHelper.h>

#include <compute/bvh/Bvh.h>
#include <compute/opencl/ClRuntime.h>

#include <QString>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace cam {

using namespace toolpath;

namespace {

constexpr float kTolerance = kReliefZTolerance;
// The rest stock's dexels: fine enough that the rest tool finds the material beside walls that
// a coarser grid moves by up to half a dexel (0.6 mm ones hid 0.38 mm of a 6 mm ball's
// material from a 4 mm bull nose along the upright walls of a part), as fine as the sample
// budget allows for the stock, never coarser than the 0.6 mm the previews simulate with.
constexpr int kRestDexelFinestTenths = 2;
constexpr int kRestDexelCoarsestTenths = 6;
// About 5 bytes a sample while the stock is meshed: 50 MB at the budget, which takes the
// default 100 x 100 x 20 mm stock in 0.3 mm dexels.
constexpr double kRestDexelSamples = 1e7;

float restDexelSize(const gcode::ExportProject &project)
{
    const double x = project.stockLength;
    const double y = project.cuboidStock ? project.stockWidth : project.stockDiameter;
    const double z = project.cuboidStock ? project.stockHeight : project.stockDiameter;
    const float coarsest = float(kRestDexelCoarsestTenths) / 10.0f;
    if (!(x > 0.0 && y > 0.0 && z > 0.0 && std::isfinite(x * y * z)))
        return coarsest;
    for (int tenths = kRestDexelFinestTenths; tenths < kRestDexelCoarsestTenths; ++tenths) {
        const double h = tenths / 10.0;
        const double samples =
            (std::ceil(x / h) + 2.0) * (std::ceil(y / h) + 2.0) * (std::ceil(z / h) + 2.0);
        if (samples <= kRestDexelSamples)
            return float(h);
    }
    return coarsest;
}

QString stageText(int k, std::size_t n)
{
    return QStringLiteral("%1/%2").arg(k).arg(n);
}

// The part's triangles as the hierarchy takes them: each piece's positions through its index
// list (or in threes without one), three work-frame corners per triangle. Throws
// std::out_of_range for an index past the positions, as the scene's own walk does.
std::vector<float> partVertices(const std::vector<ReliefMeshPiece> &part)
{
    std::vector<float> vertices;
    for (const ReliefMeshPiece &piece : part) {
        const std::vector<glm::vec3> &positions = piece.mesh.positions;
        const std::vector<std::uint32_t> &indices = piece.mesh.indices;
        if (positions.empty())
            continue;
        const std::size_t count = indices.empty() ? positions.size() : indices.size();
        const std::size_t corners = count / 3 * 3;
        vertices.reserve(vertices.size() + corners * 3);
        for (std::size_t i = 0; i < corners; ++i) {
            const glm::vec3 &v = indices.empty() ? positions[i] : positions.at(indices[i]);
            // As a point: w = 1 and no perspective division.
            const glm::vec4 p = piece.toWork * glm::vec4(v, 1.0f);
            vertices.insert(vertices.end(), {p.x, p.y, p.z});
        }
    }
    return vertices;
}

// One run over the input: the generator, the boundary work and what the passes made.
class ReliefRun
{
public:
    ReliefRun(const Relief3DInput &input, JobContext &job)
        : in(input), job(job), work(makePathHelper())
    {
    }

    std::int32_t run();
    OperationResult made;
    // Whether the rest tool had lines to go along anywhere.
    bool restLinesMet = false;

private:
    void stage(const QString &text, std::int32_t maximum, std::uint32_t start)
    {
        stageName = text;
        stageMaximum = maximum;
        progress = start;
        report();
    }
    void step(std::uint32_t by)
    {
        progress += by;
        report();
    }
    void report()
    {
        if (stageMaximum > 0)
            job.progress(double(progress) / double(stageMaximum), stageName);
    }
    void applyFloor(const PathGenParams &t)
    {
        generator->bottomZ = t.enableLastLayer ? -t.finishStepDown : regionBottomZ;
    }
    void applyMainSettings(const PathGenParams &q)
    {
        // Before every pass of the main tool: a region after the first must not run it with
        // the last additional tool's steps.
        generator->stepDown = q.stepDown;
        generator->stepOver = static_cast<float>(toolStepDistance(q));
        generator->topZ = -q.startDepth;
        applyFloor(q);
    }
    void applyAdditionalSettings(const PathGenParams &u)
    {
        generator->stepDown = u.stepDown;
        generator->stepOver = static_cast<float>(toolStepDistance(u));
        generator->topZ = regionTopZ;
        applyFloor(u);
    }
    bool boundaryOf(const PathGenParams &t, const FlaggedContour &c)
    {
        boundaries = reliefBoundaryPasses({*work, contours}, c, t);
        return !boundaries.empty();
    }
    bool linesOf(const PathGenParams &t, const FlaggedContour &c)
    {
        lineBoundary = FlaggedContour();
        lines = reliefBoundaryPassLines({*work, contours}, c, t, lineBoundary);
        // The line steps read no layer boundary: none is left over from another tool or run.
        boundaries.clear();
        return !lines.empty();
    }
    void keepPasses(const PathGenParams &t)
    {
        const std::vector<glm::vec4> points = generator->takePassList();
        if (points.empty())
            return;
        made.processingTime = estimateReliefPassTime(points, t);
        made.passes[toolIndex].push_back(reliefPassToolpath(points));
        made.passParams.push_back(t);
    }
    void layerPasses(const PathGenParams &t, std::uint32_t by)
    {
        generator->zTolerance = kTolerance;
        generator->emitLayerPaths(boundaries, t.finishing, false);
        step(by);
        keepPasses(t);
        step(by);
    }
    void pathPasses(const PathGenParams &t, bool segmentPairs)
    {
        generator->zTolerance = kTolerance;
        generator->emitPaths(boundaries, lineBoundary.points, lines, t.finishing, false,
                             segmentPairs);
        step(1);
        keepPasses(t);
        step(1);
    }
    void restPasses(const PathGenParams &t, bool segmentPairs)
    {
        restLinesMet = true;
        generator->zTolerance = kTolerance;
        generator->emitRestPaths(t, restStock, boundaries, lineBoundary.points, lines,
                                 t.finishing, false, segmentPairs);
        step(1);
        keepPasses(t);
        step(1);
    }
    std::int32_t simulateRestStock();
    void setZRange(const ReliefZRange &range)
    {
        if (!range.set)
            return;
        regionBottomZ = range.low;
        regionTopZ = range.high;
    }
    bool toolsOver(const FlaggedContour &c, std::uint32_t by);

    const Relief3DInput &in;
    JobContext &job;
    std::shared_ptr<PathHelper> work;
    std::vector<FlaggedContour> contours;
    std::unique_ptr<fbvh::FBVH> generator;
    std::vector<PathMove> boundaries;
    std::vector<std::vector<glm::dvec2>> lines;
    FlaggedContour lineBoundary;
    float regionBottomZ = 0.0f;
    float regionTopZ = 0.0f;
    std::int32_t toolIndex = 0;
    bool alongLines = false;
    bool restRun = false;
    // The stock the rest machining's source toolpaths leave, in the work frame.
    std::shared_ptr<simulation::BVHImp::BVH> restStock;
    QString stageName;
    std::int32_t stageMaximum = 0;
    std::uint32_t progress = 0;
};

// Every tool over one region contour; the key of a tool's passes is its place in the
// operation's tool list.
bool ReliefRun::toolsOver(const FlaggedContour &c, std::uint32_t by)
{
    const PathGenParams &q = in.primary;
    const std::size_t e = in.furtherTools.size();
    for (std::size_t i = 0; i <= e; ++i) {
        job.throwIfCancelled();
        const PathGenParams &t = i == 0 ? q : in.furtherTools[i - 1];
        toolIndex = static_cast<std::int32_t>(i);
        const bool region = alongLines ? linesOf(t, c) : boundaryOf(t, c);
        step(by);
        if (i == 0)
            applyMainSettings(q);
        else
            applyAdditionalSettings(t);
        if (!buildReliefToolMap(*generator, t, 2.0f * q.sideAllowance))
            return false;
        if (i == 0)
            step(by);
        if (!region) {
            step(2 * by);
            continue;
        }
        if (!alongLines)
            layerPasses(t, by);
        else if (restRun && i == 0)
            restPasses(t, q.pathKind != Offset);
        else
            pathPasses(t, i == 0 ? q.pathKind != Offset : true);
    }
    return true;
}

std::int32_t ReliefRun::run()
{
    const PathGenParams &q = in.primary;
    if (!reliefToolUsable(q))
        return kReliefToolRefused;
    for (const PathGenParams &u : in.furtherTools)
        if (!reliefToolUsable(u))
            return kReliefToolRefused;
    const bool rest = q.useReferencePaths && !q.referencePathIds.empty();
    generator = std::make_unique<fbvh::FBVH>();
    // Stop also between the batches of one tool's drops: a large part drops for long.
    generator->checkStop = [this] { job.throwIfCancelled(); };
    // The process's first OpenCL query searches the devices for about a second: waited for
    // with Stop before the part goes onto a device.
    simulation::openClAvailable(&job);
    copyReliefRequestSettings(*generator, q, in.furtherTools);
    applyMainSettings(q);
    if (rest) {
        if (const std::int32_t simulated = simulateRestStock())
            return simulated;
    }
    if (in.hasPart) {
        const std::vector<float> vertices = partVertices(in.part);
        std::vector<std::uint32_t> indices(vertices.size() / 3);
        for (std::size_t i = 0; i < indices.size(); ++i)
            indices[i] = static_cast<std::uint32_t>(i);
        generator->setPartBvh(fbvh::makeDropHierarchy(vertices, indices));
    }
    const std::size_t e = in.furtherTools.size();
    const std::int32_t unitMaximum = static_cast<std::int32_t>(3 * e + 6);
    // Roughing of a parallel run cuts along lines; finishing, and every offset run, in layers.
    // A rest run is a parallel run, finishing too: in layers it would go over the whole part
    // again, not only where the earlier tools left material.
    alongLines = rest || (q.pathKind != Offset && !q.finishing);
    restRun = rest;

    switch (q.bounding) {
    case 0: {
        int k = 0;
        for (const ReliefTarget &m : in.targets) {
            if (m.kind == ReliefTarget::Shape)
                continue;
            Box3 box;
            const std::vector<FlaggedContour> regions =
                modelOutlineContours(reliefPieceCorners(m.pieces), box);
            if (regions.empty() || box.isEmpty())
                continue;
            stage(stageText(++k, in.targets.size()), 100, 10);
            regionBottomZ = box.min.z;
            regionTopZ = box.max.z;
            step(25);
            const double share = 65.0 / double(3 * e + 4) / double(regions.size());
            const auto by = static_cast<std::uint32_t>(std::max(1, int(std::ceil(share))));
            for (const FlaggedContour &c : regions)
                if (!toolsOver(c, by))
                    return kReliefToolRefused;
        }
        break;
    }
    case 1: {
        stage(QStringLiteral("1/1"), unitMaximum, 1);
        setZRange(in.targetsZ);
        step(1);
        if (in.gridContour.points.empty())
            break;
        if (!toolsOver(in.gridContour, 1))
            return kReliefToolRefused;
        break;
    }
    case 2: {
        std::size_t vectors = 0;
        for (const ReliefTarget &v : in.targets)
            vectors += v.kind == ReliefTarget::Shape ? 1 : 0;
        int k = 0;
        for (const ReliefTarget &v : in.targets) {
            if (v.kind != ReliefTarget::Shape)
                continue;
            FlaggedContour c(v.contour);
            c.updateBounds(true);
            if (!setReliefBoundary(*generator, *work, c))
                continue;
            stage(stageText(++k, vectors), unitMaximum, 1);
            setZRange(in.modelsZ);
            step(1);
            if (!toolsOver(c, 1))
                return kReliefToolRefused;
        }
        break;
    }
    default:
        break;
    }
    return kGenerationDone;
}

// 0 once done, kReliefRestFailed for a failed simulation or the deadline passed; a Stop ends
// the wait with JobCancelled.
std::int32_t waitForRest(const std::function<bool(const TriDexelStatus &)> &done,
                         const TriDexelSimulation &sim, const ReliefRestWait &wait, JobContext &job,
                         TriDexelStatus &status)
{
    const auto now = wait.clock ? wait.clock : [] { return std::chrono::steady_clock::now(); };
    const auto deadline = now() + wait.limit;
    status = sim.status();
    while (!done(status)) {
        if (status.failed || now() >= deadline)
            return kReliefRestFailed;
        if (wait.pause)
            wait.pause();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        job.throwIfCancelled();
        status = sim.status();
    }
    return status.failed ? kReliefRestFailed : kGenerationDone;
}

std::int32_t ReliefRun::simulateRestStock()
{
    if (!in.hasNode) {
        qCWarning(lcCamRelief) << "rest machining: no simulation of the source toolpaths";
        return kReliefRestFailed;
    }
    ReliefRestWait wait;
    wait.limit = in.restWait;
    wait.clock = in.clock;
    return simulateReliefRestStock(in.restSources, in.restSimulation, in.nodeWorld, wait, job,
                                   restStock);
}

} // namespace

std::string reliefRestProgram(const ReliefRestSources &sources)
{
    if (sources.operations.empty())
        return {};
    gcode::ExportProject project = sources.project;
    project.arcFitting = false;
    gcode::ExportOptions options;
    options.mode = 0;
    // Only simulated: the sources' material is what counts, not where their rapids run.
    options.forMachine = false;
    gcode::ExportResult result;
    try {
        result = gcode::exportProgram(project, sources.operations, options);
    } catch (const std::exception &e) {
        qCWarning(lcCamRelief).noquote()
            << "rest machining: the sources cannot be written:" << e.what();
        return {};
    }
    if (result.status != gcode::ExportStatus::Done)
        return {};
    return std::move(result.text);
}

std::int32_t simulateReliefRestStock(const ReliefRestSources &sources,
                                     const ReliefSimulationFactory &factory,
                                     const glm::mat4 &nodeWorld, const ReliefRestWait &wait,
                                     JobContext &job,
                                     std::shared_ptr<simulation::BVHImp::BVH> &stock)
{
    stock.reset();
    if (!factory) {
        qCWarning(lcCamRelief) << "rest machining: no simulation of the source toolpaths";
        return kReliefRestFailed;
    }
    const std::string program = reliefRestProgram(sources);
    job.throwIfCancelled();
    if (program.empty()) {
        qCWarning(lcCamRelief) << "rest machining: the source toolpaths give no program";
        return kReliefRestFailed;
    }
    std::unique_ptr<TriDexelSimulation> sim = factory();
    if (!sim)
        return kReliefRestFailed;
    sim->load(program, restDexelSize(sources.project));
    TriDexelStatus status;
    if (const std::int32_t loaded =
            waitForRest([](const TriDexelStatus &s) { return s.ready; }, *sim, wait, job, status)) {
        qCWarning(lcCamRelief) << "rest machining: the simulation did not load:"
                               << QString::fromStdString(status.statusText);
        return loaded;
    }
    sim->play();
    const auto ended = [](const TriDexelStatus &s) {
        return s.ready && !s.playing && s.currentMove >= s.moveCount;
    };
    if (const std::int32_t played = waitForRest(ended, *sim, wait, job, status)) {
        qCWarning(lcCamRelief) << "rest machining: the simulation did not end:"
                               << QString::fromStdString(status.statusText);
        return played;
    }
    TriDexelResultMesh result;
    if (!sim->takeResultMesh(result) || result.vertices.empty() || result.indices.empty())
        return kReliefRestFailed;
    sim.reset();

    // The stock transform ends in the scene: first under the axis node, as a mesh hung there,
    // then into the work frame as the node's meshes are.
    const glm::mat4 toNode = glm::inverse(nodeWorld);
    const glm::mat4 underNode = toNode * status.stockTransform;
    std::vector<glm::vec3> positions;
    positions.reserve(result.vertices.size());
    for (const auto &v : result.vertices)
        positions.emplace_back(underNode * glm::vec4(v[0], v[1], v[2], 1.0f));
    for (std::uint32_t index : result.indices)
        if (index >= positions.size())
            return kReliefRestFailed;
    const glm::mat4 toWork = toNode * (nodeWorld * glm::mat4(1.0f));
    const std::size_t corners = result.indices.size() / 3 * 3;
    std::vector<float> vertices;
    vertices.reserve(corners * 3);
    for (std::size_t i = 0; i < corners; ++i) {
        const glm::vec4 p = toWork * glm::vec4(positions[result.indices[i]], 1.0f);
        vertices.insert(vertices.end(), {p.x, p.y, p.z});
    }
    std::vector<std::uint32_t> order(vertices.size() / 3);
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<std::uint32_t>(i);
    stock = fbvh::makeDropHierarchy(vertices, order);
    // Without the stock the rest passes would be full passes.
    return stock ? kGenerationDone : kReliefRestFailed;
}

OperationResult generateRelief3D(const Relief3DInput &input, JobContext &job)
{
    job.throwIfCancelled();
    ReliefRun run(input, job);
    std::int32_t code = kGenerationDone;
    try {
        code = run.run();
    } catch (const JobCancelled &) {
        throw;
    } catch (const ToolpathArgumentError &e) {
        qCWarning(lcCamRelief) << "relief refused its values:" << e.what();
        code = kInvalidRequest;
    } catch (const std::exception &e) {
        qCWarning(lcCamRelief) << "relief failed:" << e.what();
        code = kGenerationFailed;
    }
    OperationResult made = std::move(run.made);
    if (code == kGenerationDone && made.passes.empty())
        code = run.restLinesMet ? kReliefRestNothingLeft : kReliefNothingMade;
    if (code != kGenerationDone) {
        // Half a relief is no relief.
        made = OperationResult();
    }
    made.code = code;
    return made;
}

} // namespace cam
