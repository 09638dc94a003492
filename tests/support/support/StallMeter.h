#pragma once

// The longest time the event loop did not beat while the meter lives: a window frozen by work
// done on its thread, or by a wait there. Time the thread stood ready but was not run, as a
// loaded machine's scheduler gave its cores to others, is left out where the kernel counts it:
// that time the program does not decide, and it changes between a frame timed as reference
// and the stall held to it.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace fenrik::test {

// Nanoseconds the calling thread has waited on a run queue, or 0 where the kernel does not say.
inline qint64 runQueueWaitNs()
{
    std::FILE *file = std::fopen("/proc/thread-self/schedstat", "r");
    if (!file)
        return 0;
    unsigned long long running = 0, waiting = 0;
    const int read = std::fscanf(file, "%llu %llu", &running, &waiting);
    std::fclose(file);
    return read == 2 ? qint64(waiting) : 0;
}

// Milliseconds since start on the calling thread's own account: the wall clock less the time
// it waited for a core.
class OwnClock
{
public:
    OwnClock() { start(); }
    void start()
    {
        m_wall.start();
        m_waited = runQueueWaitNs();
    }
    qint64 elapsed() const
    {
        const qint64 waited = (runQueueWaitNs() - m_waited) / 1000000;
        return std::max<qint64>(0, m_wall.elapsed() - waited);
    }

private:
    QElapsedTimer m_wall;
    qint64 m_waited = 0;
};

class StallMeter
{
public:
    explicit StallMeter(int beatMs = 5)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_sinceBeat.elapsed());
            m_sinceBeat.start();
        });
        m_timer.start(beatMs);
    }
    qint64 longestMs() const { return std::max(m_longest, m_sinceBeat.elapsed()); }

private:
    OwnClock m_sinceBeat;
    QTimer m_timer;
    qint64 m_longest = 0;
};

} // namespace fenrik::test
