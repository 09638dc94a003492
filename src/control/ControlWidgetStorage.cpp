#include "ControlWidget.h"
#include "internal/ControlTexts.h"
#include "internal/Log.h"

#include <logging/DisplayText.h>
#include <machine/CNCStateManager.h>
#include <machine/ConnectionManager.h>
#include <machine/FileSystemNetworkManager.h>
#include <machine/FileTransferManager.h>
#include <machine/TransState.h>
#include <machine/session/MachineController.h>
#include <widgets/MyMessageBox.h>

#include <platform/DialogFolders.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>

#include <exception>

using namespace ControlTexts;

namespace {

constexpr char kVideoFolder[] = "/sd/videos/";
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString lastPart(const QString &path)
{
    return path.section(QLatin1Char('/'), -1);
}

// Copies the mirror copy to the user's file; the file it replaces stays whole when this fails.
bool copyOwnerOnly(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    char block[64 * 1024];
    for (;;) {
        const qint64 got = source.read(block, sizeof block);
        if (got < 0) {
            target.cancelWriting();
            return false;
        }
        if (got == 0)
            break;
        if (target.write(block, got) != got) {
            target.cancelWriting();
            return false;
        }
    }
    if (!target.setPermissions(kOwnerOnly)) {
        target.cancelWriting();
        return false;
    }
    return target.commit();
}

} // namespace

void ControlWidget::sltHandleDownloadRequest(int btnType, const std::string &filePath)
{
    m_emFileOpType = btnType;
    const QString remote = QString::fromStdString(FileSystemNetworkManager::unescapeArgument(filePath));
    auto information = [this](const QString &text) {
        MyMessageBox::information(this, tr(kInformationTitle), text, QMessageBox::Ok);
    };
    if (btnType == 1) {
        const QString suggested = QDir(DialogFolders::startFolderFor(QStringLiteral("download")))
                                      .filePath(lastPart(remote));
        m_strSavePath = m_saveFileChooser
                            ? m_saveFileChooser(suggested)
                            : QFileDialog::getSaveFileName(this, tr(kDownloadCaption), suggested,
                                                           tr(kAllFilesFilter));
        if (m_strSavePath.isEmpty()) {
            information(tr(kDownloadCancelled));
            return;
        }
        DialogFolders::remember(QStringLiteral("download"), m_strSavePath);
    }
    // The machine names the file: only a plain name inside the mirror folders is written.
    const QString folder = FileTransferManager::localMirrorDir(remote);
    if (folder.isEmpty()) {
        qCWarning(lcControl) << "Refused to download outside the mirror folders:" << remote;
        information(tr(kDownloadFailed));
        return;
    }
    m_strDownloadRemote = remote;
    m_strDownloadTarget = folder + lastPart(remote);
    const QString machineForm = QString::fromStdString(filePath);
    ConnectionManager *link = m_pMachineControl ? m_pMachineControl->connectionManager() : nullptr;
    if (link && link->downloadFile(remote, m_strDownloadTarget,
                                   machineForm != remote ? machineForm : QString()))
        qCDebug(lcControl) << "Download task successfully queued.";
    else
        qCDebug(lcControl) << "FileTransferManager rejected the download task.";
}

void ControlWidget::finishDownload(TransState state, const QString &message, int kind)
{
    auto information = [this](const QString &text) {
        MyMessageBox::information(this, tr(kInformationTitle), text, QMessageBox::Ok);
    };
    CNCStateManager &status = CNCStateManager::instance();
    switch (state) {
    case DOWNLOAD_SUCCESS:
    case DOWNLOAD_SAME_MD5:
        if (kind == 0) {
            openCardProgram(m_strDownloadTarget, m_strDownloadRemote);
            return;
        }
        if (!copyOwnerOnly(m_strDownloadTarget, m_strSavePath)) {
            information(tr(kSaveCopyFailed));
            return;
        }
        // Videos are large: the mirror keeps no second copy of them.
        if (m_strDownloadRemote.startsWith(QLatin1String(kVideoFolder)))
            QFile::remove(m_strDownloadTarget);
        notice(kDownloaded);
        information(tr(kDownloaded));
        return;
    case DOWNLOAD_ALARM:
        if (kind == 0)
            status.setJobFilePath(QByteArray());
        reportTransferAlarm(message);
        return;
    case LOCAL_FILE_ERROR:
        information(tr(kDownloadFailed));
        return;
    default:
        if (kind == 0)
            status.setJobFilePath(QByteArray());
        information(message);
        return;
    }
}

void ControlWidget::sltQueryInfoReceived(const QString &queryDataMessage)
{
    // An MD5 holds no bar; the path before it may.
    const int bar = int(queryDataMessage.lastIndexOf(QLatin1Char('|')));
    const QString machinePath = bar > 0 ? queryDataMessage.left(bar) : QString();
    const QString md5 = bar > 0 ? queryDataMessage.mid(bar + 1) : QString();
    if (machinePath.isEmpty() || md5.isEmpty())
        return;
    showPrompt(tr(kConnectTitle), tr(kOpenRemoteQuestion), tr(kConfirm), tr(kCancel),
               [this, machinePath, md5] { openAnnouncedProgram(machinePath, md5); });
}

void ControlWidget::openAnnouncedProgram(const QString &machinePath, const QString &md5)
{
    const QString remote = QString::fromStdString(FileSystemNetworkManager::unescapeArgument(machinePath.toStdString()));
    // The name comes from the machine: only one the mirror would hold is read. A name that did
    // not decode names no file on the card.
    const QString folder = remote.contains(QChar::ReplacementCharacter)
                               ? QString()
                               : FileTransferManager::localMirrorDir(remote);
    if (folder.isEmpty()) {
        qCWarning(lcControl).noquote() << "Announced program outside the mirror folders:"
                                       << DisplayText::safeName(remote);
        notice(kStoredNameUnmapped, DisplayText::safeName(remote));
        MyMessageBox::warning(this, tr(kRunNotStarted), m_pNotice->text(), QMessageBox::Ok);
        return;
    }
    const QString local = folder + lastPart(remote);
    QString held;
    try {
        if (QFileInfo(local).isFile())
            held = FileTransferManager::fileMd5(local);
    } catch (const std::exception &) {
        held.clear();
    }
    if (!held.isEmpty() && held.compare(md5, Qt::CaseInsensitive) == 0) {
        // Nothing to fetch while the machine is busy; Run still reads the card's file back.
        openCardProgram(local, remote);
        return;
    }
    sltHandleDownloadRequest(0, machinePath.toStdString());
}

void ControlWidget::openCardProgram(const QString &local, const QString &remote)
{
    // Into the monitor panel, whose Run starts it, not the view alone: the machine holds the
    // file, so the run plays it without sending it again.
    onNavigationClicked(m_pNavRows[PageDeviceControl]);
    loadProgram(local);
    CNCStateManager::instance().setJobFilePath(remote.toUtf8());
    notice(kSelectLoaded);
    MyMessageBox::information(this, tr(kInformationTitle), tr(kSelectLoaded), QMessageBox::Ok);
}
