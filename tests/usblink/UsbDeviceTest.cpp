/*
 * Opens QUsbDevice against a fake USB bus and checks which device is picked, what open() returns
 * and which signals follow. The library calls are never handed the backend, so a FakeUsbBackend
 * has to exist before the code under test runs and outlive the devices opened on it. Tests plug
 * descriptions into the bus, set a selector with setId, open, and then compare the device's own
 * view with the bus's counters of handles and claimed interfaces. Failures are injected through
 * error fields of the plugged description.
 */
#include "FakeUsbBackend.h"

#include <usblink/QUsbDevice.h>

#include <support/CaseName.h>
#include <support/QtPrinters.h>
#include <support/Wait.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Two devices share vendor, product and bus, so a selector by that pair alone cannot tell them
// apart; the port does. The device under test is declared after the bus and is therefore destroyed
// before it.
class UsbDeviceOpen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        other =
            bus.plug(FakeUsbBackend::bulkDevice(0x303A, 0x4002, 1, {2}, QStringLiteral("OTHER")));
        machine = bus.plug(FakeUsbBackend::bulkDevice(0x303A, 0x4002, 1, {3}, QString()));
        device = std::make_unique<QUsbDevice>();
    }

    FakeUsbBackend bus;
    int other = -1;
    int machine = -1;
    std::unique_ptr<QUsbDevice> device;
};

TEST_F(UsbDeviceOpen, SelectsTheDeviceAtThePortPath)
{
    // QUsb::Id takes the product first and the vendor second, then bus and port.
    device->setId(QUsb::Id(0x4002, 0x303A, 1, 3));
    device->setPortPath(QStringLiteral("3"));
    QList<bool> changes;
    QObject::connect(device.get(), &QUsbDevice::connectionChanged, device.get(),
                     [&](bool connected) { changes.append(connected); });
    ASSERT_EQ(device->open(), 0);
    EXPECT_TRUE(device->isConnected());
    EXPECT_EQ(bus.claimedInterface(machine), 0);
    // -1 stands for no claimed interface: the twin on port 2 was left alone.
    EXPECT_EQ(bus.claimedInterface(other), -1);
    EXPECT_EQ(device->pid(), 0x4002);
    EXPECT_EQ(device->vid(), 0x303A);
    EXPECT_EQ(device->deviceInfo().deviceId(), QStringLiteral("USB_303a_4002_1_3_0_NOSERIAL"));
    EXPECT_EQ(device->deviceInfo().deviceAddress(), bus.addressOf(machine));
    EXPECT_EQ(device->endpointIn(), 0x81);
    EXPECT_EQ(device->maxPacketSize(), 64);
    EXPECT_EQ(device->speed(), QUsbDevice::fullSpeed);
    EXPECT_EQ(device->statusString(), QStringLiteral("Success (no error)"));
    EXPECT_EQ(device->open(), -1); // already open

    // The second close must be silent. Together with the refused second open, the whole sequence
    // yields one true and one false.
    device->close();
    device->close();
    EXPECT_EQ(changes, QList<bool>({true, false}));
    EXPECT_EQ(bus.openHandles(), 0);
    EXPECT_EQ(bus.claimedInterface(machine), -1);
    // The record keeps the last open's values.
    EXPECT_EQ(device->deviceInfo().portPath(), QStringLiteral("3"));
}

TEST_F(UsbDeviceOpen, SelectorMustNameAPair)
{
    // Neither a vendor/product pair nor a class/subclass pair is given, so open() refuses with -1.
    // The next selector is complete but matches nothing plugged in, which gives statusNotFound
    // instead.
    device->setId(QUsb::Id(0, 0, 255, 255, 0, 0));
    EXPECT_EQ(device->open(), -1);
    device->setId(QUsb::Id(0x9999, 0x303A));
    EXPECT_EQ(device->open(), QUsbDevice::statusNotFound);
    EXPECT_FALSE(device->isConnected());
}

TEST(UsbDeviceClass, ClassAndSubclassAloneOpenTheFirstOfThatClass)
{
    FakeUsbBackend bus;
    FakeUsbBackend::Device plain = FakeUsbBackend::bulkDevice(0x1111, 0x0001, 1, {1}, QString());
    FakeUsbBackend::Device composite =
        FakeUsbBackend::bulkDevice(0x2222, 0x0002, 1, {2}, QString());
    composite.deviceClass = 0xEF;
    composite.deviceSubClass = 2;
    // The device that does not match goes in first, so an open that ignored the class would pick
    // it and report vendor 0x1111.
    bus.plug(plain);
    bus.plug(composite);
    QUsbDevice device;
    device.setId(QUsb::Id(0, 0, 255, 255, 0xEF, 2));
    ASSERT_EQ(device.open(), 0);
    EXPECT_EQ(device.vid(), 0x2222);
    EXPECT_EQ(device.deviceClass(), 0xEF);
}

TEST_F(UsbDeviceOpen, OpenErrorIsReturned)
{
    FakeUsbBackend::Device locked = FakeUsbBackend::bulkDevice(0x1111, 0x0001, 2, {1}, QString());
    locked.openError = LIBUSB_ERROR_ACCESS;
    bus.plug(locked);
    device->setId(QUsb::Id(0x0001, 0x1111));
    EXPECT_EQ(device->open(), LIBUSB_ERROR_ACCESS);
    EXPECT_FALSE(device->isConnected());
}

// One failing step of open(): the libusb error injected there, and the return value, status and
// text expected. The return value names the step (-3 configuration, -4 claim), while the status
// follows the libusb error.
struct SetupFailure
{
    int setConfigError;
    int claimError;
    int result;
    QUsbDevice::DeviceStatus status;
    const char *text;
};

class UsbDeviceSetupFailure : public ::testing::TestWithParam<SetupFailure>
{
};

TEST_P(UsbDeviceSetupFailure, ReportsAndReleasesTheHandle)
{
    const SetupFailure c = GetParam();
    FakeUsbBackend bus;
    FakeUsbBackend::Device target = FakeUsbBackend::bulkDevice(0x303A, 0x4002, 1, {3}, QString());
    // The default request is configuration 1, so a device now in 2 makes open() set the
    // configuration before it claims. With 1 here the setConfigError row would not reach its
    // error.
    target.currentConfig = 2;
    target.setConfigError = c.setConfigError;
    target.claimError = c.claimError;
    bus.plug(target);
    QUsbDevice device;
    device.setId(QUsb::Id(0x4002, 0x303A));
    QList<QUsbDevice::DeviceStatus> statuses;
    QObject::connect(&device, &QUsbDevice::statusChanged, &device,
                     [&](QUsbDevice::DeviceStatus s) { statuses.append(s); });
    EXPECT_EQ(device.open(), c.result);
    EXPECT_FALSE(device.isConnected());
    EXPECT_EQ(device.status(), c.status);
    EXPECT_EQ(device.statusString(), QString::fromLatin1(c.text));
    // Exactly one status signal is expected, even though open() also has to give its handle back.
    EXPECT_EQ(statuses, QList<QUsbDevice::DeviceStatus>({c.status}));
    EXPECT_EQ(bus.openHandles(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, UsbDeviceSetupFailure,
    ::testing::Values(SetupFailure{LIBUSB_ERROR_BUSY, 0, -3, QUsbDevice::statusBusy, "Resource busy"},
                      SetupFailure{0, LIBUSB_ERROR_BUSY, -4, QUsbDevice::statusBusy, "Resource busy"},
                      SetupFailure{0, LIBUSB_ERROR_ACCESS, -4, QUsbDevice::statusAccessDenied,
                                   "Access denied (insufficient permissions)"}),
    [](const ::testing::TestParamInfo<SetupFailure> &p) {
        // Two rows share the text "Resource busy"; the step in front keeps their test names
        // distinct, as gtest requires.
        const char *step = p.param.setConfigError ? "SetConfiguration " : "ClaimInterface ";
        return fenrik::test::caseName(step + std::string(p.param.text));
    });

TEST_F(UsbDeviceOpen, ConfigurationSetOnlyWhenItDiffers)
{
    device->setId(QUsb::Id(0x4002, 0x303A, 1, 3));
    ASSERT_EQ(device->open(), 0);
    EXPECT_EQ(bus.setConfigurationCalls(machine), 0);
    device->close();
    // The request moves from the default configuration 1 to 2, so the reopen needs one set call
    // where the first open needed none.
    device->setConfig(QUsb::Config(2, 0, 0));
    ASSERT_EQ(device->open(), 0);
    EXPECT_EQ(bus.setConfigurationCalls(machine), 1);
}

TEST_F(UsbDeviceOpen, UnplugAloneChangesNothing)
{
    bus.hotplug = true;
    // Constructed after hotplug is switched on, unlike the fixture's device, which SetUp has
    // already built.
    QUsbDevice watched;
    watched.setId(QUsb::Id(0x4002, 0x303A, 1, 3));
    ASSERT_EQ(watched.open(), 0);
    int emitted = 0;
    QObject::connect(&watched, &QUsbDevice::connectionChanged, &watched, [&] { ++emitted; });
    QObject::connect(&watched, &QUsbDevice::statusChanged, &watched, [&] { ++emitted; });
    bus.unplug(machine);
    // The departure has reached the device's callback; deliver what it may have queued.
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return bus.eventsDrained(); }));
    // Signals queued to this thread arrive only when its events are processed. Without this call
    // the zero below would also hold for a signal still waiting in the queue.
    QCoreApplication::processEvents();
    EXPECT_EQ(emitted, 0);
    EXPECT_TRUE(watched.isConnected());
}

TEST(UsbDeviceTexts, SpeedAndStatusNames)
{
    EXPECT_EQ(QUsbDevice::speedString(QUsbDevice::superSpeedPlus), QStringLiteral("Super speed plus"));
    // Values outside the known set get a fallback text: "Error" for a speed, "Other error" for a
    // status.
    EXPECT_EQ(QUsbDevice::speedString(9), QStringLiteral("Error"));
    EXPECT_EQ(QUsbDevice::statusString(-42), QStringLiteral("Other error"));
    EXPECT_EQ(QUsbDevice::statusString(QUsbDevice::statusNoSuchDevice),
              QStringLiteral("No such device (it may have been disconnected)"));
}

} // namespace
