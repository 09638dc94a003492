#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QFile;
class QTcpServer;
class QTcpSocket;
class QTimer;
class QUrlQuery;

// A minimal HTTP/1.1 server on 127.0.0.1 through which a web page hands one model file to the
// program for one bridge start request: "GET /bridge/v1/status" and "POST /bridge/v1/files"
// with the request id and the start request's bearer token. The file is stored in the
// "FenrikStudio" folder of the user's download folder; after a stored upload, or a failure that
// makes the upload unusable, the service stops itself. One connection is served at a time.
//
// Requests that carry an Origin header are served only when that origin is in the allow-list
// of config.ini ("LocalModelBridge/allowedOrigins") and, when the start request named an
// origin, equals it. Requests without an Origin come from programs on this computer rather
// than from a web page (browsers always send one with cross-origin fetches and with every
// POST); they are served, still only with the request id and the token, and their answers
// carry no Access-Control-Allow-Origin.
//
// Thread: the object lives on a thread of its own; call startForRequest and stop queued. The
// setters are for the creating thread, before the first start. isUploadInProgress may be read
// from any thread.
class LocalModelService : public QObject
{
    Q_OBJECT

public:
    static const quint16 defaultPort;
    // The settings key of the allowed page origins (a list) and its value when absent.
    static const char *const settingsKeyAllowedOrigins;
    static const char *const defaultAllowedOrigin;

    explicit LocalModelService(QObject *parent = nullptr);
    ~LocalModelService() override;

    // 0 listens on any free port (tests); defaultPort otherwise.
    void setListenPort(quint16 port);
    // Empty: "<downloads>/FenrikStudio".
    void setUploadDirectory(const QString &directory);
    // The file kinds stored, as lower-case suffixes without the dot; uploads of any other kind
    // are refused with 415. The program passes the model kinds it imports; none by default.
    void setAcceptedSuffixes(const QStringList &suffixes);
    // How long a client may take to send its request head, and may stay silent while sending
    // the body (ms).
    void setClientTimeout(int msecs);

    bool isUploadInProgress() const;
    // The origins read from the settings (defaultAllowedOrigin when the key is absent).
    static QStringList allowedOriginsFromSettings();

    Q_INVOKABLE bool startForRequest(const QString &requestId, const QString &token,
                                     const QString &origin, int protocolVersion = 1);
    Q_INVOKABLE void stop();

signals:
    void serviceStarted(quint16 port);
    void modelFileReceived(const QString &requestId, const QString &filePath, int axisCount);
    void errorOccurred(const QString &error);
    void serviceStopped();
    void finished();

private slots:
    void onNewConnection();
    void onReadyRead();
    void onSocketDisconnected();
    void onClientTimeout();

private:
    bool parseHead(const QByteArray &head);
    bool handleStatus(const QString &queryRequestId);
    bool handleUploadRequest(const QUrlQuery &query, const QHash<QString, QString> &headers);
    void writeBody(const QByteArray &bytes);
    void finishUpload();
    void fail(int status, const QString &message, bool stopAfterwards = false);
    void sendResponse(QTcpSocket *socket, int status, const QByteArray &body) const;
    QByteArray errorBody(const QString &message) const;
    // drainBody: let the rest of a refused request body arrive before closing.
    void closeConnection(bool abort, bool removeTemporary, bool drainBody = true);
    qint64 unreadBodyBytes() const;
    bool originAllowed(const QString &requestOrigin) const;
    QString uploadDirectory() const;

    QTcpServer *m_server = nullptr;
    QPointer<QTcpSocket> m_socket;
    std::unique_ptr<QFile> m_file;
    QByteArray m_headBuffer;
    QString requestId;
    QString token;
    QString origin;
    int protocolVersion = 1;
    QString m_method;
    QString m_path;
    QString m_fileName;
    int axisCount = 3;
    qint64 m_expectedBytes = -1;
    qint64 m_receivedBytes = 0;
    QString m_tempPath;
    QString m_finalPath;
    QString m_fileId;
    quint16 port = 0;
    bool m_receivingBody = false;
    bool m_stopNotified = false;
    std::atomic<bool> m_uploadInProgress{false};

    quint16 m_listenPort;
    QString m_uploadDirectory;
    QStringList m_acceptedSuffixes;
    int m_clientTimeoutMsecs;
    QTimer *m_clientTimer = nullptr;
    QStringList m_allowedOrigins;
    // Origin echoed in Access-Control-Allow-Origin; set once the request's Origin passed.
    QString m_responseOrigin;
    // Content-Length of the request being read and the body bytes that came with its head,
    // to know how much of a refused body is still on its way.
    qint64 m_requestContentLength = 0;
    qint64 m_requestBodySeen = 0;
};
