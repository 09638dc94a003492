#include "support/Wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <unistd.h>

namespace fenrik::test {

namespace {
// Wakes the blocked event loop often enough to see conditions that another
// thread changes without posting an event.
constexpr int kSliceMs = 5;
constexpr int kMostScale = 100;

// The one-minute load over the cores; 0 where the system does not say.
double loadPerCore()
{
    static const long cores = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    std::FILE *file = std::fopen("/proc/loadavg", "r");
    if (!file)
        return 0;
    double load = 0;
    const int read = std::fscanf(file, "%lf", &load);
    std::fclose(file);
    return read == 1 ? load / double(cores) : 0;
}

// How much slower than foreseen at the start the machine runs now: 1 while the load is what
// the run's scale allowed for, more as it grows past that.
double slowdownNow()
{
    return std::max(1.0, loadPerCore() / timeScale());
}

// Runs the loop until `done` holds or `limitMs` have passed. A guard's limit counts the time
// of an idle machine: while the load is past what the run's scale foresaw, its clock runs
// slower by as much, as the work waited for does.
void runFor(const std::function<bool()> &done, int limitMs, bool guard, bool *met)
{
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.start(kSliceMs);
    double counted = 0;
    qint64 last = 0;
    double slowdown = guard ? slowdownNow() : 1.0;
    qint64 sampled = 0;
    while (!(*met = done())) {
        const qint64 now = clock.elapsed();
        counted += double(now - last) / slowdown;
        last = now;
        if (counted >= limitMs)
            return;
        if (guard && now - sampled >= 500) {
            slowdown = slowdownNow();
            sampled = now;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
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
    // A wait that starts on a machine loaded past the run's scale waits as much longer.
    const double scale = std::min<double>(kMostScale, timeScale() * slowdownNow());
    const double scaled = std::ceil(double(ms) * scale);
    return int(std::min<double>(scaled, std::numeric_limits<int>::max()));
}

bool waitUntil(const std::function<bool()> &done, int limitMs)
{
    bool met = false;
    const qint64 scaled = qint64(limitMs) * timeScale();
    runFor(done, int(qMin<qint64>(scaled, std::numeric_limits<int>::max())), true, &met);
    return met;
}

void settle(int ms)
{
    bool met = false;
    runFor([] { return false; }, ms, false, &met);
}

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace fenrik::test
