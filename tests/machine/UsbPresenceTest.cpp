/*
 * Drives a UsbPresenceService against a fake USB bus and checks the device list it publishes. A
 * test plugs devices into the bus, builds the service and waits, because the list is filled by a
 * pass that ends some time after construction. Further passes are asked for with requestRefresh,
 * and details read from a device are handed back through updateDeviceDetails, which may only
 * change the entry they were read from. The last test checks the static port key by itself.
 */
#include "../usblink/FakeUsbBackend.h"

#include <machine/discovery/UsbPresenceService.h>

#include <support/Wait.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

using fenrik::test::waitUntil;

class UsbPresenceServiceTest : public ::testing::Test
{
protected:
    // A fixture member, so it exists before the service a test body builds and is destroyed after
    // it.
    FakeUsbBackend usb;
};

TEST_F(UsbPresenceServiceTest, FirstPassReportsEvenAnEmptyBus)
{
    UsbPresenceService presence;
    QSignalSpy changed(&presence, &UsbPresenceService::topologyChanged);
    // The spy is attached after construction, so the first result has to come later. It is
    // signalled even with no device, which tells "looked and found nothing" from "not looked yet".
    ASSERT_TRUE(waitUntil([&] { return changed.count() >= 1; }));
    EXPECT_TRUE(presence.devices().isEmpty());
}

TEST_F(UsbPresenceServiceTest, MachinesComeAndGoWithTheirPlaceOnTheTree)
{
    const int machine = usb.plug(FakeUsbBackend::bulkDevice(0x303A, 0x4002, 1, {2, 4}, "A1"));
    // Other vendor and product ids: the wait for a size of exactly 1 shows that this device is
    // left out.
    usb.plug(FakeUsbBackend::bulkDevice(0x1234, 0x5678, 1, {3}, "OTHER"));
    UsbPresenceService presence;
    QSignalSpy changed(&presence, &UsbPresenceService::topologyChanged);
    ASSERT_TRUE(waitUntil([&] { return presence.devices().size() == 1; }));
    const UsbPresenceEntry entry = presence.devices().at(0);
    // Bus 1 and port path {2, 4} give "1:2.4".
    EXPECT_EQ(entry.portKey, "1:2.4");
    EXPECT_EQ(entry.generation, 1);
    // A pass alone does not supply the product name; the placeholder stands until
    // updateDeviceDetails brings one.
    EXPECT_EQ(entry.info.product(), "Unknown USB Device");

    QUsbDeviceInfo details = entry.info;
    details.setProduct("Mill");
    details.setSerialNumber("A1");
    QSignalSpy detailsChanged(&presence, &UsbPresenceService::detailsChanged);
    presence.updateDeviceDetails({details});
    EXPECT_EQ(detailsChanged.count(), 1);
    EXPECT_EQ(presence.devices().at(0).info.product(), "Mill");

    const int before = changed.count();
    // With true the pass signals and raises the generation although the bus is unchanged; with
    // false an unchanged bus stays silent, as the replug test checks.
    presence.requestRefresh(true);
    ASSERT_TRUE(waitUntil([&] { return changed.count() > before; }));
    EXPECT_GT(presence.devices().at(0).generation, 1);

    usb.unplug(machine);
    presence.requestRefresh(false);
    ASSERT_TRUE(waitUntil([&] { return presence.devices().isEmpty(); }));
}

// Without hot-plug events a device plugged out and back into the same port
// between two passes shows only by its new address: it is a new device,
// and what was read from the old one no longer describes it.
TEST_F(UsbPresenceServiceTest, ReplugIntoTheSamePortIsANewDevice)
{
    const int machine = usb.plug(FakeUsbBackend::bulkDevice(0x303A, 0x4002, 1, {2, 4}, "A1"));
    UsbPresenceService presence;
    QSignalSpy changed(&presence, &UsbPresenceService::topologyChanged);
    ASSERT_TRUE(waitUntil([&] { return presence.devices().size() == 1; }));
    const UsbPresenceEntry first = presence.devices().at(0);
    EXPECT_EQ(first.deviceAddress, usb.addressOf(machine));
    EXPECT_EQ(first.info.deviceAddress(), usb.addressOf(machine));

    QUsbDeviceInfo oldDetails = first.info;
    oldDetails.setProduct("Mill");
    presence.updateDeviceDetails({oldDetails});
    ASSERT_EQ(presence.devices().at(0).info.product(), "Mill");

    // A pass over the unchanged bus keeps the entry as it is.
    const int before = changed.count();
    const int lists = usb.listCalls;
    presence.requestRefresh(false);
    ASSERT_TRUE(waitUntil([&] { return usb.listCalls > lists; }));
    presence.requestRefresh(false);
    ASSERT_TRUE(waitUntil([&] { return usb.listCalls > lists + 1; }));
    // A listing only shows that a pass has looked at the bus. Delivering what is still queued for
    // the service lets a stray signal be counted before the check.
    QCoreApplication::sendPostedEvents(&presence);
    EXPECT_EQ(changed.count(), before);
    EXPECT_EQ(presence.devices().at(0).generation, first.generation);
    EXPECT_EQ(presence.devices().at(0).info.product(), "Mill");

    const int again = usb.replug(machine);
    ASSERT_NE(usb.addressOf(again), usb.addressOf(machine));
    presence.requestRefresh(false);
    ASSERT_TRUE(waitUntil(
        [&] { return presence.devices().at(0).deviceAddress == usb.addressOf(again); }));
    const UsbPresenceEntry second = presence.devices().at(0);
    EXPECT_EQ(second.portKey, "1:2.4");
    EXPECT_GT(second.generation, first.generation);
    EXPECT_EQ(second.info.product(), "Unknown USB Device");
    EXPECT_GT(changed.count(), before);

    // Details read from the device before the replug are not the new one's.
    presence.updateDeviceDetails({oldDetails});
    // The old details name the same port but the old address, so matching by port alone would
    // bring "Mill" back.
    EXPECT_EQ(presence.devices().at(0).info.product(), "Unknown USB Device");
    QUsbDeviceInfo newDetails = second.info;
    newDetails.setProduct("Mill");
    presence.updateDeviceDetails({newDetails});
    EXPECT_EQ(presence.devices().at(0).info.product(), "Mill");
    EXPECT_EQ(presence.devices().at(0).info.deviceAddress(), usb.addressOf(again));
}

TEST(UsbPresenceKeyTest, NoPortPathNoKey)
{
    QUsbDeviceInfo info;
    info.setBus(1);
    // With a bus but no port path the key is empty, not "1:".
    EXPECT_EQ(UsbPresenceService::portKey(info), "");
    info.setPortPath("2.4");
    EXPECT_EQ(UsbPresenceService::portKey(info), "1:2.4");
}

} // namespace
