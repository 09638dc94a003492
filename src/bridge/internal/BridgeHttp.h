#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QTcpSocket;

// Small pieces of the local model bridge's HTTP handling, kept apart from the
// service's state machine.
namespace BridgeHttp {

// The bridge protocol version this program speaks: start requests must name it and the status
// answer announces it.
inline constexpr int kProtocolVersion = 1;

// The reason phrase sent after a status number; "Error" for numbers we never send.
QByteArray reasonPhrase(int status);

// A file name from the client reduced to one harmless name inside the upload
// folder: no folders, no drive or stream separators, no wildcards or control
// characters, never empty, "." or "..", always with a base name and a suffix.
QString sanitiseFileName(const QString &name);

// Compares two secrets in time that depends only on their lengths, so a
// client cannot find the token one byte at a time.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

// An origin as "scheme://host[:port]" with scheme and host in lower case and a
// default port left out, so that "HTTPS://Example.com:443/" and
// "https://example.com" compare equal. Text that is no such origin (for
// instance the "null" origin of sandboxed pages) is only trimmed and
// lower-cased, so it matches nothing but itself.
QString normaliseOrigin(const QString &origin);
QStringList normaliseOrigins(const QStringList &origins);

// An origin as it may be logged: "scheme://host[:port]" of the text, never its path, query,
// fragment or user info, which may hold a secret; text that is no address shows only its size.
QString originForLog(const QString &origin);

// Sends what is queued on the socket, then closes it and deletes it later.
// When the client may still be sending a request body we did not take,
// drainBytes of it are read and dropped first (closing with unread input makes
// the system reset the connection, and the client would lose our answer).
// lingerMsecs bounds how long a client that neither sends nor closes is kept.
void closeGracefully(QTcpSocket *socket, qint64 drainBytes, int lingerMsecs);

} // namespace BridgeHttp
