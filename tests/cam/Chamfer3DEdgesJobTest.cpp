// The 3D chamfer along a solid's edges as a headless job over loops taken as plain values: a
// block's top outline is cut outside the block by the tool's reach, level by level over the
// block's height; the refusals; Stop after a level ends the run.

#include <cam/Chamfer3DEdgesGenerator.h>

#include <platform/Job.h>
#include <toolpath/Toolpath.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

using namespace toolpath;

// The top outline of a block 20 x 10 x 5 (top at z 0) as the work area takes it.
cam::ChamferEdge blockTop(float x0)
{
    const std::vector<glm::dvec2> ring = {{x0, 0}, {x0 + 20, 0}, {x0 + 20, 10}, {x0, 10}, {x0, 0}};
    cam::ChamferEdge edge;
    edge.loop = cam::regionShape(ring, glm::mat4(1.0f));
    edge.objectBox = Box3::fromPoints({x0, 0, -5}, {x0 + 20, 10, 0});
    return edge;
}

cam::Chamfer3DEdgesInput blockInput()
{
    cam::Chamfer3DEdgesInput in;
    PathGenParams &p = in.params;
    p.pathKind = OnPathOutside;
    p.toolRadius = 1.0f;
    p.chamferTipOffset = 0.5f;
    p.chamferClearance = 0.0;
    p.objectEndDepth = 1.0f;
    p.stepDown = 2.5f;
    p.startZ = 5.0f;
    p.feedRate = 600.0f;
    p.plungeFeedRate = 300.0f;
    p.fromEdges = true;
    in.edges = {blockTop(0.0f)};
    return in;
}

// Distance in the plane from the block 0..20 x 0..10.
float outsideBy(const glm::vec3 &p)
{
    const float dx = std::max({0.0f - p.x, 0.0f, p.x - 20.0f});
    const float dy = std::max({0.0f - p.y, 0.0f, p.y - 10.0f});
    return std::hypot(dx, dy);
}

TEST(Chamfer3DEdgesJob, ABlocksTopOutlineIsCutOutsideItLevelByLevel)
{
    InlineJobContext job;
    const cam::OperationResult made = cam::generateChamfer3DEdges(blockInput(), job);
    ASSERT_EQ(made.code, kGenerationDone);
    ASSERT_EQ(made.passes.size(), 1u);
    ASSERT_EQ(made.passes.at(0).size(), 1u);
    EXPECT_EQ(made.passParams.size(), 1u);
    EXPECT_GT(made.processingTime, 0.0);
    std::set<float> levels;
    std::size_t cuts = 0;
    const Toolpath &path = *made.passes.at(0).front();
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path.kinds[i] != MoveKind::Cut)
            continue;
        ++cuts;
        // The tool's centre a radius and the tip offset out from the block's walls (mitred at
        // the corners).
        const float out = outsideBy(path.positions[i]);
        EXPECT_GE(out, 1.5f - 1e-3f) << path.positions[i].x << " " << path.positions[i].y;
        EXPECT_LE(out, 1.5f * std::sqrt(2.0f) + 1e-3f);
        levels.insert(path.positions[i].z);
    }
    EXPECT_GT(cuts, 4u);
    EXPECT_EQ(levels, (std::set<float>{-5.0f, -2.5f}));
}

TEST(Chamfer3DEdgesJob, ACircleGrowsByTheReach)
{
    std::vector<glm::dvec2> ring;
    for (int k = 0; k <= 72; ++k) {
        const double a = 2.0 * M_PI * (k % 72) / 72.0;
        ring.emplace_back(50.0 + 10.0 * std::cos(a), 50.0 + 10.0 * std::sin(a));
    }
    cam::Chamfer3DEdgesInput in = blockInput();
    in.params.chamferTipOffset = 1.0f;
    in.params.objectEndDepth = 2.0f;
    in.params.stepDown = 1.5f;
    cam::ChamferEdge edge;
    edge.loop = cam::regionShape(ring, glm::mat4(1.0f));
    edge.objectBox = Box3::fromPoints({40, 40, -3}, {60, 60, 0});
    in.edges = {edge};
    InlineJobContext job;
    const cam::OperationResult made = cam::generateChamfer3DEdges(in, job);
    ASSERT_EQ(made.code, kGenerationDone);
    ASSERT_EQ(made.passes.count(0), 1u);
    std::set<float> levels;
    std::size_t cuts = 0;
    for (const auto &path : made.passes.at(0))
        for (std::size_t i = 0; i < path->size(); ++i) {
            if (path->kinds[i] != MoveKind::Cut)
                continue;
            ++cuts;
            // The circle's radius, the tool's and the tip offset.
            const glm::vec3 &p = path->positions[i];
            EXPECT_NEAR(std::hypot(p.x - 50.0f, p.y - 50.0f), 12.0f, 0.01f);
            levels.insert(p.z);
        }
    EXPECT_GT(cuts, 4u);
    EXPECT_EQ(levels, (std::set<float>{-3.0f, -1.5f}));
}

TEST(Chamfer3DEdgesJob, RefusalsMakeNothing)
{
    struct Case
    {
        const char *name;
        void (*spoil)(cam::Chamfer3DEdgesInput &);
        std::int32_t code;
    };
    const Case cases[] = {
        {"a kind that follows no edge",
         [](cam::Chamfer3DEdgesInput &in) { in.params.pathKind = Offset; }, kGenerationDone},
        {"a tip offset not a number",
         [](cam::Chamfer3DEdgesInput &in) { in.params.chamferTipOffset = NAN; }, kInvalidRequest},
        {"no edge", [](cam::Chamfer3DEdgesInput &in) { in.edges.clear(); }, kNoMachinableRegion},
        {"no step down", [](cam::Chamfer3DEdgesInput &in) { in.params.stepDown = 0.0f; },
         kGenerationDone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cam::Chamfer3DEdgesInput in = blockInput();
        c.spoil(in);
        InlineJobContext job;
        const cam::OperationResult made = cam::generateChamfer3DEdges(in, job);
        EXPECT_EQ(made.code, c.code);
        EXPECT_TRUE(made.passes.empty());
    }
}

TEST(Chamfer3DEdgesJob, AStopAfterALevelEndsTheRun)
{
    class StopAfterFirst : public JobContext
    {
    public:
        bool cancelled() const override { return reports > 1; }
        void progress(double, const QString &) override { ++reports; }
        int reports = 0;
    } job;
    cam::Chamfer3DEdgesInput in = blockInput();
    in.edges.push_back(blockTop(40.0f));
    EXPECT_THROW(cam::generateChamfer3DEdges(in, job), JobCancelled);
    EXPECT_EQ(job.reports, 2);
}

} // namespace
