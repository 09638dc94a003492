#include "BluetoothDeviceScanner.h"

#include "BleRuntime.h"
#include "internal/Log.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThread>
#include <QTimer>

namespace {

const char kRftBlockedByController[] =
    "控制器蓝牙发现正在占用适配器，请关闭其设备选择窗口后再扫描 RFT。";
const char kRftStoppedForController[] = "RFT 扫描已停止，优先执行控制器设备发现。";
const char kRftStoppedForBlufi[] = "RFT 扫描已停止，优先执行控制器蓝牙配网发现。";

struct Caches
{
    QMutex mutex;
    QMap<QString, BluetoothDeviceScanner::BleDeviceInfo> controller;
    QMap<QString, BluetoothDeviceScanner::BleDeviceInfo> rft;
};

Caches &caches()
{
    static Caches instance;
    return instance;
}

// Worker thread only.
struct Registries
{
    QSet<const BluetoothDeviceScanner *> controllerScanners;
    QSet<const QObject *> blufiClients;
    BluetoothDeviceScanner *rftOwner = nullptr;
};

Registries &registries()
{
    static Registries instance;
    return instance;
}

BleAdapterFactory &adapterFactory()
{
    static BleAdapterFactory factory;
    return factory;
}

} // namespace

bool BluetoothDeviceScanner::acceptsName(int mode, const QString &name)
{
    if (mode == Controller)
        return name.contains(QLatin1String(kControllerMarker))
               || name.contains(QLatin1String(kControllerShortMarker));
    if (mode == RftTag)
        return name.startsWith(QLatin1String(kRftMarker));
    return false;
}

void BluetoothDeviceScanner::setAdapterFactory(BleAdapterFactory factory)
{
    adapterFactory() = std::move(factory);
}

BluetoothDeviceScanner::BluetoothDeviceScanner(QObject *parent)
    : BluetoothDeviceScanner(Controller, parent)
{
}

BluetoothDeviceScanner::BluetoothDeviceScanner(int mode, QObject *parent)
    : QObject(parent)
    , m_nMode(mode)
{
}

BluetoothDeviceScanner::~BluetoothDeviceScanner()
{
    if (BleRuntime::isRunning() || onOwnThread()) {
        if (onOwnThread())
            doStopScanning();
        else if (BleRuntime::canReach(this))
            QMetaObject::invokeMethod(this, "doStopScanning", Qt::BlockingQueuedConnection);
    }
    registries().controllerScanners.remove(this);
    if (registries().rftOwner == this)
        registries().rftOwner = nullptr;
}

bool BluetoothDeviceScanner::onOwnThread() const
{
    return thread() == QThread::currentThread();
}

void BluetoothDeviceScanner::setupOnBleThread()
{
    if (m_pStopTimer)
        return;
    m_pStopTimer = new QTimer(this);
    m_pStopTimer->setSingleShot(true);
    connect(m_pStopTimer, &QTimer::timeout, this, &BluetoothDeviceScanner::doStopScanning);
}

void BluetoothDeviceScanner::startScanning(int durationMs)
{
    BleRuntime::ensureStarted();
    if (onOwnThread())
        doStartScanning(durationMs);
    else
        QMetaObject::invokeMethod(this, "doStartScanning", Qt::QueuedConnection,
                                  Q_ARG(int, durationMs));
}

void BluetoothDeviceScanner::stopScanning()
{
    if (onOwnThread()) {
        doStopScanning();
        return;
    }
    if (!BleRuntime::isRunning() || !BleRuntime::canReach(this))
        return;
    QMetaObject::invokeMethod(this, "doStopScanning", Qt::BlockingQueuedConnection);
}

bool BluetoothDeviceScanner::isScanning()
{
    if (onOwnThread())
        return m_bScanning;
    if (!BleRuntime::isRunning() || !BleRuntime::canReach(this))
        return false;
    bool scanning = false;
    QMetaObject::invokeMethod(this, "doIsScanning", Qt::BlockingQueuedConnection,
                              Q_RETURN_ARG(bool, scanning));
    return scanning;
}

bool BluetoothDeviceScanner::doInit()
{
    Registries &owners = registries();
    if (m_nMode == RftTag) {
        if (!owners.controllerScanners.isEmpty() || !owners.blufiClients.isEmpty()) {
            emit ScanBlocked(QString::fromUtf8(kRftBlockedByController));
            return false;
        }
    } else if (m_nMode == Controller && owners.rftOwner && owners.rftOwner != this) {
        BluetoothDeviceScanner *rft = owners.rftOwner;
        rft->doStopScanning();
        emit rft->ScanBlocked(QString::fromUtf8(kRftStoppedForController));
    }
    if (m_bInitialised && m_adapter)
        return true;
    if (!m_adapter && adapterFactory())
        m_adapter = adapterFactory()();
    if (!m_adapter) {
        qCWarning(lcBluetooth) << "No Bluetooth adapters found.";
        return false;
    }
    m_adapter->setReportHandler(
        [this](const BleAdapter::Report &report, bool update) { onReport(report, update); });
    m_bInitialised = true;
    if (m_nMode == RftTag)
        owners.rftOwner = this;
    else
        owners.controllerScanners.insert(this);
    return true;
}

void BluetoothDeviceScanner::releaseScanOwnership()
{
    registries().controllerScanners.remove(this);
    if (registries().rftOwner == this)
        registries().rftOwner = nullptr;
    m_bInitialised = false;
}

void BluetoothDeviceScanner::doStartScanning(int duration_ms)
{
    if (!doInit() || !m_adapter || !m_adapter->isEnabled()) {
        qCWarning(lcBluetooth) << "Bluetooth is disabled, clearing cache...";
        doClearCache();
        releaseScanOwnership();
        return;
    }
    if (m_bScanning)
        return;
    doClearCache();
    m_bScanning = true;
    if (!m_adapter->startScan()) {
        m_bScanning = false;
        releaseScanOwnership();
        return;
    }
    if (duration_ms > 0 && m_pStopTimer)
        m_pStopTimer->start(duration_ms);
}

void BluetoothDeviceScanner::doStopScanning()
{
    if (m_pStopTimer && m_pStopTimer->isActive())
        m_pStopTimer->stop();
    const bool wasScanning = m_bScanning;
    if (m_bScanning && m_adapter && m_bInitialised && !m_adapter->stopScan())
        qCWarning(lcBluetooth) << "Failed to stop Bluetooth scan; releasing scan ownership.";
    m_bScanning = false;
    releaseScanOwnership();
    if (!wasScanning)
        return;
    int count = 0;
    {
        QMutexLocker lock(&caches().mutex);
        count = m_nMode == RftTag ? caches().rft.size() : caches().controller.size();
    }
    emit scanCompleted(count);
}

bool BluetoothDeviceScanner::doIsScanning()
{
    return m_bScanning;
}

void BluetoothDeviceScanner::doClearCache()
{
    QMutexLocker lock(&caches().mutex);
    if (m_nMode == RftTag)
        caches().rft.clear();
    else
        caches().controller.clear();
}

void BluetoothDeviceScanner::onReport(const BleAdapter::Report &report, bool update)
{
    if (!acceptsName(m_nMode == RftTag ? RftTag : Controller, report.name))
        return;
    const BleDeviceInfo info{report.address, report.name, report.rssi};
    if (m_nMode == RftTag) {
        {
            QMutexLocker lock(&caches().mutex);
            caches().rft.insert(report.address, info);
        }
        emit deviceDiscovered(report.address, report.name, report.rssi);
        return;
    }
    bool added = false;
    {
        QMutexLocker lock(&caches().mutex);
        added = !caches().controller.contains(report.address);
        caches().controller.insert(report.address, info);
    }
    if (added)
        qCDebug(lcBluetooth).noquote() << "Blufi device:" << report.name << ", rssi:" << report.rssi;
    if (update)
        emit deviceUpdated(report.address, report.name, report.rssi);
    else
        emit deviceDiscovered(report.address, report.name, report.rssi);
}

std::optional<BluetoothDeviceScanner::BleDeviceInfo>
BluetoothDeviceScanner::findCachedPeripheral(const QString &address, bool rft)
{
    QMutexLocker lock(&caches().mutex);
    const auto &cache = rft ? caches().rft : caches().controller;
    const auto found = cache.constFind(address);
    if (found == cache.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<BluetoothDeviceScanner::BleDeviceInfo>
BluetoothDeviceScanner::findControllerPeripheral(const QString &address)
{
    return findCachedPeripheral(address, false);
}

QList<BluetoothDeviceScanner::BleDeviceInfo> BluetoothDeviceScanner::controllerDevices()
{
    QMutexLocker lock(&caches().mutex);
    return caches().controller.values();
}

void BluetoothDeviceScanner::registerBlufiClient(const QObject *client)
{
    Registries &owners = registries();
    if (BluetoothDeviceScanner *rft = owners.rftOwner) {
        rft->doStopScanning();
        emit rft->ScanBlocked(QString::fromUtf8(kRftStoppedForBlufi));
    }
    owners.blufiClients.insert(client);
}

void BluetoothDeviceScanner::unregisterBlufiClient(const QObject *client)
{
    registries().blufiClients.remove(client);
}
