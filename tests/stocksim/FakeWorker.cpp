// A stand-in for the preview worker, built as "fake_shadehost" beside the transport tests. It
// answers by command code, so one worker serves every case of an exchange:
//   Hello          the right layout, or another one when FENRIK_FAKE_WORKER=abi
//   Initialize     a cache batch, which only Cache may receive
//   Map            its request body back as the final reply
//   Delta          a reply of an unknown kind
//   Render         the worker error "Renderer not initialized"
//   Cache          batches "b1" and "b22", then the body back; body "oversize" announces a
//                  batch one byte past the limit
//   ResetSession   half a header, then exit
//   FrameBuffer    no answer
// FENRIK_FAKE_WORKER=exit ends with code 3 before connecting; =linger stops reading after the
// hello, so only the parent's death can end it; =stranger has another process connect.
#include <stocksim/worker_ipc/PacketCodec.h>
#include <stocksim/worker_ipc/WorkerFrames.h>

#include <QCoreApplication>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <cstdlib>

using namespace stocksim::worker_ipc;

namespace {

QByteArray readExactly(QLocalSocket &socket, qint64 count)
{
    QByteArray bytes;
    while (bytes.size() < count) {
        bytes.append(socket.read(count - bytes.size()));
        if (bytes.size() < count && !socket.waitForReadyRead(10000))
            std::exit(0);
    }
    return bytes;
}

void send(QLocalSocket &socket, ReplyKind kind, const QByteArray &body)
{
    socket.write(encodeReplyHeader(qint32(kind), body.size()));
    socket.write(body);
    socket.waitForBytesWritten(10000);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray script = qgetenv("FENRIK_FAKE_WORKER");
    if (script == "exit")
        return 3;
    const QStringList args = app.arguments();
    if (args.size() != 3 || args[1] != QLatin1String("--socket"))
        return 2;
    if (script == "stranger") {
        // Another of the user's processes connects in the worker's place.
        QProcess stranger;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("FENRIK_FAKE_WORKER"));
        stranger.setProcessEnvironment(environment);
        stranger.start(app.applicationFilePath(), args.mid(1));
        stranger.waitForFinished(30000);
        return 0;
    }
    QLocalSocket socket;
    socket.connectToServer(args[2]);
    if (!socket.waitForConnected(10000))
        return 4;
    for (;;) {
        const FrameHeader request = decodeRequestHeader(readExactly(socket, kFrameHeaderBytes));
        const QByteArray body = readExactly(socket, request.length);
        switch (WorkerCommand(request.code)) {
        case WorkerCommand::Hello: {
            HelloReply hello;
            if (script == "abi")
                hello.layout[1] = 160;
            hello.buildTime = QStringLiteral("fake");
            hello.qtVersion = QString::fromLatin1(qVersion());
            send(socket, ReplyKind::Reply, encodeHelloReply(hello));
            if (script == "linger") {
                QThread::sleep(60);
                return 0;
            }
            break;
        }
        case WorkerCommand::Initialize:
            send(socket, ReplyKind::CacheBatch, "b");
            break;
        case WorkerCommand::Map:
            send(socket, ReplyKind::Reply, body);
            break;
        case WorkerCommand::Delta:
            send(socket, ReplyKind(4), {});
            break;
        case WorkerCommand::Render:
            send(socket, ReplyKind::Error,
                 encodeWorkerError(QStringLiteral("Renderer not initialized")));
            break;
        case WorkerCommand::Cache:
            if (body == "oversize") {
                socket.write(encodeReplyHeader(qint32(ReplyKind::CacheBatch),
                                               qint64(kMaxCacheBatchBytes) + 1));
                socket.waitForBytesWritten(10000);
                break;
            }
            send(socket, ReplyKind::CacheBatch, "b1");
            send(socket, ReplyKind::CacheBatch, "b22");
            send(socket, ReplyKind::Reply, body);
            break;
        case WorkerCommand::ResetSession:
            socket.write(encodeReplyHeader(1, 0).left(5));
            socket.waitForBytesWritten(10000);
            socket.disconnectFromServer();
            return 0;
        case WorkerCommand::FrameBuffer:
            QThread::sleep(30);
            return 0;
        }
    }
}
