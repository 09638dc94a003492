/*
 * Serves preview commands for the parent process over a local socket, one at a time and with
 * blocking waits. A request's length is checked against its command's limit before the body is
 * read, then the command runs and its reply is written out in full. The renderer and the shared
 * frame buffer persist between requests: Initialize must come before Map, Delta and Render, and
 * Render also needs FrameBuffer. Pixels go into a slot of that buffer, while the socket carries
 * only the slot and timing. A refused body leaves the worker serving; a failed command ends it.
 */
#include "internal/PreviewWorker.h"

#include "internal/CacheCommand.h"
#include "internal/VolumeRenderer.h"
#include "internal/WorkerFrameBuffer.h"
#include "internal/Log.h"

#include <stocksim/worker_ipc/PacketCodec.h>
#include <stocksim/worker_ipc/PreviewRequests.h>
#include <stocksim/worker_ipc/WorkerFrames.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>

#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <stdexcept>

namespace preview_worker {
namespace {

using namespace stocksim::worker_ipc;

constexpr const char kDisconnected[] = "Preview owner disconnected";
constexpr const char kDisconnectedDuringReply[] = "Preview owner disconnected during reply";
constexpr const char kReplyTimedOut[] = "Worker reply write timed out";
constexpr const char kCannotQueue[] = "Cannot queue complete worker reply";
constexpr const char kUnknownCommand[] = "Unknown OpenCL worker command";
constexpr const char kNoRenderer[] = "Renderer not initialized";
constexpr const char kNoFrameBuffer[] = "Shared frame buffer not configured";
constexpr const char kBadMetadata[] = "Invalid shared frame metadata/dimensions";
constexpr const char kUnknownException[] = "Unknown exception";
// The arg calls in serveOne fill these markers in order: command name, body length, limit.
constexpr const char kTooLarge[] = "OpenCL worker request too large command=%1 bytes=%2 limit=%3";
constexpr const char kBadSettingsPath[] = "Invalid OpenCL device settings path";
constexpr const char kSettingsFile[] = "opencl_device.ini";
constexpr const char kConfigVariable[] = "FENRIK_OPENCL_CONFIG_PATH";
constexpr const char kSocketArgument[] = "--socket";
constexpr int kConnectMs = 10000;
constexpr int kReplyLimitMs = 30000;
// Length of one wait while a reply drains; the overall limit is checked again between waits.
constexpr int kPollMs = 25;
constexpr qint64 kDrainChunk = 1 << 16;
// Bodies of a few fields; their decoders refuse any byte more.
constexpr std::uint64_t kSmallBodyBytes = 64 * 1024;

// The body was refused before its command ran: the worker reports it and goes on serving.
class RefusedRequest : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Lives as long as the serving loop. Both pointers start null and are filled by Initialize and
// FrameBuffer, so commands that need them have to check first.
struct WorkerState
{
    QLocalSocket socket;
    std::unique_ptr<VolumeRenderer> renderer;
    std::unique_ptr<WorkerFrameBuffer> frames;
};

// Waits as long as the program is there; a closed connection ends the wait. Read in place, the
// buffer growing with what has arrived rather than on the header's word.
QByteArray readExact(QLocalSocket &socket, qint64 count)
{
    QByteArray bytes;
    qint64 have = 0;
    while (have < count) {
        // Never asks for more than is missing, so bytes of the next request stay in the socket:
        // with count 100, have 60 and 70 bytes waiting, room is 40. The minimum of 1 keeps the
        // read going when nothing has arrived yet.
        const qint64 room = std::min(count - have, std::max<qint64>(socket.bytesAvailable(), 1));
        bytes.resize(int(have + room));
        const qint64 got = socket.read(bytes.data() + have, room);
        if (got < 0)
            throw std::runtime_error(kDisconnected);
        have += got;
        // A failed wait alone is not the end: data that came in just before the close may still be
        // buffered, and the loop goes on to read it.
        if (have < count && !socket.waitForReadyRead(-1) && socket.bytesAvailable() == 0)
            throw std::runtime_error(kDisconnected);
    }
    bytes.resize(int(count));
    return bytes;
}

// Throws away the body of an oversized request so that the next read starts at a header again. At
// most 65536 bytes are held at a time.
void skipExact(QLocalSocket &socket, qint64 count)
{
    while (count > 0) {
        const QByteArray chunk = socket.read(std::min(count, kDrainChunk));
        count -= chunk.size();
        if (count > 0 && chunk.isEmpty() && !socket.waitForReadyRead(-1) &&
            socket.bytesAvailable() == 0)
            throw std::runtime_error(kDisconnected);
    }
}

void sendWorkerReply(QLocalSocket &socket, ReplyKind kind, const QByteArray &body)
{
    const QByteArray header = [&] {
        PacketWriter writer(QStringLiteral("worker.reply_header"));
        writer.stream << kProtocolVersion << qint32(kind) << qint64(body.size());
        writer.checkStatus();
        return writer.buffer;
    }();
    // A short write is fatal, because the other end could no longer tell where the next reply
    // begins.
    if (socket.write(header) != header.size() ||
        (!body.isEmpty() && socket.write(body) != body.size()))
        throw std::runtime_error(kCannotQueue);
    QElapsedTimer clock;
    clock.start();
    // No event loop runs here, so queued bytes leave only while this loop waits. Returning earlier
    // could leave part of the reply unsent during a long command.
    while (socket.bytesToWrite() > 0) {
        if (clock.elapsed() > kReplyLimitMs)
            throw std::runtime_error(kReplyTimedOut);
        // A wait that runs out while still connected just means a slow reader, and the loop tries
        // again until the 30 second limit.
        if (!socket.waitForBytesWritten(kPollMs) && socket.state() != QLocalSocket::ConnectedState)
            throw std::runtime_error(kDisconnectedDuringReply);
    }
}

void sendWorkerFailure(QLocalSocket &socket, const QString &message)
{
    PacketWriter writer(QStringLiteral("worker.failure"));
    writer.stream << message;
    writer.checkStatus();
    sendWorkerReply(socket, ReplyKind::Error, writer.buffer);
}

// A decoder's failure is the request's fault, not the command's.
template <typename Decode> auto decodeBody(Decode decode)
{
    // Only runtime_error is converted. Other exceptions, such as bad_alloc, pass through unchanged
    // and end the worker as a command failure.
    try {
        return decode();
    } catch (const std::runtime_error &error) {
        throw RefusedRequest(error.what());
    }
}

QByteArray helloBody()
{
    HelloReply hello;
    hello.buildTime = QStringLiteral(__DATE__ " " __TIME__);
    // qVersion reports the Qt library loaded at run time, whereas the build time is fixed when
    // this source is compiled.
    hello.qtVersion = QString::fromLatin1(qVersion());
    return encodeHelloReply(hello);
}

QByteArray render(WorkerState &state, const QByteArray &body, const QString &stage)
{
    if (!state.frames)
        throw std::runtime_error(kNoFrameBuffer);
    const FrameMetadata p = decodeBody([&] { return decodeRenderRequest(body, stage); });
    const std::uint64_t capacity = state.frames->pixelCapacity();
    // Dividing avoids an overflowing width times height, and the earlier height test rules out
    // division by zero. With capacity 1000 and height 300 the quotient is 3, so width 3 passes
    // (900 pixels) and width 4 fails (1200). These failures are plain runtime_errors, so they end
    // the worker.
    if (p.renderId == 0 || p.width <= 0 || p.height <= 0 || p.interacting > 1 ||
        std::uint64_t(p.width) > capacity / std::uint64_t(p.height))
        throw std::runtime_error(kBadMetadata);
    RenderReply reply;
    reply.frameSequence = qint64(p.renderId);
    reply.slot = state.frames->acquireSlot();
    // No slot to draw into is not an error: the reply carries the negative slot, nothing is
    // rendered and the worker goes on.
    if (reply.slot < 0)
        return encodeRenderReply(reply);
    try {
        const auto start = std::chrono::steady_clock::now();
        state.renderer->renderFrame(p.width, p.height, p.view, p.projection,
                                    p.inverseViewProjection, std::int32_t(p.interacting),
                                    state.frames->slotPixels(reply.slot),
                                    std::uint64_t(p.width) * std::uint64_t(p.height));
        reply.renderMicroseconds = std::chrono::duration_cast<std::chrono::microseconds>(
                                       std::chrono::steady_clock::now() - start)
                                       .count();
        state.frames->publish(reply.slot, p);
    } catch (...) {
        // Covers a failure in publish as well as in drawing; without it the acquired slot would
        // stay taken.
        state.frames->giveBack(reply.slot);
        throw;
    }
    return encodeRenderReply(reply);
}

void initialize(WorkerState &state, const QByteArray &body, const QString &stage)
{
    const QString path = decodeBody([&] { return decodeInitializeRequest(body, stage); });
    if (!acceptableSettingsPath(path))
        throw RefusedRequest(kBadSettingsPath);
    // An empty path removes the variable, so a value inherited or set by an earlier Initialize
    // does not linger. This has to happen before the OpenCL setup below.
    if (path.isEmpty())
        qunsetenv(kConfigVariable);
    else
        qputenv(kConfigVariable, path.toUtf8());
    auto renderer = std::make_unique<VolumeRenderer>();
    initWorkerOpenCl(*renderer);
    // Stored only after setup succeeded, so the state never holds a half-initialized renderer. On
    // a repeated Initialize the old one lives until this line.
    state.renderer = std::move(renderer);
}

VolumeRenderer &needRenderer(WorkerState &state)
{
    if (!state.renderer)
        throw std::runtime_error(kNoRenderer);
    return *state.renderer;
}

// The reply body of one command; throws RefusedRequest for a body it cannot take.
QByteArray runCommand(WorkerState &state, std::int32_t command, const QByteArray &body,
                      const QString &stage)
{
    const auto requireEmpty = [&] {
        decodeBody([&] {
            PacketReader reader(body, stage);
            reader.finish();
            return 0;
        });
    };
    switch (WorkerCommand(command)) {
    case WorkerCommand::Hello:
        requireEmpty();
        return helloBody();
    case WorkerCommand::Initialize:
        initialize(state, body, stage);
        return {};
    case WorkerCommand::Map: {
        // Checked before the body is decoded, so a Map without a renderer ends the worker even if
        // its body is also bad.
        VolumeRenderer &renderer = needRenderer(state);
        renderer.uploadMap(decodeBody([&] { return decodeMapRequest(body, stage); }));
        return {};
    }
    case WorkerCommand::Delta: {
        VolumeRenderer &renderer = needRenderer(state);
        renderer.applyDelta(decodeBody([&] { return decodeDeltaRequest(body, stage); }));
        return {};
    }
    case WorkerCommand::Render:
        needRenderer(state);
        return render(state, body, stage);
    case WorkerCommand::Cache: {
        const CacheRequest request = decodeBody([&] { return decodeCacheRequest(body, stage); });
        // Each batch goes out as a CacheBatch reply of its own while the command runs; the final
        // Reply follows from serveOne. The receiver must keep reading until that one or an Error.
        return runCacheCommand(request, [&](const QByteArray &batch) {
            sendWorkerReply(state.socket, ReplyKind::CacheBatch, batch);
        });
    }
    case WorkerCommand::ResetSession:
        requireEmpty();
        // Succeeds without a renderer too. The renderer and the frame buffer are kept, so neither
        // has to be set up again.
        if (state.renderer)
            state.renderer->resetMap();
        return {};
    case WorkerCommand::FrameBuffer: {
        const FrameBufferRequest request =
            decodeBody([&] { return decodeFrameBufferRequest(body, stage); });
        state.frames = WorkerFrameBuffer::open(request.name, request.pixelCapacity);
        return {};
    }
    }
    throw RefusedRequest(kUnknownCommand);
}

// The other end must be the process that started this one, run by this user.
bool fromParent(const QLocalSocket &socket, pid_t parent)
{
    ucred peer{};
    socklen_t length = sizeof(peer);
    // For a connecting socket, Linux reports the credentials of the process that called listen, so
    // the parent itself must have opened the listening socket.
    if (getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return false;
    return length == sizeof(peer) && peer.pid == parent && peer.uid == getuid();
}

// One request; false when the worker must end with kExitCommandFailed.
bool serveOne(WorkerState &state)
{
    // Outside the try blocks below: a lost connection or an unreadable header leaves serveOne and
    // ends the loop in runPreviewWorker.
    const FrameHeader header = decodeRequestHeader(readExact(state.socket, kFrameHeaderBytes));
    const QString stage =
        QStringLiteral("worker.%1").arg(QString::fromLatin1(workerCommandName(header.code)));
    const std::uint64_t limit = requestBodyLimit(header.code);
    if (std::uint64_t(header.length) > limit) {
        // The body must be consumed before answering, or its bytes would be taken for the next
        // header. For Hello, 65536 bytes are still read and 65537 are skipped.
        skipExact(state.socket, header.length);
        sendWorkerFailure(state.socket,
                          QString::fromLatin1(kTooLarge)
                              .arg(QString::fromLatin1(workerCommandName(header.code)))
                              .arg(header.length)
                              .arg(qulonglong(limit)));
        return true;
    }
    const QByteArray body = readExact(state.socket, header.length);
    QByteArray reply;
    try {
        reply = runCommand(state, header.code, body, stage + QStringLiteral(".request"));
    } catch (const RefusedRequest &error) {
        sendWorkerFailure(state.socket, QString::fromUtf8(error.what()));
        return true;
    } catch (const std::exception &error) {
        const QString message = *error.what() ? QString::fromUtf8(error.what())
                                              : QString::fromLatin1(kUnknownException);
        qCWarning(lcShadehost).noquote() << "Preview worker command failed:" << stage << message;
        sendWorkerFailure(state.socket, message);
        return false;
    }
    try {
        sendWorkerReply(state.socket, ReplyKind::Reply, reply);
    } catch (const std::exception &error) {
        qCWarning(lcShadehost).noquote() << "Preview worker reply failed:" << stage << error.what();
        sendWorkerFailure(state.socket, QString::fromUtf8(error.what()));
        return false;
    }
    return true;
}

} // namespace

std::uint64_t requestBodyLimit(std::int32_t command)
{
    switch (WorkerCommand(command)) {
    case WorkerCommand::Hello:
    case WorkerCommand::ResetSession:
    case WorkerCommand::Render:
    case WorkerCommand::Initialize:
    case WorkerCommand::FrameBuffer:
        return kSmallBodyBytes;
    case WorkerCommand::Delta:
        return kMaxCacheBatchBytes;
    case WorkerCommand::Cache:
        return 16 * 1024 * 1024;
    case WorkerCommand::Map:
        return kMaxBodyBytes;
    }
    // Unknown codes get the small limit, so their body is still read and runCommand can refuse
    // them by name of the error.
    return kSmallBodyBytes;
}

bool acceptableSettingsPath(const QString &path)
{
    if (path.isEmpty())
        return true;
    // lstat stops at a null character, so it would check a shorter path than the one given.
    if (path.contains(QChar(0)))
        return false;
    const QFileInfo file(path);
    // The path must already be in its simplest form: "/a/../b/opencl_device.ini" cleans to
    // "/b/opencl_device.ini" and is refused.
    if (!file.isAbsolute() || file.fileName() != QLatin1String(kSettingsFile) ||
        QDir::cleanPath(path) != path)
        return false;
    struct stat info
    {
    };
    const QByteArray folder = QFile::encodeName(file.absolutePath());
    if (::lstat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid())
        return false;
    // A file that does not exist yet is accepted once its folder has passed; any other error
    // refuses the path.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode) && info.st_uid == ::getuid();
}

} // namespace preview_worker

int runPreviewWorker(int argc, char **argv)
{
    using namespace preview_worker;
    // End with the program that started us; the connection check below refuses to serve
    // anyone else should it already be gone.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const pid_t parent = getppid();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int at = args.indexOf(QLatin1String(kSocketArgument));
    if (at < 0 || at + 1 >= args.size())
        return kExitNoSocket;

    // Declared after app, so the socket is destroyed while the application object still exists.
    WorkerState state;
    state.socket.connectToServer(args[at + 1], QIODevice::ReadWrite);
    if (!state.socket.waitForConnected(kConnectMs) || !fromParent(state.socket, parent))
        return kExitNoConnection;
    try {
        while (serveOne(state)) {
        }
    } catch (const std::exception &error) {
        qCWarning(lcShadehost).noquote() << "Preview worker stopped:" << error.what();
        return 0;
    }
    // Reached only when serveOne returned false; a closed connection takes the catch above and
    // exits with 0.
    return kExitCommandFailed;
}
