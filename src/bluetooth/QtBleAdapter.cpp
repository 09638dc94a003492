/*
 * Scans for Bluetooth LE devices with Qt's discovery agent and hands each find to one report
 * handler. Both agent signals end in report(), which filters and converts, with a flag that tells
 * a new device from an update.
 */
#include "QtBleAdapter.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>

QtBleAdapter::QtBleAdapter()
    : m_pAgent(new QBluetoothDeviceDiscoveryAgent(this))
{
    // The scanner ends scans itself; the agent's own limit would end them early.
    m_pAgent->setLowEnergyDiscoveryTimeout(0);
    // Owned by this object as its parent, the agent needs no delete of its own.
    connect(m_pAgent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
            [this](const QBluetoothDeviceInfo &info) { report(info, false); });
    connect(m_pAgent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
            [this](const QBluetoothDeviceInfo &info, QBluetoothDeviceInfo::Fields) {
                report(info, true);
            });
}

QtBleAdapter::~QtBleAdapter()
{
    if (m_pAgent->isActive())
        m_pAgent->stop();
}

std::unique_ptr<BleAdapter> QtBleAdapter::create()
{
    if (QBluetoothLocalDevice::allDevices().isEmpty())
        return nullptr;
    return std::make_unique<QtBleAdapter>();
}

bool QtBleAdapter::isEnabled() const
{
    QBluetoothLocalDevice local;
    return local.isValid() && local.hostMode() != QBluetoothLocalDevice::HostPoweredOff;
}

void QtBleAdapter::setReportHandler(ReportHandler handler)
{
    m_handler = std::move(handler);
}

bool QtBleAdapter::startScan()
{
    m_pAgent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    // Covers errors already known when start() returns; discovery itself goes on in the event
    // loop.
    return m_pAgent->error() == QBluetoothDeviceDiscoveryAgent::NoError;
}

bool QtBleAdapter::stopScan()
{
    if (m_pAgent->isActive())
        m_pAgent->stop();
    return m_pAgent->error() == QBluetoothDeviceDiscoveryAgent::NoError;
}

void QtBleAdapter::report(const QBluetoothDeviceInfo &info, bool update)
{
    // Reports are dropped while no handler is set, and so are devices that do not support LE.
    if (!m_handler || !(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration))
        return;
    m_handler({info.address().toString(), info.name(), int(info.rssi())}, update);
}
