#include "LoopbackPeer.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QtEndian>

#include <unistd.h>

namespace LoopbackPeer {
namespace {

// The tables are small on a desktop; a bound keeps a pathological host from
// making every accepted connection read megabytes.
constexpr qint64 kMaxTableBytes = 16 * 1024 * 1024;

// Addresses in the tables are the raw network-order bytes, printed as 32-bit
// words in host order: 127.0.0.1 reads "0100007F".
bool parseAddress(const QByteArray &text, QHostAddress &address, quint16 &port)
{
    const int colon = text.indexOf(':');
    if (colon < 0)
        return false;
    const QByteArray hex = text.left(colon);
    bool ok = false;
    const uint portValue = text.mid(colon + 1).toUInt(&ok, 16);
    if (!ok || portValue > 0xFFFF || (hex.size() != 8 && hex.size() != 32))
        return false;
    quint8 bytes[16] = {};
    for (int word = 0; word < hex.size() / 8; ++word) {
        const quint32 value = hex.mid(word * 8, 8).toUInt(&ok, 16);
        if (!ok)
            return false;
        // The kernel prints each word in the machine's byte order.
        const quint32 raw = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? value : qbswap(value);
        for (int i = 0; i < 4; ++i)
            bytes[word * 4 + i] = quint8(raw >> (8 * i));
    }
    if (hex.size() == 8) {
        address.setAddress(quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16
                           | quint32(bytes[2]) << 8 | quint32(bytes[3]));
    } else {
        address.setAddress(bytes);
    }
    port = quint16(portValue);
    return true;
}

bool sameAddress(const QHostAddress &a, const QHostAddress &b)
{
    return a.isEqual(b, QHostAddress::TolerantConversion);
}

QByteArray readTable(const char *name)
{
    QFile file(QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // /proc files report size 0: read until the end, within the bound.
    QByteArray text;
    while (text.size() < kMaxTableBytes) {
        const QByteArray chunk = file.read(64 * 1024);
        if (chunk.isEmpty())
            break;
        text += chunk;
    }
    return text;
}

} // namespace

qint64 ownerUidInTable(const QByteArray &table, const QHostAddress &address, quint16 port,
                       const QHostAddress &remote, quint16 remotePort)
{
    const QList<QByteArray> lines = table.split('\n');
    // The first line names the columns.
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        // sl local rem st tx:rx tr:when retrnsmt uid ...
        if (fields.size() < 8)
            continue;
        QHostAddress local;
        QHostAddress far;
        quint16 localPort = 0;
        quint16 farPort = 0;
        if (!parseAddress(fields.at(1), local, localPort)
            || !parseAddress(fields.at(2), far, farPort))
            continue;
        if (localPort != port || farPort != remotePort || !sameAddress(local, address)
            || !sameAddress(far, remote))
            continue;
        bool ok = false;
        const qint64 uid = fields.at(7).toLongLong(&ok);
        if (ok && uid >= 0)
            return uid;
    }
    return -1;
}

qint64 ownerUid(const QAbstractSocket &socket)
{
    const QHostAddress peer = socket.peerAddress();
    if (socket.state() != QAbstractSocket::ConnectedState || !peer.isLoopback())
        return -1;
    // The peer's own socket is bound to its address and port and connected to ours.
    for (const char *name : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        const qint64 uid = ownerUidInTable(readTable(name), peer, socket.peerPort(),
                                           socket.localAddress(), socket.localPort());
        if (uid >= 0)
            return uid;
    }
    return -1;
}

bool isOwnUser(const QAbstractSocket &socket)
{
    return ownerUid(socket) == qint64(::getuid());
}

} // namespace LoopbackPeer
