#pragma once

#include <QAbstractSocket>
#include <QImage>
#include <QObject>
#include <QThread>

#include <memory>

class LinkClock;
class QWebSocket;

// The machine camera's live stream: after "start_stream" every binary message is one
// encoded still. The peer is unauthenticated, so messages and pictures are bounded and
// only JPEG and PNG are decoded.
class VideoProcessor : public QObject
{
    Q_OBJECT

public:
    static constexpr int kWatchdogMs = 10000;
    static constexpr int kFirstReconnectMs = 2000;
    static constexpr int kMaxReconnectMs = 30000;

    explicit VideoProcessor(QObject *parent = nullptr);
    ~VideoProcessor() override;

    // Delays of the reconnect back-off (tests shorten them).
    void setReconnectDelays(int firstMs, int maxMs);
    // The clock of the watchdog and the reconnect delays; not owned, outlives the processor.
    // Null puts the system clock back.
    void setClock(LinkClock *clock);

public slots:
    void start(const QString &url);
    void stop();

signals:
    void frameReady(const QImage &image);
    void statusChanged(bool connected);
    void errorOccurred(const QString &msg);

private slots:
    void onConnected();
    void onDisconnected();
    void onBinaryMessageReceived(const QByteArray &message);
    void onError(QAbstractSocket::SocketError error);

private:
    void open();
    void teardown();
    QString socketState() const;

    std::unique_ptr<LinkClock> m_systemClock;
    LinkClock *m_clock = nullptr;
    QWebSocket *m_socket = nullptr;
    bool m_userStopped = true;
    QString m_url;
    qint64 m_framesReceived = 0;
    int m_generation = 0;
    int m_firstReconnectMs = kFirstReconnectMs;
    int m_maxReconnectMs = kMaxReconnectMs;
    int m_nextReconnectMs = kFirstReconnectMs;
};

class VideoStreamManager : public QObject
{
    Q_OBJECT

public:
    explicit VideoStreamManager(QObject *parent = nullptr);
    ~VideoStreamManager() override;

    // A machine address goes into a camera URL only as a plain name or dotted address, so
    // nothing in it can change the scheme, port or path.
    static bool isPlainHost(const QString &host);

    void setUrl(const QString &url) { m_url = url; }
    void startStream();
    void stopStream();
    // For tests: the worker, to be configured before the first start.
    VideoProcessor *processor() const { return m_processor; }

signals:
    void newFrameReceived(const QImage &frame);
    void connectionStatusChanged(bool connected);
    void operateStart(const QString &url);
    void operateStop();

private:
    QThread m_thread;
    VideoProcessor *m_processor = nullptr;
    QString m_url;
};
