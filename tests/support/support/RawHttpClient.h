#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QMap>
#include <QTcpSocket>

namespace fenrik::test {

// An HTTP answer as a raw client parsed it.
struct HttpAnswer
{
    // 0: no status line arrived.
    int status = 0;
    // Names in lower case.
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;

    bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QJsonObject json() const;
};

// A plain TCP client of a server on 127.0.0.1 for the requests a real HTTP client would not
// send: malformed, partial, slow or abandoned ones. Sends bytes exactly as given and reads
// whatever comes back. Lives on the test's thread and waits on its event loop.
class RawHttpClient
{
public:
    // Connects, waiting until the connection is made or refused; from another loopback
    // address (127.0.0.2, ...) when `from` is given, as a second peer would.
    explicit RawHttpClient(quint16 port, const QHostAddress &from = QHostAddress());

    bool connected() const;
    // Writes `bytes` and lets the event loop run briefly, so pieces sent one after another
    // tend to arrive as separate reads.
    void send(const QByteArray &bytes);
    // Waits for one whole answer (head and as many body bytes as its Content-Length says) or
    // for the server to close, then hangs up.
    HttpAnswer answer();
    // Everything the server sent until it closed the connection.
    QByteArray answerUntilClose();
    // Waits until the server has closed the connection; false when it stays open.
    bool closedByServer();
    // The bytes received so far.
    QByteArray received() const { return m_received; }

private:
    bool answerComplete() const;

    QTcpSocket m_socket;
    QByteArray m_received;
};

} // namespace fenrik::test
