#include "internal/SyncThread.h"

#include <sync/ApiClient.h>

#include <QLoggingCategory>
#include <QObject>
#include <QThread>

namespace {

constexpr int kSyncQuitWaitMs = 5000;

} // namespace

void endSyncThread(QThread *&thread, QPointer<QObject> &worker, const QLoggingCategory &category)
{
    if (worker) {
        // Killing the thread could leave the library inside a transaction: ask the
        // client to stop at its next statement instead.
        if (auto *client = qobject_cast<ApiClient *>(worker.data()))
            client->requestStop();
        worker->deleteLater();
        worker.clear();
    }
    if (!thread)
        return;
    thread->quit();
    if (thread->wait(kSyncQuitWaitMs)) {
        thread->deleteLater();
    } else {
        qCWarning(category) << "Sync thread did not stop in time; it ends after its current step.";
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    }
    thread = nullptr;
}
