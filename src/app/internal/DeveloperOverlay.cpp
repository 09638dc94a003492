#include "DeveloperOverlay.h"

#include <diagnostics/workbench/DiagnosticWorkbench.h>
#include <operations/SimulationControls.h>
#include <operations/SimulationControlsWindow.h>
#include <render/view/Application.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>

#include <QPointer>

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
        if (SimulationControls *controls = page ? page->simulationControls() : nullptr)
            installSimulationControlsOverlay(*controls);
    };
}
