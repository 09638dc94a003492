#pragma once

// Clients for the local model bridge tests: a real HTTP client (QNetworkAccessManager) and a
// raw socket for malformed, partial and slow requests, plus a stand-in for the main window.

#include <support/Wait.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QUrl>

#include <functional>

namespace bridgetest {

// The bridge start request of the tests: its id and bearer token.
const QByteArray kRequestId = QByteArrayLiteral("req-42");
const QByteArray kToken = QByteArrayLiteral("tok-Secret-9f8e7d");

const QByteArray kAllowedOrigin = QByteArrayLiteral("https://models.example.com");
const QByteArray kOtherAllowedOrigin = QByteArrayLiteral("http://localhost:5173");
// The model file kinds the program has the bridge store (the drop areas' meshes).
const QStringList kModelSuffixes = {QStringLiteral("stl"), QStringLiteral("step"),
                                    QStringLiteral("stp"), QStringLiteral("obj")};
// config.ini naming the two origins above as trusted pages.
const QByteArray kAllowListIni = QByteArrayLiteral(
    "[LocalModelBridge]\nallowedOrigins=https://models.example.com, http://localhost:5173\n");

// Runs the event loop until done() holds; the limit only guards against a hang.
using fenrik::test::waitUntil;

inline QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return bytes;
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

struct HttpResult
{
    int status = 0; // 0: no answer at all
    QByteArray body;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QString message() const { return json().value(QStringLiteral("message")).toString(); }
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

// One request through Qt's HTTP client, waited for.
inline HttpResult httpRequest(quint16 port, const QByteArray &verb, const QByteArray &target,
                              const Headers &headers = {}, const QByteArray &body = {})
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(
        QUrl::fromEncoded("http://127.0.0.1:" + QByteArray::number(port) + target));
    for (const auto &header : headers)
        request.setRawHeader(header.first, header.second);
    if (verb == "POST" && !request.hasRawHeader("Content-Type"))
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
    QNetworkReply *reply = manager.sendCustomRequest(request, verb, body);
    waitUntil([reply] { return reply->isFinished(); });

    HttpResult result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    for (const auto &pair : reply->rawHeaderPairs())
        result.headers.insert(pair.first.toLower(), pair.second);
    delete reply;
    return result;
}

inline HttpResult getStatus(quint16 port, const QByteArray &requestId, const Headers &headers = {})
{
    return httpRequest(port, "GET", "/bridge/v1/status?requestId=" + requestId, headers);
}

inline HttpResult postFile(quint16 port, const QByteArray &query, const QByteArray &token,
                           const QByteArray &content, const Headers &extraHeaders = {})
{
    Headers headers = extraHeaders;
    if (!token.isNull())
        headers.append({"Authorization", "Bearer " + token});
    return httpRequest(port, "POST", "/bridge/v1/files?" + query, headers, content);
}

// A raw connection: sends bytes as given and parses whatever answer comes back.
class RawClient
{
public:
    explicit RawClient(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        waitUntil([this] {
            return m_socket.state() == QAbstractSocket::ConnectedState
                   || m_socket.state() == QAbstractSocket::UnconnectedState;
        });
    }
    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Waits for one complete answer (head and Content-Length body), then hangs up.
    HttpResult answer()
    {
        waitUntil([this] {
            m_received += m_socket.readAll();
            return complete() || m_socket.state() == QAbstractSocket::UnconnectedState;
        });
        m_received += m_socket.readAll();
        m_socket.abort();
        return parse();
    }
    // Waits until the server has closed the connection.
    bool closedByServer()
    {
        return waitUntil([this] {
            m_received += m_socket.readAll();
            return m_socket.state() == QAbstractSocket::UnconnectedState;
        });
    }
    QByteArray received() const { return m_received; }

private:
    int headEnd() const { return m_received.indexOf("\r\n\r\n"); }
    bool complete() const
    {
        const int end = headEnd();
        if (end < 0)
            return false;
        const HttpResult head = parse();
        return m_received.size() - (end + 4) >= head.header("content-length").toInt();
    }
    HttpResult parse() const
    {
        HttpResult result;
        const int end = headEnd();
        if (end < 0)
            return result;
        const QList<QByteArray> lines = m_received.left(end).split('\n');
        const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
        if (statusLine.size() >= 2)
            result.status = statusLine.at(1).toInt();
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines.at(i).indexOf(':');
            if (colon > 0)
                result.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                      lines.at(i).mid(colon + 1).trimmed());
        }
        result.body = m_received.mid(end + 4);
        return result;
    }

    QTcpSocket m_socket;
    QByteArray m_received;
};

// Stands in for the main window: records what it was asked to open.
class FakeMainWindow : public QObject
{
    Q_OBJECT

public:
    QList<QPair<QString, int>> opened;

public slots:
    void sltOpenUploadedModel(const QString &strFilePath, int nAxisCount)
    {
        opened.append({strFilePath, nAxisCount});
    }
};

} // namespace bridgetest
