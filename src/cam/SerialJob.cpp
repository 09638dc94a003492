#include "internal/SerialJob.h"

#include <algorithm>

namespace cam {

bool SerialJob::cancelled() const
{
    if (m_stopped.load(std::memory_order_relaxed))
        return true;
    const std::unique_lock<std::mutex> lock(m_asking, std::try_to_lock);
    if (!lock.owns_lock() || !m_whole.cancelled())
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
