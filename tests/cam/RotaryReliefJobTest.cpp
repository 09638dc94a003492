// The rotary relief as a headless job over plain values: which tools get a knife, the time
// estimate, the toolpath of a pass list, a bar carved by a roughing and a finishing tool, the
// refusals, and Stop between and inside the steps.

#include <cam/RotaryReliefGenerator.h>

#include <platform/Job.h>
#include <platform/StoppableWork.h>
#include <toolpath/heightmap/FBVH.h>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace toolpath {
namespace {

PathGenParams toolRequest(std::int32_t type, float radius)
{
    PathGenParams p;
    p.toolType = type;
    p.toolRadius = radius;
    p.tipRadius = 0.0f;
    p.toolHalfAngle = 30.0f;
    p.stepOver = 50.0;
    p.stepDown = 1.0f;
    p.feedRate = 600.0f;
    p.plungeFeedRate = 300.0f;
    p.maxFeedRate = 3000.0;
    p.safeZ = 12.0f;
    p.startZ = 8.0f;
    return p;
}

// A square bar of the half width and length along the axis from x = 0, as an indexed mesh.
MeshData barMesh(float half, float length)
{
    const glm::vec3 a(0, -half, -half), b(length, half, half);
    MeshData m;
    m.positions = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                   {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}};
    m.indices = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
    return m;
}

Box3 boxOf(const MeshData &m, const glm::mat4 &world)
{
    Box3 box;
    for (const glm::vec3 &p : m.positions)
        box.expandByPoint(glm::vec3(world * glm::vec4(p, 1.0f)));
    return box;
}

// The bar under a frame turned and moved off the origin, the part given in world terms.
cam::RotaryReliefInput barInput(float half, float length)
{
    cam::RotaryReliefInput in;
    in.primary = toolRequest(kFlatEndToolType, 0.5f);
    in.hasNode = true;
    in.nodeWorld = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(5, -3, 2)),
                               glm::radians(40.0f), glm::vec3(0, 0, 1));
    cam::RotaryPartPiece piece;
    piece.mesh = barMesh(half, length);
    piece.world = in.nodeWorld;
    in.carvedBoxes.push_back(boxOf(piece.mesh, piece.world));
    in.part.push_back(std::move(piece));
    return in;
}

// Progress seen, and Stop once a number of progress reports has come.
class CountingJob : public JobContext
{
public:
    explicit CountingJob(int stopAfter = -1) : stopAfter(stopAfter) {}
    bool cancelled() const override { return stopAfter >= 0 && int(fractions.size()) >= stopAfter; }
    void progress(double fraction, const QString &) override { fractions.push_back(fraction); }
    int stopAfter;
    std::vector<double> fractions;
};

// Step-over from the effective diameter, and which tools get a knife and which are refused.
TEST(RotaryReliefTools, StepOverAndKnifeProfilePerToolType)
{
    PathGenParams engraving = toolRequest(3, 1.0f);
    engraving.tipRadius = 0.1f;
    EXPECT_FLOAT_EQ(rotaryStepOver(engraving), 0.1f);
    EXPECT_FLOAT_EQ(rotaryStepOver(toolRequest(1, 2.0f)), 2.0f);

    struct Case
    {
        std::int32_t type;
        float tip;
        float corner;
        float halfAngle;
        bool accepted;
        std::int32_t profile;
        bool bullNose;
    };
    const Case cases[] = {
        {0, 0.0f, 0.0f, 0.0f, true, fbvh::BallEnd, false},
        {1, 0.0f, 0.0f, 0.0f, true, fbvh::FlatEnd, false},
        {2, 0.0f, 0.0f, 30.0f, true, fbvh::ConeWithFlatTip, false},
        {2, 0.0f, 0.0f, 0.0f, false, 0, false}, // no cone without an angle
        {3, 0.1f, 0.0f, 15.0f, true, fbvh::ConeWithFlatTip, false},
        {3, 2.0f, 0.0f, 15.0f, false, 0, false}, // tip wider than the tool
        {4, 0.0f, 0.5f, 0.0f, true, 0, true},
        {4, 0.0f, 3.0f, 0.0f, false, 0, true},   // corner past the radius
        {5, 0.0f, 0.0f, 59.0f, false, 0, false}, // drill
        {6, 0.0f, 0.0f, 30.0f, false, 0, false}, // thread
        {7, 0.0f, 0.25f, 5.0f, true, fbvh::TaperedBallEnd, false},
        {9, 0.0f, 0.0f, 0.0f, false, 0, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.type);
        PathGenParams p = toolRequest(k.type, 1.0f);
        p.tipRadius = k.tip;
        p.cornerRadius = k.corner;
        p.toolHalfAngle = k.halfAngle;
        RotaryKnife knife;
        std::string reason;
        ASSERT_EQ(rotaryKnifeOf(p, 0.25f, knife, reason), k.accepted) << reason;
        if (!k.accepted) {
            EXPECT_FALSE(reason.empty());
            continue;
        }
        EXPECT_FLOAT_EQ(knife.width, 2.5f) << "the side allowance widens every side";
        EXPECT_EQ(knife.bullNose, k.bullNose);
        if (!k.bullNose) {
            EXPECT_EQ(knife.profile, k.profile);
        }
    }
    RotaryKnife knife;
    std::string reason;
    EXPECT_FALSE(rotaryKnifeOf(toolRequest(1, 0.0f), 0.0f, knife, reason));
    EXPECT_FALSE(rotaryKnifeOf(toolRequest(1, 80.0f), 0.0f, knife, reason));
    EXPECT_FALSE(rotaryKnifeOf(toolRequest(1, std::nanf("")), 0.0f, knife, reason));
}

// The toolpath of a hand-made pass list: a link into a fresh pass written six times, one into a
// point that is not exactly 0 twice, both rapid; the channels follow every point, a missing
// entry reading 0; one point gives nothing.
TEST(RotaryPassToolpath, LinksAreWrittenAsTheExportReadsThem)
{
    const std::vector<glm::vec4> points{
        {0, 0, 5, 0}, {1, 0, 5, 1}, {2, 0, 5, 0}, {3, 0, 5, 1}, {4, 0, 5, 0.3f}};
    const Toolpath path =
        rotaryPassToolpath(points, {10, 11, 12, 13, 14}, {0, 1, 0, 1}, {1, 1, 0.3, 1, 1});
    ASSERT_EQ(path.size(), 2u + 6u + 2u + 2u);
    EXPECT_TRUE(path.consistent());
    EXPECT_EQ(path.aAngles,
              (std::vector<std::int32_t>{10, 11, 11, 11, 11, 12, 12, 12, 12, 13, 13, 14}));
    EXPECT_EQ(path.negativeRadius,
              (std::vector<std::int32_t>{0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 0}));
    EXPECT_EQ(path.feedFactors,
              (std::vector<double>{1, 1, 1, 1, 1, 0.3, 0.3, 0.3, 0.3, 1, 1, 1}));
    const std::vector<MoveKind> kinds{MoveKind::Cut,   MoveKind::Cut,   MoveKind::Rapid,
                                      MoveKind::Rapid, MoveKind::Rapid, MoveKind::Rapid,
                                      MoveKind::Rapid, MoveKind::Rapid, MoveKind::Cut,
                                      MoveKind::Cut,   MoveKind::Rapid, MoveKind::Rapid};
    EXPECT_EQ(path.kinds, kinds);
    EXPECT_EQ(path.positions[5], glm::vec3(2, 0, 5));
    EXPECT_TRUE(rotaryPassToolpath({{0, 0, 5, 0}}, {0}, {0}, {1}).empty());
}

// The estimate as a table: seconds of each case against the hand sum, the axis never making
// it infinite.
TEST(RotaryProcessingTime, EstimatesOfPassLists)
{
    constexpr double k = 30.0 * 1.0472; // mm/min per mm of radius
    struct Case
    {
        const char *name;
        std::vector<glm::vec4> points;
        float feed, plunge;
        double rapid;
        bool startPosition;
        double seconds;
    };
    // Far from the axis (radius 1000): the linear rates hold.
    const float r = 1000.0f;
    const Case cases[] = {
        {"one point", {{0, 0, r, 0}}, 600, 300, 3000, false, 0.0},
        {"two points",
         {{0, 0, r, 0}, {0, 3, r, 1}},
         600,
         300,
         3000,
         false,
         std::abs(8.0 - 12.0) / 3000 * 60 + std::abs(r - 8.0) / 300 * 60 + 3.0 / 600 * 60},
        {"start position",
         {{3, 4, r, 0}, {3, 4, r + 6, 1}},
         600,
         300,
         3000,
         true,
         5.0 / 3000 * 60 + 4.0 / 3000 * 60 + (r - 8.0) / 300 * 60 + 6.0 / 600 * 60},
        {"through the axis",
         {{0, 0, 1, 0}, {0, 0, -1, 0}, {0, 0, -3, 1}},
         600,
         300,
         3000,
         false,
         -1.0},
        {"zero rates", {{0, 0, 5, 0}, {0, 0, 6, 0}, {0, 0, 7, 1}}, 0, 0, 0, false, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathGenParams p;
        p.feedRate = c.feed;
        p.plungeFeedRate = c.plunge;
        p.maxFeedRate = c.rapid;
        p.enableStartPosition = c.startPosition;
        p.startX = 0.0f;
        p.startY = 0.0f;
        p.safeZ = 12.0f;
        p.startZ = 8.0f;
        p.stepDown = 1.0f;
        const double t = estimateRotaryProcessingTime(c.points, p);
        EXPECT_TRUE(std::isfinite(t));
        if (c.seconds >= 0.0) {
            EXPECT_NEAR(t, c.seconds, 1e-9 * std::max(1.0, c.seconds));
        }
    }

    // A pass, a link (w 1 then 0) and a last pass.
    PathGenParams p;
    p.feedRate = 600;
    p.plungeFeedRate = 300;
    p.maxFeedRate = 3000;
    p.safeZ = 12;
    p.startZ = 8;
    p.stepDown = 1;
    const std::vector<glm::vec4> link{
        {0, 0, r, 0}, {6, 0, r, 0}, {6, 0, r, 1}, {6, 8, r, 0}, {6, 8, r + 2, 1}};
    const double expected = 4.0 / 3000 * 60 + (r - 8.0) / 300 * 60 +  // approach
                            (6.0 + 0.0) / 600 * 60 +                  // pass, charged at its end
                            (r - 8.0) / 3000 * 60 + 8.0 / 3000 * 60 + // up and across
                            std::abs(r + 2.0 - 8.0) / 600 * 60 + 2.0 / 300 * 60 + // down
                            2.0 / 600 * 60;                                       // the last pass
    EXPECT_NEAR(estimateRotaryProcessingTime(link, p), expected, 1e-9 * expected);

    // Near the axis the turn limits every rate: radius 2 gives 62.8 mm/min.
    const std::vector<glm::vec4> slow{{0, 0, 2, 0}, {5, 0, 2, 1}};
    const double s = 2.0 * k;
    EXPECT_NEAR(estimateRotaryProcessingTime(slow, p), 4.0 / s * 60 + 6.0 / s * 60 + 5.0 / s * 60,
                1e-9);
    // On the axis itself the turn sets no limit: the linear rates, finite.
    const std::vector<glm::vec4> axis{{0, 0, 0, 0}, {5, 0, 0, 1}};
    EXPECT_NEAR(estimateRotaryProcessingTime(axis, p),
                4.0 / 3000 * 60 + 8.0 / 300 * 60 + 5.0 / 600 * 60, 1e-9);
}

// A roughing and a finishing tool over the bar under a turned frame: one toolpath per tool
// under its place, every channel one entry per point, the cuts within the carved box; progress
// rises to the whole; the time is that of the last tool's passes. The bar given unindexed
// carves the same.
TEST(RotaryReliefJob, RoughingAndFinishingToolsCarveTheBar)
{
    cam::RotaryReliefInput in = barInput(3.0f, 6.0f);
    PathGenParams finish = toolRequest(kBallNoseToolType, 0.4f);
    finish.finishing = true;
    in.furtherTools = {finish};
    CountingJob job;
    const cam::OperationResult made = cam::generateRotaryRelief(in, job);
    ASSERT_EQ(made.code, kGenerationDone) << made.refusal;
    ASSERT_EQ(made.passes.size(), 2u);
    for (const auto &[layer, paths] : made.passes) {
        SCOPED_TRACE(layer);
        ASSERT_EQ(paths.size(), 1u);
        const Toolpath &t = *paths.front();
        EXPECT_GT(t.size(), 100u);
        EXPECT_TRUE(t.consistent());
        EXPECT_EQ(t.aAngles.size(), t.size());
        EXPECT_EQ(t.feedFactors.size(), t.size());
        float lo = 1e9f, hi = -1e9f, reach = 0.0f;
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (t.kinds[i] != MoveKind::Cut)
                continue;
            const glm::vec3 &p = t.positions[i];
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
            reach = std::max(reach, std::hypot(p.y, p.z));
        }
        // Within the carved box in the frame (the box of the world box, so wider than the
        // turned bar) and a tool radius.
        const Box3 area = transformedBox(in.carvedBoxes.front(), glm::inverse(in.nodeWorld));
        float corner = 0.0f;
        for (float y : {area.min.y, area.max.y})
            for (float z : {area.min.z, area.max.z})
                corner = std::max(corner, std::hypot(y, z));
        EXPECT_GE(lo, area.min.x - 0.5f);
        EXPECT_LE(hi, area.max.x + 0.5f);
        EXPECT_LE(reach, corner + 0.5f);
        EXPECT_GT(reach, 3.0f) << "the passes reach the bar's faces";
    }
    EXPECT_EQ(made.passes.begin()->first, 0);
    EXPECT_EQ(made.passes.rbegin()->first, 1);
    EXPECT_GT(made.processingTime, 0.0);
    ASSERT_FALSE(job.fractions.empty());
    EXPECT_TRUE(std::is_sorted(job.fractions.begin(), job.fractions.end()));
    EXPECT_DOUBLE_EQ(job.fractions.back(), 1.0);

    cam::RotaryReliefInput soup = in;
    MeshData &m = soup.part.front().mesh;
    std::vector<glm::vec3> corners;
    for (std::uint32_t i : m.indices)
        corners.push_back(m.positions[i]);
    m.positions = corners;
    m.indices.clear();
    CountingJob again;
    const cam::OperationResult same = cam::generateRotaryRelief(soup, again);
    ASSERT_EQ(same.code, kGenerationDone);
    ASSERT_EQ(same.passes.size(), made.passes.size());
    for (const auto &[layer, paths] : made.passes)
        EXPECT_EQ(*same.passes.at(layer).front(), *paths.front()) << layer;
}

// Refusals make nothing: a drill among the tools, values no pass is made from, no work frame,
// a part whose grid passes the budget, a mesh naming a position it does not have.
TEST(RotaryReliefJob, RefusalsMakeNothing)
{
    struct Case
    {
        const char *name;
        void (*change)(cam::RotaryReliefInput &);
        std::int32_t code;
        const char *reasonHas;
    };
    const Case cases[] = {
        {"drill further tool",
         [](cam::RotaryReliefInput &in) { in.furtherTools = {toolRequest(5, 0.5f)}; },
         kRotaryToolRefused, "tool type"},
        {"no step-down", [](cam::RotaryReliefInput &in) { in.primary.stepDown = 0.0f; },
         kInvalidRequest, ""},
        {"no frame", [](cam::RotaryReliefInput &in) { in.hasNode = false; }, kGenerationFailed,
         "coordinate node"},
        {"past the budget",
         [](cam::RotaryReliefInput &in) {
             in.carvedBoxes = {Box3::fromPoints({0, -2000, -2000}, {2000, 2000, 2000})};
         },
         kGenerationFailed, "MB"},
        {"bad index",
         [](cam::RotaryReliefInput &in) { in.part.front().mesh.indices.back() = 99; },
         kGenerationFailed, "position"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cam::RotaryReliefInput in = barInput(3.0f, 6.0f);
        c.change(in);
        CountingJob job;
        const cam::OperationResult made = cam::generateRotaryRelief(in, job);
        EXPECT_EQ(made.code, c.code);
        EXPECT_TRUE(made.empty());
        EXPECT_NE(made.refusal.find(c.reasonHas), std::string::npos) << made.refusal;
    }
    EXPECT_GT(rotaryGridBytes(Box3::fromPoints({0, -2000, -2000}, {2000, 2000, 2000}), Box3(),
                              0.05f),
              kRotaryGridBudgetBytes);
}

// Stop between steps ends the run with JobCancelled, at every step.
TEST(RotaryReliefJob, StopBetweenStepsEndsTheRun)
{
    cam::RotaryReliefInput in = barInput(3.0f, 6.0f);
    CountingJob whole;
    ASSERT_EQ(cam::generateRotaryRelief(in, whole).code, kGenerationDone);
    for (int after = 0; after < int(whole.fractions.size()); ++after) {
        SCOPED_TRACE(after);
        CountingJob job(after);
        EXPECT_THROW(cam::generateRotaryRelief(in, job), JobCancelled);
    }
}

// Stop said from the first read after the knife's step is seen before the next step: the grid
// reads it. Reads around the OpenCL query run aside come by the clock and are not counted.
TEST(RotaryReliefJob, StopAfterTheKnifeIsReadBeforeTheNextStep)
{
    const cam::RotaryReliefInput in = barInput(15.0f, 40.0f);
    class Job : public JobContext
    {
    public:
        bool cancelled() const override
        {
            if (inStoppableWait() || reports < 3)
                return false;
            // The knife's step reads once itself.
            return ++reads > 1;
        }
        void progress(double, const QString & = QString()) override { ++reports; }
        std::atomic<int> reports{0};
        mutable std::atomic<int> reads{0};
    } job;
    EXPECT_THROW(cam::generateRotaryRelief(in, job), JobCancelled);
    EXPECT_EQ(job.reports.load(), 3) << "the grid did not read Stop";
    EXPECT_GT(job.reads.load(), 1);
}

// Stop while a large part's grid is sampled ends the run there.
TEST(RotaryReliefJob, StopInsideTheGridEndsTheRun)
{
    const cam::RotaryReliefInput in = barInput(15.0f, 40.0f);
    // Stop is asked from the third report on, when the knife is built and the grid is next:
    // set on the run's own thread, it cannot come after a grid that ran ahead of the test.
    class Job : public InlineJobContext
    {
    public:
        void progress(double, const QString & = QString()) override
        {
            if (++reports == 3) {
                stop = std::chrono::steady_clock::now();
                cancelRequested = true;
            }
        }
        std::atomic<int> reports{0};
        std::chrono::steady_clock::time_point stop;
    } job;
    bool cancelled = false;
    try {
        cam::generateRotaryRelief(in, job);
    } catch (const JobCancelled &) {
        cancelled = true;
    }
    const auto took = std::chrono::steady_clock::now() - job.stop;
    // Stopped inside the grid, not run to its end; how soon is told, not held (the first ray
    // query of a process starts the OpenCL runtime, which no Stop reaches).
    ASSERT_GE(job.reports.load(), 3);
    EXPECT_TRUE(cancelled);
    RecordProperty(
        "stop_ms",
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}

} // namespace
} // namespace toolpath
