#include "MachineTestSupport.h"
#include "ManualLinkClock.h"
#include "fake/FakeAnnouncer.h"
#include "fake/PtyPair.h"

#include "../usblink/FakeUsbBackend.h"

#include <machine/discovery/BluetoothScanSource.h>
#include <machine/discovery/DeviceDiscoveryService.h>
#include <machine/discovery/MachineDetector.h>

#include <support/LogCapture.h>
#include <support/Wait.h>

#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using fenrik::test::FakeAnnouncer;
using fenrik::test::waitUntil;

QUsbDeviceInfo usbInfo(const QString &portPath, const QString &serial, quint8 interfaceNumber)
{
    QUsbDeviceInfo info;
    info.setVid(0x303A);
    info.setPid(0x4002);
    info.setBus(1);
    info.setPort(4);
    info.setPortPath(portPath);
    info.setSerialNumber(serial);
    info.setInterfaceNumber(interfaceNumber);
    return info;
}

TEST(DiscoveredDeviceRecordTest, IdsAreStablePerTransport)
{
    EXPECT_EQ(DeviceDiscoveryService::usbDeviceId(usbInfo("1.4", "A1B2", 0)),
              "USB-303A_4002-1-1.4-A1B2-0");
    EXPECT_EQ(DeviceDiscoveryService::usbDeviceId(usbInfo("", "", 1)), "USB-303A_4002-1-4--1");
    EXPECT_EQ(DeviceDiscoveryService::usbDeviceId(usbInfo("1.4", "%1%2", 0)),
              "USB-303A_4002-1-1.4-%1%2-0");
    SerialPortInfo port;
    port.portName = "COM3";
    EXPECT_EQ(DeviceDiscoveryService::serialDeviceId(port), "SERIAL-COM3-0_0");
    DiscoveredMachine machine;
    machine.ipAddress = "192.168.1.20";
    machine.port = 2222;
    machine.isBusy = true;
    EXPECT_EQ(DeviceDiscoveryService::networkDeviceId(machine), "NETWORK-192.168.1.20-2222");
    const DiscoveredDevice busy = DeviceDiscoveryService::createNetworkDevice(machine);
    EXPECT_EQ(busy.priority, 1);
    EXPECT_FALSE(DeviceDiscoveryService::defaultDeviceFilter(busy));
    EXPECT_EQ(DeviceDiscoveryService::connectionTypeFromString("wifi"), ConnectionType::Usb);
    EXPECT_EQ(DeviceDiscoveryService::connectionTypeToString(static_cast<ConnectionType>(7)),
              "Unknown");
}

TEST(DiscoveredDeviceRecordTest, DefaultOrderPutsUsbFirstAndBluetoothLast)
{
    DiscoveredMachine idle;
    idle.ipAddress = "10.0.0.1";
    idle.port = 1;
    idle.name = "b";
    DiscoveredMachine busy = idle;
    busy.port = 2;
    busy.name = "a";
    busy.isBusy = true;
    SerialPortInfo port;
    port.portName = "ttyUSB0";
    QList<DiscoveredDevice> list{DeviceDiscoveryService::createBluetoothDevice("AA", "ble", -40),
                                 DeviceDiscoveryService::createNetworkDevice(busy),
                                 DeviceDiscoveryService::createSerialDevice(port),
                                 DeviceDiscoveryService::createNetworkDevice(idle),
                                 DeviceDiscoveryService::createUsbDevice(usbInfo("1", "S", 0))};
    std::sort(list.begin(), list.end(), &DeviceDiscoveryService::defaultDeviceOrder);
    QStringList order;
    for (const DiscoveredDevice &d : list)
        order << d.identifier;
    EXPECT_EQ(order, QStringList({"USB-303A_4002-1-1-S-0", "SERIAL-ttyUSB0-0_0",
                                  "NETWORK-10.0.0.1-1", "NETWORK-10.0.0.1-2", "AA"}));
}

// A Bluetooth scanner standing in for the device connection side.
class FakeBluetoothSource : public BluetoothScanSource
{
public:
    void startScanning(int) override { scanning = true; }
    void stopScanning() override { scanning = false; }
    bool isScanning() const override { return scanning; }
    QList<Peripheral> cachedDevices() const override { return cache; }

    bool scanning = false;
    QList<Peripheral> cache;
};

class DiscoveryServiceTest : public ::testing::Test
{
protected:
    DiscoveryServiceTest()
    {
        service.serialPortScanner()->setEnumerator([this] { return serialPorts; });
    }

    QStringList ids() const
    {
        QStringList list;
        for (const DiscoveredDevice &d : service.allDevices())
            list << d.identifier;
        return list;
    }

    fenrik::test::LogCapture capture{fenrik::test::kMachineCategories};
    FakeUsbBackend usb;
    fenrik::test::ManualLinkClock clock;
    QList<SerialPortInfo> serialPorts;
    DeviceDiscoveryService service{nullptr, 0, &clock};
};

TEST_F(DiscoveryServiceTest, NetworkSerialAndUsbFillOneTableAndLeaveIt)
{
    PtyPair pty;
    if (!pty.start())
        GTEST_SKIP() << "socat is not installed";
    SerialPortInfo port;
    port.portName = QFileInfo(pty.programEnd()).fileName().toStdString();
    port.systemLocation = pty.programEnd().toStdString();
    port.vendorId = 0x0403;
    port.productId = 0x6001;
    SerialPortInfo other = port;
    other.portName = "ttyOther";
    other.productId = 0x6015;
    serialPorts = {port, other};
    const int machineInterface = usb.plug(FakeUsbBackend::bulkDevice(0x303A, 0x4002, 1, {1, 4}, "A1B2"));
    usb.plug(FakeUsbBackend::bulkDevice(0x1234, 0x4002, 1, {2}, "NOTOURS"));

    QSignalSpy completed(&service, &DeviceDiscoveryService::scanCompleted);
    service.startDiscovery(DISCOVERY_NETWORK | DISCOVERY_SERIAL | DISCOVERY_USB, 3000);
    const quint16 detectorPort = service.networkDetector()->boundPort();
    ASSERT_NE(detectorPort, 0);
    FakeAnnouncer machine("Mill A,127.0.0.1,2222,0,rev2");
    QSignalSpy heard(service.networkDetector(), &MachineDetector::machineDiscovered);
    machine.announceTo(detectorPort);
    ASSERT_TRUE(waitUntil([&] { return heard.count() == 1; }));
    EXPECT_TRUE(service.isDiscovering());
    clock.advance(3000);
    ASSERT_FALSE(service.isDiscovering());
    ASSERT_EQ(completed.count(), 1);

    const std::string serialId = "SERIAL-" + port.portName + "-1027_24577";
    EXPECT_EQ(ids(), QStringList({"NETWORK-127.0.0.1-2222", QString::fromStdString(serialId),
                                  "USB-303A_4002-1-1.4-A1B2-0"}));
    const DiscoveredDevice network = service.getDevice("NETWORK-127.0.0.1-2222");
    EXPECT_EQ(network.portOrPath, "127.0.0.1:2222");
    EXPECT_EQ(network.extraInfo, "rev2");

    // The same machines found again keep their ids.
    service.startDiscovery(DISCOVERY_SERIAL | DISCOVERY_USB, 20);
    EXPECT_EQ(service.deviceCount(), 3);

    // Sources that stop reporting take their devices out.
    serialPorts.clear();
    usb.unplug(machineInterface);
    service.startDiscovery(DISCOVERY_SERIAL | DISCOVERY_USB, 20);
    EXPECT_EQ(ids(), QStringList({"NETWORK-127.0.0.1-2222"}));
    QSignalSpy lost(&service, &DeviceDiscoveryService::deviceLost);
    clock.advance(40000); // the detector's clean-up drops the silent machine
    EXPECT_EQ(service.deviceCount(), 0);
    ASSERT_GE(lost.count(), 1);
}

TEST_F(DiscoveryServiceTest, BluetoothReportsArriveThroughTheAdapterAndTheTableIsBounded)
{
    FakeBluetoothSource bluetooth;
    service.setBluetoothSource(&bluetooth);
    service.startDiscovery(DISCOVERY_BLUETOOTH, 4000);
    EXPECT_TRUE(bluetooth.scanning);
    for (int i = 0; i < DeviceDiscoveryService::MAX_DEVICES + 20; ++i)
        emit bluetooth.deviceDiscovered(QStringLiteral("AA:%1").arg(i), "Mill", -50);
    ASSERT_TRUE(waitUntil([&] { return service.deviceCount() == DeviceDiscoveryService::MAX_DEVICES; }));
    bluetooth.scanning = false;
    bluetooth.cache = {{"AA:1", "Mill", -40}};
    QSignalSpy completed(&service, &DeviceDiscoveryService::scanCompleted);
    emit bluetooth.scanCompleted(1);
    ASSERT_TRUE(waitUntil([&] { return completed.count() == 1; }));
    EXPECT_EQ(ids(), QStringList({"AA:1"}));
    EXPECT_FALSE(service.isDiscovering());
}

TEST_F(DiscoveryServiceTest, ReportsAreDeliveredInBurstsAndExpire)
{
    QSignalSpy discovered(&service, &DeviceDiscoveryService::deviceDiscovered);
    QSignalSpy changed(&service, &DeviceDiscoveryService::deviceListChanged);
    SerialPortInfo port;
    port.portName = "ttyUSB0";
    port.vendorId = 0x0403;
    port.productId = 0x6001;
    serialPorts = {port};
    service.startDiscovery(DISCOVERY_SERIAL, 20);
    EXPECT_EQ(discovered.count(), 0);
    clock.advance(DeviceDiscoveryService::NOTIFY_INTERVAL_MS);
    EXPECT_EQ(discovered.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(service.setDeviceBusy("SERIAL-ttyUSB0-1027_24577", true));
    EXPECT_TRUE(service.discoveredDevices().isEmpty());
    service.setDeviceFilter({});
    EXPECT_TRUE(service.discoveredDevices().isEmpty());
    service.setDeviceFilter([](const DiscoveredDevice &) { return true; });
    EXPECT_EQ(service.discoveredDevices().size(), 1);
}

} // namespace
