/*
 * Drives the home page's sign-in button and its first-show prompts, and checks what reaches the
 * browser, the token endpoint and the user. Stored user, tokens and network state are mostly set
 * before makePage(), because construction already decides the button text and whether the stored
 * user is kept. Opened links collect in browser.urls, token requests in provider.requests(), and
 * message boxes go to a ModalAnswerer. The first show counts once across pages, so loops call
 * resetFirstShow() in each round.
 */
#include "fakes/BrowserCatcher.h"
#include "fakes/FakeOAuthProvider.h"
#include "home/HomeTestSupport.h"

#include <app/internal/HomeWidget.h>
#include <sync/ApiClient.h>

#include <gtest/gtest.h>

#include <QPushButton>
#include <QUrlQuery>

using namespace fenrik::test;
using State = HomeWidget::NetworkState;

namespace {

const QString kOffline =
    QStringLiteral("Currently not connected to the Internet, please check your network settings.");
const QString kNotActivated = QStringLiteral("Network configuration is not activated.");
const QString kLoginPrompt = QStringLiteral(
    "No user is logged in. Clicking \"Ok\" will initiate a login request, while clicking "
    "\"Cancel\" will cancel the login request.");

class HomeSignInTest : public HomeFixture
{
protected:
    // The provider has to be started first, as its port is part of the address written to the
    // settings. Tests call this before makePage().
    void useProvider()
    {
        ASSERT_TRUE(provider.start());
        QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Account/IdentityProvider"), provider.baseUrl() + "/");
        settings.sync();
    }
    static QPushButton *loginButton(const HomeWidget &page)
    {
        return page.findChild<QPushButton *>(QStringLiteral("btnTxtLoginOrRegister"));
    }
    // Finds the clients by parentage, so a login in progress shows as a child of the page and a
    // deleted client drops out of the list.
    static QList<ApiClient *> clients(const HomeWidget &page)
    {
        return page.findChildren<ApiClient *>();
    }
    // Keeps the paths only, so the tests can filter by endpoint whatever the query holds.
    QStringList browserPaths() const
    {
        QStringList paths;
        for (const QUrl &url : browser.urls)
            paths << url.path();
        return paths;
    }

    BrowserCatcher browser{{QStringLiteral("http"), QStringLiteral("https")}};
    FakeOAuthProvider provider;
};

TEST_F(HomeSignInTest, SignedOutClickOpensTheLoginPageAndTheAnswerNamesTheButton)
{
    const auto page = makePage();
    loginButton(*page)->click();

    ASSERT_EQ(browser.urls.size(), 1);
    const QUrl url = browser.urls.first();
    EXPECT_TRUE(url.path().endsWith("/oauth2/authorize")) << url.toString().toStdString();
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue("response_type"), "code");
    // Fully decoded, because the default form may leave the %3A and %2F of the address encoded.
    EXPECT_EQ(query.queryItemValue("redirect_uri", QUrl::FullyDecoded),
              "fenrik-studio://callback");
    EXPECT_FALSE(query.queryItemValue("state").isEmpty());

    const QList<ApiClient *> waiting = clients(*page);
    ASSERT_EQ(waiting.size(), 1);
    QPointer<ApiClient> client = waiting.first();
    // Emitted by hand in place of a finished login. The angle brackets in the name check that the
    // button takes it as it is.
    emit client->sigGetUserInfo(QStringLiteral("Alice <Admin>"), QStringLiteral("u-1"));
    EXPECT_EQ(loginButton(*page)->text(), "Alice <Admin>");
    // Deferred deletions need an event loop to return to; sending them explicitly makes the client
    // go away within the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(client.isNull());
}

// Until an answer arrives the button keeps its sign-in text, so a second click starts a second,
// independent login.
TEST_F(HomeSignInTest, EveryClickBeforeTheSignInGetsItsOwnClient)
{
    const auto page = makePage();
    loginButton(*page)->click();
    loginButton(*page)->click();
    EXPECT_EQ(clients(*page).size(), 2);
    EXPECT_EQ(browser.urls.size(), 2);
}

// Being offline at construction leaves the sign-in text on the button although tokens are stored.
// With the network back, the click finds the stale token and refreshes it instead of opening the
// login page.
TEST_F(HomeSignInTest, StaleAccessTokenIsRefreshedBeforeAsking)
{
    useProvider();
    signIn(0);
    setNetwork(State::Offline); // keeps the button at "Login/Register"
    const auto page = makePage();
    ASSERT_EQ(loginButton(*page)->text(), kHomeSignedOut);
    setNetwork(State::Usable);

    loginButton(*page)->click();
    EXPECT_TRUE(browser.urls.isEmpty());
    // The request arrives through the event loop, some time after click() has returned.
    ASSERT_TRUE(waitUntil([&] { return !provider.requests().isEmpty(); }));
    EXPECT_EQ(provider.requests().first().formFields().value("grant_type"), "refresh_token");
    EXPECT_EQ(clients(*page).size(), 1);
}

// The click goes by the button's text: anything but the sign-in text means sign out. Hence the
// progress text leads to a second end-session page, and neither click creates a client.
TEST_F(HomeSignInTest, ShownNameOrAnyOtherTextSignsOut)
{
    storeUser(QStringLiteral("Alice"));
    signIn();
    const auto page = makePage();
    ASSERT_EQ(loginButton(*page)->text(), "Alice");

    loginButton(*page)->click();
    ASSERT_EQ(browser.urls.size(), 1);
    EXPECT_TRUE(browser.urls.last().path().endsWith("/oauth2/end-session"));

    // The account manager's progress text is not the sign-in text either.
    emit account()->sigUpdateUserInfo(QStringLiteral("Logging in ..."));
    loginButton(*page)->click();
    EXPECT_EQ(browserPaths().filter("/oauth2/end-session").size(), 2);
    EXPECT_TRUE(clients(*page).isEmpty());
}

// The stored user is dropped in just one of these cases: the network is usable and nobody is
// signed in. Without a usable network the button shows the sign-in text, but the keys stay.
TEST_F(HomeSignInTest, StoredNameAtConstruction)
{
    struct Case
    {
        State network;
        bool signedIn;
        QString button;
        bool keysKept;
    };
    const Case cases[] = {{State::Usable, true, QStringLiteral("Alice"), true},
                          {State::Usable, false, kHomeSignedOut, false},
                          {State::Offline, true, kHomeSignedOut, true},
                          {State::NotActivated, false, kHomeSignedOut, true}};
    for (const Case &c : cases) {
        // Tokens from an earlier round would otherwise still count as a session in the signed-out
        // cases.
        TokenStore().clearTokens();
        storeUser(QStringLiteral("Alice"));
        if (c.signedIn)
            signIn();
        setNetwork(c.network);
        const auto page = makePage();
        EXPECT_EQ(loginButton(*page)->text(), c.button) << int(c.network) << c.signedIn;
        // The stored user takes four keys, which are kept or removed together.
        EXPECT_EQ(storedUserKeys().size(), c.keysKept ? 4 : 0) << int(c.network) << c.signedIn;
    }
}

TEST_F(HomeSignInTest, SignedOutNameRemovesTheStoredUser)
{
    storeUser(QStringLiteral("Alice"));
    // With a usable network and no session, construction would already have removed the stored
    // user, leaving nothing for the last step to show.
    setNetwork(State::Offline);
    const auto page = makePage();

    emit account()->sigUpdateUserInfo(QStringLiteral("Bob"), QStringLiteral("u-2"));
    EXPECT_EQ(loginButton(*page)->text(), "Bob");
    EXPECT_EQ(storedUserKeys().size(), 4);

    // The sign-in text passed as a name acts as a sign-out: it resets the button and removes the
    // stored keys.
    page->sltUpdateUserInfo(kHomeSignedOut);
    EXPECT_EQ(loginButton(*page)->text(), kHomeSignedOut);
    EXPECT_TRUE(storedUserKeys().isEmpty());
}

TEST_F(HomeSignInTest, UnusableNetworkWarnsOnClickAndOnFirstShow)
{
    struct Case
    {
        State network;
        bool onShow;
        QString text;
    };
    const Case cases[] = {{State::Offline, false, kOffline},
                          {State::NotActivated, false, kNotActivated},
                          {State::Offline, true, kOffline},
                          {State::NotActivated, true, kNotActivated}};
    for (const Case &c : cases) {
        HomeWidget::resetFirstShow();
        storeUser(QStringLiteral("Alice"));
        setNetwork(c.network);
        const auto page = makePage();
        // Made before the click or show, since a modal box can hold up the call that opens it
        // until someone answers.
        ModalAnswerer answer(QMessageBox::Ok);
        if (c.onShow)
            page->show();
        else
            loginButton(*page)->click();
        // The warning need not be up when the call returns, so the test waits for it.
        ASSERT_TRUE(waitUntil([&] { return answer.answered(); })) << c.onShow;
        EXPECT_EQ(answer.title, "Network Error");
        EXPECT_EQ(answer.text, c.text);
        EXPECT_EQ(answer.boxesSeen, 1);
        EXPECT_TRUE(browser.urls.isEmpty());
        EXPECT_TRUE(clients(*page).isEmpty());
    }
}

// Ok leads to one authorize page, Cancel to none. The stored name matters here, as a first show
// without one asks nothing.
TEST_F(HomeSignInTest, FirstShowPromptsForLoginWhenNobodyIsSignedIn)
{
    struct Case
    {
        int answer;
        int logins;
    };
    for (const Case &c : {Case{QMessageBox::Ok, 1}, Case{QMessageBox::Cancel, 0}}) {
        HomeWidget::resetFirstShow();
        browser.urls.clear();
        storeUser(QStringLiteral("Alice"));
        // Offline at construction keeps the stale name for the first show.
        setNetwork(State::Offline);
        const auto page = makePage();
        // Usable again before the show; otherwise the network warning would come up instead of the
        // login prompt.
        setNetwork(State::Usable);
        ModalAnswerer answer(c.answer);
        page->show();
        // Checked without waiting: the prompt has to be answered by the time show() returns.
        ASSERT_TRUE(answer.answered());
        EXPECT_EQ(answer.title, "Tips");
        EXPECT_EQ(answer.text, kLoginPrompt);
        EXPECT_EQ(browserPaths().filter("/oauth2/authorize").size(), c.logins) << c.answer;
        // The first show of a second page asks nothing.
        const auto second = makePage();
        second->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(answer.boxesSeen, 1);
    }
}

// Two separate reasons for silence: no stored name at all, then a stored name with a live session.
// The inner block ends the first page and its answerer before the second case starts.
TEST_F(HomeSignInTest, FirstShowAsksNothingWithoutStoredNameOrWithLiveSession)
{
    {
        const auto page = makePage();
        ModalAnswerer answer(QMessageBox::Ok);
        page->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(answer.boxesSeen, 0);
    }
    HomeWidget::resetFirstShow();
    storeUser(QStringLiteral("Alice"));
    signIn();
    const auto page = makePage();
    ModalAnswerer answer(QMessageBox::Ok);
    page->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(answer.boxesSeen, 0);
    EXPECT_TRUE(browser.urls.isEmpty());
}

// A stale access token still counts as signed in, so the name is on the button. The show refreshes
// the token quietly, with neither a message box nor a browser page.
TEST_F(HomeSignInTest, FirstShowRefreshesAStaleAccessToken)
{
    useProvider();
    storeUser(QStringLiteral("Alice"));
    signIn(0);
    const auto page = makePage();
    ASSERT_EQ(loginButton(*page)->text(), "Alice");
    ModalAnswerer answer(QMessageBox::Ok);
    page->show();
    ASSERT_TRUE(waitUntil([&] { return !provider.requests().isEmpty(); }));
    EXPECT_EQ(provider.requests().first().formFields().value("grant_type"), "refresh_token");
    EXPECT_EQ(answer.boxesSeen, 0);
    EXPECT_TRUE(browser.urls.isEmpty());
}

} // namespace
