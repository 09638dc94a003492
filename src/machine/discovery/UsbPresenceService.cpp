#include "UsbPresenceService.h"

#include "internal/USBDeviceFinder.h"

#include <usblink/QUsb.h>
#include <usblink/UsbBackend.h>

#include <QMetaObject>

#include <chrono>

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr char kProductUnknown[] = "Unknown USB Device";

// What the hot-plug callback leaves for the monitor loop.
struct HotplugState
{
    QStringList departedKeys;
    bool dirty = false;
};

QString portPathOf(libusb_device *device)
{
    uint8_t numbers[8] = {};
    const int count = usblink::usbBackend().getPortNumbers(device, numbers, 8);
    if (count <= 0)
        return QString();
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << QString::number(numbers[i]);
    return parts.join(QLatin1Char('.'));
}

QString portKeyOf(libusb_device *device)
{
    const QString path = portPathOf(device);
    if (path.isEmpty())
        return QString();
    return QStringLiteral("%1:%2").arg(usblink::usbBackend().getBusNumber(device)).arg(path);
}

int LIBUSB_CALL onHotplugEvent(libusb_context *, libusb_device *device, libusb_hotplug_event event,
                               void *userData)
{
    auto *state = static_cast<HotplugState *>(userData);
    state->dirty = true;
    if (event == LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT)
        state->departedKeys << portKeyOf(device);
    return 0;
}

// The machine's vendor-specific interface with a bulk IN and a bulk OUT
// endpoint, as one entry; false when the enumeration must be retried.
bool enumerateTopology(libusb_context *context, QList<UsbPresenceEntry> &found)
{
    usblink::UsbBackend &usb = usblink::usbBackend();
    libusb_device **list = nullptr;
    const ssize_t count = usb.getDeviceList(context, &list);
    if (count < 0)
        return false;
    bool ok = true;
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device *device = list[i];
        libusb_device_descriptor descriptor{};
        if (usb.getDeviceDescriptor(device, &descriptor) != 0) {
            ok = false;
            continue;
        }
        if (descriptor.idVendor != USBDeviceFinder::MACHINE_VID
            || descriptor.idProduct != USBDeviceFinder::MACHINE_PID)
            continue;
        const QString path = portPathOf(device);
        if (path.isEmpty()) {
            ok = false;
            continue;
        }
        bool taken = false;
        for (uint8_t c = 0; c < descriptor.bNumConfigurations && !taken; ++c) {
            libusb_config_descriptor *config = nullptr;
            if (usb.getConfigDescriptor(device, c, &config) != 0 || !config) {
                ok = false;
                continue;
            }
            for (int n = 0; n < config->bNumInterfaces && !taken; ++n) {
                const libusb_interface &interface = config->interface[n];
                for (int a = 0; a < interface.num_altsetting && !taken; ++a) {
                    const libusb_interface_descriptor &alt = interface.altsetting[a];
                    if (alt.bInterfaceClass != 0xFF)
                        continue;
                    uint8_t in = 0;
                    uint8_t out = 0;
                    for (int e = 0; e < alt.bNumEndpoints; ++e) {
                        const libusb_endpoint_descriptor &endpoint = alt.endpoint[e];
                        if ((endpoint.bmAttributes & 0x3) != LIBUSB_TRANSFER_TYPE_BULK)
                            continue;
                        (endpoint.bEndpointAddress & 0x80 ? in : out) = endpoint.bEndpointAddress;
                    }
                    if (!in || !out)
                        continue;
                    UsbPresenceEntry entry;
                    const quint8 bus = usb.getBusNumber(device);
                    entry.portKey = QStringLiteral("%1:%2").arg(bus).arg(path);
                    entry.info.setVid(descriptor.idVendor);
                    entry.info.setPid(descriptor.idProduct);
                    entry.info.setBus(bus);
                    entry.info.setPort(usb.getPortNumber(device));
                    // A device plugged out and in again between two passes
                    // sits at the same port; only its new address tells.
                    entry.deviceAddress = usb.getDeviceAddress(device);
                    entry.info.setDeviceAddress(entry.deviceAddress);
                    entry.info.setPortPath(path);
                    entry.info.setConfigValue(config->bConfigurationValue);
                    entry.info.setInterfaceNumber(alt.bInterfaceNumber);
                    entry.info.setEndpointIn(in);
                    entry.info.setEndpointOut(out);
                    entry.info.setProduct(QLatin1String(kProductUnknown));
                    entry.info.setDeviceId(QUsb::buildDeviceId(descriptor.idVendor,
                                                               descriptor.idProduct, bus, path,
                                                               alt.bInterfaceNumber, QString()));
                    entry.info.setRawDescriptor(
                        {{QStringLiteral("alternateSetting"), int(alt.bAlternateSetting)}});
                    found << entry;
                    taken = true;
                }
            }
            usb.freeConfigDescriptor(config);
        }
    }
    usb.freeDeviceList(list, 1);
    return ok;
}

// Whether details read elsewhere describe the entry's device. Details
// without an address (a source that has none) go by the interface alone.
bool describesEntry(const QUsbDeviceInfo &details, const UsbPresenceEntry &entry)
{
    return details.interfaceNumber() == entry.info.interfaceNumber()
           && (details.deviceAddress() == 0 || details.deviceAddress() == entry.deviceAddress);
}

// The entry's info becomes details, keeping what the enumeration itself found.
void takeDetails(UsbPresenceEntry &entry, const QUsbDeviceInfo &details)
{
    const QVariantMap raw = entry.info.rawDescriptor();
    entry.info = details;
    entry.info.setRawDescriptor(raw);
    entry.info.setDeviceAddress(entry.deviceAddress);
}

} // namespace

UsbPresenceService::UsbPresenceService(QObject *parent)
    : QObject(parent)
    , monitor([this] { monitorLoop(); })
{
}

UsbPresenceService::~UsbPresenceService()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopRequested = true;
    }
    wake.notify_all();
    if (monitor.joinable())
        monitor.join();
}

QList<UsbPresenceEntry> UsbPresenceService::devices() const
{
    return entries.values();
}

QString UsbPresenceService::portKey(const QUsbDeviceInfo &info)
{
    if (info.portPath().isEmpty())
        return QString();
    return QStringLiteral("%1:%2").arg(info.bus()).arg(info.portPath());
}

void UsbPresenceService::requestRefresh(bool force)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        wakeRequested = true;
        if (force)
            forceFull = true;
    }
    wake.notify_all();
}

void UsbPresenceService::postError(const QString &message)
{
    QMetaObject::invokeMethod(
        this, [this, message] { emit monitoringError(message); }, Qt::QueuedConnection);
}

void UsbPresenceService::monitorLoop()
{
    usblink::UsbBackend &usb = usblink::usbBackend();
    libusb_context *context = nullptr;
    if (usb.init(&context) != 0) {
        postError(QStringLiteral("USB monitoring initialization failed; retaining the existing scanner."));
        return;
    }
    HotplugState hotplug;
    libusb_hotplug_callback_handle handle = 0;
    bool hotplugActive = false;
    if (usb.hasHotplug()) {
        hotplugActive =
            usb.hotplugRegisterCallback(
                context, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, 0,
                USBDeviceFinder::MACHINE_VID, USBDeviceFinder::MACHINE_PID,
                LIBUSB_HOTPLUG_MATCH_ANY, &onHotplugEvent, &hotplug, &handle)
            == 0;
    }
    if (!hotplugActive)
        postError(QStringLiteral("USB event notifications unavailable; using topology polling."));

    auto lastEnumeration = SteadyClock::now() - std::chrono::seconds(2);
    auto previousPass = SteadyClock::now();
    bool full = false;
    while (true) {
        bool pending = false;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait_for(lock, std::chrono::milliseconds(50),
                          [this] { return stopRequested.load() || wakeRequested; });
            pending = wakeRequested;
            wakeRequested = false;
            full = full || forceFull;
            forceFull = false;
        }
        if (stopRequested)
            break;
        const auto now = SteadyClock::now();
        if (now - previousPass > std::chrono::seconds(3))
            full = true;
        previousPass = now;
        if (hotplugActive) {
            timeval zero{0, 0};
            if (usb.handleEventsTimeoutCompleted(context, &zero, nullptr) != 0)
                full = true;
        }
        if (pending || hotplug.dirty || now - lastEnumeration >= std::chrono::seconds(1)) {
            QList<UsbPresenceEntry> found;
            if (enumerateTopology(context, found)) {
                const QStringList changed = hotplug.departedKeys;
                const bool snapshotFull = full;
                QMetaObject::invokeMethod(
                    this,
                    [this, found, changed, snapshotFull] {
                        applySnapshot(found, changed, snapshotFull);
                    },
                    Qt::QueuedConnection);
                hotplug = HotplugState();
                full = false;
            } else {
                full = true;
                hotplug.dirty = false;
            }
            lastEnumeration = now;
        }
    }
    if (hotplugActive)
        usb.hotplugDeregisterCallback(context, handle);
    usb.exit(context);
}

void UsbPresenceService::applySnapshot(const QList<UsbPresenceEntry> &snapshot,
                                       const QStringList &changedKeys, bool full)
{
    const bool had = hasSnapshot;
    hasSnapshot = true;
    bool changed = full || !had;
    QMap<QString, UsbPresenceEntry> next;
    for (UsbPresenceEntry entry : snapshot) {
        const auto old = entries.constFind(entry.portKey);
        if (!full && old != entries.constEnd() && !changedKeys.contains(entry.portKey)
            && old->deviceAddress == entry.deviceAddress
            && old->info.interfaceNumber() == entry.info.interfaceNumber()) {
            entry.generation = old->generation;
            entry.info.setProduct(old->info.product());
            entry.info.setDeviceId(old->info.deviceId());
            entry.info.setSerialNumber(old->info.serialNumber());
        } else {
            entry.generation = ++generationCounter;
            if (had)
                detailsCache.remove(entry.portKey);
            const auto cached = detailsCache.constFind(entry.portKey);
            if (cached != detailsCache.constEnd() && cached->isValid()
                && describesEntry(*cached, entry))
                takeDetails(entry, *cached);
            changed = true;
        }
        next.insert(entry.portKey, entry);
    }
    if (next.size() != entries.size())
        changed = true;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (!next.contains(it.key()))
            detailsCache.remove(it.key());
    }
    entries = next;
    if (changed)
        emit topologyChanged();
}

void UsbPresenceService::updateDeviceDetails(const QList<QUsbDeviceInfo> &details)
{
    for (const QUsbDeviceInfo &info : details) {
        const QString key = portKey(info);
        detailsCache.insert(key, info);
        auto it = entries.find(key);
        if (it != entries.end() && describesEntry(info, *it) && !info.product().isEmpty()
            && info.product() != QLatin1String(kProductUnknown))
            takeDetails(*it, info);
    }
    emit detailsChanged();
}
