#pragma once

#include <machine/LinkClock.h>

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace fenrik::test {

// A LinkClock that stands still until the test moves it: advance() runs the
// timers that fall due on the way, in the order they fall due, on the
// calling thread. Timers and single shots belong to the test thread.
class ManualLinkClock : public LinkClock
{
public:
    ManualLinkClock();
    ~ManualLinkClock() override;

    qint64 nowMs() const override;
    std::unique_ptr<LinkTimer> createTimer(bool singleShot,
                                           std::function<void()> onTimeout) override;
    void singleShot(int ms, QObject *context, std::function<void()> callback) override;

    // Moves the time on by ms.
    void advance(qint64 ms);
    // Moves the time on as a thread held up that long sees it: nothing runs on the way, then
    // what fell due runs, each repeating timer once (its missed timeouts come as one, as a
    // QTimer's do).
    void holdUp(qint64 ms);
    // Runs the event loop until `done` holds, moving the time on stepMs at a look; false when it
    // still does not after waitUntil's guard of limitMs. The time runs at most `pace` times as
    // fast as the wall clock, over timeScale(): a peer on another thread, slowed by a loaded
    // machine as much as this one, answers within as much of this clock's time as on an idle
    // machine. A faster pace suits stretches where the link waits on its own timetable only.
    bool runUntil(const std::function<bool()> &done, qint64 stepMs, int limitMs = 20000,
                  qint64 pace = 2);
    // Whether a timer or single shot is waiting to run.
    bool hasPending() const;
    // Milliseconds until the next one falls due; -1 when none waits.
    qint64 msUntilNext() const;

private:
    class Timer;
    struct Shot
    {
        qint64 due;
        quint64 order;
        QPointer<QObject> context;
        std::function<void()> callback;
    };

    // The earliest due time among timers and shots, or -1.
    qint64 nextDue() const;
    void runOneDue(qint64 due);

    // Starts far from 0: the link treats a zero time as "never".
    std::atomic<qint64> m_now{1000000};
    quint64 m_order = 0;
    std::vector<Timer *> m_timers;
    std::vector<Shot> m_shots;
};

} // namespace fenrik::test
