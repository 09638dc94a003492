/*
 * Runs the device popup under the info card, from its creation to the mouse presses that open and
 * close it. The dialog is built once and then shown and hidden, with one visibility flag telling
 * which state it is in. While it is open, an application-wide event filter is installed so that
 * presses elsewhere can close it. A device picked in the dialog goes to sltConnectDev().
 */
#include "ControlWidget.h"

#include "devices/internal/BleScanSource.h"
#include "devices/DevicesConnectDlg.h"
#include "internal/Log.h"

#include <machine/ConnectionType.h>
#include <machine/session/MachineController.h>

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {
constexpr int kPopupGap = 8;
}

void ControlWidget::createDevConnectDlg()
{
    if (m_pDevConnectDlg)
        return;
    m_pDevConnectDlg = new DevicesConnectDlg(this);
    m_pDevConnectDlg->setDiscoveryService(m_pMachineControl->sharedDiscoveryService());
    // Machines still waiting for their Wi-Fi are found over Bluetooth LE.
    new BleScanSource(m_pMachineControl->sharedDiscoveryService(), m_pDevConnectDlg);
    m_pDevConnectDlg->setMachineController(m_pMachineControl);
    // The dialog is the context object, so the connection ends with it, and the direct call
    // updates the flag and filter before the signal returns.
    connect(m_pDevConnectDlg, &DevicesConnectDlg::sigPopupClosed, m_pDevConnectDlg,
            [this] { closeDevConnectDlg(); }, Qt::DirectConnection);
    connect(m_pDevConnectDlg, &DevicesConnectDlg::sigDeviceConnected, this,
            &ControlWidget::sltConnectDev);
    m_pDevConnectDlg->close();
}

// The flag is cleared before close(), so a sigPopupClosed raised by that close comes back here and
// returns at the guard.
void ControlWidget::closeDevConnectDlg()
{
    if (!m_pDevConnectDlg || !m_bDevConnectDlgVisible)
        return;
    qCDebug(lcControl) << "sigPopupClosed  m_bDevConnectDlgVisible:" << m_bDevConnectDlgVisible;
    m_bDevConnectDlgVisible = false;
    qApp->removeEventFilter(this);
    m_pDevConnectDlg->close();
}

// Works as a toggle: a call while the popup is open closes it.
void ControlWidget::showDevConnectDlg()
{
    qCDebug(lcControl) << "showDevConnectDlg" << "  m_bDevConnectDlgVisible: "
                       << m_bDevConnectDlgVisible;
    if (!m_pDevConnectDlg)
        return;
    if (m_bDevConnectDlgVisible) {
        closeDevConnectDlg();
        return;
    }
    m_bDevConnectDlgVisible = true;
    m_rectDevInfo = QRect(m_pInfoCard->mapToGlobal(QPoint(0, 0)), m_pInfoCard->size());
    m_pDevConnectDlg->prepareForPopup();
    // QRect::bottom() is top + height - 1. A card at y 100 with height 50 has bottom 149, which
    // puts the popup at y 157.
    m_pDevConnectDlg->move(m_rectDevInfo.left(), m_rectDevInfo.bottom() + kPopupGap);
    m_pDevConnectDlg->show();
    QApplication::processEvents();
    m_pDevConnectDlg->sltRefreshDeviceList();
    qApp->installEventFilter(this);
}

// Returns true when the press is used up here and false when it should go on to its target.
bool ControlWidget::handleDevicePopupPress(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress || !m_pDevConnectDlg)
        return false;
    auto *press = static_cast<QMouseEvent *>(event);
    if (m_bDevConnectDlgVisible && watched->isWidgetType()) {
        const QPoint global = press->globalPos();
        if (m_pDevConnectDlg->frameGeometry().contains(global))
            return false;
        // The card's rectangle was stored in global coordinates at opening, to match the press
        // position. The toggle closes the popup, and consuming the press keeps it from reaching
        // the card as well.
        if (m_rectDevInfo.contains(global)) {
            showDevConnectDlg();
            return true;
        }
        // A press outside both closes the popup but still reaches the widget under it.
        closeDevConnectDlg();
        return false;
    }
    if (watched == m_pInfoCard && press->button() == Qt::LeftButton
        && !QApplication::activeModalWidget()) {
        showDevConnectDlg();
        return true;
    }
    return false;
}
