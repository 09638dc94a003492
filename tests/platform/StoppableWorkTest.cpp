// A long call run aside with the job's Stop: a Stop raised while it runs ends the job at once,
// the call finishes alone and its value is neither handed back nor kept; without Stop its
// value or what it threw comes back.

#include <platform/StoppableWork.h>

#include <support/HeldCall.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

using fenrik::test::HeldCall;
using fenrik::test::RunEnd;
using fenrik::test::StoppedRun;

// Values of the call made and still alive.
struct Counts
{
    std::mutex mutex;
    std::condition_variable changed;
    int made = 0;
    int alive = 0;
};

class Token
{
public:
    explicit Token(std::shared_ptr<Counts> counts) : m_counts(std::move(counts))
    {
        const std::lock_guard<std::mutex> lock(m_counts->mutex);
        ++m_counts->made;
        ++m_counts->alive;
    }
    ~Token()
    {
        const std::lock_guard<std::mutex> lock(m_counts->mutex);
        --m_counts->alive;
        m_counts->changed.notify_all();
    }
    Token(const Token &) = delete;
    Token &operator=(const Token &) = delete;

private:
    std::shared_ptr<Counts> m_counts;
};

TEST(StoppableWork, AStopWhileTheCallRunsEndsTheJobAndTheCallsValueIsNeitherUsedNorKept)
{
    auto counts = std::make_shared<Counts>();
    HeldCall held("slow call");
    int used = 0;
    StoppedRun run(held, [&used, counts](JobContext &job) {
        const std::shared_ptr<Token> value =
            runStoppable(&job, "slow call", [counts] { return std::make_shared<Token>(counts); });
        ++used;
    });
    ASSERT_TRUE(held.waitHeld());
    EXPECT_EQ(run.stopWhileHeld(), RunEnd::Cancelled);
    EXPECT_EQ(used, 0);

    // Let go, the call ends alone and its value goes with it. The limit only keeps a kept
    // value from hanging the test.
    held.release();
    std::unique_lock<std::mutex> lock(counts->mutex);
    EXPECT_TRUE(
        counts->changed.wait_for(lock, std::chrono::minutes(1),
                                 [&counts] { return counts->made == 1 && counts->alive == 0; }))
        << "made " << counts->made << ", alive " << counts->alive;
}

TEST(StoppableWork, WithoutStopTheCallsValueOrWhatItThrewComesBack)
{
    InlineJobContext job;
    EXPECT_EQ(runStoppable(&job, "value", [] { return 42; }), 42);
    EXPECT_EQ(runStoppable(nullptr, "value", [] { return 7; }), 7);
    try {
        runStoppable(&job, "throws", []() -> int { throw std::length_error("too long"); });
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::length_error &e) {
        EXPECT_STREQ(e.what(), "too long");
    }
    // Stopped before it starts, the call never runs.
    HeldCall held("never");
    job.cancelRequested = true;
    EXPECT_THROW(runStoppable(&job, "never", [] { return 1; }), JobCancelled);
    EXPECT_EQ(held.entries(), 0);
}

} // namespace
