// libFuzzer target for what an RFT tag notifies over Bluetooth LE during Wi-Fi provisioning:
// a worker is connected to a tag behind the link seam and the input, split into notifications
// (a length byte before each), is fed to it. Nothing may crash or escape the worker, and a
// session the input ended takes no more frames.

#include "FuzzInvariant.h"
#include "FuzzQtApplication.h"

#include <bluetooth/BleAdapter.h>
#include <bluetooth/BleLink.h>
#include <bluetooth/BluetoothDeviceScanner.h>
#include <rft/RftBlufiWorker.h>

#include <QCoreApplication>

#include <cstdint>
#include <memory>

namespace {

const FuzzInvariant require{"rft blufi notify"};
const char kAddress[] = "C0:FF:EE:00:00:0F";

class TagAdapter : public BleAdapter
{
public:
    bool isEnabled() const override { return true; }
    void setReportHandler(ReportHandler handler) override { m_handler = std::move(handler); }
    bool startScan() override
    {
        m_handler({QString::fromLatin1(kAddress), QStringLiteral("RFT_FUZZ"), -50}, false);
        return true;
    }
    bool stopScan() override { return true; }

private:
    ReportHandler m_handler;
};


BleLink::NotifyHandler &notifier()
{
    static BleLink::NotifyHandler handler;
    return handler;
}

bool &linkUp()
{
    static bool up = false;
    return up;
}

class TagLink : public BleLink
{
public:
    bool connectTo(const QString &, QString &) override { return linkUp() = true; }
    bool isConnected() const override { return linkUp(); }
    bool subscribe(const char *, const char *, NotifyHandler handler, QString &) override
    {
        notifier() = std::move(handler);
        return true;
    }
    void unsubscribe(const char *, const char *) override { notifier() = nullptr; }
    bool writeRequest(const char *, const char *, const QByteArray &) override { return true; }
    bool disconnectLink() override
    {
        linkUp() = false;
        return true;
    }
    QStringList serviceUuids() const override
    {
        return {QStringLiteral("0000ffff-0000-1000-8000-00805f9b34fb")};
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startQuietQtApplication(argc, argv);
    BluetoothDeviceScanner::setAdapterFactory([] { return std::make_unique<TagAdapter>(); });
    RftBlufiWorker::setLinkFactory([] { return std::make_unique<TagLink>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RftBlufiWorker worker;
    bool ended = false;
    int linesAfterEnd = 0;
    QObject::connect(&worker, &RftBlufiWorker::StateChanged,
                     [&](const QString &, bool) { ended = ended || !linkUp(); });
    QObject::connect(&worker, &RftBlufiWorker::LogMessage, [&](const QString &) {
        if (ended)
            ++linesAfterEnd;
    });
    worker.Scan();
    worker.ConnectDevice(QString::fromLatin1(kAddress));
    require(linkUp(), "connected");
    // The subscription's handler outlives the session, as a stack's late callbacks would.
    const BleLink::NotifyHandler deliver = notifier();
    size_t at = 0;
    while (at < size) {
        const size_t length = data[at++];
        const size_t take = length < size - at ? length : size - at;
        const QByteArray notification(reinterpret_cast<const char *>(data + at), int(take));
        at += take;
        deliver(notification);
        QCoreApplication::processEvents();
    }
    require(linesAfterEnd == 0, "an ended session takes no more frames");
    worker.DisconnectDevice();
    QCoreApplication::processEvents();
    return 0;
}
