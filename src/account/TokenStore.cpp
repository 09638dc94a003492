/*
 * Stores three sealed tokens and one plain expiry under a single settings group, and decides from
 * the expiry whether the access token may still be used. Writes go through writeToken and reads
 * through readToken, which must pass the same purpose for a key. A token that cannot be unsealed
 * reads as an empty string, like one that is absent.
 */
#include "TokenStore.h"

#include "internal/Log.h"

#include <platform/ProtectedData.h>
#include <platform/AppDataPaths.h>

namespace {

const QString kGroup = QStringLiteral("OAuth2");
const QString kAccessToken = QStringLiteral("access_token");
const QString kIdToken = QStringLiteral("id_token");
const QString kRefreshToken = QStringLiteral("refresh_token");
const QString kExpiresAt = QStringLiteral("expires_at");

// Margin taken off the provider's lifetime, and the early-refresh notice window.
constexpr qint64 kExpiryMarginSecs = 60;
constexpr qint64 kSoonSecs = 300;

const char kMsgSaving[] = "保存令牌，有效期至:";
const char kMsgIncomplete[] = "令牌数据不完整";
const char kMsgExpired[] = "令牌已过期:";
const char kMsgExpiresSoon[] = "令牌即将过期，建议提前刷新";
const char kMsgClearing[] = "清除所有令牌数据";

// Binds each sealed value to its key, so values cannot be swapped between keys.
QByteArray purposeOf(const QString &key)
{
    // The access token's purpose is "OAuth2/access_token". The group and key names are thus part
    // of the sealing, not just of the file layout.
    return (kGroup + QLatin1Char('/') + key).toUtf8();
}

// An invalid date-time sorts before any valid one.
bool earlier(const QDateTime &a, const QDateTime &b)
{
    if (!a.isValid())
        return b.isValid();
    return b.isValid() && a < b;
}

} // namespace

TokenStore::TokenStore(QObject *parent)
    : QObject(parent), m_settings(AppDataPaths::configIni(), QSettings::IniFormat)
{
    // Codec and group are set before the first access, so every key below is read and written
    // inside the group.
    m_settings.setIniCodec("UTF-8");
    m_settings.beginGroup(kGroup);
}

void TokenStore::saveTokens(const QString &access, const QString &id, const QString &refresh,
                            int expiresIn)
{
    // An expiresIn of 3600 gives an expiry 3540 seconds from now; a value below 60 gives one
    // already past, so the token counts as expired at once.
    const QDateTime expiry =
        QDateTime::currentDateTime().addSecs(qint64(expiresIn) - kExpiryMarginSecs);
    qCDebug(lcAppAuth).noquote() << kMsgSaving << expiry.toString();
    writeToken(kAccessToken, access);
    writeToken(kIdToken, id);
    writeToken(kRefreshToken, refresh);
    m_settings.setValue(kExpiresAt, expiry.toMSecsSinceEpoch());
}

void TokenStore::clearTokens()
{
    qCDebug(lcAppAuth).noquote() << kMsgClearing;
    m_settings.remove(kAccessToken);
    m_settings.remove(kIdToken);
    m_settings.remove(kRefreshToken);
    m_settings.remove(kExpiresAt);
    // Written out now, so the removed tokens do not stay on disk until QSettings saves by itself.
    m_settings.sync();
}

QDateTime TokenStore::expiresAt() const
{
    if (!m_settings.contains(kExpiresAt))
        return {};
    bool ok = false;
    const qint64 msecs = m_settings.value(kExpiresAt).toLongLong(&ok);
    if (!ok)
        return {};
    return QDateTime::fromMSecsSinceEpoch(msecs);
}

QString TokenStore::validAccessToken()
{
    // This tests only that the keys exist; a stored but empty token passes.
    if (!m_settings.contains(kExpiresAt) || !m_settings.contains(kAccessToken)
        || !m_settings.contains(kRefreshToken)) {
        qCDebug(lcAppAuth).noquote() << kMsgIncomplete;
        return {};
    }
    const QDateTime expiry = expiresAt();
    const QDateTime now = QDateTime::currentDateTime();
    // An expiry that is not a readable number is invalid, sorts before now and so counts as
    // expired.
    if (earlier(expiry, now)) {
        qCDebug(lcAppAuth).noquote()
            << kMsgExpired << now.toString() << ">" << expiry.toString();
        emit tokenExpired();
        return {};
    }
    if (earlier(expiry, now.addSecs(kSoonSecs)))
        qCDebug(lcAppAuth).noquote() << kMsgExpiresSoon;
    // Can still be empty, when the stored value cannot be unsealed.
    return readToken(kAccessToken);
}

bool TokenStore::hasRefreshToken() const
{
    return !readToken(kRefreshToken).isEmpty();
}

bool TokenStore::expiresWithin(int seconds) const
{
    const QDateTime expiry = expiresAt();
    // True for a token already expired, but false when no expiry is known, unlike
    // validAccessToken, which treats an unreadable one as expired.
    return expiry.isValid()
        && earlier(expiry, QDateTime::currentDateTime().addSecs(qint64(seconds)));
}

QString TokenStore::idToken() const
{
    return readToken(kIdToken);
}

QString TokenStore::refreshToken() const
{
    return readToken(kRefreshToken);
}

QString TokenStore::readToken(const QString &key) const
{
    const QByteArray stored = m_settings.value(key).toString().toUtf8();
    // Values written in the clear by earlier versions are used as they are;
    // the next save seals them.
    if (!ProtectedData::isProtected(stored))
        return QString::fromUtf8(stored);
    const auto plain = ProtectedData::unprotect(stored, purposeOf(key));
    if (!plain) {
        qCWarning(lcAppAuth) << "Stored" << key << "cannot be unsealed; treated as absent";
        return {};
    }
    return QString::fromUtf8(*plain);
}

void TokenStore::writeToken(const QString &key, const QString &value)
{
    // Without a protection key the token is dropped rather than kept in the clear.
    const QByteArray sealed = ProtectedData::protect(value.toUtf8(), purposeOf(key));
    m_settings.setValue(key, QString::fromLatin1(sealed));
}
