// Adding machines: the add-device dialog's scan, the chosen machine's connection and its entry
// in the saved list.
#include "AddDeviceDlg.h"
#include "internal/DeviceNameResolver.h"
#include "DevicesConnectDlg.h"

#include "../internal/Log.h"

#include <machine/ConnectionType.h>
#include <machine/discovery/DeviceDiscoveryService.h>
#include <widgets/MyMessageBox.h>

#include <QEventLoop>
#include <QTimer>

namespace {

// Advertised-name markers of machines that wait for their Wi-Fi.
const char *const kBluetoothPrefixes[] = {"Fenrik_Q7_", "FX_"};

// Saved names carry no such marker, so it is cut before a name is looked up in the store: "FX_Lab"
// becomes "Lab". Matching is case-sensitive, one prefix at most is removed, and any other name
// comes back unchanged.
QString withoutBluetoothPrefix(const QString &name)
{
    for (const char *prefix : kBluetoothPrefixes) {
        if (name.startsWith(QLatin1String(prefix)))
            return name.mid(int(qstrlen(prefix)));
    }
    return name;
}

} // namespace

// A callback set through setWarn takes the place of the message box. The parent widget is
// preferred as owner because this popup may already be closed while the add-device dialog is in
// use.
void DevicesConnectDlg::warn(const QString &title, const QString &text)
{
    QWidget *parent = parentWidget() ? parentWidget() : this;
    if (m_warn) {
        m_warn(parent, title, text);
        return;
    }
    MyMessageBox::warning(parent, title, text, QMessageBox::Ok);
}

void DevicesConnectDlg::on_btnBrdrAddDevice_clicked()
{
    m_pAddDeviceDlg->show();
    close();
}

void DevicesConnectDlg::sltScanWirelessList()
{
    if (!m_discovery)
        return;
    m_bWirelessScanRunning = true;
    m_pResolver->cancel();
    // Bluetooth records from earlier scans are dropped, so onWirelessScanCompleted lists just the
    // ones this scan leaves in the service.
    m_discovery->removeDevicesOfType(ConnectionType::Bluetooth);
    m_pAddDeviceDlg->clearDeviceLists();
    m_pAddDeviceDlg->startLoading();
    // Must follow the clearing of the dialog's lists: an id left here would keep its machine out
    // of the emptied list.
    m_offeredIds.clear();
    // Machines the list's own refreshes saw are offered at once.
    for (const DiscoveredDevice &device : m_unsavedNetworkDevices)
        offerWirelessDevice(device);
    // A scan restarted before the previous one ended would otherwise leave two connections, and
    // the completion handler would run twice.
    if (m_wirelessScan)
        disconnect(m_wirelessScan);
    // Connected before the scan starts, so that even an immediate completion is seen.
    m_wirelessScan = connect(m_discovery.get(), &DeviceDiscoveryService::scanCompleted, this,
                             &DevicesConnectDlg::onWirelessScanCompleted, Qt::DirectConnection);
    m_discovery->startDiscovery(DISCOVERY_NETWORK | DISCOVERY_BLUETOOTH, kWirelessScanMs);
}

// Skips machines already offered in this scan, by identifier, and those already saved, by name. A
// machine seen by a refresh and again by the scan is therefore added once.
void DevicesConnectDlg::offerWirelessDevice(const DiscoveredDevice &device)
{
    if (m_offeredIds.contains(device.identifier) || m_store.find(device.name))
        return;
    m_offeredIds.insert(device.identifier);
    m_pAddDeviceDlg->addWirelessDevice(device.ipAddress, device.name, int(ConnectionType::Wifi),
                                       device.isBusy, device.extraInfo);
}

void DevicesConnectDlg::onWirelessScanCompleted()
{
    // One scan, one call: without this, the next scan on the same service would also end up here.
    disconnect(m_wirelessScan);
    for (const DiscoveredDevice &device : m_discovery->discoveredDevices(ConnectionType::Wifi))
        offerWirelessDevice(device);
    for (const DiscoveredDevice &device :
         m_discovery->discoveredDevices(ConnectionType::Bluetooth)) {
        // Bluetooth machines are passed with their port or path in place of an IP address, and
        // under the stripped name, the form in which the store would know them.
        const QString name = withoutBluetoothPrefix(device.name);
        if (m_store.find(name))
            continue;
        m_pAddDeviceDlg->addWirelessDevice(device.portOrPath, name,
                                           int(ConnectionType::Bluetooth), false, QString());
    }
    m_pAddDeviceDlg->stopLoading();
    m_bWirelessScanRunning = false;
}

// Blocks the caller in a nested event loop, so other GUI events are handled, and members may
// change, before it returns. On false, the built-in search leaves found untouched.
bool DevicesConnectDlg::searchWifiDeviceByName(const QString &name, DiscoveredDevice &found)
{
    if (m_bDestroying)
        return false;
    if (m_wifiSearch)
        return m_wifiSearch(name, found);
    // A service of its own keeps this search's results and completion signal apart from those of
    // m_discovery.
    auto service = std::make_shared<DeviceDiscoveryService>();
    QEventLoop loop;
    const auto done = connect(service.get(), &DeviceDiscoveryService::scanCompleted, &loop,
                              &QEventLoop::quit, Qt::DirectConnection);
    // The wait ends on the scan's completion, on sigClosing, or after 3000 + 2000 = 5000 ms,
    // whichever comes first.
    const auto closing =
        connect(this, &DevicesConnectDlg::sigClosing, &loop, &QEventLoop::quit,
                Qt::DirectConnection);
    service->startDiscovery(DISCOVERY_NETWORK, kSearchByNameMs);
    // A discovery that never reports its end must not hold the window.
    QTimer::singleShot(kSearchByNameMs + kSearchGraceMs, &loop, &QEventLoop::quit);
    loop.exec();
    disconnect(done);
    disconnect(closing);
    // Checked again because destruction may have begun while the loop was running.
    if (m_bDestroying)
        return false;
    const QByteArray wanted = name.toUtf8();
    for (const DiscoveredDevice &device : service->discoveredDevices(ConnectionType::Wifi)) {
        qCDebug(lcControl).noquote()
            << "DevicesConnectDlg::searchWifiDeviceByName" << device.name << device.ipAddress;
        if (device.name.toUtf8() == wanted) {
            found = device;
            return true;
        }
    }
    return false;
}

// A machine is saved only if the slot behind sigDeviceConnected returns true; with no slot
// connected the emit yields false and nothing is stored. For Bluetooth, strDevIP goes unused: the
// machine is searched by name on the network, and the address found there is the one connected and
// saved.
void DevicesConnectDlg::sltAddDeviceToSQL(const QString &strDevIP, const QString &strDevName,
                                          bool bBlueTooth)
{
    if (!bBlueTooth) {
        if (emit sigDeviceConnected(strDevIP, ConnectionType::Wifi, strDevName))
            saveDeviceToDatabase(strDevName, strDevIP);
        return;
    }
    DiscoveredDevice found;
    if (searchWifiDeviceByName(strDevName, found)) {
        if (emit sigDeviceConnected(found.ipAddress, ConnectionType::Wifi, strDevName))
            saveDeviceToDatabase(strDevName, found.ipAddress);
        return;
    }
    warn(tr("Warning"), tr("No device found!\nThe network configuration operation was just "
                           "performed and may take some time. Please try again later."));
    // Listed without an address; a later refresh finds it by name.
    saveDeviceToDatabase(strDevName, QString());
}
