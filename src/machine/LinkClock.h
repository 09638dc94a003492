#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

class QObject;

// A timer of the link supervision, made by a LinkClock. Stopped when made;
// its callback runs on the thread that made it. Use it on that thread only.
class LinkTimer
{
public:
    virtual ~LinkTimer();

    // (Re)starts the timer: the callback runs once ms have passed, then every
    // ms again unless the timer is single-shot.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// The time the link supervision runs on: a millisecond count and the timers
// that fire by it. system() is the real one; tests put in a clock of their
// own and move it forward by hand.
class LinkClock
{
public:
    virtual ~LinkClock();

    // Milliseconds; only differences mean something. Any thread.
    virtual qint64 nowMs() const = 0;
    // A stopped timer whose callback runs on the calling thread.
    virtual std::unique_ptr<LinkTimer> createTimer(bool singleShot,
                                                   std::function<void()> onTimeout) = 0;
    // Runs callback once, ms from now, on context's thread, unless context is
    // gone by then.
    virtual void singleShot(int ms, QObject *context, std::function<void()> callback) = 0;

    // Wall-clock milliseconds since 1970 and QTimer timers on the event loop.
    static std::unique_ptr<LinkClock> system();
};
