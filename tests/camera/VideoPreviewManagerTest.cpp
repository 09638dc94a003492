// The time-lapse client against a loopback stand-in of the machine's "vpreview" channel.
#include <camera/VideoPreviewManager.h>

#include <support/Wait.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

class FakePreview : public QObject
{
public:
    FakePreview() : server(QStringLiteral("preview"), QWebSocketServer::NonSecureMode)
    {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        connect(&server, &QWebSocketServer::newConnection, this, [this] {
            client = server.nextPendingConnection();
            ++connections;
            connect(client, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
                const QJsonObject command = QJsonDocument::fromJson(text.toUtf8()).object();
                commands << command;
                if (command.value("cmd").toString() == "open") {
                    reply({{"rsp", "open"}, {"session_id", "s1"}, {"total_frames", 1000}});
                    reply({{"rsp", "meta"}, {"session_id", "s1"}, {"total_frames", 1000}, {"frame_period_us", 40000},
                           {"duration_ms", durationMs}, {"first_frame_index", 0}});
                }
            });
        });
    }
    void reply(const QJsonObject &o) { client->sendTextMessage(QString::fromUtf8(QJsonDocument(o).toJson())); }
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1/ws_preview").arg(server.serverPort()); }
    QJsonObject lastCommand() const { return commands.isEmpty() ? QJsonObject() : commands.last(); }

    QWebSocketServer server;
    QWebSocket *client = nullptr;
    QList<QJsonObject> commands;
    int connections = 0;
    double durationMs = 40000.0;
};

// Waits on events until the fake has seen `n` commands.
bool waitCommands(FakePreview &fake, int n)
{
    return fenrik::test::waitUntil([&] { return fake.commands.size() >= n; });
}

void open(FakePreview &fake, VideoPreviewManager &manager)
{
    QSignalSpy duration(&manager, &VideoPreviewManager::durationChanged);
    manager.setVideoPath(QStringLiteral("/sd/timelapse/a.mp4"));
    manager.start(fake.url());
    ASSERT_TRUE(duration.wait(5000));
    ASSERT_EQ(fake.commands.first().value("cmd").toString(), "open");
    EXPECT_EQ(fake.commands.first().value("path").toString(), "/sd/timelapse/a.mp4");
}

TEST(VideoPreviewManager, SeekingToTheEndAsksForTheLastFrame)
{
    FakePreview fake;
    VideoPreviewManager manager;
    open(fake, manager);
    manager.seekToPercent(0.995f);
    ASSERT_TRUE(waitCommands(fake, 2));
    EXPECT_EQ(fake.lastCommand().value("cmd").toString(), "play");
    EXPECT_EQ(fake.lastCommand().value("from_frame").toInt(), 995);
    manager.seekToPercent(1.0f);
    ASSERT_TRUE(waitCommands(fake, 3));
    EXPECT_EQ(fake.lastCommand().value("from_frame").toInt(), 999);
    EXPECT_EQ(manager.playState(), VideoPreviewManager::Playing);
}

TEST(VideoPreviewManager, AHugeDurationIsRefusedNotConverted)
{
    FakePreview fake;
    fake.durationMs = 1e300;
    VideoPreviewManager manager;
    QSignalSpy duration(&manager, &VideoPreviewManager::durationChanged);
    manager.setVideoPath(QStringLiteral("v.mp4"));
    manager.start(fake.url());
    ASSERT_TRUE(duration.wait(5000));
    EXPECT_EQ(duration.last().first().toInt(), 0);
}

TEST(VideoPreviewManager, APreemptedPreviewResumesAtItsFrame)
{
    FakePreview fake;
    VideoPreviewManager manager;
    open(fake, manager);
    manager.seekToPercent(0.5f);
    ASSERT_TRUE(waitCommands(fake, 2));
    QSignalSpy states(&manager, &VideoPreviewManager::playStateChanged);
    fake.reply({{"rsp", "preempted"}, {"session_id", "s1"}});
    ASSERT_TRUE(states.wait(5000));
    EXPECT_EQ(manager.playState(), VideoPreviewManager::Preempted);
    manager.start(fake.url());
    ASSERT_TRUE(waitCommands(fake, 4));
    EXPECT_EQ(fake.commands[2].value("cmd").toString(), "open");
    EXPECT_EQ(fake.commands[3].value("cmd").toString(), "play");
    EXPECT_EQ(fake.commands[3].value("from_frame").toInt(), 500);
}

TEST(VideoPreviewManager, ADropAfterPauseAndResumeReconnects)
{
    FakePreview fake;
    VideoPreviewManager manager;
    manager.setReconnectDelays(20, 40);
    open(fake, manager);
    manager.pause();
    manager.resume();
    ASSERT_TRUE(waitCommands(fake, 3));
    fake.client->close();
    ASSERT_TRUE(waitCommands(fake, 4));
    EXPECT_EQ(fake.connections, 2);
    EXPECT_EQ(fake.lastCommand().value("cmd").toString(), "open");
}

TEST(VideoPreviewManager, StopWithoutASocketStillResets)
{
    VideoPreviewManager manager;
    manager.stop();
    EXPECT_EQ(manager.playState(), VideoPreviewManager::Stopped);
    EXPECT_EQ(manager.totalFrames(), 0);
    EXPECT_TRUE(manager.sessionId().isEmpty());
}

} // namespace
