/*
 * Gathers the bytes of each connection until a request's head and body are complete, then records
 * it, calls the handler and sends the reply as JSON. This runs from the event loop, so a test has
 * to keep that loop turning while it waits for an answer. Call start() before baseUrl(), as the
 * port is not known earlier.
 */
#pragma once

// The community sync service as a small HTTP/1.1 server on loopback (plain
// http on 127.0.0.1). Every request is recorded whole (method, path, headers,
// body) and answered by a callback.

#include <QByteArray>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>

namespace {

struct SyncRequest
{
    QByteArray method;
    QByteArray path;
    // Names in lower case.
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;

    // A body that is not a JSON object gives an empty object, just as {} would.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

struct SyncResponse
{
    int status = 200;
    QByteArray body;
};

// The service's reply envelope.
inline QByteArray envelope(int code, const QJsonObject &data = {},
                           const QString &message = QString())
{
    // This code is separate from the HTTP status: envelope(401) in a default SyncResponse still
    // travels with status 200.
    const QJsonObject root{{QStringLiteral("code"), code},
                           {QStringLiteral("message"), message},
                           {QStringLiteral("data"), data}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

class FakeSyncService : public QTcpServer
{
public:
    using Handler = std::function<SyncResponse(const SyncRequest &)>;

    // Port 0 lets the system pick a free one.
    bool start() { return listen(QHostAddress::LocalHost, 0); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

    // Answers every request; the default answers 200 with an empty envelope.
    Handler handler = [](const SyncRequest &) { return SyncResponse{200, envelope(200)}; };
    QList<SyncRequest> requests;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Shared with the lambda, which outlives this call; each connection has its own buffer.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer]() {
            buffer->append(socket->readAll());
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            SyncRequest request;
            // Splitting at the line feed leaves a carriage return on the lines, which trimmed()
            // removes.
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = lines.at(i).indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                           lines.at(i).mid(colon + 1).trimmed());
            }
            const int length = request.headers.value("content-length").toInt();
            // With end at 100 and a length of 20, the request is complete at 124 bytes; with
            // fewer, the next readyRead parses again from the start. A missing Content-Length
            // counts as 0.
            if (buffer->size() < end + 4 + length)
                return;
            request.body = buffer->mid(end + 4, length);
            buffer->clear();
            // Recorded before the handler runs, so the handler already finds this request last in
            // the list.
            requests.append(request);
            const SyncResponse response = handler(request);
            QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Fake\r\n";
            out += "Content-Type: application/json\r\nContent-Length: "
                   + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
            socket->write(out + response.body);
            // Closes only after the pending bytes are written.
            socket->disconnectFromHost();
        });
    }
};

} // namespace
