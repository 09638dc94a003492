// The program the control page shows and sends: a file opened for the view, a program loaded
// for the machine and an exported program handed over to be sent.

#include "ControlWidget.h"
#include "internal/ControlPanelPreview.h"

#include "GCodeGLWidget.h"

#include "internal/ControlTexts.h"
#include "internal/Log.h"

#include <logging/DisplayText.h>
#include <machine/CNCStateManager.h>
#include <monitor/ControlWidgetDisplayPanel.h>
#include <machine/session/MachineController.h>
#include <widgets/MyMessageBox.h>

#include <QFileInfo>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include <cmath>

using namespace ControlTexts;

void ControlWidget::openGCodeFile(const QString &path)
{
    if (path.isEmpty())
        return;
    showLoading(path);
    m_strViewRequested = path;
    m_pGcodeView->loadGCode(path);
}

void ControlWidget::showLoading(const QString &path)
{
    m_emStatus = Status::Loading;
    m_strStatusFile = DisplayText::safeName(QFileInfo(path).fileName());
    m_pProgress->setValue(0);
    m_pProgress->show();
    m_pCancel->show();
    retranslate();
}

void ControlWidget::loadProgram(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    m_strLoadedProgram = path;
    m_strRenamedSource.clear();
    m_strRenamedCopy.clear();
    CNCStateManager::instance().setJobFilePath(QByteArray());
    // One read: the panel's, on a worker, which then hands the program to the view.
    showLoading(path);
    m_pPanel->loadGCodeInBackground(path);
}

void ControlWidget::onLoadFinished(bool ok, bool cancelled, const QString &error)
{
    // A load that was replaced by a newer one ends cancelled while the newer one runs on.
    if (m_pGcodeView->isLoading())
        return;
    m_pProgress->hide();
    m_pCancel->hide();
    if (ok) {
        m_emStatus = Status::Loaded;
        m_strStatusFile = DisplayText::safeName(QFileInfo(m_pGcodeView->currentFile()).fileName());
    } else {
        m_emStatus = cancelled ? Status::Cancelled : Status::Failed;
        m_strStatusError = error;
    }
    retranslate();
}

void ControlWidget::sendToMachine(const QString &strGCodePath)
{
    qCDebug(lcControl).noquote() << "# strGCodePath : " + strGCodePath;
    if (!m_pMachineControl || !m_pMachineControl->isConnected()) {
        const int answer =
            MyMessageBox::question(this, tr(kConnectTitle), tr(kConnectQuestion),
                                   QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
        // Kept for the next connection; the exported file stays where the work area put it.
        if (answer == QMessageBox::Ok)
            m_strGCodePath = strGCodePath;
        return;
    }
    if (!m_strLoadedProgram.isEmpty()) {
        const int answer =
            MyMessageBox::question(this, tr(kConnectTitle), tr(kReplaceQuestion),
                                   QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
        if (answer != QMessageBox::Ok)
            return;
    }
    loadProgram(strGCodePath);
}
