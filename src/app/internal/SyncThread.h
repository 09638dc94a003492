#pragma once

#include <QPointer>

class QLoggingCategory;
class QObject;
class QThread;

// Ends a library sync a page started: the worker is deleted later and the thread asked to quit;
// a thread still running after five seconds is terminated, with a warning in `category`. Both
// are cleared. GUI thread only.
void endSyncThread(QThread *&thread, QPointer<QObject> &worker, const QLoggingCategory &category);
