/*
 * Shapes what the bridge takes from and sends to HTTP clients: status texts, file names, secrets
 * to compare, page origins and the end of a connection. The functions share no state, so their
 * order does not matter. Origins take two forms, one for comparing, which folds equal spellings
 * together, and one for the log. Closing a socket is the one job that goes on after its call
 * returns, driven by the socket's signals and a timer.
 */
#include "internal/BridgeHttp.h"

#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace BridgeHttp {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return QByteArrayLiteral("OK");
    case 204: return QByteArrayLiteral("No Content");
    case 400: return QByteArrayLiteral("Bad Request");
    case 401: return QByteArrayLiteral("Unauthorized");
    case 403: return QByteArrayLiteral("Forbidden");
    case 404: return QByteArrayLiteral("Not Found");
    case 405: return QByteArrayLiteral("Method Not Allowed");
    case 408: return QByteArrayLiteral("Request Timeout");
    case 411: return QByteArrayLiteral("Length Required");
    case 413: return QByteArrayLiteral("Payload Too Large");
    case 415: return QByteArrayLiteral("Unsupported Media Type");
    case 431: return QByteArrayLiteral("Request Header Fields Too Large");
    case 500: return QByteArrayLiteral("Internal Server Error");
    case 501: return QByteArrayLiteral("Not Implemented");
    case 503: return QByteArrayLiteral("Service Unavailable");
    default: return QByteArrayLiteral("Error");
    }
}

QString sanitiseFileName(const QString &name)
{
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1F]"));
    static const QRegularExpression leadingDots(QStringLiteral("^\\.+"));
    const QString fallback = QStringLiteral("model.stl");

    QString cleaned = name.trimmed();
    // Backslashes become slashes first, so one search finds the last folder of either style:
    // "C:\parts\cube.stl" leaves "cube.stl". A name ending in a separator leaves nothing and gets
    // the fallback.
    cleaned.replace(QLatin1Char('\\'), QLatin1Char('/'));
    cleaned = cleaned.mid(cleaned.lastIndexOf(QLatin1Char('/')) + 1);
    cleaned.remove(forbidden);
    if (cleaned.isEmpty() || cleaned == QLatin1String(".") || cleaned == QLatin1String(".."))
        return fallback;

    const int dot = cleaned.lastIndexOf(QLatin1Char('.'));
    QString base = dot < 0 ? cleaned : cleaned.left(dot);
    QString suffix = dot < 0 ? QString() : cleaned.mid(dot + 1);
    // Only the base loses its leading dots, after the split at the last dot: "..cube.stl" gives
    // "cube.stl", while ".stl" has no base left and becomes "model.stl".
    base.remove(leadingDots);
    if (base.isEmpty())
        base = QStringLiteral("model");
    // Both "part" and "part." arrive here without a suffix and end as "part.stl".
    if (suffix.isEmpty())
        suffix = QStringLiteral("stl");
    return base + QLatin1Char('.') + suffix;
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    const int length = std::max(a.size(), b.size());
    // The shorter array is read as if padded with zero bytes, so unequal sizes must count as a
    // difference from the start; otherwise "ab" would equal "ab" followed by a zero byte. The loop
    // has no early exit, since that would show where the first difference lies.
    unsigned difference = a.size() == b.size() ? 0U : 1U;
    for (int i = 0; i < length; ++i) {
        const auto x = static_cast<unsigned char>(i < a.size() ? a.at(i) : 0);
        const auto y = static_cast<unsigned char>(i < b.size() ? b.at(i) : 0);
        difference |= static_cast<unsigned>(x ^ y);
    }
    return difference == 0U;
}

QString normaliseOrigin(const QString &origin)
{
    const QString text = origin.trimmed();
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool webScheme = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    const QString path = url.path();
    // A lone "/" is accepted as a path because it names the same origin; any longer path, a query,
    // a fragment or user info sends the text down the plain lower-case way.
    if (!url.isValid() || !webScheme || url.host().isEmpty() || !url.userInfo().isEmpty()
        || !(path.isEmpty() || path == QLatin1String("/")) || url.hasQuery()
        || url.hasFragment())
        return text.toLower();

    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    QString normalised = scheme + QStringLiteral("://") + url.host().toLower();
    if (url.port() != -1 && url.port() != defaultPort)
        normalised += QLatin1Char(':') + QString::number(url.port());
    return normalised;
}

QStringList normaliseOrigins(const QStringList &origins)
{
    QStringList normalised;
    for (const QString &origin : origins) {
        const QString one = normaliseOrigin(origin);
        // Compared after normalising, so two spellings of one origin leave one entry, at the place
        // of the first.
        if (!one.isEmpty() && !normalised.contains(one))
            normalised << one;
    }
    return normalised;
}

QString originForLog(const QString &origin)
{
    // What a page names as its origin may be its whole address, query and user info included
    // (a page passing location.href): only scheme, host and port are written.
    const QUrl url(origin.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return QStringLiteral("(no origin, %1 characters)").arg(origin.size());
    QString shown = url.scheme().toLower() + QStringLiteral("://") + url.host().toLower();
    // A default port that was written out stays visible here, unlike in normaliseOrigin.
    if (url.port() != -1)
        shown += QLatin1Char(':') + QString::number(url.port());
    return shown;
}

void closeGracefully(QTcpSocket *socket, qint64 drainBytes, int lingerMsecs)
{
    if (!socket)
        return;
    socket->flush();
    // A socket that is already unconnected will not emit disconnected again, so the deletion
    // connected below would never run.
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }

    QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    // A client that never reads nor closes must not keep the socket for ever.
    QTimer::singleShot(lingerMsecs, socket, [socket] {
        // The socket is also the timer's context object, so this does not run once the socket has
        // been deleted.
        socket->abort();
        socket->deleteLater();
    });

    if (drainBytes <= 0) {
        socket->disconnectFromHost();
        return;
    }
    // Shared because connect stores its own copy of the lambda: the direct call and the later
    // signals must count down one budget. With 1000 to drain and 400 buffered, 600 remain for
    // later reads.
    auto remaining = std::make_shared<qint64>(drainBytes);
    const auto drain = [socket, remaining] {
        *remaining -= socket->read(socket->bytesAvailable()).size();
        if (*remaining <= 0 && socket->state() == QAbstractSocket::ConnectedState)
            socket->disconnectFromHost();
    };
    QObject::connect(socket, &QIODevice::readyRead, socket, drain);
    // Bytes that arrived before the connect may bring no further readyRead, so they are read now.
    drain();
}

} // namespace BridgeHttp
