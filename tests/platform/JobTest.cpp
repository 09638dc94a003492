/*
 * Runs work on Job's worker thread while the test's thread plays the owner. Results and progress
 * reach the owner through its event queue, so a test sees nothing until waitUntil or processEvents
 * lets events run. Gates fix the moment at which a cancel, a second start or a destruction meets
 * the work. The tests follow a job through its value, cancellation, thrown error, progress and
 * reuse, up to its destruction while working.
 */
#include <platform/Job.h>

#include <support/Wait.h>

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Lets a test hold the work at a point until it says go.
class Gate
{
public:
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }
    // The condition is tested under the lock, so an open() that came first is not missed and a
    // spurious wakeup goes back to waiting. Nothing closes the gate again.
    void waitOpen()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
};

TEST(Job, HandsTheValueBackOnTheOwnersThread)
{
    Job job;
    // Written on the worker and read here after the result has arrived, so the handover puts the
    // write before the read.
    QThread *workThread = nullptr;
    QThread *doneThread = nullptr;
    std::optional<JobResult<int>> got;
    ASSERT_TRUE(job.start<int>(
        [&](JobContext &) {
            workThread = QThread::currentThread();
            return 42;
        },
        [&](JobResult<int> r) {
            doneThread = QThread::currentThread();
            got = std::move(r);
        }));
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return got.has_value(); }));
    EXPECT_TRUE(got->ok());
    EXPECT_EQ(*got->value, 42);
    EXPECT_FALSE(got->cancelled);
    EXPECT_TRUE(got->error.isEmpty());
    EXPECT_NE(workThread, QCoreApplication::instance()->thread());
    EXPECT_EQ(doneThread, QCoreApplication::instance()->thread());
    EXPECT_FALSE(job.isRunning());
}

TEST(Job, StopsAtTheWorksNextCheckWhenCancelled)
{
    Job job;
    Gate started;
    std::optional<JobResult<int>> got;
    job.start<int>(
        [&](JobContext &context) {
            started.open();
            for (;;)
                context.throwIfCancelled();
            // Not reached, but it gives the lambda the int return type that start<int> needs.
            return 0;
        },
        [&](JobResult<int> r) { got = std::move(r); });
    // Makes sure the cancel meets work that is already running, not a job still waiting to begin.
    started.waitOpen();
    EXPECT_TRUE(job.isRunning());
    job.cancel();
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return got.has_value(); }));
    EXPECT_TRUE(got->cancelled);
    EXPECT_FALSE(got->ok());
    // Cancelling is its own outcome and is not reported as an error text.
    EXPECT_TRUE(got->error.isEmpty());
}

// A wait that must end at Stop reads it without asking; the work then ends as cancelled.
TEST(Job, StopIsReadWithoutAnAsk)
{
    Job job;
    Gate started;
    std::atomic<bool> heard{false};
    // A way out of the loop should the stop not be heard. Without it, destroying the job would
    // wait for work that does not end.
    std::atomic<bool> giveUp{false};
    std::optional<JobResult<int>> got;
    job.start<int>(
        [&](JobContext &context) {
            started.open();
            while (!context.stopRequested() && !giveUp.load())
                std::this_thread::yield();
            // Read again after the loop, because the loop may also have ended through giveUp.
            heard.store(context.stopRequested());
            return 0;
        },
        [&](JobResult<int> r) { got = std::move(r); });
    started.waitOpen();
    job.cancel();
    const bool ended = fenrik::test::waitUntil([&] { return got.has_value(); });
    giveUp.store(true);
    // If the first wait ran out, giveUp has now freed the work, so a second wait can collect the
    // result and the check of heard reports the failure instead of a hang.
    ASSERT_TRUE(ended || fenrik::test::waitUntil([&] { return got.has_value(); }));
    EXPECT_TRUE(heard.load());
    // The work returned 0 in the ordinary way; the stop request alone makes the result a cancelled
    // one.
    EXPECT_TRUE(got->cancelled);

    InlineJobContext inlineJob;
    const JobPart part(inlineJob, 0.0, 0.5);
    EXPECT_FALSE(part.stopRequested());
    // Set after the part was made, so the part must read its parent's flag at each call and not a
    // copy from construction.
    inlineJob.cancelRequested.store(true);
    EXPECT_TRUE(part.stopRequested());
}

// A Stop pressed while the job still shows as running used to lose to work that had just
// returned: its value was on its way to the owner, which then replaced what the user kept.
TEST(Job, ACancelBeforeTheValueArrivesWins)
{
    Job job;
    std::optional<JobResult<int>> got;
    // Moved into the work below, not copied. A second owner left in this function would keep the
    // weak pointer alive and the loop would not end.
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> alive = token;
    ASSERT_TRUE(job.start<int>([token = std::move(token)](JobContext &) { return 7; },
                               [&](JobResult<int> r) { got = std::move(r); }));
    // The work's captures die with the worker's callable, after its result was queued; no
    // event runs here, so the result waits in this thread's queue.
    while (!alive.expired())
        std::this_thread::yield();
    EXPECT_TRUE(job.isRunning());
    job.cancel();
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return got.has_value(); }));
    EXPECT_TRUE(got->cancelled);
    EXPECT_FALSE(got->ok());
    EXPECT_FALSE(job.isRunning());
}

TEST(Job, ReportsWhatTheWorkThrewAsItsError)
{
    Job job;
    std::optional<JobResult<int>> got;
    // The return type is spelled out because a lambda that only throws would be deduced as void.
    job.start<int>([](JobContext &) -> int { throw std::runtime_error("bad face 7"); },
                   [&](JobResult<int> r) { got = std::move(r); });
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return got.has_value(); }));
    EXPECT_FALSE(got->ok());
    EXPECT_FALSE(got->cancelled);
    EXPECT_EQ(got->error, QStringLiteral("bad face 7"));
}

TEST(Job, CoalescesProgressAndEndsWithTheLastReport)
{
    Job job;
    std::vector<double> seen;
    QObject::connect(&job, &Job::progressed, &job,
                     [&](double fraction, const QString &) { seen.push_back(fraction); });
    bool done = false;
    job.start<int>(
        [](JobContext &context) {
            for (int i = 1; i <= 100000; ++i)
                context.progress(i / 100000.0, QStringLiteral("reading"));
            return 1;
        },
        [&](JobResult<int>) { done = true; });
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return done; }));
    // Delivers any progress report still queued when the result came in.
    QCoreApplication::processEvents();
    ASSERT_FALSE(seen.empty());
    // Far fewer reports than calls reach the owner, the last one among them.
    EXPECT_LT(seen.size(), 100000u);
    EXPECT_DOUBLE_EQ(seen.back(), 1.0);
    // Merging may drop reports but must not reorder them; equal neighbours would pass.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST(Job, RefusesASecondStartWhileWorking)
{
    Job job;
    Gate release;
    int finishedCount = 0;
    // Both this start and the refused one pass an empty callback, so the finished signal is the
    // test's only sign that the first job ended.
    QObject::connect(&job, &Job::finished, &job, [&] { ++finishedCount; });
    ASSERT_TRUE(job.start<int>(
        [&](JobContext &) {
            release.waitOpen();
            return 1;
        },
        {}));
    EXPECT_FALSE(job.start<int>([](JobContext &) { return 2; }, {}));
    release.open();
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return finishedCount == 1; }));
    int second = 0;
    // Once finished has been seen, the same Job takes new work.
    ASSERT_TRUE(job.start<int>([](JobContext &) { return 2; },
                               [&](JobResult<int> r) { second = r.value.value_or(0); }));
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return second == 2; }));
}

TEST(Job, DestroyingTheOwnerCancelsAndJoinsWithoutCallingBack)
{
    std::atomic<bool> sawCancel{false};
    bool called = false;
    Gate started;
    {
        // The scope ends while the work still loops on cancelled(), so the destructor must ask for
        // the cancel before it waits for the thread; waiting first would hang.
        Job job;
        job.start<int>(
            [&](JobContext &context) {
                started.open();
                while (!context.cancelled())
                    std::this_thread::yield();
                sawCancel = true;
                return 0;
            },
            [&](JobResult<int>) { called = true; });
        started.waitOpen();
    }
    // The work ended before the destructor returned.
    EXPECT_TRUE(sawCancel.load());
    // A callback left in the queue by the destroyed job would run here and set called.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

} // namespace
