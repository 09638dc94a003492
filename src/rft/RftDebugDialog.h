#pragma once

#include "RftBlufi.h"
#include "RftSession.h"

#include <QDialog>
#include <QList>

#include <functional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QWidget;

// The protocol debug window of the RFT tag readers: connection, inventory and
// lighting, RF power and band, the serial write, wired Wi-Fi provisioning and
// the firmware upgrade, with a time-stamped log. It holds no protocol logic:
// every operation is a call of its session, every result one of its signals.
class RftDebugDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kLogBlocks = 3000;

    explicit RftDebugDialog(QWidget *parent = nullptr);

    // The modal runs, so tests answer them instead of blocking; empty hooks
    // run the real dialogs.
    std::function<QString(bool save, const QString &caption, const QString &filter)> chooseFileHook;
    std::function<bool(const QString &title, const QString &text)> confirmHook;

    RftSession rftSession;
    RftBlufi rftBlufi;

private:
    QPushButton *AddButton(const QString &text, QBoxLayout *row, std::function<void()> action, bool deviceButton);
    QWidget *BuildConnectionGroup();
    QWidget *BuildInventoryTab();
    QWidget *BuildRfTab();
    QWidget *BuildProvisioningTab();
    QWidget *BuildFirmwareTab();
    void BuildLogArea(QBoxLayout *layout);
    void ConnectTransportSignals();
    void ConnectSessionSignals();
    void ConnectBlufiSignals();
    void OnBlufiDeviceFound(const QString &address, const QString &name, int rssi);

    void AppendLog(const QString &message);
    void RefreshState();
    QString ChooseFile(bool save, const QString &caption, const QString &filter);
    bool Confirm(const QString &title, const QString &text);
    void ExportLog();
    void OnConnectClicked();
    void OnUsbDevicesFound(const QVariantList &devices);
    void OnDeviceDiscovered(const QString &name, const QString &ip, int port, bool isBusy);
    void OnInventoryReady(const QStringList &epcs, bool cache);
    void ProvisionOverWire();
    void ChooseFirmware();
    void UploadFirmware();

    QComboBox *connectionModeCombo = nullptr;
    QComboBox *usbDeviceCombo = nullptr;
    QComboBox *networkDeviceCombo = nullptr;
    QComboBox *bandCombo = nullptr;
    QComboBox *bleDeviceCombo = nullptr;
    QLineEdit *hostEdit = nullptr;
    QLineEdit *ssidEdit = nullptr;
    QLineEdit *passwordEdit = nullptr;
    QLineEdit *serialEdit = nullptr;
    QLineEdit *firmwarePathEdit = nullptr;
    QSpinBox *portSpin = nullptr;
    QSpinBox *powerSpin = nullptr;
    QListWidget *tagList = nullptr;
    QPlainTextEdit *logView = nullptr;
    QLabel *connectionLabel = nullptr;
    QLabel *deviceInfoLabel = nullptr;
    QLabel *lightingLabel = nullptr;
    QLabel *upgradeLabel = nullptr;
    QLabel *blufiLabel = nullptr;
    QLabel *inventoryLabel = nullptr;
    QProgressBar *upgradeProgress = nullptr;
    QPushButton *connectButton = nullptr;
    QPushButton *disconnectButton = nullptr;
    QPushButton *applyButton = nullptr;
    QPushButton *cancelUpgradeButton = nullptr;
    QPushButton *uploadButton = nullptr;
    QList<QPushButton *> deviceButtons;
    bool connecting = false;
};
