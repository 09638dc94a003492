// Fabrication files into a board project through the import driver, with the question the
// user is asked when a file of the same name is in the board already.

#include "PCBWorkflowController.h"

#include "DesignAreaController.h"
#include "PcbImportDriver.h"
#include "internal/Log.h"

#include <pcb/PcbFileClassification.h>
#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>
#include <widgets/MyMessageBox.h>

#include <QFileInfo>
#include <QPushButton>
#include <QSet>
#include <QUrl>

namespace {

const char *const kDupImportTitle = QT_TRANSLATE_NOOP("PCBWorkflowController", "PCB import");
const char *const kDupDifferentContent =
    QT_TRANSLATE_NOOP("PCBWorkflowController",
                      "A file with the same name but different contents is already imported.");
const char *const kDupUnverified = QT_TRANSLATE_NOOP(
    "PCBWorkflowController",
    "A file with the same name is already imported. Its contents could not be verified.");
const char *const kDupExisting = QT_TRANSLATE_NOOP("PCBWorkflowController", "Existing file");
const char *const kDupIncoming = QT_TRANSLATE_NOOP("PCBWorkflowController", "Incoming file");
const char *const kDupKeepBoth = QT_TRANSLATE_NOOP("PCBWorkflowController", "Keep both");
const char *const kDupSkipNew = QT_TRANSLATE_NOOP("PCBWorkflowController", "Skip new file");

} // namespace

QString PCBWorkflowController::displayPathForSourceKey(const QString &key)
{
    const int bang = key.indexOf(QStringLiteral("!/"));
    if (key.startsWith(QLatin1String("zip:")) && bang > 4) {
        const QUrl archive(key.mid(4, bang - 4));
        if (archive.isValid() && archive.isLocalFile())
            return archive.toLocalFile() + QStringLiteral("!/") +
                   QUrl::fromPercentEncoding(key.mid(bang + 2).toUtf8());
    }
    return key;
}

bool PCBWorkflowController::askKeepDuplicate(const QString &existingPath,
                                             const QString &incomingPath, int match)
{
    if (confirmKeepDuplicate)
        return confirmKeepDuplicate(existingPath, incomingPath, match);
    MyMessageBox box(MyMessageBox::Warning, tr(kDupImportTitle),
                     match == 1 ? tr(kDupDifferentContent) : tr(kDupUnverified), 0, m_host,
                     Qt::WindowFlags(0x103));
    box.setTextFormat(Qt::RichText);
    box.setInformativeText(
        QStringLiteral("<p align='left'><b>%1</b><br>%2</p><p align='left'><b>%3</b><br>%4</p>")
            .arg(tr(kDupExisting).toHtmlEscaped(),
                 displayPathForSourceKey(existingPath).toHtmlEscaped(),
                 tr(kDupIncoming).toHtmlEscaped(),
                 displayPathForSourceKey(incomingPath).toHtmlEscaped()));
    QPushButton *keep = box.addTextButton(tr(kDupKeepBoth), MyMessageBox::AcceptRole);
    QPushButton *skip = box.addTextButton(tr(kDupSkipNew), MyMessageBox::RejectRole);
    skip->setDefault(true);
    box.setEscapeButton(skip);
    box.exec();
    return box.clickedButton() == keep;
}

bool PCBWorkflowController::importFiles(const QStringList &files)
{
    m_importMessages.clear();
    m_importedFiles.clear();
    ProjectData &project = ProjectManager::instance()->projectData();
    QSet<QString> before;
    for (const PcbSource &source : project.pcbProject.sources)
        before.insert(source.sourceId);
    const bool changed =
        importPcbFiles(m_designArea, files, &m_importMessages,
                       [this](const QString &existing, const QString &incoming, int match) {
                           return askKeepDuplicate(existing, incoming, match);
                       });
    // A given path counts as imported when one of the new sources came from it.
    for (const QString &file : files) {
        const QString key = normalizedFilePath(file);
        const QString archive =
            QStringLiteral("zip:") +
            QString::fromLatin1(QUrl::fromLocalFile(key).toEncoded(QUrl::FullyEncoded));
        for (const PcbSource &source : project.pcbProject.sources) {
            if (before.contains(source.sourceId) || source.objectReference.meshUuids.isEmpty())
                continue;
            if (source.originalFilePath == key ||
                source.originalFilePath.startsWith(archive + QStringLiteral("!/"))) {
                m_importedFiles << file;
                break;
            }
        }
    }
    qCDebug(lcWorkarea).noquote() << "PCB import:" << files.size() << "paths,"
                                  << project.pcbProject.sources.size() << "sources";
    refreshCurrentPage();
    if (changed) {
        emit sigPCBDataChanged();
        emit sigViewUpdateRequested();
    }
    return changed;
}
