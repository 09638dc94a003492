#include "ControlWidget.h"

#include "internal/ControlTexts.h"
#include "internal/Log.h"

#include <logging/DisplayText.h>
#include <machine/CNCStateManager.h>
#include <machine/CommandDispatcher.h>
#include <machine/ConnectionManager.h>
#include <machine/FileSystemNetworkManager.h>
#include <machine/FileTransferManager.h>
#include <machine/TransState.h>
#include <machine/session/MachineController.h>
#include <platform/Job.h>
#include <widgets/MyMessageBox.h>

#include "internal/RunCopyFolder.h"
#include "internal/UploadRenameDialog.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QEventLoop>
#include <maintenance/ControlFirmwareUpdate.h>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTimer>


using namespace ControlTexts;

QString ControlWidget::escapeRemoteFileName(const QString &name)
{
    return FileTransferManager::escapeRemotePath(name);
}

bool ControlWidget::uploadsCompressed(const QString &localPath, const QString &ftype)
{
    const QFileInfo info(localPath);
    return ftype == QLatin1String("lz") && info.size() > kCompressAboveBytes
           && !info.fileName().endsWith(QLatin1String(".bin"));
}

QString ControlWidget::remoteUploadPath(const QString &localPath, const QString &folder,
                                        bool compressed)
{
    QString remote = folder;
    if (!remote.endsWith(QLatin1Char('/')))
        remote += QLatin1Char('/');
    remote += escapeRemoteFileName(QFileInfo(localPath).fileName());
    if (remote.endsWith(QLatin1String(".bin")))
        return QString::fromLatin1(kFirmwarePath);
    if (compressed)
        remote += QStringLiteral(".lz");
    return remote;
}

QString ControlWidget::validateMachineFileName(const QString &name, int maxBytes, bool refuseHan)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return tr(kEnterName);
    static const QRegularExpression invalid(QStringLiteral("[<>:\"/\\\\|?*\\x00-\\x1F]"));
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    QStringList errors;
    if (invalid.match(name).hasMatch() || name.endsWith(QLatin1Char('.'))
        || name.endsWith(QLatin1Char(' ')))
        errors << tr(kInvalidCharacters);
    if (name.toUtf8().size() > maxBytes)
        errors << tr(kNameTooLong);
    if (refuseHan && han.match(name).hasMatch())
        errors << tr(kNoHan);
    return errors.join(QStringLiteral("; "));
}

namespace {

struct NameLimits
{
    int maxBytes;
    bool refuseHan;
};

NameLimits nameLimitsFor(int machineType)
{
    switch (machineType) {
    case 2:
    case 3:
    case 5:
    case 6:
        return {230, false};
    default:
        return {48, true};
    }
}

// Copies source to target whole or not at all.
bool copyWhole(const QString &source, const QString &target)
{
    QFile in(source);
    QSaveFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray block = in.read(65536);
        if (block.isEmpty() && in.error() != QFileDevice::NoError)
            return false;
        if (out.write(block) != block.size())
            return false;
    }
    return in.error() == QFileDevice::NoError && out.commit();
}

// The reason told for a failed upload: the transfer's own message is an English log line.
const char *uploadFailureText(const QString &message)
{
    using Failure = FileTransferManager::UploadFailure;
    switch (FileTransferManager::uploadFailureOf(message)) {
    case Failure::PackerNotStarted:
        return kPackerNotStarted;
    case Failure::PackingFailed:
        return kPackingFailed;
    case Failure::SourceUnreadable:
        return kSourceUnreadable;
    case Failure::CommandNotSent:
        return kCommandNotSent;
    case Failure::TransferFailed:
        return kTransferBrokeOff;
    case Failure::Other:
        break;
    }
    return kNotSent;
}

} // namespace

bool ControlWidget::prepareUpload(QString &localPath, const QString &folder)
{
    if (!m_pMachineControl || !m_pMachineControl->isConnected()) {
        showWarning(kUploadFailed, kConnectFirst);
        return false;
    }
    const int type = CNCStateManager::instance().machineStatus().info.modelCode;
    const NameLimits limits = nameLimitsFor(type);
    const QFileInfo source(localPath);
    if (!source.isFile()) {
        showWarning(kUploadFailed, kFileMissing);
        return false;
    }
    const QString sourceName = source.fileName();
    const QString sourceSuffix = source.suffix();
    auto check = [&](const QString &name) {
        QString error = validateMachineFileName(name, limits.maxBytes, limits.refuseHan);
        if (error.isEmpty() && QFileInfo(name).suffix() != sourceSuffix)
            error = tr(kKeepExtension);
        return error;
    };
    QString candidate = sourceName;
    while (!check(candidate).isEmpty()) {
        UploadRenameDialog dialog(sourceName, candidate, check, this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        candidate = dialog.newFileName();
    }
    if (!m_pMachineControl->isConnected()
        || CNCStateManager::instance().machineStatus().info.modelCode != type) {
        showWarning(kUploadFailed, kConnectionChanged);
        return false;
    }
    if (candidate == sourceName)
        return true;
    QString remoteFolder = folder;
    if (!remoteFolder.endsWith(QLatin1Char('/')))
        remoteFolder += QLatin1Char('/');
    // Only a folder under the mirror root: a remote path cannot lead the copy elsewhere.
    const QString dir = FileTransferManager::localMirrorDir(remoteFolder + candidate);
    if (dir.isEmpty()) {
        showWarning(kUploadFailed, kNoUploadFolder);
        return false;
    }
    const QString target = QDir(dir).filePath(candidate);
    if (!copyWhole(localPath, target)) {
        showWarning(kUploadFailed, kNoRenamedCopy);
        return false;
    }
    if (!m_strLoadedProgram.isEmpty()
        && QFileInfo(m_strLoadedProgram).canonicalFilePath() == source.canonicalFilePath()) {
        m_strRenamedSource = source.canonicalFilePath();
        m_strRenamedCopy = target;
        m_strLoadedProgram = target;
        CNCStateManager::instance().setJobFilePath(QByteArray());
        m_strRunUploadPath.clear();
        m_strRemoteUploadPath.clear();
    }
    if (!m_strGCodePath.isEmpty()
        && QFileInfo(m_strGCodePath).canonicalFilePath() == source.canonicalFilePath())
        m_strGCodePath = target;
    localPath = target;
    return true;
}

bool ControlWidget::uploadToMachine(const QString &localPath, const QString &folder)
{
    qCDebug(lcControl).noquote() << "## strGCodePath : " << localPath << folder
                                 << folder.toUtf8().toHex(' ');
    m_emFileOpType = kUploadOpType;
    if (!m_pMachineControl) {
        qCWarning(lcControl) << "AAAA_MachineController is NULL!";
        return false;
    }
    ConnectionManager *link = m_pMachineControl->connectionManager();
    if (!link) {
        qCWarning(lcControl) << "AAAA_FileTransferManager is NULL!";
        return false;
    }
    if (!QFileInfo::exists(localPath))
        return false;
    const QString remote = remoteUploadPath(
        localPath, folder, uploadsCompressed(localPath, CNCStateManager::instance().ftype()));
    qCDebug(lcControl).noquote() << "## uploadGCodePath : " + remote;
    FileSystemNetworkManager *files = m_pMachineControl->fileSystemManager();
    files->markUploadOperation();
    m_bTransferCanceled = false;
    if (!link->uploadFile(localPath, remote)) {
        files->clearCurrentOperation();
        showWarning(kUploadFailed, kUploadNotStarted);
        return false;
    }
    return true;
}

void ControlWidget::onTransferProgress(int current, int total, int percent)
{
    Q_UNUSED(current)
    Q_UNUSED(total)
    if (m_bTransferCanceled)
        return;
    m_pProgressDialog->setLabelText(
        tr(m_emFileOpType == kUploadOpType ? kUploadingFile : kDownloadingFile));
    m_pProgressDialog->setRange(0, 100);
    m_pProgressDialog->setValue(percent);
    m_pProgressDialog->show();
}

void ControlWidget::onProgressDialogCanceled()
{
    if (m_bTransferCanceled
        || !(m_emFileOpType == 0 || m_emFileOpType == 1 || m_emFileOpType == kUploadOpType
             || m_emFileOpType == kRunReadBackOpType || m_emFileOpType == kRunCopyOpType))
        return;
    qCDebug(lcControl) << "# m_pProgressDialog canceled!";
    if (m_emFileOpType == kRunCopyOpType) {
        // The start's copy ends at its next block and is removed; nothing is sent.
        if (!m_pRunCopyJob || !m_pRunCopyJob->isRunning())
            return;
        m_pRunCopyJob->cancel();
    } else {
        if (!m_pMachineControl || !m_pMachineControl->connectionManager())
            return;
        m_pMachineControl->connectionManager()->cancelTransfer();
    }
    m_bTransferCanceled = true;
    m_pProgressDialog->setLabelText(tr(kCanceling));
    m_pProgressDialog->setCancelButtonText(tr(kCanceling));
    for (QAbstractButton *button : m_pProgressDialog->findChildren<QAbstractButton *>())
        button->setEnabled(false);
    m_pProgressDialog->setRange(0, 0);
    m_pProgressDialog->show();
}

void ControlWidget::sltHandleCompressFinished(int totalFileBlocks)
{
    m_nTotalFileBlocks = totalFileBlocks;
}

void ControlWidget::sltHandleUpLoadFileInfo(const std::string &response)
{
    const QString text = QString::fromStdString(response);
    if (text.contains(QLatin1String("decompart ="))
        && (m_nUploadPurpose == UploadJobRun || m_nUploadPurpose == UploadStorage)) {
        qCDebug(lcControl).noquote() << "# contains the decompart -> res = " + text;
        m_pDecompressDialog->show();
        const QStringList parts = text.split(QLatin1Char('='));
        const int blocks = parts.value(1).trimmed().toInt();
        // No compression reported yet: nothing to measure against.
        const int percent =
            m_nTotalFileBlocks > 0 ? int(qint64(blocks) * 100 / m_nTotalFileBlocks) : 0;
        m_pDecompressDialog->setValue(qBound(0, percent, 100));
        qCDebug(lcControl) << "# progress = " << percent;
        if (percent == 100)
            return;
    }
    if (text.contains(QLatin1String("upload success:"))) {
        if (m_nUploadPurpose == UploadFirmware) {
            // The machine has the image; the page offers the reset that installs it.
            if (m_pFirmwarePage)
                QTimer::singleShot(0, m_pFirmwarePage, [page = m_pFirmwarePage] { page->tipForSuccess(); });
            return;
        }
        if (m_nUploadPurpose == UploadJobRun)
            emit sigFinishDepressFile(UPLOAD_SUCCESS, tr(kFinishedDecompress), true, true);
        m_pDecompressDialog->hide();
        return;
    }
    if (m_nUploadPurpose == UploadJobRun)
        CNCStateManager::instance().setJobFilePath(QByteArray());
}

void ControlWidget::reportTransferAlarm(const QString &machineText, bool connecting)
{
    const QString text = machineText.trimmed();
    if (text.isEmpty())
        notice(connecting ? kConnectAlarmUnnamed : kTransferAlarmUnnamed);
    else
        notice(connecting ? kConnectAlarm : kTransferAlarm, DisplayText::safeName(text));
    MyMessageBox::information(this, tr(kAlarmTitle), m_pNotice->text(), QMessageBox::Ok);
}

bool ControlWidget::linkLostState(ConnectionState state)
{
    return state == ConnectionState::Reconnecting || state == ConnectionState::DeviceRemoved;
}

void ControlWidget::closeProgressDialog()
{
    const int old = m_emFileOpType;
    m_emFileOpType = 7;
    m_pProgressDialog->hide();
    m_pProgressDialog->reset();
    m_pProgressDialog->setRange(0, 100);
    m_pProgressDialog->setCancelButtonText(tr(kCancel));
    for (QAbstractButton *button : m_pProgressDialog->findChildren<QAbstractButton *>())
        button->setEnabled(true);
    m_bTransferCanceled = false;
    m_emFileOpType = old;
}

void ControlWidget::sltTransferFinished(TransState transState, const QString &message,
                                        bool isUpload)
{
    const int old = m_emFileOpType;
    closeProgressDialog();
    if (!isUpload && (old == 0 || old == 1)) {
        finishDownload(transState, message, old);
        return;
    }
    const bool jobRun = m_nUploadPurpose == UploadJobRun;
    auto information = [this](const char *text) {
        notice(text);
        MyMessageBox::information(this, tr(kInformationTitle), tr(text), QMessageBox::Ok);
    };
    switch (transState) {
    case DOWNLOAD_ALARM:
        if (old == 0)
            CNCStateManager::instance().setJobFilePath(QByteArray());
        reportTransferAlarm(message);
        break;
    case UPLOAD_ALARM:
        reportTransferAlarm(message);
        break;
    case UPLOAD_CANCELED_BY_USER:
        if (jobRun)
            CNCStateManager::instance().setJobFilePath(QByteArray());
        information(kStudioCanceled);
        break;
    case UPLOAD_CANCELED_BY_MACHINE:
        if (jobRun)
            CNCStateManager::instance().setJobFilePath(QByteArray());
        information(kMachineCanceled);
        break;
    case UPLOAD_FAILED:
        // The job start's wait ends with it and tells why there. Any other upload (File Storage,
        // firmware) is told here: the notice line lives on the device control page, where a
        // File Storage user does not look.
        qCWarning(lcControl).noquote() << "Upload failed:" << message;
        notice(kUploadFailedNotice, QString(), uploadFailureText(message));
        if (!jobRun)
            MyMessageBox::warning(this, tr(kUploadFailed), m_pNotice->text(), QMessageBox::Ok);
        break;
    default:
        break;
    }
}

bool ControlWidget::startJob(bool bBuffer)
{
    CNCStateManager &status = CNCStateManager::instance();
    // A second start while the first one waits for its upload would send the program twice.
    if (m_bRunWaiting)
        return false;
    // A program this start sends is the one checked; one already on the card is read back.
    const bool sending = !m_strLoadedProgram.isEmpty() && status.jobFilePath().isEmpty();
    if (sending) {
        QString path = m_strLoadedProgram;
        if (!prepareUpload(path, QString::fromLatin1(kProgramFolder)))
            return false;
        // From here on only the copy is read: it holds what was compared with the check. It
        // goes when the start ends; an upload a lost link left running fails without it.
        QString sent;
        std::unique_ptr<RunCopyFolder> copy = takeCheckedCopy(path, sent);
        if (!copy)
            return false;
        const QString remote = QString::fromLatin1(kProgramFolder)
                               + escapeRemoteFileName(QFileInfo(path).fileName());
        m_strRunUploadPath = remote;
        m_strRemoteUploadPath = remote;
        m_nUploadPurpose = UploadJobRun;
        const bool compressed = uploadsCompressed(sent, status.ftype());

        int result = UPLOAD_FAILED;
        // Why the upload ended.
        QString failure;
        bool done = false;
        QEventLoop loop;
        auto finish = [&](TransState state, const QString &message, bool isUpload,
                          bool decompressed) {
            if (!isUpload || done || m_strRunUploadPath != remote)
                return;
            const bool ended = state == UPLOAD_CANCELED_BY_USER || state == UPLOAD_FAILED
                               || state == UPLOAD_ALARM || state == UPLOAD_CANCELED_BY_MACHINE;
            if (!ended && !(state == UPLOAD_SUCCESS && (!compressed || decompressed)))
                return;
            m_pMachineControl->fileSystemManager()->clearCurrentOperation();
            qCDebug(lcControl).noquote() << "Run upload finish, upload state: " << int(state)
                                         << ", message" << message;
            status.setJobFilePath(state == UPLOAD_SUCCESS ? remote.toUtf8() : QByteArray());
            result = state;
            failure = message;
            done = true;
            m_strRunUploadPath.clear();
            if (state != UPLOAD_SUCCESS)
                m_strRemoteUploadPath.clear();
            loop.quit();
        };
        const QMetaObject::Connection transfer = connect(
            m_pMachineControl, &MachineController::sigTransferFinished, this,
            [&](TransState state, const QString &message, bool isUpload) {
                finish(state, message, isUpload, false);
            });
        const QMetaObject::Connection decompress =
            connect(this, &ControlWidget::sigFinishDepressFile, this,
                    [&](TransState state, const QString &message, bool isUpload, bool finished) {
                        finish(state, message, isUpload, finished);
                    });
        const QMetaObject::Connection link = connect(
            m_pMachineControl, &MachineController::sigConnectionState, this,
            [&](ConnectionState state) {
                if (linkLostState(state)) {
                    finish(UPLOAD_FAILED, tr(kMachineDisconnected), true, false);
                }
            });
        // Without reconnecting a lost link only says it is gone; an upload that was sent
        // whole but not yet unpacked would otherwise wait for ever.
        const QMetaObject::Connection lost =
            connect(m_pMachineControl, &MachineController::disconnected, this,
                    [&] { finish(UPLOAD_FAILED, tr(kMachineDisconnected), true, false); });
        auto dropWait = [&] {
            disconnect(transfer);
            disconnect(decompress);
            disconnect(link);
            disconnect(lost);
        };
        if (!uploadToMachine(sent, QString::fromLatin1(kProgramFolder))) {
            m_strRunUploadPath.clear();
            m_strRemoteUploadPath.clear();
            status.setJobFilePath(QByteArray());
            dropWait();
            return false;
        }
        const QPointer<ControlWidget> self(this);
        if (!done) {
            m_bRunWaiting = true;
            loop.exec();
            if (!self)
                return false;
            m_bRunWaiting = false;
        }
        dropWait();
        if (result != UPLOAD_SUCCESS) {
            // The reason the transfer gave (a packer that would not start, a refused file), not
            // a lost link it never was.
            if (result == UPLOAD_FAILED && failure == tr(kMachineDisconnected)) {
                notice(kUploadFailedNotice, QString(), kMachineDisconnected);
            } else if (result == UPLOAD_FAILED) {
                qCWarning(lcControl).noquote() << "Upload failed:" << failure;
                notice(kUploadFailedNotice, QString(), uploadFailureText(failure));
                MyMessageBox::warning(this, tr(kUploadFailed), m_pNotice->text(), QMessageBox::Ok);
            }
            return false;
        }
    }
    if (!bBuffer)
        return true;
    const QByteArray jobPath = status.jobFilePath();
    if (jobPath.isEmpty() || !m_pMachineControl)
        return false;
    if (!sending && !storedProgramIsChecked(jobPath))
        return false;
    // Deferred so the start follows the set-up; it dies with the session, not the page.
    QPointer<MachineController> control = m_pMachineControl;
    QTimer::singleShot(100, m_pMachineControl, [control, jobPath] {
        qCDebug(lcControl).noquote() << "---file path" << jobPath;
        if (control && control->fileSystemManager())
            control->fileSystemManager()->playFile(jobPath.toStdString());
    });
    notice(kJobStarted, DisplayText::safeName(QFileInfo(m_strLoadedProgram).fileName()));
    return true;
}

void ControlWidget::stopJob()
{
    // A start still copying its program stops there, as with the copy's Cancel.
    if (m_emFileOpType == kRunCopyOpType)
        onProgressDialogCanceled();
    if (m_pMachineControl && m_pMachineControl->commandDispatcher())
        m_pMachineControl->commandDispatcher()->sendRealtimeCommand(kStopCharacter);
}

void ControlWidget::sltControlFirmwareUpdate(bool need)
{
    m_pUpdateIcon->setStyleSheet(need ? QStringLiteral("border-radius:3px;background-color:#FF4759;")
                                      : QString());
    if (need)
        emit sigControlFirmwareUpdate();
}

bool ControlWidget::sltUpdateFirmware(const QString &filePath)
{
    m_nUploadPurpose = UploadFirmware;
    return uploadToMachine(filePath, QString::fromLatin1(kProgramFolder));
}

bool ControlWidget::sltUpdateFirmwareByteArray(const QByteArray &fileData)
{
    m_nUploadPurpose = UploadFirmware;
    m_emFileOpType = kUploadOpType;
    if (!m_pMachineControl || !m_pMachineControl->connectionManager()) {
        qCWarning(lcControl) << "AAAA_MachineController is NULL!";
        return false;
    }
    FileSystemNetworkManager *files = m_pMachineControl->fileSystemManager();
    files->markUploadOperation();
    // The transfer announces the file itself; a second "upload" command ahead of it would
    // reach the machine as a stray request.
    if (!m_pMachineControl->connectionManager()->uploadData(fileData,
                                                            QString::fromLatin1(kFirmwarePath))) {
        files->clearCurrentOperation();
        showWarning(kUploadFailed, kUploadNotStarted);
        return false;
    }
    return true;
}
