#pragma once

#include <atomic>
#include <exception>
#include <mutex>

namespace stocksim {

// The first exception thrown on any thread of a parallel region, which none may leave: kept
// there and rethrown once the region is done. The other threads may ask whether one failed,
// to stop early.
class FirstFailure
{
public:
    // Inside a catch (...) block of the region.
    void keep()
    {
        m_failed.store(true);
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_error)
            m_error = std::current_exception();
    }

    bool failed() const { return m_failed.load(); }

    void rethrow() const
    {
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    std::atomic<bool> m_failed{false};
    std::exception_ptr m_error;
    std::mutex m_mutex;
};

} // namespace stocksim
