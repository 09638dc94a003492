/*
 * Serves fixed or computed HTTP answers on a loopback port and records the requests it took in.
 * incomingConnection gathers a connection's bytes, and readRequest parses them from the start on
 * new data until a whole request is there; answerFor then picks the route or the fallback, and
 * send writes the answer. A connection gets one answer at most. Routes, fallback and TLS settings
 * are shared by all connections, so enableTls must come before clients connect.
 */
#include "support/FakeHttpServer.h"

#include "HttpHead.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QSslSocket>
#include <QUrl>

#include <memory>

namespace fenrik::test {

namespace {

// The time a truncated answer gets to leave before the connection is dropped.
constexpr int kTruncateFlushMs = 1000;

} // namespace

QJsonObject HttpRequest::json() const
{
    return QJsonDocument::fromJson(body).object();
}

QMap<QString, QString> HttpRequest::formFields() const
{
    QByteArray decoded = body;
    // Done before percent-decoding, so that an encoded plus survives: a%2Bb+c becomes "a+b c".
    decoded.replace('+', ' ');
    QMap<QString, QString> fields;
    for (const QByteArray &pair : decoded.split('&')) {
        if (pair.isEmpty())
            continue;
        const int eq = pair.indexOf('=');
        // A repeated name keeps its last value; a name without '=' gets a null string.
        fields.insert(QUrl::fromPercentEncoding(eq < 0 ? pair : pair.left(eq)),
                      eq < 0 ? QString() : QUrl::fromPercentEncoding(pair.mid(eq + 1)));
    }
    return fields;
}

FakeHttpServer::FakeHttpServer(Handler fallback) : m_fallback(std::move(fallback)) {}

FakeHttpServer::~FakeHttpServer() = default;

void FakeHttpServer::setFallback(Handler fallback)
{
    m_fallback = std::move(fallback);
}

// The path is matched against the target without its query; a second handler for the same path
// replaces the first.
void FakeHttpServer::route(const QByteArray &path, Handler handler)
{
    m_routes.insert(path, std::move(handler));
}

void FakeHttpServer::route(const QByteArray &path, const HttpResponse &response)
{
    route(path, [response](const HttpRequest &) { return response; });
}

void FakeHttpServer::enableTls(const QSslCertificate &certificate, const QSslKey &key)
{
    m_certificate = certificate;
    m_key = key;
    m_tls = true;
}

bool FakeHttpServer::start()
{
    // Port 0 lets the system pick a free port, so baseUrl() is of use once this has succeeded.
    return listen(QHostAddress::LocalHost, 0);
}

QString FakeHttpServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(serverPort());
}

void FakeHttpServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    // Buffer and flag belong to this connection and live as long as the lambda holds them. Once
    // answered is set, later bytes are still read but start no second request.
    auto buffer = std::make_shared<QByteArray>();
    auto answered = std::make_shared<bool>(false);
    connect(socket, &QIODevice::readyRead, this, [this, socket, buffer, answered]() {
        buffer->append(socket->readAll());
        if (!*answered)
            *answered = readRequest(socket, *buffer);
    });
    if (m_tls) {
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        socket->startServerEncryption();
    }
}

bool FakeHttpServer::readRequest(QSslSocket *socket, QByteArray &buffer)
{
    const int end = buffer.indexOf(kHttpHeadEnd);
    // The limit also applies while the terminator has not come, so an endless head is refused too.
    if (end > kMaxHeadBytes || (end < 0 && buffer.size() > kMaxHeadBytes)) {
        send(socket, HttpResponse{431, "head too large", {}, false, -1});
        return true;
    }
    if (end < 0)
        return false;

    HttpRequest request;
    request.head = buffer.left(end);
    const QList<QByteArray> lines = request.head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    const int query = request.target.indexOf('?');
    request.path = query < 0 ? request.target : request.target.left(query);
    request.headers = httpHeaderFields(lines);

    bool lengthOk = true;
    const QByteArray lengthText = request.header("content-length");
    const qint64 length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&lengthOk);
    if (!lengthOk || length < 0) {
        send(socket, HttpResponse{400, "bad content length", {}, false, -1});
        return true;
    }
    if (length > m_maxBodyBytes) {
        send(socket, HttpResponse{413, "body too large", {}, false, -1});
        return true;
    }
    // The body is still short; the buffer stays untouched for the next attempt. A 100-byte head,
    // the 4-byte terminator and a length of 10 need 114 bytes.
    if (buffer.size() - (end + kHttpHeadEnd.size()) < length)
        return false;

    request.body = buffer.mid(end + kHttpHeadEnd.size(), static_cast<int>(length));
    buffer.clear();
    // Recorded before the handler runs; requests refused above with 431, 400 or 413 are not
    // recorded.
    m_requests.append(request);
    send(socket, answerFor(request));
    return true;
}

HttpResponse FakeHttpServer::answerFor(const HttpRequest &request) const
{
    const auto route = m_routes.constFind(request.path);
    if (route != m_routes.constEnd())
        return route.value()(request);
    if (m_fallback)
        return m_fallback(request);
    return HttpResponse{404, "not found", {}, false, -1};
}

void FakeHttpServer::send(QSslSocket *socket, const HttpResponse &response)
{
    // Nothing is written and the connection stays open, so the client is left waiting.
    if (response.silent)
        return;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Fake\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto &header : response.headers)
        out += header.first + ": " + header.second + "\r\n";
    out += "Connection: close\r\n\r\n";
    // Content-Length above still states the full size, so a body of 100 bytes with truncateAt 10
    // arrives 90 short. The wait comes before abort(), which discards unsent data.
    if (response.truncateAt >= 0) {
        out += response.body.left(response.truncateAt);
        socket->write(out);
        socket->flush();
        socket->waitForBytesWritten(kTruncateFlushMs);
        socket->abort();
        return;
    }
    socket->write(out + response.body);
    // Closes after the pending bytes are written.
    socket->disconnectFromHost();
}

} // namespace fenrik::test
