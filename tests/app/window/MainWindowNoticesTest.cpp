/*
 * Drives a real main window, and the About form on its own, through update notices, firmware
 * notices, link clicks, the message drawer, the bridge port message and the library exchange.
 * Tests call the window's slots or emit its signals, then read the outcome from child widgets,
 * caught browser URLs, the message boxes a driver has seen, or the requests a fake service has
 * recorded. The library fixtures point the configured service URL at that fake service and store
 * tokens before any exchange begins. Settings folder, protected-data backend, network probe,
 * language and bridge port are shared by the process, so fixtures and tests set them at the start
 * and put them back at the end.
 */
#include "WindowTestSupport.h"

#include "../../sync/FakeSyncService.h"
#include "fakes/BrowserCatcher.h"

#include <account/Auth0Manager.h>
#include <account/TokenStore.h>
#include <bridge/LocalModelController.h>
#include <app/internal/AboutWidget.h>
#include <app/internal/HomeWidget.h>
#include <i18n/Translator.h>
#include <library/DatabaseControl.h>
#include <library/LibraryDatabase.h>
#include <libraryui/CutterLibWgt.h>
#include <platform/ProtectedData.h>
#include <project/LibraryLists.h>
#include <sync/ApiClient.h>
#include <widgets/MessageDrawerBox.h>
#include <widgets/ToastNotification.h>

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTimer>
#include <QStackedWidget>
#include <QThread>

namespace fenrik::test {
namespace {

// Points the version lookup at the test's own folder, which holds no setting.ini until a test
// calls writeRunningVersion. A test that skips that call therefore runs with an unknown running
// version.
class MainWindowNoticesTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        AboutWidget::setSettingFolder(files.path());
    }
    void TearDown() override
    {
        // The folder is a static setting that outlives the fixture, so it is cleared here before
        // the base teardown; otherwise the next test would look in this test's folder.
        AboutWidget::setSettingFolder(QString());
        WindowTest::TearDown();
    }

    void writeRunningVersion(const QString &version)
    {
        // QSettings writes its changes to disk at the latest in its destructor, so the version is
        // in the file when this method returns.
        QSettings setting(files.filePath("setting.ini"), QSettings::IniFormat);
        setting.setValue("Version/version", version);
    }

    // The search goes through all descendants of the window on each call, so the list reflects the
    // toasts alive at that moment. Deleting a toast takes it out of its parent at once, which lets
    // tests clear the list with qDeleteAll and count from zero.
    QList<ToastNotification *> toasts() const
    {
        return window->findChildren<ToastNotification *>();
    }

    // Whether a toast shows a link to `url`.
    static bool showsLink(ToastNotification *toast, const QString &url)
    {
        // The URL is matched as a substring because a label's text may carry markup or other words
        // around the link.
        for (QLabel *label : toast->findChildren<QLabel *>()) {
            if (label->text().contains(url))
                return true;
        }
        return false;
    }
};

TEST_F(MainWindowNoticesTest, UpdateNoticeOnlyForANewerVersionWithAnHttpsLink)
{
    struct Case
    {
        const char *version;
        const char *url;
        bool notice;
    };
    // With 1.9.2 running, versions compare number by number: 1.9.10 wins because 10 > 2, 1.8.99
    // loses at 8 < 9, and 1.9.02 is equal because 02 reads as 2. The 2.0 rows are all newer, so
    // only their link can be what holds the notice back.
    const Case cases[] = {
        {"1.10.0", "https://downloads.example.com/fenrik", true},
        {"1.9.3", "https://downloads.example.com/fenrik", true},
        // Newer, though it sorts before the running version as text.
        {"1.9.10", "https://downloads.example.com/fenrik", true},
        {"1.9.1", "https://downloads.example.com/fenrik", false},
        {"1.8.99", "https://downloads.example.com/fenrik", false},
        {"1.9.2", "https://downloads.example.com/fenrik", false},
        {"1.9.02", "https://downloads.example.com/fenrik", false},
        {"", "https://downloads.example.com/fenrik", false},
        {"2.0", "http://downloads.example.com/fenrik", false},
        {"2.0", "file:///tmp/setup.exe", false},
        {"2.0", "", false},
    };
    writeRunningVersion("1.9.2");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.url);
        // Toasts from the previous row are deleted immediately, not with deleteLater, so the count
        // below belongs to this row alone.
        qDeleteAll(toasts());
        window->onUpdateReply(QJsonObject{{"Version", c.version}, {"URL", c.url}});
        // This has to be an ASSERT: the next check calls first(), which is not allowed on an empty
        // list.
        ASSERT_EQ(toasts().size(), c.notice ? 1 : 0);
        if (c.notice) {
            EXPECT_TRUE(showsLink(toasts().first(), QLatin1String(c.url)));
        }
    }
}

TEST_F(MainWindowNoticesTest, WithoutSettingIniAnyNewVersionIsOffered)
{
    // No setting.ini exists here, so even a version as low as 0.0.1 counts as newer than the
    // unknown running one.
    window->onUpdateReply(
        QJsonObject{{"Version", "0.0.1"}, {"URL", "https://downloads.example.com/f"}});
    EXPECT_EQ(toasts().size(), 1);
    // An empty reply version offers nothing, even when the running one is unknown.
    qDeleteAll(toasts());
    window->onUpdateReply(QJsonObject{{"Version", ""}, {"URL", "https://downloads.example.com/f"}});
    EXPECT_TRUE(toasts().isEmpty());
}

TEST_F(MainWindowNoticesTest, PendingUpdateNoticeWaitsForTheFirstShowAndKeepsTheLastLink)
{
    // Both calls come while the window is still hidden. The second link replaces the first, so
    // showing the window yields one toast, not two.
    window->updateTipsNewVersionSoftWare("https://downloads.example.com/first");
    window->updateTipsNewVersionSoftWare("https://downloads.example.com/second");
    EXPECT_TRUE(toasts().isEmpty());
    window->show();
    ASSERT_EQ(toasts().size(), 1);
    EXPECT_TRUE(showsLink(toasts().first(), "https://downloads.example.com/second"));
    // A second show must not bring the notice back: the pending link is used up by the first one,
    // and the count stays at 1.
    window->hide();
    window->show();
    EXPECT_EQ(toasts().size(), 1);
}

TEST_F(MainWindowNoticesTest, PendingUpdateNoticeRefusesPlainHttp)
{
    // The window is shown first so that an empty toast list means the link was refused, not that
    // the notice is still waiting for a show.
    window->show();
    window->updateTipsNewVersionSoftWare("http://downloads.example.com/setup");
    EXPECT_TRUE(toasts().isEmpty());
}

TEST_F(MainWindowNoticesTest, FirmwareLinkOpensTheControlPage)
{
    window->__sltControlFirmwareUpdate();
    ASSERT_EQ(toasts().size(), 1);
    EXPECT_TRUE(showsLink(toasts().first(), "firmware://update"));

    // https is caught along with firmware so that the check on browser.urls also notices a
    // firmware link turned into a web page.
    BrowserCatcher browser({"firmware", "https"});
    // Emitting the toast's signal takes the same route as a user's click on the link, including
    // the connection the window made to it.
    emit toasts().first()->linkClicked("firmware://update");
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QStackedWidget>("stackedWidget")->currentWidget()->objectName(),
              "widgetControl");
    EXPECT_TRUE(child<QPushButton>("btnControl")->isChecked());
    EXPECT_TRUE(browser.urls.isEmpty());
}

TEST_F(MainWindowNoticesTest, OnlyHttpsLinksReachTheBrowser)
{
    // All four schemes are caught, so a link wrongly passed on would show up in browser.urls and
    // raise the count above 1.
    BrowserCatcher browser({"https", "http", "ftp", "file"});
    for (const char *link : {"https://www.example.com/notes", "http://www.example.com/x",
                             "ftp://example.com/x", "file:///etc/passwd"})
        window->onNoticeLinkClicked(QLatin1String(link));
    ASSERT_EQ(browser.urls.size(), 1);
    EXPECT_EQ(browser.urls.first(), QUrl("https://www.example.com/notes"));
    // The refused links must not change the page either; the window is still on its start page.
    EXPECT_EQ(child<QStackedWidget>("stackedWidget")->currentWidget()->objectName(),
              "widgetHome");
}

TEST_F(MainWindowNoticesTest, DrawerEndsAtTheButtonOrTheScreensRightEdge)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The fixed width makes the second position below overhang: a 700 pixel window at right - 300
    // has its last column at right + 399.
    window->resize(700, 400);
    window->show();
    auto *drawer = window->findChild<MessageDrawerBox *>();
    ASSERT_TRUE(drawer);
    QPushButton *message = child<QPushButton>("btnMessage");

    struct Case
    {
        int windowX;
        bool pushedLeft;
    };
    // The message button sits near the window's right edge; a window hanging past the screen's
    // right edge takes it beyond the available area.
    const Case cases[] = {{available.left() + 20, false}, {available.right() - 300, true}};
    // Both positions run in one window, so the drawer has to be placed anew on each opening and
    // cannot keep its earlier place.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.windowX);
        window->move(c.windowX, available.top() + 10);
        QCoreApplication::processEvents();
        // Each round begins with a closed drawer, so the visibility check after the click proves
        // that this click opened it.
        drawer->hide();
        message->click();
        ASSERT_TRUE(drawer->isVisible());
        // A y equal to the button's height is the first row below the button, which is where the
        // drawer's top belongs when there is room.
        const QPoint buttonBottomLeft = message->mapToGlobal(QPoint(0, message->height()));
        const int buttonRight = buttonBottomLeft.x() + message->width();
        if (c.pushedLeft)
            EXPECT_EQ(drawer->x(), available.right() - drawer->width());
        else
            EXPECT_EQ(drawer->x(), buttonRight - drawer->width());
        // The button's lower edge is first raised to the top of the available area, then limited
        // so that the drawer fits above the bottom. With bottom at 1079 and a drawer 400 high, y
        // is at most 679. If both limits conflict, the bottom one wins.
        EXPECT_EQ(drawer->y(), std::min(available.bottom() - drawer->height(),
                                        std::max(available.top(), buttonBottomLeft.y())));
    }
}

TEST_F(MainWindowNoticesTest, NoticesAlsoGoToTheDrawer)
{
    auto *drawer = window->findChild<MessageDrawerBox *>();
    ASSERT_TRUE(drawer);
    // The height is taken before any notice and compared only as greater, so the test does not
    // depend on the size of an entry.
    const int before = drawer->height();
    window->__sltControlFirmwareUpdate();
    window->__sltControlFirmwareUpdate();
    // One entry per notice: the box grows with its entries.
    EXPECT_GT(drawer->height(), before);
}

TEST_F(MainWindowNoticesTest, CustomerSyncWithoutAUserDoesNothing)
{
    // The driver is given no answers and serves only as a recorder: an empty list proves that no
    // message box came up.
    ModalDriver driver;
    window->sltSyncCustomerDataBase();
    EXPECT_TRUE(driver.seen.isEmpty());
}

// Another program holds the bridge's port: the page's model would go there, so the user is
// told in the window, in their language, which port is held.
TEST_F(MainWindowNoticesTest, BridgePortHeldElsewhereIsShownInTheWindow)
{
    // The bridge is one instance for the whole process, so its port is remembered below and set
    // back at the end of the test.
    LocalModelController *bridge = LocalModelController::instance();
    QTcpServer occupant;
    // Port 0 lets the system pick a free port. The occupant keeps it for the whole test, so the
    // bridge cannot listen there in either round.
    ASSERT_TRUE(occupant.listen(QHostAddress::LocalHost, 0));
    const quint16 held = occupant.serverPort();
    const quint16 portBefore = bridge->servicePort();
    bridge->setServicePort(held);

    Translator translator(QCoreApplication::applicationDirPath());
    struct Shown
    {
        int language;
        const char *title;
        const char *picture;
    };
    const Shown languages[] = {{0, "Model bridge", "window_bridge_unavailable"},
                               {1, "\u6a21\u578b\u6865\u63a5", "window_bridge_unavailable_zh_CN"}};
    for (const Shown &shown : languages) {
        SCOPED_TRACE(shown.language);
        translator.setLanguage(shown.language);
        // The driver answers the box, so the window's watch for unexpected boxes keeps out.
        ModalDriver driver({ModalDriver::kClose});
        driver.shotPrefix = QLatin1String(shown.picture);
        // Request and token carry the language number, so the second round is a new request and
        // not a repeat of the first.
        bridge->startUpload(1, QStringLiteral("req-held-%1").arg(shown.language),
                            QStringLiteral("token-held-%1").arg(shown.language), QString());
        ASSERT_TRUE(waitUntil([&] { return !driver.seen.isEmpty(); }));
        // The driver records a box as title|text. The title is field 0; the text is everything
        // from field 1 on, so a further bar inside the text is kept.
        const QString title = driver.seen.first().section(QLatin1Char('|'), 0, 0);
        const QString text = driver.seen.first().section(QLatin1Char('|'), 1);
        EXPECT_EQ(title, QString::fromUtf8(shown.title));
        EXPECT_TRUE(text.contains(QString::number(held))) << text.toStdString();
        // Stopping ends this round's attempt, so the next language starts from a stopped service
        // and has to report the held port again.
        bridge->stopService();
    }
    translator.setLanguage(0);
    bridge->setServicePort(portBefore);
}

// A sync client handed to the window, answered by the fake service, on the window's thread.
class MainWindowLibrarySyncTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The file backend is chosen before any token is saved, so saving and reading use the same
        // store and do not depend on a system key service.
        ProtectedData::setBackend(ProtectedData::Backend::File);
        ASSERT_TRUE(service.start());
        {
            // The inner scope destroys the QSettings object, and so writes the URL out, before the
            // account manager and client are created.
            QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("Account/SyncServiceUrl"), service.baseUrl());
        }
        // Connections left by an earlier test still point at its folder.
        dropConnections();
        DatabaseControl(kSideConnection).createOfficialTables();
        // The dialog exists before the update, so only a reload can show new groups.
        CutterLibWgt::instance()->reloadGroups();
        window->reloadLibraryLists();

        // Tokens are stored before the account manager exists, so it finds a signed-in user
        // whenever it reads them.
        TokenStore().saveTokens(QStringLiteral("access"), QStringLiteral("id"),
                                QStringLiteral("refresh"), 3600);
        account = std::make_unique<Auth0Manager>();
        // The window is the client's Qt parent, while the fixture keeps only a QPointer. That
        // pointer turns null when the client is deleted, which the tests use to see whether the
        // sync has ended.
        client = new ApiClient(window);
        client->setAccountManager(account.get());
        window->setSyncThread(nullptr, client);
    }

    void TearDown() override
    {
        WindowTest::TearDown();
        // The client was given a raw pointer to this account, so the account is released only
        // after the base class has taken the window down.
        account.reset();
        dropConnections();
        ProtectedData::setBackend(ProtectedData::Backend::Automatic);
    }

    void dropConnections()
    {
        // One connection name contains the current thread's address in hexadecimal: a thread at
        // 0x7f10 gives SyncThreadDB_7f10. The name is rebuilt here because the address differs
        // between runs.
        const auto thread = reinterpret_cast<quintptr>(QThread::currentThread());
        const QStringList names{QStringLiteral("SyncThreadDB_") + QString::number(thread, 16),
                                QStringLiteral("MainWidgetUI"),
                                QLatin1String(QSqlDatabase::defaultConnection), kSideConnection};
        for (const QString &name : names) {
            if (QSqlDatabase::contains(name))
                QSqlDatabase::removeDatabase(name);
        }
    }

    ::testing::AssertionResult exec(const char *sql)
    {
        // Runs SQL on a connection of the test's own, past the window's lists and dialog. They
        // learn of the change only by reading the database again. On failure the result carries
        // the database's error text, which ASSERT_TRUE prints.
        QSqlDatabase db = LibraryDatabase::connection(kSideConnection);
        if (!LibraryDatabase::open(db))
            return ::testing::AssertionFailure() << db.lastError().text().toStdString();
        QSqlQuery query(db);
        if (!query.exec(QLatin1String(sql)))
            return ::testing::AssertionFailure()
                   << sql << ": " << query.lastError().text().toStdString();
        return ::testing::AssertionSuccess();
    }

    // Official answer with one material and one tool group, plus `extra` tables.
    void answerOfficial(const QJsonObject &extra = {})
    {
        QJsonObject data{
            {"t_MaterialList",
             QJsonArray{QJsonObject{{"materialID", "m1"}, {"materialSubcategoryName", "Oak"}}}},
            {"t_FenrikCutterGroup",
             QJsonArray{QJsonObject{
                 {"cutterGroupid", "og1"}, {"name", "Flat"}, {"parentId", ""}}}}};
        // Tables in extra are added to the two standard ones; one with the same name replaces the
        // standard table.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            data.insert(it.key(), it.value());
        const QJsonObject answer{{"has_updates", true},
                                 {"data", data},
                                 {"metadata", QJsonObject{{"version", "7"}}}};
        // The answer is captured by value because the handler runs when a request arrives, after
        // this method has returned. It stays in place, so repeated requests get the same data.
        service.answerWith(
            [answer](const HttpRequest &) { return SyncResponse{200, envelope(200, answer)}; });
    }

    static bool listsHaveMaterial(const QString &id)
    {
        for (const MaterialObject &material : LibraryLists::instance().materials)
            if (material.materialId == id)
                return true;
        return false;
    }

    static QStringList officialGroupIds()
    {
        // The ids come from the groups the dialog holds in memory, not from the database, so a row
        // missing here may still exist in the table.
        QStringList ids;
        for (const ToolGroup &group : CutterLibWgt::instance()->officialGroups())
            ids << group.getId();
        return ids;
    }

    const QString kSideConnection = QStringLiteral("window-sync-side");
    FakeSyncService service;
    std::unique_ptr<Auth0Manager> account;
    QPointer<ApiClient> client;
};

TEST_F(MainWindowLibrarySyncTest, CommittedOfficialUpdateReloadsListsAndToolGroupsOnce)
{
    answerOfficial();
    QSignalSpy committed(client.data(), &ApiClient::sigOfficialDatabaseUpdated);
    QSignalSpy finished(client.data(), &ApiClient::sigSyncFinished);
    // These checks make sure that m1 and og1 can only come from the update and were not left in
    // the shared lists by an earlier test.
    ASSERT_FALSE(listsHaveMaterial("m1"));
    ASSERT_FALSE(officialGroupIds().contains("og1"));

    client->syncOfficialDatabase();
    ASSERT_TRUE(waitUntil([&] { return committed.count() > 0; }));
    // The lists are read as soon as the commit signal has been counted, so the window must have
    // finished its reload by then.
    EXPECT_TRUE(listsHaveMaterial("m1"));
    EXPECT_TRUE(officialGroupIds().contains("og1"));

    // A second update reloads again; the client stays for later requests.
    ASSERT_TRUE(exec("INSERT INTO t_MaterialList (materialID) VALUES ('m2')"));
    client->syncOfficialDatabase();
    ASSERT_TRUE(waitUntil([&] { return committed.count() > 1; }));
    // m2 is not in the service's answer. Seeing it proves that the lists were read from the
    // database again, and that the update leaves rows it does not mention in place.
    EXPECT_TRUE(listsHaveMaterial("m2"));
    EXPECT_EQ(committed.count(), 2);
    EXPECT_EQ(service.requests().size(), 2);
    EXPECT_TRUE(finished.isEmpty());
    // Objects passed to deleteLater are deleted only when this event is delivered, and plain event
    // processing may leave it queued. Delivering it here makes the next check meaningful: a client
    // already marked for deletion would be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(client.isNull());
}

TEST_F(MainWindowLibrarySyncTest, RefusedOfficialUpdateEndsTheSyncWithoutNewToolGroups)
{
    // Written behind the dialog's back: only a reload of the groups would show it.
    ASSERT_TRUE(exec("INSERT INTO t_FenrikCutterGroup (cutterGroupid, name, parentId) "
                     "VALUES ('side', 'Side', '')"));
    // The unknown table makes the whole answer fail, although the m1 and og1 rows beside it are
    // valid.
    answerOfficial({{"t_Unknown", QJsonArray{QJsonObject{{"x", 1}}}}});
    QSignalSpy committed(client.data(), &ApiClient::sigOfficialDatabaseUpdated);
    QSignalSpy finished(client.data(), &ApiClient::sigSyncFinished);

    client->syncOfficialDatabase();
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }));
    // The signal's first argument is the success flag, false for a refused update.
    EXPECT_FALSE(finished.first().at(0).toBool());
    EXPECT_TRUE(committed.isEmpty());
    EXPECT_FALSE(listsHaveMaterial("m1"));
    EXPECT_FALSE(officialGroupIds().contains("og1"));
    // The row named side is in the database, so its absence here shows that a refused update does
    // not reload the tool groups.
    EXPECT_FALSE(officialGroupIds().contains("side"));
    // The failed exchange ended the window's sync.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(client.isNull());
}

// The window starts the library exchange by itself: at its first show when a user is signed in,
// and when a sign-in ends; answered by the fake service.
class MainWindowStartsLibrarySyncTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ProtectedData::setBackend(ProtectedData::Backend::File);
        // Whether the start page has been shown is remembered across windows in this process.
        // Without the reset, only the first test to run would see a first show.
        HomeWidget::resetFirstShow();
        // A fixed probe result keeps the tests independent of the machine's real network state.
        HomeWidget::setNetworkProbe([] { return HomeWidget::NetworkState::Usable; });
        ASSERT_TRUE(service.start());
        QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Account/SyncServiceUrl"), service.baseUrl());
        // By default nothing new on either side: the empty official answer leads to the pull.
        account = std::make_unique<Auth0Manager>();
        // Only the account is handed over. The window creates its own sync client, unlike in the
        // fixture above, where the test supplies one.
        window->setSyncAccountManager(account.get());
    }

    void TearDown() override
    {
        WindowTest::TearDown();
        account.reset();
        HomeWidget::setNetworkProbe({});
        ProtectedData::setBackend(ProtectedData::Backend::Automatic);
    }

    static void signIn()
    {
        // Being signed in takes both parts: the user name in the configuration and the tokens the
        // requests are authorised with.
        setConfigValue("UserInfor/user_name", QStringLiteral("Alice"));
        TokenStore().saveTokens(QStringLiteral("access"), QStringLiteral("id"),
                                QStringLiteral("refresh"), 3600);
    }

    QStringList requestedPaths() const
    {
        QStringList paths;
        // Paths are listed in the order the service recorded the requests, so comparing the whole
        // list also checks their sequence.
        for (const HttpRequest &request : service.requests())
            paths << QString::fromLatin1(request.path);
        return paths;
    }

    FakeSyncService service;
    std::unique_ptr<Auth0Manager> account;
};

TEST_F(MainWindowStartsLibrarySyncTest, SignedInAtStartTheFirstShowExchangesTheLibrary)
{
    signIn();
    // The start page asks through the process's own account manager, which the test's tokens
    // do not reach; its question is declined.
    ModalDriver driver({"Cancel"});
    window->show();
    const QStringList exchange{"/api/sync/official/data", "/api/sync/user/pull"};
    ASSERT_TRUE(waitUntil([&] { return requestedPaths().size() == 2; }))
        << requestedPaths().join(' ').toStdString();
    EXPECT_EQ(requestedPaths(), exchange);
    // The header holds the access token saved by signIn, which shows that the window used the
    // account manager it was given.
    EXPECT_EQ(service.requests().first().headers.value("authorization"), "Bearer access");
    // Only the first show starts one.
    window->hide();
    window->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(requestedPaths(), exchange);
}

TEST_F(MainWindowStartsLibrarySyncTest, NobodySignedInNothingIsSentUntilTheSignInEnds)
{
    BrowserCatcher browser({"http", "https"});
    window->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(service.requests().isEmpty());

    // The start page's sign-in: the browser opens, then the service names the user.
    auto *home = window->findChild<HomeWidget *>();
    ASSERT_TRUE(home);
    // The click opens the browser and leaves one ApiClient under the start page waiting for the
    // user's details. Nothing reaches the sync service yet.
    home->findChild<QPushButton *>(QStringLiteral("btnTxtLoginOrRegister"))->click();
    ASSERT_EQ(browser.urls.size(), 1);
    QList<ApiClient *> waiting = home->findChildren<ApiClient *>();
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_TRUE(service.requests().isEmpty());
    // The tokens must be stored before the signal below, because the exchange that the signal
    // starts needs them for its first request.
    signIn();
    emit waiting.first()->sigGetUserInfo(QStringLiteral("Alice"), QStringLiteral("u-1"));
    ASSERT_TRUE(waitUntil([&] { return requestedPaths().size() == 2; }))
        << requestedPaths().join(' ').toStdString();
    EXPECT_EQ(requestedPaths().first(), "/api/sync/official/data");
}

// The service refuses: the exchange ends, and a later sign-in starts a new one.
TEST_F(MainWindowStartsLibrarySyncTest, AFailedExchangeEndsAndTheNextSignInTriesAgain)
{
    // The refusal is set up before the first show, since showing the window with a signed-in user
    // sends a request at once.
    service.answerWith([](const HttpRequest &) { return SyncResponse{500, envelope(500)}; });
    signIn();
    ModalDriver driver({"Cancel"});
    window->show();
    ASSERT_TRUE(waitUntil([&] { return requestedPaths().size() == 1; }));
    ASSERT_TRUE(waitUntil([&] {
        // The wait delivers pending deletions on each turn; otherwise the ended client could stay
        // among the window's children until the time runs out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window->findChildren<ApiClient *>().isEmpty();
    }));
    // A true result means that a new exchange was started, which is possible because the failed
    // one has left no client behind.
    EXPECT_TRUE(window->startLibrarySync());
    ASSERT_TRUE(waitUntil([&] { return requestedPaths().size() == 2; }));
}

// Needs no main window: the form and the static version reader work from the settings folder
// alone, here a temporary one for each test.
class AboutWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override { AboutWidget::setSettingFolder(dir.path()); }
    void TearDown() override { AboutWidget::setSettingFolder(QString()); }
    QTemporaryDir dir;
};

TEST_F(AboutWidgetTest, VersionLineFromSettingIni)
{
    struct Case
    {
        const char *version;
        const char *remark;
        const char *line;
    };
    // A null entry means the key is not written, and a null version means there is no setting.ini
    // at all. Missing values become empty text, so the last row keeps the two spaces after the
    // colon, the one before the bracket and the empty brackets.
    const Case cases[] = {
        {"2.1.0", "beta", "Version:  2.1.0 (beta)"},
        {"2.1.0", nullptr, "Version:  2.1.0 ()"},
        {nullptr, nullptr, "Version:   ()"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // The file from the previous row is removed so that its remark cannot show up in a row
        // that has none.
        QFile::remove(dir.filePath("setting.ini"));
        if (c.version) {
            // The object lives only in this block, so the values are on disk before the form below
            // reads them in its constructor.
            QSettings setting(dir.filePath("setting.ini"), QSettings::IniFormat);
            setting.setValue("Version/version", c.version);
            if (c.remark)
                setting.setValue("Remark/remark", c.remark);
        }
        AboutWidget about;
        auto *line = about.findChild<QLabel *>("lblVersionInfo");
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text(), QLatin1String(c.line));
        // For the row without a version both sides are empty, and Qt treats a null string and an
        // empty one as equal.
        EXPECT_EQ(MainWindow::readSoftwareVersion(), QLatin1String(c.version));
    }
}

TEST_F(AboutWidgetTest, FormIsFixedInSizeWithItsLines)
{
    AboutWidget about;
    EXPECT_EQ(about.objectName(), "AboutWidget");
    EXPECT_EQ(about.windowTitle(), "About");
    EXPECT_EQ(about.maximumSize(), QSize(300, 273));
    // Qt limits a resize to the maximum size, so asking for 800 by 800 must leave the form within
    // 300 by 273.
    about.resize(800, 800);
    EXPECT_LE(about.width(), 300);
    EXPECT_LE(about.height(), 273);
    EXPECT_EQ(about.findChild<QLabel *>("lblCompany")->text(), "Fenrik Studio");
    EXPECT_EQ(about.findChild<QLabel *>("lblUserID")->text(), "UserID");
    EXPECT_EQ(about.findChild<QLabel *>("lblLogo")->size(), QSize(64, 64));
    EXPECT_TRUE(about.findChild<QLabel *>("lblLogo")->graphicsEffect());
}

} // namespace
} // namespace fenrik::test
