#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QTcpServer;
class QTcpSocket;

// Receives the browser's redirect at the end of a loopback OAuth2 login: a
// minimal HTTP/1.1 server on 127.0.0.1. Listening means a login is pending.
// It accepts exactly one "GET /callback?code=...&state=..." whose state is the
// expected one, and then stops listening; everything else, a callback with
// another state included, is answered 400 and changes nothing, so a forged
// callback cannot end the login. Connections from another user's sockets are
// closed unanswered. The state is handed on with the code.
class LocalServer : public QObject
{
    Q_OBJECT

public:
    explicit LocalServer(QObject *parent = nullptr);
    ~LocalServer() override;

    // Listens on the first free port of port ... port + 4; 0 takes one the system gives.
    bool startServer(quint16 port);
    void stopServer();
    bool isListening() const;
    quint16 port() const;

    // How long a client may take to send its whole request head (ms).
    void setClientTimeout(int msecs);

    // The state the pending login sent; only a callback returning it is accepted. While it
    // is empty every callback is refused.
    void setExpectedState(const QString &state);

signals:
    void authorizationCodeReceived(const QString &code, const QString &state);
    void serverStarted(quint16 port);
    void serverStopped();
    void errorOccurred(const QString &error);

private slots:
    void onNewConnection();
    void onReadyRead();
    void onSocketDisconnected();

private:
    void handleRequest(QTcpSocket *socket, const QByteArray &head);
    void sendResponse(QTcpSocket *socket, const QString &body, int status);
    void dropClient(QTcpSocket *socket);
    // Ends listening after the accepted callback; keeps keep's answer going.
    void finishLogin(QTcpSocket *keep);

    QPointer<QTcpServer> m_listener;
    QList<QTcpSocket *> m_clients;
    quint16 m_port = 0;
    int m_clientTimeoutMsecs = 10000;
    QString m_strExpectedState;
};
