// Starts a preview worker connection (the worker program given as the argument), prints the
// worker's process id and waits to be killed: the transport tests kill this program and look for
// its worker.
#include <stocksim/worker_ipc/WorkerConnection.h>

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    stocksim::worker_ipc::WorkerConnection connection;
    if (argc > 1)
        connection.program = QString::fromLocal8Bit(argv[1]);
    stocksim::worker_ipc::startPreviewWorker(connection, nullptr, nullptr);
    std::printf("%lld\n", static_cast<long long>(connection.process.processId()));
    std::fflush(stdout);
    QThread::sleep(60);
    return 0;
}
