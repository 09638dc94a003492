#include "internal/DeviceItemWgt.h"

#include "internal/DeviceResources.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

struct StateColours
{
    const char *state;
    const char *style;
};

const StateColours kStateColours[] = {
    {"Idle", "background:#E3EFFF; color: #1777FC;"},
    {"Pause", "background:#E3EFFF; color: #1777FC;"},
    {"Run", "background:#E3F9EB; color: #18CB59;"},
    {"Hold", "background:#E3F9EB; color: #18CB59;"},
    {"Home", "background:#FFF2E4; color: #FF9122;"},
    {"Wait", "background:#FFF2E4; color: #FF9122;"},
    {"Alarm", "background:#FFF0F2; color: #FF4759;"},
    {"Tool", "background:#E3F8F6; color: #12C3B4;"},
    {"Sleep", "background:#EAEBEE; color: #A4A7AB;"},
};

} // namespace

DeviceItemWgt::DeviceItemWgt(const QString &strDeviceName, int connectionType, bool bFindInWifi,
                             bool bBusy, const QString &strDeviceState, QWidget *parent)
    : QWidget(parent), m_nConnectionType(connectionType)
{
    registerDeviceResources();
    setObjectName(QStringLiteral("DeviceItemWgt"));
    resize(208, 38);
    setMinimumSize(208, 38);
    setMaximumHeight(38);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(8, 0, 8, 0);
    m_pConnType = new QLabel(this);
    m_pConnType->setObjectName(QStringLiteral("lblConnType"));
    m_pConnType->setFixedSize(20, 20);
    m_pStateDot = new QLabel(this);
    m_pStateDot->setObjectName(QStringLiteral("lblDeviceState"));
    m_pStateDot->setFixedSize(6, 6);
    m_pStateText = new QLabel(this);
    m_pStateText->setObjectName(QStringLiteral("lblDeviceStateStr"));
    m_pStateText->setMinimumSize(0, 0);
    m_pStateText->setMaximumHeight(22);
    m_pStateText->setAlignment(Qt::AlignCenter);
    m_pName = new QLineEdit(this);
    m_pName->setObjectName(QStringLiteral("lineEdit"));
    m_pName->setMaximumHeight(28);
    m_pDelete = new QPushButton(this);
    m_pDelete->setObjectName(QStringLiteral("btnImgDevDel"));
    m_pDelete->setFixedSize(16, 16);
    m_pDelete->setStyleSheet(QStringLiteral(
        "QPushButton{border:none; image: url(:/images/ControlImage/deviceDelete.svg);}"));
    m_pRename = new QPushButton(this);
    m_pRename->setObjectName(QStringLiteral("btnImgDevRename"));
    m_pRename->setFixedSize(16, 16);
    for (QWidget *w : {static_cast<QWidget *>(m_pConnType), static_cast<QWidget *>(m_pStateDot),
                       static_cast<QWidget *>(m_pStateText), static_cast<QWidget *>(m_pName),
                       static_cast<QWidget *>(m_pDelete), static_cast<QWidget *>(m_pRename)})
        layout->addWidget(w);
    connect(m_pDelete, &QPushButton::clicked, this, &DeviceItemWgt::on_btnImgDevDel_clicked);

    m_pName->setText(strDeviceName);
    m_pName->setReadOnly(true);
    m_pName->setStyleSheet(
        QStringLiteral("QLineEdit:read-only {border: none; background: transparent;}"));
    m_pName->setCursorPosition(0);
    m_pName->setEnabled(false);
    m_pConnType->setStyleSheet(connectionIconStyle(connectionType, bFindInWifi, bBusy));
    setDeviceState(strDeviceState);
    m_pStateDot->hide();
    m_pRename->hide();
    m_pDelete->hide();
}

QString DeviceItemWgt::connectionIconStyle(int connectionType, bool bFindInWifi, bool bBusy)
{
    if (connectionType == 3)
        return QStringLiteral("image: url(:/images/ControlImage/BlueTooth.svg)");
    if (connectionType == 1) {
        if (!bFindInWifi)
            return QStringLiteral("image: url(:/images/ControlImage/deviceNotFind.svg)");
        return bBusy ? QStringLiteral("image: url(:/images/ControlImage/deviceBusy.svg)")
                     : QStringLiteral("image: url(:/images/ControlImage/wifi.svg)");
    }
    return QStringLiteral("image: url(:/images/ControlImage/usb.svg)");
}

void DeviceItemWgt::updateConnectState(bool bFindInWifi, bool bBusy)
{
    if (m_nConnectionType == 1)
        m_pConnType->setStyleSheet(connectionIconStyle(1, bFindInWifi, bBusy));
    m_pName->setCursorPosition(0);
}

void DeviceItemWgt::setDeviceState(const QString &strDeviceState)
{
    m_pStateText->setText(strDeviceState);
    if (strDeviceState.isEmpty()) {
        m_pStateText->setFixedWidth(0);
    } else {
        m_pStateText->setFixedWidth(50);
        for (const StateColours &colours : kStateColours) {
            if (strDeviceState == QLatin1String(colours.state)) {
                m_pStateText->setStyleSheet(QString::fromLatin1(colours.style));
                break;
            }
        }
    }
    m_pName->setCursorPosition(0);
}

void DeviceItemWgt::setDeviceName(const QString &name)
{
    m_pName->setText(name);
    m_pName->setCursorPosition(0);
}

void DeviceItemWgt::setDeleteVisible(bool visible)
{
    m_pDelete->setVisible(visible);
}

QString DeviceItemWgt::deviceName() const
{
    return m_pName->text();
}

QString DeviceItemWgt::deviceState() const
{
    return m_pStateText->text();
}

QString DeviceItemWgt::iconStyle() const
{
    return m_pConnType->styleSheet();
}

QString DeviceItemWgt::stateStyle() const
{
    return m_pStateText->styleSheet();
}

void DeviceItemWgt::on_btnImgDevDel_clicked()
{
    emit sigDeleteDevice();
}
