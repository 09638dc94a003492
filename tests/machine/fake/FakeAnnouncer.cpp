/*
 * Answers discovery queries over one loopback UDP socket and can also send a status datagram
 * unasked, so both carry the sender port that port() reports.
 */
#include "FakeAnnouncer.h"

#include <QNetworkDatagram>

#include <utility>

namespace fenrik::test {

FakeAnnouncer::FakeAnnouncer(QByteArray line, QObject *parent)
    : QObject(parent)
    , statusLine(std::move(line))
{
    socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
    connect(&socket, &QUdpSocket::readyRead, this, &FakeAnnouncer::onReadyRead);
}

void FakeAnnouncer::announceTo(quint16 detectorPort, const QByteArray &datagram)
{
    // An empty datagram means the current status line, so an empty one cannot be sent from here.
    socket.writeDatagram(datagram.isEmpty() ? statusLine : datagram, QHostAddress::LocalHost,
                         detectorPort);
}

void FakeAnnouncer::onReadyRead()
{
    while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket.receiveDatagram();
        if (datagram.data() != "QUERY")
            continue;
        // Counted before the silent test, so queries left unanswered still show in queriesHeard.
        ++queries;
        if (!silent)
            socket.writeDatagram(statusLine, datagram.senderAddress(), datagram.senderPort());
    }
}

} // namespace fenrik::test
