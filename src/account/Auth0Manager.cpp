/*
 * Runs a browser login against an OAuth provider and keeps its tokens fresh. startLogin makes the
 * verifier, state and redirect address as members and opens the authorize page. The callback
 * enters handleAuthorizationCode, which checks and spends the state before the code is posted with
 * that same verifier and redirect. Exchange and refresh answers both go through storeTokenReply
 * into the TokenStore, which the login and validity checks read. Network work is asynchronous, so
 * outcomes arrive as signals, and the members set by startLogin must stay untouched until the code
 * has been posted.
 */
#include "Auth0Manager.h"

#include "internal/LocalServer.h"
#include "TokenStore.h"
#include "internal/Log.h"
#include "internal/SameSecret.h"

#include <logging/LogRedaction.h>
#include <platform/AppDataPaths.h>
#include <updates/FileDownloader.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Deployment settings; the defaults are placeholders.
const QString kKeyIdentityProvider = QStringLiteral("Account/IdentityProvider");
const QString kKeyAudience = QStringLiteral("Account/Audience");
const QString kDefaultIdentityProvider = QStringLiteral("https://login.fenrik-studio.example");
const QString kDefaultAudience = QStringLiteral("https://community.fenrik-studio.example/api");

// These paths start with a slash and are appended to the provider address, from which the
// constructor strips trailing slashes.
const QString kAuthorizePath = QStringLiteral("/oauth2/authorize");
const QString kTokenPath = QStringLiteral("/oauth2/token");
const QString kEndSessionPath = QStringLiteral("/oauth2/end-session");
const QString kClientId = QStringLiteral("fenrik-studio");
const QString kScope = QStringLiteral("openid profile email offline_access");
const QString kSchemeRedirect = QStringLiteral("fenrik-studio://callback");
// The literal address the receiver listens on: "localhost" may be looked up as ::1, where
// another user could listen on the same port and be sent the code.
const QString kLoopbackRedirect = QStringLiteral("http://127.0.0.1:%1/callback");
const QString kLogoutRedirect = QStringLiteral("fenrik-studio://logout");
constexpr quint16 kLoopbackPort = 3000;
constexpr quint16 kLoopbackPortAlt = 3001;
// LocalServer::startServer tries its port and the four above it.
constexpr int kLoopbackPortsTried = 5;
// An access token with 30 seconds or less to live counts as stale, which leaves a request time to
// arrive before the token expires.
constexpr qint64 kAccessMarginSecs = 30;
constexpr qint64 kSessionWindowDays = 14;

// The Latin-1 messages in this group are wrapped in QLatin1String, so they must stay plain ASCII;
// the one with other characters is read with fromUtf8 instead.
const char kMsgNoRefreshToken[] = "No refresh token available";
const char kMsgSessionExpired[] = "Session expired. Please login again.";
const char kMsgExchangeFailed[] = "Token exchange failed: ";
const char kMsgRefreshFailed[] = "Token refresh failed: ";
const char kMsgMissingTokens[] = "令牌响应缺失: %1";
const char kLogOpenAuthorize[] = "打开授权URL:";
const char kLogExchangeSent[] = "exchangeCodeForToken finshed";
const char kLogExchangeDone[] = "onTokenExchangeFinished===";
const char kLogRefreshDone[] = "onTokenRefreshFinished===";
const char kLogNeedReauth[] = "No refresh token available, requiring re-authentication";
const char kLogRefreshBusy[] = "Refresh already in progress";
const char kLogLogoutUrl[] = "LogOutURL:";
const char kLogNoLoopbackPort[] = "Login not started: no loopback port free for the redirect";
const char kLogStateRefused[] = "Authorization callback refused: no login waits for it or its "
                                "state does not match";
const char kLogRefreshKept[] = "Token refresh failed without a rejection by the provider; "
                               "tokens kept:";

// The provider's answer to a refresh token it will never accept again.
const QString kInvalidGrant = QStringLiteral("invalid_grant");

// Letters and digits need no escaping in a URL or form body. generateCodeVerifier takes the size
// from this array, so characters can be added without touching the loop.
const char kVerifierAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kVerifierLength = 64;
// Must stay a multiple of four, since randomState fills whole 32-bit words: 32 bytes are 8 words.
constexpr int kStateBytes = 32;

// Form body. Every reserved character is escaped, '+' included: a form
// decoder reads a bare '+' as a space, and tokens may contain one.
QByteArray formBody(const std::vector<std::pair<QString, QString>> &fields)
{
    QByteArray body;
    for (const auto &field : fields) {
        if (!body.isEmpty())
            body += '&';
        // Names and values are both escaped, so the only bare '=' and '&' in the body are the
        // separators added here. A field "code" with the value "a+b/c" becomes code=a%2Bb%2Fc.
        body += QUrl::toPercentEncoding(field.first) + '=' + QUrl::toPercentEncoding(field.second);
    }
    return body;
}

// Malformed JSON, an HTML error page or a JSON array all give an empty object. Lookups in it yield
// empty strings, which callers treat as missing tokens or as an error other than invalid_grant.
QJsonObject replyObject(const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    return doc.isObject() ? doc.object() : QJsonObject();
}

// The 32 random bytes become 43 characters of URL-safe Base64. With no '+', '/' or '=' in it, the
// state passes through the redirect's query without depending on how each side escapes those
// characters.
QString randomState()
{
    quint32 words[kStateBytes / 4];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray bytes(reinterpret_cast<const char *>(words), sizeof(words));
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

Auth0Manager::Auth0Manager(QObject *parent)
    : QObject(parent),
      m_pNetwork(new QNetworkAccessManager(this)),
      m_pLocalServer(new LocalServer(this)),
      m_nLoopbackPort(kLoopbackPort),
      m_nLoopbackPortAlt(kLoopbackPortAlt),
      m_pTokenStore(new TokenStore(this)),
      m_strClientId(kClientId),
      m_strScope(kScope),
      m_pFileDownloader(new FileDownloader(this))
{
    // Read once, here: a change to config.ini reaches only a manager made afterwards. The loop
    // below removes several trailing slashes too, so "host//" gives "host/oauth2/token".
    const QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
    QString provider = settings.value(kKeyIdentityProvider, kDefaultIdentityProvider).toString();
    while (provider.endsWith(QLatin1Char('/')))
        provider.chop(1);
    m_strAudience = settings.value(kKeyAudience, kDefaultAudience).toString();
    m_strAuthorizeEndpoint = provider + kAuthorizePath;
    m_strTokenEndpoint = provider + kTokenPath;
    m_strEndSessionEndpoint = provider + kEndSessionPath;

    // The loopback receiver's callback takes the same path as a direct call of
    // handleAuthorizationCode, so the state is checked there whichever way the code came.
    connect(m_pLocalServer, &LocalServer::authorizationCodeReceived, this,
            &Auth0Manager::handleAuthorizationCode);
}

Auth0Manager::~Auth0Manager() = default;

// The first call constructs the manager, and as a QObject it belongs to that caller's thread.
// Replies and timers are delivered by that thread's event loop, so the first call should come from
// the main thread.
Auth0Manager *Auth0Manager::instance()
{
    // Deliberately leaked: it lives as long as the process.
    static Auth0Manager *const manager = new Auth0Manager;
    return manager;
}

// Call it once per window. Each call adds connections and removes none, so a repeated call with
// the same window would open a file twice.
void Auth0Manager::setMainWindow(QObject *window)
{
    if (!window)
        return;
    // Named call: the main window lives above this library.
    const auto open = [window](const QString &path) {
        // The slot is looked up by name at run time: renaming it or changing its QString parameter
        // still compiles, but the call then fails.
        QMetaObject::invokeMethod(window, "sltOpenHandedOverProject", Q_ARG(QString, path));
    };
    // With the window as context object, Qt drops both connections when the window is destroyed,
    // so the captured pointer is not used after that.
    connect(m_pFileDownloader, &FileDownloader::downloadFinished, window, open);
    connect(this, &Auth0Manager::sigOpenProject, window, open);
}

// Takes effect when startLogin next has to start the receiver; one that is already listening keeps
// its port.
void Auth0Manager::setLoopbackPorts(quint16 first, quint16 second)
{
    m_nLoopbackPort = first;
    m_nLoopbackPortAlt = second;
}

// A new call replaces the verifier and state of a login still pending, so a late callback from the
// earlier browser page no longer matches and is refused.
void Auth0Manager::startLogin(bool useLoopback)
{
    codeVerifier = generateCodeVerifier();
    codeChallenge = generateCodeChallenge(codeVerifier);
    m_strState = randomState();
    // Before it listens: a callback that does not return this state must not end the login.
    m_pLocalServer->setExpectedState(m_strState);

    loopbackRedirect = useLoopback;
    m_strRedirectUri = kSchemeRedirect;
    if (loopbackRedirect) {
        if (!m_pLocalServer->isListening() && !m_pLocalServer->startServer(m_nLoopbackPort)
            && !m_pLocalServer->startServer(m_nLoopbackPortAlt)) {
            // The ports are held by another program, maybe another user's: a redirect there
            // would hand it the code and state.
            m_strState.clear();
            // Takes back the state handed over above, so that the receiver does not go on
            // expecting a login that never started.
            m_pLocalServer->setExpectedState(QString());
            qCWarning(lcAppAccount) << kLogNoLoopbackPort;
            // The message names the whole range tried. With 3000 and 3001, and five tries from
            // each, it runs from 3000 to 3001 + 5 - 1 = 3005.
            emit authorizationFailed(
                tr("The login could not start: no port from %1 to %2 on this computer is free "
                   "to receive the browser's answer. Close the program that holds them and try "
                   "again.")
                    .arg(m_nLoopbackPort)
                    .arg(std::max(m_nLoopbackPort, m_nLoopbackPortAlt) + kLoopbackPortsTried - 1));
            return;
        }
        // Only the port the receiver really listens on.
        m_strRedirectUri = kLoopbackRedirect.arg(m_pLocalServer->port());
    }

    // Only the hash of the verifier travels through the browser. The verifier itself is sent
    // later, straight to the token endpoint, so a code caught on the way is of no use without it.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("client_id"), m_strClientId);
    query.addQueryItem(QStringLiteral("redirect_uri"), m_strRedirectUri);
    query.addQueryItem(QStringLiteral("scope"), m_strScope);
    query.addQueryItem(QStringLiteral("resource"), m_strAudience);
    query.addQueryItem(QStringLiteral("code_challenge"), codeChallenge);
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    query.addQueryItem(QStringLiteral("state"), m_strState);
    QUrl url(m_strAuthorizeEndpoint);
    url.setQuery(query);

    qCDebug(lcAppAccount).noquote()
        << kLogOpenAuthorize << LogRedaction::addressForLog(url.toString(QUrl::FullyEncoded));
    showInBrowser(url);
}

// A browser that fails to open does not end the login: the state stays pending, so the page can
// still be opened by hand and its callback accepted.
void Auth0Manager::showInBrowser(const QUrl &url)
{
    const bool opened = openBrowser ? openBrowser(url) : QDesktopServices::openUrl(url);
    if (!opened)
        emit browserNotOpened(url);
}

void Auth0Manager::handleAuthorizationCode(const QString &code, const QString &state)
{
    // An empty m_strState means that no login waits, so it is tested first and never compared with
    // a callback that carries no state. Returning without clearing it keeps a forged or stale
    // callback from cancelling the real login.
    if (m_strState.isEmpty() || code.isEmpty() || !sameSecret(state, m_strState)) {
        qCWarning(lcAppAccount) << kLogStateRefused;
        return;
    }
    // One callback per login.
    m_strState.clear();

    emit sigUpdateUserInfo(tr("Logging in ..."));
    exchangeCodeForToken(code);
    QTimer::singleShot(0, this, [this]() { emit activateWindowRequested(); });
}

void Auth0Manager::exchangeCodeForToken(const QString &code)
{
    QNetworkRequest request{QUrl(m_strTokenEndpoint)};
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    // The provider compares redirect_uri with the one in the authorize request and hashes
    // code_verifier to compare it with the challenge. Both therefore come from the members
    // startLogin filled, not from fresh values.
    const QByteArray body = formBody({{QStringLiteral("grant_type"),
                                       QStringLiteral("authorization_code")},
                                      {QStringLiteral("client_id"), m_strClientId},
                                      {QStringLiteral("code"), code},
                                      {QStringLiteral("code_verifier"), codeVerifier},
                                      {QStringLiteral("redirect_uri"), m_strRedirectUri},
                                      {QStringLiteral("scope"), m_strScope}});
    QNetworkReply *reply = m_pNetwork->post(request, body);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply]() { onTokenExchangeFinished(reply); });
    // At this point the request has only been handed to the network; its answer arrives in
    // onTokenExchangeFinished.
    qCDebug(lcAppAccount) << kLogExchangeSent;
}

void Auth0Manager::onTokenExchangeFinished(QNetworkReply *reply)
{
    // Deletion waits for the event loop, because this runs inside the reply's own finished signal
    // and the reply is still read below.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        emitSignedOut();
        emit authorizationFailed(QLatin1String(kMsgExchangeFailed) + reply->errorString());
        return;
    }
    if (!storeTokenReply(reply->readAll()))
        return;
    qCDebug(lcAppAccount) << kLogExchangeDone;
    emit authorizationSuccess();
}

// On false the failure has already been announced, so callers just return; emitting another
// failure would report it twice.
bool Auth0Manager::storeTokenReply(const QByteArray &body)
{
    const QJsonObject obj = replyObject(body);
    const QString access = obj.value(QStringLiteral("access_token")).toString();
    const QString id = obj.value(QStringLiteral("id_token")).toString();
    const QString refresh = obj.value(QStringLiteral("refresh_token")).toString();
    // A missing or non-numeric expires_in gives 0.
    const int expiresIn = obj.value(QStringLiteral("expires_in")).toInt(0);
    if (access.isEmpty() || refresh.isEmpty()) {
        emitSignedOut();
        emit authorizationFailed(QString::fromUtf8(kMsgMissingTokens)
                                     .arg(obj.value(QStringLiteral("error")).toString()));
        return false;
    }
    m_pTokenStore->saveTokens(access, id, refresh, expiresIn);
    return true;
}

bool Auth0Manager::isLoggedIn() const
{
    if (m_pTokenStore->refreshToken().isEmpty())
        return false;
    const QDateTime expiry = m_pTokenStore->expiresAt();
    // A token that expired on the 1st at noon still counts as logged in until just before noon on
    // the 15th. The access token may be long stale by then, which is why this test is separate
    // from isAccessTokenValid.
    return expiry.isValid()
           && QDateTime::currentDateTime().addDays(-kSessionWindowDays) < expiry;
}

bool Auth0Manager::isAccessTokenValid()
{
    if (m_pTokenStore->validAccessToken().isEmpty())
        return false;
    const QDateTime expiry = m_pTokenStore->expiresAt();
    return expiry.isValid() && QDateTime::currentDateTime().addSecs(kAccessMarginSecs) < expiry;
}

QString Auth0Manager::accessToken()
{
    // The 30-second margin of isAccessTokenValid is not applied here; call refreshTokenIfNeeded
    // beforehand when the token must last for a request.
    return m_pTokenStore->validAccessToken();
}

void Auth0Manager::refreshToken()
{
    if (m_pTokenStore->refreshToken().isEmpty()) {
        emit authorizationFailed(QLatin1String(kMsgNoRefreshToken));
        return;
    }
    // Passing false keeps this forced refresh from lowering the flag that a guarded one, still
    // under way, has raised.
    postRefresh(false);
}

void Auth0Manager::refreshTokenIfNeeded()
{
    if (isAccessTokenValid())
        return;
    if (m_pTokenStore->refreshToken().isEmpty()) {
        qCWarning(lcAppAccount) << kLogNeedReauth;
        emit authorizationFailed(QLatin1String(kMsgSessionExpired));
        return;
    }
    if (m_bRefreshInProgress) {
        qCDebug(lcAppAccount) << kLogRefreshBusy;
        return;
    }
    m_bRefreshInProgress = true;
    postRefresh(true);
}

void Auth0Manager::postRefresh(bool guarded)
{
    QNetworkRequest request{QUrl(m_strTokenEndpoint)};
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    const QByteArray body =
        formBody({{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                  {QStringLiteral("client_id"), m_strClientId},
                  {QStringLiteral("refresh_token"), m_pTokenStore->refreshToken()},
                  {QStringLiteral("resource"), m_strAudience}});
    QNetworkReply *reply = m_pNetwork->post(request, body);
    // The flag falls only after the handler has emitted its signals. A slot that reacts to a
    // failure by calling refreshTokenIfNeeded directly therefore finds the refresh still busy and
    // cannot start an endless chain of requests.
    connect(reply, &QNetworkReply::finished, this, [this, reply, guarded]() {
        onTokenRefreshFinished(reply);
        if (guarded)
            m_bRefreshInProgress = false;
    });
}

void Auth0Manager::onTokenRefreshFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    // Read before the error check because both branches need it: a refusal carries its reason in
    // the body.
    const QByteArray body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError) {
        // Only the provider's definite refusal ends the session; a network
        // fault or a server in trouble must not sign the user out.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QString error = replyObject(body).value(QStringLiteral("error")).toString();
        // Both conditions must hold. Status 400 with invalid_grant ends the session; 400 with
        // another error, 503, or no connection at all (status 0) keeps the tokens for a later try.
        const bool rejected = (status == 400 || status == 401) && error == kInvalidGrant;
        if (rejected) {
            m_pTokenStore->clearTokens();
            emitSignedOut();
        } else {
            qCWarning(lcAppAccount).noquote() << kLogRefreshKept << reply->errorString();
        }
        emit authorizationFailed(QLatin1String(kMsgRefreshFailed) + reply->errorString());
        return;
    }
    if (!storeTokenReply(body))
        return;
    qCDebug(lcAppAccount) << kLogRefreshDone;
    emit tokenRefreshed();
}

void Auth0Manager::logout()
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), m_strClientId);
    query.addQueryItem(QStringLiteral("post_logout_redirect_uri"), kLogoutRedirect);
    // The address for the log is built before id_token_hint is added. setQuery copies the query,
    // so the ID token reaches the browser's address but not the log; keep this order.
    QUrl logged(m_strEndSessionEndpoint);
    logged.setQuery(query);
    const QString idToken = m_pTokenStore->idToken();
    if (!idToken.isEmpty())
        query.addQueryItem(QStringLiteral("id_token_hint"), idToken);
    QUrl url(m_strEndSessionEndpoint);
    url.setQuery(query);
    qCDebug(lcAppAccount).noquote()
        << kLogLogoutUrl << LogRedaction::addressForLog(logged.toString(QUrl::FullyEncoded));
    showInBrowser(url);
}

void Auth0Manager::sltLogoutUaserInfo()
{
    m_pTokenStore->clearTokens();
    emitSignedOut();
}

void Auth0Manager::sltProcessingDownLoadFile(const QString &url, const QString &name)
{
    m_pFileDownloader->downloadFile(url, name);
}

// Only announces the signed-out caption, with an empty user ID. It leaves the TokenStore alone, so
// a caller that ends the session clears the tokens first.
void Auth0Manager::emitSignedOut()
{
    emit sigUpdateUserInfo(tr("Login/Register"));
}

QString Auth0Manager::generateCodeVerifier()
{
    // Without the terminating zero the alphabet has 62 characters.
    constexpr quint64 alphabetSize = sizeof(kVerifierAlphabet) - 1;
    QString verifier;
    verifier.reserve(kVerifierLength);
    for (int i = 0; i < kVerifierLength; ++i) {
        const quint64 r = QRandomGenerator::system()->generate();
        // Scales a 32-bit random number to an index from 0 to 61 without a modulo. For r =
        // 2147483648, half the range, the index is 31, the letter 'f'; the largest r gives 61, the
        // '9'. The product needs more than 32 bits, hence the quint64.
        verifier += QLatin1Char(kVerifierAlphabet[(r * alphabetSize) >> 32]);
    }
    return verifier;
}

QString Auth0Manager::generateCodeChallenge(const QString &verifier)
{
    // Hashes the verifier's characters as sent, not bytes decoded from them. The 32-byte digest
    // becomes 43 characters once the padding is dropped, the form that S256 in the authorize
    // request promises.
    const QByteArray digest =
        QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(
        digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}
