#include "RotaryReliefGenerator.h"

#include <platform/Job.h>
#include <compute/opencl/ClRuntime.h>
#include <toolpath/ToolpathError.h>
#include <toolpath/heightmap/FBVH.h>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <QLoggingCategory>
#include <QString>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <utility>

namespace toolpath {

namespace {

Q_LOGGING_CATEGORY(lcRotaryRelief, "fenrik.cam.rotary")

// The rotary grids are sampled this fine (mm) whatever the tool.
constexpr float kRotaryCellSize = 0.05f;
// Neither grid direction takes more steps than this.
constexpr double kRotaryMaxSteps = 20000.0;
// Largest tool radius a knife map is built for: (2 x 50 / 0.05)^2 cells are 16 M floats.
constexpr float kMaxRotaryToolRadius = 50.0f;

bool positiveUpTo(float value, float limit)
{
    return value > 0.0f && value <= limit && std::isfinite(value);
}

// The ball of a tapered ball nose: its corner radius, or its tip where the library keeps it
// there.
float taperedBallRadius(const PathGenParams &tool)
{
    return tool.cornerRadius > 0.0f ? tool.cornerRadius : tool.tipRadius;
}

bool coneAngleValid(float halfAngle)
{
    return halfAngle > 0.0f && halfAngle < 90.0f;
}

// The rotary axis turns at most this fast: 30 x 1.0472 mm/min per mm of radius.
constexpr double kRotarySpeedPerRadius = 30.0 * 1.0472;

// The rate a move near p is made at: the linear rate, limited by what the axis reaches at p's
// radius. On the axis the turn does not limit the move.
double limitedRate(const glm::vec4 &p, double rate)
{
    const double limit = std::hypot(double(p.y), double(p.z)) * kRotarySpeedPerRadius;
    return limit > 0.0 ? std::min(limit, rate) : rate;
}

// Seconds for the length at the rate; nothing at a rate that is no positive number, so one
// bad rate cannot make the whole estimate infinite.
double secondsAt(double length, double rate)
{
    if (!(rate > 0.0) || !std::isfinite(rate) || !std::isfinite(length))
        return 0.0;
    return length / rate * 60.0;
}

template <typename T> T entryOr(const std::vector<T> &values, std::size_t i)
{
    return i < values.size() ? values[i] : T();
}

} // namespace

bool rotaryKnifeOf(const PathGenParams &tool, float sideAllowance, RotaryKnife &knife,
                   std::string &reason)
{
    const float r = tool.toolRadius;
    if (!positiveUpTo(r, kMaxRotaryToolRadius)) {
        reason = "tool radius " + std::to_string(r) + " is no positive number of at most 50 mm";
        return false;
    }
    if (!(sideAllowance >= 0.0f) || !(sideAllowance <= kMaxRotaryToolRadius)) {
        reason = "side allowance " + std::to_string(sideAllowance) + " is out of range";
        return false;
    }
    knife = RotaryKnife();
    knife.width = float(2.0f * r + 2.0f * sideAllowance);
    knife.angle = tool.toolAngle;
    const auto cone = [&](float tip) {
        if (!coneAngleValid(tool.toolHalfAngle)) {
            reason = "cone half angle " + std::to_string(tool.toolHalfAngle) +
                     " lies outside 0..90 degrees";
            return false;
        }
        if (!(tip >= 0.0f) || !(tip < r)) {
            reason = "tip radius " + std::to_string(tip) + " does not fit the tool";
            return false;
        }
        knife.profile = fbvh::ConeWithFlatTip;
        knife.angle = tool.toolHalfAngle;
        knife.tipRadius = tip;
        return true;
    };
    switch (tool.toolType) {
    case kFlatEndToolType:
        knife.profile = fbvh::FlatEnd;
        return true;
    case kBallNoseToolType:
        knife.profile = fbvh::BallEnd;
        knife.angle = tool.toolHalfAngle;
        knife.tipRadius = tool.tipRadius;
        return true;
    case kVBitToolType:
        // A V-bit's point is a cone down to its tip flat, which may be none.
        return cone(tool.tipRadius);
    case kEngravingToolType:
        return cone(tool.tipRadius);
    case kBullNoseToolType:
        if (!(tool.cornerRadius >= 0.0f) || !(tool.cornerRadius <= r)) {
            reason =
                "corner radius " + std::to_string(tool.cornerRadius) + " does not fit the tool";
            return false;
        }
        knife.bullNose = true;
        knife.cornerRadius = tool.cornerRadius;
        return true;
    case kTaperedBallNoseToolType: {
        const float ball = taperedBallRadius(tool);
        if (!(ball > 0.0f) || !(ball < r)) {
            reason = "ball radius " + std::to_string(ball) + " does not fit the tool";
            return false;
        }
        if (!positiveUpTo(tool.fluteLength, 1000.0f)) {
            reason = "flute length " + std::to_string(tool.fluteLength) + " gives no taper";
            return false;
        }
        knife.profile = fbvh::TaperedBallEnd;
        knife.angle = tool.toolHalfAngle;
        knife.tipRadius = ball;
        knife.taperHeight = tool.fluteLength;
        return true;
    }
    case kDrillToolType:
    case kThreadToolType:
    default:
        reason = "tool type " + std::to_string(tool.toolType) + " cannot carve a rotary relief";
        return false;
    }
}

float rotaryStepOver(const PathGenParams &tool)
{
    float radius = tool.toolRadius;
    if (tool.toolType == kEngravingToolType)
        radius = tool.tipRadius;
    else if (tool.toolType == kTaperedBallNoseToolType)
        radius = taperedBallRadius(tool);
    const float diameter = 2.0f * radius;
    return float(double(diameter) * tool.stepOver / 100.0);
}

double estimateRotaryProcessingTime(const std::vector<glm::vec4> &v, const PathGenParams &request)
{
    double t = 0.0;
    double along = 0.0; // cut length not yet charged
    const std::size_t n = v.size();
    const double feed = request.feedRate;
    const double plunge = request.plungeFeedRate;
    const double rapid = request.maxFeedRate;
    const auto dist = [](const glm::vec4 &a, const glm::vec4 &b) {
        return double(glm::length(glm::vec3(a) - glm::vec3(b)));
    };
    const auto distXY = [](double ax, double ay, double bx, double by) {
        return std::hypot(ax - bx, ay - by);
    };
    for (std::size_t i = 0; n > 1 && i + 1 < n; ++i) {
        const glm::vec4 &p = v[i];
        const glm::vec4 &q = v[i + 1];
        if (i == 0) {
            if (request.enableStartPosition)
                t += secondsAt(distXY(request.startX, request.startY, p.x, p.y),
                               limitedRate(p, rapid));
            t += secondsAt(std::abs(double(request.startZ) - request.safeZ), limitedRate(p, rapid));
            t += secondsAt(std::abs(double(p.z) - request.startZ), limitedRate(p, plunge));
            along = dist(p, q);
            if (n == 2)
                t += secondsAt(along, limitedRate(p, feed));
        } else if (q.w > 0.5f) {
            t += secondsAt(dist(p, q) + along, limitedRate(p, feed));
            along = 0.0;
        } else if (p.w > 0.5f) {
            // A link: up to the start height, across, down to two step-downs above the next
            // point at feed, then the last two step-downs at the plunge rate.
            const double step2 = 2.0 * double(request.stepDown);
            t += secondsAt(std::abs(double(request.startZ) - p.z), limitedRate(p, rapid));
            t += secondsAt(distXY(p.x, p.y, q.x, q.y), limitedRate(p, rapid));
            t += secondsAt(std::abs(double(q.z) + step2 - request.startZ), limitedRate(p, feed));
            t += secondsAt(step2, limitedRate(p, plunge));
            along = 0.0;
        } else {
            along += dist(p, q);
            if (i == n - 2)
                t += secondsAt(along, limitedRate(p, feed));
        }
    }
    qCInfo(lcRotaryRelief, "EstimatedProcessingTimeFromPathvertex:%g", t);
    return t;
}

Toolpath rotaryPassToolpath(const std::vector<glm::vec4> &points,
                            const std::vector<std::int32_t> &codes,
                            const std::vector<std::int32_t> &flags,
                            const std::vector<double> &feeds)
{
    Toolpath path;
    const auto append = [&](std::size_t i, MoveKind kind) {
        path.append(glm::vec3(points[i]), kind);
        path.aAngles.push_back(entryOr(codes, i));
        path.negativeRadius.push_back(entryOr(flags, i));
        path.feedFactors.push_back(entryOr(feeds, i));
    };
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const bool link = points[i].w > 0.5f;
        const MoveKind kind = link ? MoveKind::Rapid : MoveKind::Cut;
        append(i, kind);
        if (link && points[i + 1].w == 0.0f) {
            append(i, kind);
            append(i, kind);
            append(i + 1, kind);
            append(i + 1, kind);
        }
        append(i + 1, kind);
    }
    return path;
}

std::uint64_t rotaryGridBytes(const Box3 &parts, const Box3 &workArea, float cellSize)
{
    Box3 all = parts;
    all.unionWith(workArea);
    if (all.isEmpty() || !(cellSize > 0.0f))
        return 0;
    // Both builds size the cylinder by the larger of the box's y-z diagonal and its reach
    // from the axis.
    const glm::vec3 size = all.size();
    double diameter = std::hypot(double(size.y), double(size.z));
    for (float y : {all.min.y, all.max.y})
        for (float z : {all.min.z, all.max.z})
            diameter = std::max(diameter, 2.0 * std::hypot(double(y), double(z)));
    const double columns = std::min(diameter * 3.1415927 / cellSize, kRotaryMaxSteps);
    const double rows = std::min(std::ceil(double(size.x) / cellSize), kRotaryMaxSteps) + 1.0;
    // Part grid and widened grid (three floats each), the samples (four), a ray answer and
    // the widening's radius bounds (under one float a cell).
    constexpr double kBytesPerCell = 4.0 * (3 + 3 + 4 + 1 + 1);
    return std::uint64_t(std::max(columns, 0.0) * rows * kBytesPerCell);
}

} // namespace toolpath

namespace cam {

namespace {

using toolpath::kRotaryCellSize;
using toolpath::lcRotaryRelief;
using toolpath::PathGenParams;

// Thrown inside the run for a tool without a knife profile.
struct RotaryToolRefused
{
    std::string reason;
};

class RotaryRun
{
public:
    RotaryRun(const RotaryReliefInput &input, JobContext &job) : in(input), job(job) {}

    void run();
    OperationResult made;

private:
    void configure();
    void loadPart();
    void passesForTool(const PathGenParams &tool, float sideAllowance);
    void buildKnife(const PathGenParams &tool, float sideAllowance);
    void keepPasses(const PathGenParams &tool);
    void step()
    {
        progress += 1;
        job.progress(double(progress) / double(maximum), QStringLiteral("1/1"));
        job.throwIfCancelled();
    }

    const RotaryReliefInput &in;
    JobContext &job;
    std::shared_ptr<fbvh::FBVH> generator;
    glm::mat4 toWork{1.0f};
    std::int32_t toolIndex = 0;
    std::uint32_t progress = 0;
    std::uint32_t maximum = 1;
};

void RotaryRun::configure()
{
    const PathGenParams &request = in.primary;
    generator = std::make_shared<fbvh::FBVH>();
    fbvh::FBVH &g = *generator;
    g.safeHeight = request.startZ;
    g.stepDown = request.stepDown;
    g.stepOver = toolpath::rotaryStepOver(request);
    g.boundaryOffset = request.boundOffset;
    g.rampEnabled = request.useRamping;
    g.rampLength = request.rampDistance;
    g.rampAngle = request.rampAngle;
    g.stepRampAngle = request.rampEntryAngle;
    g.rampHeight = request.rampZ;
    // The tool containment offset: the finishing tool's diameter, else the first tool's.
    float diameter = 2.0f * request.toolRadius;
    for (const PathGenParams &u : in.furtherTools)
        if (u.finishing)
            diameter = 2.0f * std::max(u.toolRadius, request.toolRadius);
    g.toolDiameter = diameter;
    g.boundaryMode = request.bounding;
    g.codeOffset = 0;
    g.cellSize = kRotaryCellSize;
    g.checkStop = [this] { job.throwIfCancelled(); };
    // The widening is most of a tool's time: its rows move the bar on within the step.
    g.reportProgress = [this](double share) {
        job.progress((double(progress) + std::clamp(share, 0.0, 1.0)) / double(maximum),
                     QStringLiteral("1/1"));
    };
    // The process's first OpenCL query searches the devices for about a second: waited for
    // with Stop before the part goes onto a device.
    simulation::openClAvailable(&job);
}

void RotaryRun::loadPart()
{
    std::vector<fbvh::BvhTriangle> triangles;
    // The scene's steps exactly: into the world by each mesh's matrix, then into the frame.
    const auto work = [this](const glm::mat4 &world, const glm::vec3 &p) {
        const glm::vec3 w(world * glm::vec4(p, 1.0f));
        return glm::vec3(toWork * glm::vec4(w, 1));
    };
    for (const RotaryPartPiece &piece : in.part) {
        const std::vector<glm::vec3> &positions = piece.mesh.positions;
        const std::vector<std::uint32_t> &indices = piece.mesh.indices;
        const std::size_t corners = (indices.empty() ? positions.size() : indices.size()) / 3 * 3;
        const auto at = [&](std::size_t k) -> const glm::vec3 & {
            if (indices.empty())
                return positions[k];
            if (indices[k] >= positions.size())
                throw std::runtime_error("a part mesh names a position it does not have");
            return positions[indices[k]];
        };
        triangles.reserve(triangles.size() + corners / 3);
        for (std::size_t k = 0; k + 2 < corners; k += 3)
            triangles.emplace_back(work(piece.world, at(k)), work(piece.world, at(k + 1)),
                                   work(piece.world, at(k + 2)));
    }
    generator->loadTriangles(std::move(triangles));
}

void RotaryRun::buildKnife(const PathGenParams &tool, float sideAllowance)
{
    toolpath::RotaryKnife knife;
    std::string reason;
    if (!toolpath::rotaryKnifeOf(tool, sideAllowance, knife, reason))
        throw RotaryToolRefused{reason};
    if (knife.bullNose)
        generator->buildBullNoseKnifeMap(knife.width, knife.cornerRadius, tool.axialAllowance);
    else
        generator->buildKnifeMap(knife.width, knife.width, knife.angle, tool.axialAllowance,
                                 knife.profile, knife.tipRadius, knife.taperHeight);
}

void RotaryRun::passesForTool(const PathGenParams &tool, float sideAllowance)
{
    fbvh::FBVH::RotaryScene rotary;
    for (const Box3 &world : in.carvedBoxes) {
        const Box3 box = transformedBox(world, toWork);
        if (!box.isEmpty()) {
            rotary.meshBoxes.push_back(box);
            rotary.workArea.unionWith(box);
        }
    }
    // The A axis is the frame's X axis: the pivot is its origin.
    rotary.pivot = glm::vec3(0.0f);
    const std::uint64_t bytes =
        toolpath::rotaryGridBytes(rotary.workArea, rotary.workArea, kRotaryCellSize);
    if (bytes > toolpath::kRotaryGridBudgetBytes)
        throw std::length_error("the rotary grid of the part would need " +
                                std::to_string(bytes >> 20) + " MB, more than the " +
                                std::to_string(toolpath::kRotaryGridBudgetBytes >> 20) +
                                " MB allowed");

    buildKnife(tool, sideAllowance);
    step();
    const int alongAxis = tool.reliefDirection == 0 ? 0 : 1;
    if (tool.finishing) {
        generator->buildOnGpu(rotary, alongAxis);
        step();
        step();
    } else {
        generator->buildRotaryPartGrid(rotary);
        step();
        generator->rotaryCarvingPasses(alongAxis);
        step();
    }
    keepPasses(tool);
    step();
}

void RotaryRun::keepPasses(const PathGenParams &tool)
{
    const fbvh::FBVH &g = *generator;
    const std::vector<glm::vec4> points = g.passList();
    if (points.empty())
        return;
    made.processingTime = toolpath::estimateRotaryProcessingTime(points, tool);
    auto path = std::make_shared<toolpath::Toolpath>(
        toolpath::rotaryPassToolpath(points, g.passCodes(), g.passFlags(), g.passFeeds()));
    made.passes[toolIndex].push_back(std::move(path));
    made.passParams.push_back(tool);
}

void RotaryRun::run()
{
    if (!in.hasNode)
        throw std::runtime_error("the scene has no current coordinate node for the rotary axis");
    toWork = glm::inverse(in.nodeWorld);
    configure();
    // Six steps for the first tool, five for each further one.
    maximum = std::uint32_t(6 + 5 * in.furtherTools.size());
    progress = 0;
    step();
    // The part is the same for every tool: its triangles and hierarchy are built once.
    loadPart();
    step();
    passesForTool(in.primary, in.primary.sideAllowance);
    for (const PathGenParams &u : in.furtherTools) {
        generator->codeOffset = 0;
        generator->stepOver = toolpath::rotaryStepOver(u);
        generator->stepDown = u.stepDown;
        toolIndex += 1;
        step();
        // Every tool keeps the first tool's side allowance.
        passesForTool(u, in.primary.sideAllowance);
    }
}

} // namespace

OperationResult generateRotaryRelief(const RotaryReliefInput &input, JobContext &job)
{
    job.throwIfCancelled();
    RotaryRun run(input, job);
    std::int32_t code = toolpath::kGenerationDone;
    std::string reason;
    try {
        run.run();
    } catch (const JobCancelled &) {
        throw;
    } catch (const RotaryToolRefused &e) {
        reason = e.reason;
        code = toolpath::kRotaryToolRefused;
    } catch (const ToolpathArgumentError &e) {
        reason = e.what();
        code = toolpath::kInvalidRequest;
    } catch (const std::exception &e) {
        reason = e.what();
        code = toolpath::kGenerationFailed;
    }
    OperationResult made = std::move(run.made);
    if (code != toolpath::kGenerationDone) {
        qCWarning(lcRotaryRelief).noquote()
            << "rotary relief failed, code" << code << ":" << reason.c_str();
        // Half a relief is no relief.
        made = OperationResult();
        made.refusal = reason;
    }
    made.code = code;
    return made;
}

} // namespace cam
