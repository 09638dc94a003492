#pragma once

#include <bluetooth/BlufiFrame.h>
#include <machine/FileSystemNetworkManager.h>

#include <QList>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <cstdint>
#include <functional>

class BlufiClient;
class FileSystemNetworkManager;
class LoadingSpinner;
class MyMessageBox;
class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class QTimer;
class UnclosableProgressDialog;

// Draws a network row: icon, SSID elided before the connected mark.
class IconDelegate : public QStyledItemDelegate
{
public:
    explicit IconDelegate(QObject *parent = nullptr);
    ~IconDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    int m_nSpacing = 20;
};

// Puts a machine on a Wi-Fi network. Console mode (0) goes through the connected machine's
// console; Bluetooth mode (1) provisions a machine that is not connected yet over BluFi, through
// a client on the Bluetooth worker thread, stage by stage under a watchdog, and then polls the
// machine's station state. A top-level window that deletes itself when closed.
class ControlWiFiConfig : public QWidget
{
    Q_OBJECT

public:
    enum Mode
    {
        ConsoleMode = 0,
        BluetoothMode = 1,
    };
    enum Stage
    {
        StageIdle = 0,
        StageConnect = 1,
        StageSecurity = 2,
        StageScan = 3,
    };

    static constexpr int kJoinTimeoutMs = 30000;
    static constexpr int kStatusIntervalMs = 1500;
    static constexpr int kConnectWatchdogMs = 15000;
    static constexpr int kSecurityWatchdogMs = 10000;
    static constexpr int kScanWatchdogMs = 20000;
    static constexpr int kConnectDelayMs = 100;

    // The boxes the page shows and waits for; tests answer them.
    struct Modals
    {
        // icon is a MyMessageBox::Icon.
        std::function<void(QWidget *parent, int icon, const QString &title, const QString &text)>
            box;
    };
    // Makes the Bluetooth mode's client (no parent; the page moves it to the worker thread).
    using ClientFactory = std::function<BlufiClient *()>;

    ControlWiFiConfig(FileSystemNetworkManager *manager, int mode, QWidget *parent = nullptr);
    ~ControlWiFiConfig() override;

    void setCancelHidden(bool hidden);
    // Console mode over a network link: the console carries the password in the clear, so
    // the password page says so.
    void setNetworkLink(bool overNetwork);
    void startProvisioning(const QString &address, const QString &name);

    static void setClientFactory(ClientFactory factory);
    static void setModals(Modals modals);

    int stage() const { return m_nStage; }
    // Bluetooth mode only; lives on the Bluetooth worker thread.
    BlufiClient *client() const { return m_pClient; }

signals:
    void cancelConfigureWiFi();
    void sigConnectedWiFi(QString strDeviceAddress, QString strDevName, bool bBlutooth);
    void sigBleConnectRequest(QString address);
    void sigBleDisconnectRequest();
    void sigSendWifiConfigRequest(QString ssid, QString pwd);
    void sigCheckWifiStatusRequest();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void onbtnRefreshClicked();
    void onbtnTxtCancelClicked();
    void onbtnMainConnectClicked();
    void onbtnTxtConnectCancelClicked();
    void onWifiListReceived(QList<WiFiNetwork> networks);
    void onItemClicked(QListWidgetItem *item);
    void onSwitchStackWidget(int widgetIndex);
    void onWifiConnectResult(int type, bool success, QString message);
    void onConnectTimeout();
    void onLog(QString msg);
    void onSecurityReady(bool success);
    void onBlufiWifiListReceived(QList<BlufiWifiItem> list);
    void onBlufiWifiResult(uint8_t result);
    void onBleConnected();
    void onBleDisconnected();
    void onCheckWiFiStatus();
    void onBlufiWatchdogTimeout();
    void cancelBlufiOperation();

private:
    void buildForm();
    void retranslate();
    void showBox(int icon, const QString &title, const QString &text);
    void addNetworkRow(const QString &ssid, bool encrypted, bool connected);
    void useIconDelegate();
    void stopTimers();
    void onTimeoutBoxClosed();
    void signalCancelAndClose();
    void togglePasswordEcho();

    FileSystemNetworkManager *m_pManager = nullptr;
    bool m_bCancelHidden = true;
    QString m_strSelectedSsid;
    bool m_bSelectedEncrypted = false;
    UnclosableProgressDialog *m_pProgress = nullptr;
    QTimer *m_pJoinTimer = nullptr;
    BlufiClient *m_pClient = nullptr;
    QTimer *m_pStatusTimer = nullptr;
    int m_nStatusTicks = 0;
    bool m_bBluetooth = false;
    QString m_strDeviceAddress;
    QString m_strDeviceName;
    QTimer *m_pWatchdog = nullptr;
    int m_nStage = StageIdle;
    QPointer<MyMessageBox> m_pTimeoutBox;
    bool m_bCancelled = false;
    bool m_bCloseSignalled = false;
    bool m_bBleDisconnected = false;
    // The password of the console join in flight, kept only to mask it in the machine's answer.
    QString m_strSentPassword;

    IconDelegate *m_pDelegate = nullptr;
    QStackedWidget *m_pStack = nullptr;
    QLabel *m_pPrompt = nullptr;
    QListWidget *m_pList = nullptr;
    QPushButton *m_pCancel = nullptr;
    QPushButton *m_pRefresh = nullptr;
    QLabel *m_pProgressText = nullptr;
    LoadingSpinner *m_pSpinner = nullptr;
    QLabel *m_pNetworkIcon = nullptr;
    QLabel *m_pNetworkName = nullptr;
    QLabel *m_pClearLinkNote = nullptr;
    QLineEdit *m_pPassword = nullptr;
    QAction *m_pEcho = nullptr;
    QPushButton *m_pCancelConnect = nullptr;
    QPushButton *m_pConnect = nullptr;
    QLabel *m_pStatus = nullptr;
    QLabel *m_pLine = nullptr;
};
