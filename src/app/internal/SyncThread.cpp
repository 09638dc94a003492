#include "internal/SyncThread.h"

#include <QLoggingCategory>
#include <QObject>
#include <QThread>

namespace {

constexpr int kSyncQuitWaitMs = 5000;

} // namespace

void endSyncThread(QThread *&thread, QPointer<QObject> &worker, const QLoggingCategory &category)
{
    if (worker) {
        worker->deleteLater();
        worker.clear();
    }
    if (!thread)
        return;
    thread->quit();
    if (!thread->wait(kSyncQuitWaitMs)) {
        qCWarning(category) << "Sync thread did not quit gracefully, terminating...";
        thread->terminate();
        thread->wait();
    }
    thread->deleteLater();
    thread = nullptr;
}
