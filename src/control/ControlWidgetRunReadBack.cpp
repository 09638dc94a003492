// A run plays only the program the monitor panel read and checked. One already on the machine's
// card is read back before it is played: the card may hold something else than the copy the
// panel checked (changed since it was selected, or a read that failed left the panel's previous
// program in place). One sent from a file is sent from a copy of the bytes compared: the file
// may have been edited or replaced since it was read.
#include "ControlWidget.h"

#include "internal/ControlTexts.h"
#include "internal/RunCopyFolder.h"
#include "internal/Log.h"

#include <logging/DisplayText.h>
#include <machine/CNCStateManager.h>
#include <machine/ConnectionManager.h>
#include <machine/FileSystemNetworkManager.h>
#include <machine/FileTransferManager.h>
#include <machine/TransState.h>
#include <machine/session/MachineController.h>
#include <monitor/ControlWidgetDisplayPanel.h>
#include <widgets/MyMessageBox.h>

#include <platform/AppDataPaths.h>

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <stdexcept>

using namespace ControlTexts;

bool ControlWidget::refuseRun(const char *text)
{
    notice(text);
    MyMessageBox::warning(this, tr(kRunNotStarted), tr(text), QMessageBox::Ok);
    return false;
}

std::unique_ptr<RunCopyFolder> ControlWidget::takeCheckedCopy(const QString &path, QString &copyPath)
{
    constexpr qint64 kBlockBytes = 1 << 20;
    const QString checked = m_pPanel ? m_pPanel->gCodeFileMd5() : QString();
    if (checked.isEmpty()) {
        refuseRun(kSentNotChecked);
        return nullptr;
    }
    const auto notCopied = [this] {
        refuseRun(kSentNotCopied);
        return nullptr;
    };
    QFile source(path);
    const QString cache = AppDataPaths::cacheDir();
    if (!source.open(QIODevice::ReadOnly) || !QDir().mkpath(cache))
        return notCopied();
    // A start that crashed or was killed left its copy behind; nothing else removes it.
    RunCopyFolder::removeLeftovers(cache);
    // Made owner-only; removed with the object.
    std::unique_ptr<RunCopyFolder> folder = RunCopyFolder::create(cache);
    if (!folder)
        return notCopied();
    // The program's own name: the machine's file and the mirror copy are named after it.
    QFile copy(folder->filePath(QFileInfo(path).fileName()));
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || !copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return notCopied();
    QCryptographicHash md5(QCryptographicHash::Md5);
    while (!source.atEnd()) {
        const QByteArray block = source.read(kBlockBytes);
        if (block.isEmpty())
            break;
        md5.addData(block);
        if (copy.write(block) != block.size())
            return notCopied();
    }
    copy.close();
    if (source.error() != QFileDevice::NoError || copy.error() != QFileDevice::NoError)
        return notCopied();
    if (QString::fromLatin1(md5.result().toHex()).compare(checked, Qt::CaseInsensitive) != 0) {
        qCWarning(lcControl).noquote() << "Program changed since its check, not sent:" << path;
        refuseRun(kSentNotChecked);
        return nullptr;
    }
    copyPath = copy.fileName();
    return folder;
}

bool ControlWidget::storedProgramIsChecked(const QByteArray &jobPath)
{
    const QString remote = QString::fromStdString(FileSystemNetworkManager::unescapeArgument(jobPath.toStdString()));
    // Only a path the mirror would hold is fetched: the name came from the machine.
    const QString folder = FileTransferManager::localMirrorDir(remote);
    ConnectionManager *link = m_pMachineControl ? m_pMachineControl->connectionManager() : nullptr;
    const QString checked = m_pPanel ? m_pPanel->gCodeFileMd5() : QString();
    if (folder.isEmpty()) {
        notice(kStoredNameUnmapped, DisplayText::safeName(remote));
        MyMessageBox::warning(this, tr(kRunNotStarted), m_pNotice->text(), QMessageBox::Ok);
        return false;
    }
    if (!link || checked.isEmpty())
        return refuseRun(kStoredNotReadBack);
    const QString target = folder + remote.section(QLatin1Char('/'), -1);
    const QString machineForm = FileTransferManager::escapeRemotePath(remote);

    TransState result = TRANSFER_ERROR;
    bool done = false;
    QEventLoop loop;
    const auto finish = [&](TransState state) {
        if (done)
            return;
        result = state;
        done = true;
        loop.quit();
    };
    const QMetaObject::Connection transfer =
        connect(m_pMachineControl, &MachineController::sigTransferFinished, this,
                [&](TransState state, const QString &, bool isUpload) {
                    if (!isUpload)
                        finish(state);
                });
    const QMetaObject::Connection linkState =
        connect(m_pMachineControl, &MachineController::sigConnectionState, this, [&](ConnectionState state) {
            if (state == ConnectionState::Reconnecting || state == ConnectionState::DeviceRemoved)
                finish(DOWNLOAD_FAILED);
        });
    const QMetaObject::Connection lost =
        connect(m_pMachineControl, &MachineController::disconnected, this, [&] { finish(DOWNLOAD_FAILED); });
    // The transfer's progress dialog shows the read; its Cancel stops it.
    m_emFileOpType = kRunReadBackOpType;
    const bool queued = link->downloadFile(remote, target, machineForm != remote ? machineForm : QString());
    const QPointer<ControlWidget> self(this);
    if (queued && !done) {
        m_bRunWaiting = true;
        loop.exec();
        if (!self)
            return false;
        m_bRunWaiting = false;
    }
    disconnect(transfer);
    disconnect(linkState);
    disconnect(lost);
    if (!queued || (result != DOWNLOAD_SUCCESS && result != DOWNLOAD_SAME_MD5)) {
        qCWarning(lcControl).noquote() << "Stored program not read back:" << remote << int(result);
        return refuseRun(kStoredNotReadBack);
    }
    QString held;
    try {
        held = FileTransferManager::fileMd5(target);
    } catch (const std::exception &) {
        return refuseRun(kStoredNotReadBack);
    }
    if (held.compare(checked, Qt::CaseInsensitive) == 0)
        return true;
    qCWarning(lcControl).noquote() << "Stored program differs from the checked one:" << remote;
    if (target == m_strLoadedProgram) {
        // Selected from the card: what it holds now goes through the panel's read and check.
        loadProgram(target);
        CNCStateManager::instance().setJobFilePath(jobPath);
        return refuseRun(kStoredChangedReloaded);
    }
    // Sent from a file of the user's: the next start sends that file again.
    CNCStateManager::instance().setJobFilePath(QByteArray());
    return refuseRun(kStoredChangedResend);
}
