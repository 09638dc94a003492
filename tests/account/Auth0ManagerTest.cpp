/*
 * Drives Auth0Manager through sign-in, refresh and sign-out against a fake provider, with a
 * catcher in place of the browser. A login runs from startLogin over the caught authorize address
 * to a code issued by the provider, which comes back through handleAuthorizationCode or as an HTTP
 * request to the loopback redirect. Outcomes are read from the manager's signals, the requests the
 * provider received and a separately opened TokenStore. Signal spies are set up before the step
 * they watch, and a restart is played by replacing the manager while the stored data stays.
 */
#include "fakes/BrowserCatcher.h"
#include "fakes/FakeOAuthProvider.h"

#include <account/Auth0Manager.h>
#include <account/TokenStore.h>
#include <platform/ProtectedData.h>
#include <platform/AppDataPaths.h>
#include <support/LogCapture.h>
#include <support/TempAppData.h>
#include <support/Wait.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSettings>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <vector>

namespace {

// SetUp writes this to the settings; the authorize and refresh requests must carry it as their
// resource parameter.
const QString kAudience = QStringLiteral("https://api.example.test/sync");
// The texts that sigUpdateUserInfo carries as its first argument; they are compared literally, so
// a change of wording in the manager has to be made here too.
const QString kSignedOut = QStringLiteral("Login/Register");
const QString kLoggingIn = QStringLiteral("Logging in ...");

using fenrik::test::FakeOAuthProvider;
using fenrik::test::waitUntil;

// Gives each test its own provider, browser catcher and manager, with the settings written before
// the manager is made.
class Auth0ManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The backend is a process-wide setting, so it is chosen before the manager exists and
        // TearDown puts Automatic back for the tests that follow.
        ProtectedData::setBackend(ProtectedData::Backend::File);
        // If the provider cannot start, SetUp ends here: the test body is not run, and TearDown
        // meets a null manager, which reset() accepts.
        ASSERT_TRUE(provider.start());
        QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
        // The address is stored with a trailing slash, while the tests expect baseUrl() +
        // "/oauth2/authorize": the manager must not double the slash.
        settings.setValue(QStringLiteral("Account/IdentityProvider"), provider.baseUrl() + "/");
        settings.setValue(QStringLiteral("Account/Audience"), kAudience);
        settings.sync();
        manager = std::make_unique<Auth0Manager>();
    }
    void TearDown() override
    {
        // The manager goes first, so that nothing it does while being destroyed meets the other
        // backend.
        manager.reset();
        ProtectedData::setBackend(ProtectedData::Backend::Automatic);
    }

    // The program after a restart: a new manager on the same per-user folders.
    void restart() { manager = std::make_unique<Auth0Manager>(); }

    // Requests to the provider sent and not yet answered: a request goes out at once or not at
    // all, so this tells without waiting whether a call sent one.
    int requestsInFlight() const
    {
        // Replies already given to deleteLater() are still children of the manager until this
        // event is delivered, and would be counted as in flight.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return manager->findChildren<QNetworkReply *>().size();
    }

    // Before any browser was opened this is an empty query, whose lookups give empty strings;
    // last() on an empty list would not be allowed.
    QUrlQuery lastBrowserQuery() const
    {
        return browser.urls.isEmpty() ? QUrlQuery() : QUrlQuery(browser.urls.last());
    }

    // Starts a login and has the provider issue a code for it; returns code and state.
    std::pair<QString, QString> loginAtProvider(bool loopback = false)
    {
        manager->startLogin(loopback);
        const QUrlQuery query = lastBrowserQuery();
        // The fake gets the challenge and the redirect from the address itself, so a wrong value
        // there shows up later at the exchange.
        const QString code = provider.issueCode(
            query.queryItemValue(QStringLiteral("code_challenge")),
            query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        // The state comes from the address too, as the manager is not asked for it.
        return {code, query.queryItemValue(QStringLiteral("state"))};
    }

    // A failed ASSERT here returns from this helper only; the calling test is marked as failed but
    // runs on.
    void signIn()
    {
        QSignalSpy success(manager.get(), &Auth0Manager::authorizationSuccess);
        const auto [code, state] = loginAtProvider();
        manager->handleAuthorizationCode(code, state);
        ASSERT_TRUE(waitUntil([&] { return success.count() == 1; }));
    }

    // Members are destroyed in reverse order, so appData, the first, outlasts the provider, the
    // catcher and the manager that are used on top of it.
    fenrik::test::TempAppData appData;
    FakeOAuthProvider provider;
    BrowserCatcher browser{{QStringLiteral("http"), QStringLiteral("https")}};
    std::unique_ptr<Auth0Manager> manager;
};

TEST_F(Auth0ManagerTest, AuthorizeUrlCarriesClientRedirectChallengeAndState)
{
    manager->startLogin(false);
    ASSERT_EQ(browser.urls.size(), 1);
    const QUrl url = browser.urls.first();
    EXPECT_EQ(url.toString(QUrl::RemoveQuery), provider.baseUrl() + "/oauth2/authorize");

    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    QStringList keys;
    for (const auto &item : items)
        keys << item.first;
    // An ordered comparison: a parameter that is added, dropped or moved fails here.
    EXPECT_EQ(keys, (QStringList{"response_type", "client_id", "redirect_uri", "scope",
                                 "resource", "code_challenge", "code_challenge_method", "state"}));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue("response_type"), "code");
    EXPECT_EQ(query.queryItemValue("client_id"), "fenrik-studio");
    EXPECT_EQ(query.queryItemValue("redirect_uri", QUrl::FullyDecoded),
              "fenrik-studio://callback");
    EXPECT_EQ(query.queryItemValue("scope", QUrl::FullyDecoded),
              "openid profile email offline_access");
    EXPECT_EQ(query.queryItemValue("resource", QUrl::FullyDecoded), kAudience);
    EXPECT_EQ(query.queryItemValue("code_challenge_method"), "S256");
    // A SHA-256 digest has 256 bits; at 6 bits per base64url character that is 42.67, so 43
    // characters without padding.
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9_-]{43}$")
                    .match(query.queryItemValue("code_challenge"))
                    .hasMatch());
    const QString state = query.queryItemValue("state");
    // A lower bound only, so the state may grow longer without breaking the test.
    EXPECT_GE(state.size(), 43);

    // A new login draws a new challenge and a new state.
    manager->startLogin(false);
    ASSERT_EQ(browser.urls.size(), 2);
    EXPECT_NE(lastBrowserQuery().queryItemValue("state"), state);
    EXPECT_NE(lastBrowserQuery().queryItemValue("code_challenge"),
              query.queryItemValue("code_challenge"));
}

// The functions are static, so no fixture is needed. The challenge is the SHA-256 digest of the
// verifier in base64url without padding.
TEST(Auth0ManagerPkce, VerifierAndChallengeFollowS256)
{
    // The worked example of the PKCE standard.
    EXPECT_EQ(Auth0Manager::generateCodeChallenge(
                  QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    // 64 characters lie within the 43 to 128 that PKCE allows, and letters and digits need no
    // escaping in a form body.
    const QRegularExpression form(QStringLiteral("^[A-Za-z0-9]{64}$"));
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        const QString verifier = Auth0Manager::generateCodeVerifier();
        EXPECT_TRUE(form.match(verifier).hasMatch()) << verifier.toStdString();
        seen.insert(verifier);
    }
    // The set drops duplicates, so 20 entries mean that no verifier came twice. With 62 possible
    // characters in 64 places, a chance repeat is out of the question.
    EXPECT_EQ(seen.size(), 20);
}

TEST_F(Auth0ManagerTest, LoginStoresTokensThatSurviveRestartUntilSignOut)
{
    QSignalSpy info(manager.get(), &Auth0Manager::sigUpdateUserInfo);
    QSignalSpy success(manager.get(), &Auth0Manager::authorizationSuccess);
    const auto [code, state] = loginAtProvider();
    manager->handleAuthorizationCode(code, state);
    ASSERT_TRUE(waitUntil([&] { return success.count() == 1; }));

    ASSERT_EQ(provider.requests().size(), 1);
    const auto form = provider.requests().first().formFields();
    EXPECT_EQ(form.value("grant_type"), "authorization_code");
    EXPECT_EQ(form.value("redirect_uri"), "fenrik-studio://callback");
    EXPECT_EQ(form.value("scope"), "openid profile email offline_access");
    // Only the first update is fixed; how many follow during the exchange is left open.
    ASSERT_GE(info.count(), 1);
    EXPECT_EQ(info.first().at(0).toString(), kLoggingIn);

    // A store opened apart from the manager shows that the tokens were really saved, not just held
    // in memory.
    TokenStore store;
    EXPECT_EQ(store.validAccessToken(), provider.access);
    EXPECT_EQ(store.refreshToken(), provider.refresh);
    EXPECT_EQ(store.idToken(), provider.id);
    EXPECT_TRUE(manager->isLoggedIn());
    EXPECT_TRUE(manager->isAccessTokenValid());

    // The same callback a second time is no new login.
    manager->handleAuthorizationCode(code, state);
    // Nothing in flight and still one request in all: the repeated callback sent nothing, neither
    // finished nor under way.
    EXPECT_EQ(requestsInFlight(), 0);
    EXPECT_EQ(provider.requests().size(), 1);

    restart();
    EXPECT_TRUE(manager->isLoggedIn());
    EXPECT_EQ(manager->accessToken(), provider.access);

    QSignalSpy outInfo(manager.get(), &Auth0Manager::sigUpdateUserInfo);
    manager->sltLogoutUaserInfo();
    ASSERT_EQ(outInfo.count(), 1);
    EXPECT_EQ(outInfo.first().at(0).toString(), kSignedOut);
    EXPECT_EQ(outInfo.first().at(1).toString(), QString());
    EXPECT_FALSE(manager->isLoggedIn());
    // The second restart shows that signing out removed the stored tokens too, and did not just
    // reset the running manager.
    restart();
    EXPECT_FALSE(manager->isLoggedIn());
    EXPECT_TRUE(manager->accessToken().isEmpty());
}

// The HTTP status of the browser's request to `redirect` with `code` and `state`; 0 when
// nobody answered.
int followRedirect(const QUrl &redirect, const QString &code, const QString &state)
{
    QUrl callback(redirect);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("code"), code);
    query.addQueryItem(QStringLiteral("state"), state);
    callback.setQuery(query);
    QNetworkAccessManager browserNet;
    // Declared after browserNet and so destroyed before it. The other way round, browserNet would
    // delete the reply as its child and the unique_ptr would delete it again.
    std::unique_ptr<QNetworkReply> page(browserNet.get(QNetworkRequest(callback)));
    waitUntil([&] { return page->isFinished(); });
    // Without an HTTP answer the attribute is an invalid QVariant, and toInt() gives 0. A wait
    // that ran out therefore needs no handling of its own.
    return page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// True when some server listens on 127.0.0.1:`port`.
bool listenedOn(quint16 port)
{
    QTcpServer probe;
    // Binding fails while the port is held. A probe that succeeds closes when it goes out of
    // scope, so the port is free again afterwards.
    return !probe.listen(QHostAddress::LocalHost, port);
}

TEST_F(Auth0ManagerTest, LoopbackRedirectNamesTheAddressAndPortListenedOn)
{
    const auto [code, state] = loginAtProvider(true);
    const QUrl redirect(lastBrowserQuery().queryItemValue("redirect_uri", QUrl::FullyDecoded));
    // The literal address: "localhost" may be looked up as ::1, which another user may hold.
    EXPECT_EQ(redirect.scheme(), QStringLiteral("http"));
    EXPECT_EQ(redirect.host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(redirect.path(), QStringLiteral("/callback"));
    // When the default ports are all taken there is no receiver to follow the redirect to, so the
    // test is skipped instead of failed.
    if (!listenedOn(quint16(redirect.port())))
        GTEST_SKIP() << "no loopback port free";
    QSignalSpy success(manager.get(), &Auth0Manager::authorizationSuccess);

    // The browser follows the redirect as it is.
    EXPECT_EQ(followRedirect(redirect, code, state), 200);
    ASSERT_TRUE(waitUntil([&] { return success.count() == 1; }));
    // OAuth wants the token request to repeat the redirect address of the authorize request
    // exactly, here including the port.
    EXPECT_EQ(provider.requests().last().formFields().value("redirect_uri"), redirect.toString());
    EXPECT_TRUE(manager->isAccessTokenValid());
}

// Holds `count` consecutive loopback ports, as another user's program would; empty when no
// such run was found.
std::vector<std::unique_ptr<QTcpServer>> holdPortRun(int count)
{
    // The neighbours of a free port may be taken, so up to 50 starting ports are tried. The
    // servers of a failed attempt close when held goes out of scope.
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::vector<std::unique_ptr<QTcpServer>> held;
        held.push_back(std::make_unique<QTcpServer>());
        // Without a port number the system picks a free one. Starts above 60000 are passed over to
        // leave room for the run below 65535, the largest port.
        if (!held.back()->listen(QHostAddress::LocalHost) || held.back()->serverPort() > 60000)
            continue;
        const quint16 first = held.back()->serverPort();
        while (int(held.size()) < count) {
            auto next = std::make_unique<QTcpServer>();
            // The number of servers held is also the offset of the next port: with first 50000 and
            // two held, 50002 is tried.
            if (!next->listen(QHostAddress::LocalHost, quint16(first + held.size())))
                break;
            held.push_back(std::move(next));
        }
        if (int(held.size()) == count)
            return held;
    }
    return {};
}

TEST_F(Auth0ManagerTest, LoopbackLoginWithEveryPortTakenOpensNoBrowser)
{
    auto held = holdPortRun(6);
    ASSERT_EQ(held.size(), 6u) << "no run of free loopback ports";
    const quint16 first = held.front()->serverPort();
    // Just two ports are named, but the expectations below reach from first to first + 5, so all
    // six have to be held. With first 50000 the message must name 50000 and 50005.
    manager->setLoopbackPorts(first, quint16(first + 1));
    QSignalSpy failed(manager.get(), &Auth0Manager::authorizationFailed);

    manager->startLogin(true);
    // value(0) gives an empty address when the list is empty, so the failure text can be built
    // either way.
    EXPECT_TRUE(browser.urls.isEmpty()) << browser.urls.value(0).toString().toStdString();
    ASSERT_EQ(failed.count(), 1);
    const QString message = failed.first().first().toString();
    EXPECT_TRUE(message.contains(QString::number(first))) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::number(first + 5))) << message.toStdString();

    // One port freed: the redirect names that one, which the receiver listens on.
    const quint16 freed = quint16(first + 3);
    // Destroying the server closes its port; with first 50000, 50003 becomes free while its five
    // neighbours stay held.
    held[3].reset();
    manager->startLogin(true);
    ASSERT_EQ(browser.urls.size(), 1);
    const QUrl redirect(lastBrowserQuery().queryItemValue("redirect_uri", QUrl::FullyDecoded));
    EXPECT_EQ(redirect.port(), int(freed));
    EXPECT_TRUE(listenedOn(freed));
    // Still the one failure from before: the second login reported none.
    EXPECT_EQ(failed.count(), 1);
}

TEST_F(Auth0ManagerTest, ForgedLoopbackCallbackLeavesTheLoginPending)
{
    const auto [code, state] = loginAtProvider(true);
    const QUrl redirect(lastBrowserQuery().queryItemValue("redirect_uri", QUrl::FullyDecoded));
    if (!listenedOn(quint16(redirect.port())))
        GTEST_SKIP() << "no loopback port free";
    QSignalSpy success(manager.get(), &Auth0Manager::authorizationSuccess);
    QSignalSpy info(manager.get(), &Auth0Manager::sigUpdateUserInfo);

    // Another local process knows the port but not the state.
    EXPECT_EQ(followRedirect(redirect, QStringLiteral("forged"), QStringLiteral("guessed")), 400);
    // No "Logging in ..." was shown and no token request went out, so the forged code was dropped
    // before any exchange.
    EXPECT_EQ(info.count(), 0);
    EXPECT_TRUE(provider.requests().isEmpty());

    // The real redirect still reaches the receiver and signs in.
    EXPECT_EQ(followRedirect(redirect, code, state), 200);
    ASSERT_TRUE(waitUntil([&] { return success.count() == 1; }));
    EXPECT_TRUE(manager->isLoggedIn());
}

// A callback state that does not match the pending login. It is computed from the genuine state,
// which is drawn anew for each login, so that near misses can be built.
struct ForeignCallback
{
    // Becomes the last part of the test's name, where gtest allows only letters, digits and
    // underscores.
    const char *name;
    std::function<QString(const QString &state)> state;
};

class Auth0ManagerForeignCallbackTest : public Auth0ManagerTest,
                                        public ::testing::WithParamInterface<ForeignCallback>
{
};

TEST_P(Auth0ManagerForeignCallbackTest, IsRefusedAndTheLoginStaysPending)
{
    QSignalSpy success(manager.get(), &Auth0Manager::authorizationSuccess);
    QSignalSpy failed(manager.get(), &Auth0Manager::authorizationFailed);
    QSignalSpy info(manager.get(), &Auth0Manager::sigUpdateUserInfo);
    const auto [code, state] = loginAtProvider();

    // The code is genuine and only the state is foreign, so a refusal can have no other cause.
    manager->handleAuthorizationCode(code, GetParam().state(state));
    EXPECT_EQ(requestsInFlight(), 0);
    EXPECT_TRUE(provider.requests().isEmpty());
    EXPECT_EQ(success.count(), 0);
    // The refusal is silent: a failure signal here would let any foreign callback disturb the
    // login that is still waiting.
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(info.count(), 0);
    EXPECT_FALSE(manager->isLoggedIn());

    // The real callback still signs in.
    manager->handleAuthorizationCode(code, state);
    ASSERT_TRUE(waitUntil([&] { return success.count() == 1; }));
    EXPECT_TRUE(manager->isLoggedIn());
}

// Truncated is a prefix of the genuine state, and the genuine state is a prefix of Extended. A
// comparison by prefix in either direction would let one of them through.
INSTANTIATE_TEST_SUITE_P(
    States, Auth0ManagerForeignCallbackTest,
    ::testing::Values(
        ForeignCallback{"Missing", [](const QString &) { return QString(); }},
        ForeignCallback{"Other", [](const QString &) { return QStringLiteral("guessed"); }},
        ForeignCallback{"Truncated", [](const QString &s) { return s.left(s.size() - 1); }},
        ForeignCallback{"Extended", [](const QString &s) { return s + QLatin1Char('x'); }}),
    [](const ::testing::TestParamInfo<ForeignCallback> &param) { return param.param.name; });

TEST_F(Auth0ManagerTest, CallbackWithoutPendingLoginIsRefused)
{
    QSignalSpy info(manager.get(), &Auth0Manager::sigUpdateUserInfo);
    // An empty state has to be refused explicitly: if the manager's own state is empty while no
    // login is pending, plain equality would match.
    manager->handleAuthorizationCode(QStringLiteral("code-1"), QString());
    manager->handleAuthorizationCode(QStringLiteral("code-1"), QStringLiteral("any"));
    EXPECT_EQ(requestsInFlight(), 0);
    EXPECT_TRUE(provider.requests().isEmpty());
    EXPECT_EQ(info.count(), 0);
}

TEST_F(Auth0ManagerTest, CodeOfAnEarlierLoginFailsTheExchange)
{
    const auto first = loginAtProvider();
    manager->startLogin(false); // replaces verifier and state
    // The current state gets the callback past the manager's check, while the code still belongs
    // to the first challenge. The provider must then refuse it, as the verifier sent is the second
    // login's.
    const QString state = lastBrowserQuery().queryItemValue("state");
    QSignalSpy failed(manager.get(), &Auth0Manager::authorizationFailed);
    QSignalSpy info(manager.get(), &Auth0Manager::sigUpdateUserInfo);

    manager->handleAuthorizationCode(first.first, state);
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }));
    // Just the prefix is compared, since the rest tells the cause of the particular failure.
    EXPECT_TRUE(failed.first().at(0).toString().startsWith("Token exchange failed: "));
    // The last update counts, as "Logging in ..." may have come before it.
    EXPECT_EQ(info.last().at(0).toString(), kSignedOut);
    EXPECT_FALSE(manager->isLoggedIn());
}

// One way for a refresh to fail, with what has to remain of the login afterwards.
struct RefreshCase
{
    const char *name;
    FakeOAuthProvider::RefreshMode mode;
    // The provider is closed before the refresh, so mode plays no part in such a case.
    bool providerDown;
    // Checked after a restart, and so about the stored tokens.
    bool tokensKept;
    // Separate from tokensKept, because the signed-out text can be shown while the tokens stay, as
    // in ReplyWithoutRefreshToken.
    bool signedOutShown;
};

class Auth0ManagerRefreshTest : public Auth0ManagerTest,
                                public ::testing::WithParamInterface<RefreshCase>
{
};

TEST_P(Auth0ManagerRefreshTest, OnlyARejectedRefreshTokenSignsOut)
{
    const RefreshCase &c = GetParam();
    signIn();
    // Remembered now, because the fake replaces its own values when it issues new tokens.
    const QString access = provider.access;
    const QString refresh = provider.refresh;
    // Set after signIn(), so that the sign-in itself goes through undisturbed.
    provider.refreshMode = c.mode;
    if (c.providerDown)
        provider.close();

    QSignalSpy failed(manager.get(), &Auth0Manager::authorizationFailed);
    QSignalSpy info(manager.get(), &Auth0Manager::sigUpdateUserInfo);
    manager->refreshToken();
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }));

    const QString message = failed.first().at(0).toString();
    // A reply without a refresh token has a message of its own, compared in full; the other cases
    // share a prefix followed by the cause.
    if (c.mode == FakeOAuthProvider::RefreshMode::MissingRefresh)
        EXPECT_EQ(message, QStringLiteral("令牌响应缺失: no_refresh"));
    else
        EXPECT_TRUE(message.startsWith("Token refresh failed: ")) << message.toStdString();
    EXPECT_EQ(info.count(), c.signedOutShown ? 1 : 0);

    // The new manager can know the login only from the store, so the checks below are about what
    // was saved.
    restart();
    TokenStore store;
    if (c.tokensKept) {
        EXPECT_EQ(store.refreshToken(), refresh);
        EXPECT_EQ(store.validAccessToken(), access);
        EXPECT_TRUE(manager->isLoggedIn());
    } else {
        EXPECT_TRUE(store.refreshToken().isEmpty());
        EXPECT_FALSE(manager->isLoggedIn());
    }
}

// The three flags of a row are providerDown, tokensKept and signedOutShown. InvalidGrant is the
// one row that loses the tokens: an unreachable provider or a server error says nothing about
// whether the refresh token still holds.
INSTANTIATE_TEST_SUITE_P(
    Failures, Auth0ManagerRefreshTest,
    ::testing::Values(
        RefreshCase{"ProviderUnreachable", FakeOAuthProvider::RefreshMode::Issue, true, true,
                    false},
        RefreshCase{"ServerError", FakeOAuthProvider::RefreshMode::ServerError, false, true,
                    false},
        RefreshCase{"InvalidGrant", FakeOAuthProvider::RefreshMode::InvalidGrant, false, false,
                    true},
        RefreshCase{"ReplyWithoutRefreshToken", FakeOAuthProvider::RefreshMode::MissingRefresh,
                    false, true, true}),
    [](const ::testing::TestParamInfo<RefreshCase> &param) { return param.param.name; });

TEST_F(Auth0ManagerTest, RefreshReplacesTokensAndSendsTheStoredOne)
{
    signIn();
    // The fake issues a new refresh token with the answer, so the one that must be sent is kept
    // here for the comparison.
    const QString oldRefresh = provider.refresh;
    QSignalSpy refreshed(manager.get(), &Auth0Manager::tokenRefreshed);
    manager->refreshToken();
    ASSERT_TRUE(waitUntil([&] { return refreshed.count() == 1; }));
    const auto form = provider.requests().last().formFields();
    EXPECT_EQ(form.value("grant_type"), "refresh_token");
    // The fake decodes '+' as a space, so this also checks the escaping.
    EXPECT_EQ(form.value("refresh_token"), oldRefresh);
    EXPECT_EQ(form.value("resource"), kAudience);
    EXPECT_EQ(manager->accessToken(), provider.access);
    EXPECT_NE(provider.refresh, oldRefresh);
}

TEST_F(Auth0ManagerTest, StaleAccessTokenIsRefreshedOnceForTwoCalls)
{
    // No lifetime: the stored expiry lies in the past at once.
    TokenStore().saveTokens(QStringLiteral("old-access"), QString(), QStringLiteral("r1"), 0);
    // The stored token was not issued by the fake, so the fake is told to expect it.
    provider.refresh = QStringLiteral("r1");
    // An expired access token does not end the login; isLoggedIn() and isAccessTokenValid() answer
    // different questions.
    EXPECT_TRUE(manager->isLoggedIn());
    EXPECT_FALSE(manager->isAccessTokenValid());

    QSignalSpy refreshed(manager.get(), &Auth0Manager::tokenRefreshed);
    // The second call comes before the first has its answer, and must notice the request under way
    // instead of sending another.
    manager->refreshTokenIfNeeded();
    manager->refreshTokenIfNeeded();
    EXPECT_EQ(requestsInFlight(), 1);
    ASSERT_TRUE(waitUntil([&] { return refreshed.count() == 1; }));
    EXPECT_EQ(requestsInFlight(), 0);
    EXPECT_EQ(provider.requests().size(), 1);
    EXPECT_TRUE(manager->isAccessTokenValid());

    // Fresh now: nothing is sent.
    manager->refreshTokenIfNeeded();
    EXPECT_EQ(requestsInFlight(), 0);
    EXPECT_EQ(provider.requests().size(), 1);
}

TEST_F(Auth0ManagerTest, ManagerGoneMidRefreshDoesNotHoldBackTheNextOne)
{
    TokenStore().saveTokens(QStringLiteral("old-access"), QString(), QStringLiteral("r1"), 0);
    provider.refresh = QStringLiteral("r1");
    manager->refreshTokenIfNeeded();
    ASSERT_EQ(requestsInFlight(), 1);

    // Gone before the answer, as a test's manager or a page's may be.
    restart();
    // The mark of a refresh under way must end with its manager. Kept in state shared between
    // managers, it would never be cleared here, and this call would send nothing.
    manager->refreshTokenIfNeeded();
    // Only replies that are children of the new manager are counted, so the 1 is its own request.
    EXPECT_EQ(requestsInFlight(), 1);
}

TEST_F(Auth0ManagerTest, RefreshWithoutRefreshTokenAsksForLogin)
{
    QSignalSpy failed(manager.get(), &Auth0Manager::authorizationFailed);
    manager->refreshTokenIfNeeded();
    manager->refreshToken();
    // Nothing is stored in this test, so both calls fail at once and no waiting is needed. Each
    // has its own message, in the order of the calls.
    ASSERT_EQ(failed.count(), 2);
    EXPECT_EQ(failed.at(0).at(0).toString(), "Session expired. Please login again.");
    EXPECT_EQ(failed.at(1).at(0).toString(), "No refresh token available");
    EXPECT_TRUE(provider.requests().isEmpty());
}

TEST_F(Auth0ManagerTest, LogoutOpensEndSessionAndKeepsTokens)
{
    manager->logout();
    ASSERT_EQ(browser.urls.size(), 1);
    // With no ID token stored, the hint is left out of the address instead of being sent empty.
    EXPECT_FALSE(QUrlQuery(browser.urls.last()).hasQueryItem("id_token_hint"));

    signIn();
    manager->logout();
    // The third address by now, after the first logout and the authorize page of signIn().
    const QUrl url = browser.urls.last();
    EXPECT_EQ(url.toString(QUrl::RemoveQuery), provider.baseUrl() + "/oauth2/end-session");
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue("client_id"), "fenrik-studio");
    EXPECT_EQ(query.queryItemValue("post_logout_redirect_uri", QUrl::FullyDecoded),
              "fenrik-studio://logout");
    EXPECT_EQ(query.queryItemValue("id_token_hint", QUrl::FullyDecoded), provider.id);
    // logout() opens the provider's page and leaves the stored tokens alone; sltLogoutUaserInfo()
    // is the call that removes them.
    EXPECT_TRUE(manager->isLoggedIn());
}

TEST_F(Auth0ManagerTest, UserInfoOfTheProviderAddressNeverReachesTheLog)
{
    QUrl base(provider.baseUrl());
    base.setUserName(QStringLiteral("operator"));
    base.setPassword(QStringLiteral("Pr0vPass"));
    {
        QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
        // toString() keeps the user name and password in the address, unlike toDisplayString().
        // The settings object then goes out of scope and writes the value before the restart.
        settings.setValue(QStringLiteral("Account/IdentityProvider"), base.toString());
    }
    restart();
    fenrik::test::LogCapture logs({QStringLiteral("fenrik.*")});
    manager->startLogin(false);
    manager->logout();
    ASSERT_EQ(browser.urls.size(), 2);

    const QString all = logs.text();
    // Both addresses must be in the log in the first place, or the absence of the user info below
    // would prove nothing.
    EXPECT_TRUE(all.contains(QStringLiteral("/oauth2/authorize"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("/oauth2/end-session"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("Pr0vPass"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("operator"))) << all.toStdString();
}

TEST_F(Auth0ManagerTest, TokensNeverReachTheLog)
{
    // Every message, with the debug lines of the program's categories.
    fenrik::test::LogCapture logs({QStringLiteral("fenrik.*")});
    signIn();
    // Taken before the refresh, which replaces the values; the new ones are added after it, so
    // both sets are searched for.
    QStringList tokens{provider.access, provider.refresh, provider.id};
    QSignalSpy refreshed(manager.get(), &Auth0Manager::tokenRefreshed);
    manager->refreshToken();
    ASSERT_TRUE(waitUntil([&] { return refreshed.count() == 1; }));
    tokens << provider.access << provider.refresh << provider.id;
    manager->logout();

    const QString all = logs.text();
    // Shows that the capture holds the debug line of the exchange, so the search below covers the
    // code that handles the tokens.
    EXPECT_TRUE(all.contains("onTokenExchangeFinished==="));
    for (const QString &token : tokens)
        EXPECT_FALSE(all.contains(token)) << token.toStdString();
}

} // namespace
