#pragma once

#include <QDateTime>
#include <QObject>
#include <QSettings>
#include <QString>

// Keeps the signed-in user's OAuth2 tokens between runs, in the group "OAuth2"
// of config.ini. The token strings are sealed with the per-user data
// protection; only the expiry is a plain number. Nothing is cached: every call
// reads the settings anew.
class TokenStore : public QObject
{
    Q_OBJECT

public:
    explicit TokenStore(QObject *parent = nullptr);

    // expiresIn in seconds; the stored expiry is one minute earlier.
    void saveTokens(const QString &access, const QString &id, const QString &refresh,
                    int expiresIn);
    void clearTokens();

    // Invalid when no expiry is stored.
    QDateTime expiresAt() const;
    // Empty when the data is incomplete or expired (then tokenExpired is emitted).
    QString validAccessToken();
    bool hasRefreshToken() const;
    bool expiresWithin(int seconds) const;
    QString idToken() const;
    QString refreshToken() const;

signals:
    void tokenExpired();

private:
    QString readToken(const QString &key) const;
    void writeToken(const QString &key, const QString &value);

    QSettings m_settings;
};
