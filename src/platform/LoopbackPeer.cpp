#include "LoopbackPeer.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QtEndian>

#include <cerrno>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>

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

// Fills one inet_diag address field (network byte order) from `address`; IPv4 in the first
// word. False for an address of another family than `family`.
bool diagAddress(const QHostAddress &address, int family, __be32 (&field)[4])
{
    std::memset(field, 0, sizeof field);
    if (family == AF_INET) {
        bool ok = false;
        const quint32 v4 = address.toIPv4Address(&ok);
        if (!ok)
            return false;
        field[0] = htonl(v4);
        return true;
    }
    const Q_IPV6ADDR v6 = address.toIPv6Address();
    std::memcpy(field, v6.c, sizeof field);
    return true;
}

// Asks the kernel's socket diagnostics for the one TCP socket bound to `address`:`port` and
// connected to `remote`:`remotePort`: an exact lookup, as cheap with thousands of sockets as
// with ten. Nothing when the diagnostics cannot be asked (no netlink, an old kernel); -1 when
// they know no such socket.
std::optional<qint64> ownerUidByDiagnostics(const QHostAddress &address, quint16 port,
                                            const QHostAddress &remote, quint16 remotePort)
{
    bool isV4 = false;
    address.toIPv4Address(&isV4);
    const int family = isV4 ? AF_INET : AF_INET6;
    struct
    {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = quint8(family);
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0u;
    message.request.id.idiag_sport = htons(port);
    message.request.id.idiag_dport = htons(remotePort);
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    if (!diagAddress(address, family, message.request.id.idiag_src) ||
        !diagAddress(remote, family, message.request.id.idiag_dst))
        return qint64(-1);

    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return std::nullopt;
    // The kernel answers at once; the bound only keeps a broken one from holding the caller.
    const timeval bound{0, 200000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    std::optional<qint64> uid;
    if (::sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr *>(&kernel),
                 sizeof kernel) == ssize_t(sizeof message)) {
        // The netlink macros cast in C style; the same arithmetic, spelt out.
        constexpr size_t kHeaderBytes =
            (sizeof(nlmsghdr) + NLMSG_ALIGNTO - 1) & ~size_t(NLMSG_ALIGNTO - 1);
        alignas(nlmsghdr) char answer[8192];
        const ssize_t size = ::recv(fd, answer, sizeof answer, 0);
        nlmsghdr reply{};
        if (size >= ssize_t(kHeaderBytes))
            std::memcpy(&reply, answer, sizeof reply);
        const size_t length = std::min<size_t>(reply.nlmsg_len, size_t(std::max<ssize_t>(size, 0)));
        if (reply.nlmsg_type == SOCK_DIAG_BY_FAMILY &&
            length >= kHeaderBytes + sizeof(inet_diag_msg)) {
            inet_diag_msg found{};
            std::memcpy(&found, answer + kHeaderBytes, sizeof found);
            // A closed connection lingering in TIME_WAIT reports uid 0: nobody's.
            uid = found.idiag_state == TCP_TIME_WAIT ? -1 : qint64(found.idiag_uid);
        } else if (reply.nlmsg_type == NLMSG_ERROR && length >= kHeaderBytes + sizeof(nlmsgerr)) {
            nlmsgerr error{};
            std::memcpy(&error, answer + kHeaderBytes, sizeof error);
            // No such socket is an answer; anything else means the lookup is not offered.
            if (error.error == -ENOENT)
                uid = -1;
        }
    }
    ::close(fd);
    return uid;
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
    if (const auto uid = ownerUidByDiagnostics(peer, socket.peerPort(), socket.localAddress(),
                                               socket.localPort()))
        return *uid;
    // Without socket diagnostics: the tables, read whole for every lookup.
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
