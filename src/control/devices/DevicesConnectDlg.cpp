#include "DevicesConnectDlg.h"

#include "AddDeviceDlg.h"
#include "internal/ControlWiFiConfig.h"
#include "internal/DeviceItemWgt.h"
#include "internal/DeviceNameResolver.h"

#include "../internal/Log.h"

#include <machine/CNCStateManager.h>
#include <machine/discovery/UsbPresenceService.h>
#include <machine/ConnectionType.h>
#include <machine/discovery/DeviceDiscoveryService.h>
#include <machine/session/MachineController.h>

#include <QCloseEvent>
#include <QFutureWatcher>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

int connectionRank(int type)
{
    switch (type) {
    case int(ConnectionType::Usb):
        return 0;
    case int(ConnectionType::Serial):
        return 1;
    case int(ConnectionType::Wifi):
        return 2;
    case int(ConnectionType::Bluetooth):
        return 3;
    default:
        return 99;
    }
}

DeviceEntry entryFromDiscovery(const DiscoveredDevice &device)
{
    DeviceEntry entry;
    entry.connectionType = device.kind;
    entry.address = device.portOrPath.isEmpty() ? device.identifier : device.portOrPath;
    entry.name = device.displayName.isEmpty() ? device.name : device.displayName;
    if (entry.name.isEmpty())
        entry.name = entry.address;
    entry.detail = device.description;
    entry.busy = device.isBusy;
    entry.foundOnNetwork = true;
    return entry;
}

} // namespace

DevicesConnectDlg::DevicesConnectDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DevicesConnectDlg"));
    resize(kPopupWidth, 420);
    setMinimumSize(kPopupWidth, 255);
    setMaximumWidth(kPopupWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(12);
    outer->setContentsMargins(0, 16, 0, 16);
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("widget"));
    outer->addWidget(body);
    auto *column = new QVBoxLayout(body);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(12);
    column->setContentsMargins(8, 0, 8, 0);
    auto *head = new QWidget(body);
    head->setObjectName(QStringLiteral("widget_2"));
    head->setMinimumHeight(30);
    head->setMaximumHeight(32);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    m_pTitle = new QLabel(head);
    m_pTitle->setObjectName(QStringLiteral("label"));
    m_pFilter = new QLineEdit(head);
    m_pFilter->setObjectName(QStringLiteral("lineEdit"));
    m_pFilter->setFixedHeight(30);
    m_pSearch = new QPushButton(head);
    m_pSearch->setObjectName(QStringLiteral("btnSearch"));
    m_pSearch->setMinimumSize(20, 20);
    m_pSearch->setMaximumSize(25, 25);
    m_pSearch->setAutoDefault(false);
    headRow->addWidget(m_pTitle);
    headRow->addWidget(m_pFilter, 1);
    headRow->addWidget(m_pSearch);
    column->addWidget(head);
    m_pList = new QListWidget(body);
    m_pList->setObjectName(QStringLiteral("listWidget"));
    column->addWidget(m_pList, 1);
    m_pAddDevice = new QPushButton(body);
    m_pAddDevice->setObjectName(QStringLiteral("btnBrdrAddDevice"));
    m_pAddDevice->setMinimumHeight(32);
    m_pWifiConfig = new QPushButton(body);
    m_pWifiConfig->setObjectName(QStringLiteral("btnBrdrWifiConfig"));
    m_pWifiConfig->setFixedHeight(32);
    m_pRefreshUsb = new QPushButton(body);
    m_pRefreshUsb->setObjectName(QStringLiteral("btnBrdrRefreshUSB"));
    m_pRefreshUsb->setFixedHeight(32);
    for (QPushButton *button : {m_pAddDevice, m_pWifiConfig, m_pRefreshUsb}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        column->addWidget(button);
    }
    retranslate();

    m_pRefreshUsb->hide();
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    installEventFilter(this);

    connect(m_pList, &QListWidget::itemClicked, this, &DevicesConnectDlg::sltConnectDevice);
    connect(m_pFilter, &QLineEdit::textChanged, this, &DevicesConnectDlg::on_btnSearch_clicked);
    connect(m_pWifiConfig, &QPushButton::clicked, this,
            &DevicesConnectDlg::on_btnBrdrWifiConfig_clicked);
    // The table is made at the first refresh: a page that never lists devices leaves the
    // library database alone.

    m_pSearch->hide();
    connect(this, &DevicesConnectDlg::sigUpdateDeviceInfo, this,
            &DevicesConnectDlg::sltUpdateDeviceInfo);
    m_pRefreshTimer = new QTimer(this);
    m_pRefreshTimer->setInterval(kRefreshIntervalMs);
    connect(m_pRefreshTimer, &QTimer::timeout, this, &DevicesConnectDlg::sltRefreshDeviceList);
    m_pRefreshTimer->start();
    m_pUsbProbeTimer = new QTimer(this);
    m_pUsbProbeTimer->setSingleShot(true);
    connect(m_pUsbProbeTimer, &QTimer::timeout, this, &DevicesConnectDlg::startUsbNameProbe);
    m_pUsbProbeWatcher = new QFutureWatcher<QList<QUsbDeviceInfo>>(this);
    connect(m_pUsbProbeWatcher, &QFutureWatcherBase::finished, this,
            &DevicesConnectDlg::onUsbNameProbeFinished);
    m_pResolver = new DeviceNameResolver(this);
    connect(m_pResolver, &DeviceNameResolver::finished, this, &DevicesConnectDlg::connectResolved);

    m_pAddDeviceDlg = new AddDeviceDlg(parentWidget());
    connect(m_pAddDeviceDlg, &AddDeviceDlg::sigScanWirelessList, this,
            &DevicesConnectDlg::sltScanWirelessList);
    connect(m_pAddDeviceDlg, &AddDeviceDlg::sigAddDeviceToSQL, this,
            &DevicesConnectDlg::sltAddDeviceToSQL);
    connect(m_pAddDeviceDlg, &AddDeviceDlg::sigIPConnectDev, this,
            &DevicesConnectDlg::sltIPConnectDev);
    connect(m_pAddDevice, &QPushButton::clicked, this,
            &DevicesConnectDlg::on_btnBrdrAddDevice_clicked);
}

DevicesConnectDlg::~DevicesConnectDlg()
{
    qCDebug(lcControl) << "DevicesConnectDlg::~DevicesConnectDlg";
    m_bDestroying = true;
    m_pRefreshTimer->stop();
    m_pUsbProbeTimer->stop();
    // The probe's task holds copies only, but its result must not land on a dead watcher.
    m_pUsbProbeWatcher->waitForFinished();
    if (m_wirelessScan)
        disconnect(m_wirelessScan);
    // It belongs to this list's parent, which may outlive the list.
    delete m_pAddDeviceDlg;
    emit sigClosing();
    clearRows();
}

void DevicesConnectDlg::retranslate()
{
    setWindowTitle(tr("Form"));
    m_pTitle->setText(tr("My Devices"));
    m_pAddDevice->setText(tr("Add Device"));
    m_pWifiConfig->setText(tr("WIFI Configuration"));
    m_pRefreshUsb->setText(tr("Refresh USB Device Name"));
}

void DevicesConnectDlg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void DevicesConnectDlg::setDiscoveryService(std::shared_ptr<DeviceDiscoveryService> service)
{
    m_discovery = std::move(service);
}

void DevicesConnectDlg::setMachineController(MachineController *controller)
{
    if (m_pMachineControl)
        disconnect(m_pMachineControl, nullptr, this, nullptr);
    m_pMachineControl = controller;
    if (!controller)
        return;
    connect(controller, &MachineController::initSequenceFinished, this,
            &DevicesConnectDlg::onInitSequenceFinished, Qt::UniqueConnection);
    if (UsbPresenceService *presence = controller->usbPresence()) {
        connect(presence, &UsbPresenceService::topologyChanged, this, [this] {
            if (!isVisible())
                return;
            mergeUsbPresenceDevices();
            restartUsbNameProbe();
        });
        connect(presence, &UsbPresenceService::detailsChanged, this, [this] {
            if (isVisible())
                mergeUsbPresenceDevices();
        });
        connect(presence, &UsbPresenceService::monitoringError, this,
                [](const QString &message) { qCWarning(lcControl).noquote() << message; });
    }
}

void DevicesConnectDlg::setWifiConfigEnabled(bool enabled)
{
    m_pWifiConfig->setEnabled(enabled);
}

void DevicesConnectDlg::prepareForPopup()
{
    setMinimumWidth(kPopupWidth);
    setMaximumWidth(kPopupWidth);
    layout()->invalidate();
    layout()->activate();
    adjustSize();
    resize(kPopupWidth, height());
}

void DevicesConnectDlg::saveDeviceToDatabase(const QString &name, const QString &address,
                                             const QString &serialNumber)
{
    m_store.saveDevice(name, address, serialNumber);
}

void DevicesConnectDlg::updateDeviceIPInDatabase(const QString &name, const QString &address,
                                                 const QString &serialNumber)
{
    m_store.updateDeviceIP(name, address, serialNumber);
}

void DevicesConnectDlg::deleteDeviceFromDatabase(const QString &name)
{
    m_store.deleteDevice(name);
}

void DevicesConnectDlg::sortEntries(QList<DeviceEntry> &entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const DeviceEntry &a, const DeviceEntry &b) {
        const int ra = connectionRank(a.connectionType);
        const int rb = connectionRank(b.connectionType);
        if (ra != rb)
            return ra < rb;
        return a.name < b.name;
    });
}

void DevicesConnectDlg::sltRefreshDeviceList()
{
    // Until the list has been opened once there is nothing to keep fresh.
    if (m_bDestroying || !m_bShownOnce || m_bWirelessScanRunning)
        return;
    if (!m_store.isLoaded() && !m_store.load())
        return;
    QList<DiscoveredDevice> found;
    if (m_discovery) {
        if (isVisible() && !m_discovery->isDiscovering())
            m_discovery->startDiscovery(DISCOVERY_USB | DISCOVERY_SERIAL | DISCOVERY_NETWORK,
                                        kDiscoveryTimeoutMs);
        found = m_discovery->discoveredDevices();
    }
    m_previousEntries = m_entries;
    QList<DeviceEntry> entries;
    // Where the presence service runs, the USB rows are its own: they wait for the name
    // probes. Discovery's records of the same devices carry no kernel name, and before the
    // service's first look they would list every machine as an unknown device.
    UsbPresenceService *presence = m_pMachineControl ? m_pMachineControl->usbPresence() : nullptr;
    QList<DiscoveredDevice> usb;
    for (const DiscoveredDevice &device : found) {
        if (device.kind == int(ConnectionType::Usb) && !presence)
            usb.append(device);
    }
    std::sort(usb.begin(), usb.end(), [](const DiscoveredDevice &a, const DiscoveredDevice &b) {
        return a.portOrPath < b.portOrPath;
    });
    QSet<QString> usedNames;
    for (const DiscoveredDevice &device : usb) {
        DeviceEntry entry = entryFromDiscovery(device);
        entry.busy = false;
        entry.foundOnNetwork = false;
        QString product = device.displayName;
        if (isUnknownUsbProduct(product)) {
            const QString connected = connectedUsbProductName(device, m_pMachineControl);
            if (!connected.isEmpty())
                product = connected;
        }
        if (auto info = std::static_pointer_cast<const QUsbDeviceInfo>(device.sourceInfo))
            product = makeUsbDisplayName(product, *info, usedNames);
        entry.name = product;
        entries.append(entry);
    }
    for (const DiscoveredDevice &device : found) {
        if (device.kind == int(ConnectionType::Serial)) {
            DeviceEntry entry = entryFromDiscovery(device);
            entry.busy = false;
            entry.foundOnNetwork = false;
            entries.append(entry);
        }
    }
    for (DeviceEntry saved : m_store.devices()) {
        for (const DiscoveredDevice &device : found) {
            if (device.kind == int(ConnectionType::Wifi) && device.name == saved.name) {
                saved.foundOnNetwork = true;
                saved.busy = device.isBusy;
                saved.state = device.extraInfo;
                break;
            }
        }
        entries.append(saved);
    }
    m_entries = entries;
    if (m_discovery) {
        m_unsavedNetworkDevices.clear();
        for (const DiscoveredDevice &device : found) {
            if (device.kind == int(ConnectionType::Wifi) && !m_store.find(device.name))
                m_unsavedNetworkDevices.append(device);
        }
    }
    if (presence)
        mergeUsbPresenceDevices();
    else
        on_btnSearch_clicked();
    // What the network said of each saved machine reaches its row.
    for (const DeviceEntry &entry : entries) {
        if (entry.connectionType == int(ConnectionType::Wifi))
            emit sigUpdateDeviceInfo(entry.name, entry.address, entry.foundOnNetwork, entry.busy,
                                     entry.state);
    }
}

void DevicesConnectDlg::clearRows()
{
    while (m_pList->count() > 0) {
        QListWidgetItem *item = m_pList->item(0);
        QWidget *widget = m_pList->itemWidget(item);
        m_pList->removeItemWidget(item);
        if (widget) {
            widget->hide();
            disconnect(widget, nullptr, this, nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    m_pList->clear();
}

void DevicesConnectDlg::addDeviceItem(const DeviceEntry &entry, const QString &state, int row)
{
    auto *widget = new DeviceItemWgt(entry.name, entry.connectionType, entry.foundOnNetwork,
                                     entry.busy, state);
    widget->setDeleteVisible(entry.connectionType == int(ConnectionType::Wifi));
    connect(widget, &DeviceItemWgt::sigDeleteDevice, this, &DevicesConnectDlg::sltDeleteDevice);
    auto *item = new QListWidgetItem;
    if (row < 0)
        m_pList->addItem(item);
    else
        m_pList->insertItem(row, item);
    item->setSizeHint(QSize(200, 32));
    if (entry.connectionType == int(ConnectionType::Wifi)) {
        for (const DeviceEntry &before : m_previousEntries) {
            if (before.connectionType == int(ConnectionType::Wifi) && before.name == entry.name) {
                widget->updateConnectState(before.foundOnNetwork, before.busy);
                widget->setDeviceState(before.state);
                break;
            }
        }
    }
    item->setData(DeviceRole::Address, entry.address);
    item->setData(DeviceRole::Name, entry.name);
    item->setData(DeviceRole::ConnectionType, entry.connectionType);
    item->setData(DeviceRole::Detail, entry.detail);
    item->setData(DeviceRole::Identity, QVariant::fromValue<quint64>(entry.identity));
    m_pList->setItemWidget(item, widget);
    if (entry.connectionType == int(ConnectionType::Usb))
        widget->setToolTip(entry.detail);
    update();
}

void DevicesConnectDlg::on_btnSearch_clicked()
{
    const QString filter = m_pFilter->text();
    clearRows();
    QList<DeviceEntry> ordered = m_entries;
    sortEntries(ordered);
    for (const DeviceEntry &entry : ordered) {
        if (filter.isEmpty() || entry.name.contains(filter, Qt::CaseInsensitive))
            addDeviceItem(entry, QString(), -1);
    }
}

void DevicesConnectDlg::sltUpdateDeviceInfo(const QString &strDeviceName, const QString &strIP,
                                            bool bFindInWifi, bool bBusy,
                                            const QString &strDeviceState)
{
    for (int i = 0; i < m_pList->count(); ++i) {
        QListWidgetItem *item = m_pList->item(i);
        auto *widget = qobject_cast<DeviceItemWgt *>(m_pList->itemWidget(item));
        if (!widget || item->data(DeviceRole::ConnectionType).toInt() != int(ConnectionType::Wifi)
            || item->data(DeviceRole::Name).toString() != strDeviceName)
            continue;
        widget->updateConnectState(bFindInWifi, bBusy);
        widget->setDeviceState(strDeviceState);
        item->setData(DeviceRole::Address, strIP);
        break;
    }
    for (DeviceEntry &entry : m_entries) {
        if (entry.connectionType == int(ConnectionType::Wifi) && entry.name == strDeviceName) {
            entry.busy = bBusy;
            entry.address = strIP;
            entry.state = strDeviceState;
            entry.foundOnNetwork = bFindInWifi;
            break;
        }
    }
}

void DevicesConnectDlg::sltUpdateDeviceIP(const QString &strDeviceName, const QString &strIP)
{
    for (int i = 0; i < m_pList->count(); ++i) {
        QListWidgetItem *item = m_pList->item(i);
        if (item->data(DeviceRole::ConnectionType).toInt() == int(ConnectionType::Wifi)
            && item->data(DeviceRole::Name).toString() == strDeviceName) {
            item->setData(DeviceRole::Address, strIP);
            qCDebug(lcControl).noquote()
                << "Updated UI item IP for device: " << strDeviceName << " -> " << strIP;
            return;
        }
    }
}

void DevicesConnectDlg::sltConnectDevice(QListWidgetItem *item)
{
    close();
    if (!item || m_pList->row(item) < 0)
        return;
    const QString address = item->data(DeviceRole::Address).toString();
    const QString name = item->data(DeviceRole::Name).toString();
    const int type = item->data(DeviceRole::ConnectionType).toInt();
    if (type != int(ConnectionType::Wifi)) {
        emit sigDeviceConnected(address, ConnectionType(type), name);
        return;
    }
    // One resolution at a time; the list stays still until it has ended.
    if (m_pResolver->isRunning())
        return;
    m_pRefreshTimer->stop();
    // The discovery listens on the same port as the name query.
    if (m_discovery)
        m_discovery->stopDiscovery(DISCOVERY_NETWORK);
    m_strResolveStored = address;
    // A machine answers its name from its address alone; a port typed with the address stays.
    if (!m_pResolver->start(name, address.section(QLatin1Char(':'), 0, 0)))
        connectResolved(name, QString());
}

void DevicesConnectDlg::connectResolved(const QString &name, const QString &resolved)
{
    if (m_bDestroying)
        return;
    const QString stored = m_strResolveStored;
    if (!resolved.isEmpty()) {
        const int colon = stored.indexOf(QLatin1Char(':'));
        const QString address = colon < 0 ? resolved : resolved + stored.mid(colon);
        const bool opened = emit sigDeviceConnected(address, ConnectionType::Wifi, name);
        // Any host may answer to a name: the new address is kept only once the machine on the
        // link names itself the same.
        if (opened && address != stored) {
            m_strPendingAddress = address;
            m_strPendingName = name;
        }
    } else if (!stored.isEmpty()) {
        emit sigDeviceConnected(stored, ConnectionType::Wifi, name);
    }
    m_pRefreshTimer->start();
}

bool DevicesConnectDlg::sltIPConnectDev(const QString &strDevIP)
{
    const bool opened = emit sigDeviceConnected(strDevIP, ConnectionType::Wifi, QString());
    if (opened) {
        m_strPendingAddress = strDevIP;
        m_strPendingName.clear();
    }
    return opened;
}

void DevicesConnectDlg::onInitSequenceFinished(bool success)
{
    if (m_strPendingAddress.isEmpty())
        return;
    const QString address = m_strPendingAddress;
    const QString expected = m_strPendingName;
    m_strPendingAddress.clear();
    m_strPendingName.clear();
    if (!success)
        return;
    const QString name =
        CNCStateManager::instance().configValue(QStringLiteral("wifi.machine_name"), QString());
    if (name.isEmpty()) {
        qCDebug(lcControl)
            << "IP connect finished but wifi.machine_name is empty, skip database update";
        return;
    }
    if (!expected.isEmpty() && name != expected) {
        qCWarning(lcControl).noquote()
            << "The machine at the new address is not" << expected << "; its address is kept";
        return;
    }
    // A name is easy to claim: a row that knows its machine's serial number moves only for it.
    const QString serial = CNCStateManager::instance().machineSerialNumber();
    if (const DeviceEntry *saved = m_store.find(name)) {
        if (!saved->serialNumber.isEmpty() && saved->serialNumber != serial) {
            qCWarning(lcControl).noquote()
                << "The machine at the new address is not the saved" << name
                << "; its address is kept";
            return;
        }
        updateDeviceIPInDatabase(name, address, serial);
        sltUpdateDeviceIP(name, address);
        return;
    }
    saveDeviceToDatabase(name, address, serial);
    DeviceEntry entry;
    entry.address = address;
    entry.name = name;
    addDeviceItem(entry, QString(), -1);
}

void DevicesConnectDlg::sltDeleteDevice()
{
    qCDebug(lcControl) << "DevicesConnectDlg::sltDeleteDevice";
    auto *widget = qobject_cast<QWidget *>(sender());
    if (!widget)
        return;
    for (int i = 0; i < m_pList->count(); ++i) {
        QListWidgetItem *item = m_pList->item(i);
        if (m_pList->itemWidget(item) != widget)
            continue;
        const QString name = item->data(DeviceRole::Name).toString();
        qCDebug(lcControl).noquote() << "DevicesConnectDlg::sltDeleteDevice" << i << name;
        deleteDeviceFromDatabase(name);
        m_pList->removeItemWidget(item);
        widget->hide();
        widget->deleteLater();
        delete item;
        return;
    }
}

void DevicesConnectDlg::on_btnBrdrWifiConfig_clicked()
{
    if (!m_pMachineControl)
        return;
    if (!m_pMachineControl->isConnected()) {
        warn(tr("Warning"), tr("Please connect to machine first."));
        return;
    }
    auto *page = new ControlWiFiConfig(m_pMachineControl->fileSystemManager(),
                                       ControlWiFiConfig::ConsoleMode, nullptr);
    page->setCancelHidden(true);
    page->setNetworkLink(m_pMachineControl->connectionManager()
                         && m_pMachineControl->connectionManager()->connectionType()
                                == ConnectionType::Wifi);
    page->show();
    close();
}

bool DevicesConnectDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        if (!rect().contains(mapFromGlobal(press->globalPos()))) {
            qCDebug(lcControl) << "DevicesConnectDlg::eventFilter" << "out dlg ";
            emit sigPopupClosed();
            close();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void DevicesConnectDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(path, QColor(255, 255, 255));
    painter.setPen(QPen(QColor(234, 235, 238), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawPath(path);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void DevicesConnectDlg::resizeEvent(QResizeEvent *event)
{
    if (event->size().width() != kPopupWidth) {
        resize(kPopupWidth, event->size().height());
        return;
    }
    QDialog::resizeEvent(event);
}

void DevicesConnectDlg::closeEvent(QCloseEvent *event)
{
    m_pUsbProbeTimer->stop();
    emit sigPopupClosed();
    QDialog::closeEvent(event);
}

void DevicesConnectDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_bShownOnce = true;
    if (m_pMachineControl && m_pMachineControl->usbPresence()) {
        m_pMachineControl->usbPresence()->requestRefresh(false);
        mergeUsbPresenceDevices();
        restartUsbNameProbe();
    }
    QTimer::singleShot(0, this, [this] {
        adjustSize();
        if (width() != kPopupWidth)
            resize(kPopupWidth, height());
    });
}
