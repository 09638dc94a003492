#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class FileDownloader;
class LocalServer;
class QNetworkAccessManager;
class QNetworkReply;
class TokenStore;

// Signs the user in to the online account: OAuth 2.0 authorization code with
// PKCE (S256) in the system browser, tokens kept in the TokenStore and renewed
// with the refresh token. Every login carries a fresh random state; only a
// callback that returns that state, once, is exchanged as a login code.
//
// The provider's base address and the API audience come from the settings
// "Account/IdentityProvider" and "Account/Audience" of config.ini, read when
// the manager is made.
class Auth0Manager : public QObject
{
    Q_OBJECT

public:
    // The program uses instance(); tests make their own.
    explicit Auth0Manager(QObject *parent = nullptr);
    ~Auth0Manager() override;

    // The process-wide manager, made on first use and never destroyed.
    static Auth0Manager *instance();

    // Not owned. Downloaded files and open-project requests go to its
    // sltOpenHandedOverProject slot, which opens them once the window is at rest.
    void setMainWindow(QObject *window);

    // Opens the provider's login page in the browser. With useLoopback the
    // redirect goes to the local receiver, "http://127.0.0.1:<port it listens on>/callback",
    // else to "fenrik-studio://callback". When the receiver finds no free port, no browser
    // opens and authorizationFailed says why: someone else's server there would get the code.
    void startLogin(bool useLoopback = false);
    // The first ports the loopback receiver tries (each with the four above it); for tests.
    // The program uses 3000, then 3001.
    void setLoopbackPorts(quint16 first, quint16 second);
    // The redirect's code and state. Refused (with a warning) unless a login
    // is pending and state is the one it sent; a refused callback leaves the
    // pending login as it was.
    void handleAuthorizationCode(const QString &code, const QString &state);

    // A refresh token whose session has not lapsed (expiry less than 14 days back).
    bool isLoggedIn() const;
    // The access token is good for at least 30 more seconds.
    bool isAccessTokenValid();
    QString accessToken();
    void refreshToken();
    // Refreshes only a stale access token, and only one refresh at a time.
    void refreshTokenIfNeeded();
    // Opens the provider's end-session page; the tokens stay until the
    // "fenrik-studio://logout" redirect arrives (sltLogoutUaserInfo).
    void logout();

    // Opens a login or logout page; the system browser unless a test replaces it. False when
    // no browser opened: browserNotOpened then names the page.
    std::function<bool(const QUrl &)> openBrowser;

    // 64 characters of A-Z, a-z, 0-9 from the system's secure generator.
    static QString generateCodeVerifier();
    // Base64url (no padding) of SHA-256 of the verifier.
    static QString generateCodeChallenge(const QString &verifier);

signals:
    void authorizationSuccess();
    void authorizationFailed(const QString &error);
    void tokenRefreshed();
    void sigUpdateUserInfo(const QString &userName, const QString &userID = QString());
    void sigOpenProject(const QString &fileName);
    // An accepted login callback, on the next event loop turn: the program's window should
    // come forward, as the browser has the focus.
    void activateWindowRequested();
    // No browser opened for the login or logout page at `url`: the user can open it by hand.
    void browserNotOpened(const QUrl &url);

public slots:
    void sltProcessingDownLoadFile(const QString &url, const QString &name);
    void sltLogoutUaserInfo();

private:
    void showInBrowser(const QUrl &url);
    void exchangeCodeForToken(const QString &code);
    void postRefresh(bool guarded);
    void onTokenExchangeFinished(QNetworkReply *reply);
    void onTokenRefreshFinished(QNetworkReply *reply);
    void emitSignedOut();
    // Stores the tokens of a token endpoint answer; false (signed out, failure
    // announced) when the answer lacks the access or refresh token.
    bool storeTokenReply(const QByteArray &body);

    QNetworkAccessManager *m_pNetwork = nullptr;
    LocalServer *m_pLocalServer = nullptr;
    bool loopbackRedirect = false;
    quint16 m_nLoopbackPort;
    quint16 m_nLoopbackPortAlt;
    TokenStore *m_pTokenStore = nullptr;
    QString m_strAuthorizeEndpoint;
    QString m_strClientId;
    QString m_strAudience;
    QString m_strTokenEndpoint;
    QString m_strScope;
    QString m_strEndSessionEndpoint;
    QString codeVerifier;
    QString codeChallenge;
    // The pending login's state and redirect URI; the state is empty when no
    // login waits for its callback.
    QString m_strState;
    QString m_strRedirectUri;
    FileDownloader *m_pFileDownloader = nullptr;
    // One guarded refresh at a time. Per manager, not per process: the program has one
    // manager, and a test's manager gone mid-refresh must not block the next one's.
    bool m_bRefreshInProgress = false;
};
