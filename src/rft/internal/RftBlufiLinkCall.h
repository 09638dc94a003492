#pragma once

#include "../RftBlufiWorker.h"

#include <QMetaObject>

// Marks a call into the link for as long as it runs.
class RftBlufiWorker::LinkCall
{
public:
    explicit LinkCall(RftBlufiWorker *worker) : m_worker(worker) { ++m_worker->linkCalls; }
    ~LinkCall()
    {
        if (--m_worker->linkCalls == 0 && !m_worker->deferred.isEmpty()) {
            RftBlufiWorker *worker = m_worker;
            QMetaObject::invokeMethod(
                worker, [worker] { worker->RunDeferred(); }, Qt::QueuedConnection);
        }
    }
    LinkCall(const LinkCall &) = delete;
    LinkCall &operator=(const LinkCall &) = delete;

private:
    RftBlufiWorker *m_worker;
};
