/*
 * Replaces the link's running clock with one that moves only when advance(), holdUp() or
 * runUntil() is called; callbacks run inside that call, on its thread. Timers enter themselves in
 * m_timers, while single shots are kept by value in m_shots. Both take a number from the one
 * counter m_order, so entries due at the same instant run in the order they were started.
 * nextDue() finds the earliest instant, runOneDue() runs one entry there, and advance() repeats
 * the two until its target.
 */
#include "ManualLinkClock.h"

#include <support/Wait.h>

#include <QElapsedTimer>

#include <algorithm>
#include <limits>
#include <utility>

namespace fenrik::test {

class ManualLinkClock::Timer : public LinkTimer
{
public:
    Timer(ManualLinkClock &clock, bool singleShot, std::function<void()> onTimeout)
        : m_clock(clock)
        , m_singleShot(singleShot)
        , m_onTimeout(std::move(onTimeout))
    {
        // The clock holds a bare pointer, so it must outlive the timer, whose destructor takes the
        // pointer out again.
        m_clock.m_timers.push_back(this);
    }

    ~Timer() override
    {
        auto &timers = m_clock.m_timers;
        timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
    }

    void start(int ms) override
    {
        // As QTimer: a negative interval does not start.
        if (ms < 0)
            return;
        m_interval = ms;
        m_due = m_clock.nowMs() + ms;
        m_order = ++m_clock.m_order;
        m_active = true;
    }

    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    void fire()
    {
        // The state is set before the callback, so a start() or stop() made inside it stands. A
        // repeating timer counts on from its due time, not from now.
        if (m_singleShot) {
            m_active = false;
        } else {
            // A zero interval would fire forever at one instant.
            m_due += std::max(m_interval, 1);
            m_order = ++m_clock.m_order;
        }
        m_onTimeout();
    }

    ManualLinkClock &m_clock;
    const bool m_singleShot;
    std::function<void()> m_onTimeout;
    bool m_active = false;
    int m_interval = 0;
    qint64 m_due = 0;
    quint64 m_order = 0;
};

ManualLinkClock::ManualLinkClock() = default;

ManualLinkClock::~ManualLinkClock() = default;

qint64 ManualLinkClock::nowMs() const
{
    return m_now.load();
}

std::unique_ptr<LinkTimer> ManualLinkClock::createTimer(bool singleShot,
                                                        std::function<void()> onTimeout)
{
    return std::make_unique<Timer>(*this, singleShot, std::move(onTimeout));
}

void ManualLinkClock::singleShot(int ms, QObject *context, std::function<void()> callback)
{
    m_shots.push_back({nowMs() + std::max(ms, 0), ++m_order, context, std::move(callback)});
}

qint64 ManualLinkClock::nextDue() const
{
    qint64 due = std::numeric_limits<qint64>::max();
    for (const Timer *timer : m_timers) {
        if (timer->m_active)
            due = std::min(due, timer->m_due);
    }
    for (const Shot &shot : m_shots)
        due = std::min(due, shot.due);
    return due == std::numeric_limits<qint64>::max() ? -1 : due;
}

void ManualLinkClock::runOneDue(qint64 due)
{
    // Of all that fall due at this instant, the one started first.
    Timer *timer = nullptr;
    for (Timer *candidate : m_timers) {
        if (candidate->m_active && candidate->m_due == due
            && (!timer || candidate->m_order < timer->m_order))
            timer = candidate;
    }
    auto shot = m_shots.end();
    for (auto it = m_shots.begin(); it != m_shots.end(); ++it) {
        if (it->due == due && (shot == m_shots.end() || it->order < shot->order))
            shot = it;
    }
    if (shot != m_shots.end() && (!timer || shot->order < timer->m_order)) {
        // Taken out first, since the callback may add a shot and move the vector's storage. A shot
        // whose context is gone is dropped unrun.
        const Shot taken = std::move(*shot);
        m_shots.erase(shot);
        if (taken.context)
            taken.callback();
        return;
    }
    if (timer)
        timer->fire();
}

void ManualLinkClock::advance(qint64 ms)
{
    const qint64 target = nowMs() + ms;
    for (qint64 due = nextDue(); due >= 0 && due <= target; due = nextDue()) {
        // Callbacks see the instant they were due; max() keeps time from running back for entries
        // already overdue.
        m_now = std::max(nowMs(), due);
        runOneDue(due);
    }
    m_now = target;
}

void ManualLinkClock::holdUp(qint64 ms)
{
    m_now = nowMs() + ms;
    // Without this, a 20 ms timer held up for 100 ms would fire five times; pulled up to now, it
    // fires once and is next due 20 ms later.
    for (Timer *timer : m_timers) {
        if (timer->m_active && timer->m_due < nowMs())
            timer->m_due = nowMs();
    }
    advance(0);
}

bool ManualLinkClock::runUntil(const std::function<bool()> &done, qint64 stepMs, int limitMs,
                               qint64 pace)
{
    QElapsedTimer wall;
    wall.start();
    // With pace 2 and timeScale() 1, 50 ms of wall time let the clock step on until it has moved
    // 100 ms.
    qint64 moved = 0;
    return waitUntil(
        [&] {
            // Clock time per wall-clock millisecond on an idle machine.
            if (moved * timeScale() < wall.elapsed() * pace) {
                advance(stepMs);
                moved += stepMs;
            }
            return done();
        },
        limitMs);
}

bool ManualLinkClock::hasPending() const
{
    return nextDue() >= 0;
}

qint64 ManualLinkClock::msUntilNext() const
{
    const qint64 due = nextDue();
    return due < 0 ? -1 : due - nowMs();
}

} // namespace fenrik::test
