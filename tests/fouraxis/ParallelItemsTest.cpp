/*
 * Checks how a parallel loop over numbered items runs them, reports progress, and passes
 * cancellation and exceptions back to its caller. A small job object scripts when cancelling
 * begins, and counters filled by the loop body show which items ran. The fixture sets the OpenMP
 * thread count around each test.
 */
#include <fouraxis/internal/ParallelItems.h>

#include <platform/Job.h>

#include <gtest/gtest.h>

#include <omp.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

using fouraxis::detail::AfterFailure;
using fouraxis::detail::parallelItems;

// Cancels once it has been asked the given number of times; keeps the last progress.
class CancelAfter : public JobContext
{
public:
    explicit CancelAfter(int n) : m_n(n) {}
    // A negative limit never cancels; 0 cancels at the first question; 1 answers no once and yes
    // from then on.
    bool cancelled() const override { return m_n >= 0 && ++m_asked > m_n; }
    void progress(double fraction, const QString &) override { last = fraction; }
    std::atomic<double> last{-1};

private:
    int m_n;
    // Mutable because cancelled() is const, atomic because loop threads may ask at the same time.
    mutable std::atomic<int> m_asked{0};
};

// Runs the loop on four threads, as the planners do on a desktop.
class ParallelItems : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = omp_get_max_threads();
        omp_set_num_threads(4);
    }
    void TearDown() override { omp_set_num_threads(m_saved); }

private:
    int m_saved = 1;
};

TEST_F(ParallelItems, EveryItemRunsOnceInItsOwnSlot)
{
    for (const int chunk : {1, 32}) {
        CancelAfter never(-1);
        // Plain ints suffice: each item writes only its own element, and the vector is read after
        // the loop returns.
        std::vector<int> runs(1000, 0);
        parallelItems(runs.size(), &never, chunk, [&](std::size_t i) { ++runs[i]; });
        EXPECT_EQ(runs, std::vector<int>(1000, 1)) << chunk;
        EXPECT_EQ(never.last.load(), 1.0) << chunk;
    }
}

TEST_F(ParallelItems, RunRestStillRunsEveryItemAfterAnError)
{
    std::vector<int> runs(200, 0);
    EXPECT_THROW(parallelItems(
                     runs.size(), nullptr, 1,
                     [&](std::size_t i) {
                         // Counted before the throw, so the failing item also shows as run.
                         ++runs[i];
                         if (i == 0)
                             throw std::invalid_argument("first item");
                     },
                     AfterFailure::RunRest),
                 std::invalid_argument);
    EXPECT_EQ(runs, std::vector<int>(200, 1));
}

TEST_F(ParallelItems, CancelIsRaisedAndAnErrorWinsOverIt)
{
    CancelAfter atOnce(0);
    std::atomic<int> ran{0};
    EXPECT_THROW(parallelItems(100, &atOnce, 1, [&](std::size_t) { ++ran; }), JobCancelled);
    // A job cancelled from the start must not run a single item.
    EXPECT_EQ(ran.load(), 0);
    EXPECT_LT(atOnce.last.load(), 1.0);

    // Cancelled while one item fails: the caller hears the failure, not the cancel.
    CancelAfter soon(1);
    EXPECT_THROW(
        parallelItems(100, &soon, 1, [](std::size_t) { throw std::domain_error("broken item"); }),
        std::domain_error);
}

TEST_F(ParallelItems, WithoutAJobOnlyErrorsStopTheLoop)
{
    std::atomic<int> ran{0};
    EXPECT_NO_THROW(parallelItems(0, nullptr, 1, [&](std::size_t) { ++ran; }));
    // An empty range is no error and adds nothing, so the total below comes from the 50 items
    // alone.
    EXPECT_NO_THROW(parallelItems(50, nullptr, 1, [&](std::size_t) { ++ran; }));
    EXPECT_EQ(ran.load(), 50);
}

} // namespace
