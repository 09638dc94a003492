// The background disposal frees what it is handed on its own thread, in order, and the
// caller's wait returns only once all of it is freed. Run under ThreadSanitizer too.

#include <platform/BackgroundDisposal.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// What the probes saw, shared with the test under one lock.
struct Record
{
    std::mutex mutex;
    std::condition_variable opened;
    bool gateOpen = false;
    std::vector<int> freed;
    std::vector<std::thread::id> threads;
    std::vector<bool> onDisposal;
};

// Freed on another thread than the one that made it, it waits until the test opens the
// gate, so the test can look while it is held.
class Probe
{
public:
    Probe(Record &record, int id, bool gated)
        : m_record(&record), m_id(id), m_gated(gated), m_maker(std::this_thread::get_id())
    {
    }
    Probe(Probe &&other) noexcept
        : m_record(std::exchange(other.m_record, nullptr)), m_id(other.m_id),
          m_gated(other.m_gated), m_maker(other.m_maker)
    {
    }
    Probe(const Probe &) = delete;
    ~Probe()
    {
        if (!m_record)
            return;
        std::unique_lock<std::mutex> lock(m_record->mutex);
        if (m_gated && std::this_thread::get_id() != m_maker)
            m_record->opened.wait(lock, [this] { return m_record->gateOpen; });
        m_record->freed.push_back(m_id);
        m_record->threads.push_back(std::this_thread::get_id());
        m_record->onDisposal.push_back(BackgroundDisposal::onDisposalThread());
    }

private:
    Record *m_record;
    int m_id;
    bool m_gated;
    std::thread::id m_maker;
};

} // namespace

TEST(BackgroundDisposal, FreesOffTheCallersThreadInOrderAndTheWaitSeesAllOfItFreed)
{
    Record record;
    BackgroundDisposal::handOver(Probe(record, 1, true));
    std::vector<Probe> many;
    for (int id = 2; id <= 4; ++id)
        many.emplace_back(record, id, false);
    BackgroundDisposal::handOver(std::move(many));
    {
        // The first is held at the gate: nothing of it, nor of what came after, is freed yet.
        std::lock_guard<std::mutex> lock(record.mutex);
        EXPECT_TRUE(record.freed.empty());
        record.gateOpen = true;
    }
    record.opened.notify_all();
    BackgroundDisposal::waitUntilIdle();

    std::lock_guard<std::mutex> lock(record.mutex);
    EXPECT_EQ(record.freed, (std::vector<int>{1, 2, 3, 4}));
    ASSERT_EQ(record.threads.size(), 4u);
    for (const std::thread::id &thread : record.threads) {
        EXPECT_NE(thread, std::this_thread::get_id());
        EXPECT_EQ(thread, record.threads.front());
    }
    // The destructors know where they run; the caller's thread is not it.
    EXPECT_EQ(record.onDisposal, std::vector<bool>(4, true));
    EXPECT_FALSE(BackgroundDisposal::onDisposalThread());
}

TEST(BackgroundDisposal, WaitingWithNothingHandedOverReturns)
{
    BackgroundDisposal::waitUntilIdle();
    BackgroundDisposal::handOver(std::unique_ptr<BackgroundDisposal::Held>());
    BackgroundDisposal::waitUntilIdle();
}
