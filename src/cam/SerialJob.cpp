/*
 * Lets several threads share one wrapped job: stop queries reach it one thread at a time, and
 * progress calls are serialized under a lock.
 */
#include "internal/SerialJob.h"

#include <algorithm>

namespace cam {

bool SerialJob::cancelled() const
{
    if (m_stopped.load(std::memory_order_relaxed))
        return true;
    // Whoever finds a query running gets false at once instead of waiting, so false can mean not
    // known yet; later calls see m_stopped.
    if (m_asking.load(std::memory_order_relaxed) ||
        m_asking.exchange(true, std::memory_order_acquire))
        return false;
    struct Done
    {
        std::atomic<bool> &asking;
        ~Done() { asking.store(false, std::memory_order_release); }
    };
    bool stop = false;
    {
        const Done done{m_asking};
        stop = m_whole.cancelled();
    }
    if (!stop)
        return false;
    m_stopped.store(true, std::memory_order_relaxed);
    return true;
}

void SerialJob::progress(double fraction, const QString &stage)
{
    const std::lock_guard<std::mutex> lock(m_telling);
    m_last = std::max(m_last, fraction);
    m_whole.progress(m_last, stage);
}

} // namespace cam
