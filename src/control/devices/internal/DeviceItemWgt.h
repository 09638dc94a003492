#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// One row of a device list: connection icon, name, state badge and delete button. The owner
// keeps the device's data in the list item. GUI thread only.
class DeviceItemWgt : public QWidget
{
    Q_OBJECT

public:
    DeviceItemWgt(const QString &strDeviceName, int connectionType, bool bFindInWifi, bool bBusy,
                  const QString &strDeviceState, QWidget *parent = nullptr);

    // Recomputes the icon of a Wi-Fi row; other rows keep theirs.
    void updateConnectState(bool bFindInWifi, bool bBusy);
    void setDeviceState(const QString &strDeviceState);
    void setDeviceName(const QString &name);
    void setDeleteVisible(bool visible);

    int connectionType() const { return m_nConnectionType; }
    QString deviceName() const;
    QString deviceState() const;
    QString iconStyle() const;
    QString stateStyle() const;

    static QString connectionIconStyle(int connectionType, bool bFindInWifi, bool bBusy);

signals:
    void sigDeleteDevice();

private slots:
    void on_btnImgDevDel_clicked();

private:
    int m_nConnectionType = 1;
    QLabel *m_pConnType = nullptr;
    QLabel *m_pStateDot = nullptr;
    QLabel *m_pStateText = nullptr;
    QLineEdit *m_pName = nullptr;
    QPushButton *m_pDelete = nullptr;
    QPushButton *m_pRename = nullptr;
};
