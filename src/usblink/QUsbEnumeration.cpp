#include "QUsb.h"

#include "UsbBackend.h"
#include "internal/DeviceText.h"
#include "internal/Log.h"

namespace {

using usblink::UsbBackend;

constexpr quint8 kAnyClass = 255;
constexpr quint8 kAnyInterface = 255;

struct DeviceStrings
{
    QString manufacturer;
    QString product;
    QString serial;
};

DeviceStrings readStrings(UsbBackend &backend, libusb_device *device,
                          const libusb_device_descriptor &descriptor)
{
    DeviceStrings strings;
    libusb_device_handle *handle = nullptr;
    if (backend.open(device, &handle) != 0 || !handle)
        return strings;
    if (descriptor.iManufacturer)
        strings.manufacturer =
            usblink::detail::readString(backend, handle, descriptor.iManufacturer);
    if (descriptor.iProduct)
        strings.product = usblink::detail::readString(backend, handle, descriptor.iProduct);
    if (descriptor.iSerialNumber)
        strings.serial = usblink::detail::readString(backend, handle, descriptor.iSerialNumber);
    backend.close(handle);
    return strings;
}

void enumerateDevice(UsbBackend &backend, libusb_device *device, quint16 vid, quint16 pid,
                     quint8 interfaceClass,
                     const std::function<void(const QUsbDeviceInfo &)> &callback)
{
    libusb_device_descriptor descriptor{};
    if (backend.getDeviceDescriptor(device, &descriptor) != 0)
        return;
    if ((vid != 0 && vid != descriptor.idVendor) || (pid != 0 && pid != descriptor.idProduct))
        return;

    const quint8 bus = backend.getBusNumber(device);
    const quint8 port = backend.getPortNumber(device);
    const QString portPath = usblink::detail::portPathOf(backend, device);
    const DeviceStrings strings = readStrings(backend, device, descriptor);
    const quint8 address = backend.getDeviceAddress(device);
    const QString path = usblink::detail::pathText(bus, address);

    for (uint8_t index = 0; index < descriptor.bNumConfigurations; ++index) {
        libusb_config_descriptor *config = nullptr;
        if (backend.getConfigDescriptor(device, index, &config) != 0 || !config)
            continue;
        for (int i = 0; i < config->bNumInterfaces; ++i) {
            const libusb_interface &interface = config->interface[i];
            for (int a = 0; a < interface.num_altsetting; ++a) {
                const libusb_interface_descriptor &setting = interface.altsetting[a];
                if (interfaceClass != kAnyClass && interfaceClass != setting.bInterfaceClass)
                    continue;
                const usblink::detail::BulkPair bulk = usblink::detail::bulkEndpoints(setting);
                if (!bulk.complete())
                    continue;

                QUsbDeviceInfo info;
                info.setDeviceId(QStringLiteral("USB_%1_%2_%3_%4_%5_%6")
                                     .arg(usblink::detail::hex4(descriptor.idVendor),
                                          usblink::detail::hex4(descriptor.idProduct),
                                          QString::number(bus), portPath,
                                          QString::number(setting.bInterfaceNumber),
                                          strings.serial.isEmpty() ? QStringLiteral("NOSERIAL")
                                                                   : strings.serial));
                info.setLabel(usblink::detail::labelText(strings.product, path, descriptor.idVendor,
                                                         descriptor.idProduct));
                info.setPath(path);
                info.setProduct(usblink::detail::productOrDefault(strings.product));
                info.setManufacturer(usblink::detail::manufacturerOrDefault(strings.manufacturer));
                info.setSerialNumber(strings.serial);
                info.setVid(descriptor.idVendor);
                info.setPid(descriptor.idProduct);
                info.setBus(bus);
                info.setPort(port);
                info.setDeviceAddress(address);
                info.setPortPath(portPath);
                info.setConfigValue(config->bConfigurationValue);
                info.setInterfaceNumber(setting.bInterfaceNumber);
                info.setEndpointIn(bulk.in);
                info.setEndpointOut(bulk.out);
                info.setDeviceClass(descriptor.bDeviceClass);
                info.setDeviceSubClass(descriptor.bDeviceSubClass);
                info.setRawDescriptor(usblink::detail::rawDescriptor(descriptor, setting));
                callback(info);
            }
        }
        backend.freeConfigDescriptor(config);
    }
}

} // namespace

void QUsb::findDevices(quint16 vid, quint16 pid, quint8 interfaceClass,
                       const std::function<void(const QUsbDeviceInfo &)> &callback)
{
    UsbBackend &backend = usblink::usbBackend();
    libusb_context *context = nullptr;
    const int rc = backend.init(&context);
    if (rc != 0) {
        qCWarning(lcUsb, "Failed to initialize libusb: %s", libusb_strerror(rc));
        return;
    }
    backend.setLogLevel(context, LIBUSB_LOG_LEVEL_ERROR);

    libusb_device **list = nullptr;
    const ssize_t count = backend.getDeviceList(context, &list);
    if (count < 0) {
        qCWarning(lcUsb, "Failed to get device list: %s", libusb_strerror(int(count)));
        backend.exit(context);
        return;
    }
    for (ssize_t i = 0; i < count; ++i)
        enumerateDevice(backend, list[i], vid, pid, interfaceClass, callback);
    backend.freeDeviceList(list, 1);
    backend.exit(context);
}

QList<QUsbDeviceInfo> QUsb::findDevices(quint16 vid, quint16 pid, quint8 interfaceClass)
{
    QList<QUsbDeviceInfo> records;
    findDevices(vid, pid, interfaceClass,
                [&records](const QUsbDeviceInfo &info) { records.append(info); });
    return records;
}

QList<QUsbDeviceInfo> QUsb::findBulkDevices(quint16 vid, quint16 pid)
{
    return findDevices(vid, pid, kAnyClass);
}

QList<QUsbDeviceInfo> QUsb::findEsp32Devices()
{
    // Silicon Labs CP210x, FTDI FT232R and FT2232, WCH CH340 and CH9102, Microchip MCP2221.
    static const quint16 bridges[][2] = {{0x10C4, 0xEA60}, {0x0403, 0x6001}, {0x0403, 0x6010},
                                         {0x1A86, 0x7523}, {0x1A86, 0x5523}, {0x04D8, 0x00DD}};
    QList<QUsbDeviceInfo> records;
    for (const auto &bridge : bridges)
        records += findBulkDevices(bridge[0], bridge[1]);
    return records;
}

QList<QUsbDeviceInfo> QUsb::findDevices(const QString &deviceId)
{
    usblink::detail::ParsedId id;
    if (!id.parse(deviceId))
        return {};
    QList<QUsbDeviceInfo> matches;
    const QList<QUsbDeviceInfo> records = findDevices(id.vid, id.pid, kAnyClass);
    for (const QUsbDeviceInfo &info : records) {
        if (id.bus != 0 && id.bus != info.bus())
            continue;
        if (!id.portPath.isEmpty()) {
            if (!usblink::detail::portPathMatches(info, id.portPath))
                continue;
        } else if (id.port != 0 && id.port != info.port()) {
            continue;
        }
        if (!id.serial.isEmpty() && id.serial.compare(info.serialNumber(), Qt::CaseInsensitive) != 0)
            continue;
        if (id.interfaceNumber != kAnyInterface && id.interfaceNumber != info.interfaceNumber())
            continue;
        matches.append(info);
    }
    return matches;
}

QUsbDeviceInfo QUsb::getDeviceInfo(const QString &deviceId, bool *ambiguous)
{
    if (ambiguous)
        *ambiguous = false;
    usblink::detail::ParsedId id;
    if (!id.parse(deviceId)) {
        qCWarning(lcUsb, "Failed to parse device ID: %s", deviceId.toLocal8Bit().constData());
        return {};
    }
    QUsbDeviceInfo taken;
    const QList<QUsbDeviceInfo> records = findDevices(id.vid, id.pid, kAnyClass);
    for (const QUsbDeviceInfo &info : records) {
        if (id.bus != 0 && id.bus != info.bus())
            continue;
        if (id.interfaceNumber != kAnyInterface && id.interfaceNumber != info.interfaceNumber())
            continue;
        if (!usblink::detail::portPathMatches(info, id.portPath))
            continue;
        if (taken.isValid()) {
            if (ambiguous)
                *ambiguous = true;
            qCWarning(lcUsb, "Ambiguous USB device ID: %s", deviceId.toLocal8Bit().constData());
            return {};
        }
        taken = info;
    }
    return taken;
}

QUsbDeviceInfo QUsb::getDeviceInfo(const QString &deviceId)
{
    return getDeviceInfo(deviceId, nullptr);
}

QUsbDeviceInfo QUsb::getDeviceInfo(quint16 vid, quint16 pid, const QString &serial,
                                   quint8 interfaceNumber)
{
    const QList<QUsbDeviceInfo> records = findDevices(vid, pid, kAnyClass);
    for (const QUsbDeviceInfo &info : records) {
        if (!serial.isEmpty() && info.serialNumber() != serial)
            continue;
        if (interfaceNumber != kAnyInterface && info.interfaceNumber() != interfaceNumber)
            continue;
        return info;
    }
    return {};
}
