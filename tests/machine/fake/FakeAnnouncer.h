#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>

namespace fenrik::test {

// The fake machine's discovery side on loopback: sends status datagrams to a
// detector's port and answers "QUERY" with its status line. Bound to a port
// of the OS's choosing.
class FakeAnnouncer : public QObject
{
    Q_OBJECT

public:
    // statusLine: "name,ip,port,busy[,extra]".
    explicit FakeAnnouncer(QByteArray statusLine, QObject *parent = nullptr);

    quint16 port() const { return socket.localPort(); }
    void announceTo(quint16 detectorPort, const QByteArray &datagram = {});
    void setStatusLine(const QByteArray &line) { statusLine = line; }
    // Answer queries with nothing.
    void setSilent(bool quiet) { silent = quiet; }
    int queriesHeard() const { return queries; }

private:
    void onReadyRead();

    QUdpSocket socket;
    QByteArray statusLine;
    bool silent = false;
    int queries = 0;
};

} // namespace fenrik::test
