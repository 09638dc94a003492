// The live stream against a loopback stand-in of the machine's camera service.
#include <camera/VideoStreamManager.h>
#include <camera/internal/FrameDecoder.h>

#include "EncodedImage.h"
#include "ManualLinkClock.h"

#include <support/LogCapture.h>
#include <support/Wait.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QWebSocket>
#include <QWebSocketServer>

#include <QtEndian>

#include <memory>

namespace {

using fenrik::test::encodedImage;

// Answers "start_stream" with the messages it is given.
class FakeCamera : public QObject
{
public:
    FakeCamera() : server(QStringLiteral("camera"), QWebSocketServer::NonSecureMode)
    {
        // Port 0 lets the system pick a free port, so url() has an address to give only once the
        // constructor has run.
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        connect(&server, &QWebSocketServer::newConnection, this, [this] {
            QWebSocket *client = server.nextPendingConnection();
            ++connections;
            last = client;
            connect(client, &QWebSocket::disconnected, this, [this] { ++disconnections; });
            // Any text gets the whole list in reply, and the list is read when the request
            // arrives, so a test may fill it after construction but before starting. The request
            // is recorded before the replies go out: seeing it does not mean that a frame has
            // reached the client.
            connect(client, &QWebSocket::textMessageReceived, this, [this, client](const QString &text) {
                requests << text;
                for (const QByteArray &m : messages)
                    client->sendBinaryMessage(m);
            });
        });
    }
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1/ws_video").arg(server.serverPort()); }

    QWebSocketServer server;
    QList<QByteArray> messages;
    QStringList requests;
    int connections = 0;
    int disconnections = 0;
    // The newest accepted connection, null until the first one. The socket belongs to the server.
    QWebSocket *last = nullptr;
};

void shortenReconnects(VideoStreamManager &manager)
{
    VideoProcessor *p = manager.processor();
    // The blocking call returns once the processor's own thread has set the delays, so a
    // startStream() after it already runs with them. On the processor's own thread this connection
    // type would deadlock.
    QMetaObject::invokeMethod(p, [p] { p->setReconnectDelays(20, 40); }, Qt::BlockingQueuedConnection);
}

TEST(VideoStreamManager, DecodesJpegAndPngFramesAndSkipsEverythingElse)
{
    FakeCamera camera;
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    camera.messages = {QByteArray("not a picture"), encodedImage(picture, "BMP"), encodedImage(picture, "PNG"),
                       encodedImage(picture, "JPEG")};
    VideoStreamManager manager;
    QSignalSpy frames(&manager, &VideoStreamManager::newFrameReceived);
    QSignalSpy status(&manager, &VideoStreamManager::connectionStatusChanged);
    manager.setUrl(camera.url());
    manager.startStream();
    // Both frames may arrive within one wait, and a further wait would then run into its timeout,
    // so the count is checked before each one. Waiting also runs the event loop that serves the
    // fake camera on this thread.
    while (frames.count() < 2)
        ASSERT_TRUE(frames.wait(fenrik::test::guardMs(5000)));
    EXPECT_EQ(camera.requests, QStringList{QStringLiteral("start_stream")});
    ASSERT_GE(status.count(), 1);
    EXPECT_TRUE(status.first().first().toBool());
    EXPECT_EQ(frames.at(0).first().value<QImage>().size(), QSize(64, 48));
    manager.stopStream();
    // No event loop runs between the stop and this check, so the false status has to be emitted
    // inside stopStream() itself.
    EXPECT_FALSE(status.last().first().toBool());
}

TEST(VideoStreamManager, ADroppedStreamReconnects)
{
    FakeCamera camera;
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::cyan);
    camera.messages = {encodedImage(picture, "PNG")};
    VideoStreamManager manager;
    shortenReconnects(manager);
    QSignalSpy frames(&manager, &VideoStreamManager::newFrameReceived);
    manager.setUrl(camera.url());
    manager.startStream();
    ASSERT_TRUE(frames.wait(fenrik::test::guardMs(5000)));
    camera.last->close();
    // Each request is answered with one picture, so a second frame can only come from a second
    // connection that asked again.
    ASSERT_TRUE(frames.wait(fenrik::test::guardMs(5000)));
    EXPECT_EQ(camera.connections, 2);
    EXPECT_EQ(camera.requests.size(), 2);
}

TEST(VideoStreamManager, StopStreamReportsDisconnectedAtOnce)
{
    VideoStreamManager manager;
    QSignalSpy status(&manager, &VideoStreamManager::connectionStatusChanged);
    manager.stopStream();
    ASSERT_EQ(status.count(), 1);
    EXPECT_FALSE(status.first().first().toBool());
}

// The processor on the test thread, its delays on a clock the test moves: the watchdog, the
// reconnect after a drop and the generations that retire both.
struct ClockedProcessor
{
    ClockedProcessor()
    {
        processor.setClock(&clock);
    }
    // Starts and waits until the fake has answered "start_stream".
    bool startAndWait(const QString &url)
    {
        // Counting from the present number, not from zero, lets the same helper serve a second
        // start in one test.
        const int requests = camera.requests.size();
        processor.start(url);
        return fenrik::test::waitUntil([&] { return camera.requests.size() > requests; });
    }
    int linesWith(const QString &text) const
    {
        int n = 0;
        for (const QString &m : log.messages())
            n += m.contains(text);
        return n;
    }

    // Members are destroyed in reverse order: the processor goes first, while the clock it points
    // to and the camera it talks to still exist. The log goes last and so outlives them all.
    fenrik::test::LogCapture log{{QStringLiteral("fenrik.camera")}};
    fenrik::test::ManualLinkClock clock;
    FakeCamera camera;
    VideoProcessor processor;
};

const QString kWatchdog = QStringLiteral("[Video] 10s elapsed but NO frame received.");
const QString kCancelled = QStringLiteral("[Video] reconnect cancelled: userStopped:");

TEST(VideoProcessor, AStreamWithoutFramesWarnsOnceAfterTenSecondsAndStaysConnected)
{
    ClockedProcessor t;
    QSignalSpy status(&t.processor, &VideoProcessor::statusChanged);
    ASSERT_TRUE(t.startAndWait(t.camera.url()));
    // One millisecond short of the limit, then exactly on it, pins the deadline from both sides.
    t.clock.advance(VideoProcessor::kWatchdogMs - 1);
    EXPECT_EQ(t.linesWith(kWatchdog), 0);
    t.clock.advance(1);
    EXPECT_EQ(t.linesWith(kWatchdog), 1);
    t.clock.advance(60000);
    EXPECT_EQ(t.linesWith(kWatchdog), 1);
    EXPECT_EQ(t.camera.disconnections, 0);
    ASSERT_EQ(status.count(), 1);
    EXPECT_TRUE(status.first().first().toBool());
    // 12 is the length of "start_stream", so the whole request was accepted for sending.
    EXPECT_TRUE(t.log.contains(QStringLiteral("[Video] sendTextMessage(start_stream) returned: 12")));
}

// A second start replaces the socket: the first watchdog stays silent, the old socket's drop
// is ignored, and only the new start's watchdog speaks.
TEST(VideoProcessor, ASecondStartRetiresTheFirstOnesSocketAndWatchdog)
{
    ClockedProcessor t;
    QSignalSpy status(&t.processor, &VideoProcessor::statusChanged);
    ASSERT_TRUE(t.startAndWait(t.camera.url()));
    t.clock.advance(5000);
    ASSERT_TRUE(t.startAndWait(t.camera.url()));
    EXPECT_TRUE(t.log.contains(QStringLiteral("oldSocket: exists")));
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return t.camera.disconnections == 1; }));
    // The clock now stands at 10 s, the first start's deadline. The second start was made at 5 s,
    // so its own warning is due at 15 s, after the next step.
    t.clock.advance(5000);
    EXPECT_EQ(t.linesWith(kWatchdog), 0);
    t.clock.advance(5000);
    EXPECT_EQ(t.linesWith(kWatchdog), 1);
    EXPECT_EQ(t.camera.connections, 2);
    // Connected twice; the replaced socket's close reported nothing.
    for (const QList<QVariant> &s : status)
        EXPECT_TRUE(s.first().toBool());
    // Had the old socket's drop scheduled a reconnect, it would still be waiting here.
    EXPECT_FALSE(t.clock.hasPending());
}

TEST(VideoProcessor, ADropReconnectsAfterTwoSecondsAndStopCancelsAPendingReconnect)
{
    ClockedProcessor t;
    QSignalSpy status(&t.processor, &VideoProcessor::statusChanged);
    ASSERT_TRUE(t.startAndWait(t.camera.url()));
    t.camera.last->close();
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return status.count() == 2; }));
    EXPECT_FALSE(status.last().first().toBool());
    EXPECT_EQ(t.clock.msUntilNext(), VideoProcessor::kFirstReconnectMs);
    t.clock.advance(VideoProcessor::kFirstReconnectMs - 1);
    EXPECT_EQ(t.camera.connections, 1);
    t.clock.advance(1);
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return t.camera.requests.size() == 2; }));
    EXPECT_EQ(t.camera.connections, 2);

    // While the machine stays away the delays grow; a stop within one cancels the reconnect.
    t.camera.last->close();
    // Connected, dropped, connected, dropped: four reports in all.
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return status.count() == 4; }));
    // The reconnect in between succeeded but brought no frame, as the camera has no messages here,
    // and the delay still doubled.
    EXPECT_EQ(t.clock.msUntilNext(), 2 * VideoProcessor::kFirstReconnectMs);
    t.processor.stop();
    t.clock.advance(VideoProcessor::kMaxReconnectMs);
    EXPECT_TRUE(t.log.contains(kCancelled + QStringLiteral(" true")));
    EXPECT_EQ(t.camera.connections, 2);
    EXPECT_EQ(t.linesWith(kWatchdog), 0);
}

// Frame numbers are logged for the first, every hundredth and every failed message only.
TEST(VideoProcessor, FrameLinesAreThrottledAndUndecodableMessagesDropped)
{
    ClockedProcessor t;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    const QByteArray png = encodedImage(picture, "PNG");
    // Message 50 is the only one that cannot be decoded, which leaves 199 frames out of 200
    // messages.
    for (int i = 1; i <= 200; ++i)
        t.camera.messages << (i == 50 ? QByteArray("\x01\x02garbage") : png);
    QSignalSpy frames(&t.processor, &VideoProcessor::frameReady);
    ASSERT_TRUE(t.startAndWait(t.camera.url()));
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return frames.count() == 199; }));
    // Split at blanks, "[Video] frame # 50" has its number in field 3. Numbers count messages, not
    // decoded frames: the last is 200 although only 199 frames came out.
    QStringList numbers;
    for (const QString &m : t.log.messages())
        if (m.startsWith(QStringLiteral("[Video] frame # ")))
            numbers << m.section(QLatin1Char(' '), 3, 3);
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("1"), QStringLiteral("50"), QStringLiteral("100"),
                                    QStringLiteral("200")}));
    EXPECT_EQ(t.linesWith(QStringLiteral("[Video] frame decode FAILED, bytes: 9 head: 010267617262616765")), 1);
    t.clock.advance(VideoProcessor::kWatchdogMs);
    EXPECT_EQ(t.linesWith(kWatchdog), 0);
}

// The CRC-32 that PNG puts after each chunk, worked out bit by bit from the low end. Empty input
// gives 0.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        // Without the cast a signed char of 0x80 or above would be sign-extended and flip the
        // upper 24 bits too.
        crc ^= quint8(byte);
        // The subtraction turns the low bit into a mask of all ones or all zeros, so the
        // polynomial is applied only when a 1 is shifted out.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG that is only a header claiming the given size.
QByteArray pngHeader(quint32 width, quint32 height)
{
    // The chunk's checksum covers its type and data but not its length, so these are built
    // together first.
    QByteArray ihdr("IHDR");
    char number[4];
    qToBigEndian(width, number);
    ihdr.append(number, 4);
    qToBigEndian(height, number);
    ihdr.append(number, 4);
    // Eight bits per sample, RGB, default compression and filter, not interlaced. The explicit
    // length keeps the zero bytes, at which a plain C string would end.
    ihdr.append("\x08\x02\x00\x00\x00", 5);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The length counts the data alone: 4 + 4 + 5 = 13, without the four type bytes.
    qToBigEndian(quint32(13), number);
    png.append(number, 4);
    png.append(ihdr);
    qToBigEndian(crc32(ihdr), number);
    png.append(number, 4);
    return png;
}

// The size a machine's picture claims is judged from its header, before pixels are decoded.
TEST(FrameDecoder, APictureClaimingMoreThanTheBoundIsRefusedFromItsHeader)
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    EXPECT_EQ(camera::internal::decodeFrame(encodedImage(picture, "PNG")).size(), QSize(4, 3));
    EXPECT_EQ(camera::internal::decodeFrame(encodedImage(picture, "JPEG")).size(), QSize(4, 3));
    // Whole pictures at the bound and one row past it.
    QImage grey(5000, 4000, QImage::Format_Grayscale8);
    // 5000 x 4000 is 20,000,000 pixels and is accepted; one more row makes 20,005,000 and is
    // refused. One byte per pixel keeps these large pictures small in memory.
    grey.fill(128);
    EXPECT_EQ(camera::internal::decodeFrame(encodedImage(grey, "PNG")).size(), QSize(5000, 4000));
    grey = QImage(5000, 4001, QImage::Format_Grayscale8);
    grey.fill(128);
    // This picture is complete, so its size is what sets it apart from the accepted one. The bare
    // headers below have no pixel data at all.
    EXPECT_TRUE(camera::internal::decodeFrame(encodedImage(grey, "PNG")).isNull());
    EXPECT_TRUE(camera::internal::decodeFrame(pngHeader(5000, 4001)).isNull());
    // 3,600,000,000 pixels do not fit a signed 32-bit int: a wrapped product would be negative and
    // pass for small.
    EXPECT_TRUE(camera::internal::decodeFrame(pngHeader(60000, 60000)).isNull());
    // At 4 x 3 this one is refused for its format, not its size.
    EXPECT_TRUE(camera::internal::decodeFrame(encodedImage(picture, "BMP")).isNull());
    EXPECT_TRUE(camera::internal::decodeFrame(QByteArray()).isNull());
}

} // namespace
