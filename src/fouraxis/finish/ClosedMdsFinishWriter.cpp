/*
 * Turns finished MDS pose loops into a four-axis G-code program with its statistics, and writes it
 * to disk. Layers are converted to the planning frame, simplified, joined by links and shortened
 * retracts into one pose list, and that list is split into machine targets. With a mesh, the
 * targets are checked up front; serialising then walks the list again, matches each target to its
 * check result and halves motions that were not proved. Both walks use MotionWalker, and a failed
 * check or a mismatch throws before any file is touched.
 */
#include "internal/ClosedMdsFinishWriter.h"

#include "../collision/internal/SweepChecks.h"
#include "../collision/internal/ToolPoseQuery.h"
#include "../internal/Numbers.h"
#include "../internal/ParallelItems.h"
#include "../layers/internal/FinishMotion.h"
#include "../radial/internal/LayerSimplify.h"
#include "../internal/Log.h"

#include <platform/FileUtil.h>
#include <platform/Job.h>

#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <locale>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace fouraxis {

using detail::kPi;

namespace {

constexpr const char *kNotCompleted = "当前 MDS 结果尚未完成";
constexpr const char *kBadLinkLimits = "邻接层直连距离和角度参数无效";
constexpr const char *kBadClearance = "动态安全半径余量必须为有限正数";
constexpr const char *kBadChord = "层内 G1 弦误差必须介于 0 和 0.01 mm 之间";
constexpr const char *kNothingToExport = "当前显示结果没有可导出的组合 MDS 刀位";
constexpr const char *kCannotWrite = "无法写入 G-code: ";
constexpr const char *kWriteFailed = "写入 G-code 时发生错误: ";
// Thrown when serialising arrives at a target, or a start, other than the one the check result
// belongs to.
constexpr const char *kRecheckMismatch = "精刀并行复核运动与导出运动不一致";
constexpr const char *kRecheckUnconsumed = "精刀并行复核结果未完整消费";
constexpr const char *kSweepRecheckFailed = "精刀网格扫掠复核失败：层 ";

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Rotary angle for a tool direction, in radians from -pi/2 up to 3/2 pi: direction (0, 1) gives 0
// and (1, 0) gives pi/2. The jump at the ends of the range is removed by MotionWalker.
double poseAngle(const FinishPathPoint &p)
{
    return kPi / 2 - std::atan2(double(p.direction[1]), double(p.direction[0]));
}

// Allowed deviation in mm for splitting a move. Both values stay below the 0.01 mm that the
// program header declares.
double stepTolerance(const FinishExportOptions &o, const FinishPathPoint &p)
{
    return p.retract || !(o.fast || o.simplify) ? 0.009 : 0.005;
}

// Exact comparison is meant here: equal targets come from the same arithmetic on the same poses,
// and a tolerance would hide a drift between the two walks.
bool sameTarget(const MachinePose &a, const MachinePose &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.a == b.a;
}

// Output resolution of 0.00001: 1.234567 becomes 123457. Targets with equal keys count as the same
// position when blocks are written.
std::int64_t key(double v)
{
    return std::llround(v * 100000.0);
}

// The sub-steps of each export pose, as both the nominal list and the written program take
// them: one walker, so the two cannot drift apart.
class MotionWalker
{
public:
    // Keeps references, so the tool and the options must outlive the walker.
    MotionWalker(const ToolBody &tool, const FinishExportOptions &options)
        : m_tool(tool), m_options(options)
    {
    }

    // Enters pose k of the list; returns its sub-step count.
    int enter(const std::vector<FinishPathPoint> &list, std::size_t k)
    {
        const FinishPathPoint &p = list[k];
        const double theta = poseAngle(p);
        for (int i = 0; i < 3; ++i)
            m_end[i] = p.position[i];
        // The first pose has no move leading to it: start and end coincide, and its one sub-step
        // is the pose itself.
        if (k == 0) {
            m_first = true;
            m_turn = 0;
            m_accumulated = theta;
            m_previous = theta;
            for (int i = 0; i < 3; ++i)
                m_start[i] = m_end[i];
            m_linear = true;
            m_theta = theta;
            return 1;
        }
        m_first = false;
        const FinishPathPoint &q = list[k - 1];
        for (int i = 0; i < 3; ++i)
            m_start[i] = q.position[i];
        m_theta = theta;
        // Takes the shorter way round: from 260 to -80 degrees is a turn of +20, not -340.
        m_turn = std::remainder(theta - m_previous, 2 * kPi);
        m_linear = p.retract != 0;
        return finishStepCount(m_start, m_end, m_turn, stepTolerance(m_options, p));
    }

    // Target at fraction e of the current move, from 0 at its start to 1 at its end. Valid between
    // enter() and leave(), because it reads the angles as they stood before the move.
    MachinePose target(double e) const
    {
        return nominalMachineTarget(m_tool, m_start, m_end, m_previous, m_turn, m_accumulated, e,
                                    m_linear);
    }

    // Leaves the pose entered last.
    void leave()
    {
        // Adds up the turns without wrapping, so after 260 and -80 degrees the sum stands at 280.
        // The first pose has already set it.
        if (!m_first)
            m_accumulated += m_turn;
        m_previous = m_theta;
    }

    double turn() const { return m_turn; }
    bool first() const { return m_first; }

private:
    const ToolBody &m_tool;
    const FinishExportOptions &m_options;
    double m_start[3] = {0, 0, 0};
    double m_end[3] = {0, 0, 0};
    // Wrapped angle of the pose left last. leave() replaces it with m_theta, so skipping that call
    // would measure the next turn from the wrong pose.
    double m_previous = 0;
    double m_theta = 0;
    double m_turn = 0;
    // Unwrapped rotary angle at the start of the current move.
    double m_accumulated = 0;
    bool m_linear = true;
    bool m_first = true;
};

// Parallel arrays with one entry per machine target; an index means the same motion in all four,
// and in the check codes computed from them.
struct NominalMotions
{
    std::vector<MachinePose> targets;
    std::vector<std::int32_t> layers;
    std::vector<std::uint8_t> check;
    std::vector<std::uint8_t> continuous;
};

NominalMotions buildNominalMotions(const std::vector<FinishPathPoint> &list, const ToolBody &tool,
                                   const FinishExportOptions &options)
{
    NominalMotions out;
    MotionWalker walker(tool, options);
    for (std::size_t k = 0; k < list.size(); ++k) {
        const FinishPathPoint &p = list[k];
        const int n = walker.enter(list, k);
        // Marks motions that are flagged, rapid, first or turning. An unflagged cutting move with
        // no turn to speak of is left unmarked.
        const bool check =
            p.marker[0] || p.retract || walker.first() || std::fabs(walker.turn()) > 1e-8;
        for (int i = 1; i <= n; ++i) {
            // The fraction has to be formed exactly as in the serialising loop, whose targets are
            // compared with these bit for bit.
            const MachinePose t = walker.target(double(i) / double(n));
            // A target equal to its predecessor is no motion and gets no entry.
            if (!out.targets.empty() && sameTarget(out.targets.back(), t))
                continue;
            out.targets.push_back(t);
            out.layers.push_back(p.tag);
            out.check.push_back(check ? 1 : 0);
            out.continuous.push_back(p.marker[1]);
        }
        walker.leave();
    }
    return out;
}

std::string fixed5(double v)
{
    std::ostringstream s;
    // The classic locale keeps a point as decimal sign whatever the system's language.
    s.imbue(std::locale::classic());
    s << std::fixed << std::setprecision(5) << v;
    return s.str();
}

// Builds the message for a motion that could not be cleared: the layer, the number of motions
// written so far, both end poses, how often the move was split, and whether its end pose itself
// collides.
std::string sweepFailure(std::int32_t layer, std::uint64_t lines, bool rapid,
                         const MachinePose &target, const MachinePose &from, int depth,
                         bool continuous, bool endCollision)
{
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s << kSweepRecheckFailed << layer << "，输出运动 " << lines << "，" << (rapid ? "G0" : "G1")
      << " X" << fixed5(target.x) << " Y" << fixed5(target.y) << " Z" << fixed5(target.z) << " A"
      << fixed5(target.a) << "，起点 " << fixed5(from.x) << "," << fixed5(from.y) << ","
      << fixed5(from.z) << "," << fixed5(from.a) << "，细分深度=" << depth
      << "，连续检查=" << (continuous ? 1 : 0) << "，终点碰撞=" << (endCollision ? 1 : 0);
    return s.str();
}

std::uint64_t cuttingPoses(const std::vector<std::vector<FinishPathPoint>> &layers)
{
    std::uint64_t n = 0;
    for (const auto &l : layers)
        for (const FinishPathPoint &p : l)
            n += p.retract ? 0 : 1;
    return n;
}

float segmentDistance(const FinishPathPoint &p, const FinishPathPoint &a, const FinishPathPoint &b)
{
    float ab[3], ap[3], len = 0, t = 0;
    for (int i = 0; i < 3; ++i) {
        ab[i] = b.position[i] - a.position[i];
        ap[i] = p.position[i] - a.position[i];
        len += ab[i] * ab[i];
        t += ab[i] * ap[i];
    }
    // Clamped to the segment, so a point beyond an end is measured to that end: from (0, 0, 0) to
    // (10, 0, 0), the point (13, 4, 0) is 5 away. If both ends coincide, t is 0 and the distance
    // is to a.
    t = len > 0 ? std::clamp(t / len, 0.0f, 1.0f) : 0.0f;
    float d = 0;
    for (int i = 0; i < 3; ++i)
        d += (ap[i] - t * ab[i]) * (ap[i] - t * ab[i]);
    return std::sqrt(d);
}

PlanningToolPose pathPointPose(const FinishPathPoint &p)
{
    PlanningToolPose out;
    for (int i = 0; i < 3; ++i) {
        out.tip[i] = p.position[i];
        out.axis[i] = p.direction[i];
    }
    return out;
}

} // namespace

// Converts a pose to the planning frame and flattens its direction into the XY plane, since one
// rotary axis about planning Z cannot tilt the tool along it.
FinishPathPoint poseFromMdsPose(const CombinedMds &mds, const MdsPose &pose, std::int32_t layer)
{
    FinishPathPoint out;
    const auto p = toPlanningFrame(mds, pose.position);
    const auto d = rotateToPlanning(mds, pose.direction);
    for (int i = 0; i < 3; ++i)
        out.position[i] = p[std::size_t(i)];
    const float sq = d[0] * d[0] + d[1] * d[1];
    // A direction shorter than 0.000001 in the plane has no usable heading, so a fixed one is
    // taken instead of dividing by almost zero.
    if (sq > 1e-12f) {
        const float l = std::sqrt(sq);
        out.direction[0] = d[0] / l;
        out.direction[1] = d[1] / l;
    } else {
        out.direction[0] = 1;
        out.direction[1] = 0;
    }
    out.direction[2] = 0;
    out.retract = pose.rapid;
    out.tag = layer;
    out.marker[0] = pose.checkNeeded;
    // Cleared for source poses; simplification sets it on a pose whose incoming move needs the
    // continuous check.
    out.marker[1] = 0;
    return out;
}

const char *toolShapeName(std::int32_t kind)
{
    switch (kind) {
    case tridexel::FlatEnd:
        return "Flat End";
    case tridexel::BallEnd:
        return "Ball End";
    case tridexel::TaperedBallEnd:
        return "Tapered Ball End";
    case tridexel::TaperedFlatEnd:
        return "Tapered Flat End";
    default:
        return "Unknown";
    }
}

// Only the two ball shapes have a corner radius, half the tip diameter; the others report 0.
double shapeCornerRadius(const tridexel::CutterShape &shape)
{
    return shape.kind == tridexel::BallEnd || shape.kind == tridexel::TaperedBallEnd
               ? shape.tipDiameter / 2
               : 0.0;
}

// Thins out each layer's poses and, where a mesh is given, puts dropped poses back if the shortcut
// across them is not accepted. Layers are handled in parallel, each replacing only its own list.
void simplifyFinishLayers(std::vector<std::vector<FinishPathPoint>> &layers, const ToolBody &tool,
                          const FinishExportOptions &options, JobContext *job)
{
    if (!options.simplify)
        return;
    const MeshCollisionGeometry *mesh = options.geometry;
    detail::parallelItems(layers.size(), job, 1, [&](std::size_t li) {
        std::vector<FinishPathPoint> &poses = layers[li];
        std::vector<SimplifyPoint> points(poses.size());
        for (std::size_t i = 0; i < poses.size(); ++i) {
            for (std::size_t c = 0; c < 3; ++c) {
                points[i].position[c] = poses[i].position[c];
                points[i].direction[c] = poses[i].direction[c];
            }
            // Retract poses are marked fixed so that thinning does not treat them like cutting
            // poses.
            points[i].fixed = poses[i].retract;
        }
        const auto kept = simplifyLayerPath(points, options.chordTolerance, 0.001f).retained;
        std::vector<FinishPathPoint> out;
        out.reserve(kept.size());
        // Index of the last kept pose, where the shortcut starts.
        std::size_t f = 0;
        for (const std::uint64_t k64 : kept) {
            const std::size_t k = std::size_t(k64);
            FinishPathPoint pk = poses[k];
            // Just shortcuts that skip at least one pose need a look; neighbours keep their
            // original move. Without a mesh the thinned path is taken as it is.
            if (f + 1 < k && mesh) {
                bool accepted = false;
                if (checkPlanningPoseSweep(*mesh, tool, pathPointPose(poses[f]), pathPointPose(pk),
                                           false, options.fast ? 1 : 1024)) {
                    bool straight = true;
                    // The sweep says nothing about shape, so each skipped pose must also lie
                    // within 0.002 mm of the straight line.
                    for (std::size_t j = f; j <= k && straight; ++j)
                        straight = segmentDistance(poses[j], poses[f], pk) <= 0.002f;
                    accepted = straight;
                    if (!accepted) {
                        double scratch = 0;
                        // Second chance for a shortcut that is clear but not straight enough. If
                        // it passes, both marks are set so that the export checks this move again,
                        // continuously.
                        if (checkPathPointTransfer(*mesh, tool, poses[f], pk, 0.005, scratch,
                                                   true)) {
                            accepted = true;
                            pk.marker[0] = pk.marker[1] = 1;
                        }
                    }
                }
                // Restores the skipped poses: with f = 3 and k = 7, poses 4, 5 and 6 return and
                // the layer keeps its original path there.
                if (!accepted)
                    out.insert(out.end(), poses.begin() + std::ptrdiff_t(f + 1),
                               poses.begin() + std::ptrdiff_t(k));
            }
            out.push_back(pk);
            f = k;
        }
        poses = std::move(out);
    });
}

// Runs the whole export in memory. Settings are validated first so that bad input fails before the
// long stages; the order simplify, link, shorten, check, serialise then matters, since each stage
// works on the poses the one before it left.
FinishProgram buildClosedMdsFinishProgram(const CombinedMds &mds, float manualSafetyRadius,
                                          float feed, const ToolBody &tool,
                                          const FinishExportOptions &options, JobContext *job)
{
    validateToolBody(tool);
    const float length = float(tool.shape.overallLength);
    const float tipDiameter = float(tool.shape.tipDiameter);
    const float diameter = float(tool.shape.shankDiameter);
    if (!mds.completed)
        throw std::runtime_error(kNotCompleted);
    // Limits are tested only for features that are switched on, so unused settings may hold any
    // value.
    if (options.adaptiveLinks &&
        (!std::isfinite(options.linkMaxDistance) || options.linkMaxDistance <= 0 ||
         !std::isfinite(options.linkMaxAngle) || options.linkMaxAngle <= 0 ||
         options.linkMaxAngle > 180))
        throw std::runtime_error(kBadLinkLimits);
    if (options.dynamicSafetyRadius &&
        (!std::isfinite(options.clearance) || options.clearance <= 0))
        throw std::runtime_error(kBadClearance);
    if (options.simplify && (!std::isfinite(options.chordTolerance) ||
                             options.chordTolerance <= 0 || options.chordTolerance >= 0.01f))
        throw std::runtime_error(kBadChord);
    if (!std::isfinite(feed) || feed <= 0)
        throw std::runtime_error("Finish feed must be a finite positive number");

    std::vector<std::vector<FinishPathPoint>> layers;
    for (const MdsLayer &layer : mds.layers) {
        if (layer.poseLoop.empty())
            continue;
        std::vector<FinishPathPoint> list;
        list.reserve(layer.poseLoop.size());
        for (const MdsPose &p : layer.poseLoop)
            list.push_back(poseFromMdsPose(mds, p, layer.layerIndex));
        layers.push_back(std::move(list));
    }
    if (layers.empty())
        throw std::runtime_error(kNothingToExport);

    // Gives a stage its share of the job's progress, or null without a job. Simplifying takes 0 to
    // 0.1, linking up to 0.2, checking up to 0.9 and serialising the rest.
    auto part = [&](double from, double to) -> std::unique_ptr<JobPart> {
        return job ? std::make_unique<JobPart>(*job, from, to) : nullptr;
    };

    FinishExportStats stats;
    stats.layers = layers.size();
    stats.sourceCuttingPoses = cuttingPoses(layers);
    const auto simplifyStart = Clock::now();
    {
        const auto p = part(0.0, 0.1);
        simplifyFinishLayers(layers, tool, options, p.get());
    }
    const double simplifySeconds = seconds(simplifyStart);
    // Has to be counted before the layers are moved into the linker below.
    stats.retainedCuttingPoses = cuttingPoses(layers);

    const auto routesStart = Clock::now();
    const FinishLayerLinker linker(mds, tool, manualSafetyRadius, options, layers);
    FinishLinkStats links;
    std::vector<FinishPathPoint> list;
    {
        const auto p = part(0.1, 0.2);
        list = linker.buildExportList(std::move(layers), links, p.get());
    }
    stats.directLinks = links.directLinks;
    stats.retractLinks = links.retractLinks;

    RetractRunCounts shortened;
    if (options.geometry) {
        if (job)
            job->throwIfCancelled();
        const auto shortenStart = Clock::now();
        // Changes the list in place, so it must run before the nominal motions are built from it;
        // otherwise the checked and the written motions would differ.
        shortened = shortenRetractRuns(list, *options.geometry, tool,
                                       options.fast || options.simplify ? 0.005 : 0.009);
        qCInfo(lcFourAxisFinish,
               "Finish short retracts: direct=%llu; lowered=%llu; original fallback=%llu; "
               "wall=%.3fs",
               static_cast<unsigned long long>(shortened.direct),
               static_cast<unsigned long long>(shortened.lowered),
               static_cast<unsigned long long>(shortened.original), seconds(shortenStart));
    }
    // Without retract links there is no average to take, and the division would be by zero.
    if (links.retractLinks > 0) {
        stats.retractRadiusMin = links.radiusMin;
        stats.retractRadiusMax = links.radiusMax;
        stats.retractRadiusAverage = float(links.radiusSum / double(links.retractLinks));
    }

    std::ostringstream out;
    // Numbers must carry a decimal point and no digit grouping, whatever the system's language.
    out.imbue(std::locale::classic());
    out << "; Closed-MDS simultaneous four-axis toolpath (X axis, Z up)\n"
           "; Connection mode: safe_retract\n"
           "; XYZ = Rx(A) * (planning Z, planning X, planning Y).\n"
           "; A rotates the workpiece about +X; tool shank points +Z.\n"
           "; XYZ are tool-center positions; rotary center is Y=Z=0.\n";
    out << std::fixed << std::setprecision(3);
    const auto onOff = [](bool b) { return b ? "enabled" : "disabled"; };
    out << "; Safety-cylinder fallback radius mm: " << linker.safetyRadius()
        << (options.dynamicSafetyRadius ? " (automatic envelope)\n" : " (manual)\n");
    out << "; Dynamic safety radius: " << onOff(options.dynamicSafetyRadius)
        << "; clearance mm: " << options.clearance
        << "; assembly min/avg/max mm (before shortening): " << stats.retractRadiusMin << "/"
        << stats.retractRadiusAverage << "/" << stats.retractRadiusMax << "\n";
    out << "; Adaptive adjacent-layer direct links: " << onOff(options.adaptiveLinks)
        << "; maximum distance mm: " << options.linkMaxDistance
        << "; maximum angle deg: " << options.linkMaxAngle << "\n";
    out << "; In-layer finish G1 simplification: " << onOff(options.simplify)
        << "; chord tolerance mm: " << options.chordTolerance
        << "; retained/source cutting poses: " << stats.retainedCuttingPoses << "/"
        << stats.sourceCuttingPoses << "\n";
    out << "; Direct adjacent-layer links: " << links.directLinks
        << "; retract layer links before shortening: " << links.retractLinks << "\n";
    out << "; Reselected closed-layer entries: " << links.reselectedEntries << "\n";
    out << "; Shortened retracts: direct=" << shortened.direct << "; lowered=" << shortened.lowered
        << "; original fallback=" << shortened.original << "\n";
    const BridgeCleanupCounts &bc = mds.bridgeCleanup;
    out << "; Conservative artificial-bridge cleanup: candidates " << bc.candidates << "; accepted "
        << bc.accepted << "; skipped short " << bc.skippedShort << "; skipped clearance "
        << bc.skippedClearance << "; skipped direction " << bc.skippedDirection << "\n";
    out << "; Calibrate axis signs, rotary zero and fixture offsets before machining.\n";
    out << "; Tool length mm: " << length << "\n";
    // Machine-readable tool record. The overall length stands for stick, shoulder and flute length
    // alike, and the full taper angle is twice the half angle.
    out << ";@FNK|TOOL|number=1|id=closed_mds_fine|name=Closed MDS Fine"
        << "|type=" << toolShapeName(tool.shape.kind) << "|handlediameter=" << diameter
        << "|sticklength=" << length << "|shoulderlength=" << length << "|flutelength=" << length
        << "|diameter=" << diameter << "|tipdiameter=" << tipDiameter
        << "|cornerradius=" << shapeCornerRadius(tool.shape)
        << "|angle=" << 2 * tool.shape.taperHalfAngle << "|halfAngle=" << tool.shape.taperHalfAngle
        << "\n";
    // Millimetres, absolute positions, feed per minute. Absolute mode is what allows unchanged
    // coordinates to be left out of the blocks.
    out << "G21\nG90\nG94\nT1 M6\n";
    const double routesSeconds = seconds(routesStart);

    const MeshCollisionGeometry *mesh = options.geometry;
    NominalMotions nominal;
    std::vector<std::uint8_t> codes;
    double nominalSeconds = 0, checkSeconds = 0;
    // Without a mesh the nominal list and the codes stay empty, and the serialising loop skips its
    // checks.
    if (mesh) {
        const auto nominalStart = Clock::now();
        nominal = buildNominalMotions(list, tool, options);
        nominalSeconds = seconds(nominalStart);
        const auto checkStart = Clock::now();
        const auto p = part(0.2, 0.9);
        const FinishSweepCheckContext context{*mesh, tool, options.fast, nominal.continuous,
                                              nominal.check};
        // One code per target, read further down with the same index as the targets.
        codes = runFinishSweepChecks(nominal.targets, nominal.layers, context, p.get());
        checkSeconds = seconds(checkStart);
        if (options.fast) {
            std::uint64_t sampled = 0, reused = 0, continuous = 0;
            for (std::uint8_t c : codes) {
                sampled += c == FinishSampledClear;
                reused += c == FinishNotChecked;
                continuous += c == FinishContinuousClear;
            }
            qCInfo(lcFourAxisFinish,
                   "Finish FAST coverage: sampled=%llu; slice-reused=%llu; continuous=%llu",
                   static_cast<unsigned long long>(sampled),
                   static_cast<unsigned long long>(reused),
                   static_cast<unsigned long long>(continuous));
        }
    }

    if (!mesh)
        // Nothing below was checked against the part: say so rather than name a proof.
        out << "; Finish validation: " << (options.fast ? "FAST" : "FULL")
            << "; no mesh validation; motions not checked against the part\n";
    else if (options.fast)
        out << "; Finish validation: FAST; slice body, sampled links, continuous shortened "
               "transfers; whole-path clearance not proved\n";
    else
        out << "; Finish validation: FULL; continuous mesh sweeps\n";
    out << "; Four-axis workpiece-line tolerance: 0.01 mm; maximum block turn: 2 deg\n"
           "; Modal output: unchanged X/Y/Z/A coordinates and repeated feed are omitted\n";
    StageProgram program;
    program.addText(out.str());

    const auto serializeStart = Clock::now();
    // A fresh walker over the same list repeats the nominal walk exactly, as long as the list is
    // not changed in between.
    MotionWalker walker(tool, options);
    MachinePose last;
    std::int64_t lastKeys[4] = {0, 0, 0, 0};
    bool written = false, feedWritten = false;
    // One below the smallest int32, so the first pose's tag differs from it and a layer line is
    // written.
    std::int64_t layerTag = std::int64_t(INT32_MIN) - 1;
    // Next nominal target to be consumed.
    std::size_t b = 0;
    std::uint64_t refined = 0, lines = 0;
    // A target still to be reached: its fraction of the current move and how many times it has
    // been split.
    struct Pending
    {
        double e;
        int depth;
    };
    std::vector<Pending> stack;
    for (std::size_t k = 0; k < list.size(); ++k) {
        // Every 1024 poses is often enough for Stop and progress without slowing the loop.
        if (job && (k & 1023) == 0) {
            job->throwIfCancelled();
            job->progress(0.9 + 0.1 * double(k) / double(list.size()));
        }
        const FinishPathPoint &p = list[k];
        if (std::int64_t(p.tag) != layerTag) {
            program.addText(";@FNK|LAYER|index=" + std::to_string(p.tag) + "\n");
            layerTag = p.tag;
        }
        const int n = walker.enter(list, k);
        stack.clear();
        // Pushed backwards so they pop in travel order: n = 4 yields 0.25, 0.5, 0.75 and 1.
        for (int i = n; i >= 1; --i)
            stack.push_back({double(i) / double(n), 0});
        double eLast = 0;
        while (!stack.empty()) {
            const Pending step = stack.back();
            stack.pop_back();
            const MachinePose t = walker.target(step.e);
            const std::int64_t keys[4] = {key(t.x), key(t.y), key(t.z), key(t.a)};
            // Rounds to the position already written, so no block is needed. eLast still moves on,
            // so a later split starts from here.
            if (written && std::equal(keys, keys + 4, lastKeys)) {
                eLast = step.e;
                continue;
            }
            if (mesh) {
                bool clear = false;
                if (step.depth == 0) {
                    // A check result holds for one start and one end. The target must be the
                    // expected one, and the last written pose must be the target before it.
                    if (b >= nominal.targets.size() || !sameTarget(nominal.targets[b], t) ||
                        (written && (b == 0 || !sameTarget(nominal.targets[b - 1], last))))
                        throw std::runtime_error(kRecheckMismatch);
                    clear = codes[b] != FinishNotProved;
                    // Consumed even if the motion was not proved. Its halves have a depth above 0
                    // and are checked on the spot, ending at the same target, so the next
                    // comparison still fits.
                    ++b;
                } else if (!options.fast || p.marker[1]) {
                    // Halves have no precomputed code. The full mode and marked moves use the
                    // continuous check, other moves in fast mode the sampled one.
                    clear = isSweepClear(*mesh, tool, last, t, 1024);
                } else {
                    clear = checkSweepSampled(*mesh, tool, last, t).status == SweepSampledClear;
                }
                if (!clear) {
                    bool endCollision = false;
                    // Splitting needs a written start and a piece worth halving; the depth limit
                    // ends the search for a motion that cannot be cleared.
                    if (written && step.depth < 16 && step.e - eLast > 1e-8) {
                        // If the tool collides at the end pose itself, shorter pieces cannot help,
                        // so this goes straight to the error.
                        endCollision =
                            toolPoseCollides(*mesh, tool, planningToolPoseFromMachine(t), 0);
                        if (!endCollision) {
                            // The end goes on the stack first so that the midpoint is popped
                            // before it: with eLast at 0.25 and a target at 0.5, the next pieces
                            // end at 0.375 and 0.5.
                            stack.push_back({step.e, step.depth + 1});
                            stack.push_back({(step.e + eLast) / 2, step.depth + 1});
                            ++refined;
                            continue;
                        }
                    }
                    throw std::runtime_error(sweepFailure(p.tag, lines, p.retract != 0, t, last,
                                                          step.depth, p.marker[1] != 0,
                                                          endCollision));
                }
            }
            StageBlock block;
            block.rapid = p.retract != 0;
            block.values = {t.x, t.y, t.z, t.a};
            // The first block names all four axes; later ones just those whose rounded value
            // changed.
            for (std::size_t c = 0; c < 4; ++c)
                block.named[c] = !written || keys[c] != lastKeys[c];
            // Feed is modal, so it appears once, on the first cutting block, and rapids before
            // that do not use it up.
            if (!p.retract && !feedWritten) {
                block.feed = double(feed);
                feedWritten = true;
            }
            program.addBlock(block);
            // Kept unrounded, as the next sweep starts from it and the comparison with the nominal
            // list is exact.
            last = t;
            std::copy(keys, keys + 4, lastKeys);
            written = true;
            ++lines;
            eLast = step.e;
        }
        walker.leave();
    }
    program.addText("M30\n");
    stats.motionLines = lines;
    if (mesh) {
        // Leftover targets mean that checked motions never reached the program, so it is rejected
        // as a whole.
        if (b != nominal.targets.size())
            throw std::runtime_error(kRecheckUnconsumed);
        if (options.fast)
            qCInfo(lcFourAxisFinish,
                   "Finish FAST validation (continuous shortened transfers, sampled body): "
                   "processed %llu exported poses (including rapids), refined %llu rotary "
                   "blocks; no sampled collision detected",
                   static_cast<unsigned long long>(lines),
                   static_cast<unsigned long long>(refined));
        else
            qCInfo(lcFourAxisFinish,
                   "Finish mesh sweep validation: checked %llu exported poses (including "
                   "rapids), refined %llu rotary blocks; no detected mesh collision",
                   static_cast<unsigned long long>(lines),
                   static_cast<unsigned long long>(refined));
    }
    qCInfo(lcFourAxisFinish,
           "Finish export timing: simplify=%.3fs, routes=%.3fs, nominal_build=%.3fs, "
           "mesh_checks=%.3fs, serialize=%.3fs",
           simplifySeconds, routesSeconds, nominalSeconds, checkSeconds, seconds(serializeStart));
    if (job)
        job->progress(1.0);
    return {std::move(program), stats};
}

FinishExportStats writeClosedMdsFinishProgram(const CombinedMds &mds, const std::string &outputPath,
                                              float manualSafetyRadius, float feed,
                                              const ToolBody &tool,
                                              const FinishExportOptions &options, JobContext *job)
{
    // The program is complete before the output path is touched, so a failed check leaves an
    // existing file as it was.
    const FinishProgram program =
        buildClosedMdsFinishProgram(mds, manualSafetyRadius, feed, tool, options, job);
    const std::filesystem::path path(outputPath);
    std::error_code ec;
    // A bare file name has no directory to create.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    if (ec)
        throw std::runtime_error(std::string(kCannotWrite) + outputPath);
    if (!writeFileWhole(QString::fromStdString(outputPath),
                        QByteArray::fromStdString(program.text()), nullptr, kOwnerOnly))
        throw std::runtime_error(std::string(kWriteFailed) + outputPath);
    return program.stats;
}

} // namespace fouraxis
