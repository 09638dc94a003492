// The real shadehost as the program starts it: its connection, its answers to good, malformed
// and oversized requests, frames rendered into the program's ring, and its end with the
// program.
#include "PreviewCamera.h"

#include "../stocksim/GeneratedPrograms.h"

#include <stocksim/DexelMillingSession.h>
#include <stocksim/worker_ipc/PacketCodec.h>
#include <stocksim/worker_ipc/PreviewRequests.h>
#include <stocksim/worker_ipc/SharedFrames.h>
#include <stocksim/worker_ipc/WorkerConnection.h>
#include <stocksim/worker_ipc/WorkerFrames.h>

#include <QMatrix4x4>
#include <QVector3D>

#include <support/ProcessState.h>
#include <support/TestData.h>
#include <support/Wait.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <limits>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

using namespace stocksim::worker_ipc;

// Exchanges get this figure as it is; waits on processes and sockets pass it through guardMs
// first.
constexpr int kTimeoutMs = 60000;

QString shadehostPath()
{
    return fenrik::test::builtFile(SHADEHOST);
}

// Deriving from WorkerConnection lets the connection functions take the object itself. The
// constructor only starts the worker; initialize(), attach() and the map are left to each test,
// since several tests depend on one of them being absent.
struct RealWorker : WorkerConnection
{
    RealWorker()
    {
        // Has to be set before startPreviewWorker, which gets the path through this object.
        program = shadehostPath();
        startPreviewWorker(*this, nullptr, nullptr);
    }

    // A refused or failed request surfaces as an exception, so a test that expects success needs
    // no check of its own: the uncaught exception fails it.
    QByteArray exchange(WorkerCommand command, const QByteArray &body = {})
    {
        return exchangeWorkerRequest(*this, qint32(command), body, kTimeoutMs);
    }

    // Takes the raw number, not the enum, so that a command the protocol does not know can be sent
    // too.
    std::string failure(qint32 command, const QByteArray &body)
    {
        try {
            exchangeWorkerRequest(*this, command, body, kTimeoutMs);
        } catch (const std::runtime_error &error) {
            return error.what();
        }
        return "succeeded";
    }

    void initialize()
    {
        // ASSERT_TRUE returns from this method only, which is why the method is void; the calling
        // test carries on with the failure recorded.
        ASSERT_TRUE(folder.isValid());
        exchange(WorkerCommand::Initialize,
                 encodeInitializeRequest(folder.filePath(QStringLiteral("opencl_device.ini"))));
    }

    void attach(std::uint64_t capacity)
    {
        // The block must exist before its name is sent, because the worker opens it while handling
        // the command. The capacity counts pixels, not bytes, and the pointer is kept so that
        // tests can lease frames from the program's side.
        ring = createSharedFrameBuffer(capacity);
        exchange(WorkerCommand::FrameBuffer,
                 encodeFrameBufferRequest({ring->name(), qint64(capacity)}));
    }

    // The reply carries only the slot and the frame's number; the pixels are read from the ring.
    RenderReply render(const FrameMetadata &p)
    {
        return decodeRenderReply(exchange(WorkerCommand::Render, encodeRenderRequest(p)), {});
    }

    // The exchange may already have seen the worker end; waiting then reports false.
    int exitCode()
    {
        if (process.state() != QProcess::NotRunning)
            process.waitForFinished(fenrik::test::guardMs(kTimeoutMs));
        EXPECT_EQ(process.state(), QProcess::NotRunning);
        // Means something only once the process has ended, hence the state check before it.
        return process.exitCode();
    }

    QTemporaryDir folder;
    std::shared_ptr<SharedFrames> ring;
};

// Matching a part lets a test pin the "reason=" token without fixing the whole message.
bool contains(const std::string &text, const char *part)
{
    return text.find(part) != std::string::npos;
}

TEST(Shadehost, GreetsWithItsLayoutAndAnswersHelloAgain)
{
    RealWorker worker;
    const HelloReply hello = decodeHelloReply(worker.exchange(WorkerCommand::Hello));
    EXPECT_EQ(hello.layout, kHelloLayout);
    // Worker and test must run on the same Qt version, the one loaded at run time.
    EXPECT_EQ(hello.qtVersion, QString::fromLatin1(qVersion()));
    EXPECT_TRUE(isPreviewWorkerAlive(worker));
}

TEST(Shadehost, RendersTheStockIntoTheProgramsRing)
{
    RealWorker worker;
    worker.initialize();
    worker.exchange(WorkerCommand::Map, encodeMapRequest(shadehosttest::oneColumnMap()));
    // The capacity is an upper limit: 4096 pixels here, while a 40 x 40 frame uses 1600 of them.
    worker.attach(64 * 64);
    const int n = 40;
    for (std::uint64_t sequence = 1; sequence <= 3; ++sequence) {
        const RenderReply reply =
            worker.render(shadehosttest::topView(0.05f, 0.05f, 11.0f, 0.4f, n, sequence));
        // Frames 1, 2 and 3 go to slots 0, 1 and 2, which fills the ring.
        EXPECT_EQ(reply.slot, std::int32_t(sequence - 1));
        EXPECT_EQ(reply.frameSequence, qint64(sequence));
    }
    // Nothing read yet: the fourth frame takes the oldest's slot.
    EXPECT_EQ(worker.render(shadehosttest::topView(0.05f, 0.05f, 11.0f, 0.4f, n, 4)).slot, 0);

    const auto lease = worker.ring->acquireLatestFrame(1, 0);
    ASSERT_TRUE(lease);
    EXPECT_EQ(lease->metadata().renderId, 4u);
    // Rows follow each other at the frame's own width of 40, whatever the ring's capacity, so row
    // 20, pixel 20 is at index 820.
    const auto *pixels = static_cast<const float *>(lease->pixels());
    // The middle of the image looks at the column's top, 10 below the camera; a corner misses.
    EXPECT_NEAR(pixels[20 * n + 20], 10.0f, 0.1f);
    EXPECT_EQ(pixels[0], 0.0f);
    EXPECT_EQ(pixels[n * n - 1], 0.0f);
}

TEST(Shadehost, MalformedAndOversizedRequestsAreRefusedAndServingGoesOn)
{
    // Each request below is turned down with a reply while the worker stays up, unlike the failed
    // commands in later tests, which end it with code 5.
    RealWorker worker;
    worker.initialize();
    MapRequest map = shadehosttest::oneColumnMap();
    // Only the count is wrong. The encoder passes it on unchanged, so the refusal comes from the
    // worker's parser.
    map.map.columns[0].count = 21;
    EXPECT_TRUE(contains(worker.failure(qint32(WorkerCommand::Map), encodeMapRequest(map)),
                         "reason=invalid_dexel_segment_count"));
    map = shadehosttest::oneColumnMap();
    // Two cells by one need two columns, and the request carries one.
    map.map.width = 2;
    EXPECT_TRUE(contains(worker.failure(qint32(WorkerCommand::Map), encodeMapRequest(map)),
                         "reason=map_column_count_mismatch"));
    // A column count far beyond the body: refused without reserving for it.
    QByteArray huge = encodeMapRequest(shadehosttest::oneColumnMap());
    // Eight bytes replace eight, so the body keeps its length and only the count it claims
    // changes.
    huge.replace(56, 8, QByteArray::fromHex("0000010000000000"));
    EXPECT_TRUE(contains(worker.failure(qint32(WorkerCommand::Map), huge), "reason="));
    // Hello has no body, so a single byte is already one too many.
    EXPECT_TRUE(contains(worker.failure(qint32(WorkerCommand::Hello), QByteArray(1, 'x')),
                         "reason=trailing_bytes"));
    // Refused for its size, before its content matters; the reply names the command and the number
    // of bytes.
    EXPECT_TRUE(contains(worker.failure(qint32(WorkerCommand::Render), QByteArray(70000, 'x')),
                         "OpenCL worker request too large command=Render bytes=70000"));
    EXPECT_TRUE(contains(worker.failure(9, QByteArray(4, 'x')), "Unknown OpenCL worker command"));
    EXPECT_TRUE(contains(worker.failure(qint32(WorkerCommand::Initialize),
                                        encodeInitializeRequest(QStringLiteral("/etc/passwd"))),
                         "Invalid OpenCL device settings path"));

    // Still serving, the stock still absent.
    EXPECT_EQ(decodeHelloReply(worker.exchange(WorkerCommand::Hello)).layout, kHelloLayout);
    worker.exchange(WorkerCommand::Map, encodeMapRequest(shadehosttest::oneColumnMap()));
    // 16 pixels, exactly the 4 x 4 frame requested next.
    worker.attach(16);
    EXPECT_EQ(worker.render(shadehosttest::topView(0, 0, 5, 1, 4, 1)).slot, 0);
}

// Requests whose rays would never leave the march loop: refused where they are parsed, each
// reply awaited with the exchange's generous deadline, and the worker goes on serving.
TEST(Shadehost, NonFiniteAndHugeRequestsAreAnsweredAndServingGoesOn)
{
    RealWorker worker;
    worker.initialize();
    worker.exchange(WorkerCommand::Map, encodeMapRequest(shadehosttest::oneColumnMap()));
    worker.attach(16);
    FrameMetadata nan = shadehosttest::topView(0, 0, 5, 1, 4, 1);
    // One bad element in one of the three matrices is enough to refuse the whole frame.
    nan.inverseViewProjection[5] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(contains(worker.failure(qint32(WorkerCommand::Render), encodeRenderRequest(nan)),
                         "reason=invalid_render_matrix"));
    FrameMetadata huge = shadehosttest::topView(0, 0, 5, 1, 4, 2);
    // Still a finite float, as the type reaches about 3.4e38: the parser limits magnitude too,
    // since products of such values overflow to infinity.
    huge.view[0] = 3e38f;
    EXPECT_TRUE(contains(worker.failure(qint32(WorkerCommand::Render), encodeRenderRequest(huge)),
                         "reason=invalid_render_matrix"));

    MapRequest wide = shadehosttest::oneColumnMap();
    // Both ends are finite, but their distance of 6e38 does not fit in a float.
    wide.map.minX = -3e38f;
    wide.map.maxX = 3e38f;
    EXPECT_TRUE(contains(worker.failure(qint32(WorkerCommand::Map), encodeMapRequest(wide)),
                         "reason=invalid_map_geometry"));
    MapRequest deep = shadehosttest::oneColumnMap();
    deep.map.columns[0] = shadehosttest::column({-3e38f, 3e38f});
    EXPECT_TRUE(contains(worker.failure(qint32(WorkerCommand::Map), encodeMapRequest(deep)),
                         "reason=invalid_dexel_depth"));

    // The widest map still taken, seen along its long side: the march is bounded by the grid.
    wide.map.minX = -1e6f;
    // Bounds 2,000,000 long around a map that still claims a single cell of 0.1: the parser does
    // not require the sides to equal cells times cell size.
    wide.map.maxX = 1e6f;
    worker.exchange(WorkerCommand::Map, encodeMapRequest(wide));
    QMatrix4x4 view;
    // The eye stands 100,000 before the near end and looks along +x at half the column's height.
    // The far end is 2.1e6 away, inside the far plane at 3e6.
    view.lookAt(QVector3D(-1.1e6f, 0.05f, 0.5f), QVector3D(0, 0.05f, 0.5f), QVector3D(0, 0, 1));
    QMatrix4x4 projection;
    projection.ortho(-1, 1, -1, 1, 0.01f, 3e6f);
    // What counts is that an answer arrives in time with a valid slot; the depths are not looked
    // at.
    EXPECT_GE(worker.render(shadehosttest::renderRequest(view, projection, 4, 4, 3)).slot, 0);
    EXPECT_EQ(decodeHelloReply(worker.exchange(WorkerCommand::Hello)).layout, kHelloLayout);
}

TEST(Shadehost, AFailedCommandIsReportedAndEndsTheWorker)
{
    RealWorker worker;
    worker.initialize();
    worker.attach(16);
    // The render request after this is well formed, so it gets through parsing and fails only when
    // it is carried out. That kind of failure is reported first and then ends the worker.
    worker.exchange(WorkerCommand::ResetSession);
    EXPECT_TRUE(
        contains(worker.failure(qint32(WorkerCommand::Render),
                                encodeRenderRequest(shadehosttest::topView(0, 0, 5, 1, 4, 1))),
                 "OpenCL volume renderer has no dexel data"));
    EXPECT_EQ(worker.exitCode(), 5);
}

TEST(Shadehost, AFrameBufferOfAnotherLayoutEndsTheWorker)
{
    RealWorker worker;
    // Works without initialize(): attaching a ring does not depend on the renderer.
    worker.attach(16);
    // The same ring under a capacity of 15 has the same block length, but its header says 16. Such
    // a mismatch is fatal to the worker, not just a refused request.
    EXPECT_TRUE(contains(worker.failure(qint32(WorkerCommand::FrameBuffer),
                                        encodeFrameBufferRequest({worker.ring->name(), 15})),
                         "Shared frame buffer layout/length mismatch"));
    EXPECT_EQ(worker.exitCode(), 5);
}

TEST(Shadehost, CommandsInTheWrongOrderAreRefused)
{
    RealWorker worker;
    // Accepted before Initialize, unlike Map.
    worker.exchange(WorkerCommand::ResetSession);
    // The body is no valid map either, yet the reply speaks of the renderer: the order of commands
    // is checked before the body is parsed.
    EXPECT_TRUE(contains(worker.failure(qint32(WorkerCommand::Map), QByteArray("junk")),
                         "Renderer not initialized"));
    EXPECT_EQ(worker.exitCode(), 5);
}

// The worker started by hand against a server of this process, for what the connection
// class would never send.
class RawWorker
{
public:
    explicit RawWorker(const QStringList &arguments = {})
    {
        // A fresh name for each instance keeps tests that run side by side off each other's
        // endpoint.
        name =
            QStringLiteral("FenrikPreview-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Takes effect when the server starts listening, so it has to precede listen(); it limits
        // the socket to the current user.
        server.setSocketOptions(QLocalServer::UserAccessOption);
        // The server must be listening before the process starts, or the worker could look for an
        // endpoint that is not there yet.
        EXPECT_TRUE(server.listen(name));
        process.start(shadehostPath(), arguments.isEmpty()
                                           ? QStringList{QStringLiteral("--socket"), name}
                                           : arguments);
        EXPECT_TRUE(process.waitForStarted(fenrik::test::guardMs(kTimeoutMs)));
    }
    // Returns null if the worker does not connect in time. The socket is a child of the server, so
    // callers must not use it once the server is gone.
    QLocalSocket *accept()
    {
        if (!server.waitForNewConnection(fenrik::test::guardMs(kTimeoutMs)))
            return nullptr;
        return server.nextPendingConnection();
    }
    // The exchange may already have seen the worker end; waiting then reports false.
    int exitCode()
    {
        if (process.state() != QProcess::NotRunning)
            process.waitForFinished(fenrik::test::guardMs(kTimeoutMs));
        EXPECT_EQ(process.state(), QProcess::NotRunning);
        return process.exitCode();
    }

    QString name;
    QLocalServer server;
    // Declared last and so destroyed first: QProcess kills a worker that is still running before
    // the server it talks to disappears.
    QProcess process;
};

TEST(Shadehost, EndsQuietlyOnBrokenFramingAndClosedConnections)
{
    {
        RawWorker worker;
        QLocalSocket *socket = worker.accept();
        ASSERT_TRUE(socket);
        // The header promises 100 bytes, only 10 follow, and then the connection closes. The
        // worker is left waiting for a body that cannot come and must treat this as a normal end,
        // code 0.
        socket->write(encodeRequestHeader(qint32(WorkerCommand::Map), 100) + QByteArray(10, 'x'));
        socket->waitForBytesWritten(fenrik::test::guardMs(kTimeoutMs));
        socket->disconnectFromServer();
        EXPECT_EQ(worker.exitCode(), 0);
    }
    {
        RawWorker worker;
        QLocalSocket *socket = worker.accept();
        ASSERT_TRUE(socket);
        QByteArray header = encodeRequestHeader(qint32(WorkerCommand::Hello), 0);
        header[3] = 3; // protocol 3
        // The test keeps its end open this time, so it is the worker that breaks off.
        socket->write(header);
        socket->waitForBytesWritten(fenrik::test::guardMs(kTimeoutMs));
        EXPECT_EQ(worker.exitCode(), 0);
        // Nothing was sent back: an unknown protocol gets no reply, not even an error.
        EXPECT_EQ(socket->bytesAvailable() + socket->read(1).size(), 0);
    }
    {
        RawWorker worker;
        ASSERT_TRUE(worker.accept());
        // close() only stops listening and leaves the accepted connection alone. Deleting the
        // socket, found as the server's child, is what the worker sees as the end.
        worker.server.close();
        delete worker.server.findChild<QLocalSocket *>();
        EXPECT_EQ(worker.exitCode(), 0);
    }
}

TEST(Shadehost, ExitCodesOfAMissingOrForeignServer)
{
    QProcess bare;
    // The option without its value is a usage error with its own code, 2.
    bare.start(shadehostPath(), {QStringLiteral("--socket")});
    ASSERT_TRUE(bare.waitForFinished(fenrik::test::guardMs(kTimeoutMs)));
    EXPECT_EQ(bare.exitCode(), 2);

    // The server is this process, but the worker's parent is the shell: refused.
    RawWorker worker;
    // Only the server of this instance is wanted. Its own worker is ended so that the one started
    // through the shell is the one tested.
    worker.process.kill();
    worker.process.waitForFinished(fenrik::test::guardMs(kTimeoutMs));
    QProcess shell;
    // In the script $0 is the worker's path and $1 the server's name. The trailing "exit $?" gives
    // the shell something to do afterwards, so it stays as the parent instead of replacing itself
    // with the worker, and it passes the worker's code on.
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("\"$0\" --socket \"$1\"; exit $?"),
                 shadehostPath(), worker.name});
    ASSERT_TRUE(shell.waitForFinished(fenrik::test::guardMs(kTimeoutMs)));
    EXPECT_EQ(shell.exitCode(), 3);
}

// Another local user can reach neither the frame ring nor the program's endpoint.
TEST(Shadehost, AnotherUserReachesNeitherRingNorEndpoint)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    RealWorker worker;
    worker.attach(16);
    QLocalServer endpoint;
    endpoint.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(endpoint.listen(QStringLiteral("FenrikPreview-") +
                                QUuid::createUuid().toString(QUuid::WithoutBraces)));
    // Both strings are built before the fork, because the child must not allocate memory.
    const QByteArray ring = worker.ring->name().toLatin1();
    const QByteArray path = QFile::encodeName(endpoint.fullServerName());

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child drops its group before its user, since after setuid it would no longer have the
    // right to change the group. It reports through its exit code, as gtest checks in a forked
    // copy would not reach the parent.
    if (child == 0) {
        // Only async-signal-safe calls after fork.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        // Reading and writing are tried separately, as a mode could allow one without the other.
        if (::shm_open(ring.constData(), O_RDWR, 0) >= 0 ||
            ::shm_open(ring.constData(), O_RDONLY, 0) >= 0)
            ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un to{};
        to.sun_family = AF_UNIX;
        // Copies at most one byte less than the field holds; the structure starts zeroed, so the
        // path stays terminated.
        std::memcpy(to.sun_path, path.constData(),
                    std::min(std::size_t(path.size()), sizeof(to.sun_path) - 1));
        // A socket that could not be created also counts as 4, so the test cannot pass without a
        // real attempt to connect.
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0)
            ::_exit(4);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no uid change, 3: ring opened, 4: endpoint reached";
    // The same result seen from the server's side: no connection arrived.
    EXPECT_FALSE(endpoint.hasPendingConnections());
}

using fenrik::test::processEnded;

TEST(Shadehost, EndsWhenTheProgramThatStartedItIsKilled)
{
    QProcess launcher;
    // A process in between starts the worker and prints its pid as the first line, so it can be
    // killed without ending the test.
    launcher.start(fenrik::test::builtFile(WORKER_LAUNCHER), {shadehostPath()});
    ASSERT_TRUE(launcher.waitForStarted(fenrik::test::guardMs(kTimeoutMs)));
    ASSERT_TRUE(launcher.waitForReadyRead(fenrik::test::guardMs(kTimeoutMs)))
        << launcher.readAllStandardError().toStdString();
    bool ok = false;
    const qint64 workerPid = launcher.readLine().trimmed().toLongLong(&ok);
    // The pid is later passed to kill(), where zero or a negative number would address a group of
    // processes.
    ASSERT_TRUE(ok && workerPid > 0);
    // Makes sure the worker was running beforehand; otherwise the final check would pass for one
    // that had never got going.
    EXPECT_FALSE(processEnded(workerPid));
    ::kill(pid_t(launcher.processId()), SIGKILL);
    ASSERT_TRUE(launcher.waitForFinished(fenrik::test::guardMs(kTimeoutMs)));
    QElapsedTimer clock;
    clock.start();
    // The worker is no child of this process, so waitpid cannot be used and its end is polled
    // every 10 ms.
    while (!processEnded(workerPid) && clock.elapsed() < fenrik::test::guardMs(kTimeoutMs))
        QThread::msleep(10);
    EXPECT_TRUE(processEnded(workerPid));
    // After a failure, no worker is left running beyond the test.
    if (!processEnded(workerPid))
        ::kill(pid_t(workerPid), SIGKILL);
}

// The program's final stock from the dexel milling session as the preview sends it.
MapRequest simulatedStock(const std::string &program)
{
    stocksim::DexelMillingSession session;
    session.StartCNCFinalResult(stocksimtest::readProgram(program), 0.2f, 256, 100000, false, {});
    // The result is complete only after this; visiting earlier could find an unfinished volume.
    session.Wait();
    MapRequest request;
    // The volume is copied inside the callback, which only receives a reference to it. EXPECT_TRUE
    // is used because ASSERT_TRUE cannot return from a function with a result; if the visit fails,
    // the request comes back empty.
    EXPECT_TRUE(session.VisitSharedVolumeWithVersion(
        [&](const stocksim::CompressVolume &v, const stocksim::MillingProgress &, int) {
            PreviewDexelMap &map = request.map;
            map.width = qint64(v.countX);
            map.height = qint64(v.countY);
            map.cellSize = v.cellSize;
            map.minX = v.minX;
            map.minY = v.minY;
            map.maxX = v.maxX;
            map.maxY = v.maxY;
            map.columns.resize(v.columns.size());
            for (std::size_t i = 0; i < v.columns.size(); ++i) {
                map.columns[i].count = v.columns[i].segmentCount;
                for (int k = 0; k < v.columns[i].segmentCount; ++k) {
                    // Segment k goes to z[2k] and z[2k + 1], bottom and top side by side, the same
                    // flat order that column() produces.
                    map.columns[i].z[2 * k] = v.columns[i].segments[std::size_t(k)][0];
                    map.columns[i].z[2 * k + 1] = v.columns[i].segments[std::size_t(k)][1];
                }
            }
        }));
    return request;
}

// Depth as grey, near light; the image's first row is the view's top.
QImage shade(const float *pixels, int width, int height)
{
    // The range is taken from hits alone, as a miss is stored as 0 and would pass for the nearest
    // depth. Without any hit `lo` keeps its start value, but then every pixel is black and it is
    // never used.
    float lo = 1e30f;
    float hi = 0;
    for (int i = 0; i < width * height; ++i)
        if (pixels[i] > 0) {
            lo = std::min(lo, pixels[i]);
            hi = std::max(hi, pixels[i]);
        }
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            // Frames are stored bottom row first and images top row first, so image row 0 reads
            // stored row height - 1.
            const float d = pixels[(height - 1 - row) * width + x];
            // The nearest depth becomes 255, the farthest 55 and a miss 0, so stock never merges
            // with the background. With lo = 60 and hi = 80, a depth of 70 gives 155. The lower
            // limit on the divisor covers a frame whose hits all have one depth.
            const int grey = d <= 0 ? 0 : int(255 - 200 * (d - lo) / std::max(hi - lo, 1e-6f));
            image.setPixel(x, row, qRgb(grey, grey, grey));
        }
    return image;
}

TEST(Shadehost, FramesOfASimulatedStock)
{
    RealWorker worker;
    worker.initialize();
    const MapRequest stock = simulatedStock(stocksimtest::combinedProgram());
    worker.exchange(WorkerCommand::Map, encodeMapRequest(stock));
    const int width = 640;
    const int height = 480;
    worker.attach(std::uint64_t(width) * height);

    const QVector3D centre((stock.map.minX + stock.map.maxX) / 2,
                           (stock.map.minY + stock.map.maxY) / 2, 0);
    QMatrix4x4 projection;
    projection.perspective(40.0f, float(width) / height, 1.0f, 500.0f);
    // Unless this variable names a folder, no image is written and only the depth checks run.
    const QString shots = qEnvironmentVariable("FENRIK_SHOT_DIR");
    std::uint64_t sequence = 0;
    for (const QVector3D &eye : {QVector3D(-25, -45, 55), QVector3D(20, 20, 80)}) {
        QMatrix4x4 view;
        view.lookAt(centre + eye, centre, QVector3D(0, 0, 1));
        const RenderReply reply = worker.render(
            shadehosttest::renderRequest(view, projection, width, height, ++sequence));
        ASSERT_GE(reply.slot, 0);
        // `sequence` was raised in the render call, so sequence - 1 is the number of the frame
        // before this one: 0 on the first pass, 1 on the second.
        const auto lease = worker.ring->acquireLatestFrame(1, sequence - 1);
        ASSERT_TRUE(lease);
        const auto *pixels = static_cast<const float *>(lease->pixels());
        // The stock fills the middle of the view.
        EXPECT_GT(pixels[(height / 2) * width + width / 2], 0.0f);
        EXPECT_EQ(pixels[0], 0.0f);
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            EXPECT_TRUE(
                shade(pixels, width, height)
                    .save(QDir(shots).filePath(QStringLiteral("stock-%1.png").arg(sequence))));
        }
    }
}

} // namespace
