// Writing the operations' program to a G-code file the user names, or into the send folder for
// the machine page.
#include "CutterPathDesignArea.h"

#include "DesignAreaController.h"
#include "internal/Log.h"

#include <platform/DialogFolders.h>
#include <platform/AppDataPaths.h>
#include <project/DesignItem.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <sections/SectionModals.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

namespace {

const char *const kPreviousExportKey = "Project/previousExport";
const char *const kSendFolder = "GCodes";
const char *const kSaveCaption = QT_TRANSLATE_NOOP("CutterPathDesignArea", "save path File");
const char *const kGcodeFilter = QT_TRANSLATE_NOOP("CutterPathDesignArea", "gcode File(*.nc)");
const char *const kWriteFailed =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "The G-code file could not be written: %1");
const char *const kTips = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Tips");
// A part of a file name longer than this is cut: names come from project files.
constexpr int kNamePartLimit = 80;

// One part of a file name: no folder separators, control or reserved characters, no leading
// dots, bounded in length.
QString fileNamePart(const QString &text)
{
    QString part;
    part.reserve(text.size());
    for (const QChar c : text) {
        const bool reserved = c == QLatin1Char('/') || c == QLatin1Char('\\') ||
                              c == QLatin1Char(':') || c == QLatin1Char('*') ||
                              c == QLatin1Char('?') || c == QLatin1Char('"') ||
                              c == QLatin1Char('<') || c == QLatin1Char('>') ||
                              c == QLatin1Char('|');
        part += reserved || c.category() == QChar::Other_Control ? QLatin1Char('_') : c;
    }
    int dots = 0;
    while (dots < part.size() && part.at(dots) == QLatin1Char('.'))
        ++dots;
    part.remove(0, dots);
    return part.left(kNamePartLimit).trimmed();
}

} // namespace

QString CutterPathDesignArea::defaultProgramName(const QString &projectName,
                                                 const QString &itemName, bool fourAxis,
                                                 const QTime &time)
{
    QString project = fileNamePart(projectName);
    if (project.isEmpty())
        project = QStringLiteral("project");
    const QString middle = fourAxis ? QStringLiteral("MULT") : fileNamePart(itemName);
    return project + QLatin1Char('_') + middle + QLatin1Char('_') +
           time.toString(QStringLiteral("HHmmss")) + QStringLiteral(".nc");
}

QString CutterPathDesignArea::currentProgramName() const
{
    ProjectManager *manager = ProjectManager::instance();
    const DesignItem *item = manager->currentDesignItem();
    const ProjectData &project = manager->projectData();
    return defaultProgramName(project.strProjectName, item ? item->getName() : QString(),
                              project.b4DType, programClock ? programClock() : QTime::currentTime());
}

QString CutterPathDesignArea::sendFolder()
{
    return AppDataPaths::path(QLatin1String(kSendFolder));
}

bool CutterPathDesignArea::writeProgram(const QList<Paths *> &records, const QString &path)
{
    QString error;
    if (DesignAreaController::instance()->exportGcodeToFile(records, path, &error))
        return true;
    warnProgramNotWritten(error);
    return false;
}

void CutterPathDesignArea::warnProgramNotWritten(const QString &reason)
{
    const QString text = tr(kWriteFailed).arg(reason);
    if (showWarning)
        showWarning(tr(kTips), text);
    else
        SectionModals::warn(this, tr(kTips), text);
}

void CutterPathDesignArea::sltExportToolPaths(const QList<Paths *> &lstPathInfo)
{
    if (lstPathInfo.isEmpty() || !ProjectManager::instance()->currentDesignItem())
        return;
    QSettings config(AppDataPaths::configIni(), QSettings::IniFormat);
    config.setIniCodec("UTF-8");
    const QString folder = config.value(QLatin1String(kPreviousExportKey)).toString();
    const QString proposed = DialogFolders::startFile(folder, currentProgramName());
    const QString path =
        chooseExportFile
            ? chooseExportFile(this, tr(kSaveCaption), proposed, tr(kGcodeFilter))
            : QFileDialog::getSaveFileName(this, tr(kSaveCaption), proposed, tr(kGcodeFilter));
    if (path.isEmpty())
        return;
    const bool written = writeProgram(lstPathInfo, path);
    config.setValue(QLatin1String(kPreviousExportKey),
                    QFileInfo(path).absolutePath() + QLatin1Char('/'));
    if (written)
        emit sigProgramExported(path);
}

void CutterPathDesignArea::sltSendToMachine(const QList<Paths *> &lstPathInfo)
{
    if (!ProjectManager::instance()->currentDesignItem())
        return;
    const QString folder = QDir::cleanPath(sendFolder());
    // A fresh profile has no send folder yet.
    if (!QDir().mkpath(folder)) {
        warnProgramNotWritten(folder);
        return;
    }
    const QString path = QDir::cleanPath(folder + QLatin1Char('/') + currentProgramName());
    if (QFileInfo(path).absolutePath() != QFileInfo(folder).absoluteFilePath()) {
        qCWarning(lcWorkarea).noquote() << "Refusing a send file outside" << folder << ":" << path;
        return;
    }
    // The machine page gets only a file that was written.
    if (writeProgram(lstPathInfo, path))
        emit sigSendToMachine(path);
}
