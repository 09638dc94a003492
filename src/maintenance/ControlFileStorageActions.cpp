// What the file storage page does with the machine's files: select, preview, rename,
// download and delete them, make a folder and upload a file.

#include "ControlFileStorage.h"

#include "internal/FileStorageParts.h"

#include "FileSystemModel.h"
#include "ImagePreviewDlg.h"

#include <machine/FileSystemNetworkManager.h>
#include <platform/DialogFolders.h>
#include <platform/AppDataPaths.h>
#include <widgets/MyMessageBox.h>

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QSettings>

namespace {

using FileStorageParts::withoutTrailingSlash;

} // namespace

// Shows the question through the injected callback when one is set, otherwise in a real message
// box. No is the default button and only Yes returns true, so the callers that delete do nothing
// on any other answer.
bool ControlFileStorage::ask(const QString &title, const QString &text)
{
    if (m_modals.question)
        return m_modals.question(this, title, text);
    return MyMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::No) == QMessageBox::Yes;
}

void ControlFileStorage::inform(const QString &title, const QString &text)
{
    if (m_modals.inform)
        m_modals.inform(this, title, text);
    else
        MyMessageBox::information(this, title, text, QMessageBox::Ok);
}

// Shared by Select and Download, which differ only in the code passed as why. An entry with an
// empty path and a folder are both dropped silently. The path goes out exactly as the item holds
// it, already in the machine's form, so it must not be escaped again here.
void ControlFileStorage::requestFileDownload(const QModelIndex &index, ButtonType why)
{
    const FileItem item = m_pModel->itemAt(index);
    if (item.path.isEmpty() || item.type == Directory)
        return;
    emit requestCmdDownLoadFileGCodes(why, item.path.toStdString());
}

void ControlFileStorage::onSelectButtonClicked(const QModelIndex &index)
{
    requestFileDownload(index, Select);
}

void ControlFileStorage::onPreviewButtonClicked(const QModelIndex &index)
{
    const FileItem item = m_pModel->itemAt(index);
    if (item.type == Video) {
        // The player has no parent and deletes itself on close, which resets the QPointer, so the
        // next preview builds a new one. While it stays open it is reused, and connecting only on
        // creation keeps one request from reaching it several times.
        if (!m_pTimelapsePreview) {
            m_pTimelapsePreview = new TimelapsePreviewDlg;
            m_pTimelapsePreview->setAttribute(Qt::WA_DeleteOnClose);
            connect(this, &ControlFileStorage::sigPreviewVideoRequested, m_pTimelapsePreview,
                    &TimelapsePreviewDlg::handlePreviewVideoPath);
        }
        m_pTimelapsePreview->setWindowTitle(item.name);
        m_pTimelapsePreview->adjustSize();
        // The controller is handed over before the path is emitted, because the connected slot
        // runs during the emit and would otherwise start without it.
        m_pTimelapsePreview->setMachineController(m_pMachineControl);
        emit sigPreviewVideoRequested(item.path);
        m_pTimelapsePreview->show();
        m_pTimelapsePreview->raise();
        m_pTimelapsePreview->activateWindow();
        return;
    }
    if (item.type != Image)
        return;
    if (!m_pImagePreview) {
        m_pImagePreview = new ImagePreviewDlg(this);
        m_pImagePreview->setAttribute(Qt::WA_DeleteOnClose);
        // The image window is not shown here but when it reports that an image is displayed, so
        // the connection has to exist before loadRemoteImage is called. The lambda holds a
        // QPointer copy and uses the dialog as context, so it cannot run after the dialog is gone.
        connect(m_pImagePreview, &ImagePreviewDlg::imageShown, m_pImagePreview,
                [dlg = m_pImagePreview] {
                    dlg->show();
                    dlg->raise();
                    dlg->activateWindow();
                });
    }
    m_pImagePreview->setMachineController(m_pMachineControl);
    m_pImagePreview->setWindowTitle(item.name);
    m_pImagePreview->loadRemoteImage(item.path);
}

// Asks for a new name, starting from the readable one, and sends the change as a move within the
// same folder. Cancelling, an empty answer or an unchanged name sends nothing. Files and folders
// share the same name check.
void ControlFileStorage::onRenameButtonClicked(const QModelIndex &index)
{
    const FileItem item = m_pModel->itemAt(index);
    if (item.path.isEmpty() || !browsingAllowed())
        return;
    QString name = item.name;
    const bool accepted =
        m_modals.askText ? m_modals.askText(this, tr("Rename"), tr("New name:"), name) : [&] {
            bool ok = false;
            name = QInputDialog::getText(this, tr("Rename"), tr("New name:"), QLineEdit::Normal,
                                         name, &ok);
            return ok;
        }();
    if (!accepted || name.isEmpty())
        return;
    // The new name stays a name in the same folder.
    if (!isAcceptableFolderName(name)) {
        inform(tr("Tips"), tr("A name cannot be empty, \".\" or \"..\", or hold \"/\"."));
        return;
    }
    // A folder's path ends in "/", which has to go before the parent is cut out. For
    // "/sd/gcodes/old/" the source becomes "/sd/gcodes/old" and the folder "/sd/gcodes/", so the
    // name "new" gives "/sd/gcodes/new".
    const QString source = withoutTrailingSlash(item.path);
    const QString folder = source.left(source.lastIndexOf(QLatin1Char('/')) + 1);
    const QString destination = folder + escapeMachineName(name);
    // Both sides are in the machine's escaped form here, so they can be compared directly.
    if (destination == source)
        return;
    emit requestCmdMoveFileGCodes(source.toStdString(), destination.toStdString());
}

void ControlFileStorage::onDownloadButtonClicked(const QModelIndex &index)
{
    requestFileDownload(index, Download);
}

void ControlFileStorage::onDeleteButtonClicked(const QModelIndex &index)
{
    const FileItem item = m_pModel->itemAt(index);
    if (item.path.isEmpty())
        return;
    const QString text =
        item.type == Directory
            ? tr("Are you sure you want to delete the folder \"%1\" ?").arg(item.name)
            : tr("Are you sure you want to delete the file \"%1\" ?").arg(item.name);
    if (!ask(tr("Confirm Deletion"), text))
        return;
    // The row leaves the table at once, without waiting for the machine's answer. The item was
    // copied beforehand, so its path is still usable after the index has gone stale.
    m_pModel->removeItemAt(index.row());
    qCDebug(lcStorage).noquote() << "Deleted:" << item.path;
    emit requestCmdDelGCodes(Delete, withoutTrailingSlash(item.path).toStdString());
}

void ControlFileStorage::on_btnBrdrDelete_clicked()
{
    // A single checked entry takes the same route as its own delete button, with a question that
    // names it and the Delete code instead of DeleteMultiple.
    if (m_selectedItems.size() == 1) {
        onDeleteButtonClicked(m_pModel->indexOfItem(m_selectedItems.first()));
        return;
    }
    if (m_selectedItems.isEmpty() || m_deleteTotal > 0)
        return;
    if (!ask(tr("Confirm Deletion"), tr("Are you sure you want to delete the selected %1 item(s)?")
                                         .arg(m_selectedItems.size())))
        return;
    // The total keeps the size of the batch while m_selectedItems shrinks. A value above zero
    // marks the batch as running, so it must be set before the first request goes out.
    m_deleteTotal = m_selectedItems.size();
    deleteNextSelected();
}

void ControlFileStorage::addDeleteFailure(const QString &name)
{
    // A failure outside a batch is ignored, so it cannot turn up in the report of a later one.
    if (m_deleteTotal > 0)
        m_deleteFailures.append(name);
}

// Sends one delete request per call, taking entries from the end of the selection, and relies on
// being called again after each answer. With three entries, the first three calls send requests
// and the fourth finds the list empty and reports the result.
void ControlFileStorage::deleteNextSelected()
{
    // A late answer after the batch ended deletes nothing.
    if (m_deleteTotal <= 0)
        return;
    if (!m_selectedItems.isEmpty()) {
        const FileItem item = m_selectedItems.takeLast();
        emit requestCmdDelGCodes(DeleteMultiple, withoutTrailingSlash(item.path).toStdString());
        return;
    }
    QString text = tr("Deletion completed!");
    if (!m_deleteFailures.isEmpty()) {
        text = tr("The following directories or files failed to be deleted!") + QChar(0x200C);
        for (const QString &name : m_deleteFailures)
            text += QLatin1Char('\n') + name;
    }
    // The batch is closed before the message appears, because a modal box keeps processing events
    // and an answer arriving meanwhile must find no batch running. The report text is already
    // built by then.
    m_deleteFailures.clear();
    m_deleteTotal = 0;
    inform(tr("Tips"), text);
    showVideoFiles();
    onHeaderClicked(false);
}

void ControlFileStorage::on_btnBrdrNewFolder_clicked()
{
    if (!browsingAllowed() || !tableShown())
        return;
    QString name = QStringLiteral("NewFolderName");
    const bool accepted =
        m_modals.askText
            ? m_modals.askText(this, tr("New Folder"), tr("Enter folder name:"), name)
            : [&] {
                  bool ok = false;
                  name = QInputDialog::getText(this, tr("New Folder"), tr("Enter folder name:"),
                                               QLineEdit::Normal, name, &ok);
                  return ok;
              }();
    if (!accepted || name.isEmpty())
        return;
    if (!isAcceptableFolderName(name)) {
        inform(tr("Tips"), tr("A folder name cannot be empty, \".\" or \"..\", or hold \"/\"."));
        return;
    }
    // The current path has to end in "/", since the name is appended directly: "/sd/gcodes/" and
    // "parts" give "/sd/gcodes/parts". Only the new name is escaped, as the path is already in the
    // machine's form.
    const QString path = m_currentPath + escapeMachineName(name);
    qCDebug(lcStorage).noquote() << "# new folder cmd : " << path;
    emit requestCmdNewFolder(path.toStdString());
}

void ControlFileStorage::on_pushButton_Upload_clicked()
{
    if (!browsingAllowed() || !tableShown())
        return;
    QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
    const QString start = DialogFolders::startPath(
        settings.value(QStringLiteral("Project/previousExport")).toString());
    const QString file =
        m_modals.openFile
            ? m_modals.openFile(this, tr("Select File"), start)
            : QFileDialog::getOpenFileName(this, tr("Select File"), start, tr("All files (*.*)"));
    if (file.isEmpty())
        return;
    // The file dialog returns one file, wrapped in a list to fit the signal. The target is the
    // folder current once the dialog has closed.
    emit requestUpload(Upload, QStringList{file}, m_currentPath);
}
