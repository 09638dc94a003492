#include "DeveloperOverlay.h"

#include "MainWindowTexts.h"

#include <diagnostics/workbench/DiagnosticWorkbench.h>
#include <operations/ExportPathsWidget.h>
#include <operations/SimulationControls.h>
#include <operations/SimulationControlsWindow.h>
#include <project/ProjectManager.h>
#include <render/view/Application.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>
#include <workarea/ProgramExport.h>

#include <QCoreApplication>
#include <QPointer>
#include <QProgressDialog>

#include <cstdio>
#include <memory>
#include <utility>

namespace {

constexpr char kSimulatingSliceZ[] =
    QT_TRANSLATE_NOOP("DeveloperOverlay", "Simulating the checked toolpaths...");

// The export panel's checked toolpaths written by the window's export job, as for a file: the
// job, or null when none starts.
Job *startExportPanelProgram(std::function<void(std::string)> done)
{
    // Those the project still holds, even after the panel closed.
    const QList<Paths *> records = ExportPathsWidget::liveCheckedPaths();
    if (records.isEmpty())
        return nullptr;
    ProgramExport &exporter = DesignAreaController::instance()->programExport();
    QString error;
    const bool started = exporter.startExportJob(
        records, 0,
        [done = std::move(done)](ProgramExport::ExportAnswer answer) {
            const bool written = !answer.cancelled && answer.error.isEmpty();
            if (!answer.error.isEmpty())
                std::fprintf(stderr, "export panel program: %s\n",
                             answer.error.toLocal8Bit().constData());
            done(written ? std::move(answer.text) : std::string());
        },
        &error);
    if (!started) {
        std::fprintf(stderr, "export panel program: %s\n", error.toLocal8Bit().constData());
        return nullptr;
    }
    return exporter.exportJob();
}

// The progress dialog of "test slice z" over the page, made on first need. Not modal: the
// window answers while the run goes, as while a project is read.
QProgressDialog *sliceZProgress(const QPointer<CutterPathDesignArea> &page,
                                QPointer<QProgressDialog> &dialog)
{
    if (!dialog && page) {
        dialog = new QProgressDialog(page);
        dialog->setObjectName(QStringLiteral("sliceZProgress"));
        dialog->setWindowModality(Qt::NonModal);
        dialog->setAutoReset(false);
        // Shown by the item as its run starts, never by the dialog's own timer.
        dialog->reset();
        dialog->hide();
    }
    if (dialog) {
        dialog->setLabelText(QCoreApplication::translate("DeveloperOverlay", kSimulatingSliceZ));
        dialog->setCancelButtonText(
            QCoreApplication::translate("MainWindow", MainWindowTexts::kStop));
    }
    return dialog;
}

} // namespace

void installSimulationControlsOverlay(SimulationControls &controls)
{
    QPointer<SimulationControls> target(&controls);
    workbench::settings().showSimulationControls = [target] {
        if (target)
            target->setShowSimulationControls(true);
    };
    workbench::settings().drawSimulationControls = [target] {
        if (target)
            drawSimulationControlsWindow(*target);
    };
}

void installDeveloperOverlay(ProjectManager &project, CutterPathDesignArea &area)
{
    QPointer<CutterPathDesignArea> page(&area);
    area.onViewReady = [page, &project](Application &app) {
        workbench::installDiagnosticWorkbench(app, project);
        workbench::settings().gcodeHeader = [] {
            return DesignAreaController::instance()->programExport().writeGcodeHeader({});
        };
        workbench::settings().exportPanelProgram = [](std::function<void(std::string)> done) {
            return startExportPanelProgram(std::move(done));
        };
        workbench::settings().sliceZProgress =
            [page, dialog = std::make_shared<QPointer<QProgressDialog>>()] {
                return sliceZProgress(page, *dialog);
            };
        if (SimulationControls *controls = page ? page->simulationControls() : nullptr)
            installSimulationControlsOverlay(*controls);
    };
}
