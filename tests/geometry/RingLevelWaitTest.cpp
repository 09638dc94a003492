// The level loop waiting on an offset a worker holds: a Stop must end the wait while the
// worker is still at it, by whichever context the job reaches the loop through, and with no
// more asks than the loop's next check would have made.

#include <geometry/internal/RingLevelAside.h>
#include <geometry/RingLevelStop.h>
#include <platform/Job.h>
#include <platform/RelayedStop.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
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

TEST(RingLevelWait, StopEndsTheWaitOnAWorkersOffset)
{
    const std::vector<Road> roads = {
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
    for (const Road &road : roads) {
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

} // namespace ringlevelwait
