/*
 * Checks how machine announcements in the form name,address,port,busy[,extra] become entries in a
 * detector's table, and how those entries change and leave. A parameterised suite feeds raw
 * datagrams straight to the parser. The fixture tests send datagrams from a FakeAnnouncer to the
 * port of a running detector, wait for its signals, then read its table and the captured log.
 * Window end and expiry are driven by a manual clock, so the seconds they cover do not pass for
 * real. The last test asks one machine for its name directly, with no discovery running.
 */
#include "MachineTestSupport.h"
#include "ManualLinkClock.h"
#include "fake/FakeAnnouncer.h"

#include <machine/discovery/MachineDetector.h>

#include <support/CaseName.h>
#include <support/LogCapture.h>
#include <support/Wait.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using fenrik::machine::discovery::parseMachineDatagram;
using fenrik::test::FakeAnnouncer;
using fenrik::test::waitUntil;

// One datagram with the result expected from the parser. machineId and busy are compared only when
// accepted is true, so refused cases leave them empty and false.
struct DatagramCase
{
    std::string name;
    QByteArray datagram;
    bool accepted;
    std::string machineId;
    bool busy;
};

// gtest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// DatagramCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const DatagramCase &c, std::ostream *out)
{
    *out << c.name;
}

class DatagramParseTest : public ::testing::TestWithParam<DatagramCase>
{
};

TEST_P(DatagramParseTest, ParsesOrRefuses)
{
    DiscoveredMachine machine;
    const DatagramCase &c = GetParam();
    // A wrong verdict ends the case here, so the fields below are not compared for a datagram that
    // was judged wrongly.
    ASSERT_EQ(parseMachineDatagram(c.datagram, machine), c.accepted);
    if (c.accepted) {
        EXPECT_EQ(machine.machineId, c.machineId);
        EXPECT_EQ(machine.isBusy, c.busy);
    }
}

// The identifier is address and port joined by a colon, also for IPv6: ::1 with 2222 gives
// ::1:2222. Busy needs the field to be exactly 1, so "1 " and "1\n" are still accepted but count
// as not busy. The address must be a literal IP address, and the port a number that is neither 0
// nor above the 16-bit range, hence 70000 fails. The oversized case is well formed in its first
// fields and is refused for its 2018 bytes.
INSTANTIATE_TEST_SUITE_P(
    Discovery, DatagramParseTest,
    ::testing::Values(
        DatagramCase{"full", "Mill A,192.168.1.20,2222,1,rev2", true, "192.168.1.20:2222", true},
        DatagramCase{"four fields", "Mill A,192.168.1.20,2222,0", true, "192.168.1.20:2222", false},
        DatagramCase{"busy with blank", "M,10.0.0.1,2222,1 ", true, "10.0.0.1:2222", false},
        DatagramCase{"busy with line end", "M,10.0.0.1,2222,1\n", true, "10.0.0.1:2222", false},
        DatagramCase{"empty busy", "M,10.0.0.1,2222,", true, "10.0.0.1:2222", false},
        DatagramCase{"ipv6", "M,::1,2222,0", true, "::1:2222", false},
        DatagramCase{"three fields", "M,10.0.0.1,2222", false, "", false},
        DatagramCase{"host name", "M,evil.example,2222,0", false, "", false},
        DatagramCase{"empty address", "M,,2222,0", false, "", false},
        DatagramCase{"port not a number", "M,10.0.0.1,ssh,0", false, "", false},
        DatagramCase{"port zero", "M,10.0.0.1,0,0", false, "", false},
        DatagramCase{"port too large", "M,10.0.0.1,70000,0", false, "", false},
        DatagramCase{"oversized", QByteArray("M,10.0.0.1,2222,0,") + QByteArray(2000, 'x'), false,
                     "", false}),
    [](const ::testing::TestParamInfo<DatagramCase> &param) {
        // gtest allows only letters, digits and underscores in parameter names, while several case
        // names contain blanks.
        return fenrik::test::caseName(param.param.name);
    });

class MachineDetectorTest : public ::testing::Test
{
protected:
    // EXPECT rather than ASSERT, because the ASSERT macros return from the function and cannot be
    // used in a constructor. The window of 4000 started here is the one the expiry test later runs
    // out.
    MachineDetectorTest() { EXPECT_TRUE(detector.startDiscovery(4000)); }

    // Member order matters: the capture is created before the detector and destroyed after it, so
    // it spans the detector's whole life.
    fenrik::test::LogCapture capture{fenrik::test::kMachineCategories};
    fenrik::test::ManualLinkClock clock;
    // Holds a pointer to clock, which therefore has to be declared above it and outlive it. The
    // port is passed as 0, so tests must ask boundPort() where to send.
    MachineDetector detector{nullptr, 0, &clock};
};

TEST_F(MachineDetectorTest, FirstDatagramAddsAMachineAndRepeatsChangeNothing)
{
    // A spy records only what is emitted after its creation, so both are set up before the first
    // datagram goes out.
    QSignalSpy discovered(&detector, &MachineDetector::machineDiscovered);
    QSignalSpy updated(&detector, &MachineDetector::machineUpdated);
    FakeAnnouncer machine("Mill A,127.0.0.1,2222,1,rev2");
    machine.announceTo(detector.boundPort());
    ASSERT_TRUE(waitUntil([&] { return discovered.count() == 1; }));
    const auto record = discovered.at(0).at(0).value<DiscoveredMachine>();
    EXPECT_EQ(record.machineId, "127.0.0.1:2222");
    EXPECT_TRUE(record.isBusy);
    EXPECT_EQ(record.extra, "rev2");

    machine.announceTo(detector.boundPort());
    machine.announceTo(detector.boundPort(), "Mill A,127.0.0.1,2222,0,rev3");
    ASSERT_TRUE(waitUntil([&] { return updated.count() == 1; }));
    EXPECT_TRUE(capture.contains("Machine info changed: Mill A [Available]"));
    // The busy change was taken over, but the extra text stays as first heard: rev3 does not
    // replace rev2.
    EXPECT_EQ(detector.getDiscoveredMachines().value(0).extra, "rev2");
    machine.announceTo(detector.boundPort(), "Mill B,127.0.0.1,2222,0");
    ASSERT_TRUE(waitUntil([&] { return updated.count() == 2; }));
    EXPECT_TRUE(capture.contains("Machine info changed: Mill A -> Mill B"));
    // The busy flag was 0 before and after the renaming, so the log line names the new name
    // without a state in brackets.
    EXPECT_FALSE(capture.contains("Mill A -> Mill B ["));
    EXPECT_EQ(discovered.count(), 1);
}

TEST_F(MachineDetectorTest, DatagramSpeakingForAnotherHostIsIgnored)
{
    QSignalSpy discovered(&detector, &MachineDetector::machineDiscovered);
    FakeAnnouncer machine("Mill A,127.0.0.1,2222,0");
    machine.announceTo(detector.boundPort(), "Spoof,10.1.2.3,2222,0");
    machine.announceTo(detector.boundPort(), "Spoof,127.0.0.1,0,0");
    // The valid announcement goes last and serves as a marker: once it is discovered, the two
    // before it have been handled. Had either been accepted, the table would hold another entry or
    // the wrong name.
    machine.announceTo(detector.boundPort());
    ASSERT_TRUE(waitUntil([&] { return discovered.count() == 1; }));
    ASSERT_EQ(detector.getDiscoveredMachines().size(), 1);
    EXPECT_EQ(detector.getDiscoveredMachines().at(0).name, "Mill A");
}

TEST_F(MachineDetectorTest, TheTableIsBounded)
{
    QSignalSpy updated(&detector, &MachineDetector::machineUpdated);
    FakeAnnouncer machine("Mill,127.0.0.1,1000,0");
    // The port is part of the identifier, so one sender can stand for many machines just by
    // changing the number in the text.
    const auto announcePort = [&](int port) {
        machine.announceTo(detector.boundPort(), "Mill,127.0.0.1," + QByteArray::number(port) + ",0");
    };
    // In batches, so that the socket's receive buffer never overflows.
    const int full = MachineDetector::MAX_MACHINES;
    // The inner loop advances sent, and the outer one waits for the table to catch up. The first
    // batch covers ports 1000 to 1031 and waits for size 32. A lost datagram would make that wait
    // fail, as the size could never reach sent.
    for (int sent = 0; sent < full;) {
        for (int i = 0; i < 32 && sent < full; ++i, ++sent)
            announcePort(1000 + sent);
        ASSERT_TRUE(waitUntil([&] { return detector.getDiscoveredMachines().size() == sent; }));
    }
    for (int extra = 0; extra < 20; ++extra)
        announcePort(1000 + full + extra);
    // Datagrams arrive in order: once this update is seen, all came in.
    machine.announceTo(detector.boundPort(), "Mill,127.0.0.1,1000,1");
    ASSERT_TRUE(waitUntil([&] { return updated.count() == 1; }));
    EXPECT_EQ(detector.getDiscoveredMachines().size(), MachineDetector::MAX_MACHINES);
    EXPECT_TRUE(capture.contains("Machine table full"));
}

TEST_F(MachineDetectorTest, WindowEndCountsTheTableAndSilentMachinesLeave)
{
    QSignalSpy found(&detector, &MachineDetector::sigFindWifiMachine);
    QSignalSpy lost(&detector, &MachineDetector::machineLost);
    QSignalSpy discovered(&detector, &MachineDetector::machineDiscovered);
    FakeAnnouncer machine("Mill A,127.0.0.1,2222,0");
    machine.announceTo(detector.boundPort());
    ASSERT_TRUE(waitUntil([&] { return discovered.count() == 1; }));
    // A second start is refused while the window from the constructor is still open.
    EXPECT_FALSE(detector.startDiscovery(1000));
    // Runs out the window of 4000. The signal must then come once, carrying the table size, and
    // the machine stays listed after the window has closed.
    clock.advance(4000);
    EXPECT_FALSE(detector.isDiscovering());
    ASSERT_EQ(found.count(), 1);
    EXPECT_EQ(found.at(0).at(0).toInt(), 1);
    EXPECT_EQ(detector.getOnlineMachines(60).size(), 1);
    clock.advance(26000); // 30 s since heard: still there
    EXPECT_EQ(lost.count(), 0);
    clock.advance(10000); // the next clean-up: 40 s
    // 4000 + 26000 + 10000 makes 40 s of silence. A machine last heard 30 s ago was kept, so it
    // leaves at a later clean-up, with one signal that carries its identifier.
    ASSERT_EQ(lost.count(), 1);
    EXPECT_EQ(lost.at(0).at(0).value<std::string>(), "127.0.0.1:2222");
    EXPECT_TRUE(detector.getDiscoveredMachines().isEmpty());
}

TEST(MachineQueryTest, QueryTakesTheNameFromTheAskedMachineOnly)
{
    // startDiscovery() is not called on this detector: a query works without an open window.
    MachineDetector detector(nullptr, 0);
    FakeAnnouncer machine("Mill Q,127.0.0.1,2222,0");
    EXPECT_EQ(detector.queryMachine("127.0.0.1", machine.port(), 5000), "Mill Q");
    machine.setSilent(true);
    // The machine hears this query but does not answer, so the short timeout ends in an empty
    // name.
    EXPECT_EQ(detector.queryMachine("127.0.0.1", machine.port(), 50), "");
    // Both queries arrived, which shows that the empty result came from the missing answer and not
    // from a query that was never sent.
    EXPECT_EQ(machine.queriesHeard(), 2);
    EXPECT_EQ(detector.queryMachine("not an address", machine.port(), 50), "");
}

} // namespace
