#pragma once

#include <QObject>

class QThread;

// The program's one Bluetooth LE worker thread ("BleWorker"): the scanner, every BluFi client
// and the RFT tag tools live on it. Started on first use from any thread; shut down when the
// machine controller ends and at exit.
class BleRuntime
{
public:
    static constexpr int kShutdownWaitMs = 3000;

    // The running worker thread, started when needed.
    static QThread *ensureStarted();
    static bool isRunning();
    // Quits the worker and waits at most kShutdownWaitMs; objects still on it are stranded.
    static void shutdown();
    // Whether obj lives on a thread that still runs, so a blocking queued call can return.
    static bool canReach(const QObject *obj);
};
