// The Firmware Update page: what it is told of the machine and what it hands back.
#include "ControlWidget.h"

#include "internal/Log.h"

#include <machine/CNCStateManager.h>
#include <machine/ConnectionManager.h>
#include <machine/ConnectionType.h>
#include <machine/session/MachineController.h>
#include <maintenance/ControlFirmwareUpdate.h>

#include <QStackedWidget>

// Swaps the placeholder in the page stack for the real page and wires it both ways: the page's
// requests go to slots of this class, and the controller's signals feed it version and machine
// data.
void ControlWidget::createFirmwarePage()
{
    auto *page = new ControlFirmwareUpdate;
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QWidget *placeholder = m_pPages[PageFirmwareUpdate];
    // Taken out before the insert so that the new page lands on the index PageFirmwareUpdate and
    // the pages after it keep theirs. removeWidget() does not delete the widget, hence the
    // deleteLater() below.
    m_pStack->removeWidget(placeholder);
    m_pStack->insertWidget(PageFirmwareUpdate, page);
    placeholder->deleteLater();
    m_pPages[PageFirmwareUpdate] = page;
    m_pFirmwarePage = page;
    page->setPageEnabled(false);

    connect(page, &ControlFirmwareUpdate::sigControlFirmware_isNeedUpdate, this,
            &ControlWidget::sltControlFirmwareUpdate);
    connect(page, &ControlFirmwareUpdate::sigUpdateFirmware, this,
            &ControlWidget::sltUpdateFirmware);
    connect(page, &ControlFirmwareUpdate::sigUpdateFirmwareFromByteArray, this,
            &ControlWidget::sltUpdateFirmwareByteArray);
    connect(page, &ControlFirmwareUpdate::sigResetFirmware, this, &ControlWidget::sltResetFirmware);

    MachineController *control = m_pMachineControl;
    // The page is the context object: these connections end with it, so the captured pointer is
    // not used after its destruction.
    connect(control, &MachineController::initSequenceFinished, page, [page, control](bool ok) {
        if (!ok)
            return;
        const CNCStatus status = CNCStateManager::instance().machineStatus();
        const QString firmware = QString::fromUtf8(status.info.firmwareVersion);
        if (ConnectionManager *link = control->connectionManager())
            page->setUsbConnected(link->connectionType() == ConnectionType::Usb);
        page->setFirmwareVersion(firmware);
        page->setMachineInfo(status.info.modelCode, firmware);
        page->checkLatestVersion();
    });
    connect(control, &MachineController::disconnected, page,
            [page] { page->resetVersionInfo(); });
    connect(control, &MachineController::sigStatusDataReceived, page,
            [page](const CNCStatus &status) {
                // Status reports repeat, so the page is touched only when the version differs from
                // the one it last took from a status.
                const QString firmware = QString::fromUtf8(status.info.firmwareVersion);
                if (firmware == page->statusVersion())
                    return;
                page->setStatusVersion(firmware);
                page->setVersionInfo(firmware);
            });
}

void ControlWidget::applyFirmwarePageState(bool connected, bool idle)
{
    if (!m_pFirmwarePage)
        return;
    if (!connected) {
        m_pFirmwarePage->setPageEnabled(false);
        return;
    }
    // Connected but not idle leaves the page enabled with updating off; without a connection, idle
    // is not looked at.
    m_pFirmwarePage->setUpdateEnabled(idle);
    m_pFirmwarePage->setPageEnabled(true);
}
