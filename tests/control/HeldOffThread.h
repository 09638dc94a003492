#pragma once

// A named call of the program's (probeStoppableCall) held where it starts until the test lets
// it go, but only off the thread that made the hold: a call made on that thread, the window's,
// is counted and let through, so work that runs there fails the test instead of hanging it.

#include <platform/StoppableWork.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace controlpagetest {

class HeldOffThread
{
public:
    explicit HeldOffThread(std::string name) : m_state(std::make_shared<State>())
    {
        m_state->name = std::move(name);
        m_state->owner = std::this_thread::get_id();
        setStoppableProbeForTest([state = m_state](const char *call) {
            if (state->name != call)
                return;
            std::unique_lock<std::mutex> lock(state->mutex);
            if (std::this_thread::get_id() == state->owner) {
                ++state->onOwner;
                return;
            }
            ++state->held;
            state->changed.wait(lock, [&state] { return state->released; });
        });
    }
    ~HeldOffThread()
    {
        release();
        setStoppableProbeForTest({});
    }
    HeldOffThread(const HeldOffThread &) = delete;
    HeldOffThread &operator=(const HeldOffThread &) = delete;

    void release()
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->released = true;
        m_state->changed.notify_all();
    }
    // Calls that reached the hold off the owner's thread.
    int held() const
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->held;
    }
    // Calls made on the owner's thread.
    int onOwnerThread() const
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->onOwner;
    }

private:
    struct State
    {
        std::string name;
        std::thread::id owner;
        mutable std::mutex mutex;
        std::condition_variable changed;
        int held = 0;
        int onOwner = 0;
        bool released = false;
    };
    std::shared_ptr<State> m_state;
};

} // namespace controlpagetest
