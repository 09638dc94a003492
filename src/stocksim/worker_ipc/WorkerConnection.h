#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace stocksim::worker_ipc {

// The worker process. It dies with the thread that started it and refuses to run when that
// process is already gone.
class WorkerProcess : public QProcess
{
public:
    WorkerProcess();

protected:
    void setupChildProcess() override;

private:
    qint64 parentPid;
};

// One preview worker process and its private connection. Used on one thread; a connection
// that failed once is not used again.
class WorkerConnection
{
public:
    WorkerConnection();
    ~WorkerConnection();
    WorkerConnection(const WorkerConnection &) = delete;
    WorkerConnection &operator=(const WorkerConnection &) = delete;

    QLocalServer server;
    WorkerProcess process;
    std::unique_ptr<QLocalSocket> socket;
    // Owned by the user, read here at least every 25 ms; set means stop with "cancelled".
    const std::atomic<bool> *cancelFlagA = nullptr;
    const std::atomic<bool> *cancelFlagB = nullptr;
    std::uint64_t requestCounter = 0;
    // The worker program to start; empty means shadehost beside the running program.
    QString program;
};

using CacheBatchHandler = std::function<void(const QByteArray &)>;

// Starts the worker beside the running program, accepts its connection (only from the process
// started here) and checks its hello. Throws std::runtime_error, after tearing down.
void startPreviewWorker(WorkerConnection &connection, const std::atomic<bool> *cancelFlagA,
                        const std::atomic<bool> *cancelFlagB);
// One request and its final reply body; the time-out bounds the whole exchange. Failures carry
// the command, request number, stage, elapsed time and received bytes.
QByteArray exchangeWorkerRequest(WorkerConnection &connection, qint32 command,
                                 const QByteArray &body, int timeoutMs,
                                 const CacheBatchHandler &handler = {});
void stopPreviewWorker(WorkerConnection &connection);
bool isPreviewWorkerAlive(WorkerConnection &connection);

} // namespace stocksim::worker_ipc
