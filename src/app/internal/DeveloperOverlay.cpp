#include "DeveloperOverlay.h"

#include <diagnostics/workbench/DiagnosticWorkbench.h>
#include <operations/ExportPathsWidget.h>
#include <operations/SimulationControls.h>
#include <operations/SimulationControlsWindow.h>
#include <project/DesignItem.h>
#include <project/ProjectManager.h>
#include <render/view/Application.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>
#include <workarea/ProgramExport.h>

#include <QPointer>

#include <cstdio>
#include <utility>

namespace {

// The export panel's checked toolpaths written by the window's export job, as for a file.
bool startExportPanelProgram(ProjectManager &project, std::function<void(std::string)> done)
{
    // The panel keeps what it last checked: only records the project still holds.
    QList<Paths *> records;
    for (Paths *record : ExportPathsWidget::liveCheckedPaths())
        for (const auto &item : project.projectData().designItems)
            if (item.second && item.second->getPathList().contains(record)) {
                records.append(record);
                break;
            }
    if (records.isEmpty())
        return false;
    QString error;
    const bool started = DesignAreaController::instance()->programExport().startExportJob(
        records, 0,
        [done = std::move(done)](ProgramExport::ExportAnswer answer) {
            const bool written = !answer.cancelled && answer.error.isEmpty();
            if (!answer.error.isEmpty())
                std::fprintf(stderr, "export panel program: %s\n",
                             answer.error.toLocal8Bit().constData());
            done(written ? std::move(answer.text) : std::string());
        },
        &error);
    if (!started)
        std::fprintf(stderr, "export panel program: %s\n", error.toLocal8Bit().constData());
    return started;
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
        workbench::settings().exportPanelProgram = [&project](std::function<void(std::string)> done) {
            return startExportPanelProgram(project, std::move(done));
        };
        if (SimulationControls *controls = page ? page->simulationControls() : nullptr)
            installSimulationControlsOverlay(*controls);
    };
}
