/*
 * Runs a USB monitor against a fake bus and checks what it reports on arrivals, departures,
 * failures and stops. The bus is built and set up before the monitor, which starts working in its
 * constructor, and the tests that look at reports then hang a set of spies on its signals. Time is
 * measured in ticks: the bus counts device listings (presence poll and rescan) and event pumps
 * (hot-plug), so a test can show that something stayed unreported without a fixed sleep. The
 * closing tests use just the monitor's list of registered ids and wait for no tick.
 */
#include "FakeUsbBackend.h"

#include <usblink/QUsb.h>
#include <usblink/QUsbDeviceInfo.h>

#include <support/LogCapture.h>
#include <support/QtPrinters.h>
#include <support/Wait.h>

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <utility>

namespace {

// Argument order differs between the calls below: QUsb::Id takes the product first, then vendor,
// bus, port, class and subclass, while the device builders, startMonitoring and scanForDevices
// take the vendor first.
constexpr quint16 kVid = 0x303A;
constexpr quint16 kPid = 0x4002;

// The monitor, with its tick state open to the tests.
class WatchedUsb : public QUsb
{
public:
    using QUsb::isTicking;
};

// Waits until n more ticks have gone through the counter.
bool ticksPass(const std::atomic<int> &counter, int n)
{
    // The target is relative to the count at the call: at 5 with n = 2 it waits for 7. The test is
    // >= because several ticks may pass between two looks at the counter. Tests that check for
    // silence ask for two or more, so at least one whole tick has run since the last change.
    const int target = counter + n;
    return fenrik::test::waitUntil([&] { return counter >= target; });
}

// Runs the ticks a monitor queued before it stopped; they must find it stopped.
void runQueuedTicks(QUsb &usb)
{
    // Delivers the events already posted to this one object and returns, without waiting for new
    // ones. A queued tick is such an event, so after this call none is left that could still run
    // later.
    QCoreApplication::sendPostedEvents(&usb);
}

// Exact-id checks compare this printed form. The match rules tested at the end ignore the class
// fields, so a check through them could not tell an id with class 0xEF from one with class 0.
QString textOf(const QUsb::Id &id)
{
    QString text;
    QDebug(&text).nospace() << id;
    return text;
}

// One text per emission, in the order of emission, taken from the signal's first argument.
QStringList idTexts(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &arguments : spy)
        texts << textOf(arguments.at(0).value<QUsb::Id>());
    return texts;
}

// The expected side goes through the same text form as the spy's side. The lists are compared
// element by element, so the order of the reports counts too.
QStringList idTexts(const QList<QUsb::Id> &ids)
{
    QStringList texts;
    for (const QUsb::Id &id : ids)
        texts << textOf(id);
    return texts;
}

// For deviceLost, whose argument is the record's id string and not a QUsb::Id.
QStringList firstArguments(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &arguments : spy)
        texts << arguments.at(0).toString();
    return texts;
}

// deviceFound carries the whole device record; its id string is what a later deviceLost names, so
// the two can be compared.
QStringList foundIds(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &arguments : spy)
        texts << arguments.at(0).value<QUsbDeviceInfo>().deviceId();
    return texts;
}

// The ports are the path from the root to the device, and the last one becomes the port of the
// reported id: {2, 3} is reported as port 3. The class and subclass are set to non-zero values so
// a test can see whether they reach the report.
FakeUsbBackend::Device classedDevice(uint16_t vid, uint16_t pid, std::vector<uint8_t> ports)
{
    FakeUsbBackend::Device device =
        FakeUsbBackend::bulkDevice(vid, pid, 1, std::move(ports), QString());
    device.deviceClass = 0xEF;
    device.deviceSubClass = 2;
    return device;
}

// The monitor's signals, with the thread each one was emitted on.
struct Reports
{
    // The connected lambda holds a pointer to this object, so a Reports is built in place and
    // never copied or moved.
    explicit Reports(QUsb *usb)
        : found(usb, &QUsb::deviceFound), lost(usb, &QUsb::deviceLost),
          inserted(usb, &QUsb::deviceInserted), removed(usb, &QUsb::deviceRemoved)
    {
        const auto note = [this] { threads.append(QThread::currentThread()); };
        // A direct connection runs the lambda on the emitting thread, so currentThread() names the
        // emitter. A queued one would run it on the monitor's own thread and hide an emission from
        // elsewhere.
        QObject::connect(usb, &QUsb::deviceFound, usb, note, Qt::DirectConnection);
        QObject::connect(usb, &QUsb::deviceLost, usb, note, Qt::DirectConnection);
        QObject::connect(usb, &QUsb::deviceInserted, usb, note, Qt::DirectConnection);
        QObject::connect(usb, &QUsb::deviceRemoved, usb, note, Qt::DirectConnection);
    }

    // True for an empty list as well, so it proves something only after the test has checked that
    // reports arrived.
    bool allOnThread(QThread *thread) const
    {
        for (QThread *t : threads) {
            if (t != thread)
                return false;
        }
        return true;
    }

    QSignalSpy found;
    QSignalSpy lost;
    QSignalSpy inserted;
    QSignalSpy removed;
    // One entry per emission of any of the four signals, in one common list.
    QList<QThread *> threads;
};

// --- presence poll (no hot-plug) ---------------------------------------------

TEST(UsbPresencePoll, DevicesAttachedAtStartAreKnownNotReported)
{
    FakeUsbBackend bus;
    // Plugged in before the monitor exists, so the device belongs to the state the first
    // comparison starts from and is no arrival.
    bus.plug(classedDevice(kVid, kPid, {3}));
    QUsb usb;
    Reports reports(&usb);

    ASSERT_TRUE(ticksPass(bus.listCalls, 2));
    EXPECT_EQ(reports.inserted.count(), 0);
    EXPECT_EQ(reports.removed.count(), 0);
    // An id without bus and port matches the model anywhere on the bus; with them, port 4 is a
    // different device from port 3.
    EXPECT_TRUE(usb.isPresent(QUsb::Id(kPid, kVid)));
    EXPECT_TRUE(usb.isPresent(QUsb::Id(kPid, kVid, 1, 3)));
    EXPECT_FALSE(usb.isPresent(QUsb::Id(kPid, kVid, 1, 4)));
    EXPECT_FALSE(usb.isPresent(QUsb::Id(kPid + 1, kVid)));
}

TEST(UsbPresencePoll, ReportsEachArrivalAndDepartureOnce)
{
    FakeUsbBackend bus;
    QUsb usb;
    Reports reports(&usb);

    // Two of the same model: only the port tells them apart.
    bus.plug(classedDevice(kVid, kPid, {2, 3}));
    const int second = bus.plug(classedDevice(kVid, kPid, {2, 4}));
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return reports.inserted.count() >= 2; }));
    // Both arrivals are in by now; two further ticks give a repeated report the chance to show up
    // before the exact list is compared.
    ASSERT_TRUE(ticksPass(bus.listCalls, 2));
    // A poll knows nothing of classes: those fields stay 0.
    EXPECT_EQ(idTexts(reports.inserted),
              idTexts({QUsb::Id(kPid, kVid, 1, 3, 0, 0), QUsb::Id(kPid, kVid, 1, 4, 0, 0)}));
    EXPECT_EQ(reports.removed.count(), 0);
    EXPECT_TRUE(usb.isPresent(QUsb::Id(kPid, kVid, 1, 4)));

    bus.unplug(second);
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return reports.removed.count() >= 1; }));
    ASSERT_TRUE(ticksPass(bus.listCalls, 2));
    EXPECT_EQ(idTexts(reports.removed), idTexts({QUsb::Id(kPid, kVid, 1, 4, 0, 0)}));
    EXPECT_EQ(reports.inserted.count(), 2);
    EXPECT_FALSE(usb.isPresent(QUsb::Id(kPid, kVid, 1, 4)));
    EXPECT_TRUE(usb.isPresent(QUsb::Id(kPid, kVid, 1, 3)));

    // Presence polling never speaks of enumerated records.
    EXPECT_EQ(reports.found.count(), 0);
    EXPECT_EQ(reports.lost.count(), 0);
    EXPECT_TRUE(reports.allOnThread(QThread::currentThread()));
}

TEST(UsbPresencePoll, UnreadableBusReportsEveryDeviceGone)
{
    FakeUsbBackend bus;
    bus.plug(FakeUsbBackend::bulkDevice(kVid, kPid, 1, {3}, QString()));
    QUsb usb;
    Reports reports(&usb);

    // A failed listing counts as an empty bus, so the known device is reported as removed. Once
    // listing works again, the device is compared with that empty state and comes back as an
    // arrival, although it never left.
    bus.listError = LIBUSB_ERROR_NO_MEM;
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return reports.removed.count() >= 1; }));
    EXPECT_EQ(idTexts(reports.removed), idTexts({QUsb::Id(kPid, kVid, 1, 3)}));

    bus.listError = 0;
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return reports.inserted.count() >= 1; }));
    EXPECT_EQ(idTexts(reports.inserted), idTexts({QUsb::Id(kPid, kVid, 1, 3)}));
}

// --- hot-plug ------------------------------------------------------------------

TEST(UsbHotplug, ArrivalAndDepartureCarryTheDeviceClass)
{
    FakeUsbBackend bus;
    // Set before the monitor is built, so that it starts in hot-plug mode. Its ticks then show in
    // pumpCalls and no longer in listCalls.
    bus.hotplug = true;
    QUsb usb;
    Reports reports(&usb);
    // Taken after construction, so a listing made while starting up does not count against the
    // check at the end.
    const int listsAfterStart = bus.listCalls;

    const int device = bus.plug(classedDevice(kVid, kPid, {3, 2}));
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return reports.inserted.count() >= 1; }));
    ASSERT_TRUE(ticksPass(bus.pumpCalls, 2));
    EXPECT_EQ(idTexts(reports.inserted), idTexts({QUsb::Id(kPid, kVid, 1, 2, 0xEF, 2)}));

    bus.unplug(device);
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return reports.removed.count() >= 1; }));
    ASSERT_TRUE(ticksPass(bus.pumpCalls, 2));
    EXPECT_EQ(idTexts(reports.removed), idTexts({QUsb::Id(kPid, kVid, 1, 2, 0xEF, 2)}));
    EXPECT_EQ(reports.inserted.count(), 1);

    // With hot-plug the ticks only pump events; a poll on top would report twice.
    EXPECT_EQ(bus.listCalls, listsAfterStart);
    // libusb calls back inside the pump, which runs on the owner's thread.
    EXPECT_TRUE(reports.allOnThread(QThread::currentThread()));
}

TEST(UsbHotplug, UnknownEventIsDroppedAndEndsHotplugReports)
{
    FakeUsbBackend bus;
    bus.hotplug = true;
    fenrik::test::LogCapture log;
    auto usb = std::make_unique<QUsb>();
    Reports reports(usb.get());

    const int first = bus.plug(FakeUsbBackend::bulkDevice(kVid, kPid, 1, {3}, QString()));
    // The odd event is queued right behind the real arrival of the same device. Its code 0x10 is
    // logged in decimal, hence the 16 in the expected warning.
    bus.queueOddHotplugEvent(first, 0x10);
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return reports.inserted.count() >= 1; }));
    ASSERT_TRUE(ticksPass(bus.pumpCalls, 2));
    // Only the real arrival is reported; the odd event is not taken for one.
    EXPECT_EQ(idTexts(reports.inserted), idTexts({QUsb::Id(kPid, kVid, 1, 3)}));
    EXPECT_EQ(reports.removed.count(), 0);
    EXPECT_TRUE(log.containsLine(QtWarningMsg, QStringLiteral("Unhandled hotplug event 16")));

    // The callback asked libusb to drop it: later arrivals go unreported.
    bus.plug(FakeUsbBackend::bulkDevice(kVid, kPid + 1, 1, {4}, QString()));
    ASSERT_TRUE(ticksPass(bus.pumpCalls, 3));
    EXPECT_EQ(reports.inserted.count(), 1);

    // The object itself still works.
    usb->scanForDevices(kVid, 0);
    // Product 0 stands for any product, so the scan finds both attached devices, kPid and kPid +
    // 1, including the one whose arrival went unreported.
    EXPECT_EQ(reports.found.count(), 2);
    usb.reset();
}

// --- monitoring one vendor/product ---------------------------------------------

FakeUsbBackend::Device twoSettingDevice()
{
    FakeUsbBackend::Device device =
        FakeUsbBackend::bulkDevice(kVid, kPid, 1, {3}, QStringLiteral("SN1"));
    device.deviceClass = 0x02;
    // Copied from setting 0 with just the number changed. Each alternate setting becomes a record
    // of its own, so this one device yields two.
    FakeUsbBackend::AltSetting second = device.configs[0].interfaces[0][0];
    second.alternate = 1;
    device.configs[0].interfaces[0].push_back(second);
    return device;
}

// Vendor and product in lower-case hex, then bus 1 and port 3, with the serial number last. The
// alternate setting is not part of it, so both records of the device share this string.
const QString kTwoSettingId = QStringLiteral("USB_303a_4002_1_3_0_SN1");

TEST(UsbMonitoring, AlternateSettingsAreFoundTwiceAndLostOnce)
{
    FakeUsbBackend bus;
    const int device = bus.plug(twoSettingDevice());
    QUsb usb;
    Reports reports(&usb);

    usb.startMonitoring(kVid, kPid);
    // Checked without a wait: startMonitoring scans before it returns. Each record gives one
    // deviceFound and one deviceInserted, so the same id appears twice in both lists.
    EXPECT_EQ(foundIds(reports.found), QStringList({kTwoSettingId, kTwoSettingId}));
    EXPECT_EQ(idTexts(reports.inserted),
              idTexts({QUsb::Id(kPid, kVid, 1, 3, 0x02, 0), QUsb::Id(kPid, kVid, 1, 3, 0x02, 0)}));

    // Rescans stay on the pair and do not announce the same records again.
    bus.plug(FakeUsbBackend::bulkDevice(0x1A86, 0x7523, 1, {5}, QString()));
    ASSERT_TRUE(ticksPass(bus.listCalls, 2));
    EXPECT_EQ(reports.found.count(), 2);
    EXPECT_EQ(reports.inserted.count(), 2);

    bus.unplug(device);
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return reports.lost.count() >= 1; }));
    ASSERT_TRUE(ticksPass(bus.listCalls, 2));
    // The two records share one id string, and the loss is announced once per string, not once per
    // record.
    EXPECT_EQ(firstArguments(reports.lost), QStringList(kTwoSettingId));
    ASSERT_GE(reports.removed.count(), 1);
    // The rescan reports the record's id, class fields included.
    EXPECT_EQ(textOf(reports.removed.at(0).at(0).value<QUsb::Id>()),
              textOf(QUsb::Id(kPid, kVid, 1, 3, 0x02, 0)));
    EXPECT_TRUE(reports.allOnThread(QThread::currentThread()));
}

TEST(UsbMonitoring, RestartAnnouncesAttachedRecordsAgain)
{
    FakeUsbBackend bus;
    bus.plug(twoSettingDevice());
    bus.plug(FakeUsbBackend::bulkDevice(kVid, kPid, 1, {4}, QStringLiteral("SN2")));
    QUsb usb;
    Reports reports(&usb);

    usb.startMonitoring(kVid, kPid);
    const QStringList first = foundIds(reports.found);
    // Two alternate settings of SN1 plus the single one of SN2.
    EXPECT_EQ(first.size(), 3);
    usb.startMonitoring(kVid, kPid);
    EXPECT_EQ(reports.found.count(), 3) << "already known records are not found again";

    usb.stopMonitoring();
    usb.startMonitoring(kVid, kPid);
    // Stopping forgets the known records, so the next start finds all three again in the same
    // order, while the second start above, with no stop before it, added nothing.
    EXPECT_EQ(foundIds(reports.found), first + first);
}

TEST(UsbMonitoring, GoesBackToThePresencePollWhenRecordsVanish)
{
    FakeUsbBackend bus;
    const int device = bus.plug(FakeUsbBackend::bulkDevice(kVid, kPid, 1, {3}, QString()));
    QUsb usb;
    Reports reports(&usb);

    usb.startMonitoring(kVid, kPid);
    ASSERT_EQ(reports.found.count(), 1);
    bus.unplug(device);
    // With its last record gone, the monitor leaves the vendor/product rescan. The insertions are
    // cleared next because startMonitoring has already reported one for the first device.
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return reports.lost.count() >= 1; }));

    // Another vendor's device: only the presence poll can see it.
    reports.inserted.clear();
    bus.plug(FakeUsbBackend::bulkDevice(0x1A86, 0x7523, 2, {5}, QString()));
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return reports.inserted.count() >= 1; }));
    EXPECT_EQ(idTexts(reports.inserted), idTexts({QUsb::Id(0x7523, 0x1A86, 2, 5)}));
    // Still the one record from startMonitoring: the presence poll reports an insertion but no
    // enumerated record.
    EXPECT_EQ(reports.found.count(), 1);
}

// The parameter is true for hot-plug and false for polling; stopping has to look the same from
// outside in both modes.
class UsbMonitorStop : public ::testing::TestWithParam<bool>
{
};

TEST_P(UsbMonitorStop, NoReportsUntilMonitoringStartsAgain)
{
    FakeUsbBackend bus;
    bus.hotplug = GetParam();
    WatchedUsb usb;
    Reports reports(&usb);
    // Bound to the counter that moves in the chosen mode; the other one would stay still and make
    // the checks below meaningless.
    const std::atomic<int> &ticks = GetParam() ? bus.pumpCalls : bus.listCalls;
    ASSERT_TRUE(ticksPass(ticks, 1));
    EXPECT_TRUE(usb.isTicking());

    usb.stopMonitoring();
    EXPECT_FALSE(usb.isTicking());
    // Read after the stop. A tick queued earlier is then delivered on purpose and must not raise
    // the count or report the new device.
    const int ticksAtStop = ticks;
    const int device = bus.plug(FakeUsbBackend::bulkDevice(kVid, kPid, 1, {3}, QString()));
    runQueuedTicks(usb);
    EXPECT_EQ(ticks, ticksAtStop);
    EXPECT_EQ(reports.inserted.count(), 0);
    usb.stopMonitoring(); // stopping twice is harmless
    EXPECT_FALSE(usb.isTicking());

    usb.startMonitoring(kVid, kPid);
    EXPECT_TRUE(usb.isTicking());
    // The device plugged in while stopped is found by the scan inside startMonitoring, in hot-plug
    // mode too.
    EXPECT_EQ(reports.found.count(), 1);
    bus.unplug(device);
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return reports.removed.count() >= 1; }));
}

INSTANTIATE_TEST_SUITE_P(PollAndHotplug, UsbMonitorStop, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &param) {
                             return param.param ? "Hotplug" : "Poll";
                         });

// Stops the monitor from inside the delivery of its next queued tick, before
// the tick itself runs.
class StopOnNextTick : public QObject
{
public:
    StopOnNextTick(QUsb *usb, const std::atomic<int> &counter) : m_usb(usb), m_counter(counter)
    {
        usb->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A queued call reaches the monitor as a MetaCall event, and an event filter sees it
        // first. The flag limits the stop to the first such event.
        if (watched == m_usb && event->type() == QEvent::MetaCall && !stopped) {
            m_usb->stopMonitoring();
            stopped = true;
            countAtStop = m_counter;
        }
        // False passes the event on, so the tick still reaches the monitor, which by then is
        // stopped.
        return false;
    }

    bool stopped = false;
    // No real count is negative, so a filter that never fired cannot match the counter by chance.
    int countAtStop = -1;

private:
    QUsb *m_usb;
    const std::atomic<int> &m_counter;
};

TEST(UsbMonitoring, StopDropsATickAlreadyQueued)
{
    FakeUsbBackend bus;
    WatchedUsb usb;
    Reports reports(&usb);
    ASSERT_TRUE(ticksPass(bus.listCalls, 1));

    // No events are processed between this plug and the installing of the filter, so no tick can
    // report the device before the stop.
    bus.plug(FakeUsbBackend::bulkDevice(kVid, kPid, 1, {3}, QString()));
    StopOnNextTick stop(&usb, bus.listCalls);
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return stop.stopped; }));
    EXPECT_EQ(bus.listCalls, stop.countAtStop);
    EXPECT_EQ(reports.inserted.count(), 0);
    EXPECT_FALSE(usb.isTicking());
    runQueuedTicks(usb);
    EXPECT_EQ(bus.listCalls, stop.countAtStop);
}

// --- no libusb ---------------------------------------------------------------------

enum class Broken
{
    Init,
    // libusb itself starts, but the hot-plug callback is refused. The monitor does not fall back
    // to polling: it does not tick at all.
    HotplugRegistration
};

class UsbMonitorWithoutContext : public ::testing::TestWithParam<Broken>
{
};

TEST_P(UsbMonitorWithoutContext, StaysSilent)
{
    FakeUsbBackend bus;
    if (GetParam() == Broken::Init) {
        bus.initError = LIBUSB_ERROR_OTHER;
    } else {
        bus.hotplug = true;
        bus.hotplugRegisterError = LIBUSB_ERROR_NOT_SUPPORTED;
    }
    auto usb = std::make_unique<WatchedUsb>();
    Reports reports(usb.get());
    // The bus works again; only a tick wired up by mistake could see it.
    bus.initError = 0;
    // Listings from before this point do not matter; from here on the count must stand still until
    // the static call below.
    const int lists = bus.listCalls;

    bus.plug(FakeUsbBackend::bulkDevice(kVid, kPid, 1, {3}, QString()));
    EXPECT_FALSE(usb->isTicking());
    runQueuedTicks(*usb);
    EXPECT_EQ(reports.inserted.count(), 0);
    EXPECT_EQ(bus.listCalls, lists);
    EXPECT_EQ(bus.pumpCalls, 0);
    // The static operations still work.
    EXPECT_EQ(QUsb::devices().size(), 1);
    usb.reset();
}

INSTANTIATE_TEST_SUITE_P(Failures, UsbMonitorWithoutContext,
                         ::testing::Values(Broken::Init, Broken::HotplugRegistration),
                         [](const ::testing::TestParamInfo<Broken> &param) {
                             return param.param == Broken::Init ? "Init" : "HotplugRegistration";
                         });

// --- registered list ---------------------------------------------------------------

TEST(UsbRegisteredDevices, AddAndRemoveFollowTheMatchRules)
{
    FakeUsbBackend bus;
    QUsb usb;
    // No bus and no port, which matches any of them.
    const QUsb::Id any(kPid, kVid);
    const QUsb::Id atPort3(kPid, kVid, 1, 3);
    const QUsb::Id atPort4(kPid, kVid, 1, 4);

    // Removing reports success even when nothing matched, so the result does not tell whether an
    // entry was there.
    EXPECT_TRUE(usb.removeDevice(atPort3)) << "removing what was never added";

    EXPECT_TRUE(usb.addDevice(atPort3));
    EXPECT_FALSE(usb.addDevice(atPort3));
    EXPECT_FALSE(usb.addDevice(QUsb::Id(kPid, kVid, 1, 3, 0xEF, 2))) << "class fields ignored";
    EXPECT_FALSE(usb.addDevice(any)) << "any bus and port matches the entry at port 3";
    EXPECT_TRUE(usb.addDevice(atPort4));
    EXPECT_TRUE(usb.addDevice(QUsb::Id(kPid, kVid + 1, 1, 3)));

    EXPECT_TRUE(usb.removeDevice(atPort3));
    EXPECT_TRUE(usb.addDevice(atPort3));
}

TEST(UsbRegisteredDevices, AnyPortEntryDoesNotBlockASpecificOne)
{
    FakeUsbBackend bus;
    QUsb usb;
    const QUsb::Id any(kPid, kVid);
    const QUsb::Id atPort3(kPid, kVid, 1, 3);

    EXPECT_TRUE(usb.addDevice(any));
    // Matching works one way: a new id without a port is refused when a specific entry exists, but
    // a stored any-port entry does not refuse a specific new one.
    EXPECT_TRUE(usb.addDevice(atPort3));
    EXPECT_FALSE(usb.addDevice(any));

    // An any-port removal takes the first entry of the pair each time.
    EXPECT_TRUE(usb.removeDevice(any));
    // The list held the any-port entry, then port 3. The first removal took the any-port entry, so
    // port 3 is still registered and refused here; the second removal takes it, and adding it
    // works again.
    EXPECT_FALSE(usb.addDevice(atPort3));
    EXPECT_TRUE(usb.removeDevice(any));
    EXPECT_TRUE(usb.addDevice(atPort3));
}

} // namespace
