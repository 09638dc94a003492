/*
 * Covers the text forms of a device identity and the value types that carry it, mostly with
 * table-driven cases. The tables run from reading texts, through writing and normalizing them, to
 * matching them against a record, and the canonical USB_ form links these steps: what the builder
 * writes, the parser must read back. The remaining tests check QUsbDeviceInfo, QUsb::Id and
 * QUsb::Config as plain values: defaults, copies, equality, printed text and meta-type
 * registration.
 */
#include "FakeUsbBackend.h"

#include <usblink/QUsb.h>
#include <usblink/QUsbDeviceInfo.h>

#include <support/CaseName.h>
#include <support/QtPrinters.h>

#include <QDebug>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

// One input text and the fields it must yield. When ok is false the test stops after the verdict,
// so the other columns of such a row are not compared.
struct ParseCase
{
    const char *text;
    bool ok;
    quint16 vid;
    quint16 pid;
    quint8 bus;
    quint8 port;
    quint8 interfaceNumber;
    const char *serial;
    const char *portPath;
};

class UsbParseDeviceId : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(UsbParseDeviceId, ReadsEveryForm)
{
    const ParseCase c = GetParam();
    // The outputs start with values that no part of the call supplied. A field the text does not
    // mention must be reset by the parser, so a leftover 1 or "stale" fails the row.
    quint16 vid = 1;
    quint16 pid = 1;
    quint8 bus = 1;
    quint8 port = 1;
    quint8 interfaceNumber = 1;
    QString serial = QStringLiteral("stale");
    QString portPath = QStringLiteral("stale");
    const QString text = QString::fromUtf8(c.text);
    ASSERT_EQ(QUsb::parseDeviceId(text, vid, pid, bus, port, interfaceNumber, serial, portPath),
              c.ok)
        << c.text;
    // The validity check must give the same verdict as the parser for every row, the rejected ones
    // included.
    EXPECT_EQ(QUsbDeviceInfo::isValidDeviceId(text), c.ok) << c.text;
    if (!c.ok)
        return;
    EXPECT_EQ(vid, c.vid) << c.text;
    EXPECT_EQ(pid, c.pid) << c.text;
    EXPECT_EQ(bus, c.bus) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
    EXPECT_EQ(interfaceNumber, c.interfaceNumber) << c.text;
    EXPECT_EQ(serial, QString::fromUtf8(c.serial)) << c.text;
    EXPECT_EQ(portPath, QString::fromUtf8(c.portPath)) << c.text;

    // The short overload agrees.
    quint16 vid2 = 0;
    quint16 pid2 = 0;
    quint8 bus2 = 0;
    quint8 port2 = 0;
    quint8 iface2 = 0;
    QString serial2;
    ASSERT_TRUE(QUsb::parseDeviceId(text, vid2, pid2, bus2, port2, iface2, serial2));
    EXPECT_EQ(serial2, serial);
    EXPECT_EQ(port2, port);
}

// Some rows show less obvious rules. "USB_303A_4002" has too few fields for the USB_ form and is
// taken whole as a serial. NOSERIAL reads as an empty serial, and underscores after the interface
// belong to the serial, as in "X_Y". Hex fields keep their low 16 bits, so 1303A gives 0x303A, and
// a bus number too large for 64 bits gives 0xFF. In "303A:4002:0" the third field is a serial, not
// an interface.
INSTANTIATE_TEST_SUITE_P(
    Forms, UsbParseDeviceId,
    ::testing::Values(
        ParseCase{"USB_303a_4002_1_3.2_0_NOSERIAL", true, 0x303A, 0x4002, 1, 2, 0, "", "3.2"},
        ParseCase{"USB_303A_4002_1_5_1_X_Y", true, 0x303A, 0x4002, 1, 5, 1, "X_Y", "5"},
        ParseCase{"USB_303a_4002_1_3_0", true, 0x303A, 0x4002, 1, 3, 0, "", "3"},
        ParseCase{"  USB_0403_6001_2_1.4.2_3_A1B2  ", true, 0x0403, 0x6001, 2, 2, 3, "A1B2",
                  "1.4.2"},
        // Wider decimals keep their low 8 bits.
        ParseCase{"USB_0001_0002_257_1.300_258_S", true, 1, 2, 1, 44, 2, "S", "1.300"},
        ParseCase{"USB_0001_0002_99999999999999999999_1_0_S", true, 1, 2, 0xFF, 1, 0, "S", "1"},
        ParseCase{"USB_303A_4002", true, 0, 0, 0, 0, 0, "USB_303A_4002", ""},
        ParseCase{"303A:4002", true, 0x303A, 0x4002, 0, 0, 0, "", ""},
        ParseCase{"303A:4002:0", true, 0x303A, 0x4002, 0, 0, 0, "0", ""},
        ParseCase{"303a:4002:A1B2:1", true, 0x303A, 0x4002, 0, 0, 1, "A1B2", ""},
        ParseCase{"303A:4002:A1B2:x", true, 0x303A, 0x4002, 0, 0, 0, "A1B2", ""},
        ParseCase{"1303A:4002::300", true, 0x303A, 0x4002, 0, 0, 44, "", ""},
        ParseCase{"USBDEV-A1B2-3-1", true, 0, 0, 0, 3, 1, "A1B2", ""},
        ParseCase{"SER-12.a_b", true, 0, 0, 0, 0, 0, "SER-12.a_b", ""},
        ParseCase{"xyz:4002", false, 0, 0, 0, 0, 0, "", ""},
        ParseCase{"", false, 0, 0, 0, 0, 0, "", ""},
        ParseCase{"   ", false, 0, 0, 0, 0, 0, "", ""},
        ParseCase{"abc def", false, 0, 0, 0, 0, 0, "", ""},
        ParseCase{"USBDEV-A1B2-x-1!", false, 0, 0, 0, 0, 0, "", ""},
        ParseCase{"USB_303a_4002_1_3/2_0", false, 0, 0, 0, 0, 0, "", ""},
        ParseCase{"caf\xc3\xa9", false, 0, 0, 0, 0, 0, "", ""}),
    [](const ::testing::TestParamInfo<ParseCase> &p) {
        return fenrik::test::caseName(p.param.text);
    });

// The parts handed to the builder and the exact id expected. An empty serial is written as
// NOSERIAL.
struct BuildCase
{
    quint16 vid;
    quint16 pid;
    quint8 bus;
    const char *portPath;
    quint8 interfaceNumber;
    const char *serial;
    const char *id;
};

class UsbBuildDeviceId : public ::testing::TestWithParam<BuildCase>
{
};

TEST_P(UsbBuildDeviceId, WritesTheCanonicalForm)
{
    const BuildCase c = GetParam();
    EXPECT_EQ(QUsb::buildDeviceId(c.vid, c.pid, c.bus, QString::fromUtf8(c.portPath),
                                  c.interfaceNumber, QString::fromUtf8(c.serial)),
              QString::fromUtf8(c.id));
}

// Vendor and product are written as four lower-case hex digits, so 0x1 becomes 0001, while bus and
// interface stay decimal. In the serial a colon, slash or space turns into an underscore; a hyphen
// and the non-ASCII letter are kept.
INSTANTIATE_TEST_SUITE_P(
    Ids, UsbBuildDeviceId,
    ::testing::Values(BuildCase{0x303A, 0x4002, 1, "3.2", 0, "", "USB_303a_4002_1_3.2_0_NOSERIAL"},
                      BuildCase{0x1, 0xABCD, 255, "7", 12, "A1-b_2",
                                "USB_0001_abcd_255_7_12_A1-b_2"},
                      BuildCase{0x303A, 0x4002, 1, "3", 0, "AB:CD/1", "USB_303a_4002_1_3_0_AB_CD_1"},
                      BuildCase{0x303A, 0x4002, 1, "3", 0, "a b\xc3\xa9", "USB_303a_4002_1_3_0_a_b\xc3\xa9"},
                      BuildCase{0x303A, 0x4002, 1, "3", 0, "x_y z", "USB_303a_4002_1_3_0_x_y_z"}),
    [](const ::testing::TestParamInfo<BuildCase> &p) {
        return fenrik::test::caseName(p.param.id);
    });

TEST(UsbBuildDeviceId, PortNumberFormAndRoundTrip)
{
    // The cast makes the argument a port number and not a path text, which selects the other
    // overload.
    const QString id = QUsb::buildDeviceId(0x303A, 0x4002, 3, quint8(9), 2, QStringLiteral("SN:1"));
    EXPECT_EQ(id, QStringLiteral("USB_303a_4002_3_9_2_SN_1"));
    quint16 vid = 0;
    quint16 pid = 0;
    quint8 bus = 0;
    quint8 port = 0;
    quint8 iface = 0;
    QString serial;
    ASSERT_TRUE(QUsb::parseDeviceId(id, vid, pid, bus, port, iface, serial));
    EXPECT_EQ(vid, 0x303A);
    EXPECT_EQ(bus, 3);
    EXPECT_EQ(port, 9);
    EXPECT_EQ(iface, 2);
    // Replacing characters is one-way: "SN:1" was written as "SN_1", and that is what comes back.
    EXPECT_EQ(serial, QStringLiteral("SN_1"));
}

// An input text and its canonical form; a text that cannot be parsed is expected back unchanged.
struct NormalizeCase
{
    const char *text;
    const char *normalized;
};

class UsbNormalizeDeviceId : public ::testing::TestWithParam<NormalizeCase>
{
};

TEST_P(UsbNormalizeDeviceId, BuildsTheCanonicalId)
{
    const NormalizeCase c = GetParam();
    EXPECT_EQ(QUsbDeviceInfo::normalizeDeviceId(QString::fromUtf8(c.text)),
              QString::fromUtf8(c.normalized));
}

// Normalizing amounts to parsing and building again, so missing parts appear as zeros: "303A:4002"
// gets bus, port and interface 0 and NOSERIAL. The outer blanks go, hex turns lower-case, and a
// space inside the serial becomes an underscore.
INSTANTIATE_TEST_SUITE_P(
    Texts, UsbNormalizeDeviceId,
    ::testing::Values(NormalizeCase{"USBDEV-A1B2-3-1", "USB_0000_0000_0_3_1_A1B2"},
                      NormalizeCase{"303A:4002", "USB_303a_4002_0_0_0_NOSERIAL"},
                      NormalizeCase{" USB_303A_4002_1_3.2_0_NOSERIAL ",
                                    "USB_303a_4002_1_3.2_0_NOSERIAL"},
                      NormalizeCase{"USB_303a_4002_1_3_0_a b", "USB_303a_4002_1_3_0_a_b"},
                      NormalizeCase{"not an id!", "not an id!"},
                      NormalizeCase{"", ""}),
    [](const ::testing::TestParamInfo<NormalizeCase> &p) {
        return fenrik::test::caseName(p.param.text);
    });

// The record that the match tables are written against. Its port is the last element of its port
// path, and no endpoints are set: matching works on a record for which isValid() would be false.
QUsbDeviceInfo machineRecord()
{
    QUsbDeviceInfo info;
    info.setVid(0x303A);
    info.setPid(0x4002);
    info.setBus(1);
    info.setPort(2);
    info.setPortPath(QStringLiteral("3.2"));
    info.setInterfaceNumber(1);
    info.setSerialNumber(QStringLiteral("ab12cd"));
    return info;
}

struct MatchCase
{
    const char *id;
    bool matches;
};

class UsbMatchesDeviceId : public ::testing::TestWithParam<MatchCase>
{
};

TEST_P(UsbMatchesDeviceId, ComparesOnlyTheGivenParts)
{
    const MatchCase c = GetParam();
    EXPECT_EQ(machineRecord().matchesDeviceId(QString::fromUtf8(c.id)), c.matches) << c.id;
}

// A part that the text leaves out, or gives as zero, is not compared. Bus 0, interface 0, NOSERIAL
// and "0:0:" each match the record in spite of its own values. Serials are compared without regard
// to case, so "AB12CD" fits "ab12cd". The USBDEV form has only a port number, so 2 matches the
// path "3.2" and 5 does not. Texts that cannot be parsed match nothing.
INSTANTIATE_TEST_SUITE_P(
    Ids, UsbMatchesDeviceId,
    ::testing::Values(MatchCase{"USB_303a_4002_1_3.2_1_AB12CD", true},
                      MatchCase{"USB_303a_4002_1_3.2_0_NOSERIAL", true},
                      MatchCase{"USB_303a_4002_0_3.2_1", true},
                      MatchCase{"USB_303a_4002_1_2_1_ab12cd", false}, // port path "2" is not "3.2"
                      MatchCase{"USB_303a_4002_2_3.2_1_ab12cd", false},
                      MatchCase{"USB_303a_4003_1_3.2_1_ab12cd", false},
                      MatchCase{"USB_303a_4002_1_3.2_2_ab12cd", false},
                      MatchCase{"USB_303a_4002_1_3.2_1_other", false},
                      MatchCase{"303A:4002", true}, MatchCase{"303A:4002:AB12CD:1", true},
                      MatchCase{"0:0:ab12cd", true}, MatchCase{"303A:4002:ab12cd:3", false},
                      MatchCase{"USBDEV-ab12cd-2-1", true}, MatchCase{"USBDEV-ab12cd-5-1", false},
                      MatchCase{"AB12CD", true}, MatchCase{"ab12ce", false},
                      MatchCase{"bad id!", false}, MatchCase{"", false}),
    [](const ::testing::TestParamInfo<MatchCase> &p) {
        return fenrik::test::caseName(p.param.id);
    });

TEST(UsbMatchesDeviceId, PortNumberStandsInForAMissingPortPath)
{
    QUsbDeviceInfo info = machineRecord();
    info.setPortPath(QString());
    // Without a path in the record, its port 2 is compared with the path in the text. "2" fits,
    // but "3.2" does not, although its last element is 2 as well.
    EXPECT_TRUE(info.matchesDeviceId(QStringLiteral("USB_303a_4002_1_2_1_ab12cd")));
    EXPECT_FALSE(info.matchesDeviceId(QStringLiteral("USB_303a_4002_1_3.2_1_ab12cd")));
}

TEST(UsbDeviceInfo, DefaultIsEmptyAndInvalid)
{
    const QUsbDeviceInfo info;
    EXPECT_FALSE(info.isValid());
    EXPECT_EQ(info.vid(), 0);
    EXPECT_TRUE(info.deviceId().isEmpty());
    EXPECT_TRUE(info.rawDescriptor().isEmpty());
    EXPECT_FALSE(info.hasInterface(255));
    EXPECT_TRUE(info.hasInterface(0)); // a missing entry reads 0
}

TEST(UsbDeviceInfo, ValidNeedsBothEndpoints)
{
    QUsbDeviceInfo info;
    info.setVid(0x303A);
    info.setPid(0x4002);
    info.setEndpointIn(0x81);
    EXPECT_FALSE(info.isValid());
    info.setEndpointOut(0x01);
    EXPECT_TRUE(info.isValid());
    // Endpoints alone are not enough: a zero product makes the record invalid again.
    info.setPid(0);
    EXPECT_FALSE(info.isValid());
}

TEST(UsbDeviceInfo, InterfaceTestReadsTheClassNotTheNumber)
{
    QUsbDeviceInfo info;
    info.setInterfaceNumber(3);
    // The class is looked up in the raw descriptor under this key, so interface number 3 must not
    // count as a match.
    info.setRawDescriptor({{QStringLiteral("interfaceClass"), 255}});
    EXPECT_TRUE(info.hasInterface(255));
    EXPECT_FALSE(info.hasInterface(3));
}

TEST(UsbDeviceInfo, CopiesAreIndependent)
{
    QUsbDeviceInfo original = machineRecord();
    original.setRawDescriptor({{QStringLiteral("bcdUSB"), 0x200}});
    QUsbDeviceInfo copy(original);
    // Changing the copy's text and descriptor map must leave the source untouched; the checks
    // below read both from the original.
    copy.setSerialNumber(QStringLiteral("other"));
    copy.setRawDescriptor({});
    EXPECT_EQ(original.serialNumber(), QStringLiteral("ab12cd"));
    EXPECT_EQ(original.rawDescriptor().value(QStringLiteral("bcdUSB")).toInt(), 0x200);
    QUsbDeviceInfo assigned;
    assigned = original;
    EXPECT_EQ(assigned.portPath(), QStringLiteral("3.2"));
    // The trip through QVariant needs the type to be declared to Qt's meta-type system, and it
    // must carry the fields along.
    const QVariant variant = QVariant::fromValue(original);
    EXPECT_EQ(variant.value<QUsbDeviceInfo>().serialNumber(), QStringLiteral("ab12cd"));
}

TEST(UsbDeviceInfo, ShortForms)
{
    QUsbDeviceInfo info = machineRecord();
    EXPECT_EQ(info.toOldFormat(), QStringLiteral("USBDEV-ab12cd-2-1"));
    EXPECT_EQ(info.toVidPidFormat(), QStringLiteral("303A:4002:ab12cd:1"));
    info.setSerialNumber(QString());
    info.setInterfaceNumber(0);
    // Without a serial the old form changes shape altogether, to bus, port and interface: 1, 2 and
    // 0.
    EXPECT_EQ(info.toOldFormat(), QStringLiteral("1:2:0"));
    EXPECT_EQ(info.toVidPidFormat(), QStringLiteral("303A:4002:0"));
    info.setVid(0x0A);
    // This form writes upper-case hex without padding, so 0x0A becomes "A", where the canonical id
    // would have 000a.
    EXPECT_EQ(info.toVidPidFormat(), QStringLiteral("A:4002:0"));
}

TEST(UsbId, DefaultsEqualityAndText)
{
    // 255 leaves bus and port open, while zero does so for vendor and product; a default Id
    // therefore names no particular device.
    const QUsb::Id any;
    EXPECT_EQ(any.bus, 255);
    EXPECT_EQ(any.port, 255);
    EXPECT_EQ(any.vid, 0);
    const QUsb::Id machine(0x4002, 0x303A, 1, 4, 0, 0);
    EXPECT_EQ(machine.pid, 0x4002);
    EXPECT_EQ(machine.vid, 0x303A);
    EXPECT_NE(machine, any);
    EXPECT_EQ(machine, QUsb::Id(0x4002, 0x303A, 1, 4));
    // Equality covers the subclass too. The shorter constructor call above leaves class and
    // subclass at 0, which is why it compares equal.
    EXPECT_NE(machine, QUsb::Id(0x4002, 0x303A, 1, 4, 0, 1));

    QString text;
    QDebug(&text).nospace() << machine;
    // Vendor and product print in hex and the other fields in decimal, with the vendor first
    // although the constructor takes the product first.
    EXPECT_EQ(text, QStringLiteral("Id(Vid: 303a, Pid: 4002, Bus: 1, Port: 4, Class: 0, Subclass: 0)"));
}

TEST(UsbConfig, DefaultsEqualityAndText)
{
    const QUsb::Config config;
    // The default asks for configuration 1 with interface 0 and alternate setting 0.
    EXPECT_EQ(config, QUsb::Config(1, 0, 0));
    EXPECT_NE(config, QUsb::Config(1, 1, 0));
    QString text;
    QDebug(&text).nospace() << QUsb::Config(2, 3, 4);
    EXPECT_EQ(text, QStringLiteral("Config(Config: 2, Interface: 3, Alternate: 4)"));
}

TEST(UsbMetaTypes, RegisteredByTheLibraryObject)
{
    FakeUsbBackend bus;
    // Constructing this object is what registers the types by name. The lookup uses the names as
    // text, so each must match the registered spelling, including the QUsb:: prefix.
    const QUsb usb;
    for (const char *name : {"QUsb::Id", "QUsb::Config", "QUsb::IdList", "QUsb::ConfigList"}) {
        EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType) << name;
    }
}

} // namespace
