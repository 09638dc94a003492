#pragma once

#include <exception>
#include <mutex>

namespace tridexel {

// The first exception thrown on any thread of a parallel region, which none may leave: kept
// there and rethrown once the region is done.
class FirstFailure
{
public:
    // Inside a catch (...) block of the region.
    void keepCurrent()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_failure)
            m_failure = std::current_exception();
    }

    void rethrowIfAny() const
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    std::exception_ptr m_failure;
    std::mutex m_mutex;
};

} // namespace tridexel
