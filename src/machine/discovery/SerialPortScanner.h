#pragma once

#include "../ModuleBase.h"

#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QString>
#include <QVector>

#include <functional>
#include <map>
#include <string>
#include <utility>

class QTimer;

// A serial port as the scanner reports it.
struct SerialPortInfo
{
    std::string portName;
    std::string systemLocation;
    std::string description;
    std::string manufacturer;
    std::string serialNumber;
    // "0X0403"; empty without an identifier.
    std::string vendorIdText;
    std::string productIdText;
    quint16 vendorId = 0;
    quint16 productId = 0;
    bool isBusy = false;
    bool isNull = false;
    bool isValid = true;
};
Q_DECLARE_METATYPE(SerialPortInfo)

// Enumerates the computer's serial ports and keeps those of the machine's
// USB serial bridge (0x0403:0x6001), keyed by port name. Signals are emitted
// with no lock held, so receivers may call back.
class SerialPortScanner : public ModuleBase
{
    Q_OBJECT

public:
    using PortFilter = std::function<bool(const SerialPortInfo &)>;
    using Enumerator = std::function<QList<SerialPortInfo>()>;
    static constexpr quint16 MACHINE_VID = 0x0403;
    static constexpr quint16 MACHINE_PID = 0x6001;

    explicit SerialPortScanner(QObject *parent = nullptr);
    ~SerialPortScanner() override;

    void initialize() override;
    void cleanup() override;

    // The full rescan; always true.
    bool scanNow(int intervalMs);
    void stop();
    bool isScanning() const;
    QList<SerialPortInfo> getPorts() const;
    QList<SerialPortInfo> getFilteredPorts() const;
    SerialPortInfo getPortInfo(const std::string &portName) const;
    bool hasPort(const std::string &portName) const;
    void setFilter(PortFilter filter);
    void setVidPidFilter(const QVector<std::pair<quint16, quint16>> &pairs);
    // The platform's ports (Qt's serial port information), in its order.
    QList<SerialPortInfo> enumeratePorts() const;
    // Replaces the platform enumeration, as tests do; empty restores it.
    void setEnumerator(Enumerator enumerator);

signals:
    void scanningStarted();
    void scanningStopped();
    void portDiscovered(SerialPortInfo portInfo);
    void portUpdated(SerialPortInfo portInfo);
    void portRemoved(std::string portName);
    void portStatusChanged(std::string portName, bool isBusy);
    void scanCompleted(int portCount);
    void errorOccurred(QString errorMessage);

private slots:
    void onScanTimer();

private:
    QList<SerialPortInfo> keptPorts();

    QTimer *scanTimer;
    mutable QMutex mutex;
    std::map<std::string, SerialPortInfo> knownPorts;
    PortFilter portFilter;
    Enumerator enumerator;
    bool busyReporting = true;
    int scanCount = 0;
};
