#include "ControlWidget.h"
#include "internal/ControlTexts.h"
#include "internal/Log.h"

#include <machine/CNCStateManager.h>
#include <machine/ConnectionManager.h>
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
#include <QStandardPaths>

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

std::string ControlWidget::unescapeRemotePath(const std::string &path)
{
    std::string out;
    out.reserve(path.size());
    for (const char c : path) {
        switch (c) {
        case '\x02': out += '?'; break;
        case '\x03': out += '*'; break;
        case '\x04': out += '!'; break;
        case '\x05': out += '~'; break;
        case '\x01': out += ' '; break;
        default: out += c; break;
        }
    }
    return out;
}

void ControlWidget::sltHandleDownloadRequest(int btnType, const std::string &filePath)
{
    m_emFileOpType = btnType;
    const QString remote = QString::fromStdString(unescapeRemotePath(filePath));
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
            // Into the monitor panel, whose Run starts it, not the view alone: the machine
            // holds the file, so the run plays it without sending it again.
            onNavigationClicked(m_pNavRows[PageDeviceControl]);
            loadProgram(m_strDownloadTarget);
            status.setJobFilePath(m_strDownloadRemote.toUtf8());
            notice(kSelectLoaded);
            information(tr(kSelectLoaded));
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
    const QStringList parts = queryDataMessage.split(QLatin1Char('|'));
    if (parts.size() < 2 || parts.at(0).isEmpty() || parts.at(1).isEmpty())
        return;
    const QString remote = parts.at(0);
    const QString md5 = parts.at(1);
    showPrompt(tr(kConnectTitle), tr(kOpenRemoteQuestion), tr(kConfirm), tr(kCancel),
               [this, remote, md5] {
                   // The name comes from the machine: it must be one the mirror would hold.
                   if (FileTransferManager::localMirrorDir(remote).isEmpty())
                       return;
                   QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                  + QLatin1String("/GCodes");
                   base.replace(QLatin1Char('\\'), QLatin1Char('/'));
                   const QString local = base + QLatin1Char('/') + lastPart(remote);
                   if (QFileInfo(local).isFile() && FileTransferManager::fileMd5(local) == md5) {
                       openGCodeFile(local);
                       CNCStateManager::instance().setJobFilePath(local.toUtf8());
                       return;
                   }
                   sltHandleDownloadRequest(0, remote.toStdString());
                   CNCStateManager::instance().setJobFilePath(local.toUtf8());
               });
}
