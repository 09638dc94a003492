#pragma once

#include <QString>
#include <QVariantMap>

#include <libusb.h>

class QUsbDeviceInfo;

namespace usblink {

class UsbBackend;

namespace detail {

QString hex4(quint16 value);
// Port numbers from the root hub joined by "."; the port number alone when
// the chain is not available.
QString portPathOf(UsbBackend &backend, libusb_device *device);
// "bus 001 addr 004" with the device's address on its bus; empty without a bus.
QString pathText(quint8 bus, quint8 address);
QString labelText(const QString &product, const QString &path, quint16 vid, quint16 pid);
QString productOrDefault(const QString &product);
QString manufacturerOrDefault(const QString &manufacturer);
// Latin-1 text of a string descriptor; empty when it cannot be read.
// On failure error receives the libusb code.
QString readString(UsbBackend &backend, libusb_device_handle *handle, uint8_t index,
                   int *error = nullptr);

struct BulkPair
{
    quint8 in = 0;
    quint8 out = 0;
    bool complete() const { return in != 0 && out != 0; }
};
// The last bulk IN and bulk OUT endpoint of the setting.
BulkPair bulkEndpoints(const libusb_interface_descriptor &setting);

QVariantMap rawDescriptor(const libusb_device_descriptor &device,
                          const libusb_interface_descriptor &setting);

// The port path, or the port number alone when there is no path.
QString effectivePortPath(const QString &portPath, quint8 port);
// An empty expected path matches any record.
bool portPathMatches(const QUsbDeviceInfo &info, const QString &expected);

// The fields of a device id text, as QUsb::parseDeviceId reads them.
struct ParsedId
{
    quint16 vid = 0;
    quint16 pid = 0;
    quint8 bus = 0;
    quint8 port = 0;
    quint8 interfaceNumber = 0;
    QString serial;
    QString portPath;

    // False when the text is no device id; the fields are then unspecified.
    bool parse(const QString &text);
};

} // namespace detail
} // namespace usblink
