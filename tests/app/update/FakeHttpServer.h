#pragma once

// A tiny HTTP/1.1 server on loopback for the update and download tests, plain
// or TLS (QTcpServer + QSslSocket, as Qt 5 has no QSslServer). Each request is
// answered by a callback; requests are recorded for inspection.

#include <support/Wait.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>

#include <functional>
#include <memory>

namespace {

struct FakeResponse
{
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Never answer (the client has to give up).
    bool silent = false;
    // Send only this many body bytes, then drop the connection.
    int truncateAt = -1;
};

class FakeHttpServer : public QTcpServer
{
public:
    using Handler = std::function<FakeResponse(const QByteArray &requestHead)>;

    explicit FakeHttpServer(Handler handler) : m_handler(std::move(handler)) {}

    void enableTls(const QSslCertificate &certificate, const QSslKey &key)
    {
        m_certificate = certificate;
        m_key = key;
        m_tls = true;
    }

    bool start() { return listen(QHostAddress::LocalHost, 0); }
    QByteArray baseUrl() const
    {
        return (m_tls ? QByteArray("https") : QByteArray("http")) + "://127.0.0.1:"
               + QByteArray::number(serverPort());
    }
    const QList<QByteArray> &requests() const { return m_requests; }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer]() {
            buffer->append(socket->readAll());
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer->left(end);
            buffer->clear();
            m_requests.append(head);
            answer(socket, m_handler(head));
        });
        if (m_tls) {
            socket->setLocalCertificate(m_certificate);
            socket->setPrivateKey(m_key);
            socket->startServerEncryption();
        }
    }

private:
    static void answer(QSslSocket *socket, const FakeResponse &response)
    {
        if (response.silent)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Fake\r\n";
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        for (const auto &header : response.headers)
            out += header.first + ": " + header.second + "\r\n";
        out += "Connection: close\r\n\r\n";
        if (response.truncateAt >= 0) {
            out += response.body.left(response.truncateAt);
            socket->write(out);
            socket->flush();
            socket->waitForBytesWritten(1000);
            socket->abort();
            return;
        }
        out += response.body;
        socket->write(out);
        socket->disconnectFromHost();
    }

    Handler m_handler;
    QList<QByteArray> m_requests;
    bool m_tls = false;
    QSslCertificate m_certificate;
    QSslKey m_key;
};

// Runs the event loop until done() holds or a generous safety limit passes.
using fenrik::test::waitUntil;

} // namespace
