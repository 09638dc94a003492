/*
 * Plans a whole rotary job on the calling thread: the input is checked, the triangle soup becomes
 * a mesh, up to three stages give their programs, and these are joined with checked handoffs and
 * parsed again for the preview. The roughing stage runs even when its program is not wanted,
 * because the frame and stock radius it returns feed the later stages, the collision geometry and
 * the preview. The input checks come before the working folder is made, so the order of the first
 * steps matters. The public entry wraps this run and turns an oversized slice contour into
 * std::invalid_argument.
 */
#include "FourAxisJob.h"

#include "internal/FinishStage.h"
#include "internal/MiddleStage.h"
#include "RoughStage.h"
#include "StageRecords.h"
#include "internal/WorkingFolder.h"

#include "../collision/MeshCollisionGeometry.h"
#include "../collision/internal/SweepChecks.h"
#include "../collision/ToolBody.h"
#include "../combine/internal/StockEntries.h"
#include "../dexel/internal/StockAfterProgram.h"
#include "../internal/SliceBounds.h"
#include "../radial/PlannerMesh.h"

#include <platform/Job.h>

#include <QCoreApplication>

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <locale>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace fouraxis {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSteps = 6;
// Kept as source text marked for translation: the job context receives the translated text, the
// job's own callback the literal as it stands here.
constexpr const char *kStepTexts[kSteps] = {
    QT_TRANSLATE_NOOP("FourAxisJob", "Preparing four-axis mesh"),
    QT_TRANSLATE_NOOP("FourAxisJob", "Generating roughing toolpath and shared frame"),
    QT_TRANSLATE_NOOP("FourAxisJob", "Generating middle-tool rest material"),
    QT_TRANSLATE_NOOP("FourAxisJob", "Generating finishing and checked local links"),
    QT_TRANSLATE_NOOP("FourAxisJob", "Combining safe four-axis tool handoffs"),
    QT_TRANSLATE_NOOP("FourAxisJob", "Four-axis toolpath ready"),
};
// Where each step starts in the job's progress: roughing is most of the work.
constexpr double kStepFrom[kSteps + 1] = {0.0, 0.05, 0.6, 0.7, 0.85, 0.98, 1.0};

// These messages are thrown as they stand, unlike the size refusals further down, which go through
// jobText and are translated.
constexpr char kIncomplete[] = "Four-axis planning requires complete mesh triangles";
constexpr char kNoStage[] = "Select at least one four-axis stage";
constexpr char kSpacing[] = "Four-axis sampling and layer height must be positive";
constexpr char kToolsFeeds[] = "Four-axis tool numbers and feeds must be positive";
constexpr char kSameTools[] = "Rough, middle and finish require different tool numbers";
constexpr char kRoughMiddleShape[] = "Rough and middle cutters must be flat-end or ball-nose";
constexpr char kSpindleOff[] =
    "Four-axis stages that cut need a spindle speed of at least 1 rpm";
constexpr char kNonFinite[] = "Non-finite model coordinate";
constexpr char kUnsupportedMode[] = "Unsupported toolpath mode.";
// The finish stage's bridge width and the radius it retracts to without a dynamic one.
constexpr float kBridgeWidth = 0.1f;
constexpr float kManualSafetyRadius = 150.0f;
// How far above the stock's cylinder a way down turns from rapid to feed, mm.
constexpr double kStockEntryClearance = 1.0;
// The rays of the diagnostic rough stock, mm apart at its radius.
constexpr float kStockArcSpacing = 0.2f;
constexpr const char *kEntryNames[3] = {"ROUGHING", "REST_MILLING", "FINISHING"};
// What a job may ask for before it is planned: slice crossings of its triangles summed over
// the stages' slicings (each costs its segment in every stage's contours, about 150 bytes),
// and the length the roughing must cut around the part, mm. A part of a million triangles on
// a fine sampling stays well inside; a stock a metre across does not.
constexpr double kMostSliceCrossings = 5e6;
// The message divides by 1000, so the user sees this limit as 5000 m.
constexpr double kMostRoughingLength = 5e6;
constexpr const char *kTooManyCrossings = QT_TRANSLATE_NOOP(
    "FourAxisJob", "The model's triangles cross the four-axis slices %1 times, more than the "
                   "%2 a job may hold. Use a model with fewer or shorter triangles, or a larger "
                   "sampling spacing.");
constexpr const char *kContourTooLarge = QT_TRANSLATE_NOOP(
    "FourAxisJob", "A four-axis slice of the model has a contour of %1 points, more than the %2 "
                   "a slice may hold. Use a model with fewer triangles around its axis.");
constexpr const char *kRoughingTooLong = QT_TRANSLATE_NOOP(
    "FourAxisJob", "Roughing the stock of radius %1 mm down to the model would cut about %2 m "
                   "of toolpath, more than the %3 m a job may hold. Use a stock nearer the "
                   "model's size.");

constexpr std::array<float, 3> kRapidColour{0.55f, 0.55f, 0.55f};
// Indexed by stage and used for G1 segments only; a rapid takes the grey whatever its tool.
constexpr std::array<float, 3> kStageColours[3] = {
    {1.0f, 0.72f, 0.15f}, {0.2f, 0.75f, 1.0f}, {0.25f, 1.0f, 0.35f}};
// The rotary axis is the model's X. sliceCrossings and checkJobSize read the X coordinate directly
// instead of projecting on this vector, so a change here has to reach them too.
constexpr std::array<float, 3> kAxis{1.0f, 0.0f, 0.0f};

// NaN and infinity fail as well as zero and negative values, so an accepted value can be used as a
// divisor or a step.
bool jobValuePositive(float v)
{
    return std::isfinite(v) && v > 0.0f;
}

// Announces the steps to the two listeners a job may have. It keeps a reference to the job and a
// pointer to the context, so both must outlive it.
class Reporter
{
public:
    Reporter(const FourAxisJob &job, JobContext *context) : m_job(job), m_context(context) {}

    // Steps count from 1, so step 2 reads entry 1 and sets the progress to 0.05. A Stop is
    // honoured first, before either listener hears of the new step. The seconds run from the
    // construction of this object, not from the start of the checks.
    void step(int number)
    {
        if (m_context) {
            m_context->throwIfCancelled();
            m_context->progress(kStepFrom[number - 1],
                                QCoreApplication::translate("FourAxisJob", kStepTexts[number - 1]));
        }
        if (m_job.progress)
            m_job.progress(kStepTexts[number - 1], number, kSteps,
                           std::chrono::duration<double>(Clock::now() - m_start).count());
    }

    // The job's Stop alone, for work within a step that reports no fraction of its own.
    std::unique_ptr<JobPart> stopOnly(int number) const
    {
        if (!m_context)
            return nullptr;
        // The range is empty, with the step's start at both ends. A null context gives a null
        // part, and callers pass that on as "no job".
        return std::make_unique<JobPart>(*m_context, kStepFrom[number - 1], kStepFrom[number - 1]);
    }

    // The step's share of the job for work that reports its own fraction.
    std::unique_ptr<JobPart> part(int number) const
    {
        if (!m_context)
            return nullptr;
        // Step 2 gets 0.05 to 0.6. The table has one entry more than there are steps so that the
        // last step has an end as well.
        return std::make_unique<JobPart>(*m_context, kStepFrom[number - 1], kStepFrom[number]);
    }

private:
    const FourAxisJob &m_job;
    JobContext *m_context;
    Clock::time_point m_start = Clock::now();
};

// The coolant line is written either way, so a stage does not inherit the state the one before it
// left. The spindle line appears only from 1 rpm up: 12000 rpm with coolant gives "S12000 M3" and
// "M8" on two lines.
std::string stageHeader(const FourAxisJob &job, int k)
{
    std::string header;
    if (job.spindleSpeeds[std::size_t(k)] >= 1)
        header += "S" + std::to_string(job.spindleSpeeds[std::size_t(k)]) + " M3\n";
    header += job.coolant[std::size_t(k)] ? "M8\n" : "M9\n";
    return header;
}

QString jobText(const char *text)
{
    return QCoreApplication::translate("FourAxisJob", text);
}

// The slice planes at spacing apart along X that the triangles cross, summed.
double sliceCrossings(const std::vector<MeshTriangle> &triangles, double spacing)
{
    // Summed in a double, so a huge model on a tiny spacing gives a large figure to compare with
    // the limit instead of an integer overflow.
    double crossings = 0.0;
    for (const MeshTriangle &t : triangles) {
        const double lo = std::min({t.corners[0][0], t.corners[1][0], t.corners[2][0]});
        const double hi = std::max({t.corners[0][0], t.corners[1][0], t.corners[2][0]});
        // Planes lie at whole multiples of the spacing. X from 0.3 to 1.1 at spacing 0.5 gives
        // floor(2.2) - ceil(0.6) + 1 = 2, the planes at 0.5 and 1.0. A triangle between two planes
        // adds nothing: 0.6 to 0.9 gives 1 - 2 + 1 = 0.
        crossings += std::floor(hi / spacing) - std::ceil(lo / spacing) + 1.0;
    }
    return crossings;
}

// Copies of one triangle, in any corner order, cut nothing the first does not: the slices
// would only stack their segments.
void dropRepeatedTriangles(std::vector<MeshTriangle> &triangles)
{
    using Key = std::array<std::array<float, 3>, 3>;
    std::vector<std::pair<Key, std::size_t>> keys;
    keys.reserve(triangles.size());
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        Key key{triangles[t].corners[0], triangles[t].corners[1], triangles[t].corners[2]};
        // Sorting the corners makes copies that start at another corner or wind the other way
        // compare equal. Only the key is sorted; the triangle itself keeps its winding.
        std::sort(key.begin(), key.end());
        keys.emplace_back(key, t);
    }
    // Equal keys are ordered by index, so the first occurrence leads its group and is the one that
    // stays.
    std::sort(keys.begin(), keys.end());
    std::vector<bool> repeated(triangles.size(), false);
    for (std::size_t k = 1; k < keys.size(); ++k)
        if (keys[k].first == keys[k - 1].first)
            repeated[keys[k].second] = true;
    // Compacts in place. The write position never passes the read position, so nothing is
    // overwritten before it is read, and the survivors keep their order.
    std::size_t kept = 0;
    for (std::size_t t = 0; t < triangles.size(); ++t)
        if (!repeated[t])
            triangles[kept++] = triangles[t];
    triangles.resize(kept);
}

// Refuses, with the figure, a job whose slices or roughing would need more than a job may
// spend; before anything is planned.
void checkJobSize(const FourAxisJob &job, const PlannerMesh &mesh, double middleTip)
{
    // Counted whether or not roughing is enabled, since the rough stage runs in every job. The
    // other two slicings count only for enabled stages, at the spacings runStages later slices
    // with; the two places must stay in step.
    double crossings = sliceCrossings(mesh.triangles, double(job.layerHeight));
    if (job.middleEnabled)
        crossings += sliceCrossings(mesh.triangles, middleTip * 0.5);
    if (job.finishEnabled)
        crossings += sliceCrossings(mesh.triangles, double(job.samplingSpacing));
    if (crossings > kMostSliceCrossings)
        throw std::invalid_argument(jobText(kTooManyCrossings)
                                        .arg(crossings, 0, 'f', 0)
                                        .arg(kMostSliceCrossings, 0, 'f', 0)
                                        .toStdString());
    // Without a given radius the stock follows the part, so there is no ring to estimate. The
    // negated comparison also sends NaN this way.
    if (!(job.stockRadius > 0.0f))
        return;
    // At least the ring between the stock and the part's widest radius is cleared, one pass
    // a step deep and a layer wide at a time.
    float low = std::numeric_limits<float>::max(), high = -low;
    for (const auto &v : mesh.vertices) {
        low = std::min(low, v[0]);
        high = std::max(high, v[0]);
    }
    const double part = radialSizeAcross(mesh.vertices, kAxis);
    const double stock = double(job.stockRadius);
    // A stock no wider than the part leaves no ring, and the difference of squares below would be
    // zero or negative.
    if (!(stock > part))
        return;
    // A part with no extent along X still counts as one layer long, so its estimate does not fall
    // to zero.
    const double length = std::max(double(high) - low, double(job.layerHeight));
    // The ring's volume divided by the cross-section one pass removes. Stock radius 20, part
    // radius 10, length 100 and 0.5 for both step and layer give pi * 300 * 100 / 0.25, about
    // 377000 mm, well below the limit.
    const double roughing = 3.14159265358979323846 * (stock * stock - part * part) * length /
                            (double(job.roughStep) * double(job.layerHeight));
    if (roughing > kMostRoughingLength)
        throw std::invalid_argument(jobText(kRoughingTooLong)
                                        .arg(stock, 0, 'f', 1)
                                        .arg(roughing / 1000.0, 0, 'f', 0)
                                        .arg(kMostRoughingLength / 1000.0, 0, 'f', 0)
                                        .toStdString());
}

} // namespace

// The flags are replaced, not added to: mode 1 turns roughing and finishing off. A refused mode
// leaves the job as it was.
void selectFourAxisStages(FourAxisJob &job, std::int32_t mode)
{
    if (mode < 0 || mode > 3)
        throw std::invalid_argument(kUnsupportedMode);
    job.roughEnabled = mode == 0 || mode == 3;
    job.middleEnabled = mode == 1 || mode == 3;
    job.finishEnabled = mode == 2 || mode == 3;
}

// Stops at the first violation, so a job with several reports just one. Tool numbers, feeds and
// the rough and middle shapes are checked even for disabled stages; spindle speeds only for
// enabled ones.
void checkFourAxisJob(const FourAxisJob &job)
{
    if (job.vertices.empty() || job.vertices.size() % 3 != 0)
        throw std::invalid_argument(kIncomplete);
    if (!job.roughEnabled && !job.middleEnabled && !job.finishEnabled)
        throw std::invalid_argument(kNoStage);
    if (!jobValuePositive(job.samplingSpacing) || !jobValuePositive(job.layerHeight))
        throw std::invalid_argument(kSpacing);
    for (int k = 0; k < 3; ++k) {
        if (job.toolNumbers[std::size_t(k)] < 1 || !jobValuePositive(job.feeds[std::size_t(k)]))
            throw std::invalid_argument(kToolsFeeds);
        // Each number is compared with those before it, which covers every pair once. Distinct
        // numbers matter beyond the program text: the handoff check and the preview both find a
        // stage by its tool number.
        for (int earlier = 0; earlier < k; ++earlier)
            if (job.toolNumbers[std::size_t(k)] == job.toolNumbers[std::size_t(earlier)])
                throw std::invalid_argument(kSameTools);
    }
    for (const std::int32_t shape : {job.roughShape, job.middleShape})
        if (shape != 0 && shape != 1)
            throw std::invalid_argument(kRoughMiddleShape);
    // A stage that cuts with the spindle stopped breaks its tool: no program without one.
    const bool enabled[3] = {job.roughEnabled, job.middleEnabled, job.finishEnabled};
    for (int k = 0; k < 3; ++k)
        if (enabled[k] && job.spindleSpeeds[std::size_t(k)] < 1)
            throw std::invalid_argument(kSpindleOff);
}

namespace {

// Each stage puts its text at its own index in programs, and a disabled one leaves an empty string
// there. Anything thrown on the way passes through to the caller, and the locals clean up.
FourAxisJobResult runStages(const FourAxisJob &job, JobContext *context)
{
    checkFourAxisJob(job);
    Reporter report(job, context);
    report.step(1);
    PlannerMesh mesh;
    mesh.vertices = job.vertices;
    // Has to come before dropRepeatedTriangles, because NaN has no place in the ordering its sort
    // relies on.
    for (const auto &p : mesh.vertices)
        for (const float v : p)
            if (!std::isfinite(v))
                throw std::invalid_argument(kNonFinite);
    mesh.triangles.resize(mesh.vertices.size() / 3);
    for (std::size_t t = 0; t < mesh.triangles.size(); ++t)
        for (std::size_t c = 0; c < 3; ++c)
            mesh.triangles[t].corners[c] = mesh.vertices[3 * t + c];
    // Only the triangles shrink. mesh.vertices keeps every point, so from here on 3 * t + c no
    // longer leads from a triangle to its corners. The triangle count in the result is the number
    // left after this.
    dropRepeatedTriangles(mesh.triangles);

    // A stick-out of 0 or less means the default: {0, 45, 0} with a default of 200 gives 200, 45
    // and 200 mm.
    const auto lengthOf = [&job](int k) {
        const float own = job.stickOut[std::size_t(k)];
        return double(own > 0.0f ? own : job.defaultToolLength);
    };
    // The rough and middle cutters use one diameter for both tip and shank; only the finish tool
    // has two and an included angle.
    const ToolShape rough =
        makeToolShape(job.roughShape, job.roughDiameter, job.roughDiameter, lengthOf(0), 0.0);
    const ToolShape middle =
        makeToolShape(job.middleShape, job.middleDiameter, job.middleDiameter, lengthOf(1), 0.0);
    const ToolShape finish = makeToolShape(job.finishShape, job.finishTipDiameter,
                                           job.finishShankDiameter, lengthOf(2),
                                           job.finishIncludedAngle);
    // All three must be valid even if their stages are off: the rough stage is given the rough and
    // finish tools, and the widest of the three shanks enters the safe radius.
    for (const ToolShape *t : {&rough, &middle, &finish})
        tridexel::validateToolShape(*t);

    RestParams rest;
    rest.roughTool = rough;
    rest.stockRadius = job.stockRadius;
    rest.allowance = job.allowance;
    rest.roughStep = job.roughStep;
    rest.roughFeed = job.feeds[0];
    rest.middleTool = middle;
    rest.middleFeed = job.feeds[1];
    rest.middleDiagnosticsFolder = job.middleDiagnosticsFolder;
    // The middle stage receives these parameters too, not only the finish stage.
    FinishParams finishParams;
    finishParams.fastChecks = !job.disableFastChecks;
    finishParams.samplingSpacing = job.samplingSpacing;
    finishParams.atomicSpacing = job.samplingSpacing;
    finishParams.simplifyMoves = job.simplifyFinishMoves;
    finishParams.finishTool = finish;
    finishParams.toolLength = float(lengthOf(2));
    finishParams.finishFeed = job.feeds[2];
    validateRestParams(rest);
    // The last check before the working folder exists, so a job refused here leaves no files
    // behind.
    checkJobSize(job, mesh, middle.tipDiameter);

    // Must live until the last readStageProgram: the rough program lies in it, and the diagnostics
    // of the middle stage may still read that file.
    const WorkingFolder folder;
    report.step(2);
    const std::unique_ptr<JobPart> roughPart = report.part(2);
    const RoughStageResult roughed =
        runFourAxisRoughStage(mesh, kAxis, job.layerHeight, rest, finish,
                              folder.stageFolder("rough"), roughPart.get());
    std::array<std::string, 3> programs;
    ResidualRegionSet restRegions;
    // With roughing disabled the stage has still run, but its program stays out of the result.
    if (job.roughEnabled)
        programs[0] = readStageProgram(roughed.programPath);
    if (job.middleEnabled) {
        report.step(3);
        // The middle tool's own planes, half its tip apart.
        const SliceSet slices =
            sliceMeshAlongAxis(mesh.triangles, kAxis, float(middle.tipDiameter * 0.5), 1e-5f,
                               report.stopOnly(3).get());
        // For looking at, the stock the rough program leaves, at the middle slices' spacing.
        std::optional<CylindricalDexelField> roughStock;
        if (!job.middleDiagnosticsFolder.empty()) {
            float low = std::numeric_limits<float>::max(), high = -low;
            for (const auto &v : mesh.vertices) {
                // Only the third row of the frame is applied: planning z' runs along the rotary
                // axis, and the simulated stock needs just the part's extent on it.
                const PlanningTransform &m = roughed.frame;
                const float z = m[2] * v[0] + m[5] * v[1] + m[8] * v[2] + m[11];
                low = std::min(low, z);
                high = std::max(high, z);
            }
            // With roughing disabled programs[0] is empty, so the text is fetched from the stage's
            // file instead.
            roughStock = stockAfterProgram(
                programs[0].empty() ? readStageProgram(roughed.programPath) : programs[0], rough,
                roughed.stockRadius, low, high, float(middle.tipDiameter * 0.5), kStockArcSpacing);
        }
        const std::unique_ptr<JobPart> middlePart = report.part(3);
        // The empty braces pass no safety step, which makes the stage use its built-in one. The
        // rough stock is null unless diagnostics were asked for.
        MiddleStageResult middled = runFourAxisMiddleStage(
            mesh.triangles, slices, finishParams, rest, roughed.frame, kBridgeWidth,
            middlePart.get(), {}, roughStock ? &*roughStock : nullptr);
        // Rest material lies where the rough tool could not reach: the ways down go at feed.
        programs[1] = feedEntriesIntoStock(middled.program, roughed.stockRadius,
                                           std::max(middle.tipDiameter, middle.shankDiameter) * 0.5,
                                           kStockEntryClearance, job.feeds[1])
                          .text();
        restRegions = std::move(middled.restRegions);
    }
    if (job.finishEnabled) {
        report.step(4);
        // Sliced afresh, because the middle slices are spaced for another tool: 1.5875 mm for a
        // 3.175 mm cutter, against the default sampling of 0.2 mm.
        const SliceSet slices = sliceMeshAlongAxis(mesh.triangles, kAxis, job.samplingSpacing,
                                                   1e-5f, report.stopOnly(4).get());
        const std::unique_ptr<JobPart> finishPart = report.part(4);
        const FinishStageResult finished =
            runFourAxisFinishStage(slices, mesh.triangles, finishParams, roughed.frame,
                                   kBridgeWidth, kManualSafetyRadius, finishPart.get());
        // Whatever came before left at least the allowance on the part.
        programs[2] = feedEntriesIntoStock(finished.program, roughed.stockRadius,
                                           std::max(finish.tipDiameter, finish.shankDiameter) * 0.5,
                                           kStockEntryClearance, job.feeds[2])
                          .text();
    }

    report.step(5);
    auto geometry = std::make_shared<const MeshCollisionGeometry>(
        buildMeshCollisionGeometry(mesh.triangles, roughed.frame));
    const double widest = std::max({rough.shankDiameter, middle.shankDiameter,
                                    finish.shankDiameter}) * 0.5;
    FourAxisJobResult result;
    // Part radius, widest shank radius and 1 mm of clearance: 20 + 1.5875 + 1 = 22.5875 for a part
    // of radius 20 and 3.175 mm shanks. Tools of disabled stages count too.
    result.safeRadius = geometry->maxRadius + widest + 1.0;
    const std::array<ToolShape, 3> shapes{rough, middle, finish};
    const std::array<std::int32_t, 3> numbers = job.toolNumbers;
    const double safe = result.safeRadius;
    // Everything is captured by value, the geometry through its shared pointer, so the check still
    // works after this function and the job are gone.
    result.handoffCheck = [geometry, shapes, numbers, safe](std::int32_t tool,
                                                            const MachinePose &from,
                                                            const MachinePose &to) {
        // The lower of the two ends decides. Only a move that dips below the safe radius at one
        // end pays for the sweep.
        if (std::min(from.z, to.z) >= safe)
            return true;
        for (std::size_t k = 0; k < 3; ++k)
            if (numbers[k] == tool)
                return isSweepClear(*geometry, ToolBody(shapes[k]), from, to, 1024);
        // A tool number that belongs to no stage is refused, not taken as clear.
        return false;
    };

    std::vector<FourAxisProgramEntry> entries;
    // A stage without text gets neither a header nor an entry. Such a header alone would make an
    // empty stage look like a program.
    for (int k = 0; k < 3; ++k) {
        if (programs[std::size_t(k)].empty())
            continue;
        result.stagePrograms[std::size_t(k)] = stageHeader(job, k) + programs[std::size_t(k)];
        entries.push_back({kEntryNames[k], result.stagePrograms[std::size_t(k)],
                           job.toolNumbers[std::size_t(k)]});
    }
    result.triangleCount = mesh.triangles.size();
    result.restRegions = std::move(restRegions);
    const std::string combined =
        entries.empty() ? std::string()
                        : combineFourAxisPrograms(entries, {result.safeRadius, result.handoffCheck});

    result.previewTransform = previewTransformOf(roughed.frame);
    result.program = tridexelTransformLine(result.previewTransform) + "\n" + combined;
    // Parsed from the finished text, so the preview also shows the moves the combination added.
    // The transform line begins with a semicolon and is passed over by the parser.
    result.previewSegments = parsePreviewSegments(result.program, result.previewTransform,
                                                  job.toolNumbers, &result.motionCount);
    // This leaves the progress at 0.98; the call below completes it.
    report.step(6);
    if (context)
        context->progress(1.0);
    return result;
}

} // namespace

namespace {

// Between the job's many short parallel loops the team's threads would spin for the runtime's
// default 200 ms, processor time that no loop uses; a millisecond still keeps them at hand
// within a step. Set for the calling thread's teams while the job runs, then put back.
class ShortSpinWait
{
public:
    // Takes effect only with an OpenMP runtime that defines KMP_VERSION_MAJOR, such as LLVM's.
    // With others the object does nothing.
    ShortSpinWait()
    {
#if defined(KMP_VERSION_MAJOR)
        m_before = kmp_get_blocktime();
        kmp_set_blocktime(1);
#endif
    }
    ~ShortSpinWait()
    {
#if defined(KMP_VERSION_MAJOR)
        kmp_set_blocktime(m_before);
#endif
    }
    // A copy would put the old value back a second time, at the end of its own life.
    ShortSpinWait(const ShortSpinWait &) = delete;
    ShortSpinWait &operator=(const ShortSpinWait &) = delete;

private:
    int m_before = 0;
};

} // namespace

FourAxisJobResult runFourAxisPipeline(const FourAxisJob &job, JobContext *context)
{
    // Stands outside the try block, so the wait time is put back after a normal return and after a
    // throw alike.
    const ShortSpinWait spin;
    try {
        return runStages(job, context);
    } catch (const SliceContourTooLarge &e) {
        // Only this exception is translated into a message with figures; others, a cancelled job
        // among them, pass through unchanged.
        throw std::invalid_argument(jobText(kContourTooLarge)
                                        .arg(qulonglong(e.points()))
                                        .arg(qulonglong(kMostContourPoints))
                                        .toStdString());
    }
}

std::string tridexelTransformLine(const std::array<float, 16> &m)
{
    std::ostringstream out;
    // Keeps the decimal point and leaves out digit grouping, whatever global locale the
    // application has set.
    out.imbue(std::locale::classic());
    // Nine significant digits are enough to read a float back as the same value.
    out.precision(9);
    out << ";@FNK|TRIDEXEL_TRANSFORM";
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j)
            out << "|m" << k << j << "=" << double(m[std::size_t(4 * k + j)]);
    return out.str();
}

// Inverts the frame: the transposed rotation, with its columns reordered for program X, Y, Z, and
// minus the transposed rotation times the translation. This holds only for a pure rotation without
// scale. With no rotation and a translation of (1, 2, 3), the model's origin is program X3 Y1 Z2,
// and the result takes that point back to (0, 0, 0).
std::array<float, 16> previewTransformOf(const std::array<float, 12> &m)
{
    return {m[2],
            m[5],
            m[8],
            0.0f,
            m[0],
            m[3],
            m[6],
            0.0f,
            m[1],
            m[4],
            m[7],
            0.0f,
            -(m[0] * m[9] + m[1] * m[10] + m[2] * m[11]),
            -(m[3] * m[9] + m[4] * m[10] + m[5] * m[11]),
            -(m[6] * m[9] + m[7] * m[10] + m[8] * m[11]),
            1.0f};
}

std::vector<PreviewSegment> parsePreviewSegments(const std::string &program,
                                                 const std::array<float, 16> &c,
                                                 const std::array<std::int32_t, 3> &tools,
                                                 std::uint64_t *motionCount)
{
    std::vector<PreviewSegment> segments;
    std::uint64_t motions = 0;
    // Positions are modal: an axis missing from a line keeps its last value, and all begin at 0.
    // Until a T line appears the first tool number applies.
    double x = 0, y = 0, z = 0, a = 0;
    std::int32_t tool = tools[0];
    bool havePrevious = false;
    std::array<float, 3> previous{};
    std::istringstream lines(program);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // std::stoi stops at the first character that is no digit, so "T2 M6" selects tool 2.
        if (!line.empty() && line[0] == 'T') {
            tool = std::stoi(line.substr(1));
            continue;
        }
        // The space belongs to the match, so "G01 X1" or "G10 L2" is not taken for a motion.
        const bool rapid = line.rfind("G0 ", 0) == 0;
        if (!rapid && line.rfind("G1 ", 0) != 0)
            continue;
        std::istringstream words(line.substr(3));
        std::string w;
        while (words >> w) {
            if (w[0] == ';' || w[0] == '(')
                break;
            // Other words, a feed for example, leave the position untouched.
            double *target = w[0] == 'X' ? &x : w[0] == 'Y' ? &y : w[0] == 'Z' ? &z
                                                                : w[0] == 'A' ? &a : nullptr;
            if (target)
                *target = std::stod(w.substr(1));
        }
        // Turns the point back by A about the rotary axis, since the machine turns the part while
        // the preview holds it still. A90 with Y0 Z10 gives u = 10 and v = 0.
        const float theta = float(3.14159265358979323846 * a / 180.0);
        const float u = float(y) * std::cos(theta) + float(z) * std::sin(theta);
        const float v = float(z) * std::cos(theta) - float(y) * std::sin(theta);
        const float X = float(x);
        const std::array<float, 3> point{X * c[0] + u * c[4] + v * c[8] + c[12],
                                         X * c[1] + u * c[5] + v * c[9] + c[13],
                                         X * c[2] + u * c[6] + v * c[10] + c[14]};
        // An unknown tool keeps -1: its motion draws no segment but still counts and still moves
        // the previous point, so the next segment starts in the right place.
        int stage = -1;
        for (int k = 0; k < 3; ++k)
            if (tools[std::size_t(k)] == tool)
                stage = k;
        if (havePrevious && stage >= 0) {
            PreviewSegment s;
            s.start = previous;
            s.end = point;
            s.rapid = rapid ? 1 : 0;
            s.colour = rapid ? kRapidColour : kStageColours[stage];
            s.toolNumber = tool;
            segments.push_back(s);
        }
        previous = point;
        havePrevious = true;
        // The first motion only sets the starting point, so three motions of known tools give a
        // count of 3 and two segments.
        ++motions;
    }
    if (motionCount)
        *motionCount = motions;
    return segments;
}

} // namespace fouraxis
