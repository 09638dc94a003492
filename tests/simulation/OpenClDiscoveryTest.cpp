// The process's first OpenCL device search, held where it starts: a job waiting on it ends at
// its Stop, and a later query takes the answer of that one search. Only the first query of a
// process searches: run where another test of the same process asked first, it is skipped (its
// own entry runs it alone).

#include <compute/opencl/ClRuntime.h>

#include <platform/Job.h>

#include <support/HeldCall.h>

#include <gtest/gtest.h>

namespace {

TEST(OpenClDiscovery, AStopDuringTheFirstSearchEndsTheJobAndALaterQueryTakesItsAnswer)
{
    fenrik::test::HeldCall held("OpenCL device search");
    int answered = 0;
    fenrik::test::StoppedRun run(held, [&answered](JobContext &job) {
        simulation::openClAvailable(&job);
        ++answered;
    });
    if (!held.waitHeld())
        GTEST_SKIP() << "the devices were searched before, or OpenCL is switched off";
    EXPECT_EQ(run.stopWhileHeld(), fenrik::test::RunEnd::Cancelled);
    EXPECT_EQ(answered, 0);

    // The stopped search finishes alone; the queries after it wait for it and search no more.
    held.release();
    const bool available = simulation::openClAvailable();
    InlineJobContext job;
    EXPECT_EQ(simulation::openClAvailable(&job), available);
    EXPECT_EQ(held.entries(), 1);
}

} // namespace
