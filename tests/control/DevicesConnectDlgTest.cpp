/*
 * Tests the saved-device table, the row widget, the lookup of a machine by name and the popup that
 * joins them, using a real SQLite file in a temporary data folder and a loopback UDP socket that
 * plays the machine. In the popup a click sends a query, the answer or its absence decides the
 * address, and sigDeviceConnected passes that address to the test, whose return value stands for
 * the page's answer. For a clicked or typed address the table changes when onInitSequenceFinished
 * reports success, using the name and serial number held by the CNCStateManager singleton. That
 * state outlives a test, so the tests that set it also reset it.
 */
#include <control/ControlWidget.h>
#include <control/devices/AddDeviceDlg.h>
#include <control/devices/internal/DeviceItemWgt.h>
#include <control/devices/internal/DeviceNameResolver.h>
#include <control/devices/DevicesConnectDlg.h>
#include <control/devices/SavedDeviceStore.h>
#include <machine/CNCStateManager.h>
#include <machine/ConnectionType.h>
#include <machine/discovery/BluetoothScanSource.h>
#include <machine/discovery/DeviceDiscoveryService.h>
#include <machine/discovery/MachineDetector.h>
#include <platform/AppDataPaths.h>
#include <usblink/QUsbDeviceInfo.h>
#include <widgets/WidgetResources.h>

#include "../machine/ManualLinkClock.h"

#include <support/TempAppData.h>
#include <support/Wait.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Qt's default connection keeps the file it was first given; each test has its own AppData.
struct FreshDefaultConnection
{
    // Dropping at both ends clears what an earlier test left and leaves nothing for the next.
    // Declare this after TempAppData: members and locals die in reverse order, so the connection
    // closes while its folder still exists.
    FreshDefaultConnection() { drop(); }
    ~FreshDefaultConnection() { drop(); }
    static void drop()
    {
        if (QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection))) {
            // The false asks for the connection without opening it. The handle is a temporary that
            // dies with this statement, so no copy is in use when removeDatabase runs.
            QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
            QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
        }
    }
};

namespace {

using Rows = std::vector<std::pair<QString, QString>>;

// The table as the sqlite file holds it, read over a connection of the test's own.
Rows tableRows()
{
    Rows rows;
    {
        // The inner block ends the database handle and the query before removeDatabase; Qt warns
        // that a connection is still in use if either outlives it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                    QStringLiteral("device_test_reader"));
        db.setDatabaseName(AppDataPaths::path(QStringLiteral("fenrik_library.db")));
        if (db.open()) {
            // SQLite compares text by bytes unless told otherwise, so capitals come before small
            // letters: "Mill" is listed ahead of "mill" and of a name starting with "a". The
            // expected rows in the tests below rely on this order.
            QSqlQuery query(QStringLiteral("SELECT strDeviceName, strIP FROM t_MyDeviceList "
                                           "ORDER BY strDeviceName"),
                            db);
            while (query.next())
                rows.emplace_back(query.value(0).toString(), query.value(1).toString());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("device_test_reader"));
    // A file that cannot be opened gives an empty result, which then fails the caller's
    // comparison.
    return rows;
}

QLabel *stateLabel(DeviceItemWgt &row)
{
    return row.findChild<QLabel *>(QStringLiteral("lblDeviceStateStr"));
}

// Reads the names from the item data in list order. Hidden items would be counted too, so the
// filter test passes only if rows that do not match are really taken out of the list.
QStringList rowNames(const DevicesConnectDlg &dlg)
{
    QStringList names;
    for (int i = 0; i < dlg.listWidget()->count(); ++i)
        names << dlg.listWidget()->item(i)->data(DeviceRole::Name).toString();
    return names;
}

} // namespace

TEST(DeviceItemWgt, ChoosesTheConnectionIconByTypeAndState)
{
    struct Case
    {
        int type;
        bool found;
        bool busy;
        const char *icon;
    };
    // Type 3 keeps the Bluetooth icon even when not found and busy. For type 1, not found wins
    // over busy, so {1, false, true} still shows deviceNotFind. Types 0, 2 and the unknown 7 all
    // end at the USB icon, whatever the flags in their rows.
    const Case cases[] = {
        {3, false, true, "BlueTooth.svg"}, {1, false, false, "deviceNotFind.svg"},
        {1, false, true, "deviceNotFind.svg"}, {1, true, true, "deviceBusy.svg"},
        {1, true, false, "wifi.svg"}, {0, true, false, "usb.svg"},
        {2, false, true, "usb.svg"}, {7, true, false, "usb.svg"},
    };
    for (const Case &c : cases) {
        DeviceItemWgt row(QStringLiteral("m"), c.type, c.found, c.busy, QString());
        EXPECT_TRUE(row.iconStyle().contains(QLatin1String(c.icon)))
            << c.type << c.found << c.busy << row.iconStyle().toStdString();
    }
    // The icon has to follow later state changes as well, not just the constructor's arguments:
    // this row starts as not found, turns busy, then free. A USB row stays the same when reported
    // as not found.
    DeviceItemWgt wifi(QStringLiteral("m"), 1, false, false, QString());
    wifi.updateConnectState(true, true);
    EXPECT_TRUE(wifi.iconStyle().contains(QLatin1String("deviceBusy.svg")));
    wifi.updateConnectState(true, false);
    EXPECT_TRUE(wifi.iconStyle().contains(QLatin1String("wifi.svg")));
    DeviceItemWgt usb(QStringLiteral("m"), 0, false, false, QString());
    usb.updateConnectState(false, false);
    EXPECT_TRUE(usb.iconStyle().contains(QLatin1String("usb.svg")));
}

TEST(DeviceItemWgt, StateBadgeTakesKnownWordsOnlyAndCollapsesWhenEmpty)
{
    DeviceItemWgt row(QStringLiteral("m"), 1, true, false, QString());
    QLabel *label = stateLabel(row);
    ASSERT_TRUE(label);
    // The badge is collapsed through its maximum width, 0 without a state and 50 with one, so the
    // width is checked rather than visibility.
    EXPECT_EQ(label->maximumWidth(), 0);
    row.setDeviceState(QStringLiteral("Idle"));
    EXPECT_EQ(label->maximumWidth(), 50);
    EXPECT_EQ(row.stateStyle().toStdString(), "background:#E3EFFF; color: #1777FC;");
    // Another case, or an unknown word, keeps the colours the badge had.
    row.setDeviceState(QStringLiteral("alarm"));
    EXPECT_EQ(row.stateStyle().toStdString(), "background:#E3EFFF; color: #1777FC;");
    row.setDeviceState(QStringLiteral("Alarm"));
    EXPECT_EQ(row.stateStyle().toStdString(), "background:#FFF0F2; color: #FF4759;");
    row.setDeviceState(QStringLiteral("Run"));
    EXPECT_EQ(row.stateStyle().toStdString(), "background:#E3F9EB; color: #18CB59;");
    row.setDeviceState(QString());
    EXPECT_EQ(label->maximumWidth(), 0);
}

TEST(DeviceItemWgt, DeleteButtonOnlyReportsTheClick)
{
    DeviceItemWgt row(QStringLiteral("m"), 1, true, false, QString());
    auto *button = row.findChild<QPushButton *>(QStringLiteral("btnImgDevDel"));
    ASSERT_TRUE(button);
    // The row is not shown in this test, so isVisible would be false either way; isVisibleTo asks
    // whether the button would appear if the row did.
    EXPECT_FALSE(button->isVisibleTo(&row));
    row.setDeleteVisible(true);
    EXPECT_TRUE(button->isVisibleTo(&row));
    QSignalSpy deleted(&row, &DeviceItemWgt::sigDeleteDevice);
    button->click();
    EXPECT_EQ(deleted.count(), 1);
}

TEST(SavedDeviceStore, KeepsOneRowPerExactNameAndTheCopyInStep)
{
    fenrik::test::TempAppData appData;
    FreshDefaultConnection fresh;
    SavedDeviceStore store;
    ASSERT_TRUE(store.load());
    EXPECT_TRUE(store.devices().isEmpty());
    // The second save of "Mill" replaces the address in the same row, while "mill" differs in case
    // and gets a row of its own. Both the file and the list in memory must show two entries.
    store.saveDevice(QStringLiteral("Mill"), QStringLiteral("10.0.0.2"));
    store.saveDevice(QStringLiteral("Mill"), QStringLiteral("10.0.0.3"));
    store.saveDevice(QStringLiteral("mill"), QString());
    EXPECT_EQ(tableRows(), (Rows{{"Mill", "10.0.0.3"}, {"mill", ""}}));
    ASSERT_EQ(store.devices().size(), 2);
    EXPECT_EQ(store.find(QStringLiteral("Mill"))->address, QStringLiteral("10.0.0.3"));

    // A quote in the name is a name, not SQL.
    const QString odd = QStringLiteral("a'); DROP TABLE t_MyDeviceList; --");
    store.saveDevice(odd, QStringLiteral("1.2.3.4"));
    store.updateDeviceIP(QStringLiteral("Mill"), QStringLiteral("10.0.0.9"));
    // Deleting an unknown name must leave the table alone, and deleting "mill" must not take
    // "Mill" with it.
    store.deleteDevice(QStringLiteral("nobody"));
    store.deleteDevice(QStringLiteral("mill"));
    EXPECT_EQ(tableRows(), (Rows{{"Mill", "10.0.0.9"}, {odd, "1.2.3.4"}}));

    // A second store starts with nothing in memory, so what it lists has come from the file.
    // Entries just loaded count as busy and not found on the network until something reports
    // otherwise.
    SavedDeviceStore again;
    ASSERT_TRUE(again.load());
    ASSERT_EQ(again.devices().size(), 2);
    EXPECT_EQ(again.devices().at(0).name, QStringLiteral("Mill"));
    EXPECT_TRUE(again.devices().at(0).busy);
    EXPECT_FALSE(again.devices().at(0).foundOnNetwork);
    // Every write removed its connection again.
    EXPECT_FALSE(QSqlDatabase::contains(SavedDeviceStore::threadConnectionName()));
}

TEST(SavedDeviceStore, AnOlderTableGainsTheSerialColumnAndKeepsItsRows)
{
    fenrik::test::TempAppData appData;
    FreshDefaultConnection fresh;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                    QStringLiteral("device_test_writer"));
        const QString path = AppDataPaths::path(QStringLiteral("fenrik_library.db"));
        // SQLite creates a missing file but not a missing folder, so the folder is made before the
        // open.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        // The table has just the name and address columns, with no place for a serial number;
        // load() below has to add that column without losing the row.
        ASSERT_TRUE(query.exec(QStringLiteral(
            "CREATE TABLE t_MyDeviceList (strDeviceName TEXT PRIMARY KEY, strIP TEXT)")));
        ASSERT_TRUE(query.exec(
            QStringLiteral("INSERT INTO t_MyDeviceList VALUES ('Mill', '10.0.0.2')")));
        // The query is finished before the close so that no statement is still active on the
        // connection when it is closed and removed.
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("device_test_writer"));

    SavedDeviceStore store;
    ASSERT_TRUE(store.load());
    ASSERT_EQ(store.devices().size(), 1);
    EXPECT_TRUE(store.find(QStringLiteral("Mill"))->serialNumber.isEmpty());
    // The first number given is kept; a write without one leaves it.
    store.updateDeviceIP(QStringLiteral("Mill"), QStringLiteral("10.0.0.3"),
                         QStringLiteral("SN-1"));
    store.saveDevice(QStringLiteral("Mill"), QStringLiteral("10.0.0.4"));
    store.updateDeviceIP(QStringLiteral("Mill"), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(tableRows(), (Rows{{"Mill", "10.0.0.5"}}));
    EXPECT_EQ(store.find(QStringLiteral("Mill"))->serialNumber.toStdString(), "SN-1");
    // Read back through a new store, which shows that the number reached the file and not just the
    // first store's list.
    SavedDeviceStore again;
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.find(QStringLiteral("Mill"))->serialNumber.toStdString(), "SN-1");
    // A second start finds the column and changes nothing.
    EXPECT_TRUE(SavedDeviceStore::initDeviceDatabase());
}

TEST(DevicesConnectDlg, SortsUsbSerialThenWifiByName)
{
    auto entry = [](int type, const char *name) {
        DeviceEntry e;
        e.connectionType = type;
        e.name = QString::fromLatin1(name);
        return e;
    };
    // The wanted order does not follow the type numbers: 0, then 2, then 1, then 3, with the
    // unknown 9 last. Zeta is put in ahead of Alpha so that the sort by name within one type has
    // work to do.
    QList<DeviceEntry> entries{entry(1, "Zeta"), entry(3, "Blue"), entry(1, "Alpha"),
                               entry(2, "ttyS0"), entry(9, "Other"), entry(0, "USB mill")};
    DevicesConnectDlg::sortEntries(entries);
    QStringList names;
    for (const DeviceEntry &e : entries)
        names << e.name;
    EXPECT_EQ(names.join(',').toStdString(), "USB mill,ttyS0,Alpha,Zeta,Blue,Other");
}

TEST(DevicesConnectDlg, UsbNamesFollowTheDevicePlaceAndStayUnique)
{
    // 0xCBF43926 is the published check value of the common CRC-32 for the text "123456789", so it
    // pins the polynomial, the start value and the final inversion at once.
    EXPECT_EQ(DevicesConnectDlg::crc32("123456789"), 0xCBF43926u);
    // Vendor and product are the same for every device made here; port and port path alone tell
    // two of them apart, as with two identical machines on one computer.
    auto device = [](quint8 port, const char *path) {
        QUsbDeviceInfo info;
        info.setVid(0x303A);
        info.setPid(0x4002);
        info.setBus(1);
        info.setPort(port);
        info.setPortPath(QString::fromLatin1(path));
        return info;
    };
    // The set carries the names already given out from call to call. The third call computes
    // EE8362 again, finds it taken and moves one up to EE8363.
    QSet<QString> used;
    // Suffixes checked against zlib's crc32 of vid, pid, bus, port and the port path.
    EXPECT_EQ(DevicesConnectDlg::makeUsbDisplayName("Q7", device(4, "1.4"), used).toStdString(),
              "Q7-EE8362");
    EXPECT_EQ(DevicesConnectDlg::makeUsbDisplayName("Q7", device(5, "1.5"), used).toStdString(),
              "Q7-55D491");
    // The same place again in one list takes the next suffix.
    EXPECT_EQ(DevicesConnectDlg::makeUsbDisplayName("Q7", device(4, "1.4"), used).toStdString(),
              "Q7-EE8363");
    // With an empty set the same place gets EE8362 again, so a machine keeps its name from one
    // listing to the next as long as it stays on its port.
    QSet<QString> later;
    EXPECT_EQ(DevicesConnectDlg::makeUsbDisplayName("Q7", device(4, "1.4"), later).toStdString(),
              "Q7-EE8362");
    // An empty product name and the exact placeholder text count as unknown; the comparison is
    // case-sensitive, so the lower-case spelling passes as a real name.
    EXPECT_TRUE(DevicesConnectDlg::isUnknownUsbProduct(QString()));
    EXPECT_TRUE(DevicesConnectDlg::isUnknownUsbProduct(QStringLiteral("Unknown USB Device")));
    EXPECT_FALSE(DevicesConnectDlg::isUnknownUsbProduct(QStringLiteral("unknown usb device")));
}

// Holds a popup over three saved machines and a loopback socket that answers lookups with `reply`.
// A test sets `reply` before it clicks a row, and leaves it empty to play a machine that is
// silent.
class DevicesConnectDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SavedDeviceStore seed;
        ASSERT_TRUE(SavedDeviceStore::initDeviceDatabase());
        seed.saveDevice(QStringLiteral("Workshop"), QStringLiteral("192.168.1.20"));
        seed.saveDevice(QStringLiteral("Garage"), QStringLiteral("127.0.0.2"));
        seed.saveDevice(QStringLiteral("Attic"), QString());
        // Port 0 lets the system pick a free one, so test programs running side by side do not
        // collide. The number is known after this bind, which is why the resolver gets it further
        // down.
        ASSERT_TRUE(responder.bind(QHostAddress(QHostAddress::LocalHost), 0));
        QObject::connect(&responder, &QUdpSocket::readyRead, [this] {
            // One readyRead can stand for several datagrams, and the signal does not come again
            // while some are left unread, so the queue is emptied here.
            while (responder.hasPendingDatagrams()) {
                const QNetworkDatagram query = responder.receiveDatagram();
                ++queries;
                // The query is counted before this check, so a test can tell a machine that was
                // asked and stayed silent from one that was not asked.
                if (!reply.isEmpty())
                    responder.writeDatagram(query.makeReply(reply));
            }
        });
        dlg.resolver()->setPorts(0, responder.localPort());
        // Queries go to loopback instead of the network's broadcast address, which keeps real
        // machines nearby out of the test.
        dlg.resolver()->setBroadcastAddress(QHostAddress::LocalHost);
        // A short limit keeps the tests with no usable answer quick, as they have to wait for the
        // lookup to give up.
        dlg.resolver()->setLimitMs(fenrik::test::guardMs(300));
        dlg.show();
        // The dialog was built as a member before the seeding above, so it needs this refresh to
        // show the three rows.
        dlg.sltRefreshDeviceList();
    }

    // Gives null when the name is not listed. The item belongs to the list, and filtering or
    // deleting can take it away, so look it up again after such a step.
    QListWidgetItem *row(const QString &name)
    {
        for (int i = 0; i < dlg.listWidget()->count(); ++i) {
            if (dlg.listWidget()->item(i)->data(DeviceRole::Name).toString() == name)
                return dlg.listWidget()->item(i);
        }
        return nullptr;
    }

    // The order of these members matters. The data folder has to exist before the dialog is built,
    // and the dialog goes first at the end, while the connection and the folder are still there.
    fenrik::test::TempAppData appData;
    FreshDefaultConnection fresh;
    QUdpSocket responder;
    QByteArray reply;
    int queries = 0;
    DevicesConnectDlg dlg;
};

TEST_F(DevicesConnectDlgTest, ListsSavedMachinesByNameAndFiltersIgnoringCase)
{
    EXPECT_EQ(rowNames(dlg).join(',').toStdString(), "Attic,Garage,Workshop");
    auto *filter = dlg.findChild<QLineEdit *>(QStringLiteral("lineEdit"));
    ASSERT_TRUE(filter);
    // Of the three names "Garage" alone contains "ar"; the capitals in the filter text show that
    // case is ignored.
    filter->setText(QStringLiteral("AR"));
    EXPECT_EQ(rowNames(dlg).join(',').toStdString(), "Garage");
    filter->clear();
    EXPECT_EQ(rowNames(dlg).join(',').toStdString(), "Attic,Garage,Workshop");
    EXPECT_EQ(dlg.width(), DevicesConnectDlg::kPopupWidth);
    // A wider size is asked for to show that the popup holds its fixed width.
    dlg.resize(600, 300);
    EXPECT_EQ(dlg.width(), DevicesConnectDlg::kPopupWidth);
}

TEST_F(DevicesConnectDlgTest, ClickFindsTheMachineByNameAndKeepsItOnlyWhenItSaysSo)
{
    QStringList asked;
    // An emit returns what the connected slot returns, so this lambda both records the request and
    // tells the dialog that the connection was accepted.
    QObject::connect(&dlg, &DevicesConnectDlg::sigDeviceConnected,
                     [&](const QString &address, ConnectionType type, const QString &name) {
                         EXPECT_EQ(type, ConnectionType::Wifi);
                         asked << name + '@' + address;
                         return true;
                     });
    // Only a reply with more than three fields naming the machine counts.
    reply = "Garage,127.0.0.1,8080,0,Idle";
    dlg.sltConnectDevice(row(QStringLiteral("Garage")));
    // The popup closes on the click itself, before the lookup has an answer.
    EXPECT_FALSE(dlg.isVisible());
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return !asked.isEmpty(); }));
    EXPECT_EQ(asked.join(',').toStdString(), "Garage@127.0.0.1");

    // The machine on the link calls itself something else: the stored address stays.
    CNCStateManager::instance().parseConfigText(QStringLiteral("wifi.machine_name = Other\n"));
    dlg.onInitSequenceFinished(true);
    // Rows come sorted by name, so index 1 is Garage, between Attic and Workshop.
    EXPECT_EQ(tableRows().at(1).second.toStdString(), "127.0.0.2");

    dlg.sltConnectDevice(row(QStringLiteral("Garage")));
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return asked.size() == 2; }));
    CNCStateManager::instance().parseConfigText(QStringLiteral("wifi.machine_name = Garage\n"));
    dlg.onInitSequenceFinished(true);
    // The name now matches the row that was clicked, so the address that answered replaces the
    // stored one, in the table and in the list item alike.
    EXPECT_EQ(tableRows().at(1).second.toStdString(), "127.0.0.1");
    EXPECT_EQ(row(QStringLiteral("Garage"))->data(DeviceRole::Address).toString().toStdString(),
              "127.0.0.1");
    CNCStateManager::instance().resetStatus();
}

// A machine saved with the port it was reached on keeps that port wherever it answers from.
TEST_F(DevicesConnectDlgTest, AMachineSavedWithAPortIsDialledOnThatPort)
{
    dlg.saveDeviceToDatabase(QStringLiteral("Shed"), QStringLiteral("127.0.0.3:2262"));
    dlg.sltRefreshDeviceList();
    QStringList asked;
    QObject::connect(&dlg, &DevicesConnectDlg::sigDeviceConnected,
                     [&](const QString &address, ConnectionType, const QString &name) {
                         asked << name + '@' + address;
                         return true;
                     });
    reply = "Shed,127.0.0.1,2262,0,Idle";
    ASSERT_TRUE(row(QStringLiteral("Shed")));
    dlg.sltConnectDevice(row(QStringLiteral("Shed")));
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return !asked.isEmpty(); }));
    EXPECT_EQ(asked.join(',').toStdString(), "Shed@127.0.0.1:2262");
    CNCStateManager::instance().parseConfigText(QStringLiteral("wifi.machine_name = Shed\n"));
    dlg.onInitSequenceFinished(true);
    EXPECT_EQ(row(QStringLiteral("Shed"))->data(DeviceRole::Address).toString().toStdString(),
              "127.0.0.1:2262");
    CNCStateManager::instance().resetStatus();

    // No answer: the saved address, port and all.
    reply.clear();
    asked.clear();
    dlg.sltConnectDevice(row(QStringLiteral("Shed")));
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return !asked.isEmpty(); }));
    EXPECT_EQ(asked.join(',').toStdString(), "Shed@127.0.0.1:2262");
}

TEST_F(DevicesConnectDlgTest, SilentMachineFallsBackToTheStoredAddressAndNothingWithoutOne)
{
    QStringList asked;
    QObject::connect(&dlg, &DevicesConnectDlg::sigDeviceConnected,
                     [&](const QString &address, ConnectionType, const QString &name) {
                         asked << name + '@' + address;
                         return false;
                     });
    // The reply names the machine but has three fields where at least four are needed, so it is
    // ignored and the lookup runs to its limit.
    reply = "Garage,127.0.0.1,8080";
    dlg.sltConnectDevice(row(QStringLiteral("Garage")));
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return !asked.isEmpty(); }));
    EXPECT_EQ(asked.join(',').toStdString(), "Garage@127.0.0.2");
    // Shows that a query did go out, so the stored address was used because the answer was refused
    // and not because nobody was asked.
    EXPECT_GE(queries, 1);
    EXPECT_FALSE(dlg.resolver()->isRunning());

    reply.clear();
    // The spy is in place before the click so that the end of the lookup cannot be missed. Attic
    // has no stored address, so the lookup ends without a connect request and the count stays at
    // 1.
    QSignalSpy ended(dlg.resolver(), &DeviceNameResolver::finished);
    dlg.sltConnectDevice(row(QStringLiteral("Attic")));
    ASSERT_TRUE(ended.wait(fenrik::test::guardMs(5000)));
    EXPECT_EQ(asked.size(), 1);
}

TEST(DeviceNameResolver, TakesTheSenderOfAReplyNamingTheMachine)
{
    struct Case
    {
        const char *payload;
        const char *sender;
        const char *expected;
    };
    const Case cases[] = {
        {"Mill,10.0.0.9,8080,0,Idle", "::ffff:192.168.1.5", "192.168.1.5"},
        {"Mill,,,", "192.168.1.6", "192.168.1.6"},
        {"Mill,10.0.0.9,8080", "192.168.1.7", ""},
        {"mill,10.0.0.9,8080,0", "192.168.1.8", ""},
        {"", "192.168.1.9", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DeviceNameResolver::replySender(c.payload, QString::fromLatin1(c.sender),
                                                  QStringLiteral("Mill"))
                      .toStdString(),
                  c.expected)
            << c.payload;
    }
}

TEST_F(DevicesConnectDlgTest, DeletedRowGoesAtOnceAndStaysGone)
{
    QListWidgetItem *item = row(QStringLiteral("Garage"));
    ASSERT_TRUE(item);
    auto *widget = qobject_cast<DeviceItemWgt *>(dlg.listWidget()->itemWidget(item));
    ASSERT_TRUE(widget);
    // The click removes the row, so `item` and `widget` must not be used after this line.
    widget->findChild<QPushButton *>(QStringLiteral("btnImgDevDel"))->click();
    EXPECT_EQ(rowNames(dlg).join(',').toStdString(), "Attic,Workshop");
    EXPECT_EQ(tableRows(), (Rows{{"Attic", ""}, {"Workshop", "192.168.1.20"}}));
    // Clearing the loaded mark before the refresh checks that Garage stays away when the list is
    // filled again, not just right after the click.
    dlg.setSavedListLoaded(false);
    dlg.sltRefreshDeviceList();
    EXPECT_EQ(rowNames(dlg).join(',').toStdString(), "Attic,Workshop");
}

TEST_F(DevicesConnectDlgTest, TypedAddressIsSavedUnderTheNameTheMachineReports)
{
    // A name left in the singleton by an earlier test would be taken as this machine's name and
    // break the first check below.
    CNCStateManager::instance().resetStatus();
    QObject::connect(&dlg, &DevicesConnectDlg::sigDeviceConnected,
                     [](const QString &, ConnectionType, const QString &) { return true; });
    ASSERT_TRUE(dlg.sltIPConnectDev(QStringLiteral("192.168.1.77")));
    // No name from the machine: nothing is stored.
    dlg.onInitSequenceFinished(true);
    EXPECT_EQ(tableRows().size(), 3u);

    ASSERT_TRUE(dlg.sltIPConnectDev(QStringLiteral("192.168.1.77")));
    CNCStateManager::instance().parseConfigText(QStringLiteral("wifi.machine_name = Loft\n"));
    // The name is known this time but the start sequence failed, so nothing is stored. The pending
    // address is dropped too, so a later success cannot save it by mistake.
    dlg.onInitSequenceFinished(false);
    EXPECT_EQ(tableRows().size(), 3u);
    EXPECT_TRUE(dlg.pendingAddress().isEmpty());

    ASSERT_TRUE(dlg.sltIPConnectDev(QStringLiteral("192.168.1.77")));
    // The name Loft is still set from the failed attempt, as nothing has reset the state, so this
    // success stores the typed address under it.
    dlg.onInitSequenceFinished(true);
    EXPECT_EQ(tableRows(), (Rows{{"Attic", ""}, {"Garage", "127.0.0.2"}, {"Loft", "192.168.1.77"},
                                 {"Workshop", "192.168.1.20"}}));
    EXPECT_TRUE(row(QStringLiteral("Loft")));

    // A known name gets its address updated, not a second row.
    CNCStateManager::instance().parseConfigText(QStringLiteral("wifi.machine_name = Garage\n"));
    ASSERT_TRUE(dlg.sltIPConnectDev(QStringLiteral("192.168.1.31")));
    dlg.onInitSequenceFinished(true);
    EXPECT_EQ(tableRows().at(1), (std::pair<QString, QString>{"Garage", "192.168.1.31"}));
    EXPECT_EQ(row(QStringLiteral("Garage"))->data(DeviceRole::Address).toString(),
              QStringLiteral("192.168.1.31"));
    CNCStateManager::instance().resetStatus();
}

TEST_F(DevicesConnectDlgTest, ASavedMachineMovesOnlyForItsOwnSerialNumber)
{
    CNCStateManager &state = CNCStateManager::instance();
    state.resetStatus();
    QObject::connect(&dlg, &DevicesConnectDlg::sigDeviceConnected,
                     [](const QString &, ConnectionType, const QString &) { return true; });
    state.parseConfigText(QStringLiteral("wifi.machine_name = Garage\n"));
    state.onNormalInfo("sn = SN-GARAGE");
    ASSERT_TRUE(dlg.sltIPConnectDev(QStringLiteral("192.168.1.31")));
    // The seeded Garage row has no serial number yet, so the first machine of that name is
    // accepted and its number is kept with the row for later comparisons.
    dlg.onInitSequenceFinished(true);
    EXPECT_EQ(tableRows().at(1), (std::pair<QString, QString>{"Garage", "192.168.1.31"}));

    // Another host that calls itself Garage but has another number does not move the row.
    state.resetStatus();
    // The reset has to clear the serial number as well; otherwise the next machine would be taken
    // for the one before it.
    EXPECT_TRUE(state.machineSerialNumber().isEmpty());
    state.parseConfigText(QStringLiteral("wifi.machine_name = Garage\n"));
    state.onNormalInfo("sn = SN-ROGUE");
    ASSERT_TRUE(dlg.sltIPConnectDev(QStringLiteral("192.168.1.66")));
    dlg.onInitSequenceFinished(true);
    EXPECT_EQ(tableRows().at(1), (std::pair<QString, QString>{"Garage", "192.168.1.31"}));
    EXPECT_EQ(row(QStringLiteral("Garage"))->data(DeviceRole::Address).toString().toStdString(),
              "192.168.1.31");
    // Nor one that gives no number at all.
    state.resetStatus();
    state.parseConfigText(QStringLiteral("wifi.machine_name = Garage\n"));
    ASSERT_TRUE(dlg.sltIPConnectDev(QStringLiteral("192.168.1.67")));
    dlg.onInitSequenceFinished(true);
    EXPECT_EQ(tableRows().at(1).second.toStdString(), "192.168.1.31");

    state.onNormalInfo("sn = SN-GARAGE");
    ASSERT_TRUE(dlg.sltIPConnectDev(QStringLiteral("192.168.1.32")));
    dlg.onInitSequenceFinished(true);
    EXPECT_EQ(tableRows().at(1).second.toStdString(), "192.168.1.32");
    state.resetStatus();
}

// Machines that advertise over Bluetooth LE, as a scan would report them.
class FakeBleScan : public BluetoothScanSource
{
public:
    using BluetoothScanSource::BluetoothScanSource;
    // Ignores the requested duration and reports every machine before it returns, so `seen` must
    // be filled first. It does not signal an end, so a test has to announce that the scan is
    // complete.
    void startScanning(int) override
    {
        for (const Peripheral &each : seen)
            emit deviceDiscovered(each.address, each.name, each.rssi);
    }
    void stopScanning() override {}
    bool isScanning() const override { return false; }
    QList<Peripheral> cachedDevices() const override { return seen; }
    QList<Peripheral> seen;
};

// The add-device scan offers Bluetooth machines without their advertising prefix and leaves
// out the ones already saved; the list's own refresh waits while it runs.
TEST_F(DevicesConnectDlgTest, AddDeviceScanOffersUnsavedBluetoothMachines)
{
    auto service = std::make_shared<DeviceDiscoveryService>(nullptr, 0);
    FakeBleScan scan;
    scan.seen = {{QStringLiteral("AA:00:00:00:00:01"), QStringLiteral("Fenrik_Q7_Loft"), -40},
                 {QStringLiteral("AA:00:00:00:00:02"), QStringLiteral("FX_Garage"), -50},
                 {QStringLiteral("AA:00:00:00:00:03"), QStringLiteral("Shed"), -60}};
    // The service is given the address of a local object, so it has to be detached before that
    // object goes out of scope.
    service->setBluetoothSource(&scan);
    dlg.setDiscoveryService(service);
    dlg.sltScanWirelessList();
    ASSERT_TRUE(fenrik::test::waitUntil(
        [&] { return service->discoveredDevices(ConnectionType::Bluetooth).size() == 3; }));
    const QStringList before = rowNames(dlg);
    // A refresh in the middle of the scan must leave the rows as they were.
    dlg.sltRefreshDeviceList();
    EXPECT_EQ(rowNames(dlg), before);
    // Emitted by hand in place of the scan's end, which the fake source does not report; the
    // offered list is read after it.
    emit service->scanCompleted(3, 3, 0);
    QListWidget *offered = dlg.addDeviceDialog()->bluetoothList();
    QStringList names;
    for (int i = 0; i < offered->count(); ++i)
        names << offered->item(i)->data(Qt::UserRole + 1).toString();
    // Sorted so that the check does not depend on the order in which machines were found.
    // Fenrik_Q7_Loft becomes Loft, Shed has no prefix to lose, and FX_Garage becomes Garage, which
    // is already saved and is left out.
    names.sort();
    EXPECT_EQ(names, QStringList({"Loft", "Shed"}));
    dlg.setDiscoveryService(nullptr);
    // `scan` was declared after `service` and is destroyed first, so without this the service
    // would still hold a pointer to a dead object.
    service->setBluetoothSource(nullptr);
}

// Network machines a refresh saw but that are not saved are offered as soon as the add-device
// scan starts, even when discovery has forgotten them meanwhile.
TEST_F(DevicesConnectDlgTest, AddDeviceScanOffersTheUnsavedMachinesTheLastRefreshSaw)
{
    // Declared before the service that uses it, so the clock outlives it. Time stands still until
    // the test advances it, however slow the computer is.
    fenrik::test::ManualLinkClock clock;
    auto service = std::make_shared<DeviceDiscoveryService>(nullptr, 0, &clock);
    dlg.setDiscoveryService(service);
    dlg.sltRefreshDeviceList();
    // Asked for after the refresh above. A zero would mean that the detector is not listening, and
    // the datagrams below would go nowhere.
    const quint16 detector = service->networkDetector()->boundPort();
    ASSERT_NE(detector, 0);
    QSignalSpy heard(service->networkDetector(), &MachineDetector::machineDiscovered);
    QUdpSocket machine;
    for (const char *line : {"Loft,127.0.0.1,2222,0,Idle", "Garage,127.0.0.1,2223,0,Idle"})
        machine.writeDatagram(QByteArray(line), QHostAddress::LocalHost, detector);
    // Delivery over UDP takes real time even with a manual clock, so both machines must have been
    // heard before the clock is moved past the discovery time.
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return heard.count() == 2; }));
    clock.advance(DevicesConnectDlg::kDiscoveryTimeoutMs);
    ASSERT_EQ(service->discoveredDevices(ConnectionType::Wifi).size(), 2);
    // This refresh lets the dialog see both machines. Clearing the service afterwards means that
    // whatever is offered next comes from what the dialog itself remembered.
    dlg.sltRefreshDeviceList();
    service->clearDevices();

    dlg.sltScanWirelessList();
    QListWidget *offered = dlg.addDeviceDialog()->wifiList();
    QStringList names;
    for (int i = 0; i < offered->count(); ++i)
        names << offered->item(i)->data(Qt::UserRole + 1).toString();
    // Garage was heard as well but is a saved machine, so Loft alone is offered, and that before
    // the scan has completed.
    EXPECT_EQ(names, QStringList({"Loft"}));
    emit service->scanCompleted(0, 0, 0);
    dlg.setDiscoveryService(nullptr);
}

// A chosen machine is saved only when the page connected to it; one just given its Wi-Fi is
// looked for by name, and saved without an address when it cannot be found yet.
TEST_F(DevicesConnectDlgTest, ChosenMachinesAreSavedWhenTheyConnect)
{
    // Captured by reference below, so changing it later changes how the page answers the next
    // connect request.
    bool answer = false;
    QStringList asked;
    QObject::connect(&dlg, &DevicesConnectDlg::sigDeviceConnected,
                     [&](const QString &address, ConnectionType, const QString &name) {
                         asked << name + '@' + address;
                         return answer;
                     });
    QStringList warned;
    // Collects the warnings in a list instead of opening a box, which would wait for a user and
    // block the test.
    dlg.setWarn([&](QWidget *, const QString &, const QString &text) { warned << text; });
    // The page refuses this connection, so the table keeps its three seeded rows; the same call is
    // stored once the answer is true.
    dlg.sltAddDeviceToSQL(QStringLiteral("192.168.1.50"), QStringLiteral("Porch"), false);
    EXPECT_EQ(tableRows().size(), 3u);
    answer = true;
    dlg.sltAddDeviceToSQL(QStringLiteral("192.168.1.50"), QStringLiteral("Porch"), false);
    EXPECT_EQ(tableRows().at(2), (std::pair<QString, QString>{"Porch", "192.168.1.50"}));

    // Stands in for the network search and knows Loft alone; for another name it returns false and
    // leaves `found` untouched.
    dlg.setWifiSearch([](const QString &name, DiscoveredDevice &found) {
        if (name != QLatin1String("Loft"))
            return false;
        found.name = name;
        found.ipAddress = QStringLiteral("192.168.1.61");
        return true;
    });
    // With true as the last argument the machine is looked for by name, so the address can be
    // empty; the one the search found is dialled and saved.
    dlg.sltAddDeviceToSQL(QString(), QStringLiteral("Loft"), true);
    EXPECT_EQ(asked.last().toStdString(), "Loft@192.168.1.61");
    dlg.sltAddDeviceToSQL(QString(), QStringLiteral("Shed"), true);
    // One warning in total: the search for Shed gave it, and the refused connection to Porch did
    // not. Shed is saved all the same, with an empty address.
    ASSERT_EQ(warned.size(), 1);
    EXPECT_TRUE(warned.first().startsWith(QStringLiteral("No device found!")));
    EXPECT_EQ(tableRows(), (Rows{{"Attic", ""}, {"Garage", "127.0.0.2"}, {"Loft", "192.168.1.61"},
                                 {"Porch", "192.168.1.50"}, {"Shed", ""},
                                 {"Workshop", "192.168.1.20"}}));
}

TEST(ControlWidgetDevices, HeaderCardTogglesTheDeviceList)
{
    fenrik::test::TempAppData appData;
    FreshDefaultConnection fresh;
    ControlWidget page;
    page.resize(1100, 700);
    page.show();
    // The window must really be on screen before the clicks, as the dialog's visibility is part of
    // what is checked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QWidget *card = page.findChild<QWidget *>(QStringLiteral("widget_Containers_Info"));
    ASSERT_TRUE(card);
    ASSERT_TRUE(page.devicesDialog());
    EXPECT_FALSE(page.devicesDialog()->isVisible());
    QTest::mouseClick(card, Qt::LeftButton);
    // The dialog's own visibility and the page's record of it are checked together after each
    // click, because the next click could go the wrong way if they drifted apart.
    EXPECT_TRUE(page.devicesDialog()->isVisible());
    EXPECT_TRUE(page.devicesDialogVisible());
    QTest::mouseClick(card, Qt::LeftButton);
    EXPECT_FALSE(page.devicesDialog()->isVisible());
    EXPECT_FALSE(page.devicesDialogVisible());
}

// The popup with saved machines in English and Chinese, written to $FENRIK_SHOTS_DIR when set.
TEST(DevicesConnectDlgScreens, PopupInBothLanguages)
{
    const QString shots = qEnvironmentVariable("FENRIK_SHOTS_DIR");
    // Without a folder for the pictures there is nothing to produce, so an ordinary test run skips
    // this one.
    if (shots.isEmpty())
        GTEST_SKIP() << "FENRIK_SHOTS_DIR is not set";
    fenrik::test::TempAppData appData;
    FreshDefaultConnection fresh;
    registerWidgetResources();
    qApp->setStyleSheet(programStyleSheet());
    {
        SavedDeviceStore seed;
        ASSERT_TRUE(SavedDeviceStore::initDeviceDatabase());
        seed.saveDevice(QStringLiteral("Workshop mill"), QStringLiteral("192.168.1.20"));
        seed.saveDevice(QStringLiteral("Garage router"), QStringLiteral("192.168.1.30"));
        seed.saveDevice(QStringLiteral("Attic"), QString());
    }
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("zh_CN")}) {
        // Made anew for each language and installed before the dialog is built, so texts set in
        // the dialog's constructor are translated too. English needs no translation file.
        QTranslator translator;
        if (language != QLatin1String("en")) {
            ASSERT_TRUE(translator.load(QStringLiteral(":/translations/FenrikStudio_zh_CN.qm")));
            QCoreApplication::installTranslator(&translator);
        }
        DevicesConnectDlg dlg;
        dlg.prepareForPopup();
        dlg.show();
        dlg.sltRefreshDeviceList();
        // Two machines get a state by hand, one Idle and one Run, while Attic stays as loaded, so
        // one picture shows rows in different states.
        dlg.sltUpdateDeviceInfo(QStringLiteral("Workshop mill"), QStringLiteral("192.168.1.20"),
                                true, false, QStringLiteral("Idle"));
        dlg.sltUpdateDeviceInfo(QStringLiteral("Garage router"), QStringLiteral("192.168.1.30"),
                                true, true, QStringLiteral("Run"));
        // Lets pending layout and style work finish before the picture is taken.
        QApplication::processEvents();
        EXPECT_TRUE(dlg.grab().save(shots + QStringLiteral("/devices_popup_%1.png").arg(language)));
        QCoreApplication::removeTranslator(&translator);
    }
    // The application object is shared with the tests that run after this one, so the style sheet
    // is taken off again.
    qApp->setStyleSheet(QString());
}
