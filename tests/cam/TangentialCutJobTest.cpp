// The tangential cut as an operation job: the knife's vertices and toolpath, its time
// estimate, how outlines are grouped into regions, what a refusal makes, and progress and Stop.
#include <cam/TangentialCutGenerator.h>

#include <platform/Job.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace toolpath {
namespace {

// Safe and start height 0, 1 deep, feeds 600 and plunges 300, a knife without offset.
PathGenParams squareRequest()
{
    PathGenParams p;
    p.safeZ = 0.0f;
    p.startZ = 0.0f;
    p.startDepth = 0.0f;
    p.endDepth = 1.0f;
    p.feedRate = 600.0f;
    p.plungeFeedRate = 300.0f;
    p.maxFeedRate = 3000.0;
    p.toolRadius = 0.0f;
    return p;
}

// The rectangle's closed contour, its first point repeated at the end.
FlaggedContour rect(double x0, double y0, double x1, double y1, bool reversed = false)
{
    std::vector<glm::dvec2> points{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (reversed)
        std::reverse(points.begin(), points.end());
    points.push_back(points.front());
    return FlaggedContour(points);
}

class Recorder : public JobContext
{
public:
    bool cancelled() const override { return calls >= stopAfter; }
    void progress(double fraction, const QString &) override
    {
        fractions.push_back(fraction);
        ++calls;
    }
    std::size_t stopAfter = 1000000;
    std::size_t calls = 0;
    std::vector<double> fractions;
};

TEST(TangentialCutJob, KnifeSquareTakesFiveAndAHalfSeconds)
{
    FlaggedContour square;
    square.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    square.closed = true;
    const PathGenParams request = squareRequest();
    const std::vector<KnifeVertex> vertices = mergeKnifeVertices(
        commandsToVertices(buildKnifeCommands(square, tangentialKnifeParams(request))));
    EXPECT_EQ(vertices.size(), 16u);
    EXPECT_NEAR(estimateKnifeProcessingTime(vertices, request), 5.5, 1e-9);

    // The job cuts the same square into one toolpath under the first layer.
    cam::TangentialCutInput input;
    input.params = request;
    input.contours = {rect(0, 0, 10, 10)};
    Recorder job;
    const cam::OperationResult made = cam::generateTangentialCut(input, job);
    ASSERT_EQ(made.code, kTangentialCutDone);
    ASSERT_EQ(made.passes.size(), 1u);
    ASSERT_EQ(made.passes.at(0).size(), 1u);
    EXPECT_NEAR(made.processingTime, 5.5, 1e-9);
    const Toolpath &path = *made.passes.at(0).front();
    EXPECT_TRUE(path.consistent());
    ASSERT_EQ(path.knifeAngles.size(), path.size());
    EXPECT_EQ(path.retractBefore.front(), 1);
    // Cuts at the depth, travels at the start height; none off the square.
    for (std::size_t i = 0; i < path.size(); ++i) {
        const glm::vec3 p = path.positions[i];
        EXPECT_TRUE(p.z == -1.0f || p.z == 0.0f) << i;
        EXPECT_TRUE(p.x >= -1e-6f && p.x <= 10.0f + 1e-6f && p.y >= -1e-6f &&
                    p.y <= 10.0f + 1e-6f)
            << i;
    }
    // Progress runs forward to the end.
    ASSERT_FALSE(job.fractions.empty());
    EXPECT_TRUE(std::is_sorted(job.fractions.begin(), job.fractions.end()));
    EXPECT_DOUBLE_EQ(job.fractions.back(), 1.0);
}

TEST(TangentialCutJob, EstimateChargesTheApproachFromTheStartPosition)
{
    PathGenParams request = squareRequest();
    request.enableStartPosition = true;
    request.startX = -30.0f;
    request.startY = -40.0f; // 50 from the first vertex at the origin
    request.safeZ = 10.0f;   // 10 between start and safe height
    request.maxFeedRate = 3000.0;
    FlaggedContour square;
    square.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    square.closed = true;
    const std::vector<KnifeVertex> vertices = mergeKnifeVertices(
        commandsToVertices(buildKnifeCommands(square, tangentialKnifeParams(request))));
    EXPECT_NEAR(estimateKnifeProcessingTime(vertices, request), 5.5 + 60.0 * 60.0 / 3000.0,
                1e-9);
    EXPECT_EQ(estimateKnifeProcessingTime({vertices.front()}, request), 0.0);
    EXPECT_EQ(estimateKnifeProcessingTime({}, request), 0.0);
}

TEST(TangentialCutJob, LonePointIsACutAndATravelFramedByCopies)
{
    const std::vector<KnifeVertex> w = mergeKnifeVertices(commandsToVertices(
        {{kKnifeMove, 1, 2, 30, 5}, {kKnifePlunge, 1, 2, 30, -1}, {kKnifeLift, 1, 2, 30, 5}}));
    ASSERT_EQ(w.size(), 3u);
    EXPECT_TRUE(w[0].travel);
    EXPECT_FALSE(w[1].travel);
    EXPECT_TRUE(w[2].travel);
    const Toolpath path = knifePreviewToolpath(w);
    ASSERT_EQ(path.size(), 8u);
    EXPECT_TRUE(path.consistent());
    const std::vector<MoveKind> kinds{MoveKind::Cut,   MoveKind::Cut,   MoveKind::Rapid,
                                      MoveKind::Rapid, MoveKind::Rapid, MoveKind::Rapid,
                                      MoveKind::Rapid, MoveKind::Rapid};
    EXPECT_EQ(path.kinds, kinds);
    EXPECT_EQ(path.retractBefore, (std::vector<std::int32_t>{1, 0, 0, 0, 0, 0, 0, 0}));
    const std::vector<float> z{5, -1, -1, -1, -1, 5, 5, 5};
    for (std::size_t i = 0; i < z.size(); ++i)
        EXPECT_EQ(path.positions[i], glm::vec3(1, 2, z[i])) << i;
    EXPECT_EQ(path.knifeAngles, std::vector<double>(8, 30.0));
    // Below two vertices there is nothing to cut.
    EXPECT_TRUE(knifePreviewToolpath({w.front()}).empty());
}

TEST(TangentialCutJob, LiftAndMoveAtOneSpotMergeTheLaterWinning)
{
    const std::vector<KnifeVertex> w = mergeKnifeVertices(commandsToVertices({
        {kKnifeCut, 10, 0, 180, -1},
        {kKnifeLift, 10, 0, 180, 5},
        {kKnifeMove, 10, 0, 90, 5}, // the same spot: merged, its angle kept
        {kKnifeMove, 10, 1, 90, 5}, // elsewhere: kept
        {kKnifeTurn, 10, 1, 45, 5}, // a cutting vertex
        {kKnifeTurn, 10, 1, 45, 5}, // is never merged
    }));
    ASSERT_EQ(w.size(), 5u);
    EXPECT_EQ(w[1].angle, 90.0);
    EXPECT_EQ(w[2].y, 1.0);
    EXPECT_FALSE(w[4].travel);
}

TEST(TangentialCutJob, OutlinesAreGroupedIntoRegions)
{
    // Two squares apart: two regions, the left one first.
    auto groups = groupKnifeContours({rect(20, 0, 30, 10), rect(0, 0, 10, 10)});
    ASSERT_EQ(groups.size(), 2u);
    ASSERT_EQ(groups[0].size(), 1u);
    EXPECT_LT(groups[0][0].bounds.max.x, 10.5f);
    EXPECT_GT(groups[1][0].bounds.min.x, 19.5f);
    for (const auto &group : groups)
        for (const FlaggedContour &c : group) {
            EXPECT_TRUE(c.closed);
            EXPECT_EQ(c.edgeFlags, std::vector<std::uint8_t>(c.points.size(), 0));
        }
    // A square inside another, drawn either way: one region of its outline and its hole;
    // an island in the hole is a region of its own.
    for (const bool reversed : {false, true}) {
        groups = groupKnifeContours({rect(0, 0, 30, 30), rect(10, 10, 20, 20, reversed)});
        ASSERT_EQ(groups.size(), 1u) << reversed;
        ASSERT_EQ(groups[0].size(), 2u) << reversed;
        EXPECT_FLOAT_EQ(groups[0][0].bounds.max.x, 30.0f);
        EXPECT_FLOAT_EQ(groups[0][1].bounds.max.x, 20.0f);
    }
    groups = groupKnifeContours({rect(0, 0, 30, 30), rect(10, 10, 20, 20), rect(12, 12, 18, 18)});
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].size() + groups[1].size(), 3u);
    // Crossing outlines unite into one.
    groups = groupKnifeContours({rect(0, 0, 10, 10), rect(5, 5, 15, 15)});
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].size(), 1u);
    EXPECT_FLOAT_EQ(groups[0][0].bounds.max.x, 15.0f);
    EXPECT_TRUE(groupKnifeContours({}).empty());
}

TEST(TangentialCutJob, RefusalsMakeNothing)
{
    struct Case
    {
        const char *name;
        std::vector<FlaggedContour> contours;
        float feed;
        std::int32_t code;
    };
    const Case cases[] = {
        {"no outline", {}, 600.0f, kTangentialNothingToCut},
        {"a feed of 0 gives no finite time", {rect(0, 0, 10, 10)}, 0.0f, kTangentialCutFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cam::TangentialCutInput input;
        input.params = squareRequest();
        input.params.feedRate = c.feed;
        input.contours = c.contours;
        Recorder job;
        const cam::OperationResult made = cam::generateTangentialCut(input, job);
        EXPECT_EQ(made.code, c.code);
        EXPECT_TRUE(made.empty());
        EXPECT_EQ(made.processingTime, 0.0);
    }
}

TEST(TangentialCutJob, StopEndsTheCutBetweenRegions)
{
    cam::TangentialCutInput input;
    input.params = squareRequest();
    for (int i = 0; i < 6; ++i)
        input.contours.push_back(rect(20.0 * i, 0, 20.0 * i + 10, 10));
    // Stopped at once, and after the first region of six.
    for (const std::size_t after : {std::size_t(0), std::size_t(2)}) {
        SCOPED_TRACE(after);
        Recorder job;
        job.stopAfter = after;
        EXPECT_THROW(cam::generateTangentialCut(input, job), JobCancelled);
        EXPECT_LE(job.calls, after + 1);
    }
    Recorder whole;
    const cam::OperationResult made = cam::generateTangentialCut(input, whole);
    ASSERT_EQ(made.code, kTangentialCutDone);
    // The start and a step per region.
    EXPECT_EQ(whole.fractions.size(), 7u);
}

} // namespace
} // namespace toolpath
