/*
 * Runs BluetoothDeviceScanner against an adapter without hardware. The fixture installs a factory
 * whose adapters all share one ScanAdapterState, through which a test switches failures on, counts
 * calls and delivers reports. A report goes straight to the handler the scanner installed, and its
 * effect is checked in signals and in the static device cache. Factory, cache and client
 * registration are static, so tests must undo what they set.
 */
#include <bluetooth/BleRuntime.h>
#include <bluetooth/BluetoothDeviceScanner.h>

#include <support/LogCapture.h>

#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

// An adapter whose reports the test makes.
struct ScanAdapterState
{
    bool enabled = true;
    bool startFails = false;
    int starts = 0;
    int stops = 0;
    // One slot for all adapters: with two scanners a report reaches the one that set its handler
    // last.
    BleAdapter::ReportHandler handler;
};

class ScanAdapter : public BleAdapter
{
public:
    explicit ScanAdapter(std::shared_ptr<ScanAdapterState> state) : m(std::move(state)) {}
    bool isEnabled() const override { return m->enabled; }
    void setReportHandler(ReportHandler handler) override { m->handler = std::move(handler); }
    bool startScan() override
    {
        // Counts attempts, including those that fail.
        ++m->starts;
        return !m->startFails;
    }
    bool stopScan() override
    {
        ++m->stops;
        return true;
    }
    std::shared_ptr<ScanAdapterState> m;
};

class ScannerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factory captures the fixture, so TearDown() must remove it before the fixture is
        // destroyed.
        BluetoothDeviceScanner::setAdapterFactory(
            [this] { return std::make_unique<ScanAdapter>(adapter); });
    }
    void TearDown() override { BluetoothDeviceScanner::setAdapterFactory({}); }

    // Needs a handler, so call it only once a scan has started. update marks a repeated report of
    // a known device.
    void report(const char *address, const char *name, bool update = false)
    {
        adapter->handler({QLatin1String(address), QLatin1String(name), -50}, update);
    }

    std::shared_ptr<ScanAdapterState> adapter = std::make_shared<ScanAdapterState>();
};

TEST_F(ScannerTest, ControllerScanTakesMachinesAndCachesThem)
{
    fenrik::test::LogCapture capture({QStringLiteral("fenrik.*")});
    BluetoothDeviceScanner scanner(BluetoothDeviceScanner::Controller);
    scanner.setupOnBleThread();
    QSignalSpy found(&scanner, &BluetoothDeviceScanner::deviceDiscovered);
    QSignalSpy updated(&scanner, &BluetoothDeviceScanner::deviceUpdated);
    QSignalSpy done(&scanner, &BluetoothDeviceScanner::scanCompleted);
    scanner.startScanning(0);
    ASSERT_TRUE(scanner.isScanning());
    report("BB:00", "Fenrik_Q7_1234");
    report("AA:00", "FX_12");
    report("CC:00", "RFT_9");
    report("DD:00", "Fenrik");
    report("BB:00", "Fenrik_Q7_1234", true);
    // BB:00 and AA:00 count as found. "RFT_9" and the bare "Fenrik" are refused, and the repeated
    // report is an update that is not logged again.
    EXPECT_EQ(found.count(), 2);
    EXPECT_EQ(updated.count(), 1);
    EXPECT_EQ(capture.text().count(QStringLiteral("Blufi device:")), 2);
    ASSERT_TRUE(BluetoothDeviceScanner::findControllerPeripheral(QStringLiteral("AA:00")));
    EXPECT_FALSE(BluetoothDeviceScanner::findControllerPeripheral(QStringLiteral("CC:00")));
    const auto devices = BluetoothDeviceScanner::controllerDevices();
    ASSERT_EQ(devices.size(), 2);
    // AA:00 comes first although BB:00 was reported before it, so the list is not in order of
    // arrival.
    EXPECT_EQ(devices.first().address, QStringLiteral("AA:00"));
    scanner.stopScanning();
    ASSERT_EQ(done.count(), 1);
    // scanCompleted carries the number of devices, 2, not the three accepted reports.
    EXPECT_EQ(done.first().first().toInt(), 2);
    // Stopping an idle scanner says nothing.
    scanner.stopScanning();
    EXPECT_EQ(done.count(), 1);
    // A new scan starts from an empty cache.
    scanner.startScanning(5000);
    // The time limit is a QTimer owned by the scanner, with the interval in milliseconds.
    auto *timer = scanner.findChild<QTimer *>();
    ASSERT_TRUE(timer && timer->isActive());
    EXPECT_EQ(timer->interval(), 5000);
    EXPECT_TRUE(BluetoothDeviceScanner::controllerDevices().isEmpty());
    scanner.stopScanning();
}

// One side scans at a time: controllers and BluFi clients stop a tag scan and keep it off.
TEST_F(ScannerTest, TheControllerSideTakesTheAdapterFromTheTagScan)
{
    BluetoothDeviceScanner tags(BluetoothDeviceScanner::RftTag);
    BluetoothDeviceScanner machines(BluetoothDeviceScanner::Controller);
    tags.setupOnBleThread();
    machines.setupOnBleThread();
    QSignalSpy tagsDone(&tags, &BluetoothDeviceScanner::scanCompleted);
    QSignalSpy blocked(&tags, &BluetoothDeviceScanner::ScanBlocked);
    tags.startScanning(0);
    ASSERT_TRUE(tags.isScanning());
    report("EE:00", "RFT_A1");
    ASSERT_TRUE(BluetoothDeviceScanner::findCachedPeripheral(QStringLiteral("EE:00"), true));

    // The takeover is complete when this call returns: the tag scan has ended with one
    // scanCompleted and one ScanBlocked.
    machines.startScanning(0);
    EXPECT_TRUE(machines.isScanning());
    EXPECT_FALSE(tags.isScanning());
    ASSERT_EQ(tagsDone.count(), 1);
    ASSERT_EQ(blocked.count(), 1);
    EXPECT_TRUE(blocked.first().first().toString().startsWith(QStringLiteral("RFT 扫描已停止")));
    // A start refused while the controllers scan raises ScanBlocked again, with a different text
    // from that of a scan cut short.
    tags.startScanning(0);
    EXPECT_FALSE(tags.isScanning());
    ASSERT_EQ(blocked.count(), 2);
    EXPECT_TRUE(blocked.last().first().toString().startsWith(QStringLiteral("控制器蓝牙发现")));
    machines.stopScanning();

    tags.startScanning(0);
    ASSERT_TRUE(tags.isScanning());
    QObject client;
    // A registered client is enough to stop the tag scan and keep it off, even with no controller
    // scan running.
    BluetoothDeviceScanner::registerBlufiClient(&client);
    EXPECT_FALSE(tags.isScanning());
    tags.startScanning(0);
    EXPECT_FALSE(tags.isScanning());
    // client lives on the stack and the registration is static, so it has to be withdrawn before
    // the test ends.
    BluetoothDeviceScanner::unregisterBlufiClient(&client);
    tags.startScanning(0);
    EXPECT_TRUE(tags.isScanning());
    tags.stopScanning();
}

TEST_F(ScannerTest, NoScanWithoutAnAdapterThatIsOn)
{
    BluetoothDeviceScanner scanner(BluetoothDeviceScanner::Controller);
    adapter->enabled = false;
    scanner.startScanning(0);
    EXPECT_FALSE(scanner.isScanning());
    // The adapter's state is asked first: one that is off is not even told to start.
    EXPECT_EQ(adapter->starts, 0);
    adapter->enabled = true;
    adapter->startFails = true;
    scanner.startScanning(0);
    EXPECT_FALSE(scanner.isScanning());
    // Now the factory gives no adapter at all, and starting must simply not scan. TearDown()
    // removes this factory too.
    BluetoothDeviceScanner::setAdapterFactory([] { return std::unique_ptr<BleAdapter>(); });
    BluetoothDeviceScanner none(BluetoothDeviceScanner::Controller);
    none.startScanning(0);
    EXPECT_FALSE(none.isScanning());
}
