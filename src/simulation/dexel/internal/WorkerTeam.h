#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads kept waiting between runs: a tick's work is often shorter than starting a thread,
// waking a waiting one is not.
namespace DexelNS::internal {

class WorkerTeam
{
public:
    WorkerTeam() = default;
    WorkerTeam(const WorkerTeam &) = delete;
    WorkerTeam &operator=(const WorkerTeam &) = delete;
    ~WorkerTeam();

    // Runs `work`, which takes its pieces from a shared counter, on this thread and on up to
    // count - 1 of the team's threads, and returns once every one of them is done with it. A
    // thread the system refuses to start leaves its pieces to the others. One run at a time.
    void run(int count, const std::function<void()> &work);
    // Threads started so far.
    int size() const { return int(m_threads.size()); }

private:
    void serve();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::vector<std::thread> m_threads;
    const std::function<void()> *m_work = nullptr;
    // Runs begun; a thread joins each one at most once.
    std::uint64_t m_run = 0;
    // Of the current run: threads wanted, joined, and finished with it.
    int m_wanted = 0;
    int m_joined = 0;
    std::atomic<int> m_finished{0};
    bool m_stop = false;
};

} // namespace DexelNS::internal
