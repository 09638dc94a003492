#include "WorkerConnection.h"

#include "PacketCodec.h"
#include "WorkerFrames.h"
#include "WorkerProtocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QUuid>

#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>
#include <string>

namespace stocksim::worker_ipc {
namespace {

constexpr const char kEndpointFailed[] = "Cannot create OpenCL worker endpoint: ";
constexpr const char kStartFailed[] = "Cannot start shadehost";
constexpr const char kPeerRefused[] = "OpenCL worker connection is not from the started worker";
constexpr const char kCancelled[] = "OpenCL worker cancelled";
constexpr const char kExited[] = "OpenCL worker exited exitCode=%1 exitStatus=%2 protocol=%3; "
                                 "verify matching executable/DLL/worker builds";
constexpr const char kTimedOut[] = "OpenCL worker operation timed out";
constexpr const char kDisconnected[] = "OpenCL worker disconnected before complete packet";
constexpr const char kShortRequest[] = "Cannot write complete OpenCL worker request";
// Most of a request the socket holds at a time.
constexpr qint64 kWritePieceBytes = 4 << 20;
constexpr const char kUnexpectedBatch[] = "Unexpected cache batch reply";
constexpr const char kUnknownKind[] = "Unknown OpenCL reply kind";
constexpr const char kContext[] =
    "command=%1 request=%2 stage=%3 elapsed_ms=%4 received_bytes=%5: %6";

constexpr int kPollMs = 25;
// Guards against a hang only: a loaded machine forking a large program can take seconds to
// start the worker, and a worker that dies on the way is seen at the next poll.
constexpr int kConnectTimeoutMs = 60000;
constexpr int kProcessStartMs = 60000;
constexpr int kKillWaitMs = 1000;

bool cancelled(const WorkerConnection &connection)
{
    return (connection.cancelFlagA && connection.cancelFlagA->load()) ||
           (connection.cancelFlagB && connection.cancelFlagB->load());
}

void throwIfCancelled(const WorkerConnection &connection)
{
    if (cancelled(connection))
        throw std::runtime_error(kCancelled);
}

// Bytes the worker wrote before it died are still read.
bool workerExited(WorkerConnection &connection)
{
    // No event loop runs here: only a wait lets the process object see the exit.
    if (connection.process.state() != QProcess::NotRunning)
        connection.process.waitForFinished(0);
    if (connection.process.state() != QProcess::NotRunning)
        return false;
    return !connection.socket || connection.socket->bytesAvailable() == 0;
}

void throwIfExited(WorkerConnection &connection)
{
    if (!workerExited(connection))
        return;
    throw std::runtime_error(QString::fromLatin1(kExited)
                                 .arg(connection.process.exitCode())
                                 .arg(int(connection.process.exitStatus()))
                                 .arg(kProtocolVersion)
                                 .toStdString());
}

// The accepted socket must belong to the process started here: the endpoint is the user's
// alone, but any of the user's programs could still connect first.
bool fromStartedWorker(const QLocalSocket &socket, qint64 workerPid)
{
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return false;
    return length == sizeof(peer) && qint64(peer.pid) == workerPid && peer.uid == getuid();
}

struct ReadContext
{
    WorkerConnection &connection;
    const QElapsedTimer &clock;
    int timeoutMs;
};

void throwIfLate(const ReadContext &context)
{
    if (context.clock.elapsed() > context.timeoutMs)
        throw std::runtime_error(kTimedOut);
}

QByteArray readWorkerPacket(const ReadContext &context, qint64 count)
{
    QLocalSocket &socket = *context.connection.socket;
    QByteArray buffer;
    qint64 have = 0;
    // Grown with what arrives, never reserved on the header's word; read in place.
    for (;;) {
        if (have == count) {
            buffer.resize(int(count));
            return buffer;
        }
        throwIfCancelled(context.connection);
        throwIfLate(context);
        const qint64 room = std::min(count - have, std::max<qint64>(socket.bytesAvailable(), 1));
        buffer.resize(int(have + room));
        const qint64 got = socket.read(buffer.data() + have, room);
        if (got > 0)
            have += got;
        if (have == count) {
            buffer.resize(int(count));
            return buffer;
        }
        if (socket.state() != QLocalSocket::ConnectedState)
            throw std::runtime_error(kDisconnected);
        socket.waitForReadyRead(kPollMs);
        throwIfCancelled(context.connection);
        throwIfExited(context.connection);
        throwIfLate(context);
    }
}

void releaseStart(WorkerConnection &connection)
{
    stopPreviewWorker(connection);
}

} // namespace

WorkerProcess::WorkerProcess() : parentPid(QCoreApplication::applicationPid()) {}

void WorkerProcess::setupChildProcess()
{
    // In the child, before exec: end with the starting thread's process, and do not start at
    // all when that process died before the signal was set.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (qint64(getppid()) != parentPid)
        _exit(127);
}

WorkerConnection::WorkerConnection() = default;

WorkerConnection::~WorkerConnection()
{
    stopPreviewWorker(*this);
}

void startPreviewWorker(WorkerConnection &connection, const std::atomic<bool> *cancelFlagA,
                        const std::atomic<bool> *cancelFlagB)
{
    connection.cancelFlagA = cancelFlagA;
    connection.cancelFlagB = cancelFlagB;
    try {
        const QString name =
            QStringLiteral("FenrikPreview-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        connection.server.setSocketOptions(QLocalServer::UserAccessOption);
        if (!connection.server.listen(name))
            throw std::runtime_error(kEndpointFailed +
                                     connection.server.errorString().toStdString());

        const QString program =
            !connection.program.isEmpty()
                ? connection.program
                : QCoreApplication::applicationDirPath() + QStringLiteral("/shadehost");
        // A worker that is not there fails without a fork: forking the whole program copies
        // its page tables and makes its every page copy-on-write, and without a worker the
        // tool maps ask for one again at each of their requests.
        const QFileInfo file(program);
        if (!file.isRelative() && !(file.isFile() && file.isExecutable()))
            throw std::runtime_error(kStartFailed);
        connection.process.setProgram(program);
        connection.process.setArguments({QStringLiteral("--socket"), name});
        connection.process.setStandardOutputFile(QProcess::nullDevice());
        connection.process.setStandardErrorFile(QProcess::nullDevice());
        connection.process.start(QIODevice::ReadWrite);
        // Polled, so that a stop is not held up by a slow start.
        QElapsedTimer starting;
        starting.start();
        while (!connection.process.waitForStarted(kPollMs)) {
            throwIfCancelled(connection);
            if (connection.process.state() == QProcess::NotRunning ||
                starting.elapsed() > kProcessStartMs)
                throw std::runtime_error(kStartFailed);
        }

        QElapsedTimer clock;
        clock.start();
        while (!connection.server.hasPendingConnections()) {
            throwIfCancelled(connection);
            throwIfExited(connection);
            if (clock.elapsed() > kConnectTimeoutMs)
                throw std::runtime_error(kTimedOut);
            connection.server.waitForNewConnection(kPollMs);
        }
        connection.socket.reset(connection.server.nextPendingConnection());
        connection.socket->setParent(nullptr);
        connection.server.close();
        if (!fromStartedWorker(*connection.socket, connection.process.processId()))
            throw std::runtime_error(kPeerRefused);

        decodeHelloReply(
            exchangeWorkerRequest(connection, qint32(WorkerCommand::Hello), {}, kConnectTimeoutMs));
    } catch (...) {
        releaseStart(connection);
        throw;
    }
}

QByteArray exchangeWorkerRequest(WorkerConnection &connection, qint32 command,
                                 const QByteArray &body, int timeoutMs,
                                 const CacheBatchHandler &handler)
{
    const std::uint64_t request = ++connection.requestCounter;
    QElapsedTimer clock;
    clock.start();
    const char *stageName = stage::kRequestHeader;
    std::uint64_t received = 0;
    try {
        if (!connection.socket)
            throw std::runtime_error(kDisconnected);
        QLocalSocket &socket = *connection.socket;
        const QByteArray header = encodeRequestHeader(command, body.size());

        stageName = stage::kRequestWrite;
        // The body goes out a piece at a time: a stock map is as large as the stock, and the
        // socket would otherwise hold a second copy of it until the worker has read it all.
        const auto drainTo = [&](qint64 pending) {
            while (socket.bytesToWrite() > pending) {
                throwIfCancelled(connection);
                throwIfExited(connection);
                if (clock.elapsed() > timeoutMs)
                    throw std::runtime_error(kTimedOut);
                socket.waitForBytesWritten(kPollMs);
            }
        };
        if (socket.write(header) != header.size())
            throw std::runtime_error(kShortRequest);
        for (qint64 at = 0; at < body.size(); at += kWritePieceBytes) {
            const qint64 piece = std::min<qint64>(kWritePieceBytes, body.size() - at);
            if (socket.write(body.constData() + at, piece) != piece)
                throw std::runtime_error(kShortRequest);
            drainTo(kWritePieceBytes);
        }
        drainTo(0);

        const ReadContext context{connection, clock, timeoutMs};
        for (;;) {
            stageName = stage::kReplyHeader;
            const FrameHeader reply =
                decodeReplyHeader(readWorkerPacket(context, kFrameHeaderBytes));
            stageName = stage::kReplyBody;
            QByteArray payload = readWorkerPacket(context, reply.length);
            received += std::uint64_t(reply.length);
            switch (ReplyKind(reply.code)) {
            case ReplyKind::Reply:
                return payload;
            case ReplyKind::Error:
                throw std::runtime_error(decodeWorkerError(payload).toStdString());
            case ReplyKind::CacheBatch:
                stageName = stage::kCacheBatchDecode;
                if (command != qint32(WorkerCommand::Cache) || !handler)
                    throw std::runtime_error(kUnexpectedBatch);
                handler(payload);
                continue;
            }
            throw std::runtime_error(kUnknownKind);
        }
    } catch (const std::exception &error) {
        throw std::runtime_error(
            QString::fromLatin1(kContext)
                .arg(QString::fromLatin1(workerCommandName(command)),
                     QString::number(qulonglong(request)), QString::fromLatin1(stageName),
                     QString::number(clock.elapsed()), QString::number(qulonglong(received)),
                     QString::fromStdString(error.what()))
                .toStdString());
    }
}

void stopPreviewWorker(WorkerConnection &connection)
{
    if (connection.socket)
        connection.socket->abort();
    if (connection.process.state() != QProcess::NotRunning) {
        connection.process.kill();
        connection.process.waitForFinished(kKillWaitMs);
    }
    connection.socket.reset();
    connection.server.close();
}

bool isPreviewWorkerAlive(WorkerConnection &connection)
{
    connection.process.waitForFinished(0);
    return connection.process.state() != QProcess::NotRunning && connection.socket &&
           connection.socket->state() == QLocalSocket::ConnectedState;
}

} // namespace stocksim::worker_ipc
