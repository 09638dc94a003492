#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>

#include <functional>

class QSslSocket;

namespace fenrik::test {

// One request as the fake server received it.
struct HttpRequest
{
    QByteArray method;
    // As sent: path and query.
    QByteArray target;
    // The target without its query.
    QByteArray path;
    // Request line and header lines, without the blank line that ends them.
    QByteArray head;
    // Names in lower case.
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QJsonObject json() const;
    // The body as an HTML form, decoded strictly: '+' is a space.
    QMap<QString, QString> formFields() const;
};

// What the fake server answers.
struct HttpResponse
{
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Never answer: the client has to give up.
    bool silent = false;
    // Send only this many body bytes, then drop the connection.
    int truncateAt = -1;
};

// A small HTTP/1.1 server on 127.0.0.1 for the tests of the program's web clients, plain or
// TLS (QTcpServer with QSslSocket, as Qt 5 has no QSslServer). Each connection carries one
// request: the head, then as many body bytes as its Content-Length says. A head or body past
// the limits is answered 431 or 413 without being handled. Every handled request is recorded,
// then answered by the route of its path or, without one, by the fallback handler (404 until
// one is set), and the connection closed. Lives on the test's thread and answers from its
// event loop.
class FakeHttpServer : public QTcpServer
{
public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;

    static constexpr int kMaxHeadBytes = 64 * 1024;
    static constexpr qint64 kDefaultMaxBodyBytes = 16 * 1024 * 1024;

    explicit FakeHttpServer(Handler fallback = {});
    ~FakeHttpServer() override;

    void setFallback(Handler fallback);
    // Answers the requests whose path is `path`; a later route for the same path replaces it.
    void route(const QByteArray &path, Handler handler);
    void route(const QByteArray &path, const HttpResponse &response);
    void setMaxBodyBytes(qint64 bytes) { m_maxBodyBytes = bytes; }
    // Speaks TLS with this certificate from the next connection on.
    void enableTls(const QSslCertificate &certificate, const QSslKey &key);

    // Listens on a free loopback port.
    bool start();
    // "http://127.0.0.1:<port>", or https once TLS is enabled.
    QString baseUrl() const;

    const QList<HttpRequest> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    // Takes a complete request off the front of `buffer`; false while it is still incomplete.
    bool readRequest(QSslSocket *socket, QByteArray &buffer);
    HttpResponse answerFor(const HttpRequest &request) const;
    static void send(QSslSocket *socket, const HttpResponse &response);

    Handler m_fallback;
    QHash<QByteArray, Handler> m_routes;
    QList<HttpRequest> m_requests;
    qint64 m_maxBodyBytes = kDefaultMaxBodyBytes;
    bool m_tls = false;
    QSslCertificate m_certificate;
    QSslKey m_key;
};

} // namespace fenrik::test
