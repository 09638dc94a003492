#include "BleRuntime.h"

#include "internal/Log.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>

namespace {

QMutex &runtimeMutex()
{
    static QMutex mutex;
    return mutex;
}

QThread *&worker()
{
    static QThread *thread = nullptr;
    return thread;
}

} // namespace

QThread *BleRuntime::ensureStarted()
{
    QMutexLocker lock(&runtimeMutex());
    QThread *&thread = worker();
    if (thread && thread->isRunning())
        return thread;
    if (!thread) {
        thread = new QThread;
        thread->setObjectName(QStringLiteral("BleWorker"));
    }
    thread->start();
    return thread;
}

bool BleRuntime::isRunning()
{
    QMutexLocker lock(&runtimeMutex());
    return worker() && worker()->isRunning();
}

void BleRuntime::shutdown()
{
    QMutexLocker lock(&runtimeMutex());
    QThread *thread = worker();
    if (!thread)
        return;
    thread->quit();
    if (!thread->wait(kShutdownWaitMs)) {
        // Deleting a running thread aborts the program; it stays, unreachable, until exit.
        qCWarning(lcBluetooth) << "The Bluetooth worker did not stop in time";
        worker() = nullptr;
        return;
    }
    delete thread;
    worker() = nullptr;
}

bool BleRuntime::canReach(const QObject *obj)
{
    return obj && obj->thread() && obj->thread()->isRunning();
}
