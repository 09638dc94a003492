#pragma once

// A job asked and told from several threads at once, as work cut side by side asks it.

#include <platform/Job.h>

#include <atomic>
#include <mutex>

namespace cam {

// The whole's job as the threads that cut parts of one run side by side ask it: one at a
// time, as a job asked from one thread is, and its progress never falling back (each thread
// tells its own). Any thread; the whole outlives it.
class SerialJob : public JobContext
{
public:
    explicit SerialJob(JobContext &whole) : m_whole(whole) {}
    // Asked between every few rings on every thread: a thread that finds another asking goes
    // on and asks again at its next ask; a stop once seen is told to all.
    bool cancelled() const override;
    bool stopRequested() const override
    {
        return m_stopped.load(std::memory_order_relaxed) || m_whole.stopRequested();
    }
    void progress(double fraction, const QString &stage) override;

private:
    JobContext &m_whole;
    mutable std::atomic<bool> m_stopped{false};
    // Held by the thread asking the whole. A line of its own, and only read by a thread that
    // finds it held: every worker took it between its rings, and the stop flag and this
    // object's other fields were missed from every cache with it.
    alignas(64) mutable std::atomic<bool> m_asking{false};
    alignas(64) std::mutex m_telling;
    double m_last = 0.0;
};

} // namespace cam
