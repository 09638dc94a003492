/*
 * Opens one USB device selected by id, claims an interface on it and keeps its descriptors ready
 * for the getters. The libusb context lasts as long as the object, while the handle, the claimed
 * interface and the disconnect callback exist only between open() and close(). A separate events
 * thread completes transfers, so endpoints are cancelled while it runs and it ends before the
 * context does. open() matches the attached devices, caches their details, prepares the interface
 * and only then reports the connection; close() takes this down again, and errors on the way reach
 * listeners through handleUsbError().
 */
#include "QUsbDevice.h"

#include "QUsbEndpoint.h"
#include "UsbBackend.h"
#include "internal/DeviceText.h"
#include "internal/Log.h"
#include "internal/QUsbDevicePrivate.h"

namespace {

// libusb calls this when a device with the registered vid and pid leaves. It changes no state of
// the device object; returning 0 keeps the registration alive.
int LIBUSB_CALL deviceLeftCallback(libusb_context *, libusb_device *device, libusb_hotplug_event,
                                   void *userData)
{
    auto *pair = static_cast<std::pair<QUsbDevicePrivate *, QUsbDevice *> *>(userData);
    libusb_device_descriptor descriptor{};
    usblink::usbBackend().getDeviceDescriptor(device, &descriptor);
    if (pair && pair->second && pair->second->logLevel() >= 4)
        qCDebug(lcUsb, "DeviceLeftCallback");
    // The endpoints learn of the loss from their failing transfers.
    return 0;
}

// Speeds not listed here, including ones a newer libusb may report, become unknownSpeed.
QUsbDevice::DeviceSpeed speedFromLibusb(int speed)
{
    switch (speed) {
    case LIBUSB_SPEED_LOW:
        return QUsbDevice::lowSpeed;
    case LIBUSB_SPEED_FULL:
        return QUsbDevice::fullSpeed;
    case LIBUSB_SPEED_HIGH:
        return QUsbDevice::highSpeed;
    case LIBUSB_SPEED_SUPER:
        return QUsbDevice::superSpeed;
    case LIBUSB_SPEED_SUPER_PLUS:
        return QUsbDevice::superSpeedPlus;
    default:
        return QUsbDevice::unknownSpeed;
    }
}

} // namespace

QUsbDevice::QUsbDevice(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<QUsbDevicePrivate>())
{
    usblink::UsbBackend &backend = usblink::usbBackend();
    const int rc = backend.init(&d->context);
    if (rc != 0) {
        // Construction goes on without a context; open() then fails with -1 because it has no
        // device list to search.
        qCCritical(lcUsb, "LibUsb Init Error %d", rc);
        d->context = nullptr;
    }
    d->hasHotplug = backend.hasHotplug();
    // libusb receives the address of this pair as callback data. It lives in the private object,
    // so it stays valid as long as the registration does.
    d->callbackData = {d.get(), this};
    d->events = std::make_unique<QUsbEventsThread>(d->context);
    d->events->start(QThread::InheritPriority);
    USBLINK_TRACE(m_logLevel);
    if (d->context)
        backend.setLogLevel(d->context, LIBUSB_LOG_LEVEL_NONE);
    qRegisterMetaType<QUsbDevice::DeviceStatus>("QUsbDevice::DeviceStatus");
    qRegisterMetaType<QUsbDeviceInfo>("QUsbDeviceInfo");
}

QUsbDevice::~QUsbDevice()
{
    USBLINK_TRACE(m_logLevel);
    // Comes first, since it needs the endpoints, the events thread and the context all still in
    // place.
    close();
    // Endpoints reach into this object; they must go while it is whole.
    const QList<QUsbEndpoint *> endpoints =
        findChildren<QUsbEndpoint *>(QString(), Qt::FindDirectChildrenOnly);
    qDeleteAll(endpoints);
    usblink::UsbBackend &backend = usblink::usbBackend();
    // close() returns early when nothing is connected, so a registration still standing is removed
    // here.
    if (d->hasHotplug && d->callbackRegistered)
        deregisterDisconnectCallback();
    // The thread works on the context, so it has to be finished before exit() frees it.
    d->events->stop();
    d->events.reset();
    if (d->context)
        backend.exit(d->context);
    d->context = nullptr;
}

QUsb::LogLevel QUsbDevice::logLevel() const
{
    return m_logLevel;
}

void QUsbDevice::setLogLevel(QUsb::LogLevel level)
{
    USBLINK_TRACE(m_logLevel);
    m_logLevel = level;
    // libusb's own messages start one level later than this class's traces: level 4 shows the
    // traces with libusb silent, level 5 adds libusb's debug output.
    if (d->context)
        usblink::usbBackend().setLogLevel(d->context, level < 5 ? LIBUSB_LOG_LEVEL_NONE
                                                                : LIBUSB_LOG_LEVEL_DEBUG);
}

QUsb::Id QUsbDevice::id() const { return m_id; }
// Takes effect at the next open(), which also writes back the id of the device it opened.
void QUsbDevice::setId(const QUsb::Id &id) { m_id = id; }
QUsb::Config QUsbDevice::config() const { return m_config; }
// open() claims and close() releases the interface named here, so it has to stay the same while
// the device is open.
void QUsbDevice::setConfig(const QUsb::Config &config) { m_config = config; }
quint16 QUsbDevice::timeout() const { return m_timeout; }
void QUsbDevice::setTimeout(quint16 timeout) { m_timeout = timeout; }
QString QUsbDevice::portPath() const { return m_portPath; }
void QUsbDevice::setPortPath(const QString &portPath) { m_portPath = portPath; }
quint16 QUsbDevice::pid() const { return m_id.pid; }
quint16 QUsbDevice::vid() const { return m_id.vid; }
QUsbDevice::DeviceSpeed QUsbDevice::speed() const { return m_speed; }
QUsbDevice::DeviceStatus QUsbDevice::status() const { return m_status; }
bool QUsbDevice::isConnected() const { return m_connected; }
QString QUsbDevice::speedString() const { return speedString(m_speed); }
QString QUsbDevice::statusString() const { return statusString(m_status); }

// close() leaves this record in place, so these getters go on describing the last device opened.
QUsbDeviceInfo QUsbDevice::deviceInfo() const { return d->info; }
QString QUsbDevice::manufacturer() const { return d->info.manufacturer(); }
QString QUsbDevice::product() const { return d->info.product(); }
QString QUsbDevice::serialNumber() const { return d->info.serialNumber(); }
quint8 QUsbDevice::deviceClass() const { return d->info.deviceClass(); }
quint8 QUsbDevice::deviceSubClass() const { return d->info.deviceSubClass(); }
quint8 QUsbDevice::endpointIn() const { return d->info.endpointIn(); }
quint8 QUsbDevice::endpointOut() const { return d->info.endpointOut(); }
// This is the packet size of control endpoint 0, not of the bulk endpoints. Like the protocol it
// comes from the raw descriptor and is 0 again after close().
quint8 QUsbDevice::maxPacketSize() const { return d->descriptor.bMaxPacketSize0; }
quint8 QUsbDevice::protocol() const { return d->descriptor.bDeviceProtocol; }

QString QUsbDevice::speedString(qint8 speed)
{
    switch (speed) {
    case unknownSpeed:
        return QStringLiteral("Unknown speed");
    case lowSpeed:
        return QStringLiteral("Low speed");
    case fullSpeed:
        return QStringLiteral("Full speed");
    case highSpeed:
        return QStringLiteral("High speed");
    case superSpeed:
        return QStringLiteral("Super speed");
    case superSpeedPlus:
        return QStringLiteral("Super speed plus");
    default:
        return QStringLiteral("Error");
    }
}

// The codes are libusb's return values, which handleUsbError() stores as a status unchanged.
QString QUsbDevice::statusString(qint8 status)
{
    switch (status) {
    case statusOK:
        return QStringLiteral("Success (no error)");
    case statusIoError:
        return QStringLiteral("Input/output error");
    case statusInvalidParam:
        return QStringLiteral("Invalid parameter");
    case statusAccessDenied:
        return QStringLiteral("Access denied (insufficient permissions)");
    case statusNoSuchDevice:
        return QStringLiteral("No such device (it may have been disconnected)");
    case statusNotFound:
        return QStringLiteral("Entity not found");
    case statusBusy:
        return QStringLiteral("Resource busy");
    case statusTimeout:
        return QStringLiteral("Operation timed out");
    case statusOverflow:
        return QStringLiteral("Overflow");
    case statusPipeError:
        return QStringLiteral("Pipe error");
    case statusInterrupted:
        return QStringLiteral("System call interrupted (perhaps due to signal)");
    case statusNoMemory:
        return QStringLiteral("Insufficient memory");
    case statusNotSupported:
        return QStringLiteral("Operation not supported or unimplemented on this platform");
    default:
        return QStringLiteral("Other error");
    }
}

// Returns 0 on success and -1 when already open, when the id selects nothing or when there is no
// device list. -3 and -4 are this method's own codes for a failed configuration and a failed
// claim; the libusb code behind them goes to handleUsbError(). Otherwise the result is
// statusNotFound, or the code of the last matching device that would not open.
int QUsbDevice::open()
{
    USBLINK_TRACE(m_logLevel);
    if (m_connected)
        return -1;
    // One complete pair is enough: vid with pid, class with subclass, or bus with port. A vid
    // alone with bus 1 and port 255 is refused, while bus 1 with port 2 is accepted without any
    // vid.
    if ((m_id.pid == 0 || m_id.vid == 0) && (m_id.dClass == 0 || m_id.dSubClass == 0)
        && (m_id.bus == 255 || m_id.port == 255)) {
        qCWarning(lcUsb, "No device IDs or classes are defined. Aborting.");
        return -1;
    }
    usblink::UsbBackend &backend = usblink::usbBackend();
    libusb_device **list = nullptr;
    // A missing context is turned into a negative count and so shares the error path of a failed
    // listing.
    const ssize_t count = d->context ? backend.getDeviceList(d->context, &list) : -1;
    if (count < 0) {
        qCCritical(lcUsb, "libusb_get_device_list error");
        return -1;
    }

    int result = statusNotFound;
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device *device = list[i];
        const quint8 bus = backend.getBusNumber(device);
        const quint8 port = backend.getPortNumber(device);
        libusb_device_descriptor descriptor{};
        if (backend.getDeviceDescriptor(device, &descriptor) != 0)
            continue;
        // Wildcards are replaced by the candidate's own values, so only fields that were set can
        // make the comparison fail. With vid 7 and pid 0, a device with vid 7 and pid 9 gives pid
        // 9 and matches; one with vid 8 does not.
        QUsb::Id filled = m_id;
        if (filled.pid == 0)
            filled.pid = descriptor.idProduct;
        if (filled.vid == 0)
            filled.vid = descriptor.idVendor;
        if (filled.bus == 255)
            filled.bus = bus;
        if (filled.port == 255)
            filled.port = port;
        if (filled.dClass == 0)
            filled.dClass = descriptor.bDeviceClass;
        if (filled.dSubClass == 0)
            filled.dSubClass = descriptor.bDeviceSubClass;
        const QUsb::Id actual(descriptor.idProduct, descriptor.idVendor, bus, port,
                              descriptor.bDeviceClass, descriptor.bDeviceSubClass);
        if (filled != actual)
            continue;
        // The port number covers only the last hop, so devices behind different hubs can share it;
        // the full path tells them apart.
        if (!m_portPath.isEmpty() && usblink::detail::portPathOf(backend, device) != m_portPath)
            continue;

        if (m_logLevel >= 3)
            qCInfo(lcUsb, "Found device");
        libusb_device_handle *handle = nullptr;
        const int rc = backend.open(device, &handle);
        if (rc != 0 || !handle) {
            // A device that will not open does not end the search: another match may, and the code
            // is kept in case none does. A null handle without an error code also counts as a
            // failure.
            result = rc != 0 ? rc : int(statusUnknownError);
            if (m_logLevel >= 2)
                qCWarning(lcUsb, "Failed to open device: %s", libusb_strerror(result));
            continue;
        }
        // Stored before cacheDeviceInfo(), because the string descriptors are read through this
        // handle.
        d->handle = handle;
        // The wildcards are gone from now on, even if a later step fails: the next open() looks
        // for this device at this bus and port unless setId() is called again.
        m_id = filled;
        cacheDeviceInfo(device);
        // The open handle holds its own reference, so the device pointer stays usable after the
        // list is freed. Every path below returns, so the list is not freed twice.
        backend.freeDeviceList(list, 1);
        if (m_logLevel >= 3)
            qCInfo(lcUsb, "Device Open");

        const int interfaceNumber = m_config.interface;
        // Only 1 means a driver is attached; a negative value, as on platforms without this
        // feature, is treated like none. A failed detach is not fatal here, since the claim below
        // then decides.
        if (backend.kernelDriverActive(handle, interfaceNumber) == 1) {
            if (m_logLevel >= 4)
                qCDebug(lcUsb, "Kernel Driver Active");
            if (backend.detachKernelDriver(handle, interfaceNumber) == 0 && m_logLevel >= 4)
                qCDebug(lcUsb, "Kernel Driver Detached!");
        }
        int current = 0;
        backend.getConfiguration(handle, &current);
        // Selecting the active configuration again would make libusb reset the device's state, so
        // it is done only on a difference. It has to come before the claim, because libusb refuses
        // a change while interfaces are claimed.
        if (current != m_config.config) {
            if (m_logLevel >= 3)
                qCInfo(lcUsb, "Configuration needs to be changed");
            const int set = backend.setConfiguration(handle, m_config.config);
            if (set != 0) {
                if (m_logLevel >= 2)
                    qCWarning(lcUsb, "Cannot Set Configuration");
                handleUsbError(set);
                // Nothing is claimed: give the handle back so a later open can retry.
                backend.close(handle);
                d->handle = nullptr;
                return -3;
            }
        }
        const int claimed = backend.claimInterface(handle, interfaceNumber);
        if (claimed != 0) {
            if (m_logLevel >= 2)
                qCWarning(lcUsb, "Cannot Claim Interface");
            handleUsbError(claimed);
            // The interface was not claimed, so closing the handle is enough; with it cleared, a
            // later open() starts afresh.
            backend.close(handle);
            d->handle = nullptr;
            return -4;
        }
        m_speed = speedFromLibusb(backend.getDeviceSpeed(device));
        // m_id holds the real vid and pid by now, so the callback is limited to this kind of
        // device and not to a wildcard.
        registerDisconnectCallback(m_id.vid, m_id.pid);
        // The constructor starts the thread, but close() stops it, so a reopened device needs it
        // started again.
        if (!d->events->isRunning())
            d->events->start(QThread::InheritPriority);
        // Set before the signal, so a slot that asks isConnected() gets the new state.
        m_connected = true;
        emit connectionChanged(true);
        return 0;
    }
    backend.freeDeviceList(list, 1);
    return result;
}

void QUsbDevice::close()
{
    USBLINK_TRACE(m_logLevel);
    // Makes repeated calls harmless, among them the one from the destructor after an explicit
    // close.
    if (!d->handle || !m_connected) {
        if (m_logLevel >= 3)
            qCInfo(lcUsb, "USB connection already closed");
        return;
    }
    if (m_logLevel >= 3)
        qCInfo(lcUsb, "Closing USB connection");

    // Transfers in flight complete on the events thread, so cancel them while
    // it still runs; an endpoint waits a bounded time for its completion.
    const QList<QUsbEndpoint *> endpoints =
        findChildren<QUsbEndpoint *>(QString(), Qt::FindDirectChildrenOnly);
    for (QUsbEndpoint *endpoint : endpoints)
        endpoint->abortTransfers();

    usblink::UsbBackend &backend = usblink::usbBackend();
    // The callback goes first, then the interface, then the handle, since releasing the interface
    // still needs the handle.
    deregisterDisconnectCallback();
    backend.releaseInterface(d->handle, m_config.interface);
    backend.close(d->handle);
    d->events->stop();
    d->handle = nullptr;
    // This pointer was kept alive by the handle just closed, so it must not be used beyond this
    // point.
    d->device = nullptr;
    d->descriptor = libusb_device_descriptor{};
    d->manufacturer.clear();
    d->product.clear();
    d->serial.clear();
    m_connected = false;
    emit connectionChanged(false);
}

void QUsbDevice::handleUsbError(int code)
{
    USBLINK_TRACE(m_logLevel);
    // Only a change is announced: the same error coming repeatedly logs and signals once.
    if (code == m_status)
        return;
    m_status = static_cast<DeviceStatus>(code);
    qCWarning(lcUsb, "Usb device status changed: %s", qPrintable(statusString(m_status)));
    emit statusChanged(m_status);
}

// Fills the private copies in a fixed order: device descriptor, strings, then the public record.
// The string indexes come from the descriptor, and the serial becomes part of the device id.
void QUsbDevice::cacheDeviceInfo(libusb_device *device)
{
    if (!device) {
        qCWarning(lcUsb, "cacheDeviceInfo: Invalid device pointer");
        return;
    }
    usblink::UsbBackend &backend = usblink::usbBackend();
    d->device = device;
    const int rc = backend.getDeviceDescriptor(device, &d->descriptor);
    // The record keeps its earlier content on this path, and open() carries on, as it gets no
    // result from here.
    if (rc != 0) {
        qCWarning(lcUsb, "Failed to get device descriptor: %s", libusb_strerror(rc));
        return;
    }
    const quint8 bus = backend.getBusNumber(device);
    const quint8 port = backend.getPortNumber(device);
    const QString portPath = usblink::detail::portPathOf(backend, device);
    cacheStringDescriptors();

    const libusb_device_descriptor &desc = d->descriptor;
    const quint8 address = backend.getDeviceAddress(device);
    // The path text is built from bus and device address, unlike the device id, which uses the
    // port path.
    const QString path = usblink::detail::pathText(bus, address);
    QUsbDeviceInfo info;
    info.setDeviceId(QUsb::buildDeviceId(desc.idVendor, desc.idProduct, bus, portPath, 0,
                                         d->serial));
    info.setPath(path);
    info.setLabel(usblink::detail::labelText(d->product, path, desc.idVendor, desc.idProduct));
    info.setProduct(usblink::detail::productOrDefault(d->product));
    info.setManufacturer(usblink::detail::manufacturerOrDefault(d->manufacturer));
    info.setSerialNumber(d->serial);
    info.setVid(desc.idVendor);
    info.setPid(desc.idProduct);
    info.setBus(bus);
    info.setPort(port);
    info.setDeviceAddress(address);
    info.setPortPath(portPath);
    info.setDeviceClass(desc.bDeviceClass);
    info.setDeviceSubClass(desc.bDeviceSubClass);
    // Has to be stored first, because the next call writes the endpoint details straight into it.
    d->info = info;
    cacheConfigurationDescriptors();

    if (m_logLevel >= 4) {
        qCDebug(lcUsb).noquote() << "Cached device info:" << d->info.label();
        qCDebug(lcUsb).noquote() << "  VID:" << QString::number(desc.idVendor, 16);
        qCDebug(lcUsb).noquote() << "  PID:" << QString::number(desc.idProduct, 16);
        qCDebug(lcUsb).noquote() << "  Manufacturer:" << d->info.manufacturer();
        qCDebug(lcUsb).noquote() << "  Product:" << d->info.product();
    }
}

// Looks through each configuration for settings of the chosen interface that have both a bulk IN
// and a bulk OUT endpoint. The search does not stop at a hit: if alternate settings 0 and 1 both
// qualify, the values of 1 remain.
void QUsbDevice::cacheConfigurationDescriptors()
{
    usblink::UsbBackend &backend = usblink::usbBackend();
    for (uint8_t index = 0; index < d->descriptor.bNumConfigurations; ++index) {
        libusb_config_descriptor *config = nullptr;
        const int rc = backend.getConfigDescriptor(d->device, index, &config);
        // One unreadable configuration is skipped, so the others can still supply the endpoints.
        if (rc != 0 || !config) {
            if (m_logLevel >= 2)
                qCWarning(lcUsb, "Failed to get config descriptor %d: %s", int(index),
                          libusb_strerror(rc));
            continue;
        }
        for (int i = 0; i < config->bNumInterfaces; ++i) {
            const libusb_interface &interface = config->interface[i];
            for (int a = 0; a < interface.num_altsetting; ++a) {
                const libusb_interface_descriptor &setting = interface.altsetting[a];
                if (setting.bInterfaceNumber != m_config.interface)
                    continue;
                const usblink::detail::BulkPair bulk = usblink::detail::bulkEndpoints(setting);
                // A setting with only one direction is passed over, so the two endpoints stored
                // come from the same setting.
                if (!bulk.complete())
                    continue;
                d->info.setConfigValue(config->bConfigurationValue);
                d->info.setInterfaceNumber(setting.bInterfaceNumber);
                d->info.setEndpointIn(bulk.in);
                d->info.setEndpointOut(bulk.out);
                d->info.setRawDescriptor(usblink::detail::rawDescriptor(d->descriptor, setting));
            }
        }
        // Each descriptor read is freed within its own round, after the values needed have been
        // copied out.
        backend.freeConfigDescriptor(config);
    }
}

void QUsbDevice::cacheStringDescriptors()
{
    // Reading strings takes transfers to the device, which need an open handle; the descriptor
    // itself does not.
    if (!d->handle)
        return;
    d->manufacturer = getStringDescriptor(d->descriptor.iManufacturer);
    d->product = getStringDescriptor(d->descriptor.iProduct);
    d->serial = getStringDescriptor(d->descriptor.iSerialNumber);
}

QString QUsbDevice::getStringDescriptor(quint8 index)
{
    // USB uses index 0 for "no such string", so the device is not asked and the result is empty
    // without a log line.
    if (!d->handle || index == 0)
        return QString();
    int error = 0;
    const QString text =
        usblink::detail::readString(usblink::usbBackend(), d->handle, index, &error);
    if (text.isEmpty() && m_logLevel >= 4)
        qCDebug(lcUsb, "Failed to get string descriptor %d: %s", int(index),
                libusb_strerror(error));
    return text;
}

// Registration is optional: without hotplug support it is skipped, and a failure only logs a
// warning, so open() succeeds either way.
void QUsbDevice::registerDisconnectCallback(quint16 vid, quint16 pid)
{
    USBLINK_TRACE(m_logLevel);
    if (!d->hasHotplug || !d->context)
        return;
    const int rc = usblink::usbBackend().hotplugRegisterCallback(
        d->context, LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, LIBUSB_HOTPLUG_ENUMERATE, vid, pid,
        LIBUSB_HOTPLUG_MATCH_ANY, &deviceLeftCallback, &d->callbackData, &d->callbackHandle);
    if (rc != LIBUSB_SUCCESS) {
        qCWarning(lcUsb, "Error creating hotplug callback");
        return;
    }
    // Set only after success, since this flag decides whether the handle may be deregistered.
    d->callbackRegistered = true;
}

void QUsbDevice::deregisterDisconnectCallback()
{
    USBLINK_TRACE(m_logLevel);
    // close() and the destructor both lead here; the flag ensures that a registration is removed
    // once.
    if (!d->callbackRegistered)
        return;
    usblink::usbBackend().hotplugDeregisterCallback(d->context, d->callbackHandle);
    d->callbackHandle = 0;
    d->callbackRegistered = false;
}
