#include "support/Wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

#include <limits>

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
constexpr int kMostScale = 100;
} // namespace

int timeScale()
{
    static const int scale = [] {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue("FENRIK_TEST_TIME_SCALE", &ok);
        return ok && value >= 1 && value <= kMostScale ? value : 1;
    }();
    return scale;
}

int guardMs(int ms)
{
    const qint64 scaled = qint64(ms) * timeScale();
    return int(qMin<qint64>(scaled, std::numeric_limits<int>::max()));
}

bool waitUntil(const std::function<bool()> &done, int limitMs)
{
    bool met = false;
    runFor(done, guardMs(limitMs), &met);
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
