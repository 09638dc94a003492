#pragma once

#include <QtGlobal>

class QAbstractSocket;
class QByteArray;
class QHostAddress;

// Who is at the other end of a loopback connection. A service listening on
// 127.0.0.1 is reachable by every local user; the kernel's socket tables
// (/proc/net/tcp and tcp6) name the uid that owns the peer's socket.
namespace LoopbackPeer {

// The uid owning the socket at the far end of `socket` when that end is on
// this machine; -1 when it cannot be told (not local, already gone, no /proc).
qint64 ownerUid(const QAbstractSocket &socket);

// True when the far end of `socket` belongs to this process's user. An owner
// that cannot be told counts as a stranger.
bool isOwnUser(const QAbstractSocket &socket);

// The uid of the entry in one socket `table` (the text of /proc/net/tcp or
// tcp6) bound to `address`:`port` and connected to `remote`:`remotePort`;
// -1 when there is none. IPv4 addresses also match their IPv4-mapped form.
qint64 ownerUidInTable(const QByteArray &table, const QHostAddress &address, quint16 port,
                       const QHostAddress &remote, quint16 remotePort);

} // namespace LoopbackPeer
