#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>

// Runs body on the thread object lives on and returns its result: directly
// when already there, else through a blocking queued call. Returns fallback
// without running body when that thread is missing or not running. Never
// call it from a thread the object's thread is itself waiting for.
template <typename Body>
auto callOnObjectThread(QObject *object, Body body, decltype(body()) fallback)
    -> decltype(body())
{
    QThread *owner = object->thread();
    if (QThread::currentThread() == owner)
        return body();
    if (!owner || !owner->isRunning())
        return fallback;
    auto result = fallback;
    QMetaObject::invokeMethod(
        object, [&result, &body] { result = body(); }, Qt::BlockingQueuedConnection);
    return result;
}
