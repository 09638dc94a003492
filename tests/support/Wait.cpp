#include "support/Wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

namespace fenrik::test {

namespace {
// Wakes the blocked event loop often enough to see conditions that another
// thread changes without posting an event.
constexpr int kSliceMs = 5;

void runFor(const std::function<bool()> &done, int limitMs, bool *met)
{
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.start(kSliceMs);
    while (!(*met = done())) {
        if (clock.elapsed() >= limitMs)
            return;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
} // namespace

bool waitUntil(const std::function<bool()> &done, int limitMs)
{
    bool met = false;
    runFor(done, limitMs, &met);
    return met;
}

void settle(int ms)
{
    bool met = false;
    runFor([] { return false; }, ms, &met);
}

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace fenrik::test
