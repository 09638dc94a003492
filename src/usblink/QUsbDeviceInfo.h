#pragma once

#include "UsbLinkExport.h"

#include <QMetaType>
#include <QString>
#include <QVariantMap>
#include <QtGlobal>

// One interface of an attached USB device, as a value. A default record is
// empty and not valid.
class USBLINK_EXPORT QUsbDeviceInfo
{
public:
    QString deviceId() const { return m_deviceId; }
    void setDeviceId(const QString &value) { m_deviceId = value; }
    QString label() const { return m_label; }
    void setLabel(const QString &value) { m_label = value; }
    QString product() const { return m_product; }
    void setProduct(const QString &value) { m_product = value; }
    QString manufacturer() const { return m_manufacturer; }
    void setManufacturer(const QString &value) { m_manufacturer = value; }
    QString serialNumber() const { return m_serialNumber; }
    void setSerialNumber(const QString &value) { m_serialNumber = value; }
    // "bus 001 addr 004"
    QString path() const { return m_path; }
    void setPath(const QString &value) { m_path = value; }
    // Port numbers from the root hub joined by "." ("1.4.2"), or one number.
    QString portPath() const { return m_portPath; }
    void setPortPath(const QString &value) { m_portPath = value; }
    quint16 vid() const { return m_vid; }
    void setVid(quint16 value) { m_vid = value; }
    quint16 pid() const { return m_pid; }
    void setPid(quint16 value) { m_pid = value; }
    quint8 bus() const { return m_bus; }
    void setBus(quint8 value) { m_bus = value; }
    quint8 port() const { return m_port; }
    void setPort(quint8 value) { m_port = value; }
    // The address the host gave the device on its bus; a replug gets a new one.
    quint8 deviceAddress() const { return m_deviceAddress; }
    void setDeviceAddress(quint8 value) { m_deviceAddress = value; }
    quint8 configValue() const { return m_configValue; }
    void setConfigValue(quint8 value) { m_configValue = value; }
    quint8 interfaceNumber() const { return m_interfaceNumber; }
    void setInterfaceNumber(quint8 value) { m_interfaceNumber = value; }
    quint8 endpointIn() const { return m_endpointIn; }
    void setEndpointIn(quint8 value) { m_endpointIn = value; }
    quint8 endpointOut() const { return m_endpointOut; }
    void setEndpointOut(quint8 value) { m_endpointOut = value; }
    quint8 deviceClass() const { return m_deviceClass; }
    void setDeviceClass(quint8 value) { m_deviceClass = value; }
    quint8 deviceSubClass() const { return m_deviceSubClass; }
    void setDeviceSubClass(quint8 value) { m_deviceSubClass = value; }
    // Descriptor fields by name ("bcdUSB", "interfaceClass", ...), integers.
    QVariantMap rawDescriptor() const { return m_rawDescriptor; }
    void setRawDescriptor(const QVariantMap &value) { m_rawDescriptor = value; }

    // Vendor, product and both bulk endpoints are known.
    bool isValid() const;
    // The interface class (not number) from rawDescriptor equals code.
    bool hasInterface(quint8 code) const;
    // The id selects this record; zero and empty parts of the id match anything.
    bool matchesDeviceId(const QString &deviceId) const;
    // "USBDEV-serial-port-iface", or "bus:port:iface" without a serial.
    QString toOldFormat() const;
    // "VID:PID[:serial]:iface", hexadecimal in upper case without leading zeros.
    QString toVidPidFormat() const;

    // The record QUsb::getDeviceInfo finds for the text (enumerates the bus).
    static QUsbDeviceInfo fromDeviceId(const QString &deviceId);
    static bool isValidDeviceId(const QString &deviceId);
    // The built id of whatever form the text is in; unparsable text unchanged.
    static QString normalizeDeviceId(const QString &deviceId);

private:
    QString m_deviceId;
    QString m_label;
    QString m_product;
    QString m_manufacturer;
    QString m_serialNumber;
    QString m_path;
    QString m_portPath;
    quint16 m_vid = 0;
    quint16 m_pid = 0;
    quint8 m_bus = 0;
    quint8 m_port = 0;
    quint8 m_deviceAddress = 0;
    quint8 m_configValue = 0;
    quint8 m_interfaceNumber = 0;
    quint8 m_endpointIn = 0;
    quint8 m_endpointOut = 0;
    quint8 m_deviceClass = 0;
    quint8 m_deviceSubClass = 0;
    QVariantMap m_rawDescriptor;
};

Q_DECLARE_METATYPE(QUsbDeviceInfo)
