// The laser vector run on plain outlines: grouping by nesting, greedy order, the passes of each
// laser mode, progress, cancel and the refusals.
#include <platform/Job.h>
#include <toolpath/laser/LaserVectorRun.h>
#include <toolpath/path/PassRequest.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace toolpath;

// A square line mesh: one position pair per side, from (x, y) counter-clockwise.
LaserOutlineData square(float x, float y, float size)
{
    const glm::vec3 a(x, y, 0), b(x + size, y, 0), c(x + size, y + size, 0), d(x, y + size, 0);
    LaserOutlineData o;
    o.positions = {a, b, b, c, c, d, d, a};
    o.worldBox = Box3::fromPoints(a, c);
    o.contourPoints = laserContourPoints(o.positions, glm::mat4(1.0f));
    return o;
}

VectorEngravingSettings fill(float interval = 0.5f)
{
    VectorEngravingSettings s;
    s.laserMode = 1;
    s.speed = 600.0f;
    s.laserPower = 40.0f;
    s.lineInterval = interval;
    return s;
}

bool inside(glm::vec3 p, float x, float y, float size, float tolerance = 1e-3f)
{
    return p.x >= x - tolerance && p.x <= x + size + tolerance && p.y >= y - tolerance &&
           p.y <= y + size + tolerance;
}

struct Recorded
{
    std::vector<std::int32_t> counts;
    std::vector<std::int32_t> steps;
    LaserVectorProgress progress()
    {
        return {[this](std::int32_t n) { counts.push_back(n); },
                [this](std::int32_t s) { steps.push_back(s); }};
    }
};

TEST(LaserVectorRun, FillsTheRingBetweenAnOuterOutlineAndItsHole)
{
    InlineJobContext context;
    Recorded recorded;
    const std::vector<LaserOutlineData> outlines = {square(0, 0, 10), square(3, 3, 4)};
    const LaserVectorResult result = runLaserVector(outlines, fill(), context, recorded.progress());
    ASSERT_EQ(result.code, kLaserVectorDone);
    ASSERT_EQ(result.previews.size(), 1u) << "the hole belongs to its outer outline's group";
    EXPECT_EQ(recorded.counts, std::vector<std::int32_t>{1});
    EXPECT_EQ(recorded.steps, std::vector<std::int32_t>{2});
    const Toolpath &path = result.previews[0].path;
    ASSERT_EQ(path.positions.size() % 2, 0u);
    std::size_t burning = 0;
    for (std::size_t k = 0; k + 1 < path.size(); k += 2) {
        if (path.kinds[k + 1] != MoveKind::Cut)
            continue;
        const glm::vec3 a = path.positions[k], b = path.positions[k + 1];
        const glm::vec3 mid = (a + b) * 0.5f;
        ++burning;
        EXPECT_TRUE(inside(a, 0, 0, 10) && inside(b, 0, 0, 10));
        // A burning segment never runs through the hole.
        EXPECT_FALSE(inside(mid, 3, 3, 4, -1e-3f)) << mid.x << " " << mid.y;
    }
    EXPECT_GT(burning, 10u);
    EXPECT_EQ(result.previews[0].params.toolType, -1);
    EXPECT_FLOAT_EQ(result.previews[0].params.spindleSpeed, 0.4f);
    EXPECT_TRUE(result.hasTime);
    EXPECT_GT(result.processingTime, 0.0);
}

TEST(LaserVectorRun, IslandInAHoleIsAGroupOfItsOwn)
{
    InlineJobContext context;
    const std::vector<LaserOutlineData> outlines = {square(0, 0, 10), square(2, 2, 6),
                                                    square(4, 4, 2)};
    const LaserVectorResult result = runLaserVector(outlines, fill(), context);
    ASSERT_EQ(result.code, kLaserVectorDone);
    EXPECT_EQ(result.previews.size(), 2u);
}

TEST(LaserVectorRun, DisjointGroupsInGreedyOrderWithProgress)
{
    InlineJobContext context;
    Recorded recorded;
    // Outline 0 stays first; outline 2 is nearer to it than outline 1.
    const std::vector<LaserOutlineData> outlines = {square(0, 0, 2), square(50, 0, 2),
                                                    square(10, 0, 2)};
    const LaserVectorResult result = runLaserVector(outlines, fill(), context, recorded.progress());
    ASSERT_EQ(result.code, kLaserVectorDone);
    ASSERT_EQ(result.previews.size(), 3u);
    EXPECT_EQ(recorded.counts, std::vector<std::int32_t>{3});
    EXPECT_EQ(recorded.steps, (std::vector<std::int32_t>{2, 3, 4}));
    auto firstBurnX = [](const Toolpath &p) {
        for (std::size_t i = 0; i < p.size(); ++i)
            if (p.kinds[i] == MoveKind::Cut)
                return p.positions[i].x;
        return -1.0f;
    };
    EXPECT_LT(firstBurnX(result.previews[0].path), 2.1f);
    EXPECT_GT(firstBurnX(result.previews[1].path), 9.9f);
    EXPECT_LT(firstBurnX(result.previews[1].path), 12.1f);
    EXPECT_GT(firstBurnX(result.previews[2].path), 49.9f);
}

TEST(LaserVectorRun, LineModeFollowsEachOutlineFromTheNearestEnd)
{
    InlineJobContext context;
    VectorEngravingSettings s = fill();
    s.laserMode = 0;
    // Outline 0 ends at (0, 0); outline 2 starts nearer to there than outline 1.
    const std::vector<LaserOutlineData> outlines = {square(0, 0, 2), square(30, 0, 2),
                                                    square(-8, 0, 2)};
    const LaserVectorResult result = runLaserVector(outlines, s, context);
    ASSERT_EQ(result.code, kLaserVectorDone);
    ASSERT_EQ(result.previews.size(), 3u);
    EXPECT_LT(result.previews[1].path.positions.back().x, -5.0f);
    EXPECT_GT(result.previews[2].path.positions.back().x, 29.0f);
    for (const auto &preview : result.previews) {
        // An outline pass burns along the square's sides and nowhere else.
        for (std::size_t i = 0; i < preview.path.size(); ++i)
            if (preview.path.kinds[i] == MoveKind::Cut) {
                const glm::vec3 p = preview.path.positions[i];
                const float fx = std::fmod(std::fabs(p.x), 2.0f), fy = std::fmod(p.y, 2.0f);
                EXPECT_TRUE(fx < 1e-3f || fx > 2.0f - 1e-3f || fy < 1e-3f || fy > 2.0f - 1e-3f);
            }
    }
}

TEST(LaserVectorRun, RefusesWhatCannotBeFilled)
{
    InlineJobContext context;
    LaserOutlineData open = square(0, 0, 5);
    open.positions.back() = glm::vec3(0.0f, 0.002f, 0.0f);
    EXPECT_EQ(runLaserVector({open}, fill(), context).code, kLaserVectorNotClosed);
    LaserOutlineData nearlyClosed = square(0, 0, 5);
    nearlyClosed.positions.back() = glm::vec3(0.0f, 0.0005f, 0.0f);
    EXPECT_EQ(runLaserVector({nearlyClosed}, fill(), context).code, kLaserVectorDone);

    // Two rectangles crossing each other have no nesting to fill.
    LaserOutlineData wide = square(0, 0, 10);
    LaserOutlineData tall = square(3, -3, 4);
    for (glm::vec3 &p : tall.positions)
        p.y = p.y < 0.0f ? -3.0f : 13.0f;
    tall.worldBox = Box3::fromPoints(glm::vec3(3, -3, 0), glm::vec3(7, 13, 0));
    EXPECT_EQ(runLaserVector({wide, tall}, fill(), context).code, kLaserVectorNoGroup);
    EXPECT_EQ(runLaserVector({}, fill(), context).code, kLaserVectorNoGroup);

    // A fill step of zero would never end; the run refuses it and places nothing.
    const LaserVectorResult zero = runLaserVector({square(0, 0, 5)}, fill(0.0f), context);
    EXPECT_EQ(zero.code, kLaserVectorInvalid);
    EXPECT_TRUE(zero.previews.empty());
}

TEST(LaserVectorRun, StopsAtTheNextGroupWhenCancelled)
{
    InlineJobContext context;
    context.cancelRequested = true;
    EXPECT_THROW(runLaserVector({square(0, 0, 5)}, fill(), context), JobCancelled);
}

TEST(LaserVectorRun, PassOfEachLaserMode)
{
    struct Case
    {
        std::int32_t laserMode;
        std::int32_t bidirectional;
        std::int32_t mode;
        double contourOffset;
        double firstRunOffset;
    };
    for (const Case &c : {Case{0, 0, kContourPass, -1.5, 0.0}, Case{1, 0, kOneWayFillPass, -1.5, 0.0},
                          Case{1, 1, kZigZagFillPass, -1.5, 0.0},
                          Case{2, 1, kOffsetClearingPass, 0.0, -1.5},
                          Case{7, 0, kContourPass, -1.5, 0.0}}) {
        VectorEngravingSettings s = fill(0.25f);
        s.laserMode = c.laserMode;
        s.bidirectional = c.bidirectional;
        s.indentDistance = 1.5f;
        s.scanAngle = 30;
        const PassRequest r = laserVectorPass(s);
        EXPECT_EQ(r.mode, c.mode) << c.laserMode;
        EXPECT_EQ(r.contourOffset, c.contourOffset) << c.laserMode;
        EXPECT_EQ(r.firstRunOffset, c.firstRunOffset) << c.laserMode;
        EXPECT_EQ(r.fillAngle, 30.0);
        EXPECT_EQ(r.fillStep, 0.25);
        EXPECT_EQ(r.orderCode, 4);
        EXPECT_TRUE(r.keepDirection);
    }
}

} // namespace
