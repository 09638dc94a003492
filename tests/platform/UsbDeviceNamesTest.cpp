/*
 * Builds a small copy of the kernel's USB device tree in a temporary folder, points UsbDeviceNames
 * at it and looks up product names by bus and port chain. The folder is static state, so it is set
 * before each test and replaced before the temporary tree is deleted. The tests are built on Linux
 * only.
 */
#include <platform/UsbDeviceNames.h>

#include <support/QtPrinters.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A tree laid out as the kernel's "/sys/bus/usb/devices": one folder per device, "<bus>-<ports>".
class UsbDeviceNamesTest : public ::testing::Test
{
protected:
    void SetUp() override { UsbDeviceNames::setDeviceFolder(m_dir.filePath("devices")); }
    void TearDown() override { UsbDeviceNames::setDeviceFolder(QString()); }

    // A failed ASSERT leaves only this helper, not the calling test. The file is flushed and
    // closed when it goes out of scope, before any lookup.
    void writeProduct(const QString &device, const QByteArray &text) const
    {
        const QString folder = m_dir.filePath("devices/" + device);
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + "/product");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir m_dir;
};

#ifdef Q_OS_LINUX
TEST_F(UsbDeviceNamesTest, ReadsTheKernelsNameByBusAndPorts)
{
    writeProduct("1-3", "Q7 Mill\n");
    writeProduct("2-1.4.2", "\xe9\x93\xa3\xe5\xba\x8a\n");
    EXPECT_EQ(UsbDeviceNames::productName(1, "3"), "Q7 Mill");
    EXPECT_EQ(UsbDeviceNames::productName(2, "1.4.2"),
              QString::fromUtf8("\xe9\x93\xa3\xe5\xba\x8a"));
    // Another place on the bus is another device.
    EXPECT_EQ(UsbDeviceNames::productName(1, "4"), QString());
    EXPECT_EQ(UsbDeviceNames::productName(2, "3"), QString());
}

TEST_F(UsbDeviceNamesTest, OnlyPortNumbersReachThePath)
{
    writeProduct("1-3", "Q7 Mill\n");
    writeProduct("secret", "other\n");
    // With this folder present, ports "3/x/.." would resolve to devices/1-3/product, which exists.
    // Only a check of the port text itself keeps "Q7 Mill" from being returned.
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath("devices/1-3/x")));
    for (const char *ports : {"", "3/..", "../secret", "3/x/..", "3 ", "3.", ".3", "a", "1-3",
                              "1.2.3.4.5.6.7.8"})
        EXPECT_EQ(UsbDeviceNames::productName(1, QLatin1String(ports)), QString()) << ports;
    EXPECT_EQ(UsbDeviceNames::productName(0, "3"), QString());
    EXPECT_EQ(UsbDeviceNames::productName(256, "3"), QString());
}

TEST_F(UsbDeviceNamesTest, AFileLargerThanADescriptorIsNoName)
{
    // A USB string descriptor holds its length in one byte, so 4096 bytes cannot come from one.
    // The answer is empty, not a shortened name.
    writeProduct("1-3", QByteArray(4096, 'Q'));
    EXPECT_EQ(UsbDeviceNames::productName(1, "3"), QString());
}
#endif

} // namespace
