#pragma once

// A long call run aside with a job's Stop (runStoppable) held where it starts until the test
// lets it go, and the job that makes it run on a thread of its own: Stop is raised while the
// call surely runs, and the job must then end with the call still held. Header only; the
// programs that use it link the platform area.

#include <platform/Job.h>
#include <platform/StoppableWork.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <utility>

namespace fenrik::test {

class HeldCall
{
public:
    // Holds every call of this name from now until release() or the end of the object.
    explicit HeldCall(std::string name) : m_state(std::make_shared<State>())
    {
        m_state->name = std::move(name);
        setStoppableProbeForTest([state = m_state](const char *call) {
            if (state->name != call)
                return;
            std::unique_lock<std::mutex> lock(state->mutex);
            ++state->entries;
            state->thread = std::this_thread::get_id();
            state->changed.notify_all();
            state->changed.wait(lock, [&state] { return state->released; });
        });
    }
    ~HeldCall()
    {
        release();
        setStoppableProbeForTest({});
    }
    HeldCall(const HeldCall &) = delete;
    HeldCall &operator=(const HeldCall &) = delete;

    // True once the call is held; false when ended() came first (the call never started).
    bool waitHeld()
    {
        std::unique_lock<std::mutex> lock(m_state->mutex);
        m_state->changed.wait(lock, [this] { return m_state->entries > 0 || m_state->ended; });
        return m_state->entries > 0;
    }
    void release()
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->released = true;
        m_state->changed.notify_all();
    }
    bool released() const
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->released;
    }
    // Times the call started.
    int entries() const
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->entries;
    }
    std::thread::id heldOn() const
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->thread;
    }
    // The work that should reach the call has ended.
    void ended()
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->ended = true;
        m_state->changed.notify_all();
    }

private:
    struct State
    {
        std::string name;
        mutable std::mutex mutex;
        std::condition_variable changed;
        int entries = 0;
        bool released = false;
        bool ended = false;
        std::thread::id thread;
    };
    std::shared_ptr<State> m_state;
};

// How a job run by StoppedRun ended.
enum class RunEnd
{
    Returned,
    Cancelled,
    Threw,
};

inline void PrintTo(RunEnd end, std::ostream *os)
{
    *os << (end == RunEnd::Returned    ? "returned"
            : end == RunEnd::Cancelled ? "cancelled"
                                       : "threw");
}

// work(job) on a thread of its own, with a job stopped by stopWhileHeld().
class StoppedRun
{
public:
    StoppedRun(HeldCall &held, std::function<void(JobContext &)> work)
        : m_held(held), m_thread([this, work = std::move(work)] {
              try {
                  work(m_job);
                  m_end = RunEnd::Returned;
              } catch (const JobCancelled &) {
                  m_end = RunEnd::Cancelled;
              } catch (...) {
                  m_end = RunEnd::Threw;
              }
              m_held.ended();
              const std::lock_guard<std::mutex> lock(m_mutex);
              m_finished = true;
              m_done.notify_all();
          })
    {
    }
    ~StoppedRun()
    {
        if (m_thread.joinable()) {
            m_held.release();
            m_thread.join();
        }
    }
    StoppedRun(const StoppedRun &) = delete;
    StoppedRun &operator=(const StoppedRun &) = delete;

    // Raises Stop while the call is held and waits for the job to end, the call still held.
    // A call held on the job's own thread cannot let the job end: it is let go, and the run
    // fails. So is a job that waits for the call: the wait only bounds that failure. How the
    // job ended.
    RunEnd stopWhileHeld()
    {
        m_job.cancelRequested = true;
        if (m_held.heldOn() == m_thread.get_id()) {
            ADD_FAILURE() << "the held call runs on the job's own thread";
            m_held.release();
        }
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_done.wait_for(lock, std::chrono::seconds(60), [this] { return m_finished; })) {
                ADD_FAILURE() << "the job did not end while the call was held";
                m_held.release();
            }
        }
        m_thread.join();
        EXPECT_FALSE(m_held.released()) << "the job ended only once the call was let go";
        return m_end;
    }

private:
    HeldCall &m_held;
    InlineJobContext m_job;
    RunEnd m_end = RunEnd::Threw;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

} // namespace fenrik::test
