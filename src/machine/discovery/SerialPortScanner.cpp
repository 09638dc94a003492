#include "SerialPortScanner.h"

#include "../internal/MapValues.h"

#include <QMutexLocker>
#include <QSerialPortInfo>
#include <QTimer>

#include <exception>

namespace {

std::string idText(quint16 id)
{
    if (id == 0)
        return std::string();
    return QStringLiteral("0x%1").arg(id, 4, 16, QLatin1Char('0')).toUpper().toStdString();
}

std::string descriptionText(const SerialPortInfo &port)
{
    return port.description.empty() ? port.portName : port.portName + " - " + port.description;
}

} // namespace

SerialPortScanner::SerialPortScanner(QObject *parent)
    : ModuleBase(parent)
    , scanTimer(new QTimer(this))
{
    connect(scanTimer, &QTimer::timeout, this, &SerialPortScanner::onScanTimer);
}

SerialPortScanner::~SerialPortScanner() = default;

void SerialPortScanner::initialize()
{
    setFilter([](const SerialPortInfo &port) { return !port.isNull && port.isValid; });
}

void SerialPortScanner::cleanup()
{
    stop();
    logInfo("SerialPortScanner cleaned up");
}

void SerialPortScanner::setEnumerator(Enumerator replacement)
{
    enumerator = std::move(replacement);
}

QList<SerialPortInfo> SerialPortScanner::enumeratePorts() const
{
    if (enumerator)
        return enumerator();
    QList<SerialPortInfo> ports;
    for (const QSerialPortInfo &qt : QSerialPortInfo::availablePorts()) {
        SerialPortInfo port;
        port.portName = qt.portName().toStdString();
        port.systemLocation = qt.systemLocation().toStdString();
        port.description = qt.description().toStdString();
        port.manufacturer = qt.manufacturer().toStdString();
        port.serialNumber = qt.serialNumber().toStdString();
        port.vendorId = qt.hasVendorIdentifier() ? qt.vendorIdentifier() : 0;
        port.productId = qt.hasProductIdentifier() ? qt.productIdentifier() : 0;
        port.vendorIdText = idText(port.vendorId);
        port.productIdText = idText(port.productId);
        ports.append(port);
    }
    return ports;
}

QList<SerialPortInfo> SerialPortScanner::keptPorts()
{
    const QList<SerialPortInfo> all = enumeratePorts();
    setVidPidFilter({{MACHINE_VID, MACHINE_PID}});
    QMutexLocker lock(&mutex);
    QList<SerialPortInfo> kept;
    for (const SerialPortInfo &port : all) {
        if (!portFilter || portFilter(port))
            kept.append(port);
    }
    return kept;
}

bool SerialPortScanner::scanNow(int)
{
    try {
        QList<SerialPortInfo> reported;
        int keptCount = 0;
        {
            const QList<SerialPortInfo> kept = keptPorts();
            keptCount = kept.size();
            QMutexLocker lock(&mutex);
            knownPorts.clear();
            for (const SerialPortInfo &port : kept)
                knownPorts[port.portName] = port;
            for (const auto &entry : knownPorts)
                reported.append(entry.second);
        }
        for (const SerialPortInfo &port : reported)
            emit portUpdated(port);
        emit scanCompleted(keptCount);
    } catch (const std::exception &e) {
        logError(std::string("Scan error: ") + e.what());
        emit errorOccurred(QStringLiteral("Scan error: %1").arg(QString::fromUtf8(e.what())));
    }
    return true;
}

void SerialPortScanner::onScanTimer()
{
    ++scanCount;
    try {
        const QList<SerialPortInfo> kept = keptPorts();
        QList<SerialPortInfo> discovered, updated, busyCleared;
        QList<std::string> removed;
        int known = 0;
        {
            QMutexLocker lock(&mutex);
            std::map<std::string, SerialPortInfo> current;
            for (const SerialPortInfo &port : kept)
                current[port.portName] = port;
            for (const auto &[name, port] : current) {
                const auto it = knownPorts.find(name);
                if (it == knownPorts.end()) {
                    knownPorts[name] = port;
                    logInfo("New serial port discovered: " + descriptionText(port));
                    discovered.append(port);
                } else if (it->second.description != port.description
                           || it->second.manufacturer != port.manufacturer
                           || it->second.serialNumber != port.serialNumber
                           || it->second.vendorId != port.vendorId
                           || it->second.productId != port.productId
                           || it->second.isBusy != port.isBusy) {
                    it->second = port;
                    updated.append(port);
                }
            }
            for (auto it = knownPorts.begin(); it != knownPorts.end();) {
                if (current.count(it->first) == 0) {
                    logInfo("Serial port removed: " + descriptionText(it->second));
                    removed.append(it->first);
                    it = knownPorts.erase(it);
                } else {
                    ++it;
                }
            }
            if (busyReporting) {
                for (auto &entry : knownPorts) {
                    if (entry.second.isBusy) {
                        entry.second.isBusy = false;
                        busyCleared.append(entry.second);
                    }
                }
            }
            known = static_cast<int>(knownPorts.size());
        }
        for (const SerialPortInfo &port : discovered)
            emit portDiscovered(port);
        for (const SerialPortInfo &port : updated)
            emit portUpdated(port);
        for (const std::string &name : removed)
            emit portRemoved(name);
        for (const SerialPortInfo &port : busyCleared) {
            emit portStatusChanged(port.portName, false);
            emit portUpdated(port);
        }
        emit scanCompleted(known);
        logDebug(QStringLiteral("Scan #%1 completed, found %2 ports")
                     .arg(scanCount)
                     .arg(known)
                     .toStdString());
    } catch (const std::exception &e) {
        logError(std::string("Scan error: ") + e.what());
        emit errorOccurred(QStringLiteral("Scan error: %1").arg(QString::fromUtf8(e.what())));
    }
}

void SerialPortScanner::stop()
{
    if (!scanTimer->isActive())
        return;
    scanTimer->stop();
    {
        QMutexLocker lock(&mutex);
        knownPorts.clear();
    }
    logInfo("Serial port scanning stopped");
    emit scanningStopped();
}

bool SerialPortScanner::isScanning() const
{
    return scanTimer->isActive();
}

QList<SerialPortInfo> SerialPortScanner::getPorts() const
{
    QMutexLocker lock(&mutex);
    return Machine::Internal::mapValues(knownPorts);
}

QList<SerialPortInfo> SerialPortScanner::getFilteredPorts() const
{
    const QList<SerialPortInfo> ports = getPorts();
    QMutexLocker lock(&mutex);
    if (!portFilter)
        return ports;
    QList<SerialPortInfo> kept;
    for (const SerialPortInfo &port : ports) {
        if (portFilter(port))
            kept.append(port);
    }
    return kept;
}

SerialPortInfo SerialPortScanner::getPortInfo(const std::string &portName) const
{
    QMutexLocker lock(&mutex);
    const auto it = knownPorts.find(portName);
    if (it != knownPorts.end())
        return it->second;
    SerialPortInfo absent;
    absent.portName = portName;
    absent.isValid = false;
    return absent;
}

bool SerialPortScanner::hasPort(const std::string &portName) const
{
    QMutexLocker lock(&mutex);
    return knownPorts.count(portName) != 0;
}

void SerialPortScanner::setFilter(PortFilter filter)
{
    QMutexLocker lock(&mutex);
    portFilter = std::move(filter);
}

void SerialPortScanner::setVidPidFilter(const QVector<std::pair<quint16, quint16>> &pairs)
{
    setFilter([pairs](const SerialPortInfo &port) {
        for (const auto &[vid, pid] : pairs) {
            if (port.vendorId == vid && port.productId == pid)
                return true;
        }
        return false;
    });
}
