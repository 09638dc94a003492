/*
 * Tests the add-device dialog, its address dialog and the Wi-Fi configuration page without a real
 * machine. The page is run in its two modes: over a console, where a recording executor takes the
 * commands and the tests emit the manager's signals as answers, and over Bluetooth, where a fake
 * peer answers a real client. Message boxes are replaced by a recorder, so nothing blocks and the
 * texts can be compared. Page and address dialog delete themselves when done, so the tests hold
 * them in a QPointer and wait for it to turn null. Timer slots are called by name where waiting
 * for the timer would be slow.
 */
#include "../bluetooth/FakeBlufiPeer.h"

#include <bluetooth/BlufiClient.h>
#include <control/devices/AddDeviceDlg.h>
#include <control/devices/internal/ControlWiFiConfig.h>
#include <machine/FileSystemNetworkManager.h>
#include <widgets/MyMessageBox.h>
#include <widgets/WidgetResources.h>

#include <support/Wait.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fenrik::test::waitUntil;

namespace {

// Deferred deletions only run when asked for outside an event loop.
bool goneSoon(const QPointer<QObject> &object)
{
    // Callers pass data(), which makes a temporary QPointer that follows the object and lives
    // until this call returns. If the object is already gone, data() is null and the answer is
    // true at once.
    return waitUntil([&] {
        fenrik::test::flushDeletes();
        return object.isNull();
    });
}

} // namespace

// What the page showed in its boxes, as "title: text".
struct WiFiBoxes
{
    // The modals are static to the page class, so this must exist before a page shows its first
    // box. From then on a box only adds a line to the list and returns.
    WiFiBoxes()
    {
        ControlWiFiConfig::Modals modals;
        modals.box = [this](QWidget *, int, const QString &title, const QString &text) {
            shown << title + QStringLiteral(": ") + text;
        };
        ControlWiFiConfig::setModals(modals);
    }
    // The installed function holds a pointer to this object, so it has to be taken out before the
    // object goes.
    ~WiFiBoxes() { ControlWiFiConfig::setModals({}); }
    QStringList shown;
};

namespace {

// Sends the keys one at a time to a bare field with the address dialog's validator. A key that
// would make the text invalid is dropped and the next one is tried on what is left.
QString typed(const QString &keys)
{
    QLineEdit edit;
    // The validator comes from this dialog's own field, so the dialog has to stay alive while the
    // keys are typed.
    const AddDeviceFromIPWgt probe;
    edit.setValidator(probe.findChild<QLineEdit *>(QStringLiteral("lineEdit"))->validator());
    QTest::keyClicks(&edit, keys);
    return edit.text();
}

} // namespace

// The address field takes IPv4 addresses, a port after a colon, and their beginnings only.
TEST(AddDeviceFromIPWgt, TheAddressFieldRefusesWhatCannotBecomeAnAddress)
{
    // In "256" the 6 would exceed 255, so "25" stays. In "300.1" the second 0 is dropped and ".1"
    // still fits, giving "30.1". In "1.2.3:4" the colon is refused because the fourth number is
    // missing, so the 4 joins the 3 as "1.2.34". A port stops at 65535 in the same way: 65536 ends
    // as 6553.
    const std::vector<std::pair<QString, QString>> cases = {
        {"192.168.4.1", "192.168.4.1"}, {"10.0.0.255", "10.0.0.255"}, {"001.2.3.4", "001.2.3.4"},
        {"256", "25"},                  {"1a2", "12"},                {"1.2.3.4.", "1.2.3.4"},
        {"300.1", "30.1"},              {"10.0.0", "10.0.0"},
        // The port the machine listens on, once typed digits ran into the last number.
        {"127.0.0.1:2262", "127.0.0.1:2262"}, {"127.0.0.1:65535", "127.0.0.1:65535"},
        {"127.0.0.1:65536", "127.0.0.1:6553"}, {"127.0.0.1:99999", "127.0.0.1:9999"},
        {"1.2.3.4::5", "1.2.3.4:5"},           {"1.2.3:4", "1.2.34"},
        {"1.2.3.4:12a", "1.2.3.4:12"},         {"1.2.3.4:123456", "1.2.3.4:12345"},
    };
    for (const auto &[keys, shown] : cases)
        EXPECT_EQ(typed(keys).toStdString(), shown.toStdString()) << keys.toStdString();
}

// What Connect refuses, and says why, before anything is dialled.
TEST(AddDeviceFromIPWgt, AnAddressThatCannotBeDialledIsExplained)
{
    // The expected messages are taken from the function itself, so rewording them does not break
    // the table below. What is checked here is that they can be told apart and that the port
    // message names the upper limit.
    const QString noAddress = AddDeviceFromIPWgt::addressProblem(QString());
    const QString incomplete = AddDeviceFromIPWgt::addressProblem(QStringLiteral("10.0.0"));
    const QString badPort = AddDeviceFromIPWgt::addressProblem(QStringLiteral("1.2.3.4:0"));
    EXPECT_FALSE(noAddress.isEmpty());
    EXPECT_NE(incomplete, noAddress);
    EXPECT_TRUE(badPort.contains(QLatin1String("65535"))) << badPort.toStdString();
    // Outer blanks are ignored, so a text of blanks alone counts as no address. The address is
    // judged before the port: ":2222" is incomplete although its port is good. A colon with
    // nothing after it is a bad port, as is zero however many digits spell it; 1 and 65535 are the
    // accepted ends.
    const std::vector<std::pair<QString, QString>> cases = {
        {"192.168.4.1", ""},        {" 192.168.4.1 ", ""},      {"127.0.0.1:2262", ""},
        {"127.0.0.1:1", ""},        {"127.0.0.1:65535", ""},    {"", noAddress},
        {"   ", noAddress},         {"10.0.0", incomplete},     {"10.0.0.", incomplete},
        {":2222", incomplete},      {"1.2.3.4:", badPort},      {"1.2.3.4:0", badPort},
        {"1.2.3.4:00000", badPort}, {"1.2.3.4:65536", badPort},
    };
    for (const auto &[text, problem] : cases)
        EXPECT_EQ(AddDeviceFromIPWgt::addressProblem(text).toStdString(), problem.toStdString())
            << text.toStdString();
}

TEST(AddDeviceDlg, ShowingScansAndStartsOnTheWifiTab)
{
    AddDeviceDlg dialog;
    QSignalSpy scans(&dialog, &AddDeviceDlg::sigScanWirelessList);
    dialog.show();
    // The signal is emitted within show() itself, so it can be counted without running the event
    // loop.
    EXPECT_EQ(scans.count(), 1);
    auto *ip = dialog.findChild<QPushButton *>(QStringLiteral("btnIPConnect"));
    auto *bluetoothTab = dialog.findChild<QPushButton *>(QStringLiteral("btnTabBluetooth"));
    auto *stack = dialog.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    bluetoothTab->click();
    EXPECT_EQ(stack->currentIndex(), 1);
    EXPECT_FALSE(ip->isVisible());
    dialog.hide();
    dialog.show();
    // Showing the dialog again scans again and goes back to the first tab, whichever was open when
    // it was hidden.
    EXPECT_EQ(scans.count(), 2);
    EXPECT_EQ(stack->currentIndex(), 0);
    EXPECT_TRUE(ip->isVisible());
    dialog.findChild<QPushButton *>(QStringLiteral("btnRefresh"))->click();
    EXPECT_EQ(scans.count(), 3);
}

TEST(AddDeviceDlg, RowsGoToTheirListAndAClickHandsTheMachineOver)
{
    AddDeviceDlg dialog;
    dialog.clearDeviceLists();
    dialog.addWirelessDevice(QStringLiteral("192.168.1.9"), QStringLiteral("Bench"), 1, false,
                             QStringLiteral("Idle"));
    // Type 3 is what sends this row to the Bluetooth list. Types 1 and 2 go to the Wi-Fi list,
    // hence the counts 2 and 1 below.
    dialog.addWirelessDevice(QStringLiteral("AA:BB:CC:00:11:22"), QStringLiteral("Loft"), 3,
                             false, QString());
    dialog.addWirelessDevice(QStringLiteral("/dev/ttyUSB0"), QStringLiteral("Odd"), 2, true,
                             QString());
    ASSERT_EQ(dialog.wifiList()->count(), 2);
    ASSERT_EQ(dialog.bluetoothList()->count(), 1);
    QSignalSpy chosen(&dialog, &AddDeviceDlg::sigAddDeviceToSQL);
    dialog.show();
    // Any type but Bluetooth is a network machine.
    emit dialog.wifiList()->itemClicked(dialog.wifiList()->item(1));
    // The signal carries the address, the name and a flag that is false for a row of the Wi-Fi
    // list. The dialog hides itself once the row is handed over.
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.first().at(0).toString(), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(chosen.first().at(1).toString(), QStringLiteral("Odd"));
    EXPECT_FALSE(chosen.first().at(2).toBool());
    EXPECT_FALSE(dialog.isVisible());
    dialog.clearDeviceLists();
    EXPECT_EQ(dialog.wifiList()->count(), 0);
    EXPECT_EQ(dialog.bluetoothList()->count(), 0);
    // Clearing lists that are already empty must do no harm.
    dialog.clearDeviceLists();
}

// Connect keeps the address dialog open until the owner says it connected, and says why when
// the address cannot be dialled or the owner could not connect; Cancel brings the add-device
// dialog back; the window's own close leaves both closed.
TEST(AddDeviceDlg, TheAddressDialogStaysUntilTheOwnerConnects)
{
    AddDeviceDlg dialog;
    bool answer = false;
    QStringList asked;
    // This signal has a return value: on a direct connection the emitter gets what the slot
    // returns. The slot reads the variable by reference, so the test can change the owner's answer
    // between clicks.
    QObject::connect(&dialog, &AddDeviceDlg::sigIPConnectDev, [&](const QString &address) {
        asked << address;
        return answer;
    });
    dialog.show();
    dialog.findChild<QPushButton *>(QStringLiteral("btnIPConnect"))->click();
    // Held weakly because the address dialog is deleted after it closes, and the test has to
    // notice that.
    QPointer<QDialog> address = dialog.addressDialog();
    ASSERT_TRUE(address);
    EXPECT_FALSE(dialog.isVisible());
    address->show();
    auto *field = address->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
    auto *connectButton = address->findChild<QPushButton *>(QStringLiteral("btnMainConnect"));
    auto *error = address->findChild<QLabel *>(QStringLiteral("lblAddressError"));
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->isVisible());
    QTest::keyClicks(field, QStringLiteral("10.0.0"));
    connectButton->click();
    EXPECT_TRUE(asked.isEmpty()) << "an incomplete address is not dialled";
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), AddDeviceFromIPWgt::addressProblem(QStringLiteral("10.0.0")));
    QTest::keyClicks(field, QStringLiteral(".7:2262"));
    connectButton->click();
    // Gives queued events a turn, so a close that was only posted would show up in the checks
    // below.
    QApplication::processEvents();
    ASSERT_TRUE(address);
    EXPECT_TRUE(address->isVisible());
    EXPECT_TRUE(error->isVisible());
    EXPECT_TRUE(error->text().contains(QLatin1String("10.0.0.7:2262")))
        << error->text().toStdString();
    answer = true;
    connectButton->click();
    // The owner was asked twice for the full address, once refusing and once accepting. The
    // incomplete one never reached it.
    EXPECT_EQ(asked, QStringList({"10.0.0.7:2262", "10.0.0.7:2262"}));
    EXPECT_FALSE(address->isVisible());
    ASSERT_TRUE(goneSoon(address.data()));
    EXPECT_FALSE(dialog.isVisible());

    // click() works on a button whose dialog is hidden, so the add-device dialog need not be shown
    // again first.
    dialog.findChild<QPushButton *>(QStringLiteral("btnIPConnect"))->click();
    address = dialog.addressDialog();
    address->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_TRUE(goneSoon(address.data()));

    dialog.findChild<QPushButton *>(QStringLiteral("btnIPConnect"))->click();
    address = dialog.addressDialog();
    // Closing a visible QDialog by its window frame also ends in reject(). Unlike the Cancel
    // button, this must not bring the add-device dialog back.
    address->reject();
    ASSERT_TRUE(goneSoon(address.data()));
    EXPECT_FALSE(dialog.isVisible());
}

// Runs the page in console mode, with the command lines collected instead of sent. Answers come
// from the tests, which emit the manager's signals themselves.
class ConsoleWiFiConfig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the page exists, so no command can be missed.
        manager.setCommandExecutor([this](const std::string &line) { sent.push_back(line); });
        page = new ControlWiFiConfig(&manager, ControlWiFiConfig::ConsoleMode, nullptr);
    }
    // The page may have deleted itself by now; the pointer is then null and delete does nothing.
    // Otherwise the page goes here, before the manager and the box recorder it uses.
    void TearDown() override { delete page.data(); }

    static WiFiNetwork network(const char *ssid, bool encrypted, bool connected)
    {
        WiFiNetwork n;
        n.ssid = ssid;
        n.encrypted = encrypted;
        n.connected = connected;
        return n;
    }

    WiFiBoxes boxes;
    FileSystemNetworkManager manager;
    std::vector<std::string> sent;
    QPointer<ControlWiFiConfig> page;
};

TEST_F(ConsoleWiFiConfig, ScansOnShowAndJoinsThroughTheConsole)
{
    page->show();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front(), "wlan -e");
    auto *refresh = page->findChild<QPushButton *>(QStringLiteral("btnRefresh"));
    // Refresh stays disabled while a scan is running, until the list arrives.
    EXPECT_FALSE(refresh->isEnabled());
    emit manager.wifiNetworksScanned(
        {network("home", true, true), network("cafe", false, false), network("home", true, false)});
    auto *list = page->findChild<QListWidget *>(QStringLiteral("listWidget"));
    // Networks are not merged by name: the two called "home" make two rows.
    ASSERT_EQ(list->count(), 3);
    EXPECT_TRUE(refresh->isEnabled());
    EXPECT_TRUE(list->item(0)->data(Qt::UserRole + 2).toBool());

    // An encrypted network wants a password; nothing is sent without one.
    emit list->itemClicked(list->item(0));
    auto *stack = page->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    EXPECT_EQ(stack->currentIndex(), 1);
    // Over USB nothing warns; over the network the page says the password goes in the clear.
    auto *note = page->findChild<QLabel *>(QStringLiteral("lblClearLinkNote"));
    ASSERT_TRUE(note);
    EXPECT_FALSE(note->isVisible());
    page->setNetworkLink(true);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains(QLatin1String("unencrypted")));
    page->setNetworkLink(false);
    auto *connectButton = page->findChild<QPushButton *>(QStringLiteral("btnMainConnect"));
    connectButton->click();
    EXPECT_EQ(boxes.shown, QStringList({"Info: Please input password!"}));
    // The count is still that of the first scan, so the refused attempt sent no command.
    EXPECT_EQ(sent.size(), 1u);

    // Going back and forth clears the password.
    auto *password = page->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
    password->setText(QStringLiteral("secret"));
    page->findChild<QPushButton *>(QStringLiteral("btnTxtCancelConnect"))->click();
    EXPECT_EQ(stack->currentIndex(), 0);
    emit list->itemClicked(list->item(1));
    EXPECT_TRUE(password->text().isEmpty());

    // An open network joins with an empty password; the page closes on success.
    connectButton->click();
    ASSERT_EQ(sent.size(), 2u);
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix
    // and leaves the rest of the command open.
    EXPECT_EQ(sent.back().rfind("wlan cafe", 0), 0u) << sent.back();
    auto *join = page->findChild<QTimer *>(QStringLiteral("timerJoin"));
    EXPECT_TRUE(join->isActive());
    EXPECT_EQ(join->interval(), ControlWiFiConfig::kJoinTimeoutMs);
    // A failed join is reported but leaves the page open, so another network can be picked from
    // the list.
    emit manager.wifiConfigResult(1, false, QStringLiteral("wrong key"));
    EXPECT_EQ(boxes.shown.last(), QStringLiteral("Connect WiFi Failed: wrong key"));
    // An answer that echoes the password shows it masked.
    emit list->itemClicked(list->item(0));
    password->setText(QStringLiteral("s3cret"));
    connectButton->click();
    emit manager.wifiConfigResult(1, false, QStringLiteral("wlan home s3cret -e: refused"));
    EXPECT_EQ(boxes.shown.last(), QStringLiteral("Connect WiFi Failed: wlan home ****** -e: refused"));
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(join->isActive());
    // The page takes a result even though the failure before it stopped the join timer, and a
    // success closes it.
    emit manager.wifiConfigResult(1, true, QStringLiteral("joined"));
    EXPECT_EQ(boxes.shown.last(), QStringLiteral("Connect WiFi Success: joined"));
    ASSERT_TRUE(goneSoon(page.data()));
}

// Runs the page in Bluetooth mode with a real client whose link leads to a fake peer. Tests script
// the peer's answers before provisioning starts, then read from it what the page sent.
class BluetoothWiFiConfig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pause is replaced by nothing and the negotiation delay set to zero, so the exchange
        // runs without its real waiting times.
        ControlWiFiConfig::setClientFactory([this] {
            auto *client = new BlufiClient(peer.link());
            client->setPause([](int) {});
            client->setNegotiateDelay(0);
            return client;
        });
        page = new ControlWiFiConfig(nullptr, ControlWiFiConfig::BluetoothMode, nullptr);
        // The factory is static and holds this fixture, so it is removed as soon as the page is
        // built. That works only while the page makes its client in its constructor.
        ControlWiFiConfig::setClientFactory({});
    }
    void TearDown() override { delete page.data(); }

    QListWidget *list() const { return page->findChild<QListWidget *>(QStringLiteral("listWidget")); }

    WiFiBoxes boxes;
    // Declared outside the page's lifetime: TearDown() deletes the page and its client while the
    // peer still exists.
    FakeBlufiPeer peer;
    QPointer<ControlWiFiConfig> page;
};

TEST_F(BluetoothWiFiConfig, ProvisionsTheMachineAndHandsItOnByName)
{
    // Set before provisioning starts, because the page fetches the network list by itself once the
    // link is ready.
    peer.shared().wifiList = QByteArray::fromHex("05c4") + "home" + QByteArray::fromHex("05b0") + "shop";
    // Station connected.
    peer.shared().state = QByteArray::fromHex("010000");
    QSignalSpy done(page.data(), &ControlWiFiConfig::sigConnectedWiFi);
    page->setCancelHidden(false);
    page->startProvisioning(QStringLiteral("AA:BB:CC:DD:EE:FF"), QStringLiteral("Loft"));
    page->show();
    // The wait is longer than the others because connecting, negotiating and listing all happen
    // before the rows appear.
    ASSERT_TRUE(waitUntil([&] { return list()->count() == 2; }, 10000));
    EXPECT_EQ(page->stage(), ControlWiFiConfig::StageIdle);
    EXPECT_FALSE(page->findChild<QTimer *>(QStringLiteral("timerWatchdog"))->isActive());

    emit list()->itemClicked(list()->item(1));
    page->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(QStringLiteral("pa ss!"));
    page->findChild<QPushButton *>(QStringLiteral("btnMainConnect"))->click();
    // The password is the sign that the credentials have arrived. The network name is read right
    // after it, so it must reach the peer no later than the password.
    ASSERT_TRUE(waitUntil([&] { return !peer.shared().password.isEmpty(); }));
    EXPECT_EQ(peer.shared().ssid, QByteArray("shop"));
    auto *status = page->findChild<QTimer *>(QStringLiteral("timerStatus"));
    EXPECT_TRUE(status->isActive());
    // The poll asks until the machine's state is in, then succeeds.
    for (int tick = 0; tick < 10 && done.isEmpty() && page; ++tick) {
        // The slot is called by name, so the test does not depend on the timer's interval, but a
        // renamed slot would only show at run time. At most ten rounds are made, and the loop also
        // ends if the page is gone.
        QMetaObject::invokeMethod(page.data(), "onCheckWiFiStatus");
        waitUntil([&] { return !done.isEmpty(); }, 200);
    }
    ASSERT_EQ(done.count(), 1);
    // The address argument is empty here: the machine is handed on by the name given to
    // startProvisioning(), with the flag set.
    EXPECT_TRUE(done.first().at(0).toString().isEmpty());
    EXPECT_EQ(done.first().at(1).toString(), QStringLiteral("Loft"));
    EXPECT_TRUE(done.first().at(2).toBool());
    EXPECT_EQ(boxes.shown.last(), QStringLiteral("Success: Device connected to WiFi successfully!"));
    ASSERT_TRUE(goneSoon(page.data()));
}

// A disconnected station fails on the fourth tick and keeps the link for another try.
TEST_F(BluetoothWiFiConfig, AStationThatStaysDisconnectedFailsOnTheFourthTick)
{
    peer.shared().wifiList = QByteArray::fromHex("05c4") + "home";
    peer.shared().state = QByteArray::fromHex("010100");
    page->startProvisioning(QStringLiteral("AA:BB:CC:DD:EE:FF"), QStringLiteral("Loft"));
    ASSERT_TRUE(waitUntil([&] { return list()->count() == 1; }, 10000));
    emit list()->itemClicked(list()->item(0));
    page->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(QStringLiteral("x"));
    page->findChild<QPushButton *>(QStringLiteral("btnMainConnect"))->click();
    ASSERT_TRUE(waitUntil([&] { return !peer.shared().password.isEmpty(); }));
    // First tick has no state yet and asks; from then on the state is "disconnected".
    QMetaObject::invokeMethod(page.data(), "onCheckWiFiStatus");
    // The state has to be in before the next tick. If a tick found it missing, it would not count
    // as a disconnected one and the failure would come later than the fourth.
    ASSERT_TRUE(waitUntil(
        [&] { return page->client()->wifiState().contains(QStringLiteral("staConn")); }));
    EXPECT_TRUE(boxes.shown.isEmpty());
    // The second and third ticks see the disconnected station and stay silent, so a slow join is
    // not reported too early.
    for (int tick = 2; tick <= 3; ++tick) {
        QMetaObject::invokeMethod(page.data(), "onCheckWiFiStatus");
        EXPECT_TRUE(boxes.shown.isEmpty()) << tick;
    }
    QMetaObject::invokeMethod(page.data(), "onCheckWiFiStatus");
    EXPECT_EQ(boxes.shown, QStringList({"Failed: Device failed to connect to WiFi. Please retry."}));
    EXPECT_FALSE(page->findChild<QTimer *>(QStringLiteral("timerStatus"))->isActive());
    // Unlike a timeout, this failure leaves the page alive and the peer's link open, so the user
    // can retry without connecting again.
    EXPECT_TRUE(page);
    EXPECT_FALSE(peer.shared().closed);
}

// A negotiation the device never answers times out: the box shows, and the page closes only
// when both the box is closed and the link is down, with one cancel signal.
TEST_F(BluetoothWiFiConfig, AWatchdogTimeOutClosesAfterTheBoxAndTheLink)
{
    // With this mode the exchange stops at the security stage, which is where the watchdog has to
    // be caught.
    peer.shared().mode = FakeBlufiPeer::Mode::IgnoresNegotiation;
    QSignalSpy cancelled(page.data(), &ControlWiFiConfig::cancelConfigureWiFi);
    page->startProvisioning(QStringLiteral("AA:BB:CC:DD:EE:FF"), QStringLiteral("Loft"));
    page->show();
    ASSERT_TRUE(waitUntil([&] { return page->stage() == ControlWiFiConfig::StageSecurity; }));
    auto *watchdog = page->findChild<QTimer *>(QStringLiteral("timerWatchdog"));
    EXPECT_EQ(watchdog->interval(), ControlWiFiConfig::kSecurityWatchdogMs);
    // Calls the timeout slot directly instead of waiting out the interval checked above.
    QMetaObject::invokeMethod(page.data(), "onBlufiWatchdogTimeout");
    auto *box = page->findChild<MyMessageBox *>(QStringLiteral("boxTimeout"));
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->text().startsWith(QStringLiteral("Security negotiation timeout.")));
    // The page is disabled while the box is open, so nothing new can be started on a link that is
    // closing.
    EXPECT_FALSE(page->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))->isEnabled());
    // The link goes down behind the box; the page waits for the box.
    ASSERT_TRUE(waitUntil([&] { return peer.shared().closed; }));
    // The peer may know of the closing before the page does, so the page gets a turn to handle it.
    // It must still be there afterwards.
    QApplication::processEvents();
    EXPECT_TRUE(page);
    EXPECT_EQ(cancelled.count(), 0);
    box->accept();
    EXPECT_EQ(cancelled.count(), 1);
    ASSERT_TRUE(goneSoon(page.data()));
    // Checked again after the deletion, because the page's end must not send a second cancel
    // signal. The spy keeps its count when the sender is gone.
    EXPECT_EQ(cancelled.count(), 1);
}

// The add-device dialog and both pages of the Wi-Fi configuration, written to $FENRIK_SHOTS_DIR.
TEST(WiFiConfigScreens, InBothLanguages)
{
    // Only checks that the pictures could be saved; how they look is left to whoever opens them.
    // Without the variable the test is skipped.
    const QString shots = qEnvironmentVariable("FENRIK_SHOTS_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "FENRIK_SHOTS_DIR is not set";
    registerWidgetResources();
    qApp->setStyleSheet(programStyleSheet());
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("zh_CN")}) {
        // Installed before the widgets are made, so texts they look up while being built are
        // already translated. It is declared outside the inner blocks and so outlives them.
        QTranslator translator;
        if (language != QLatin1String("en")) {
            ASSERT_TRUE(translator.load(QStringLiteral(":/translations/FenrikStudio_zh_CN.qm")));
            QCoreApplication::installTranslator(&translator);
        }
        {
            // The block destroys the dialog before the translator is removed, so it does not get
            // the language change that the removal sends.
            AddDeviceDlg dialog;
            dialog.show();
            dialog.addWirelessDevice(QStringLiteral("192.168.1.9"), QStringLiteral("Workshop mill"),
                                     1, false, QString());
            dialog.addWirelessDevice(QStringLiteral("192.168.1.10"), QStringLiteral("Garage"), 1,
                                     true, QString());
            dialog.startLoading();
            QApplication::processEvents();
            EXPECT_TRUE(dialog.grab().save(shots + QStringLiteral("/add_device_%1.png").arg(language)));
            dialog.findChild<QPushButton *>(QStringLiteral("btnIPConnect"))->click();
            QDialog *address = dialog.addressDialog();
            address->findChild<QLineEdit *>()->setText(QStringLiteral("192.168.4.1"));
            QApplication::processEvents();
            EXPECT_TRUE(address->grab().save(shots + QStringLiteral("/add_device_ip_%1.png").arg(language)));
            address->reject();
        }
        {
            FileSystemNetworkManager manager;
            // Showing the page sends a scan command, which is swallowed here; the network list is
            // supplied by the signal below.
            manager.setCommandExecutor([](const std::string &) {});
            QPointer<ControlWiFiConfig> page =
                new ControlWiFiConfig(&manager, ControlWiFiConfig::ConsoleMode, nullptr);
            page->setNetworkLink(true);
            page->show();
            WiFiNetwork home;
            home.ssid = "Workshop network";
            home.encrypted = true;
            home.connected = true;
            WiFiNetwork cafe;
            // Only the name is set, so the flags keep the defaults of the struct.
            cafe.ssid = "Guests";
            emit manager.wifiNetworksScanned({home, cafe});
            QApplication::processEvents();
            EXPECT_TRUE(page->grab().save(shots + QStringLiteral("/wifi_config_list_%1.png").arg(language)));
            auto *list = page->findChild<QListWidget *>(QStringLiteral("listWidget"));
            emit list->itemClicked(list->item(0));
            QApplication::processEvents();
            EXPECT_TRUE(page->grab().save(shots + QStringLiteral("/wifi_config_password_%1.png").arg(language)));
            // The page uses the manager declared above it, so it is deleted before the block ends
            // and the manager goes.
            delete page.data();
        }
        // In the English round nothing was installed, and removing the translator then has no
        // effect.
        QCoreApplication::removeTranslator(&translator);
    }
    // The style sheet belongs to the whole application, so it is cleared for the tests that run
    // after this one.
    qApp->setStyleSheet(QString());
}
