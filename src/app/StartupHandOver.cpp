/*
 * Translates a start argument into the text sent to the running instance, and such text into
 * signals. handOverTextForArgument does the first part in the sending process, HandOverRouter the
 * second in the receiving one, and both rely on the same prefixes and fixed texts, which therefore
 * have to change together. dispatchUrl first drops text it cannot place, then tries the links and
 * fixed texts, and treats what remains as a project path.
 */
#include "internal/StartupHandOver.h"

#include "internal/Log.h"

#include <logging/LogRedaction.h>

#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

namespace {

const QString kCallbackPrefix = QStringLiteral("fenrik-studio://callback");
const QString kLogoutPrefix = QStringLiteral("fenrik-studio://logout");
const QString kBridgeStartPrefix = QStringLiteral("fenrik-studio://bridge/start");
const QString kOpenPrefix = QStringLiteral("fenrik-studio://open");
const QString kLogoutText = QStringLiteral("logout_fenrikstudio_user");
const QString kNoticeText = QStringLiteral("message from other instance.");

// Returns the decoded value, or an empty string if the item is missing; callers cannot tell a
// missing item from an empty one.
QString queryItem(const QString &urlText, const QString &name)
{
    const QUrlQuery query(QUrl(urlText, QUrl::TolerantMode));
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace

// An empty result means there is nothing to hand over: a callback without a code, or a path that
// is not an existing file. No argument at all gives the notice text, which asks the running
// instance to come to the front.
QString handOverTextForArgument(const QString &argument)
{
    if (argument.isEmpty())
        return kNoticeText;
    if (argument.startsWith(kCallbackPrefix)) {
        // The whole URL, so the state travels with the code.
        return queryItem(argument, QStringLiteral("code")).isEmpty() ? QString() : argument;
    }
    if (argument.startsWith(kLogoutPrefix))
        return kLogoutText;
    if (argument.startsWith(kBridgeStartPrefix) || argument.startsWith(kOpenPrefix))
        return argument;
    QString path = argument;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(path);
    // Made absolute because the receiving process may have another working directory: "a.prj"
    // started in /data becomes "/data/a.prj".
    return info.isFile() ? info.absoluteFilePath() : QString();
}

QString redactedForLog(const QString &text)
{
    // Must come before any logging of a callback, since the link carries the login code.
    if (text.startsWith(kCallbackPrefix))
        return kCallbackPrefix + QStringLiteral(" (code withheld)");
    return LogRedaction::redacted(text);
}

HandOverRouter::HandOverRouter(QObject *parent) : QObject(parent) {}

// Returns true if the text was a bridge start link, whatever its items hold. The signal is emitted
// even with missing items, so its receivers have to check them.
bool HandOverRouter::dispatchBridgeStart(const QString &text)
{
    if (!text.startsWith(kBridgeStartPrefix))
        return false;
    bool ok = false;
    int version = queryItem(text, QStringLiteral("protocolVersion")).toInt(&ok, 10);
    // A missing or non-numeric version is sent as -1; "2" is sent as 2.
    if (!ok)
        version = -1;
    const QString requestId = queryItem(text, QStringLiteral("requestId"));
    const QString token = queryItem(text, QStringLiteral("token"));
    const QString origin = queryItem(text, QStringLiteral("origin"));
    qCDebug(lcAppStartup) << "local model start: version =" << version << "requestId ="
                          << requestId << "origin =" << LogRedaction::addressForLog(origin);
    emit sigLocalModelUpload(version, requestId, token, origin);
    return true;
}

void HandOverRouter::dispatchUrl(const QString &text)
{
    const bool known = text.startsWith(QStringLiteral("fenrik-studio://")) || text == kLogoutText
                       || text == kNoticeText || QFileInfo(text).isFile();
    if (!known) {
        // Might be a credential someone pasted; only its size is logged.
        qCWarning(lcAppStartup).nospace()
            << "unrecognised hand-over message dropped (" << text.size() << " characters)";
        return;
    }
    qCDebug(lcAppStartup) << "handle message: " << redactedForLog(text);

    if (dispatchBridgeStart(text))
        return;
    if (text.startsWith(kOpenPrefix)) {
        const QString url = queryItem(text, QStringLiteral("url"));
        const QString name = queryItem(text, QStringLiteral("name"));
        qCDebug(lcAppStartup) << "url:" << LogRedaction::addressForLog(url);
        qCDebug(lcAppStartup) << "name:" << name;
        // Tolerant: decoded links may hold spaces; only the scheme and host matter here.
        const QUrl address(url, QUrl::TolerantMode);
        // QUrl stores the scheme in lower case, so "HTTPS" passes as well. An http or file
        // address, or one without a host, stops here.
        if (!address.isValid() || address.scheme() != QLatin1String("https")
            || address.host().isEmpty()) {
            qCWarning(lcAppStartup) << "open link refused: only https addresses are downloaded";
            return;
        }
        emit sigReceivedUrlAndName(url, name);
        return;
    }
    if (text.startsWith(kCallbackPrefix)) {
        const QString code = queryItem(text, QStringLiteral("code"));
        if (code.isEmpty()) {
            qCWarning(lcAppStartup) << "login callback without a code dropped";
            return;
        }
        // The state goes along with the code, so the receiver can check that both belong to its
        // own login request.
        emit messageAvailable(code, queryItem(text, QStringLiteral("state")));
        return;
    }
    if (text == kLogoutText) {
        emit sigLogoutUserInfo();
        return;
    }
    if (text == kNoticeText) {
        emit sigActivateRequested();
        return;
    }
    // Unknown links passed the first check by their scheme alone, so they have to be caught before
    // the last line takes the text for a file path.
    if (text.startsWith(QStringLiteral("fenrik-studio://"))) {
        qCWarning(lcAppStartup) << "unknown fenrik-studio link dropped";
        return;
    }
    emit sigOpenProject(text);
}
