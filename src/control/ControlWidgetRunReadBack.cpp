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
#include <platform/Job.h>
#include <platform/StoppableWork.h>

#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>

#include <cmath>
#include <optional>
#include <stdexcept>

using namespace ControlTexts;

bool ControlWidget::refuseRun(const char *text)
{
    notice(text);
    MyMessageBox::warning(this, tr(kRunNotStarted), tr(text), QMessageBox::Ok);
    return false;
}

void ControlWidget::sweepLeftoverCopies()
{
    // Starts that crashed or were killed left their copies; a Run may not come for long.
    m_pSweepJob = std::make_unique<Job>();
    m_pSweepJob->start<bool>(
        [cache = AppDataPaths::cacheDir()](JobContext &) {
            // Tests hold the removal here.
            probeStoppableCall("leftover run copies");
            RunCopyFolder::removeLeftovers(cache);
            return true;
        },
        {});
}

bool ControlWidget::leftoverSweepRunning() const
{
    return m_pSweepJob && m_pSweepJob->isRunning();
}

std::unique_ptr<RunCopyFolder> ControlWidget::takeCheckedCopy(const QString &path, QString &copyPath)
{
    if (!m_pPanel || m_pPanel->gCodeFileMd5().isEmpty()) {
        refuseRun(kSentNotChecked);
        return nullptr;
    }
    if (!m_pRunCopyJob)
        m_pRunCopyJob = std::make_unique<Job>();
    Job *job = m_pRunCopyJob.get();
    std::optional<JobResult<RunCopy>> ended;
    bool linkLost = false;
    QEventLoop loop;
    const bool started = job->start<RunCopy>(
        [path, cache = AppDataPaths::cacheDir()](JobContext &context) {
            return RunCopyFolder::copyOf(path, cache, context);
        },
        [&](JobResult<RunCopy> result) {
            ended = std::move(result);
            loop.quit();
        });
    if (!started) {
        refuseRun(kSentNotCopied);
        return nullptr;
    }
    // Shown as an upload is, with its Cancel.
    m_emFileOpType = kRunCopyOpType;
    m_bTransferCanceled = false;
    m_pProgressDialog->setLabelText(tr(kCopyingProgram));
    m_pProgressDialog->setRange(0, 100);
    m_pProgressDialog->setValue(0);
    m_pProgressDialog->show();
    const QMetaObject::Connection progress =
        connect(job, &Job::progressed, this, [this](double fraction, const QString &) {
            if (!m_bTransferCanceled && m_emFileOpType == kRunCopyOpType)
                m_pProgressDialog->setValue(int(std::lround(fraction * 100.0)));
        });
    const auto lose = [job, &linkLost] {
        linkLost = true;
        job->cancel();
    };
    const QMetaObject::Connection linkState =
        connect(m_pMachineControl, &MachineController::sigConnectionState, this, [lose](ConnectionState state) {
            if (linkLostState(state))
                lose();
        });
    const QMetaObject::Connection lost = connect(m_pMachineControl, &MachineController::disconnected, this, lose);
    // A page destroyed meanwhile has stopped and joined the copy; its result never comes.
    const QMetaObject::Connection gone = connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    const QPointer<ControlWidget> self(this);
    m_bRunWaiting = true;
    loop.exec();
    if (!self)
        return nullptr;
    m_bRunWaiting = false;
    disconnect(progress);
    disconnect(linkState);
    disconnect(lost);
    disconnect(gone);
    closeProgressDialog();
    if (linkLost || !m_pMachineControl->isConnected()) {
        notice(kUploadFailedNotice, QString(), kMachineDisconnected);
        return nullptr;
    }
    if (!ended || ended->cancelled) {
        notice(kRunCopyStopped);
        return nullptr;
    }
    if (!ended->ok() || !ended->value->folder) {
        refuseRun(kSentNotCopied);
        return nullptr;
    }
    // The panel's check as it stands now: it may have read the program again meanwhile.
    const QString checked = m_pPanel ? m_pPanel->gCodeFileMd5() : QString();
    if (checked.isEmpty() || ended->value->md5.compare(checked, Qt::CaseInsensitive) != 0) {
        qCWarning(lcControl).noquote() << "Program changed since its check, not sent:" << path;
        refuseRun(kSentNotChecked);
        return nullptr;
    }
    copyPath = ended->value->path;
    return std::move(ended->value->folder);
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
            if (linkLostState(state))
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
