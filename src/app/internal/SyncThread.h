#pragma once

#include <QPointer>

class QLoggingCategory;
class QObject;
class QThread;

// Ends a library sync a page started: a sync client is asked to stop (a database step rolls
// back at its next statement), the worker is deleted later and the thread asked to quit. A
// thread still running after five seconds is never killed: it is left to end by itself and
// deleted then, with a warning in `category`. Both are cleared. GUI thread only.
void endSyncThread(QThread *&thread, QPointer<QObject> &worker, const QLoggingCategory &category);
