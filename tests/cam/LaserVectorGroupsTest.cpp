// The laser vector job's groups: nesting makes a ring of an outer outline and its holes and an
// island in a hole a group of its own, the groups and the lone outlines of the line mode go in
// greedy order, and what cannot be filled is refused.
#include <cam/LaserVectorGenerator.h>

#include <platform/Job.h>

#include <gtest/gtest.h>

#include <cmath>

namespace vectorgroupstest {

using namespace toolpath;
using cam::generateLaserVector;
using cam::LaserVectorInput;
using cam::OperationResult;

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

OperationResult run(std::vector<LaserOutlineData> outlines, const VectorEngravingSettings &s)
{
    LaserVectorInput input;
    input.settings = s;
    input.outlines = std::move(outlines);
    InlineJobContext job;
    return generateLaserVector(input, job);
}

const std::vector<std::shared_ptr<const Toolpath>> &groupsOf(const OperationResult &made)
{
    static const std::vector<std::shared_ptr<const Toolpath>> none;
    const auto layer = made.passes.find(0);
    return layer == made.passes.end() ? none : layer->second;
}

bool inside(glm::vec3 p, float x, float y, float size, float tolerance = 1e-3f)
{
    return p.x >= x - tolerance && p.x <= x + size + tolerance && p.y >= y - tolerance &&
           p.y <= y + size + tolerance;
}

TEST(LaserVectorGroups, TheHoleBelongsToItsOuterOutlinesGroup)
{
    const OperationResult made = run({square(0, 0, 10), square(3, 3, 4)}, fill());
    ASSERT_EQ(made.code, kLaserVectorDone);
    ASSERT_EQ(groupsOf(made).size(), 1u);
    const Toolpath &path = *groupsOf(made)[0];
    ASSERT_EQ(path.positions.size() % 2, 0u);
    std::size_t burning = 0;
    for (std::size_t k = 0; k + 1 < path.size(); k += 2) {
        if (path.kinds[k + 1] != MoveKind::Cut)
            continue;
        const glm::vec3 a = path.positions[k], b = path.positions[k + 1];
        ++burning;
        EXPECT_TRUE(inside(a, 0, 0, 10) && inside(b, 0, 0, 10));
        // A burning segment never runs through the hole.
        const glm::vec3 mid = (a + b) * 0.5f;
        EXPECT_FALSE(inside(mid, 3, 3, 4, -1e-3f)) << mid.x << " " << mid.y;
    }
    EXPECT_GT(burning, 10u);
    ASSERT_EQ(made.passParams.size(), 1u);
    EXPECT_EQ(made.passParams[0].toolType, -1);
    EXPECT_FLOAT_EQ(made.passParams[0].spindleSpeed, 0.4f);
    EXPECT_GT(made.processingTime, 0.0);
}

TEST(LaserVectorGroups, IslandInAHoleIsAGroupOfItsOwn)
{
    const OperationResult made = run({square(0, 0, 10), square(2, 2, 6), square(4, 4, 2)}, fill());
    ASSERT_EQ(made.code, kLaserVectorDone);
    EXPECT_EQ(groupsOf(made).size(), 2u);
}

TEST(LaserVectorGroups, DisjointGroupsGoInGreedyOrder)
{
    // Outline 0 stays first; outline 2 is nearer to it than outline 1.
    const OperationResult made = run({square(0, 0, 2), square(50, 0, 2), square(10, 0, 2)}, fill());
    ASSERT_EQ(made.code, kLaserVectorDone);
    ASSERT_EQ(groupsOf(made).size(), 3u);
    auto firstBurnX = [](const Toolpath &p) {
        for (std::size_t i = 0; i < p.size(); ++i)
            if (p.kinds[i] == MoveKind::Cut)
                return p.positions[i].x;
        return -1.0f;
    };
    EXPECT_LT(firstBurnX(*groupsOf(made)[0]), 2.1f);
    EXPECT_GT(firstBurnX(*groupsOf(made)[1]), 9.9f);
    EXPECT_LT(firstBurnX(*groupsOf(made)[1]), 12.1f);
    EXPECT_GT(firstBurnX(*groupsOf(made)[2]), 49.9f);
}

TEST(LaserVectorGroups, LineModeFollowsEachOutlineFromTheNearestEnd)
{
    VectorEngravingSettings s = fill();
    s.laserMode = 0;
    // Outline 0 ends at (0, 0); outline 2 starts nearer to there than outline 1.
    const OperationResult made = run({square(0, 0, 2), square(30, 0, 2), square(-8, 0, 2)}, s);
    ASSERT_EQ(made.code, kLaserVectorDone);
    ASSERT_EQ(groupsOf(made).size(), 3u);
    EXPECT_LT(groupsOf(made)[1]->positions.back().x, -5.0f);
    EXPECT_GT(groupsOf(made)[2]->positions.back().x, 29.0f);
    for (const auto &path : groupsOf(made)) {
        // An outline pass burns along the square's sides and nowhere else.
        for (std::size_t i = 0; i < path->size(); ++i)
            if (path->kinds[i] == MoveKind::Cut) {
                const glm::vec3 p = path->positions[i];
                const float fx = std::fmod(std::fabs(p.x), 2.0f), fy = std::fmod(p.y, 2.0f);
                EXPECT_TRUE(fx < 1e-3f || fx > 2.0f - 1e-3f || fy < 1e-3f || fy > 2.0f - 1e-3f);
            }
    }
}

TEST(LaserVectorGroups, ClosedWithinAThousandthAndCrossingOutlinesHaveNoGroup)
{
    LaserOutlineData open = square(0, 0, 5);
    open.positions.back() = glm::vec3(0.0f, 0.002f, 0.0f);
    EXPECT_EQ(run({open}, fill()).code, kLaserVectorNotClosed);
    LaserOutlineData nearlyClosed = square(0, 0, 5);
    nearlyClosed.positions.back() = glm::vec3(0.0f, 0.0005f, 0.0f);
    EXPECT_EQ(run({nearlyClosed}, fill()).code, kLaserVectorDone);

    // Two rectangles crossing each other have no nesting to fill.
    LaserOutlineData wide = square(0, 0, 10);
    LaserOutlineData tall = square(3, -3, 4);
    for (glm::vec3 &p : tall.positions)
        p.y = p.y < 0.0f ? -3.0f : 13.0f;
    tall.worldBox = Box3::fromPoints(glm::vec3(3, -3, 0), glm::vec3(7, 13, 0));
    const OperationResult crossing = run({wide, tall}, fill());
    EXPECT_EQ(crossing.code, kLaserVectorNoGroup);
    EXPECT_TRUE(crossing.empty());
}

} // namespace vectorgroupstest
