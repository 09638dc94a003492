/*
 * Runs certifySweeps over a run of poses and checks what it promises as a whole: answers that do
 * not depend on the thread count, progress, cancelling, and errors that reach the caller. Each
 * pair of neighbouring poses is one move with its own status. CountingContext stands in for the
 * job and records what it is asked and told. Tests that need the sh1 part skip themselves when it
 * is not installed.
 */
#include "FourAxisFixtures.h"

#include <fouraxis/research/internal/SweepCertification.h>

#include <platform/Job.h>

#include <gtest/gtest.h>

#include <omp.h>

#include <atomic>

namespace {

using fouraxis::SweepCertificationRequest;
using fouraxis::SweepCertificationResult;
using fouraxis::ToolBody;
using tridexel::CutterShape;

// Counts its calls; cancels once it has seen the given number of cancel questions.
class CountingContext : public JobContext
{
public:
    // A negative limit means never cancel.
    explicit CountingContext(int cancelAfter = -1) : m_cancelAfter(cancelAfter) {}
    bool cancelled() const override
    {
        // With a limit of 5, questions 1 to 5 are answered no and the sixth and later ones yes.
        // The counter is atomic so that questions from several threads are not lost.
        const int n = ++m_questions;
        return m_cancelAfter >= 0 && n > m_cancelAfter;
    }
    void progress(double fraction, const QString &) override
    {
        ++reports;
        last = fraction;
    }
    std::atomic<int> reports{0};
    std::atomic<double> last{-1};

private:
    int m_cancelAfter;
    mutable std::atomic<int> m_questions{0};
};

struct RunFixture
{
    fouraxis::MeshCollisionGeometry geometry;
    SweepCertificationRequest request;
};

std::optional<RunFixture> sh1Run()
{
    const auto mesh = fouraxistest::packagedStl("/usr/share/opencascade/data/stl/sh1.stl");
    if (!mesh)
        return std::nullopt;
    RunFixture f{fouraxis::buildMeshCollisionGeometry(*mesh, fouraxistest::axisAlongMeshX(*mesh)),
                 {}};
    // A run of poses around the part, some near it and some in it.
    f.request.poses = fouraxistest::posesNearSurface(f.geometry, 31, 120, 6);
    f.request.budget = 256;
    return f;
}

// Ball end with a 2 mm tip and 4 mm shank, 30 mm long overall, 8 mm of it cutting, no holder set.
const ToolBody kTool = CutterShape{tridexel::BallEnd, 1, 2, 4, 30, 8, 0};

TEST(SweepCertification, SameAnswersOnOneThreadAndOnFour)
{
    const auto f = sh1Run();
    if (!f)
        GTEST_SKIP() << "sh1.stl is not installed (occt-misc)";
    // The thread count outlives this test, so it is put back, and before the first ASSERT, which
    // would return early on failure.
    const int saved = omp_get_max_threads();
    CountingContext context;
    omp_set_num_threads(1);
    const SweepCertificationResult one =
        fouraxis::certifySweeps(f->geometry, kTool, f->request, context);
    omp_set_num_threads(4);
    const SweepCertificationResult four =
        fouraxis::certifySweeps(f->geometry, kTool, f->request, context);
    omp_set_num_threads(saved);
    ASSERT_EQ(one.moves.size(), f->request.poses.size() - 1);
    ASSERT_EQ(four.moves.size(), one.moves.size());
    int clear = 0;
    for (std::size_t i = 0; i < one.moves.size(); ++i) {
        EXPECT_EQ(one.moves[i].status, four.moves[i].status) << i;
        EXPECT_EQ(one.moves[i].count, four.moves[i].count) << i;
        EXPECT_EQ(one.moves[i].endpointCollision, four.moves[i].endpointCollision) << i;
        // Adds 1 for a clear move. Together with the firstFailure check below, this shows that the
        // run holds both clear and failing moves.
        clear += one.moves[i].status == fouraxis::SweepClear;
    }
    EXPECT_EQ(one.firstFailure, four.firstFailure);
    EXPECT_GT(clear, 0);
    EXPECT_LT(one.firstFailure, one.moves.size());
    EXPECT_EQ(context.last.load(), 1.0);
    // The context is shared by both runs, so more than 2 means progress beyond one closing report
    // per run.
    EXPECT_GT(context.reports.load(), 2);
}

TEST(SweepCertification, StopsWhenCancelled)
{
    const auto f = sh1Run();
    if (!f)
        GTEST_SKIP() << "sh1.stl is not installed (occt-misc)";
    CountingContext context(5);
    EXPECT_THROW(fouraxis::certifySweeps(f->geometry, kTool, f->request, context), JobCancelled);
}

TEST(SweepCertification, FirstErrorOfAnyMoveIsRethrown)
{
    const auto f = sh1Run();
    if (!f)
        GTEST_SKIP() << "sh1.stl is not installed (occt-misc)";
    SweepCertificationRequest request = f->request;
    // The poses and tool stay usable, so the error arises inside the moves. An exception must not
    // leave an OpenMP parallel region, so it has to be caught there and thrown again outside.
    request.clearance = -1;
    CountingContext context;
    EXPECT_THROW(fouraxis::certifySweeps(f->geometry, kTool, request, context),
                 std::invalid_argument);
    // An unusable tool is refused before any move is tried.
    EXPECT_THROW(fouraxis::certifySweeps(f->geometry, CutterShape{}, f->request, context),
                 std::invalid_argument);
}

TEST(SweepCertification, FewerThanTwoPosesAreNoMoves)
{
    // Uses a built-in block instead of the packaged part, so this test runs on every machine.
    const auto g = fouraxis::buildMeshCollisionGeometry(fouraxistest::deepSlotBlock(),
                                                        fouraxis::identityPlanningTransform());
    CountingContext context;
    SweepCertificationRequest request;
    request.poses = {{0, 0, 100, 0}};
    const auto r = fouraxis::certifySweeps(g, kTool, request, context);
    EXPECT_TRUE(r.moves.empty());
    // With no moves there is nothing that failed, so an empty result counts as clear.
    EXPECT_TRUE(r.allClear());
}

} // namespace
