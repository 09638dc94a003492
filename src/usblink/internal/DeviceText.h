#pragma once

#include <QString>
#include <QVariantMap>

#include <libusb.h>

namespace usblink {

class UsbBackend;

namespace detail {

QString hex4(quint16 value);
// Port numbers from the root hub joined by "."; the port number alone when
// the chain is not available.
QString portPathOf(UsbBackend &backend, libusb_device *device);
// "bus 001 addr 004"; empty without a bus.
QString pathText(quint8 bus, quint8 port);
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

} // namespace detail
} // namespace usblink
