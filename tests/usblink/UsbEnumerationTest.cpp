/*
 * Checks how plugged devices become QUsbDeviceInfo records and how those records are found again.
 * The first group plugs hand-made descriptors into a fake bus and compares the listed records,
 * including what is skipped and what remains when libusb or a device open fails. The UsbLookup
 * group searches two nearly identical devices by id text, by vendor and product, and by serial.
 * List searches return every match, while a single text lookup reports ambiguity instead of
 * choosing.
 */
#include "FakeUsbBackend.h"

#include <usblink/QUsb.h>
#include <usblink/QUsbDeviceInfo.h>

#include <support/QtPrinters.h>

#include <gtest/gtest.h>

namespace {

// Keeps order and duplicates, so comparing the result also checks how many records came back and
// in which sequence.
QStringList idsOf(const QList<QUsbDeviceInfo> &records)
{
    QStringList ids;
    for (const QUsbDeviceInfo &info : records)
        ids << info.deviceId();
    return ids;
}

TEST(UsbEnumeration, DescribesEachBulkInterface)
{
    FakeUsbBackend bus;
    FakeUsbBackend::Device device =
        FakeUsbBackend::bulkDevice(0x303A, 0x4002, 1, {3, 2}, QStringLiteral("A1B2"));
    device.product = QStringLiteral("Q7 Controller");
    device.manufacturer = QStringLiteral("Fenrik");
    device.deviceClass = 0xEF;
    device.deviceSubClass = 2;
    // Address 9, last port 2, configuration 2 and interface 1 are set apart from the defaults, so
    // a record that mixed up address and port, or fell back on a default, would show.
    device.address = 9;
    device.configs[0].value = 2;
    device.configs[0].interfaces[0][0].number = 1;
    device.configs[0].interfaces[0][0].interfaceClass = 0x0A;
    bus.plug(device);

    // Zero leaves vendor and product open and 255 leaves the class open: the interface here has
    // class 0x0A and is still found.
    const QList<QUsbDeviceInfo> records = QUsb::findDevices(0, 0, 255);
    ASSERT_EQ(records.size(), 1);
    const QUsbDeviceInfo &info = records.first();
    EXPECT_EQ(info.deviceId(), QStringLiteral("USB_303a_4002_1_3.2_1_A1B2"));
    // The address the host gave the device, not its port number.
    EXPECT_EQ(info.path(), QStringLiteral("bus 001 addr 009"));
    EXPECT_EQ(info.label(), QStringLiteral("Q7 Controller (bus 001 addr 009)"));
    EXPECT_EQ(info.manufacturer(), QStringLiteral("Fenrik"));
    EXPECT_EQ(info.serialNumber(), QStringLiteral("A1B2"));
    EXPECT_EQ(info.portPath(), QStringLiteral("3.2"));
    // The port number is the last element of the port path: "3.2" gives 2.
    EXPECT_EQ(info.port(), 2);
    EXPECT_EQ(info.bus(), 1);
    EXPECT_EQ(info.deviceAddress(), 9);
    EXPECT_EQ(info.configValue(), 2);
    EXPECT_EQ(info.interfaceNumber(), 1);
    EXPECT_EQ(info.endpointIn(), 0x81);
    EXPECT_EQ(info.endpointOut(), 0x01);
    EXPECT_EQ(info.deviceClass(), 0xEF);
    EXPECT_EQ(info.deviceSubClass(), 2);
    EXPECT_TRUE(info.isValid());
    // This matches the class of the interface, 0x0A, not the device class 0xEF.
    EXPECT_TRUE(info.hasInterface(0x0A));
    EXPECT_EQ(info.rawDescriptor().size(), 9);
    EXPECT_EQ(info.rawDescriptor().value(QStringLiteral("bcdUSB")).toInt(), 0x200);
    EXPECT_EQ(info.rawDescriptor().value(QStringLiteral("bMaxPacketSize0")).toInt(), 64);

    // The class filter applies to the interface setting.
    EXPECT_EQ(QUsb::findDevices(0, 0, 0x0A).size(), 1);
    // 254 is an ordinary class value that nothing here has; only 255 lifts the filter.
    EXPECT_TRUE(QUsb::findDevices(0, 0, 0xFF - 1).isEmpty());
    EXPECT_TRUE(QUsb::findDevices(0x303A, 0x4003, 255).isEmpty());
}

TEST(UsbEnumeration, SkipsSettingsWithoutBothBulkDirections)
{
    FakeUsbBackend bus;
    FakeUsbBackend::Device inOnly = FakeUsbBackend::bulkDevice(0x1111, 0x0001, 1, {1}, QString());
    // One device has bulk but a single direction, the other has both directions but as interrupt
    // endpoints. Each lacks one half of the condition, so neither yields a record.
    inOnly.configs[0].interfaces[0][0].endpoints = {{0x81, LIBUSB_TRANSFER_TYPE_BULK}};
    FakeUsbBackend::Device interruptOnly =
        FakeUsbBackend::bulkDevice(0x1111, 0x0002, 1, {2}, QString());
    interruptOnly.configs[0].interfaces[0][0].endpoints = {
        {0x81, LIBUSB_TRANSFER_TYPE_INTERRUPT}, {0x01, LIBUSB_TRANSFER_TYPE_INTERRUPT}};
    bus.plug(inOnly);
    bus.plug(interruptOnly);
    EXPECT_TRUE(QUsb::findDevices(0, 0, 255).isEmpty());
}

TEST(UsbEnumeration, LastEndpointOfEachDirectionWins)
{
    FakeUsbBackend bus;
    FakeUsbBackend::Device device = FakeUsbBackend::bulkDevice(0x1111, 0x0001, 1, {1}, QString());
    // For IN, 0x83 replaces 0x81 because it comes later. 0x84 comes later still but is an
    // interrupt endpoint and does not count, and 0x02 is the sole bulk OUT.
    device.configs[0].interfaces[0][0].endpoints = {{0x81, LIBUSB_TRANSFER_TYPE_BULK},
                                                    {0x02, LIBUSB_TRANSFER_TYPE_BULK},
                                                    {0x83, LIBUSB_TRANSFER_TYPE_BULK},
                                                    {0x84, LIBUSB_TRANSFER_TYPE_INTERRUPT}};
    bus.plug(device);
    const QList<QUsbDeviceInfo> records = QUsb::findBulkDevices(0x1111, 0x0001);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().endpointIn(), 0x83);
    EXPECT_EQ(records.first().endpointOut(), 0x02);
}

TEST(UsbEnumeration, DeviceThatCannotBeOpenedStillListed)
{
    FakeUsbBackend bus;
    FakeUsbBackend::Device device =
        FakeUsbBackend::bulkDevice(0x303A, 0x4002, 1, {3}, QStringLiteral("A1B2"));
    // The product and serial are set on purpose: the record must show the fallbacks, since these
    // texts cannot be read from a device that does not open.
    device.product = QStringLiteral("Hidden");
    device.openError = LIBUSB_ERROR_ACCESS;
    bus.plug(device);
    const QList<QUsbDeviceInfo> records = QUsb::findDevices(0x303A, 0, 255);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().product(), QStringLiteral("Unknown USB Device"));
    EXPECT_EQ(records.first().manufacturer(), QStringLiteral("Unknown Manufacturer"));
    EXPECT_TRUE(records.first().serialNumber().isEmpty());
    EXPECT_EQ(records.first().deviceId(), QStringLiteral("USB_303a_4002_1_3_0_NOSERIAL"));
    // With no product text to show, the label falls back to vendor and product in hex instead of
    // name and path.
    EXPECT_EQ(records.first().label(), QStringLiteral("USB Device (VID:303a PID:4002)"));
}

TEST(UsbEnumeration, EachAlternateSettingIsARecord)
{
    FakeUsbBackend bus;
    FakeUsbBackend::Device device = FakeUsbBackend::bulkDevice(0x303A, 0x4002, 1, {3}, QString());
    // The copy differs from the first setting only in its alternate number. The id text has no
    // field for that number, so the two records share one id, and an id does not always name a
    // single record.
    FakeUsbBackend::AltSetting second = device.configs[0].interfaces[0][0];
    second.alternate = 1;
    device.configs[0].interfaces[0].push_back(second);
    bus.plug(device);
    EXPECT_EQ(idsOf(QUsb::findDevices(0, 0, 255)),
              QStringList({QStringLiteral("USB_303a_4002_1_3_0_NOSERIAL"),
                           QStringLiteral("USB_303a_4002_1_3_0_NOSERIAL")}));
}

TEST(UsbEnumeration, NothingWhenLibusbFails)
{
    FakeUsbBackend bus;
    // A device that would normally be listed is present, so an empty result can only come from the
    // injected error.
    bus.plug(FakeUsbBackend::bulkDevice(0x303A, 0x4002, 1, {3}, QString()));
    bus.initError = LIBUSB_ERROR_OTHER;
    EXPECT_TRUE(QUsb::findDevices(0, 0, 255).isEmpty());
    // Initialization has to work again, otherwise the list error would never be reached.
    bus.initError = 0;
    bus.listError = LIBUSB_ERROR_NO_MEM;
    EXPECT_TRUE(QUsb::findDevices(0, 0, 255).isEmpty());
    EXPECT_FALSE(QUsb::getDeviceInfo(QStringLiteral("303A:4002")).isValid());
}

TEST(UsbEnumeration, BridgeChipsInFixedOrder)
{
    FakeUsbBackend bus;
    // Plugged in an order that differs from the expected one, with an unrelated device among them.
    // The result must follow the search's own sequence, 0x10C4, 0x1A86, 0x04D8, and leave 0x1234
    // out.
    bus.plug(FakeUsbBackend::bulkDevice(0x04D8, 0x00DD, 1, {1}, QString()));
    bus.plug(FakeUsbBackend::bulkDevice(0x10C4, 0xEA60, 1, {2}, QString()));
    bus.plug(FakeUsbBackend::bulkDevice(0x1234, 0x5678, 1, {3}, QString()));
    bus.plug(FakeUsbBackend::bulkDevice(0x1A86, 0x7523, 1, {4}, QString()));
    const QList<QUsbDeviceInfo> records = QUsb::findEsp32Devices();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records.at(0).vid(), 0x10C4);
    EXPECT_EQ(records.at(1).vid(), 0x1A86);
    EXPECT_EQ(records.at(2).vid(), 0x04D8);
}

// The two devices agree in vendor, product, bus and interface and differ in port path and serial,
// so a search has to use one of these to tell them apart.
class UsbLookup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeUsbBackend::Device first =
            FakeUsbBackend::bulkDevice(0x303A, 0x4002, 1, {3, 1}, QStringLiteral("AAA1"));
        FakeUsbBackend::Device second =
            FakeUsbBackend::bulkDevice(0x303A, 0x4002, 1, {3, 2}, QStringLiteral("BBB2"));
        bus.plug(first);
        bus.plug(second);
    }

    FakeUsbBackend bus;
};

TEST_F(UsbLookup, EnumerationIdFindsItsOwnDevice)
{
    for (const char *id : {"USB_303a_4002_1_3.1_0_AAA1", "USB_303a_4002_1_3.2_0_BBB2"}) {
        // Preset to true, so the check proves that the lookup writes the flag when it finds
        // exactly one device.
        bool ambiguous = true;
        const QUsbDeviceInfo info = QUsb::getDeviceInfo(QString::fromLatin1(id), &ambiguous);
        EXPECT_FALSE(ambiguous) << id;
        EXPECT_EQ(info.deviceId(), QString::fromLatin1(id));
        EXPECT_EQ(idsOf(QUsb::findDevices(QString::fromLatin1(id))),
                  QStringList(QString::fromLatin1(id)));
        EXPECT_EQ(QUsbDeviceInfo::fromDeviceId(QString::fromLatin1(id)).deviceId(),
                  QString::fromLatin1(id));
    }
}

TEST_F(UsbLookup, VendorProductTextIsAmbiguousWithTwoDevices)
{
    bool ambiguous = false;
    // With two candidates the single lookup returns an empty record rather than the first match. A
    // caller has to read the flag to tell this from a device that is absent.
    const QUsbDeviceInfo info = QUsb::getDeviceInfo(QStringLiteral("303A:4002"), &ambiguous);
    EXPECT_TRUE(ambiguous);
    EXPECT_FALSE(info.isValid());
    EXPECT_TRUE(info.deviceId().isEmpty());
    EXPECT_EQ(QUsb::findDevices(QStringLiteral("303A:4002")).size(), 2);
}

TEST_F(UsbLookup, SingleLookupIgnoresTheSerialListLookupDoesNot)
{
    // Every part fits the second device except the serial. The single lookup still returns that
    // device, while the list search also compares the serial and drops it.
    const QString text = QStringLiteral("USB_303a_4002_1_3.2_0_OTHER");
    EXPECT_EQ(QUsb::getDeviceInfo(text).serialNumber(), QStringLiteral("BBB2"));
    EXPECT_TRUE(QUsb::findDevices(text).isEmpty());
}

TEST_F(UsbLookup, SerialOnlyTextsSearchEveryVendor)
{
    // The serial is compared without regard to case here, and no vendor or product is needed.
    EXPECT_EQ(idsOf(QUsb::findDevices(QStringLiteral("bbb2"))),
              QStringList(QStringLiteral("USB_303a_4002_1_3.2_0_BBB2")));
    // In this form the serial is followed by port and interface. Port 1 is the last element of the
    // path "3.1".
    EXPECT_EQ(idsOf(QUsb::findDevices(QStringLiteral("USBDEV-AAA1-1-0"))),
              QStringList(QStringLiteral("USB_303a_4002_1_3.1_0_AAA1")));
    // A parsed interface 0 selects interface 0 only.
    EXPECT_TRUE(QUsb::findDevices(QStringLiteral("USBDEV-AAA1-1-1")).isEmpty());
}

TEST_F(UsbLookup, UnparsableTextFindsNothing)
{
    bool ambiguous = true;
    EXPECT_TRUE(QUsb::findDevices(QStringLiteral("not an id!")).isEmpty());
    EXPECT_FALSE(QUsb::getDeviceInfo(QStringLiteral("not an id!"), &ambiguous).isValid());
    // A text that cannot be parsed counts as no match, so the flag is cleared from its preset
    // true.
    EXPECT_FALSE(ambiguous);
}

TEST_F(UsbLookup, BySerialAndInterface)
{
    EXPECT_EQ(QUsb::getDeviceInfo(0x303A, 0x4002, QStringLiteral("BBB2"), 0).portPath(),
              QStringLiteral("3.2"));
    // An empty serial and interface 255 leave both open. This overload then takes the first of the
    // two devices instead of reporting ambiguity.
    EXPECT_EQ(QUsb::getDeviceInfo(0x303A, 0x4002, QString(), 255).portPath(),
              QStringLiteral("3.1"));
    // Exact, case-sensitive serial here.
    EXPECT_FALSE(QUsb::getDeviceInfo(0x303A, 0x4002, QStringLiteral("bbb2"), 0).isValid());
    // The serial fits, but the device has no interface 1, so the lookup fails rather than falling
    // back to interface 0.
    EXPECT_FALSE(QUsb::getDeviceInfo(0x303A, 0x4002, QStringLiteral("BBB2"), 1).isValid());
}

} // namespace
