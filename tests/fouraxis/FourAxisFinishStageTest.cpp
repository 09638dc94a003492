#include "CombinedProgramChecks.h"
#include "FclReference.h"
#include "FourAxisFixtures.h"

#include <fouraxis/collision/MeshCollisionGeometry.h>
#include <fouraxis/collision/ToolBody.h>
#include <fouraxis/job/internal/FinishStage.h>
#include <fouraxis/job/FourAxisJob.h>
#include <fouraxis/job/StageRecords.h>

#include <gcode/reader/GcodeMotionParser.h>
#include <platform/Job.h>

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <iostream>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>

namespace finishstage_cases {

using namespace fouraxis;

constexpr char kScrew[] = "/usr/share/opencascade/data/step/screw.step";
// The finish tool may touch the part: the audit asks with it this much thinner all round.
constexpr double kTouchMargin = 0.02;

const std::vector<MeshTriangle> *part()
{
    static const auto triangles = fouraxistest::packagedPart(kScrew);
    return triangles ? &*triangles : nullptr;
}

// Roughing with a 3 mm flat tool, finishing with a tapered ball, coarse spacings.
FourAxisJob finishJob(const std::vector<MeshTriangle> &triangles)
{
    FourAxisJob job;
    for (const MeshTriangle &t : triangles)
        for (const auto &c : t.corners)
            job.vertices.push_back(c);
    job.middleEnabled = false;
    job.roughDiameter = 3.0f;
    job.middleDiameter = 3.0f;
    job.layerHeight = 1.0f;
    job.roughStep = 1.5f;
    job.allowance = 0.3f;
    job.finishShape = 2;
    job.finishTipDiameter = 1.0f;
    job.finishShankDiameter = 4.0f;
    job.finishIncludedAngle = 20.0f;
    job.samplingSpacing = 1.0f;
    job.stickOut = {30.0f, 30.0f, 30.0f};
    job.spindleSpeeds = {12000, 10000, 9000};
    return job;
}

const FourAxisJobResult *finishResult()
{
    static std::optional<FourAxisJobResult> result;
    if (!result && part()) {
        const auto start = std::chrono::steady_clock::now();
        result = runFourAxisPipeline(finishJob(*part()));
        std::cerr << "finish job seconds: "
                  << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                  << "\n";
    }
    return result ? &*result : nullptr;
}

// The planning frame the program's transform line stands for: its inverse.
PlanningTransform frameOfProgram(const std::string &program)
{
    const std::string first = program.substr(0, program.find('\n'));
    std::array<float, 16> c{};
    std::istringstream fields(first.substr(first.find('|', 6) + 1));
    std::string field;
    for (int n = 0; std::getline(fields, field, '|') && n < 16; ++n)
        c[std::size_t(n)] = std::stof(field.substr(4));
    PlanningTransform frame{};
    for (int i = 0; i < 3; ++i) {
        frame[std::size_t(3 * i + 0)] = c[std::size_t(4 + i)];
        frame[std::size_t(3 * i + 1)] = c[std::size_t(8 + i)];
        frame[std::size_t(3 * i + 2)] = c[std::size_t(0 + i)];
    }
    for (int i = 0; i < 3; ++i) {
        double t = 0;
        for (int j = 0; j < 3; ++j)
            t += double(frame[std::size_t(3 * j + i)]) * c[std::size_t(12 + j)];
        frame[std::size_t(9 + i)] = float(-t);
    }
    return frame;
}

ToolBody finishTool(const FourAxisJob &job)
{
    return makeToolShape(job.finishShape, job.finishTipDiameter, job.finishShankDiameter,
                         job.stickOut[2], job.finishIncludedAngle);
}

TEST(FourAxisFinishStage, EmptySlicesFailAtOnce)
{
    FinishParams params;
    params.finishTool = makeToolShape(2, 1.0, 4.0, 30.0, 20.0);
    try {
        runFourAxisFinishStage(SliceSet{}, {}, params, identityPlanningTransform(), 0.1f, 150.0f);
        ADD_FAILURE() << "empty slices planned";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "精加工切片为空");
    }
}

TEST(FourAxisFinishStage, TheJobCombinesRoughingAndFinishingBlocks)
{
    const FourAxisJobResult *r = finishResult();
    ASSERT_NE(r, nullptr) << "missing " << kScrew;
    const std::string &program = r->program;
    const std::size_t rough = program.find("ROUGHING"), finish = program.find("FINISHING");
    ASSERT_NE(rough, std::string::npos);
    ASSERT_NE(finish, std::string::npos);
    EXPECT_LT(rough, finish);
    EXPECT_EQ(program.find("REST_MILLING"), std::string::npos);
    EXPECT_NE(program.find("\nT1 M6\n"), std::string::npos);
    EXPECT_NE(program.find("\nT3 M6\n", finish), std::string::npos);
    EXPECT_NE(program.find("S9000 M3", finish), std::string::npos);
    EXPECT_EQ(fouraxistest::spindleProblems(program), std::vector<std::string>{});
    // Whole-turn shifts between the blocks, no turn of A over half a turn within one.
    const std::vector<fouraxistest::RotaryTrace> sources{
        fouraxistest::traceRotaryWords(r->stagePrograms[0]),
        fouraxistest::traceRotaryWords(r->stagePrograms[2])};
    EXPECT_EQ(fouraxistest::rotaryProblems(fouraxistest::traceRotaryWords(program), sources),
              std::vector<std::string>{});
    EXPECT_FALSE(r->stagePrograms[2].empty());
    // The finish program claims its proof against the mesh.
    EXPECT_EQ(r->stagePrograms[2].find("no mesh validation"), std::string::npos);
    std::size_t finishCuts = 0;
    for (const PreviewSegment &s : r->previewSegments)
        finishCuts += s.toolNumber == 3 && !s.rapid;
    EXPECT_GT(finishCuts, 100u);
}

// The finish block, inverted to planning poses and sampled every 0.05 mm and 0.5 degrees,
// never touches the part by FCL's answer with the tapered tool to its whole length; the same
// block pushed 0.3 mm towards the axis does.
TEST(FourAxisFinishStage, TheFinishBlockPassesTheGougeAuditThatCanFail)
{
    const FourAxisJobResult *r = finishResult();
    ASSERT_NE(r, nullptr) << "missing " << kScrew;
    const MeshCollisionGeometry geometry =
        buildMeshCollisionGeometry(*part(), frameOfProgram(r->program));
    const fouraxistest::FclReference fcl(geometry);
    const std::map<std::int32_t, ToolBody> tools{{3, finishTool(finishJob(*part()))}};
    const fouraxistest::ProgramAudit audit = fouraxistest::auditProgramWithFcl(
        r->program, fcl, tools, r->safeRadius, 3, kTouchMargin);
    EXPECT_GT(audit.samples, 1000);
    EXPECT_GT(audit.nearPart, 1000);
    EXPECT_EQ(audit.contacts, 0);

    // The finish block's first feed moves with their Z words 0.3 mm lower: the tip goes into
    // the part.
    std::string pushed = r->program.substr(0, r->program.find("FINISHING"));
    std::istringstream rest(r->program.substr(pushed.size()));
    const std::regex zWord("Z(-?[0-9.]+)");
    int kept = 0;
    for (std::string line; std::getline(rest, line) && kept < 400; ++kept) {
        std::smatch m;
        if (line.rfind("G1 ", 0) == 0 && std::regex_search(line, m, zWord))
            line = m.prefix().str() + "Z" + std::to_string(std::stod(m[1]) - 0.3) +
                   m.suffix().str();
        pushed += line + "\n";
    }
    EXPECT_TRUE(fouraxistest::programTouchesByFcl(pushed, fcl, tools, 3, kTouchMargin));
}

} // namespace finishstage_cases

namespace finishstage_cases {

// Stops the work once its progress has passed a mark, as the Stop button does mid-way.
class StopAfter : public JobContext
{
public:
    explicit StopAfter(double mark) : m_mark(mark) {}
    // Every worker asks while the reporting one may set it.
    bool cancelled() const override { return m_stopped.load(); }
    void progress(double fraction, const QString & = QString()) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_seen = std::max(m_seen, fraction);
        if (fraction > m_mark)
            m_stopped = true;
    }
    double seen() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

private:
    const double m_mark;
    mutable std::mutex m_mutex;
    double m_seen = 0;
    std::atomic<bool> m_stopped{false};
};

TEST(FourAxisFinishStage, StopEndsThePlanningMidWay)
{
    ASSERT_NE(part(), nullptr) << "missing " << kScrew;
    const FourAxisJob job = finishJob(*part());
    const SliceSet slices = sliceMeshAlongAxis(*part(), {1, 0, 0}, job.samplingSpacing, 1e-5f);
    FinishParams params;
    params.finishTool = finishTool(job).shape;
    params.samplingSpacing = params.atomicSpacing = job.samplingSpacing;
    StopAfter stop(0.2);
    EXPECT_THROW(runFourAxisFinishStage(slices, *part(), params,
                                        fouraxistest::axisAlongMeshX(*part()), 0.1f, 150.0f,
                                        &stop),
                 JobCancelled);
    EXPECT_GT(stop.seen(), 0.2);
    EXPECT_LT(stop.seen(), 1.0);
}

// Everything but the timing lines, which differ from run to run.
std::string withoutRunLines(const std::string &program)
{
    std::string out;
    std::istringstream in(program);
    for (std::string line; std::getline(in, line);)
        if (line.find("seconds") == std::string::npos && line.find("OpenMP") == std::string::npos)
            out += line + "\n";
    return out;
}

TEST(FourAxisFinishStage, OneAndEightThreadsWriteTheSameProgram)
{
    const FourAxisJobResult *r = finishResult();
    ASSERT_NE(r, nullptr) << "missing " << kScrew;
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    const std::string one = runFourAxisPipeline(finishJob(*part())).program;
    omp_set_num_threads(8);
    const std::string eight = runFourAxisPipeline(finishJob(*part())).program;
    omp_set_num_threads(threads);
    EXPECT_EQ(withoutRunLines(one), withoutRunLines(eight));
    EXPECT_EQ(withoutRunLines(one), withoutRunLines(r->program));
}

// The untapered road (safe-contour detours, bridge clean-up) ends in a finish block proven
// against the mesh as well, for flat and ball tools alike.
class UntaperedFinish : public ::testing::TestWithParam<std::int32_t>
{
};

TEST_P(UntaperedFinish, WritesAFinishingBlockCheckedAgainstTheMesh)
{
    ASSERT_NE(part(), nullptr) << "missing " << kScrew;
    FourAxisJob job = finishJob(*part());
    job.roughEnabled = false;
    job.finishShape = GetParam();
    job.finishTipDiameter = 2.0f;
    job.finishShankDiameter = 2.0f;
    job.finishIncludedAngle = 0.0f;
    const FourAxisJobResult r = runFourAxisPipeline(job);
    EXPECT_EQ(r.program.find("ROUGHING"), std::string::npos);
    ASSERT_NE(r.program.find("FINISHING"), std::string::npos);
    EXPECT_EQ(r.stagePrograms[2].find("no mesh validation"), std::string::npos);
    EXPECT_EQ(fouraxistest::spindleProblems(r.program), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Tools, UntaperedFinish, ::testing::Values(0, 1));

} // namespace finishstage_cases

namespace finishstage_cases {

// A tapered flat end is planned as a tapered ball for the collision tests but written as
// itself: the finishing block's tool record names it, renumbered to the finish tool.
TEST(FourAxisFinishStage, ATaperedFlatEndKeepsItsShapeInTheProgram)
{
    ASSERT_NE(part(), nullptr) << "missing " << kScrew;
    FourAxisJob job = finishJob(*part());
    job.roughEnabled = false;
    job.finishShape = 3;
    const FourAxisJobResult r = runFourAxisPipeline(job);
    const std::string &program = r.program;
    const std::size_t finish = program.find("FINISHING");
    ASSERT_NE(finish, std::string::npos);
    const std::size_t record = program.find(";@FNK|TOOL|number=3|", finish);
    ASSERT_NE(record, std::string::npos);
    const std::string line = program.substr(record, program.find('\n', record) - record);
    EXPECT_NE(line.find("|type=Tapered Flat End|"), std::string::npos) << line;
    EXPECT_NE(line.find("|angle=20.000|"), std::string::npos) << line;
}

} // namespace finishstage_cases

namespace finishstage_cases {

// Two bars side by side along the rotary axis, 8 mm apart: every slice holds two islands,
// which the finish stage bridges into one boundary.
std::vector<MeshTriangle> twoBars()
{
    std::vector<MeshTriangle> out;
    const double loA[3] = {0, 4, -2}, hiA[3] = {20, 8, 2};
    const double loB[3] = {0, -8, -2}, hiB[3] = {20, -4, 2};
    fouraxistest::addBox(out, loA, hiA);
    fouraxistest::addBox(out, loB, hiB);
    return out;
}

// The counts of the program's bridge clean-up line.
std::pair<long, long> bridgeCleanup(const std::string &program)
{
    const std::string key = "; Conservative artificial-bridge cleanup: candidates ";
    const std::size_t at = program.find(key);
    if (at == std::string::npos)
        return {-1, -1};
    const char *p = program.c_str() + at + key.size();
    char *end = nullptr;
    const long candidates = std::strtol(p, &end, 10);
    const std::size_t accepted = program.find("accepted ", at);
    return {candidates, accepted == std::string::npos
                            ? -1
                            : std::strtol(program.c_str() + accepted + 9, nullptr, 10)};
}

// A tapered finish cuts the material standing in the gaps its bridges closed too, the tool
// kept clear with its shank's radius; the block still passes the gouge audit.
TEST(FourAxisFinishStage, ATaperedToolCleansUpTheBridgesToo)
{
    const std::vector<MeshTriangle> bars = twoBars();
    FourAxisJob job = finishJob(bars);
    job.stockRadius = 12.0f;
    const FourAxisJobResult r = runFourAxisPipeline(job);
    const auto [candidates, accepted] = bridgeCleanup(r.stagePrograms[2]);
    EXPECT_GT(candidates, 0) << "no bridge between the bars";
    EXPECT_GT(accepted, 0) << "the gaps were left standing";

    const MeshCollisionGeometry geometry =
        buildMeshCollisionGeometry(bars, frameOfProgram(r.program));
    const fouraxistest::FclReference fcl(geometry);
    const std::map<std::int32_t, ToolBody> tools{{3, finishTool(job)}};
    const fouraxistest::ProgramAudit audit =
        fouraxistest::auditProgramWithFcl(r.program, fcl, tools, r.safeRadius, 3, kTouchMargin);
    EXPECT_GT(audit.samples, 1000);
    EXPECT_EQ(audit.contacts, 0);
}

} // namespace finishstage_cases

namespace finishstage_cases {

// A prism 1.2 mm long of five lobes round the rotary axis, r = 12 + 1.5 cos 5a, of `facets`
// faces, capped: its sections hold two points a facet (one on an edge, one on a diagonal)
// and are convex over the lobes, concave between them.
struct LobedPrism
{
    static constexpr double kLength = 1.2;
    int facets = 0;
    double radius(double a) const { return 12.0 + 1.5 * std::cos(5.0 * a); }
    std::array<double, 2> corner(int k) const
    {
        const double a = 2.0 * kPi * k / facets;
        return {radius(a) * std::cos(a), radius(a) * std::sin(a)};
    }
    std::vector<std::array<float, 3>> vertices() const
    {
        std::vector<std::array<float, 3>> out;
        const auto at = [&](int k, double x) {
            const std::array<double, 2> c = corner(k);
            return std::array<float, 3>{float(x), float(c[0]), float(c[1])};
        };
        for (int k = 0; k < facets; ++k) {
            const auto a0 = at(k, 0), a1 = at(k + 1, 0), b0 = at(k, kLength),
                       b1 = at(k + 1, kLength);
            out.insert(out.end(), {a0, b0, b1, a0, b1, a1});
            out.insert(out.end(), {{0.0f, 0.0f, 0.0f}, a1, a0});
            out.insert(out.end(), {{float(kLength), 0.0f, 0.0f}, b0, b1});
        }
        return out;
    }
    // Signed distance of a point of a section plane from the section: below 0 inside.
    double distance(double y, double z) const
    {
        double best = std::numeric_limits<double>::infinity();
        bool inside = false;
        for (int k = 0; k < facets; ++k) {
            const std::array<double, 2> p = corner(k), q = corner(k + 1);
            const double dx = q[0] - p[0], dy = q[1] - p[1];
            const double t =
                std::clamp(((y - p[0]) * dx + (z - p[1]) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            best = std::min(best, std::hypot(y - p[0] - t * dx, z - p[1] - t * dy));
            if ((p[1] > z) != (q[1] > z) && y < p[0] + (z - p[1]) * dx / dy)
                inside = !inside;
        }
        return inside ? -best : best;
    }
    static constexpr double kPi = 3.14159265358979323846;
};

// The finish tool's ball centres along a finish program planned in `frame`, in model
// coordinates, each with how far the ball stands off the part: at every written pose, or at
// the middle of every feed move between two poses near the part.
struct BallPlace
{
    double x = 0, angle = 0, clearance = 0;
};

std::vector<BallPlace> ballPlaces(const std::string &program, const PlanningTransform &frame,
                                  const LobedPrism &part, double ballRadius, bool midMoves)
{
    // The stage's program with the spindle start the job puts after its tool change.
    std::string headed = program;
    const std::size_t change = headed.find("T1 M6\n");
    if (change != std::string::npos)
        headed.insert(change + 6, "S12000 M3\n");
    GcodeMotionParser parser;
    std::istringstream in(headed);
    parser.parseProgram(in);
    const auto place = [&](double x, double y, double z, double a) {
        const PlanningToolPose pose = fouraxistest::planningPoseOfMachine(x, y, z, a);
        double planning[3], model[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i)
            planning[i] = pose.tip[i] + ballRadius * pose.axis[i] - frame[std::size_t(9 + i)];
        // The frame's linear part is a rotation: its transpose takes planning to model.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                model[r] += double(frame[std::size_t(3 * r + c)]) * planning[c];
        return BallPlace{model[0], std::atan2(model[2], model[1]),
                         part.distance(model[1], model[2]) - ballRadius};
    };
    std::vector<BallPlace> out;
    const GcodePathPoint *previous = nullptr;
    for (const GcodePathPoint &p : parser.points) {
        if (p.tool == 1 && p.cutting > 0) {
            const BallPlace end = place(p.x, p.y, p.z, p.a);
            if (!midMoves)
                out.push_back(end);
            else if (previous && previous->tool == 1 && end.clearance < 0.05)
                out.push_back(place((p.x + previous->x) / 2, (p.y + previous->y) / 2,
                                    (p.z + previous->z) / 2, (p.a + previous->a) / 2));
        }
        previous = &p;
    }
    return out;
}

// The finish thins fine sections before it plans on them. On a part of 2400-point sections
// its program is much shorter than the one on every point, and where that one cuts, each
// pose of the thinned program stands off the part by no less and by no more than the moves'
// chord tolerance more; no move goes into the part by more than the contact tolerance the
// moves are proven to.
TEST(FourAxisFinishStage, ThinnedSectionsCutNoNearerThanEveryPoint)
{
    const LobedPrism part{1200};
    std::vector<MeshTriangle> triangles;
    const std::vector<std::array<float, 3>> corners = part.vertices();
    for (std::size_t t = 0; t + 2 < corners.size(); t += 3)
        triangles.push_back({{corners[t], corners[t + 1], corners[t + 2]}});
    FinishParams params;
    params.finishTool = makeToolShape(2, 0.2, 3.175, 200.0, 30.0);
    const SliceSet slices = sliceMeshAlongAxis(triangles, {1, 0, 0}, params.samplingSpacing, 1e-5f);
    const PlanningTransform frame = fouraxistest::axisAlongMeshX(triangles);
    const FinishStageResult fast =
        runFourAxisFinishStage(slices, triangles, params, frame, 0.1f, 150.0f);
    params.thinSections = false;
    const FinishStageResult plain =
        runFourAxisFinishStage(slices, triangles, params, frame, 0.1f, 150.0f);
    const double ball = params.finishTool.tipDiameter * 0.5;
    const std::string fastText = fast.program.text(), plainText = plain.program.text();

    // Plain poses on each plane, by angle.
    std::map<long, std::vector<std::pair<double, double>>> plainByPlane;
    double plainLeast = std::numeric_limits<double>::infinity();
    const std::vector<BallPlace> plainPoses = ballPlaces(plainText, frame, part, ball, false);
    for (const BallPlace &p : plainPoses)
        plainByPlane[std::lround(p.x * 1000)].push_back({p.angle, p.clearance});
    for (auto &[plane, places] : plainByPlane)
        std::sort(places.begin(), places.end());
    for (const BallPlace &p : ballPlaces(plainText, frame, part, ball, true))
        plainLeast = std::min(plainLeast, p.clearance);
    const std::vector<BallPlace> poses = ballPlaces(fastText, frame, part, ball, false);
    ASSERT_FALSE(poses.empty());
    EXPECT_LT(2 * poses.size(), plainPoses.size())
        << "the sections were not thinned";

    // Output rounding: coordinates are written to 0.00001 mm. Moves are proven clear to the
    // contact tolerance.
    constexpr double kRounding = 2e-5, kContact = 1e-4;
    double nearer = -1, farther = -1;
    std::size_t compared = 0;
    for (const BallPlace &p : poses) {
        const auto plane = plainByPlane.find(std::lround(p.x * 1000));
        ASSERT_NE(plane, plainByPlane.end()) << "a pose off the plain program's planes at " << p.x;
        const auto &places = plane->second;
        auto next = std::lower_bound(places.begin(), places.end(), std::make_pair(p.angle, -1e9));
        if (next == places.end())
            next = places.begin();
        const auto before = next == places.begin() ? places.end() - 1 : next - 1;
        // The nearer neighbour by angle; the plain poses lie 0.02 mm apart or less.
        const auto &q =
            std::fabs(next->first - p.angle) < std::fabs(before->first - p.angle) ? *next : *before;
        if (q.second > 0.01 || p.clearance > 0.01)
            continue; // links and retracts: the plain program does not cut there
        ++compared;
        nearer = std::max(nearer, q.second - p.clearance);
        farther = std::max(farther, p.clearance - q.second);
    }
    EXPECT_GT(compared, poses.size() / 2);
    EXPECT_LE(nearer, kRounding) << "a thinned pose stands nearer the part than the plain one";
    EXPECT_LE(farther, 0.004 + kRounding) << "a thinned pose leaves more than the tolerance";

    double fastLeast = std::numeric_limits<double>::infinity();
    for (const BallPlace &p : ballPlaces(fastText, frame, part, ball, true))
        fastLeast = std::min(fastLeast, p.clearance);
    EXPECT_GE(plainLeast, -kContact - kRounding);
    EXPECT_GE(fastLeast, -kContact - kRounding) << "a thinned move goes into the part";
    std::cerr << "thinned poses " << poses.size() << "; pose clearance: at most " << nearer
              << " nearer, " << farther << " farther; least along moves: thinned " << fastLeast
              << ", plain " << plainLeast << "\n";
}

} // namespace finishstage_cases
