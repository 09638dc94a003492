// Writing the operations' program to a G-code file the user names, or into the send folder for
// the machine page.
#include "CutterPathDesignArea.h"

#include "DesignAreaController.h"
#include "internal/Log.h"
#include "internal/Texts.h"

#include <platform/DialogFolders.h>
#include <platform/Job.h>
#include <platform/AppDataPaths.h>
#include <project/DesignItem.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <render/view/MainWidget.h>
#include <sections/SectionModals.h>
#include <widgets/HeldProgressDialog.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>

#include <memory>

namespace {

const char *const kPreviousExportKey = "Project/previousExport";
const char *const kSendFolder = "GCodes";
const char *const kSaveCaption = QT_TRANSLATE_NOOP("CutterPathDesignArea", "save path File");
const char *const kGcodeFilter = QT_TRANSLATE_NOOP("CutterPathDesignArea", "gcode File(*.nc)");
const char *const kWriteFailed =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "The G-code file could not be written: %1");
const char *const kTips = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Tips");
const char *const kExporting =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "Writing the G-code program...");
constexpr int kExportSteps = 1000;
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
    ProjectManager *manager = &m_project;
    const DesignItem *item = manager->currentDesignItem();
    const ProjectData &project = manager->projectData();
    return defaultProgramName(project.strProjectName, item ? item->getName() : QString(),
                              project.b4DType, programClock ? programClock() : QTime::currentTime());
}

QString CutterPathDesignArea::sendFolder()
{
    return AppDataPaths::path(QLatin1String(kSendFolder));
}

void CutterPathDesignArea::writeProgram(const QList<Paths *> &records, const QString &path,
                                        std::function<void(bool written)> done)
{
    if (path.isEmpty()) {
        warnProgramNotWritten(QStringLiteral("no file name was given"));
        done(false);
        return;
    }
    // The program is made and written on the export job, the window answering meanwhile: a
    // board's takes long. The dialog shows how far it is; its Stop reaches the job
    // (progressDialog).
    HeldProgressDialog *dialog = progressDialog();
    dialog->reset();
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setLabelText(tr(kExporting));
    dialog->setCancelButtonText(tr(workarea::texts::kStop));
    dialog->setRange(0, kExportSteps);
    dialog->setValue(0);
    const bool waits = DesignAreaController::instance()->programExport().afterStoppedExportJob(
        this, [this, records, path, done = std::move(done)] {
            startProgramExport(records, path, done);
        });
    // A stopped export (a preview's left meanwhile) is still ending, and this one starts after
    // it: shown meanwhile, and its Stop keeps this one from starting.
    if (waits)
        dialog->present();
}

void CutterPathDesignArea::startProgramExport(const QList<Paths *> &records, const QString &path,
                                              const std::function<void(bool written)> &done)
{
    HeldProgressDialog *dialog = progressDialog();
    // A Stop taken while a stopped export was ending: this one never starts.
    if (dialog->wasCanceled()) {
        endProgramExport();
        qCInfo(lcWorkarea).noquote() << "G-code export stopped:" << path;
        done(false);
        return;
    }
    ProgramExport &exporter = DesignAreaController::instance()->programExport();
    const QPointer<CutterPathDesignArea> self(this);
    auto progress = std::make_shared<QMetaObject::Connection>();
    QString error;
    const bool started = exporter.startExportJob(
        records, 0,
        [self, path, done, progress](ProgramExport::ExportAnswer answer) {
            QObject::disconnect(*progress);
            // A page gone meanwhile has no one to tell; the file is placed all the same.
            if (!self)
                return;
            self->endProgramExport();
            if (answer.cancelled) {
                qCInfo(lcWorkarea).noquote() << "G-code export stopped:" << path;
                done(false);
                return;
            }
            if (!answer.error.isEmpty()) {
                self->warnProgramNotWritten(answer.error);
                done(false);
                return;
            }
            done(true);
        },
        &error, path);
    if (!started) {
        endProgramExport();
        warnProgramNotWritten(error);
        done(false);
        return;
    }
    *progress = connect(exporter.exportJob(), &Job::progressed, this,
                        [dialog](double fraction, const QString &) {
                            dialog->setValue(static_cast<int>(fraction * kExportSteps));
                        });
    // Once the job runs, so a Stop given as it shows reaches it; a stopped export's end hid it.
    dialog->present();
}

void CutterPathDesignArea::endProgramExport()
{
    // hide, not close: closing a progress dialog emits its cancel.
    progressDialog()->hide();
    if (m_view)
        m_view->setFocus();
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
    if (lstPathInfo.isEmpty() || !m_project.currentDesignItem())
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
    config.setValue(QLatin1String(kPreviousExportKey),
                    QFileInfo(path).absolutePath() + QLatin1Char('/'));
    writeProgram(lstPathInfo, path, [this, path](bool written) {
        if (written)
            emit sigProgramExported(path);
    });
}

void CutterPathDesignArea::sltSendToMachine(const QList<Paths *> &lstPathInfo)
{
    if (!m_project.currentDesignItem())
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
    writeProgram(lstPathInfo, path, [this, path](bool written) {
        if (written)
            emit sigSendToMachine(path);
    });
}
