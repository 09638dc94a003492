/*
 * Tests two parts of finish planning on a block with a thin fin. The simplification tests thin a
 * row of poses passing over or through the fin and check what remains, while a densely sampled
 * reference check confirms that the two heights really differ. The job test plans several layers
 * with a counting job context, first to the end and then with cancellation at chosen polls,
 * covering progress reports, matching loop sizes with and without a job, and the exception on
 * stopping.
 */
#include "FclReference.h"
#include "FourAxisFixtures.h"

#include <fouraxis/finish/internal/ClosedMdsFinishWriter.h>
#include <fouraxis/layers/internal/FinishConnections.h>

#include <platform/Job.h>
#include <tridexel/CutterShape.h>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace finishlayersjob_cases {

using fouraxis::FinishPathPoint;

// A thin fin standing on y = 0 up to y = 22 at x = 5, the tool lying along +y above it.
std::vector<fouraxis::MeshTriangle> finPart()
{
    std::vector<fouraxis::MeshTriangle> mesh;
    const double base[2][3] = {{-20, -10, -20}, {20, 20, -10}};
    fouraxistest::addBox(mesh, base[0], base[1]);
    // The fin is 0.2 mm thick, starts 1 mm inside the base so that the boxes overlap, and spans z
    // = -16 to -14, so tools at z = -15 meet its middle.
    const double fin[2][3] = {{4.9, 19, -16}, {5.1, 22, -14}};
    fouraxistest::addBox(mesh, fin[0], fin[1]);
    return mesh;
}

FinishPathPoint pointAt(float x, float y, bool retract = false)
{
    FinishPathPoint p;
    p.position[0] = x;
    p.position[1] = y;
    p.position[2] = -15;
    p.direction[0] = 0;
    p.direction[1] = 1;
    p.direction[2] = 0;
    p.retract = retract ? 1 : 0;
    return p;
}

// A straight run of cutting poses one millimetre apart from x0 to x1 at height y.
std::vector<FinishPathPoint> run(float x0, float x1, float y)
{
    std::vector<FinishPathPoint> out;
    // The small tolerance keeps the end pose despite rounding; -10 to 10 gives 21 poses.
    for (float x = x0; x <= x1 + 1e-4f; x += 1.0f)
        out.push_back(pointAt(x, y));
    return out;
}

struct SimplifyCase
{
    const char *name;
    bool simplify;
    bool withMesh;
    float y;          // the run's height above the base
    bool middleRapid; // one pose in the middle is a retract
    std::size_t kept; // 0: the retract's own runs decide
};

TEST(FinishSimplification, ThinsOnlyWhereTheThinnedMotionIsProvedClear)
{
    const auto mesh = finPart();
    const auto geometry =
        fouraxis::buildMeshCollisionGeometry(mesh, fouraxis::identityPlanningTransform());
    const fouraxis::ToolBody tool(tridexel::makeBallCutter(2, 20, 1));
    // The fin's top is at y = 22: tips at 25 pass 3 mm above it, tips at 21.5 run half a
    // millimetre below it.
    const SimplifyCase cases[] = {
        {"off: nothing changes", false, true, 25, false, 21},
        {"above the fin: only the ends stay", true, true, 25, false, 2},
        {"without a mesh every gap is taken", true, false, 21.5f, false, 2},
        {"across the fin the gap is put back", true, true, 21.5f, false, 21},
        {"a retract always stays", true, true, 25, true, 0},
    };
    for (const SimplifyCase &c : cases) {
        std::vector<std::vector<FinishPathPoint>> layers{run(-10, 10, c.y)};
        if (c.middleRapid)
            layers[0][10].retract = 1;
        // simplifyFinishLayers changes the list in place, so the comparisons below need a copy.
        const std::vector<FinishPathPoint> before = layers[0];
        fouraxis::FinishExportOptions options;
        options.simplify = c.simplify;
        options.geometry = c.withMesh ? &geometry : nullptr;
        fouraxis::simplifyFinishLayers(layers, tool, options);
        if (c.kept > 0)
            ASSERT_EQ(layers[0].size(), c.kept) << c.name;
        std::size_t retracts = 0;
        for (const FinishPathPoint &p : layers[0])
            retracts += p.retract;
        EXPECT_EQ(retracts, c.middleRapid ? 1u : 0u) << c.name;
        // In the retract case the limit is 21 - 10 + 1 = 12, so at most 11 poses may stay; in the
        // others it is 22, which only rules out growth.
        EXPECT_LT(layers[0].size(), before.size() - (c.simplify && c.middleRapid ? 10 : 0) + 1)
            << c.name;
        EXPECT_EQ(layers[0].front().position[0], before.front().position[0]) << c.name;
        EXPECT_EQ(layers[0].back().position[0], before.back().position[0]) << c.name;
    }
}

// FCL, sampling the straight move densely, agrees with both answers above: clear over the fin,
// blocked across it, so the check can tell them apart.
TEST(FinishSimplification, FclSeesTheFinTheGapWouldCross)
{
    const auto mesh = finPart();
    const auto geometry =
        fouraxis::buildMeshCollisionGeometry(mesh, fouraxis::identityPlanningTransform());
    const fouraxistest::FclReference reference(geometry);
    const fouraxis::ToolBody tool(tridexel::makeBallCutter(2, 20, 1));
    auto blocked = [&](float y) {
        // Steps of 0.01 mm put about twenty samples inside the 0.2 mm fin, so it cannot be stepped
        // over.
        for (int i = 0; i <= 2000; ++i) {
            const fouraxis::PlanningToolPose p{{-10.0 + 20.0 * i / 2000.0, y, -15}, {0, 1, 0}};
            if (reference.collides(tool, p))
                return true;
        }
        return false;
    };
    EXPECT_FALSE(blocked(25));
    EXPECT_TRUE(blocked(21.5f));
}

// Layers of poses against the fin part's +y face, each to be joined into a loop.
fouraxis::CombinedMds layersAgainstTheFace(int count)
{
    fouraxis::CombinedMds mds;
    mds.completed = true;
    mds.sliceAxis = {0, 0, 1};
    for (int l = 0; l < count; ++l) {
        fouraxis::MdsLayer layer;
        layer.layerIndex = l;
        std::vector<fouraxis::MdsPose> piece;
        for (int i = 0; i < 5; ++i) {
            fouraxis::MdsPose p;
            // Tips stand 1 mm off the base's y = 20 face, from x = -18 to -14, far from the fin at
            // x = 5. Each layer is 0.5 mm higher, so six layers reach z = -16.5.
            p.position = {-18.0f + float(i), 21.0f, -19.0f + 0.5f * float(l)};
            p.direction = {0, 1, 0};
            p.normal = {0, 1, 0};
            p.checkNeeded = 1;
            piece.push_back(p);
        }
        layer.pieces = {piece};
        layer.pieceTags = {0};
        layer.pieceFlags = {true};
        mds.layers.push_back(layer);
    }
    return mds;
}

// Cancelled once it has been asked `after` times; counts the progress it hears.
class CountingJob : public JobContext
{
public:
    explicit CountingJob(int after) : m_after(after) {}
    // fetch_add returns the count before this call, so m_after = 0 cancels on the first poll, and
    // 3 answers false three times and true from the fourth on.
    bool cancelled() const override { return m_asked.fetch_add(1) >= m_after; }
    void progress(double fraction, const QString & = QString()) override
    {
        m_reports.fetch_add(1);
        m_last = fraction;
    }
    int reports() const { return m_reports.load(); }
    double last() const { return m_last.load(); }

private:
    int m_after;
    // Mutable because cancelled() is const; atomic, like the counters below, so that calls from
    // several threads would not race.
    mutable std::atomic<int> m_asked{0};
    std::atomic<int> m_reports{0};
    std::atomic<double> m_last{0};
};

TEST(FinishConnectionsJob, ReportsProgressAndHonoursStop)
{
    const auto mesh = finPart();
    const auto geometry =
        fouraxis::buildMeshCollisionGeometry(mesh, fouraxis::identityPlanningTransform());
    const fouraxis::ToolBody cutter(tridexel::makeBallCutter(2, 20, 1));
    fouraxis::FinishConnectionParams params;
    params.fastChecks = true;
    params.cutter = &cutter;
    params.geometry = &geometry;
    const fouraxis::CombinedMds mds = layersAgainstTheFace(6);

    CountingJob whole(1 << 30);
    const fouraxis::CombinedMds done =
        fouraxis::planFinishConnections(mds, {}, {0, 0, 1}, params, &whole);
    EXPECT_GT(whole.reports(), 0);
    EXPECT_DOUBLE_EQ(whole.last(), 1.0);
    const fouraxis::CombinedMds plain = fouraxis::planFinishConnections(mds, {}, {0, 0, 1}, params);
    // Passing a job must not change the plan. The layer counts are asserted first because the loop
    // indexes both lists.
    ASSERT_EQ(done.layers.size(), plain.layers.size());
    for (std::size_t l = 0; l < done.layers.size(); ++l)
        EXPECT_EQ(done.layers[l].poseLoop.size(), plain.layers[l].poseLoop.size());

    // Stopped at once, and stopped inside a layer's poses: no result either way.
    for (const int after : {0, 3}) {
        // Each round needs a fresh job, since the poll count is never reset.
        CountingJob stopped(after);
        EXPECT_THROW(fouraxis::planFinishConnections(mds, {}, {0, 0, 1}, params, &stopped),
                     JobCancelled)
            << after;
    }
}

} // namespace finishlayersjob_cases
