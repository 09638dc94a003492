/*
 * Sends one update request a fixed delay after construction and passes the decoded answer on
 * through sigReplyFinished. The constructor reads the base address and arms a timer;
 * startUpdateCheck() then builds the URL from the public m_ fields and sends it, and
 * onReplyFinished() decodes the body and frees the reply. The request fields are read when the URL
 * is built, so changes made before the timer fires still take effect. Version comparison and the
 * address test are separate static helpers: the reply path does not apply them to the object it
 * emits.
 */
#include "UpdateManager.h"

#include "internal/Log.h"

#include <logging/LogRedaction.h>
#include <platform/AppDataPaths.h>

#include <QByteArray>
#include <QChar>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QStringList>
#include <QSysInfo>
#include <QTimer>
#include <QUrlQuery>
#include <QVector>

#include <exception>

namespace {

constexpr int kStartDelayMs = 10000;

const char *const kDefaultPath = "/UpdateInfo";
const char *const kDefaultQueryKey = "systype";
const char *const kKeyResult = "Result";
const char *const kKeyVersion = "Version";
const char *const kKeyUrl = "URL";

// Leading digits of each dotted component; an empty list when there are none
// at all. "2.1.0-beta" gives 2, 1, 0.
QVector<qulonglong> versionNumbers(const QString &version)
{
    // Each component adds one entry, numeric or not, so positions stay aligned: "10.x.3" gives 10,
    // 0, 3.
    QVector<qulonglong> numbers;
    bool any = false;
    const QStringList parts = version.trimmed().split(QLatin1Char('.'));
    for (const QString &part : parts) {
        int end = 0;
        // isDigit() also accepts digits of other scripts, so the bound of 128 limits the prefix to
        // ASCII digits.
        while (end < part.size() && part.at(end).isDigit() && part.at(end).unicode() < 128)
            ++end;
        bool ok = false;
        // The conversion fails on an empty prefix and on a value too large for 64 bits. Both count
        // as 0 and do not mark the text as holding a number.
        const qulonglong n = part.left(end).toULongLong(&ok);
        any = any || ok;
        numbers.append(ok ? n : 0);
    }
    if (!any)
        numbers.clear();
    return numbers;
}

} // namespace

const char *const UpdateManager::settingsKeyBaseUrl = "Update/baseUrl";
const char *const UpdateManager::defaultBaseUrl = "https://update.fenrikstudio.example";

UpdateManager::UpdateManager(QObject *parent)
    : QObject(parent),
      m_strPath(QString::fromLatin1(kDefaultPath)),
      m_strQueryKey(QString::fromLatin1(kDefaultQueryKey)),
      m_strQueryValue(systemTypeValue()),
      m_pNetwork(new QNetworkAccessManager(this))
{
    const QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
    // The default applies only when the key is absent; a key present with an empty value leaves
    // the base address empty.
    m_strBaseUrl = settings
                       .value(QString::fromLatin1(settingsKeyBaseUrl),
                              QString::fromLatin1(defaultBaseUrl))
                       .toString();

    connect(m_pNetwork, &QNetworkAccessManager::finished, this, &UpdateManager::onReplyFinished);
    // With this object as the timer's context, destroying the manager before the delay has passed
    // cancels the check.
    QTimer::singleShot(kStartDelayMs, this, &UpdateManager::startUpdateCheck);
}

UpdateManager::~UpdateManager() = default;

QString UpdateManager::systemTypeValue()
{
    return QStringLiteral("Windows ") + QSysInfo::productVersion();
}

QUrl UpdateManager::buildRequestUrl() const
{
    QString base = m_strBaseUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QUrl url(base + m_strPath, QUrl::TolerantMode);
    QUrlQuery query;
    query.addQueryItem(m_strQueryKey, encodedQueryValue());
    url.setQuery(query);
    return url;
}

QString UpdateManager::encodedQueryValue() const
{
    if (!m_bEncodeQuery)
        return m_strQueryValue;
    // The key is repeated inside the encoded text in this form, so the value encoded is
    // "systype=Windows ..." and not just the part after the equals sign.
    const QString text = m_bKeyValueForm
                             ? QStringLiteral("%1=%2").arg(m_strQueryKey, m_strQueryValue)
                             : m_strQueryValue;
    return encodeText(text);
}

QString UpdateManager::encodeText(const QString &text)
{
    // "Hi" is "SGk=" in Base64 and leaves here as "sgK="; digits and the signs of the alphabet
    // have no case and stay as they are.
    return swapLetterCase(QString::fromLatin1(text.toUtf8().toBase64()));
}

QJsonValue UpdateManager::decodeText(const QString &text, bool &ok)
{
    // Swapping the case twice restores the text, so the same helper undoes encodeText(). It must
    // run before the Base64 step, where letter case carries data.
    const QByteArray bytes = QByteArray::fromBase64(swapLetterCase(text).toLatin1());
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError && doc.isObject()) {
        ok = true;
        return doc.object();
    }
    if (error.error == QJsonParseError::NoError && doc.isArray()) {
        ok = true;
        return doc.array();
    }
    // Bytes that are not a JSON object or array are still returned as text, so the caller can log
    // what arrived.
    ok = false;
    return QJsonValue(QString::fromUtf8(bytes));
}

QString UpdateManager::swapLetterCase(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.isUpper())
            c = c.toLower();
        else if (c.isLower())
            c = c.toUpper();
    }
    return out;
}

// Only writes log lines, stopping at the first mismatch. It returns nothing, so onReplyFinished()
// emits the object whatever is found here.
void UpdateManager::checkReply(const QJsonObject &doc) const
{
    // Going through QVariant turns a JSON number into text, where QJsonValue::toString() would
    // give an empty string; a missing key ends up empty too.
    const QString result = doc.value(QLatin1String(kKeyResult)).toVariant().toString();
    if (!m_strExpectedResult.isEmpty() && result != m_strExpectedResult) {
        qCDebug(lcAppUpdate).noquote()
            << QStringLiteral("Result mismatch. expected=%1 actual=%2")
                   .arg(m_strExpectedResult, result);
        return;
    }
    const QString version = doc.value(QLatin1String(kKeyVersion)).toVariant().toString();
    if (!m_strExpectedVersion.isEmpty() && version != m_strExpectedVersion) {
        qCDebug(lcAppUpdate).noquote()
            << QStringLiteral("Version mismatch. expected=%1 actual=%2")
                   .arg(m_strExpectedVersion, version);
        return;
    }
    if (m_bRequireUrl && doc.value(QLatin1String(kKeyUrl)).toVariant().toString().isEmpty())
        qCDebug(lcAppUpdate).noquote()
            << QStringLiteral("URL is required but decoded response URL is empty.");
}

int UpdateManager::compareVersions(const QString &lhs, const QString &rhs)
{
    QVector<qulonglong> a = versionNumbers(lhs);
    QVector<qulonglong> b = versionNumbers(rhs);
    if (a.isEmpty() || b.isEmpty())
        return 0;
    // The shorter list is padded with zeros, so "1.2" and "1.2.0" compare as equal and "1.2.1" is
    // greater than both.
    const int size = qMax(a.size(), b.size());
    a.resize(size);
    b.resize(size);
    for (int i = 0; i < size; ++i) {
        if (a.at(i) != b.at(i))
            return a.at(i) < b.at(i) ? -1 : 1;
    }
    return 0;
}

bool UpdateManager::isNewerVersion(const QString &running, const QString &offered)
{
    return compareVersions(offered, running) > 0;
}

bool UpdateManager::isAllowedUpdateUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    if (parsed.isValid() && parsed.scheme() == QLatin1String("https")
        && !parsed.host().isEmpty())
        return true;
    qCWarning(lcAppUpdate).noquote()
        << QStringLiteral("Refused update address that is not https: %1")
               .arg(LogRedaction::addressForLog(url));
    return false;
}

void UpdateManager::startUpdateCheck()
{
    // Only the URL: the service needs no headers and gets no credentials.
    QNetworkReply *reply = m_pNetwork->get(QNetworkRequest(buildRequestUrl()));
    // The reply is the timer's context, so the lambda is dropped once the reply is deleted and
    // cannot use a dangling pointer. An abort makes the manager emit finished, so a timeout also
    // ends in onReplyFinished(), which frees the reply.
    QTimer::singleShot(m_nTimeoutSeconds * 1000, reply, [reply]() {
        if (reply->isRunning())
            reply->abort();
    });
}

void UpdateManager::onReplyFinished(QNetworkReply *reply)
{
    // Stays 0 when no HTTP response came, as after a timeout or a failed connection.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString text = QString::fromUtf8(reply->readAll());
    qCDebug(lcAppUpdate).noquote() << QStringLiteral("HTTP status: %1").arg(status);
    qCDebug(lcAppUpdate).noquote() << QStringLiteral("Raw response: %1").arg(text);

    // 299 is an HTTP error status below 500 without its own code; the service
    // sends its answer with such statuses too.
    if (reply->error() != QNetworkReply::NoError
        && reply->error() != QNetworkReply::UnknownContentError) {
        qCDebug(lcAppUpdate).noquote()
            << QStringLiteral("Network error: %1").arg(reply->errorString());
        // The network manager leaves replies to the caller, so each way out of this slot has to
        // release it. Deletion is deferred because the reply is still in use by the signal being
        // delivered.
        reply->deleteLater();
        return;
    }

    QJsonValue value;
    bool ok = false;
    try {
        value = decodeText(text, ok);
    } catch (const std::exception &) {
        qCDebug(lcAppUpdate).noquote() << QStringLiteral("Decode response failed.");
        reply->deleteLater();
        return;
    }

    // Only an object reaches the signal; an array or plain text ends in the log line below.
    if (value.isObject()) {
        const QJsonObject doc = value.toObject();
        checkReply(doc);
        emit sigReplyFinished(doc);
        reply->deleteLater();
        return;
    }
    qCDebug(lcAppUpdate).noquote()
        << QStringLiteral("Decoded response text: %1").arg(value.toString());
    reply->deleteLater();
}
