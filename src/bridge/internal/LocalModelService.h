#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QAbstractSocket;
class QFile;
class QTcpServer;
class QTcpSocket;
class QUrlQuery;

// A minimal HTTP/1.1 server on 127.0.0.1 through which a web page hands one model file to the
// program for one bridge start request: "GET /bridge/v1/status" and "POST /bridge/v1/files"
// with the request id and the start request's bearer token. The file is stored in the
// "FenrikStudio" folder of the user's download folder; after a stored upload, or a failure that
// makes the upload unusable, the service stops itself.
//
// Every local user can reach 127.0.0.1, and the token travels on a command line that other
// users can read, so the token alone proves little. A connection whose socket belongs to
// another user is closed as soon as it is accepted, before anything is read. Every request
// must carry an Origin that is in the allow-list of config.ini
// ("LocalModelBridge/allowedOrigins") and, when the start request named an origin, equals it:
// browsers always send one from the page, other programs do not.
//
// Several clients are served at once, each with its own state, within maxConnections in all
// and maxConnectionsPerPeer from one peer address; a connection beyond either is closed at
// once. One upload runs at a time; other requests meanwhile are told the service is busy.
//
// Thread: the object lives on a thread of its own; call startForRequest and stop queued. The
// setters are for the creating thread, before the first start. isUploadInProgress may be read
// from any thread.
class LocalModelService : public QObject
{
    Q_OBJECT

public:
    static const quint16 defaultPort;
    // Connections held at once (those being answered and closed included), in all and from one
    // peer address.
    static const int maxConnections;
    static const int maxConnectionsPerPeer;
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
    // How long a client may stay silent while sending the body (ms).
    void setClientTimeout(int msecs);
    // How long a client may take to send its whole request head (ms).
    void setHeadTimeout(int msecs);
    // Tells whether an accepted connection may be served; by default whether its far end
    // belongs to this user (LoopbackPeer::isOwnUser). Asked once per connection on accept.
    using PeerCheck = std::function<bool(const QAbstractSocket &)>;
    void setPeerCheck(PeerCheck check);

    bool isUploadInProgress() const;
    // The origins read from the settings (defaultAllowedOrigin when the key is absent).
    static QStringList allowedOriginsFromSettings();

    Q_INVOKABLE bool startForRequest(const QString &requestId, const QString &token,
                                     const QString &origin, int protocolVersion = 1);
    Q_INVOKABLE void stop();

signals:
    void serviceStarted(quint16 port);
    // The port could not be bound: some other program, maybe another user's, may hold it and
    // receive what a page sends there. Emitted before serviceStopped.
    void listenFailed(quint16 port);
    void modelFileReceived(const QString &requestId, const QString &filePath, int axisCount);
    void errorOccurred(const QString &error);
    void serviceStopped();
    void finished();

private slots:
    void onNewConnection();

private:
    // One connection being served; defined in the .cpp.
    struct Client;

    bool admit(QTcpSocket *socket);
    Client *clientOf(const QTcpSocket *socket) const;
    void onReadyRead(Client &client);
    void onClientTimeout(Client &client);
    bool parseHead(Client &client, const QByteArray &head);
    bool handleStatus(Client &client, const QString &queryRequestId);
    bool handleUploadRequest(Client &client, const QUrlQuery &query,
                             const QHash<QString, QString> &headers);
    void writeBody(Client &client, const QByteArray &bytes);
    void finishUpload(Client &client);
    void fail(Client &client, int status, const QString &message, bool stopAfterwards = false);
    void sendResponse(QTcpSocket *socket, int status, const QByteArray &body,
                      const QString &allowOrigin = QString()) const;
    QByteArray errorBody(const QString &message) const;
    // drainBody: let the rest of a refused request body arrive before closing.
    void closeClient(Client &client, bool abort, bool removeTemporary, bool drainBody = true);
    void closeAllClients();
    void discardUpload(bool removeTemporary);
    bool originAllowed(const QString &requestOrigin) const;
    QString uploadDirectory() const;

    QTcpServer *m_server = nullptr;
    std::vector<std::unique_ptr<Client>> m_clients;
    // Every connection admitted and not yet gone, those being answered and closed included: the
    // connection limits count them.
    std::vector<QPointer<QTcpSocket>> m_heldSockets;
    // The client whose upload is being received; one at a time.
    Client *m_uploadClient = nullptr;
    std::unique_ptr<QFile> m_file;
    QString requestId;
    QString token;
    QString origin;
    int protocolVersion = 1;
    QString m_fileName;
    int axisCount = 3;
    qint64 m_expectedBytes = -1;
    qint64 m_receivedBytes = 0;
    QString m_tempPath;
    QString m_finalPath;
    QString m_fileId;
    quint16 port = 0;
    bool m_stopNotified = false;
    std::atomic<bool> m_uploadInProgress{false};

    quint16 m_listenPort;
    QString m_uploadDirectory;
    QStringList m_acceptedSuffixes;
    int m_clientTimeoutMsecs;
    int m_headTimeoutMsecs;
    PeerCheck m_peerCheck;
    QStringList m_allowedOrigins;
};
