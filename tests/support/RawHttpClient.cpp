/*
 * Talks to a local HTTP server over a bare socket, so a test decides each byte sent and can split
 * a request over several sends. The constructor waits for the connection, and the reading methods
 * collect what arrives in m_received, which keeps growing across calls. The waits run the event
 * loop, so a server living in the same thread can answer meanwhile.
 */
#include "support/RawHttpClient.h"

#include "support/Wait.h"

#include "HttpHead.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonDocument>
#include <QList>

namespace fenrik::test {

namespace {

// How long send() lets the event loop run.
constexpr int kSendSliceMs = 20;

// Without a complete head the answer keeps its default values.
HttpAnswer parseAnswer(const QByteArray &received)
{
    HttpAnswer answer;
    const int end = received.indexOf(kHttpHeadEnd);
    if (end < 0)
        return answer;
    const QList<QByteArray> lines = received.left(end).split('\n');
    // "HTTP/1.1 404 Not Found" splits at the spaces, and the second part gives 404; trimmed()
    // drops the carriage return left by splitting at '\n'.
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    if (statusLine.size() >= 2)
        answer.status = statusLine.at(1).toInt();
    answer.headers = httpHeaderFields(lines);
    answer.body = received.mid(end + kHttpHeadEnd.size());
    return answer;
}

} // namespace

QJsonObject HttpAnswer::json() const
{
    return QJsonDocument::fromJson(body).object();
}

RawHttpClient::RawHttpClient(quint16 port, const QHostAddress &from)
{
    if (!from.isNull())
        m_socket.bind(from);
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    // A refused connection also ends the wait, so check connected() afterwards.
    waitUntil([this] {
        return m_socket.state() == QAbstractSocket::ConnectedState ||
               m_socket.state() == QAbstractSocket::UnconnectedState;
    });
}

bool RawHttpClient::connected() const
{
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

void RawHttpClient::send(const QByteArray &bytes)
{
    m_socket.write(bytes);
    m_socket.flush();
    QCoreApplication::processEvents(QEventLoop::AllEvents, kSendSliceMs);
}

HttpAnswer RawHttpClient::answer()
{
    waitUntil([this] {
        m_received += m_socket.readAll();
        return answerComplete() || m_socket.state() == QAbstractSocket::UnconnectedState;
    });
    m_received += m_socket.readAll();
    // The connection is dropped after one answer; this object can't send again.
    m_socket.abort();
    return parseAnswer(m_received);
}

QByteArray RawHttpClient::answerUntilClose()
{
    closedByServer();
    m_received += m_socket.readAll();
    return m_received;
}

bool RawHttpClient::closedByServer()
{
    return waitUntil([this] {
        m_received += m_socket.readAll();
        return m_socket.state() == QAbstractSocket::UnconnectedState;
    });
}

bool RawHttpClient::answerComplete() const
{
    const int end = m_received.indexOf(kHttpHeadEnd);
    if (end < 0)
        return false;
    // If the header's text is no number, toInt() gives 0 and the answer is complete at the end of
    // its head.
    const int length = parseAnswer(m_received).header("content-length").toInt();
    return m_received.size() - (end + kHttpHeadEnd.size()) >= length;
}

} // namespace fenrik::test
