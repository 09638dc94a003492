#include "../usblink/FakeUsbBackend.h"

#include <machine/discovery/UsbPresenceService.h>

#include <support/Wait.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

using fenrik::test::waitUntil;

class UsbPresenceServiceTest : public ::testing::Test
{
protected:
    FakeUsbBackend usb;
};

TEST_F(UsbPresenceServiceTest, FirstPassReportsEvenAnEmptyBus)
{
    UsbPresenceService presence;
    QSignalSpy changed(&presence, &UsbPresenceService::topologyChanged);
    ASSERT_TRUE(waitUntil([&] { return changed.count() >= 1; }));
    EXPECT_TRUE(presence.devices().isEmpty());
}

TEST_F(UsbPresenceServiceTest, MachinesComeAndGoWithTheirPlaceOnTheTree)
{
    const int machine = usb.plug(FakeUsbBackend::bulkDevice(0x303A, 0x4002, 1, {2, 4}, "A1"));
    usb.plug(FakeUsbBackend::bulkDevice(0x1234, 0x5678, 1, {3}, "OTHER"));
    UsbPresenceService presence;
    QSignalSpy changed(&presence, &UsbPresenceService::topologyChanged);
    ASSERT_TRUE(waitUntil([&] { return presence.devices().size() == 1; }));
    const UsbPresenceEntry entry = presence.devices().at(0);
    EXPECT_EQ(entry.portKey, "1:2.4");
    EXPECT_EQ(entry.generation, 1);
    EXPECT_EQ(entry.info.product(), "Unknown USB Device");

    QUsbDeviceInfo details = entry.info;
    details.setProduct("Mill");
    details.setSerialNumber("A1");
    QSignalSpy detailsChanged(&presence, &UsbPresenceService::detailsChanged);
    presence.updateDeviceDetails({details});
    EXPECT_EQ(detailsChanged.count(), 1);
    EXPECT_EQ(presence.devices().at(0).info.product(), "Mill");

    const int before = changed.count();
    presence.requestRefresh(true);
    ASSERT_TRUE(waitUntil([&] { return changed.count() > before; }));
    EXPECT_GT(presence.devices().at(0).generation, 1);

    usb.unplug(machine);
    presence.requestRefresh(false);
    ASSERT_TRUE(waitUntil([&] { return presence.devices().isEmpty(); }));
}

TEST(UsbPresenceKeyTest, NoPortPathNoKey)
{
    QUsbDeviceInfo info;
    info.setBus(1);
    EXPECT_EQ(UsbPresenceService::portKey(info), "");
    info.setPortPath("2.4");
    EXPECT_EQ(UsbPresenceService::portKey(info), "1:2.4");
}

} // namespace
