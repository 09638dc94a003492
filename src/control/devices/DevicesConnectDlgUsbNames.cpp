// The names the device list gives USB machines: the product name the machine reports, else
// one made from its ids, merged with the devices present and probed again from the kernel
// while a name is still unknown.

#include "DevicesConnectDlg.h"

#include <machine/discovery/UsbPresenceService.h>
#include <machine/ConnectionType.h>
#include <machine/session/MachineController.h>
#include <platform/UsbDeviceNames.h>

#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <array>

// The literal is a placeholder product text and counts as no name, just like an empty string.
bool DevicesConnectDlg::isUnknownUsbProduct(const QString &product)
{
    return product.isEmpty() || product == QLatin1String("Unknown USB Device");
}

// Standard reflected CRC-32: the register starts as all ones and is inverted at the end, so empty
// input gives 0. Display names are built from this value, so any change to it renames the listed
// USB devices.
quint32 DevicesConnectDlg::crc32(const QByteArray &bytes)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        // Each entry is the effect of eight single-bit steps on one byte value. For i = 128, seven
        // shifts bring c to 1 and the eighth step turns it into 0xEDB88320.
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Builds "product-XXXXXX", where the suffix is the low 24 bits of a checksum over vendor id,
// product id, bus, port and port path. The same device in the same place gets the same suffix. The
// name is added to usedNames, so one set has to serve a whole list.
QString DevicesConnectDlg::makeUsbDisplayName(const QString &product, const QUsbDeviceInfo &info,
                                              QSet<QString> &usedNames)
{
    QByteArray key;
    // Ids go in high byte first, so 0x1A2B is appended as 1A 2B; bus and port contribute their low
    // byte only.
    key.append(char(info.vid() >> 8)).append(char(info.vid() & 0xFF));
    key.append(char(info.pid() >> 8)).append(char(info.pid() & 0xFF));
    key.append(char(info.bus())).append(char(info.port()));
    key.append(info.portPath().toUtf8());
    quint32 suffix = crc32(key) & 0xFFFFFFu;
    QString name;
    for (;;) {
        // Padded to six digits: 0xABCD gives "-00ABCD". Only the suffix is put in upper case, the
        // product keeps its spelling.
        name = product + QLatin1Char('-') +
               QStringLiteral("%1").arg(suffix, 6, 16, QLatin1Char('0')).toUpper();
        if (!usedNames.contains(name))
            break;
        // On a clash the next number is tried, 00ABCD then 00ABCE, wrapping from FFFFFF to 000000.
        // Which device gets the plain suffix depends on the order of the calls.
        suffix = (suffix + 1) & 0xFFFFFFu;
    }
    usedNames.insert(name);
    return name;
}

// Returns an empty string unless the record and the connected device agree on ids, bus, interface
// and place, and the connected device has a real product name.
QString DevicesConnectDlg::connectedUsbProductName(const DiscoveredDevice &record,
                                                   MachineController *controller)
{
    if (!controller || !controller->connectionManager())
        return {};
    const QUsbDeviceInfo current = controller->connectionManager()->currentUsbDeviceInfo();
    if (isUnknownUsbProduct(current.product()))
        return {};
    // The cast is unchecked, so record must be a USB one whose sourceInfo, if set, points to a
    // QUsbDeviceInfo.
    auto info = std::static_pointer_cast<const QUsbDeviceInfo>(record.sourceInfo);
    if (!info || info->vid() == 0 || !current.isValid())
        return {};
    if (info->vid() != current.vid() || info->pid() != current.pid() ||
        info->bus() != current.bus() || info->interfaceNumber() != current.interfaceNumber())
        return {};
    // Port paths decide when both sides have one; if either is empty, the plain port numbers are
    // compared instead.
    const bool samePlace = (!info->portPath().isEmpty() && !current.portPath().isEmpty())
                               ? info->portPath() == current.portPath()
                               : info->port() == current.port();
    return samePlace ? current.product() : QString();
}

// Replaces all USB entries in m_entries with the devices now present and puts them in front;
// entries of other types keep their order. Without a presence service the list stays as it is.
void DevicesConnectDlg::mergeUsbPresenceDevices()
{
    UsbPresenceService *presence = m_pMachineControl ? m_pMachineControl->usbPresence() : nullptr;
    if (!presence)
        return;
    QList<UsbPresenceEntry> records = presence->devices();
    // A fixed order makes the suffixes that makeUsbDisplayName hands out on a clash come out the
    // same from one merge to the next.
    std::sort(records.begin(), records.end(),
              [](const UsbPresenceEntry &a, const UsbPresenceEntry &b) {
                  return a.info.deviceId() < b.info.deviceId();
              });
    const auto end = std::remove_if(m_entries.begin(), m_entries.end(), [](const DeviceEntry &e) {
        return e.connectionType == int(ConnectionType::Usb);
    });
    m_entries.erase(end, m_entries.end());
    QSet<QString> usedNames;
    QSet<quint64> present;
    QList<DeviceEntry> usb;
    for (const UsbPresenceEntry &record : records) {
        present.insert(quint64(record.generation));
        DeviceEntry entry;
        entry.address = record.info.deviceId();
        // The name is taken even for a device that is then held back, so it is already reserved in
        // usedNames.
        entry.name = makeUsbDisplayName(record.info.product(), record.info, usedNames);
        entry.connectionType = int(ConnectionType::Usb);
        entry.busy = false;
        entry.foundOnNetwork = false;
        entry.detail = record.portKey;
        // The generation, not the name, marks an unnamed device as shown; onUsbNameProbeFinished
        // stores the same value.
        entry.identity = quint64(record.generation);
        // A fresh device often has no name yet: it waits for the probes.
        if (!isUnknownUsbProduct(record.info.product()) ||
            m_shownUnnamedUsb.contains(entry.identity))
            usb.append(entry);
    }
    // Forgets generations that are no longer present, so the set does not grow as devices come and
    // go.
    m_shownUnnamedUsb.intersect(present);
    m_entries = usb + m_entries;
    on_btnSearch_clicked();
}

// Runs on a pool thread by default, so it works on its arguments alone. Devices the kernel has no
// name for are left out of the result.
QList<QUsbDeviceInfo> DevicesConnectDlg::probeKernelUsbNames(const QList<QUsbDeviceInfo> &devices)
{
    QList<QUsbDeviceInfo> named;
    for (QUsbDeviceInfo info : devices) {
        const QString product = UsbDeviceNames::productName(info.bus(), info.portPath());
        if (isUnknownUsbProduct(product))
            continue;
        info.setProduct(product);
        named.append(info);
    }
    return named;
}

// Grants three fresh attempts. Starting a running timer restarts it, so a burst of changes leads
// to one probe 150 ms after the last of them.
void DevicesConnectDlg::restartUsbNameProbe()
{
    m_nUsbProbeAttemptsLeft = kUsbProbeAttempts;
    m_pUsbProbeTimer->start(kUsbProbeFirstMs);
}

void DevicesConnectDlg::startUsbNameProbe()
{
    UsbPresenceService *presence = m_pMachineControl ? m_pMachineControl->usbPresence() : nullptr;
    // A non-empty m_pendingUsbProbe means a probe is still under way; a second one would replace
    // the future being watched.
    if (!isVisible() || m_bDestroying || !presence || !m_pendingUsbProbe.isEmpty() ||
        m_nUsbProbeAttemptsLeft <= 0)
        return;
    QList<QUsbDeviceInfo> unnamed;
    for (const UsbPresenceEntry &record : presence->devices()) {
        if (isUnknownUsbProduct(record.info.product())) {
            // The whole record is kept, generation included, so the result can later be checked
            // against the devices then present.
            m_pendingUsbProbe.append(record);
            unnamed.append(record.info);
        }
    }
    // No attempt is spent when every device already has a name.
    if (unnamed.isEmpty())
        return;
    --m_nUsbProbeAttemptsLeft;
    // The pool thread gets copies only: nothing of the dialog is touched there.
    const UsbNameProbe probe = m_usbNameProbe ? m_usbNameProbe : &probeKernelUsbNames;
    m_pUsbProbeWatcher->setFuture(QtConcurrent::run([probe, unnamed] { return probe(unnamed); }));
}

// Takes over the names a probe found, then either schedules the next attempt or, after the last
// one, lists what is still unnamed.
void DevicesConnectDlg::onUsbNameProbeFinished()
{
    UsbPresenceService *presence = m_pMachineControl ? m_pMachineControl->usbPresence() : nullptr;
    if (m_bDestroying || !presence)
        return;
    const QList<UsbPresenceEntry> records = presence->devices();
    // A device unplugged and replugged during the probe has the same port key but another
    // generation, so the old result is not applied to it.
    const auto present = [&records](const UsbPresenceEntry &pending) {
        return std::any_of(records.begin(), records.end(), [&](const UsbPresenceEntry &r) {
            return r.portKey == pending.portKey && r.generation == pending.generation;
        });
    };
    QList<QUsbDeviceInfo> named;
    for (const QUsbDeviceInfo &probed : m_pUsbProbeWatcher->result()) {
        if (isUnknownUsbProduct(probed.product()))
            continue;
        const QString key = UsbPresenceService::portKey(probed);
        for (const UsbPresenceEntry &pending : m_pendingUsbProbe) {
            if (pending.portKey == key &&
                pending.info.interfaceNumber() == probed.interfaceNumber() && present(pending)) {
                named.append(probed);
                break;
            }
        }
    }
    if (!named.isEmpty())
        presence->updateDeviceDetails(named);
    // The devices are read from the service again below, because records was taken before the new
    // names were handed over.
    if (m_nUsbProbeAttemptsLeft <= 0) {
        // Out of attempts: the devices still without a name are listed as they are.
        for (const UsbPresenceEntry &record : presence->devices()) {
            // Only devices this last probe covered are given up on; one that arrived meanwhile is
            // not marked here.
            const bool wasPending = std::any_of(
                m_pendingUsbProbe.begin(), m_pendingUsbProbe.end(),
                [&](const UsbPresenceEntry &p) { return p.generation == record.generation; });
            if (wasPending && isUnknownUsbProduct(record.info.product()))
                m_shownUnnamedUsb.insert(quint64(record.generation));
        }
        if (isVisible())
            mergeUsbPresenceDevices();
    }
    // Emptied only after the checks above have used it; until then startUsbNameProbe would refuse
    // to run.
    m_pendingUsbProbe.clear();
    if (m_nUsbProbeAttemptsLeft > 0)
        m_pUsbProbeTimer->start(kUsbProbeRetryMs);
}
