// The live stream against a loopback stand-in of the machine's camera service.
#include <camera/VideoStreamManager.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QSignalSpy>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>

namespace {

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Answers "start_stream" with the messages it is given.
class FakeCamera : public QObject
{
public:
    FakeCamera() : server(QStringLiteral("camera"), QWebSocketServer::NonSecureMode)
    {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        connect(&server, &QWebSocketServer::newConnection, this, [this] {
            QWebSocket *client = server.nextPendingConnection();
            ++connections;
            last = client;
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
    QWebSocket *last = nullptr;
};

void shortenReconnects(VideoStreamManager &manager)
{
    VideoProcessor *p = manager.processor();
    QMetaObject::invokeMethod(p, [p] { p->setReconnectDelays(20, 40); }, Qt::BlockingQueuedConnection);
}

TEST(VideoStreamManager, DecodesJpegAndPngFramesAndSkipsEverythingElse)
{
    FakeCamera camera;
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    camera.messages = {QByteArray("not a picture"), encoded(picture, "BMP"), encoded(picture, "PNG"),
                       encoded(picture, "JPEG")};
    VideoStreamManager manager;
    QSignalSpy frames(&manager, &VideoStreamManager::newFrameReceived);
    QSignalSpy status(&manager, &VideoStreamManager::connectionStatusChanged);
    manager.setUrl(camera.url());
    manager.startStream();
    while (frames.count() < 2)
        ASSERT_TRUE(frames.wait(5000));
    EXPECT_EQ(camera.requests, QStringList{QStringLiteral("start_stream")});
    ASSERT_GE(status.count(), 1);
    EXPECT_TRUE(status.first().first().toBool());
    EXPECT_EQ(frames.at(0).first().value<QImage>().size(), QSize(64, 48));
    manager.stopStream();
    EXPECT_FALSE(status.last().first().toBool());
}

TEST(VideoStreamManager, ADroppedStreamReconnects)
{
    FakeCamera camera;
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::cyan);
    camera.messages = {encoded(picture, "PNG")};
    VideoStreamManager manager;
    shortenReconnects(manager);
    QSignalSpy frames(&manager, &VideoStreamManager::newFrameReceived);
    manager.setUrl(camera.url());
    manager.startStream();
    ASSERT_TRUE(frames.wait(5000));
    camera.last->close();
    ASSERT_TRUE(frames.wait(5000));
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

} // namespace
