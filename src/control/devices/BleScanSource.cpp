/*
 * Feeds a DeviceDiscoveryService with Bluetooth peripherals found by a BluetoothDeviceScanner that
 * lives on the BLE worker thread. The scanner is built by the first startScanning, and its signals
 * are relayed to this object's thread through queued connections. startScanning and the destructor
 * block on the worker, so they must not be called from it.
 */
#include "internal/BleScanSource.h"

#include <bluetooth/BleRuntime.h>
#include <bluetooth/BluetoothDeviceScanner.h>
#include <bluetooth/QtBleAdapter.h>
#include <machine/discovery/DeviceDiscoveryService.h>

#include <QThread>

BleScanSource::BleScanSource(std::shared_ptr<DeviceDiscoveryService> service, QObject *parent)
    : BluetoothScanSource(parent)
    , m_service(service)
{
    if (service)
        service->setBluetoothSource(this);
}

BleScanSource::~BleScanSource()
{
    // The service is held weakly and may already be gone. If it still exists, it is told to forget
    // this object before the scanner is deleted.
    if (auto service = m_service.lock())
        service->setBluetoothSource(nullptr);
    if (!m_pScanner)
        return;
    // Deleted on its own thread, which stops its scan first.
    if (BleRuntime::canReach(m_pScanner))
        QMetaObject::invokeMethod(m_pScanner, [scanner = m_pScanner] { delete scanner; },
                                  Qt::BlockingQueuedConnection);
}

void BleScanSource::ensureScanner()
{
    if (m_pScanner)
        return;
    QThread *worker = BleRuntime::ensureStarted();
    // The function-local static runs its lambda once per process, so the factory is in place
    // before the first scanner is built.
    static const bool factorySet = [] {
        BluetoothDeviceScanner::setAdapterFactory([] { return QtBleAdapter::create(); });
        return true;
    }();
    Q_UNUSED(factorySet)
    m_pScanner = new BluetoothDeviceScanner(BluetoothDeviceScanner::Controller);
    m_pScanner->moveToThread(worker);
    // Blocks until the worker has run the setup, so the scanner is ready before a scan is
    // requested.
    QMetaObject::invokeMethod(m_pScanner, "setupOnBleThread", Qt::BlockingQueuedConnection);
    connect(m_pScanner, &BluetoothDeviceScanner::deviceDiscovered, this,
            &BluetoothScanSource::deviceDiscovered, Qt::QueuedConnection);
    connect(m_pScanner, &BluetoothDeviceScanner::deviceUpdated, this,
            &BluetoothScanSource::deviceUpdated, Qt::QueuedConnection);
    connect(m_pScanner, &BluetoothDeviceScanner::scanCompleted, this,
            &BluetoothScanSource::scanCompleted, Qt::QueuedConnection);
}

void BleScanSource::startScanning(int durationMs)
{
    ensureScanner();
    // Started before this returns, so the service waits for the scan it just asked for.
    QMetaObject::invokeMethod(m_pScanner, "doStartScanning", Qt::BlockingQueuedConnection,
                              Q_ARG(int, durationMs));
}

void BleScanSource::stopScanning()
{
    if (m_pScanner)
        m_pScanner->stopScanning();
}

bool BleScanSource::isScanning() const
{
    return m_pScanner && m_pScanner->isScanning();
}

QList<BluetoothScanSource::Peripheral> BleScanSource::cachedDevices() const
{
    QList<Peripheral> devices;
    // The list comes from a static call, so no scanner of this object is needed.
    for (const BluetoothDeviceScanner::BleDeviceInfo &info :
         BluetoothDeviceScanner::controllerDevices())
        devices.append({info.address, info.name, info.rssi});
    return devices;
}
