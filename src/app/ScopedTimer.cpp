/*
 * Measures the time between its own construction and destruction and logs it with the given label.
 */
#include "internal/ScopedTimer.h"

#include "internal/Log.h"

ScopedTimer::ScopedTimer(const QString &label) : m_strLabel(label)
{
    m_timer.start();
}

ScopedTimer::~ScopedTimer()
{
    // Whole milliseconds, truncated.
    const qint64 ms = m_timer.nsecsElapsed() / 1000000;
    qCDebug(lcAppStartup) << m_strLabel << "耗时:" << ms << "ms";
}
