#include "support/Wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace fenrik::test {

bool waitUntil(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace fenrik::test
