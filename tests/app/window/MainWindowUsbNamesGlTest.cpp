// The device list of the main window's control page with a machine on a stand-in USB bus, on
// the X screen: the machine is listed by the product name the kernel read for it, and a
// machine without one only once the name probes gave up.
#include "WindowTestSupport.h"

#include "../../usblink/FakeUsbBackend.h"

#include <control/ControlWidget.h>
#include <control/devices/DevicesConnectDlg.h>
#include <i18n/Translator.h>
#include <machine/CNCStateManager.h>
#include <platform/UsbDeviceNames.h>
#include <usblink/QUsbDeviceInfo.h>

#include <QListWidget>
#include <QPushButton>
#include <QSemaphore>
#include <QThreadPool>
#include <QTest>
#include <QThread>

#include <atomic>
#include <condition_variable>

namespace fenrik::test {
namespace {

// The stand-in bus whose list the presence monitor's thread cannot read until the test lets
// it: the list is opened before the service's first look, as on a loaded machine.
class HeldPresenceUsb : public FakeUsbBackend
{
public:
    ssize_t getDeviceList(libusb_context *context, libusb_device ***list) override
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
            std::unique_lock<std::mutex> lock(m_hold);
            m_released.wait(lock, [this] { return m_open; });
        }
        return FakeUsbBackend::getDeviceList(context, list);
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(m_hold);
            m_open = true;
        }
        m_released.notify_all();
    }

private:
    std::mutex m_hold;
    std::condition_variable m_released;
    bool m_open = false;
};

class MainWindowUsbNames : public WindowTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
        UsbDeviceNames::setDeviceFolder(kernel.path());
        CNCStateManager::instance().resetStatus();
        translator.setLanguage(GetParam());
        WindowTest::SetUp();
        window->resize(1100, 760);
        window->show();
    }

    void TearDown() override
    {
        // A held probe runs on the pool: let it end before the fixture it counts in goes.
        releaseProbes();
        usb.release();
        WindowTest::TearDown();
        QThreadPool::globalInstance()->waitForDone();
        translator.setLanguage(0);
        UsbDeviceNames::setDeviceFolder(QString());
        CNCStateManager::instance().resetStatus();
    }

    void nameInKernel(const QString &device, const QByteArray &product) const
    {
        ASSERT_TRUE(QDir(kernel.path()).mkpath(device));
        QFile file(kernel.filePath(device + QStringLiteral("/product")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(product + '\n');
    }

    // The device list as a user opens it: the control page, then its device card. The later
    // name probes are held from the start: a loaded machine may otherwise run all three
    // attempts while the list is still opening.
    DevicesConnectDlg *openDeviceList()
    {
        window->findChild<QPushButton *>(QStringLiteral("btnControl"))->click();
        auto *control = window->findChild<ControlWidget *>();
        auto *existing = control->findChild<DevicesConnectDlg *>(QStringLiteral("DevicesConnectDlg"));
        if (!existing)
            return nullptr;
        holdLaterProbes(existing);
        QWidget *card = control->findChild<QWidget *>(QStringLiteral("widget_Containers_Info"));
        QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, card->rect().center());
        DevicesConnectDlg *list = nullptr;
        waitUntil([&] {
            list = control->findChild<DevicesConnectDlg *>(QStringLiteral("DevicesConnectDlg"));
            return list && list->isVisible();
        });
        return list;
    }

    static QStringList usbRows(DevicesConnectDlg *list)
    {
        QStringList names;
        for (int row = 0; row < list->listWidget()->count(); ++row) {
            QListWidgetItem *item = list->listWidget()->item(row);
            if (item->data(DeviceRole::ConnectionType).toInt() == 0)
                names << item->data(DeviceRole::Name).toString();
        }
        return names;
    }

    // The kernel's names read as the dialog reads them, with the test told of each attempt and
    // holding the later ones until it has looked.
    void holdLaterProbes(DevicesConnectDlg *list)
    {
        list->setUsbNameProbe([this](const QList<QUsbDeviceInfo> &devices) {
            if (++probeCalls >= 2)
                probeGate.acquire();
            return DevicesConnectDlg::probeKernelUsbNames(devices);
        });
    }

    void releaseProbes() { probeGate.release(DevicesConnectDlg::kUsbProbeAttempts); }

    QTemporaryDir kernel;
    HeldPresenceUsb usb;
    std::atomic<int> probeCalls{0};
    QSemaphore probeGate;
    Translator translator{QCoreApplication::applicationDirPath()};
};

TEST_P(MainWindowUsbNames, MachinesAreListedByTheirKernelNames)
{
    // Two identical machines, one at a place the kernel has no name for.
    usb.plug(FakeUsbBackend::bulkDevice(0x303A, 0x4002, 1, {3}, QString()));
    usb.plug(FakeUsbBackend::bulkDevice(0x303A, 0x4002, 1, {1, 4}, QString()));
    nameInKernel(QStringLiteral("1-3"), "Q7 Mill");
    DevicesConnectDlg *list = openDeviceList();
    ASSERT_TRUE(list);
    // Before the presence service has looked, the other scanners' records of the two are not
    // listed in its place: they know no kernel name and would show both as unknown devices.
    QCoreApplication::processEvents();
    EXPECT_TRUE(usbRows(list).isEmpty()) << usbRows(list).join(',').toStdString();
    usb.release();
    // The named machine comes first; the other only after the third probe found nothing.
    QStringList rows;
    const bool shown = waitUntil([&] { return !usbRows(list).isEmpty(); }, 10000);
    rows = usbRows(list);
    releaseProbes();
    ASSERT_TRUE(shown);
    ASSERT_EQ(rows.size(), 1) << rows.join(',').toStdString();
    EXPECT_TRUE(rows.at(0).startsWith(QStringLiteral("Q7 Mill-"))) << rows.at(0).toStdString();
    ASSERT_TRUE(waitUntil([&] {
        rows = usbRows(list);
        return rows.size() == 2;
    }, 10000)) << rows.join(',').toStdString();
    EXPECT_TRUE(rows.at(0).startsWith(QStringLiteral("Q7 Mill-"))) << rows.at(0).toStdString();
    EXPECT_TRUE(rows.at(1).startsWith(QStringLiteral("Unknown USB Device-")))
        << rows.at(1).toStdString();
    QCoreApplication::processEvents();
    saveScreenshot(list->grab(), QStringLiteral("device_list_usb_names")
                                     + (GetParam() == 0 ? QString() : QStringLiteral("_zh_CN")));
    list->close();
}

TEST_P(MainWindowUsbNames, AnUnnamedMachineWaitsForTheProbes)
{
    usb.plug(FakeUsbBackend::bulkDevice(0x303A, 0x4002, 1, {2}, QString()));
    usb.release();
    DevicesConnectDlg *list = openDeviceList();
    ASSERT_TRUE(list);
    // The kernel names it after the first probe, before they give up: it is listed by that
    // name only, never as an unknown device first.
    ASSERT_TRUE(waitUntil([&] { return probeCalls.load() >= 1; }, 10000));
    EXPECT_TRUE(usbRows(list).isEmpty());
    nameInKernel(QStringLiteral("1-2"), "Q5 Mill");
    releaseProbes();
    QStringList rows;
    ASSERT_TRUE(waitUntil([&] {
        rows = usbRows(list);
        return !rows.isEmpty();
    }, 10000));
    EXPECT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.first().startsWith(QStringLiteral("Q5 Mill-"))) << rows.first().toStdString();
    list->close();
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowUsbNames, ::testing::Values(0, 1));

} // namespace
} // namespace fenrik::test
