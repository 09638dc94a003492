#pragma once

#include <usblink/QUsbDeviceInfo.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// One attached machine interface, keyed by its place on the USB tree.
struct UsbPresenceEntry
{
    // "bus:portPath", as 1:2.4.
    QString portKey;
    // Handed out when the entry was last found new or changed.
    qint64 generation = 0;
    QUsbDeviceInfo info;
    quint8 deviceAddress = 0;
};

// Keeps the list of the machine's USB interfaces (0x303A:0x4002) that are
// plugged in, without opening any device. A monitor thread enumerates at
// least once a second, sooner on a hot-plug event or a refresh request, and
// hands each snapshot to the service's thread, which emits topologyChanged
// when an interface appeared, left or changed. Names and serial numbers are
// read by others and handed back through updateDeviceDetails.
class UsbPresenceService : public QObject
{
    Q_OBJECT

public:
    explicit UsbPresenceService(QObject *parent = nullptr);
    ~UsbPresenceService() override;

    QList<UsbPresenceEntry> devices() const;
    static QString portKey(const QUsbDeviceInfo &info);
    // Any thread. force: every entry counts as changed at the next pass.
    void requestRefresh(bool force);
    void updateDeviceDetails(const QList<QUsbDeviceInfo> &details);

signals:
    void topologyChanged();
    void detailsChanged();
    void monitoringError(QString message);

private:
    void monitorLoop();
    void applySnapshot(const QList<UsbPresenceEntry> &snapshot, const QStringList &changedKeys,
                       bool full);
    void postError(const QString &message);

    QMap<QString, UsbPresenceEntry> entries;
    QMap<QString, QUsbDeviceInfo> detailsCache;
    qint64 generationCounter = 0;
    bool hasSnapshot = false;
    std::atomic<bool> stopRequested{false};
    std::mutex mutex;
    std::condition_variable wake;
    bool wakeRequested = false;
    bool forceFull = false;
    std::thread monitor;
};
