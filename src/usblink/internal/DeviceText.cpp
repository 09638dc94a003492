/*
 * Turns what libusb reports about a device into the texts and small records that the library shows
 * and compares. Only portPathOf and readString reach the bus, through the UsbBackend they are
 * given; the other functions work on values already read. No state is kept between calls. Missing
 * names and port chains are replaced by fallback text.
 */
#include "internal/DeviceText.h"

#include "QUsb.h"
#include "QUsbDeviceInfo.h"
#include "UsbBackend.h"

#include <QStringList>

namespace usblink::detail {

namespace {

// USB allows at most seven tiers below the root hub.
constexpr int kMaxPortDepth = 8;
// String descriptors are at most 255 bytes.
constexpr int kStringBufferSize = 256;

} // namespace

QString hex4(quint16 value)
{
    // Pads with zeros to four lower-case digits: 0x5ac becomes "05ac".
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

QString portPathOf(UsbBackend &backend, libusb_device *device)
{
    uint8_t numbers[kMaxPortDepth] = {};
    const int count = backend.getPortNumbers(device, numbers, kMaxPortDepth);
    // Zero or a negative libusb code means there is no usable chain. Otherwise the first count
    // entries are valid: 1, 4, 2 becomes "1.4.2".
    if (count <= 0)
        return QString::number(backend.getPortNumber(device));
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << QString::number(numbers[i]);
    return parts.join(QLatin1Char('.'));
}

QString pathText(quint8 bus, quint8 address)
{
    if (bus == 0)
        return QString();
    QString text = QStringLiteral("bus %1").arg(bus, 3, 10, QLatin1Char('0'));
    // Address 0 is left out, so bus 3 alone gives "bus 003".
    if (address != 0)
        text += QStringLiteral(" addr %1").arg(address, 3, 10, QLatin1Char('0'));
    return text;
}

QString labelText(const QString &product, const QString &path, quint16 vid, quint16 pid)
{
    // Both texts go into one arg call, which substitutes them in a single pass; with chained calls
    // a "%2" inside the product name would be taken for a placeholder.
    if (!product.isEmpty())
        return QStringLiteral("%1 (%2)").arg(product, path);
    return QStringLiteral("USB Device (VID:%1 PID:%2)").arg(hex4(vid), hex4(pid));
}

QString productOrDefault(const QString &product)
{
    return product.isEmpty() ? QStringLiteral("Unknown USB Device") : product;
}

QString manufacturerOrDefault(const QString &manufacturer)
{
    return manufacturer.isEmpty() ? QStringLiteral("Unknown Manufacturer") : manufacturer;
}

QString readString(UsbBackend &backend, libusb_device_handle *handle, uint8_t index, int *error)
{
    unsigned char buffer[kStringBufferSize] = {};
    const int length = backend.getStringDescriptorAscii(handle, index, buffer, kStringBufferSize);
    if (length <= 0) {
        // error is written only on this path; after a successful read it keeps whatever the caller
        // put there.
        if (error)
            *error = length;
        return QString();
    }
    // The cap keeps the read inside the buffer even if a backend reports a greater length.
    return QString::fromLatin1(reinterpret_cast<const char *>(buffer),
                               qMin(length, kStringBufferSize));
}

BulkPair bulkEndpoints(const libusb_interface_descriptor &setting)
{
    BulkPair pair;
    for (int i = 0; i < setting.bNumEndpoints; ++i) {
        const libusb_endpoint_descriptor &endpoint = setting.endpoint[i];
        if ((endpoint.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK)
            continue;
        // The top bit of the address gives the direction: 0x81 is stored as in, 0x02 as out. The
        // whole address is kept, and 0 remains the mark for a missing endpoint.
        if (endpoint.bEndpointAddress & LIBUSB_ENDPOINT_IN)
            pair.in = endpoint.bEndpointAddress;
        else
            pair.out = endpoint.bEndpointAddress;
    }
    return pair;
}

QVariantMap rawDescriptor(const libusb_device_descriptor &device,
                          const libusb_interface_descriptor &setting)
{
    // Values are widened to int with their bits unchanged, so a bcdUSB of 0x0210 is stored as 528.
    return {
        {QStringLiteral("bcdUSB"), int(device.bcdUSB)},
        {QStringLiteral("bDeviceClass"), int(device.bDeviceClass)},
        {QStringLiteral("bDeviceSubClass"), int(device.bDeviceSubClass)},
        {QStringLiteral("bDeviceProtocol"), int(device.bDeviceProtocol)},
        {QStringLiteral("bMaxPacketSize0"), int(device.bMaxPacketSize0)},
        {QStringLiteral("bcdDevice"), int(device.bcdDevice)},
        {QStringLiteral("interfaceClass"), int(setting.bInterfaceClass)},
        {QStringLiteral("interfaceSubClass"), int(setting.bInterfaceSubClass)},
        {QStringLiteral("interfaceProtocol"), int(setting.bInterfaceProtocol)},
    };
}

QString effectivePortPath(const QString &portPath, quint8 port)
{
    return portPath.isEmpty() ? QString::number(port) : portPath;
}

bool portPathMatches(const QUsbDeviceInfo &info, const QString &expected)
{
    // The comparison is between texts: a record without a path on port 2 matches "2".
    return expected.isEmpty() || effectivePortPath(info.portPath(), info.port()) == expected;
}

bool ParsedId::parse(const QString &text)
{
    // Several fields share a type, so swapping two of these arguments would still compile.
    return QUsb::parseDeviceId(text, vid, pid, bus, port, interfaceNumber, serial, portPath);
}

} // namespace usblink::detail
