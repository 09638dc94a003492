#pragma once

#include <QAbstractSocket>
#include <QImage>
#include <QJsonObject>
#include <QObject>

#include <memory>

class LinkClock;
class QWebSocket;

// Client of the machine's "vpreview" channel: plays a time-lapse video stored on the
// machine, one encoded still per binary message. Lives on a worker thread of its own and is
// driven by queued invocations. Peer values are checked before they are used.
class VideoPreviewManager : public QObject
{
    Q_OBJECT

public:
    enum PlayState { Stopped = 0, Connecting = 1, Playing = 2, Paused = 3, Preempted = 4 };
    Q_ENUM(PlayState)

    static constexpr int kFirstReconnectMs = 2000;
    static constexpr int kMaxReconnectMs = 30000;

    explicit VideoPreviewManager(QObject *parent = nullptr);
    ~VideoPreviewManager() override;

    PlayState playState() const { return m_playState; }
    int currentFrame() const { return m_currentFrame; }
    int totalFrames() const { return m_totalFrames; }
    QString sessionId() const { return m_sessionId; }
    // Delays of the reconnect back-off (tests shorten them).
    void setReconnectDelays(int firstMs, int maxMs);
    // The clock of the reconnect delays; not owned, outlives the manager. Null puts the system
    // clock back.
    void setClock(LinkClock *clock);

public slots:
    void setVideoPath(const QString &path);
    void start(const QString &url);
    void pause();
    void resume();
    void seekToPercent(float percent);
    void prepareSeek();
    void stop();

signals:
    void frameReady(const QImage &image);
    void progressChanged(float percent);
    void durationChanged(int durationMs);
    void playStateChanged(VideoPreviewManager::PlayState state);
    void serverErrorReceived(const QString &errMessage);
    void seekAcknowledged();
    void errorOccurred(const QString &msg);

private slots:
    void onConnected();
    void onDisconnected();
    void onTextMessageReceived(const QString &message);
    void onBinaryMessageReceived(const QByteArray &message);
    void onError(QAbstractSocket::SocketError error);

private:
    void setPlayState(PlayState state);
    void send(const char *cmd, int seq, QJsonObject fields = {});
    void releaseSocket();
    int clampedFrame(double frame) const;

    std::unique_ptr<LinkClock> m_systemClock;
    LinkClock *m_clock = nullptr;
    QWebSocket *m_socket = nullptr;
    bool m_stopped = true;
    QString m_url;
    QString m_sessionId;
    int m_totalFrames = 0;
    int m_currentFrame = 0;
    double m_framePeriodUs = 0.0;
    double m_durationMs = 0.0;
    int m_firstFrameIndex = 0;
    QString m_videoPath;
    PlayState m_playState = Stopped;
    bool m_resumeAfterPreempt = false;
    bool m_waitForPlayResponse = false;
    int m_firstReconnectMs = kFirstReconnectMs;
    int m_maxReconnectMs = kMaxReconnectMs;
    int m_nextReconnectMs = kFirstReconnectMs;
    int m_reconnectGeneration = 0;
};

Q_DECLARE_METATYPE(VideoPreviewManager::PlayState)
