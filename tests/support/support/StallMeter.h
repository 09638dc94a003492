#pragma once

// The longest time the event loop did not beat while the meter lives: a window frozen by work
// done on its thread. The figure is told by the tests, not held to a bound: a loaded
// machine's scheduler decides it as much as the program does.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace fenrik::test {

class StallMeter
{
public:
    explicit StallMeter(int beatMs = 5)
    {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_timer.start(beatMs);
    }
    qint64 longestMs() const { return std::max(m_longest, m_clock.elapsed() - m_last); }

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

} // namespace fenrik::test
