/*
 * Puts the file storage, parameter and diagnosis pages into the control stack and wires them to
 * the machine controller. Requests travel from the storage page through lambdas to the file system
 * manager, and the replies come back to the slots here, which report the result and list the
 * folder again. A delete reply does not say which button caused it, so the button is remembered
 * when the request goes out. The create methods need the stack, its placeholders and the
 * controller to exist beforehand.
 */
#include "ControlWidget.h"
#include "internal/Log.h"

#include <machine/FileSystemNetworkManager.h>
#include <machine/TransState.h>
#include <machine/session/MachineController.h>
#include <maintenance/ControlFileStorage.h>
#include <maintenance/ControlParameterSettings.h>
#include <maintenance/ControlEquipmentDiagnosis.h>
#include <machine/ConnectionType.h>
#include <machine/CNCStateManager.h>
#include <widgets/MyMessageBox.h>

#include <QStackedWidget>
#include <QStringList>

namespace {

// QT_TRANSLATE_NOOP only marks these texts for the translation tools; the lookup happens in tr()
// at the point of use.
const char kStorageTips[] = QT_TRANSLATE_NOOP("ControlWidget", "tips");
const char kMkdirDone[] = QT_TRANSLATE_NOOP("ControlWidget", "Directory created successfully!");
const char kMkdirFailed[] = QT_TRANSLATE_NOOP("ControlWidget", "Could not create directory!");
const char kRenameDone[] = QT_TRANSLATE_NOOP("ControlWidget", "Rename successful!");
const char kRenameFailed[] = QT_TRANSLATE_NOOP("ControlWidget", "Rename failed!");
const char kDeleteDone[] = QT_TRANSLATE_NOOP("ControlWidget", "Successfully deleted!");
const char kDeleteFailed[] = QT_TRANSLATE_NOOP(
    "ControlWidget", "Deletion failed: the directory contains files or subdirectories!");

} // namespace

// Reports the outcome and then lists the folder again, after a failure too, so the page shows what
// the machine really holds.
void ControlWidget::sltHandleMkDirInfo(bool success, const std::string &)
{
    if (!m_pFileStorage)
        return;
    MyMessageBox::information(this, tr(kStorageTips),
                              success ? tr(kMkdirDone)
                                      : tr(kMkdirFailed),
                              QMessageBox::Ok);
    m_pFileStorage->showVideoFiles();
}

void ControlWidget::sltHandleReNameInfo(bool success, const std::string &)
{
    if (!m_pFileStorage)
        return;
    MyMessageBox::information(this, tr(kStorageTips), success ? tr(kRenameDone) : tr(kRenameFailed),
                              QMessageBox::Ok);
    m_pFileStorage->showVideoFiles();
}

// Answers one delete reply according to the button that asked for it. A single deletion ends with
// a box; a multiple one records failures silently and goes on to the next file. Replies for
// another button are ignored.
void ControlWidget::sltHandleDeleteInfo(bool success, const std::string &response)
{
    if (!m_pFileStorage)
        return;
    if (m_nStorageButton == ControlFileStorage::Delete) {
        m_pFileStorage->showVideoFiles();
        MyMessageBox::information(
            this, tr(kStorageTips),
            success ? tr(kDeleteDone)
                    : tr(kDeleteFailed),
            QMessageBox::Ok);
        return;
    }
    if (m_nStorageButton != ControlFileStorage::DeleteMultiple)
        return;
    if (!success) {
        const QStringList words = QString::fromStdString(response).split(QLatin1Char(' '));
        qCDebug(lcControl).noquote() << "# failed = " << QString::fromStdString(response);
        // The fourth word of the reply is stored as the failed item: "a b c d" gives "d". With
        // fewer words value(3) yields an empty string instead of reading past the end.
        m_pFileStorage->addDeleteFailure(words.value(3).trimmed());
    }
    qCDebug(lcControl) << "delete items : ";
    // Runs after a failure as well, so one file that cannot be deleted does not stop the rest. The
    // next request waits for this reply, which keeps one deletion under way at a time.
    m_pFileStorage->deleteNextSelected();
}

// Replaces the placeholder by the real page at the same stack index, then connects the page's
// requests and the controller's replies.
void ControlWidget::createFileStoragePage()
{
    // Created without a parent; insertWidget() below hands it to the stack, which then owns it.
    auto *page = new ControlFileStorage;
    // The navigation column keeps its width; the page's rows give way instead.
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QWidget *placeholder = m_pPages[PageFileStorage];
    page->setObjectName(placeholder->objectName());
    // The placeholder leaves before the page enters, so the indexes of the other pages stay as
    // they were and still match the Page constants.
    m_pStack->removeWidget(placeholder);
    m_pStack->insertWidget(PageFileStorage, page);
    placeholder->deleteLater();
    m_pPages[PageFileStorage] = page;
    m_pFileStorage = page;
    page->setMachineController(m_pMachineControl);

    MachineController *control = m_pMachineControl;
    // The file system manager is fetched at each request rather than kept, because it may be null;
    // the request is then dropped.
    connect(page, &ControlFileStorage::requestCmdLsGCodes, this, [control](const std::string &path) {
        if (FileSystemNetworkManager *fs = control->fileSystemManager())
            fs->listDirectory(path, false);
    });
    connect(control, &MachineController::sigResponseGCodes, page, &ControlFileStorage::refreshListing);
    connect(page, &ControlFileStorage::requestCmdDelGCodes, this,
            [this, control](ControlFileStorage::ButtonType btn, const std::string &path) {
                // Stored before the request is sent, since sltHandleDeleteInfo() chooses its
                // branch by it.
                m_nStorageButton = btn;
                if (FileSystemNetworkManager *fs = control->fileSystemManager())
                    fs->deleteFile(path);
            });
    connect(page, &ControlFileStorage::requestCmdNewFolder, this, [control](const std::string &path) {
        if (FileSystemNetworkManager *fs = control->fileSystemManager())
            fs->createDirectory(path);
    });
    connect(page, &ControlFileStorage::requestCmdMoveFileGCodes, this,
            [control](const std::string &from, const std::string &to) {
                if (FileSystemNetworkManager *fs = control->fileSystemManager())
                    fs->moveFile(from, to);
            });
    connect(page, &ControlFileStorage::requestCmdDownLoadFileGCodes, this,
            [this](ControlFileStorage::ButtonType btn, const std::string &path) {
                sltHandleDownloadRequest(int(btn), path);
            });
    connect(page, &ControlFileStorage::requestUpload, this,
            [this](ControlFileStorage::ButtonType, const QStringList &files, const QString &folder) {
                // Each path is a copy, so a change made to it while preparing does not touch the
                // list. The first file that cannot be prepared or uploaded ends the batch, and the
                // files after it are not tried.
                for (QString path : files) {
                    if (!prepareUpload(path, folder) || !uploadToMachine(path, folder))
                        break;
                }
            });
    connect(control, &MachineController::sigResponseGCodesDeleteFile, this,
            &ControlWidget::sltHandleDeleteInfo);
    connect(control, &MachineController::sigResponseGCodesMkdir, this,
            &ControlWidget::sltHandleMkDirInfo);
    connect(control, &MachineController::sigResponseGCodesReNameInfo, this,
            &ControlWidget::sltHandleReNameInfo);
    // Listed when shown: a listing asked while the page is hidden only keeps the link busy.
    connect(control, &MachineController::initSequenceFinished, page, [this, page](bool success) {
        if (!success)
            return;
        // Called after each successful initialisation, whichever page is open; the video listing
        // below is asked for only if this page is in front.
        page->showGcodeFiles();
        if (currentPage() == PageFileStorage)
            page->showVideoFiles();
    });
    connect(control, &MachineController::sigConnectionState, page, [page, control] {
        // The signal's state is not used. The controller is asked instead, so the various states
        // without a link are treated alike.
        if (!control->isConnected())
            page->showGcodeFiles();
    });
    connect(control, &MachineController::sigTransferFinished, page,
            [this, page](TransState state, const QString &, bool isUpload) {
                // Downloads and failed uploads leave the folder as it was, so only a successful
                // upload leads to a new listing.
                if (isUpload && state == UPLOAD_SUCCESS && currentPage() == PageFileStorage)
                    page->showVideoFiles();
            });
    // The page is the context object here, so the connection ends when the page is destroyed and
    // the captured pointer is not used after that.
    connect(m_pStack, &QStackedWidget::currentChanged, page, [page](int index) {
        if (index != PageFileStorage)
            return;
        page->refreshCurrentFolder();
        page->clearSearch();
    });
}

// Swaps in the parameter page in the same way as the storage page.
void ControlWidget::createParameterPage()
{
    auto *page = new ControlParameterSettings;
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QWidget *placeholder = m_pPages[PageParameterSettings];
    page->setObjectName(placeholder->objectName());
    m_pStack->removeWidget(placeholder);
    m_pStack->insertWidget(PageParameterSettings, page);
    placeholder->deleteLater();
    m_pPages[PageParameterSettings] = page;
    m_pParameterPage = page;
    page->setMachineController(m_pMachineControl);
    // The configuration can arrive after the page was built, so its values are read again at each
    // load.
    connect(&CNCStateManager::instance(), &CNCStateManager::sigConfigLoaded, page,
            &ControlParameterSettings::reloadValues);
}

// Swaps in the diagnosis page. Its content depends on the model, so it is built when the
// controller announces one, not here.
void ControlWidget::createDiagnosisPage()
{
    auto *page = new ControlEquipmentDiagnosis;
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QWidget *placeholder = m_pPages[PageEquipmentDiagnosis];
    page->setObjectName(placeholder->objectName());
    m_pStack->removeWidget(placeholder);
    m_pStack->insertWidget(PageEquipmentDiagnosis, page);
    placeholder->deleteLater();
    m_pPages[PageEquipmentDiagnosis] = page;
    m_pDiagnosisPage = page;
    page->setMachineController(m_pMachineControl);
    MachineController *control = m_pMachineControl;
    connect(control, &MachineController::sigUpdateUI, page,
            [page](ConnectionType, int modelCode) { page->buildForModel(modelCode); });
    connect(control, &MachineController::sigDiagnosePacketReceived, page,
            [this, page](const QByteArray &report) {
                // Reports that arrive while another page is in front are dropped, not queued; the
                // page is brought up to date by the next one after it is shown.
                if (currentPage() == PageEquipmentDiagnosis)
                    page->updateDiagnoseState(QString::fromUtf8(report));
            });
}
