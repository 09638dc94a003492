#pragma once

#include "DeviceEntry.h"
#include "SavedDeviceStore.h"

#include <machine/ConnectionType.h>

#include <QDialog>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class AddDeviceDlg;
class DeviceDiscoveryService;
class DeviceNameResolver;
class QUsbDeviceInfo;
struct DiscoveredDevice;
class MachineController;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTimer;
template <typename T>
class QFutureWatcher;
struct UsbPresenceEntry;

// The device list popup under the control page's device card: saved Wi-Fi machines, USB
// machines and serial ports. A click asks the page to connect (sigDeviceConnected); the dialog
// opens no link itself. GUI thread only.
class DevicesConnectDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kPopupWidth = 290;
    static constexpr int kRefreshIntervalMs = 10000;
    static constexpr int kDiscoveryTimeoutMs = 5000;

    explicit DevicesConnectDlg(QWidget *parent = nullptr);
    ~DevicesConnectDlg() override;

    void setDiscoveryService(std::shared_ptr<DeviceDiscoveryService> service);
    void setMachineController(MachineController *controller);
    void setSavedListLoaded(bool loaded) { m_store.setLoaded(loaded); }
    void setWifiConfigEnabled(bool enabled);
    void prepareForPopup();

    // The saved-device table.
    bool initDeviceDatabase() { return SavedDeviceStore::initDeviceDatabase(); }
    void saveDeviceToDatabase(const QString &name, const QString &address,
                              const QString &serialNumber = QString());
    void updateDeviceIPInDatabase(const QString &name, const QString &address,
                                  const QString &serialNumber = QString());
    void deleteDeviceFromDatabase(const QString &name);
    const QList<DeviceEntry> &savedDevices() const { return m_store.devices(); }
    const QList<DeviceEntry> &entries() const { return m_entries; }
    QListWidget *listWidget() const { return m_pList; }
    DeviceNameResolver *resolver() const { return m_pResolver; }
    // The address of a connection by typed address whose init sequence is awaited.
    QString pendingAddress() const { return m_strPendingAddress; }

    // Finds a network machine by its name; tests replace the discovery behind it.
    using WifiSearch = std::function<bool(const QString &name, DiscoveredDevice &found)>;
    // The warning boxes the list shows; tests answer them.
    using Warn = std::function<void(QWidget *parent, const QString &title, const QString &text)>;
    void setWifiSearch(WifiSearch search) { m_wifiSearch = std::move(search); }
    void setWarn(Warn warn) { m_warn = std::move(warn); }
    AddDeviceDlg *addDeviceDialog() const { return m_pAddDeviceDlg; }
    static constexpr int kWirelessScanMs = 4000;
    static constexpr int kSearchByNameMs = 3000;
    static constexpr int kSearchGraceMs = 2000;
    // A machine chosen (or just given Wi-Fi over Bluetooth) in the add-device dialog: connect
    // and save it.
    void sltAddDeviceToSQL(const QString &strDevIP, const QString &strDevName, bool bBlueTooth);
    // The scan behind the add-device dialog.
    void sltScanWirelessList();
    bool searchWifiDeviceByName(const QString &name, DiscoveredDevice &found);
    void on_btnBrdrAddDevice_clicked();

    // Rows in list order: USB, serial, Wi-Fi, Bluetooth, then by name.
    static void sortEntries(QList<DeviceEntry> &entries);

    // USB rows. A display name is the product and a suffix from the device's place on the bus,
    // so it stays while the device stays put; usedNames keeps the names of one list unique.
    static QString makeUsbDisplayName(const QString &product, const QUsbDeviceInfo &info,
                                      QSet<QString> &usedNames);
    static bool isUnknownUsbProduct(const QString &product);
    static quint32 crc32(const QByteArray &bytes);
    // The USB entries from the machine controller's presence service.
    void mergeUsbPresenceDevices();
    // The product name of the machine connected over USB when record is that device.
    static QString connectedUsbProductName(const DiscoveredDevice &record,
                                           MachineController *controller);

    // Reads the product names of USB devices that have none yet, on a pool thread: returns
    // the devices it found a name for. By default the kernel's names (UsbDeviceNames).
    using UsbNameProbe = std::function<QList<QUsbDeviceInfo>(const QList<QUsbDeviceInfo> &)>;
    void setUsbNameProbe(UsbNameProbe probe) { m_usbNameProbe = std::move(probe); }
    static QList<QUsbDeviceInfo> probeKernelUsbNames(const QList<QUsbDeviceInfo> &devices);
    static constexpr int kUsbProbeAttempts = 3;
    static constexpr int kUsbProbeFirstMs = 150;
    static constexpr int kUsbProbeRetryMs = 500;

signals:
    void sigPopupClosed();
    bool sigDeviceConnected(const QString &strDevAddress, ConnectionType emConnType,
                            const QString &strDeviceName);
    void sigUpdateDeviceInfo(const QString &strDeviceName, const QString &strIP, bool bFindInWifi,
                             bool bBusy, const QString &strDeviceState);
    void sigClosing();

public slots:
    void sltRefreshDeviceList();

public:
    // Connects by a typed address; the machine is saved once its init sequence names it.
    bool sltIPConnectDev(const QString &strDevIP);
    void sltConnectDevice(QListWidgetItem *item);
    void sltUpdateDeviceIP(const QString &strDeviceName, const QString &strIP);
    void sltUpdateDeviceInfo(const QString &strDeviceName, const QString &strIP, bool bFindInWifi,
                             bool bBusy, const QString &strDeviceState);
    void onInitSequenceFinished(bool success);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void sltDeleteDevice();
    void on_btnSearch_clicked();
    void on_btnBrdrWifiConfig_clicked();
    void onWirelessScanCompleted();
    void offerWirelessDevice(const DiscoveredDevice &device);
    void warn(const QString &title, const QString &text);
    // The end of a click's name resolution: the answering address, else the stored one.
    void connectResolved(const QString &name, const QString &resolved);
    void addDeviceItem(const DeviceEntry &entry, const QString &state, int row);
    // A USB topology change or a show: names are probed again, up to three times.
    void restartUsbNameProbe();
    void startUsbNameProbe();
    void onUsbNameProbeFinished();
    void clearRows();
    void retranslate();

    QLabel *m_pTitle = nullptr;
    QLineEdit *m_pFilter = nullptr;
    QPushButton *m_pSearch = nullptr;
    QListWidget *m_pList = nullptr;
    QPushButton *m_pAddDevice = nullptr;
    QPushButton *m_pWifiConfig = nullptr;
    QPushButton *m_pRefreshUsb = nullptr;
    QTimer *m_pRefreshTimer = nullptr;

    SavedDeviceStore m_store;
    QList<DeviceEntry> m_entries;
    QList<DeviceEntry> m_previousEntries;
    MachineController *m_pMachineControl = nullptr;
    std::shared_ptr<DeviceDiscoveryService> m_discovery;
    QString m_strPendingAddress;
    // A saved machine reached at a new address: stored once the machine names itself.
    QString m_strPendingName;
    DeviceNameResolver *m_pResolver = nullptr;
    QString m_strResolveStored;
    bool m_bDestroying = false;
    bool m_bShownOnce = false;

    // Adding machines: the add-device dialog and the scan behind it.
    AddDeviceDlg *m_pAddDeviceDlg = nullptr;
    QMetaObject::Connection m_wirelessScan;
    QSet<QString> m_offeredIds;
    // Network machines the last refresh saw whose names are not saved; the add-device scan
    // offers them before its own scan answers.
    QList<DiscoveredDevice> m_unsavedNetworkDevices;
    bool m_bWirelessScanRunning = false;
    WifiSearch m_wifiSearch;
    Warn m_warn;

    // USB devices without a product name: listed only once the probes gave up on them.
    QSet<quint64> m_shownUnnamedUsb;
    QList<UsbPresenceEntry> m_pendingUsbProbe;
    int m_nUsbProbeAttemptsLeft = 0;
    QTimer *m_pUsbProbeTimer = nullptr;
    QFutureWatcher<QList<QUsbDeviceInfo>> *m_pUsbProbeWatcher = nullptr;
    UsbNameProbe m_usbNameProbe;
};
