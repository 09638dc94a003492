#pragma once

#include <QDialog>
#include <QWidget>

class MenuTitleWdg;
class LoadingSpinner;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;

// The typed-address form: an IPv4 address, optionally followed by ":" and the machine's port
// (2222 when none is given), with Connect and Cancel.
class AddDeviceFromIPWgt : public QWidget
{
    Q_OBJECT

public:
    explicit AddDeviceFromIPWgt(QWidget *parent = nullptr);

    // Builds the form on `host` and returns its parts.
    struct Form
    {
        QLabel *label = nullptr;
        QLineEdit *lineEdit = nullptr;
        QPushButton *btnCancel = nullptr;
        QPushButton *btnMainConnect = nullptr;
        // Why the last Connect did not connect; hidden until then.
        QLabel *error = nullptr;
    };
    static Form buildForm(QWidget *host);
    static const char *ipv4Pattern();
    // ipv4Pattern with an optional ":" and port of up to five digits.
    static const char *addressPattern();
    // Why `text` cannot be dialled, in the user's language; empty when it can.
    static QString addressProblem(const QString &text);
    static void showError(const Form &form, const QString &text);

signals:
    void sigAddAndConnectIP(QString strIP);
    void sigGoBack();

private slots:
    void on_btnMainConnect_clicked();
    void on_btnCancel_clicked();

private:
    Form m_form;
};

// Adds a machine to the saved list: network machines found by the owner's scan, machines that
// advertise over Bluetooth LE and still need Wi-Fi (handed to the Wi-Fi configuration page),
// or a typed address. Finds, connects and stores nothing itself.
class AddDeviceDlg : public QDialog
{
    Q_OBJECT

public:
    explicit AddDeviceDlg(QWidget *parent = nullptr);
    ~AddDeviceDlg() override;

    void clearDeviceLists();
    void addWirelessDevice(const QString &address, const QString &name, int connectionType,
                           bool busy, const QString &state);
    void startLoading();
    void stopLoading();

    QListWidget *wifiList() const { return m_pWifiList; }
    QListWidget *bluetoothList() const { return m_pBluetoothList; }
    // The address dialog last opened by "via IP connection", while it lives.
    QDialog *addressDialog() const;

signals:
    void sigScanWirelessList();
    void sigAddDeviceToSQL(QString strDevIP, QString strDevName, bool bBlutooth);
    bool sigIPConnectDev(QString strDevIP);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void on_btnRefresh_clicked();
    void on_btnIPConnect_clicked();
    void sltDeviceItemClicked(QListWidgetItem *item);

private:
    void switchTab(int id);
    void retranslate();

    MenuTitleWdg *m_pTitle = nullptr;
    QPushButton *m_pTabWifi = nullptr;
    QPushButton *m_pTabBluetooth = nullptr;
    QButtonGroup *m_pTabs = nullptr;
    QLabel *m_pDesc = nullptr;
    QStackedWidget *m_pStack = nullptr;
    QListWidget *m_pWifiList = nullptr;
    QListWidget *m_pBluetoothList = nullptr;
    QPushButton *m_pRefresh = nullptr;
    QPushButton *m_pIPConnect = nullptr;
    QPushButton *m_pNotFound = nullptr;
    LoadingSpinner *m_pLoading = nullptr;
    QDialog *m_pAddress = nullptr;
};
