// The level loop waiting on an offset a worker holds: a Stop must end the wait while the
// worker is still at it, by whichever context the job reaches the loop through, and with no
// more asks than the loop's next check would have made.

#include <geometry/internal/RingLevelAside.h>
#include <geometry/RingLevelStop.h>
#include <geometry/mesh/ThreadPool.h>
#include <platform/Job.h>
#include <platform/RelayedStop.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ringlevelwait {

// The job: counts its asks, and says Stop from the test's word on.
class CountedStop : public JobContext
{
public:
    bool cancelled() const override
    {
        ++asks;
        return stop.load();
    }
    bool stopRequested() const override { return stop.load(); }
    void progress(double, const QString &) override {}

    std::atomic<bool> stop{false};
    mutable std::atomic<int> asks{0};
};

// An offset a worker runs until the test lets it go.
struct HeldOffset
{
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
};

struct Road
{
    std::string name;
    // The context the loop sees, made over the job.
    std::function<std::unique_ptr<JobContext>(JobContext &)> over;
};

// The contexts the loop may reach its job through.
std::vector<Road> roads()
{
    return {
        {"the job", nullptr},
        {"a part of it",
         [](JobContext &job) { return std::make_unique<JobPart>(job, 0.25, 0.75); }},
        {"relayed", [](JobContext &job) { return std::make_unique<RelayedStop>(&job); }},
        {"a part of the relay",
         [](JobContext &job) {
             struct PartOfRelay : JobContext
             {
                 explicit PartOfRelay(JobContext &job) : relay(&job), part(relay, 0.0, 1.0) {}
                 bool cancelled() const override { return part.cancelled(); }
                 bool stopRequested() const override { return part.stopRequested(); }
                 void progress(double, const QString &) override {}
                 RelayedStop relay;
                 JobPart part;
             };
             return std::make_unique<PartOfRelay>(job);
         }},
    };
}

TEST(RingLevelWait, StopEndsTheWaitOnAWorkersOffset)
{
    for (const Road &road : roads()) {
        SCOPED_TRACE(road.name);
        CountedStop job;
        const std::unique_ptr<JobContext> over = road.over ? road.over(job) : nullptr;
        JobContext &seen = over ? *over : job;

        auto held = std::make_shared<HeldOffset>();
        Utility::AsideTask<int> offset([held] {
            held->started.set_value();
            held->released.wait();
            return 7;
        });
        // A worker has it: the loop can only wait.
        held->started.get_future().wait();

        std::promise<void> waiting;
        auto loop = std::async(std::launch::async, [&] {
            const Utility::RingLevelJobScope scope(seen);
            waiting.set_value();
            try {
                offset.take();
            } catch (const JobCancelled &) {
                return true;
            }
            return false;
        });
        waiting.get_future().wait();
        job.stop.store(true);

        // Only a hung wait comes near this; the worker is let go either way so the test ends.
        const bool ended = loop.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
        held->release.set_value();
        ASSERT_TRUE(ended) << "the wait on the held offset did not hear Stop";
        EXPECT_TRUE(loop.get());
        // The one ask that heard the Stop, as the loop's next check would have made.
        EXPECT_EQ(job.asks.load(), 1);
    }
}

// Every shared worker held on a task of its own until the scope ends, so that an offset
// handed to them waits for its waiter.
class WorkersHeld
{
public:
    WorkersHeld()
    {
        const unsigned workers = geometry::ThreadPool::sharedWorkers();
        auto all = std::make_shared<std::promise<void>>();
        auto count = std::make_shared<std::atomic<unsigned>>(0);
        for (unsigned k = 0; k < workers; ++k)
            geometry::ThreadPool::lasting().enqueue([all, count, workers, go = go] {
                if (count->fetch_add(1) + 1 == workers)
                    all->set_value();
                go.wait();
            });
        all->get_future().wait();
    }
    ~WorkersHeld() { release.set_value(); }
    WorkersHeld(const WorkersHeld &) = delete;
    WorkersHeld &operator=(const WorkersHeld &) = delete;

private:
    std::promise<void> release;
    std::shared_future<void> go = release.get_future().share();
};

TEST(RingLevelWait, StopEndsAnOffsetTheLoopRunsItself)
{
    for (const Road &road : roads()) {
        SCOPED_TRACE(road.name);
        CountedStop job;
        const std::unique_ptr<JobContext> over = road.over ? road.over(job) : nullptr;
        JobContext &seen = over ? *over : job;

        const WorkersHeld held;
        std::promise<std::thread::id> ranOn;
        std::promise<void> stopSaid;
        std::shared_future<void> said = stopSaid.get_future().share();
        std::atomic<bool> checkHeard{false};
        Utility::AsideTask<int> offset([&ranOn, said, &checkHeard] {
            ranOn.set_value(std::this_thread::get_id());
            said.wait();
            try {
                Utility::throwIfRingLevelsCancelled();
            } catch (const JobCancelled &) {
                checkHeard.store(true);
                throw;
            }
            return 7;
        });

        auto loop = std::async(std::launch::async, [&] {
            const Utility::RingLevelJobScope scope(seen);
            try {
                offset.take();
            } catch (const JobCancelled &) {
                return std::make_pair(std::this_thread::get_id(), true);
            }
            return std::make_pair(std::this_thread::get_id(), false);
        });
        const std::thread::id runner = ranOn.get_future().get();
        job.stop.store(true);
        stopSaid.set_value();
        const auto [loopThread, stopped] = loop.get();

        ASSERT_EQ(runner, loopThread) << "a worker ran the offset: the loop did not run it";
        EXPECT_TRUE(checkHeard.load()) << "the offset's next check did not hear Stop";
        EXPECT_TRUE(stopped) << "the level went on with the stopped offset's result";
        // The one ask that ends the level, as the wait on a worker makes it.
        EXPECT_EQ(job.asks.load(), 1);
    }
}

} // namespace ringlevelwait
