// A stand-in for the preview worker, built as "shadehost" beside the stocksim tests. It
// answers by command code, so one worker serves every case of an exchange:
//   Hello          the right layout, or another one when FENRIK_FAKE_WORKER=abi
//   Initialize     a cache batch, which only Cache may receive
//   Map            its request body back as the final reply
//   Delta          a reply of an unknown kind
//   Render         the worker error "Renderer not initialized"
//   Cache          batches "b1" and "b22", then the body back; body "oversize" announces a
//                  batch one byte past the limit. With FENRIK_FAKE_WORKER=cache the real
//                  maps of the request, rasterised here, one batch per map; =cache-angle
//                  sends the second map's angle one float step off, =cache-huge announces a
//                  map of 2^20 x 2^20 columns, =cache-count a final reply of one map too many
//   ResetSession   half a header, then exit
//   FrameBuffer    no answer
// FENRIK_FAKE_WORKER=exit ends with code 3 before connecting; =linger stops reading after the
// hello, so only the parent's death can end it; =stranger has another process connect.
#include <stocksim/ToolMapSource.h>
#include <stocksim/worker_ipc/PacketCodec.h>
#include <stocksim/worker_ipc/WorkerFrames.h>

#include <QCoreApplication>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace stocksim::worker_ipc;

namespace {

QByteArray readExactly(QLocalSocket &socket, qint64 count)
{
    QByteArray bytes;
    while (bytes.size() < count) {
        bytes.append(socket.read(count - bytes.size()));
        // Waits as long as the parent holds the connection: a loaded machine's parent may be
        // slow to send the next request, and its end closes the socket.
        if (bytes.size() < count && !socket.waitForReadyRead(-1))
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

// The request's maps as the worker's cache sends them: one batch per map, then the reply.
void answerCache(QLocalSocket &socket, const QByteArray &body, const QByteArray &script)
{
    PacketReader reader(body, QStringLiteral("fake.cache"));
    stocksim::ToolMapRequest request;
    QString part;
    qint32 segments = 0;
    bool bottom = false;
    auto floats = [&reader]() {
        qint64 n = 0;
        reader.stream >> n;
        std::vector<float> values(std::size_t(std::max<qint64>(0, n)));
        reader.stream.readRawData(reinterpret_cast<char *>(values.data()), int(n * 4));
        return values;
    };
    reader.stream >> request.toolNumber >> part >> request.height;
    request.xs = floats();
    request.ys = floats();
    request.angles = floats();
    reader.stream >> segments >> request.cellSize >> bottom;
    request.part = part.toStdString();
    request.radialSegments = segments;
    std::vector<stocksim::ToolDexelMap> maps;
    stocksim::CpuToolMapSource().buildMaps(request, maps, nullptr);
    qint64 batchBytes = 0, total = 0;
    for (std::size_t i = 0; i < maps.size(); ++i) {
        const stocksim::ToolDexelMap &map = maps[i];
        PacketWriter writer(QStringLiteral("fake.batch"));
        float angle = request.angles[i];
        if (script == "cache-angle" && i == 1)
            angle = std::nextafter(angle, 1000.0f);
        const qint64 countX = script == "cache-huge" ? (qint64(1) << 20) : qint64(map.countX);
        const qint64 countY = script == "cache-huge" ? (qint64(1) << 20) : qint64(map.countY);
        writer.stream << qint8(1) << qint32(i) << angle << countX << countY << map.cellSize
                      << map.minX << map.minY << map.maxX << map.maxY << countX * countY;
        QByteArray packed;
        for (const stocksim::DexelColumn &c : map.columns) {
            packed.append(char(c.segmentCount));
            packed.append(reinterpret_cast<const char *>(c.segments.data()),
                          int(8 * c.segmentCount));
        }
        writer.stream << qint8(2) << qint32(i) << qint64(0) << qint32(map.columns.size())
                      << qint32(packed.size());
        writer.writeRawBlock(packed.constData(), std::uint64_t(packed.size()));
        writer.stream << qint8(3) << qint32(i) << qint64(map.columns.size());
        total += qint64(map.columns.size());
        batchBytes += writer.buffer.size();
        send(socket, ReplyKind::CacheBatch, writer.buffer);
    }
    PacketWriter reply(QStringLiteral("fake.reply"));
    reply.stream << qint32(maps.size() + (script == "cache-count" ? 1 : 0)) << total
                 << QStringLiteral("cpu-fake");
    for (int t = 0; t < 6; ++t)
        reply.stream << 1.0;
    reply.stream << qint64(1) << batchBytes << qint32(0) << QString();
    send(socket, ReplyKind::Reply, reply.buffer);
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
            if (script.startsWith("cache")) {
                answerCache(socket, body, script);
                break;
            }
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
